/*
 * Adds, edits and removes the documents people put into a day's folder on the server by hand. An
 * uploaded photo becomes a PDF first; a document written in the app is a PDF from which its title
 * and text can be read back, which is what makes later editing possible. The functions are
 * coroutines that wait for sheets, dialogs and the server, so they look again after a wait whether
 * their page still exists. The editor page reports through a modal result, which is true only
 * after a successful save.
 */
#include "ui/documents/manual_docs.h"

#include "model/lookups.h"
#include "model/person.h"
#include "pdf/resources.h"
#include "services/api_client.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "services/session.h"
#include "services/documents_api.h"
#include "services/pdf_resources.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/server_call.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Null when there is no session; each caller checks this before it makes a request.
std::shared_ptr<ApiClient> manualDocsClient(const PeopleServices& services)
{
    return services.session ? services.session->client() : nullptr;
}

// The pointer turns null when the page is destroyed. A page that exists but is hidden, for
// instance behind another one, also counts as not shown, so no message or new page comes up from
// it.
bool manualDocsShown(const QPointer<QWidget>& page) { return page && page->isVisible(); }

void manualDocsError(QWidget* page, const QString& text) { showMessage(page, text, {.error = true}); }

// The server's own words for a refusal, the failure's otherwise.

QCoro::Task<bool> manualDocsRunEditor(QWidget* context, ManualDocEditorScreen* editor)
{
    // Taken before the push and held here, so the wait does not need the editor itself, which may
    // be gone by the time the result arrives.
    const ModalResult<bool> result = editor->result();
    if (!pushPage(context, editor)) {
        // A page that was not pushed has no owner yet, so it is deleted here.
        delete editor;
        co_return false;
    }
    const std::optional<bool> saved = co_await result;
    // Leaving the editor without saving ends with an empty result, which counts as not saved.
    co_return saved.value_or(false);
}

} // namespace

namespace ManualDocs {

namespace {
struct ManualDocsFileChooser {
    ChooseFile choose = [](QWidget* from) -> QCoro::Task<QString> {
        co_return QFileDialog::getOpenFileName(from, QStringLiteral("Choose a PDF or a photo"), {},
                                               QStringLiteral("PDF or photo (*.pdf *.jpg *.jpeg *.png)"));
    };
};
} // namespace

// Returns a reference to the chooser kept for this store, so assigning to it replaces the dialog
// for that store.
ChooseFile& fileChooser(const Repo& store) { return StoreState::of<ManualDocsFileChooser>(store).choose; }

// Cuts the last extension only: "scan.2.pdf" gives "scan.2". A name without a dot, or with its
// only dot in front such as ".pdf", is kept whole, so the result is not empty for a name that
// isn't.
QString documentName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

} // namespace ManualDocs

// The services and texts are taken by value because a coroutine outlives the call that starts it;
// references could be left dangling after the first wait. True is returned only when a document
// was really added or saved.
QCoro::Task<bool> addManualDocument(QWidget* context, PeopleServices services, QString folder, QString folderLabel)
{
    QPointer<QWidget> page(context);
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    auto* heading = new QLabel(QStringLiteral("Add a document to this day"), content);
    heading->setProperty("textStyle", QStringLiteral("titleMedium"));
    l->addWidget(heading);
    auto* upload = new ListEntry(QStringLiteral("Upload a file"),
                                 {.icon = QStringLiteral("upload_file"), .subtitle = QStringLiteral("A PDF, or a photo (turned into a PDF)")}, content);
    upload->setObjectName(QStringLiteral("manual-add-upload"));
    auto* blank = new ListEntry(QStringLiteral("Blank document"),
                                {.icon = QStringLiteral("note_add"), .subtitle = QStringLiteral("Write it here in the app")}, content);
    blank->setObjectName(QStringLiteral("manual-add-blank"));
    l->addWidget(upload);
    l->addWidget(blank);
    auto* sheet = new BottomSheet(context, content, {});
    sheet->setObjectName(QStringLiteral("manual-add-sheet"));
    QObject::connect(upload, &ListEntry::tapped, sheet, [sheet] { sheet->close(QStringLiteral("upload")); });
    QObject::connect(blank, &ListEntry::tapped, sheet, [sheet] { sheet->close(QStringLiteral("blank")); });
    const std::optional<QVariant> choice = co_await sheet->open();
    // Covers a sheet dismissed without a choice as well as a page that went away meanwhile.
    if (!choice || !manualDocsShown(page)) co_return false;
    if (choice->toString() == QLatin1String("upload")) {
        const bool added = co_await uploadManualDocument(page, services, folder);
        co_return added;
    }
    const bool saved = co_await manualDocsRunEditor(page, new ManualDocEditorScreen(services, folder, folderLabel));
    co_return saved;
}

