/*
 * Puts a PDF on a screen of its own, with actions to save and print it and an optional notice
 * above the pages. Both actions go through replaceable functions, which the constructor fills with
 * the dialog versions at the end. Saving finishes within the click, while printing goes on in a
 * worker as a coroutine. An empty text means there is nothing to report, which covers a cancelled
 * dialog as well as success.
 */
#include "ui/shared/pdf/pdf_viewer.h"

#include "ui/shared/pdf/pdf_pages.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/standard_keys.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The base class is initialised before the members, so it reads the file name before the member
// takes it over by move.
PdfViewScreen::PdfViewScreen(QByteArray bytes, QString fileName, std::optional<QString> notice, QWidget* parent)
    : PageScaffold(fileName, new QWidget, parent), bytes_(std::move(bytes)), fileName_(std::move(fileName))
{
    setObjectName(QStringLiteral("pdf-view"));
    // The buttons read these functions when clicked, so one replaced after construction takes
    // effect.
    share = savePdfWithDialog;
    choosePrinter = choosePrinterWithDialog;
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    if (notice) {
        auto* banner = new QFrame(body());
        banner->setObjectName(QStringLiteral("pdf-notice"));
        auto* row = new QHBoxLayout(banner);
        row->addWidget(new IconLabel(QStringLiteral("info"), 20, {}, banner));
        auto* text = new QLabel(*notice, banner);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        auto* close = new QPushButton(QStringLiteral("Close"), banner);
        close->setObjectName(QStringLiteral("pdf-notice-close"));
        row->addWidget(close);
        // Closes the whole screen, not just the banner.
        connect(close, &QPushButton::clicked, this, [this] { popPage(this); });
        layout->addWidget(banner);
    }
    pdf_ = new PannablePdf(bytes_, body());
    // The stretch gives the pages all the height the banner leaves.
    layout->addWidget(pdf_, 1);

    // Each action is a button that also answers its platform's standard shortcut.
    const auto action = [this](const char* name, const char* icon, const QString& tip, QKeySequence::StandardKey key) {
        QToolButton* button = iconButton(QString::fromLatin1(name), QString::fromLatin1(icon), tip, this);
        bindStandardKey(button, key);
        addAction(button);
        return button;
    };
    connect(action("pdf-share", "ios_share", QStringLiteral("Share / save"), QKeySequence::Save), &QToolButton::clicked, this, [this] {
        if (const QString error = share(this, bytes_, fileName_); !error.isEmpty()) showMessage(this, error, {.error = true});
    });
    connect(action("pdf-print", "print", QStringLiteral("Print"), QKeySequence::Print), &QToolButton::clicked, this, [this] { printNow(); });
}

QCoro::Task<> PdfViewScreen::printNow()
{
    // Guarded because the printer dialog runs its own event loop, and the screen may be gone when
    // it returns or when the printing ends.
    QPointer<PdfViewScreen> self(this);
    std::shared_ptr<QPrinter> printer = choosePrinter(this, fileName_);
    if (!printer || !self) co_return;
    // The bytes and the name are copied into the task, so the job does not depend on this screen's
    // members.
    const QString error = co_await printPdfOnWorker(this, std::move(printer), bytes_, fileName_);
    if (self && !error.isEmpty()) showMessage(self, error, {.error = true});
}

QString savePdfWithDialog(QWidget* from, const QByteArray& bytes, const QString& fileName)
{
    const QString path = QFileDialog::getSaveFileName(from, QStringLiteral("Save the PDF"), fileName, QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return {};
    QFile file(path);
    // Writing is buffered, so a full disk may show only at the flush; without that test a cut-off
    // file could pass as saved.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return QStringLiteral("Could not save the PDF: ") + file.errorString();
    return {};
}

std::shared_ptr<QPrinter> choosePrinterWithDialog(QWidget* from, const QString& jobName)
{
    // Shared, because the printer must outlive this function and last through the job on the
    // worker.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    QPrintDialog dialog(printer.get(), from);
    dialog.setWindowTitle(jobName);
    // A dismissed dialog gives no printer, and printNow then stops without a message.
    if (dialog.exec() != QDialog::Accepted) return {};
    return printer;
}
