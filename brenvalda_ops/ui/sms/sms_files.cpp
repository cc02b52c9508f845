/*
 * Lists a record's attachments and moves files between the device and the repo's blobs. Attaching
 * goes from the choice sheet through pickSmsFile() to a stored blob, and the resulting SmsFile is
 * appended to a copy of the list. The widget never writes the record: attach() and remove() pass
 * the new list to onChange_, and the owner stores it. When a file is opened, its name decides
 * between the PDF viewer and the photo viewer.
 */
#include "ui/sms/sms_files.h"

#include "services/repo.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/sms/sms_controls.h"
#include "ui/sms/sms_parts.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/photo_viewer.h"
#include "util/dates.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

// Case does not matter: "Report.PDF" counts as a PDF.
bool SmsFileRules::isPdf(const QString& name) { return name.toLower().endsWith(QStringLiteral(".pdf")); }

// openSmsFile() picks the viewer by name, so a PDF stored without the ending would open as a
// photo. "manual" becomes "manual.pdf", while "MANUAL.PDF" stays as it is.
QString SmsFileRules::pdfName(const QString& fileName) { return isPdf(fileName) ? fileName : fileName + QStringLiteral(".pdf"); }

SmsFiles::SmsFiles(Repo& repo, const QList<SmsFile>& files, bool editable, Change onChange, QWidget* parent)
    : QWidget(parent), repo_(repo), files_(files), onChange_(std::move(onChange))
{
    setObjectName(QStringLiteral("sms-files"));
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    // An editable list that is empty shows only the attach button, so "None" is for readers.
    if (files.isEmpty() && !editable) {
        auto* none = SmsParts::caption(QStringLiteral("None"));
        none->setObjectName(QStringLiteral("sms-files-none"));
        v->addWidget(none);
    }
    for (int i = 0; i < files.size(); ++i) {
        // A copy for the click handler below, which runs long after this loop has ended.
        const SmsFile file = files[i];
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new IconLabel(SmsFileRules::isPdf(file.name) ? QStringLiteral("picture_as_pdf") : QStringLiteral("photo"), 18, SmsColours::cyan()));
        auto* name = new QPushButton(file.name);
        name->setObjectName(QStringLiteral("sms-file-") + QString::number(i));
        name->setFlat(true);
        name->setStyleSheet(QStringLiteral("text-align: left;"));
        connect(name, &QPushButton::clicked, this, [this, file] { openSmsFile(this, repo_, file); });
        h->addWidget(name, 1);
        if (editable) {
            auto* remove = new QToolButton;
            remove->setObjectName(QStringLiteral("sms-file-remove-") + QString::number(i));
            remove->setIcon(materialIcon(QStringLiteral("close")));
            remove->setIconSize(QSize(18, 18));
            remove->setToolTip(QStringLiteral("Remove"));
            // The index stays right because files_ does not change after construction; a changed
            // list needs a new widget.
            connect(remove, &QToolButton::clicked, this, [this, i] { this->remove(i); });
            h->addWidget(remove);
        }
        v->addWidget(row);
    }
    if (editable) {
        auto* add = new QPushButton(materialIcon(QStringLiteral("attach_file")), QStringLiteral("Attach a photo or PDF"));
        add->setObjectName(QStringLiteral("sms-add-file"));
        add->setFlat(true);
        connect(add, &QPushButton::clicked, this, [this] { attach(); });
        auto* h = new QHBoxLayout;
        h->addWidget(add);
        h->addStretch(1);
        v->addLayout(h);
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(smsLabelled(QStringLiteral("Attachments"), content));
}

QCoro::Task<> SmsFiles::remove(int index)
{
    QPointer<SmsFiles> self(this);
    // The list and callback are copied before the wait, so the lines after it use no members of a
    // widget that may have been destroyed meanwhile.
    const QList<SmsFile> files = files_;
    const Change onChange = onChange_;
    if (!co_await confirmDelete(this, QStringLiteral("this file"))) co_return;
    // The blob itself is not touched here; only the reference leaves the list.
    QList<SmsFile> next = files;
    if (index < next.size()) next.removeAt(index);
    onChange(next);
}

QCoro::Task<> SmsFiles::attach()
{
    QPointer<SmsFiles> self(this);
    const QList<SmsFile> files = files_;
    const Change onChange = onChange_;
    const std::optional<SmsFile> file = co_await pickSmsFile(this, repo_);
    // Covers a cancelled choice as well as a file that could not be stored; the list is then not
    // handed on.
    if (!file) co_return;
    QList<SmsFile> next = files;
    next.append(*file);
    onChange(next);
}

