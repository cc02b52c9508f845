/*
 * Offers to keep a checklist's QRH on the device and shows whether it is kept. check() finds the
 * state out and keep() fetches the document; both are coroutines that set kept_ or busy_ and then
 * call refresh(), which alone decides what is visible. Both also test that the tile still exists
 * after they resume.
 */
#include "ui/checklists/qrh_keep_tile.h"

#include "ui/checklists/qrh_documents.h"
#include "ui/checklists/qrh_file_io.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QCoro/QCoroTimer>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

QString qrhSizeText(const std::optional<qint64>& bytes)
{
    if (!bytes) return {};
    const double mb = static_cast<double>(*bytes) / 1'000'000.0;
    // Counts a megabyte as 1,000,000 bytes and drops the decimal from 10,000,000 on: 2,345,678
    // gives " (2.3 MB)" and 12,345,678 gives " (12 MB)".
    const QString number = *bytes < 10'000'000 ? QString::number(mb, 'f', 1) : QString::number(mb, 'f', 0);
    return QStringLiteral(" (") + number + QStringLiteral(" MB)");
}

QrhKeepTile::QrhKeepTile(Repo& repo, const Checklist& checklist, QWidget* parent)
    : QWidget(parent), repo_(repo), document_(checklist.document()), size_(checklist.documentSize()),
      keptLine_(new QLabel), button_(new QPushButton)
{
    setObjectName(QStringLiteral("qrh-keep"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    keptLine_->setObjectName(QStringLiteral("qrh-kept"));
    button_->setObjectName(QStringLiteral("qrh-keep-button"));
    row->addWidget(keptLine_);
    row->addWidget(button_);
    row->addStretch();
    connect(button_, &QPushButton::clicked, this, [this] { keep(); });
    // Hides the tile at first, as kept_ has no value until check() has set it.
    refresh();
    check();
}

void QrhKeepTile::setChecklist(const Checklist& checklist)
{
    size_ = checklist.documentSize();
    // The same document needs no new file check; only the size on the button may differ.
    if (checklist.document() == document_) {
        refresh();
        return;
    }
    document_ = checklist.document();
    check();
}

QCoro::Task<> QrhKeepTile::check()
{
    // Numbers this check, so an older one that resumes after a newer has started finds another
    // count and drops its result.
    const int round = ++checks_;
    if (!document_) {
        kept_ = false;
        refresh();
        co_return;
    }
    QPointer<QrhKeepTile> self(this);
    const QString directory = qrhDirectory(repo_);
    const QString document = *document_;
    // Read after the build, as the file check is a step of its own.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self || round != checks_) co_return;
    kept_ = QrhDocuments::of(repo_).isKept(directory, document);
    refresh();
}

QCoro::Task<> QrhKeepTile::keep()
{
    // A second click during a fetch does nothing.
    if (!document_ || busy_) co_return;
    busy_ = true;
    refresh();
    QPointer<QrhKeepTile> self(this);
    const QString directory = qrhDirectory(repo_);
    const QString document = *document_;
    bool gotBytes = false;
    try {
        std::optional<QByteArray> bytes = co_await QrhDocuments::of(repo_).load(qrhClientOf(this), directory, document);
        gotBytes = bytes.has_value();
        // A file that could not be written is tried once more, so "kept" means kept.
        if (bytes && !QrhDocuments::isOnDisk(directory, document)) writeQrhFile(directory, document, *bytes);
    } catch (...) {
        gotBytes = false;
    }
    // The tile may have gone during the fetch; the file is written before this test, so the
    // document is stored even then.
    if (!self) co_return;
    busy_ = false;
    // Having the bytes is not enough: the file must be on disk, or the button comes back for
    // another try.
    kept_ = gotBytes && QrhDocuments::isOnDisk(directory, document);
    refresh();
}

void QrhKeepTile::refresh()
{
    // Stays hidden without a document and while the first check is still open, so neither text
    // shows before the answer is known.
    const bool shown = document_ && kept_.has_value();
    setVisible(shown);
    setMaximumHeight(shown ? QWIDGETSIZE_MAX : 0);
    if (!shown) return;
    const DisplayTheme& theme = displayThemeOf(this);
    // A running fetch goes before the kept line, so the button shows its progress.
    if (*kept_ && !busy_) {
        keptLine_->setText(QStringLiteral("QRH kept on this device"));
        keptLine_->setStyleSheet(QStringLiteral("color: palette(placeholder-text); font-size: 11px;"));
        keptLine_->show();
        button_->hide();
        Q_UNUSED(theme);
        return;
    }
    keptLine_->hide();
    button_->show();
    button_->setEnabled(!busy_);
    if (busy_) {
        button_->setIcon(materialIcon(QStringLiteral("hourglass_top")));
        button_->setText(QStringLiteral("Fetching the QRH..."));
    } else {
        button_->setIcon(materialIcon(QStringLiteral("download")));
        button_->setText(QStringLiteral("Keep the QRH on this device") + qrhSizeText(size_));
    }
}