QCoro::Task<bool> uploadManualDocument(QWidget* context, PeopleServices services, QString folder)
{
    QPointer<QWidget> page(context);
    // Checked before the file dialog opens, so that nobody chooses a file that cannot be sent.
    std::shared_ptr<ApiClient> client = manualDocsClient(services);
    if (!client) {
        manualDocsError(context, QStringLiteral("Not connected to the server."));
        co_return false;
    }
    const QString path = co_await ManualDocs::fileChooser(*services.repo)(context);
    // An empty path means the dialog was cancelled, which ends quietly without a message.
    if (path.isEmpty() || !manualDocsShown(page)) co_return false;
    const QFileInfo info(path);
    static const QStringList allowed{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")};
    // The dialog's filter does not bind a replaced chooser, so the extension is tested again here.
    // Lower case lets "SCAN.PDF" pass as "pdf".
    const QString extension = info.suffix().toLower();
    if (!allowed.contains(extension)) {
        manualDocsError(page, QStringLiteral("Only PDF files and photos (JPG, PNG) can be added."));
        co_return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        manualDocsError(page, QStringLiteral("This file could not be read: ") + file.errorString());
        co_return false;
    }
    QByteArray bytes = file.readAll();
    const QString name = ManualDocs::documentName(info.fileName());
    if (extension != u"pdf") {
        try {
            // The conversion reports an unreadable picture by throwing; a PDF skips this step and
            // is sent as it was read.
            bytes = ManualDoc::fromImage(bytes, name);
        } catch (const std::exception& e) {
            manualDocsError(page, QStringLiteral("This photo could not be read: ") + QString::fromUtf8(e.what()));
            co_return false;
        }
    }
    // The limit is the uploaded PDF's, a photo's after it became one.
    if (bytes.size() > ManualDocs::maxBytes) {
        manualDocsError(page, QStringLiteral("The file is too large (25 MB at most)."));
        co_return false;
    }
    // The name on the server is made from the local name and the present time, not copied from the
    // chosen file.
    const QString target = ManualDoc::fileName(name, QDateTime::currentDateTime());
    RequestOptions request{.waitMillis = ManualDocs::uploadMillis};
    const CallResult<JsonObject> added =
        co_await tryCall(client->putBytes(DocumentsApi::filePath(folder, target), bytes, QStringLiteral("application/pdf"), std::move(request)));
    // With the page gone there is nowhere to show a message, but the caller still learns whether
    // the upload succeeded.
    if (!page) co_return bool(added);
    if (!added) {
        // A status other than 0 means that the server answered and refused; 0 means that no answer
        // came, so the text speaks of the connection instead.
        manualDocsError(page, (added.status() != 0 ? QStringLiteral("Could not add the document: ") : QStringLiteral("Server not reachable: ")) +
                                  added.error());
        co_return false;
    }
    showMessage(page, QStringLiteral("Added ") + target);
    co_return true;
}

// Downloads the PDF, reads the note back out of it and opens the editor with both the note and the
// file name. The editor needs the two together to know which file it is changing.
QCoro::Task<bool> editManualFile(QWidget* context, PeopleServices services, QString folder, QString folderLabel, QString fileName)
{
    QPointer<QWidget> page(context);
    std::shared_ptr<ApiClient> client = manualDocsClient(services);
    if (!client) co_return false;
    QByteArray pdf;
    // The captures refer to this coroutine's own frame, which stays in place until the wait on
    // tryCall below is over. The body is copied out to pdf because the answer ends with this
    // lambda.
    const auto steps = [&]() -> QCoro::Task<> {
        RequestOptions request{.waitMillis = ManualDocs::downloadMillis};
        const ApiResponse answer = co_await client->getBytes(DocumentsApi::filePath(folder, fileName), {},
                                                             std::move(request));
        // An error status comes back here as an ordinary answer, so it is turned into an exception
        // and ends up in the same message as a broken connection. A 404 reads "Download failed
        // (404)", and its body is never taken for a PDF.
        if (answer.status >= 400) throw std::runtime_error(QStringLiteral("Download failed (%1)").arg(answer.status).toStdString());
        pdf = answer.body;
    };
    const CallResult<void> fetched = co_await tryCall(steps);
    if (!manualDocsShown(page)) co_return false;
    if (!fetched) {
        manualDocsError(page, QStringLiteral("Could not open the document: ") + fetched.error());
        co_return false;
    }
    // A PDF that was not written in the app, such as an uploaded scan, yields no note and so has
    // no text to edit.
    std::optional<ManualNote> note = ManualDoc::extract(pdf);
    if (!note) {
        manualDocsError(page, QStringLiteral("Only documents written in the app can be edited. Remove it and add the corrected file."));
        co_return false;
    }
    const bool saved = co_await manualDocsRunEditor(page, new ManualDocEditorScreen(services, folder, folderLabel, std::move(note), fileName));
    co_return saved;
}

QCoro::Task<bool> deleteManualFile(QWidget* context, PeopleServices services, QString folder, QString fileName)
{
    QPointer<QWidget> page(context);
    std::shared_ptr<ApiClient> client = manualDocsClient(services);
    if (!client) co_return false;
    const bool sure = co_await confirm(context, QStringLiteral("Remove document?"),
                                       fileName + QStringLiteral(" will be deleted from the server folder."), QStringLiteral("Remove"));
    // Nothing is sent unless the question was confirmed and the page still exists.
    if (!sure || !page) co_return false;
    const CallResult<JsonObject> removed = co_await tryCall(client->deleteJson(DocumentsApi::filePath(folder, fileName)));
    // The deletion may have succeeded although the page is gone, so the true outcome is returned
    // without a message.
    if (!page) co_return bool(removed);
    if (!removed) {
        manualDocsError(page, QStringLiteral("Could not remove the document: ") + removed.error());
        co_return false;
    }
    showMessage(page, QStringLiteral("Removed ") + fileName);
    co_return true;
}

// A note together with a file name means editing that file; without them a new document is
// written. The page title is chosen from the note parameter in the base initialiser, which runs
// before the note is moved into note_.
ManualDocEditorScreen::ManualDocEditorScreen(PeopleServices services, QString folder, QString folderLabel, std::optional<ManualNote> note,
                                             std::optional<QString> fileName, QWidget* parent)
    : PageScaffold(note ? QStringLiteral("Edit document") : QStringLiteral("New document"), new PageBody(900), parent),
      services_(services), folder_(std::move(folder)), folderLabel_(std::move(folderLabel)), note_(std::move(note)),
      fileName_(std::move(fileName))
{
    setObjectName(QStringLiteral("manual-doc-editor"));
    // The cast holds because the scaffold was given a PageBody just above.
    auto* body = static_cast<PageBody*>(this->body());
    auto* where = new QLabel(QStringLiteral("Saved as a PDF in ") + folder_);
    where->setObjectName(QStringLiteral("manual-doc-where"));
    where->setProperty("textStyle", QStringLiteral("bodySmall"));
    where->setWordWrap(true);
    body->addWidget(where);
    body->addWidget(new QLabel(QStringLiteral("Title")));
    title_ = new QLineEdit(note_ ? note_->title : QString());
    title_->setObjectName(QStringLiteral("manual-doc-title"));
    title_->setPlaceholderText(QStringLiteral("Title"));
    body->addWidget(title_);
    body->addWidget(new QLabel(QStringLiteral("Text")));
    body_ = new QPlainTextEdit(note_ ? note_->body : QString());
    body_->setObjectName(QStringLiteral("manual-doc-text"));
    body_->setPlaceholderText(QStringLiteral("Text"));
    body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->addWidget(body_);
    body->columnLayout()->addStretch(1);
    // The text was set before this connection existed, so its size change went unnoticed; the
    // direct call that follows fits the starting text.
    connect(body_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fitText(); });
    fitText();

    save_ = new QPushButton(materialIcon(QStringLiteral("save")), QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("manual-doc-save"));
    save_->setProperty("filled", true);
    spinner_ = new QProgressBar(save_);
    // A range from 0 to 0 makes Qt show a busy bar without an end, as the progress of the upload
    // is not known here.
    static_cast<QProgressBar*>(spinner_)->setRange(0, 0);
    static_cast<QProgressBar*>(spinner_)->setTextVisible(false);
    spinner_->setObjectName(QStringLiteral("manual-doc-saving"));
    // Placed by hand inside the button, on the spot that setBusy() frees by taking the icon away.
    spinner_->setGeometry(8, 8, 16, 16);
    spinner_->hide();
    addAction(save_);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
}