// Returns nullopt after any refusal, having shown the reason if the page is still visible. A file
// of exactly 20,971,520 bytes is accepted, one byte more is not.
std::optional<SmsFile> storeSmsPdf(QWidget* context, Repo& repo, const QString& path)
{
    QPointer<QWidget> page(context);
    QFile f(path);
    // The size first, so that an oversized file is never read into memory.
    if (f.size() > SmsFileRules::maxPdfBytes) {
        if (page && page->isVisible()) showMessage(page, QStringLiteral("The file is larger than 20 MB."), {.error = true});
        return std::nullopt;
    }
    // A missing file has size 0 and passes the check above, so it is reported here.
    if (!f.open(QIODevice::ReadOnly)) {
        if (page && page->isVisible()) showMessage(page, QStringLiteral("The file could not be read: ") + f.errorString(), {.error = true});
        return std::nullopt;
    }
    // Asking for one byte over the limit reveals a file that grew after the size check or reported
    // too small a size, without reading all of it.
    const QByteArray bytes = f.read(SmsFileRules::maxPdfBytes + 1);
    if (bytes.size() > SmsFileRules::maxPdfBytes) {
        if (page && page->isVisible()) showMessage(page, QStringLiteral("The file is larger than 20 MB."), {.error = true});
        return std::nullopt;
    }
    const QString blob = repo.addBlob(bytes, QStringLiteral("application/pdf"));
    return SmsFile{.blob = blob, .name = SmsFileRules::pdfName(QFileInfo(path).fileName())};
}

// Gives nullopt when the sheet, the photo choice or the PDF dialog is dismissed, or when the page
// goes away before the PDF is stored.
QCoro::Task<std::optional<SmsFile>> pickSmsFile(QWidget* context, Repo& repo)
{
    QPointer<QWidget> page(context);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("sms-file-sheet"));
    auto* column = new QVBoxLayout(content);
    auto* sheet = new BottomSheet(context, content, BottomSheet::Options{.maxHeightFraction = 0.5});
    for (const auto& [key, icon, text] : {std::tuple{"photo", "photo", "Photo"}, std::tuple{"pdf", "picture_as_pdf", "PDF document"}}) {
        auto* row = new QPushButton(materialIcon(QString::fromLatin1(icon)), QString::fromLatin1(text));
        row->setObjectName(QStringLiteral("sms-file-") + QString::fromLatin1(key));
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
        // The key becomes the sheet's result and is compared below, so the strings in the loop and
        // in the comparison must stay the same.
        const QString choice = QString::fromLatin1(key);
        QObject::connect(row, &QPushButton::clicked, sheet, [sheet, choice] { sheet->close(choice); });
        column->addWidget(row);
    }
    const std::optional<QVariant> result = co_await sheet->open();
    // The context may be destroyed while the sheet is open, so page is tested before it is used as
    // a parent again.
    if (!result || !result->isValid() || !page) co_return std::nullopt;
    if (result->toString() == QLatin1String("photo")) {
        const std::optional<QString> blob = co_await pickAndStorePhoto(page, repo);
        if (!blob) co_return std::nullopt;
        // The name has no ".pdf" ending, which is what sends the file to the photo viewer later.
        co_return SmsFile{.blob = *blob, .name = QStringLiteral("Photo ") + formDate(isoDate(localNow().date()))};
    }
    const QString path = SmsPlatform::openPdfPath(page, repo);
    if (path.isEmpty() || !page) co_return std::nullopt;
    co_return storeSmsPdf(page, repo, path);
}

// file is taken by value because the coroutine still needs its name after waiting for the blob,
// when the caller's object may be gone.
QCoro::Task<> openSmsFile(QWidget* context, Repo& repo, SmsFile file)
{
    QPointer<QWidget> page(context);
    if (!SmsFileRules::isPdf(file.name)) {
        PhotoViewer::open(context, repo, file.blob, file.name);
        co_return;
    }
    const std::optional<QByteArray> bytes = co_await repo.blob(file.blob);
    if (!page) co_return;
    // The record can name a blob whose bytes this device does not hold yet, so this is an expected
    // case with its own message.
    if (!bytes) {
        if (page->isVisible())
            showMessage(page, QStringLiteral("The file is not on this device yet. Connect to the server and try again."), {.error = true});
        co_return;
    }
    pushPage(page, new PdfViewScreen(*bytes, file.name));
}