// Ends the wait in manualDocsRunEditor when the page is left without saving; without this the
// waiting coroutine would never go on.
ManualDocEditorScreen::~ManualDocEditorScreen() { result_.complete(std::nullopt); }

void ManualDocEditorScreen::fitText()
{
    // At least fourteen lines, growing with the text; the page scrolls, not the input.
    const QFontMetrics metrics(body_->font());
    // A plain text edit's layout gives its height in lines, not pixels. One line is added as room
    // to type: 3 lines give max(14, 4) = 14, and 20 lines give 21.
    const int lines = std::max(14, int(body_->document()->documentLayout()->documentSize().height()) + 1);
    // Margin and frame count twice, for top and bottom. With 21 lines of 16 pixels, a margin of 4
    // and a frame of 1, the height is 336 + 8 + 2 = 346.
    const int frame = int(body_->document()->documentMargin() * 2) + body_->frameWidth() * 2;
    body_->setFixedHeight(lines * metrics.lineSpacing() + frame);
}

// Keeps the flag that save() tests in step with the button, so both change only here.
void ManualDocEditorScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(!busy);
    save_->setIcon(busy ? QIcon() : materialIcon(QStringLiteral("save")));
    spinner_->setVisible(busy);
}

// Writes the text as a PDF to the server. The same title overwrites the opened file; a changed
// title writes a new file and then removes the old one. A failure leaves the page open with its
// text, ready for another try.
QCoro::Task<> ManualDocEditorScreen::save()
{
    // A second call during a running save ends here, whether or not it came from the button.
    if (busy_) co_return;
    QPointer<ManualDocEditorScreen> self(this);
    const QString title = title_->text().trimmed();
    if (title.isEmpty()) {
        manualDocsError(this, QStringLiteral("Give the document a title."));
        co_return;
    }
    std::shared_ptr<ApiClient> client = manualDocsClient(services_);
    if (!client) {
        manualDocsError(this, QStringLiteral("Not connected to the server."));
        co_return;
    }
    setBusy(true);
    // One moment serves both the file name and the note's updatedAt, so the two agree.
    const QDateTime now = QDateTime::currentDateTime();
    ManualNote note;
    note.title = title;
    note.body = body_->toPlainText();
    // Without a repo or a signed-in person the author is simply not set.
    if (services_.repo)
        if (const std::optional<Person> me = services_.repo->signedInPerson()) note.author = me->fullName();
    note.folderLabel = folderLabel_;
    note.updatedAt = now.toUTC().toString(Qt::ISODate);
    // The trimmed title is compared with the one the note was opened with. Opened as "Log" and
    // saved as "Log", the file is replaced under its own name. Renamed to "Log 2", it gets a new
    // target and old holds the previous file name. A new document has neither a replacement nor an
    // old file.
    const bool replace = note_ && fileName_ && note_->title == title;
    const QString target = replace ? *fileName_ : ManualDoc::fileName(title, now);
    const std::optional<QString> old = note_ && fileName_ && !replace ? fileName_ : std::nullopt;
    const auto steps = [&]() -> QCoro::Task<> {
        const QByteArray pdf = ManualDoc::buildText(note, appPdfResources());
        const QString path = DocumentsApi::filePath(folder_, target) + (replace ? QStringLiteral("?replace=1") : QString());
        RequestOptions request{.waitMillis = ManualDocs::uploadMillis};
        co_await client->putBytes(path, pdf, QStringLiteral("application/pdf"), std::move(request));
        // Comes after the upload on purpose: if putBytes throws, this line is not reached and the
        // earlier document stays on the server.
        if (old) co_await client->deleteJson(DocumentsApi::filePath(folder_, *old));
    };
    const CallResult<void> saved = co_await tryCall(steps);
    if (!self) co_return;
    if (!saved) {
        // Makes the button usable again; the success path has no need of it because the page
        // closes.
        setBusy(false);
        manualDocsError(this, QStringLiteral("Could not save: ") + saved.error());
        co_return;
    }
    // The result must be given before the page is popped, as the destructor would otherwise report
    // that nothing was saved. The message also comes first, while this page is still there to show
    // it from.
    result_.complete(true);
    showMessage(this, QStringLiteral("Saved ") + target);
    popPage(this);
}
