// The purge of a day against the stand-in server: the crew is refused by the server itself,
// the office runs the dry run, confirms, and the day's records leave every device.

#include "devserver_support.h"

#include "forms/day_purge.h"
#include "pdf/manual_doc.h"
#include "forms/form_catalog.h"
#include "model/lookups.h"
#include "ui/documents/day_view.h"
#include "ui/shared/pdf/pdf_open.h"
#include "services/documents_api.h"
#include "ui/documents/manual_docs.h"
#include "ui/documents/request_form_panel.h"
#include "ui/documents/request_forms_screen.h"
#include "ui/documents/purge_confirm_dialog.h"
#include "ui/documents/purge_day.h"
#include "ui/documents/purge_options_dialog.h"
#include "support/message_log.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/standard_keys.h"
#include "support/screen_harness.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QRegularExpression>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ServiceTest;

namespace {

// Removed records stay as deletions, which is how the devices learn of them.
bool docsServerGone(const std::optional<DevServer::StoredRecord>& r)
{
    // A record the server does not have at all counts as gone too; otherwise the value under "v"
    // of its _deleted field decides.
    if (!r) return true;
    const auto it = r->fields.find("_deleted");
    return it != r->fields.end() && it->value().as_object().at("v") == Json(true);
}

// The same question for a device's own copy. It is also true for a record that never arrived, so a
// test must first show that the device had it.
bool docsRepoGone(const Repo& repo, const QString& id)
{
    const SyncRecord* r = repo.get(id);
    return !r || r->isDeleted();
}

class DocumentsDevServer : public DevServerTest {
protected:
    std::shared_ptr<Device> personDevice(const std::string& username, const char* first, JsonArray roles)
    {
        // Each person is active and differs only in name and roles; the roles decide what the
        // server lets them do.
        return DevServerTest::personDevice(username, {{"roles", std::move(roles)}, {"firstName", first}, {"active", true}});
    }

    // The office writes the day: a base, an activity, a duty with Pia as commander and a form.
    void writeDay(Device& office)
    {
        // The ids, dates and references here must agree with dutyId and formId below, which the
        // tests use to look the records up.
        office.repo.patch("base", "b-1", {{"name", "North"}});
        office.repo.patch("activity", "a-1", {{"name", "HEMS"}, {"baseId", "b-1"}, {"active", true}, {"forms", JsonArray{"atl"}}});
        office.repo.patch("duty", dutyId, {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"},
                                           {"crew.commander", JsonObject{{"userId", "u-pia"}}}});
        office.repo.patch("form", formId, {{"formType", "atl"}, {"dutyId", toJson(dutyId)}, {"f.remarks", "ok"}});
        // The patches are made in the office's own repo; this sync brings them to the server,
        // where another device can fetch them with its own sync.
        office.syncOnce();
    }

    // The id is put together from activity, date and shift, the same values writeDay stores as
    // fields; the form's id is its type followed by the whole duty id.
    const QString dutyId = QStringLiteral("duty:a-1:2024-05-01:day");
    const QString formId = QStringLiteral("form:atl:duty:a-1:2024-05-01:day");
};

} // namespace

TEST_F(DocumentsDevServer, TheServerRefusesTheCrewADeletionAndLetsItOnlyClose)
{
    auto sara = personDevice("sara", "Sara", JsonArray{"secretary"});
    auto pia = personDevice("pia", "Pia", JsonArray{"pilot"});
    writeDay(*sara);
    pia->syncOnce();
    const QString refusal = QStringLiteral("only the office may delete the data of a day");
    // What the day view does not offer the crew, the server does not do for it either.
    for (const bool all : {false, true}) {
        // Without an activity the request covers the whole date, with "a-1" only that activity.
        // dryRun is false, so each request is a real deletion and not a preview.
        const PurgeRequest request{.date = "2024-05-01", .activityId = all ? std::nullopt : std::optional<QString>("a-1"), .dryRun = false};
        auto outcome = finish(DocumentsApi::purgeDay(pia->session.client(), request));
        expectApiError(*outcome, 403, refusal);
    }
    // Checked on the server's own records after both requests: a refusal must also leave the data
    // untouched.
    EXPECT_FALSE(docsServerGone(server->record(dutyId.toStdString())));
    EXPECT_FALSE(docsServerGone(server->record(formId.toStdString())));
    // Closing the duty one sits in is the crew's: its forms go, the duty stays.
    const PurgeRequest close{.date = "2024-05-01", .activityId = QStringLiteral("a-1"), .dryRun = false, .keepDocuments = true, .close = true};
    // The same person, date and activity as the refused request; keepDocuments and close make the
    // difference.
    auto closed = finish(DocumentsApi::purgeDay(pia->session.client(), close));
    // Stops the test here if the server refused, before the result is read.
    ASSERT_NO_THROW(closed->get());
    EXPECT_EQ(closed->get().forms, 1);
    EXPECT_FALSE(docsServerGone(server->record(dutyId.toStdString())));
    EXPECT_TRUE(docsServerGone(server->record(formId.toStdString())));
}

// A day the server holds nothing of: deleting it says so without a second question. Closing a
// duty whose day holds nothing else still asks, saying the day is only marked as closed.
TEST_F(DocumentsDevServer, ADayWithNothingToDeleteIsSaidSoAndClosingItStillAsks)
{
    auto sara = personDevice("sara", "Sara", JsonArray{"secretary"});
    writeDay(*sara);
    // A duty without a form on a third date. Closing 03/05 therefore finds nothing to remove apart
    // from the duty it closes, while 02/05 has no records at all.
    sara->repo.patch("duty", "duty:a-1:2024-05-03:day", {{"activityId", "a-1"}, {"date", "2024-05-03"}, {"shift", "day"},
                                                         {"crew.commander", JsonObject{{"userId", "u-pia"}}}});
    sara->syncOnce();
    UiTest::MessageLog messages;
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "deleting");
        auto window = UiTest::shownWindow(900, 1000);
        auto* page = new QWidget(window.get());
        // Started without waiting for its end, because the purge stops at dialogs which this test
        // itself has to answer.
        auto purged = track(purgeDay(page, PeopleServices{.repo = &sara->repo, .session = &sara->session, .sync = &sara->sync},
                                     "a-1", closing ? "2024-05-03" : "2024-05-02", closing));
        auto* options = UiTest::waitForShown<PurgeOptionsDialog>("purge-options");
        ASSERT_TRUE(options);
        options->actionButton()->click();
        if (!closing) {
            // With nothing to delete the purge ends by itself after the options, so no further
            // click is needed.
            ASSERT_TRUE(spinUntil([&] { return purged->done; }));
            EXPECT_FALSE(purged->get());
            EXPECT_EQ(messages.last().text, "There is no data for 02/05/2024 to delete.");
            // The message replaces the second question; the confirmation must not have opened as
            // well.
            EXPECT_FALSE(UiTest::shownTop<PurgeConfirmDialog>("purge-confirm"));
            continue;
        }
        auto* confirm = UiTest::waitForShown<PurgeConfirmDialog>("purge-confirm");
        // If the dialog does not come, the messages shown so far tell why.
        ASSERT_TRUE(confirm) << messages.texts().join(" | ").toStdString();
        EXPECT_EQ(confirm->findChild<QLabel*>("purge-lines")->text(), "Nothing else to remove: the day is only marked as closed.");
        // Rejecting ends the purge with false, the same result as when there was nothing to
        // delete.
        confirm->reject();
        ASSERT_TRUE(spinUntil([&] { return purged->done; }));
        EXPECT_FALSE(purged->get()) << "nothing was done";
    }
}

// A document whose file the server does not hold: the server answers, so the message says why
// it gave no file, then shows the copy made on this device.
TEST_F(DocumentsDevServer, AFileTheServerDoesNotHoldIsSaidSoAndTheLocalCopyShown)
{
    auto sara = personDevice("sara", "Sara", JsonArray{"secretary"});
    writeDay(*sara);
    // Only the record of the document is made, with no file uploaded to its path, so the server
    // can answer but has nothing to give.
    sara->repo.patch("document", "document:atl-missing",
                     {{"path", "HEMS/2024-05-01/atl-missing.pdf"}, {"fileName", "atl-missing.pdf"}, {"formId", toJson(formId)}});
    UiTest::MessageLog messages;
    auto window = UiTest::shownWindow(900, 1000);
    auto* page = new QWidget(window.get());
    // The record was written just above, so get() finds it and can be dereferenced.
    auto opened = track(openServerPdf(page, sara->repo, &sara->session, DocumentRec(*sara->repo.get("document:atl-missing"))));
    ASSERT_TRUE(spinUntil([&] { return opened->done; }));
    // The first message is the one that explains the missing file, so the checks look at it and
    // not at the last one.
    const QStringList said = messages.texts();
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.first().endsWith(" - showing the version generated on this device.")) << said.join(" | ").toStdString();
    EXPECT_FALSE(said.first().startsWith("Server not reachable")) << "the server answered";
}

TEST_F(DocumentsDevServer, TheOfficeDeletesADayFromTheDayViewAndEveryDeviceFollows)
{
    auto sara = personDevice("sara", "Sara", JsonArray{"secretary"});
    auto pia = personDevice("pia", "Pia", JsonArray{"pilot"});
    writeDay(*sara);
    pia->syncOnce();
    // Shows that the form had reached Pia's device; without this the check at the end would also
    // pass for a form that never came.
    ASSERT_TRUE(pia->repo.get(formId));

    auto window = UiTest::shownWindow(900, 1000);
    auto* l = new QVBoxLayout(window.get());
    auto* stack = new PageStack;
    auto* day = new DayView(PeopleServices{.repo = &sara->repo, .session = &sara->session, .sync = &sara->sync}, "a-1", "2024-05-01");
    stack->setRoot(day);
    l->addWidget(stack);
    // The buttons and the menu are looked up only once the folder's file list has loaded.
    ASSERT_TRUE(UiTest::waitUntil([&] { return day->filesState() == DayView::FilesState::loaded; }));
    ASSERT_TRUE(day->findChild<QToolButton*>("create-by-hand")) << "office with a server";
    auto* menu = day->findChild<QToolButton*>("day-menu");
    ASSERT_TRUE(menu && menu->menu());
    // Takes the deletion by its position, so it has to stay the first action of the day's menu.
    menu->menu()->actions().first()->trigger();

    auto* options = UiTest::waitForShown<PurgeOptionsDialog>("purge-options");
    ASSERT_TRUE(options);
    EXPECT_EQ(options->windowTitle(), "Delete the data of 01/05/2024");
    // The options are accepted as the dialog offers them, for this activity alone, as the text of
    // the next dialog shows.
    options->actionButton()->click();

    auto* confirm = UiTest::waitForShown<PurgeConfirmDialog>("purge-confirm");
    ASSERT_TRUE(confirm);
    // The counts match what writeDay stored: one duty and one form.
    EXPECT_EQ(confirm->findChild<QLabel*>("purge-lines")->text(),
              "For HEMS North this permanently deletes:\n• 1 duty with crew and weights\n• 1 form, checklists and signatures");
    // The button stays disabled until the box that says one has understood is ticked, so the order
    // of the two clicks below matters.
    EXPECT_FALSE(confirm->actionButton()->isEnabled());
    // The counts in the dialog are already there, yet the form is still on the server.
    EXPECT_FALSE(docsServerGone(server->record(formId.toStdString()))) << "the dry run deletes nothing";
    confirm->understood()->click();
    confirm->actionButton()->click();

    // The bar may not exist yet, so it is checked before its text. The message marks the end of
    // the purge; the records are read only after it.
    ASSERT_TRUE(UiTest::waitUntil([&] { return MessageBar::of(day) && MessageBar::of(day)->text() == "All data of 01/05/2024 deleted."; }, 10000));
    EXPECT_TRUE(docsServerGone(server->record(formId.toStdString())));
    EXPECT_TRUE(docsServerGone(server->record(dutyId.toStdString())));
    // The test does not sync Sara's device itself: the purge has to bring the deletions to it.
    EXPECT_TRUE(docsRepoGone(sara->repo, formId)) << "this device follows at once";
    // Pia's device had no part in the purge and learns of it with its next sync.
    pia->syncOnce();
    EXPECT_TRUE(docsRepoGone(pia->repo, dutyId));
    EXPECT_TRUE(docsRepoGone(pia->repo, formId));
}

namespace {

// The documents added by hand, as the office adds them from the day view.
class ManualDocsDevServer : public DocumentsDevServer {
protected:
    // Leaves each test with the day stored on the server and the office's day view open with its
    // files loaded. A fatal failure in here makes GoogleTest skip the test's body, so the tests
    // can use day without checking it.
    void SetUp() override
    {
        sara = personDevice("sara", "Sara", JsonArray{"secretary"});
        pia = personDevice("pia", "Pia", JsonArray{"pilot"});
        writeDay(*sara);
        window = UiTest::shownWindow(900, 1000);
        auto* l = new QVBoxLayout(window.get());
        stack = new PageStack;
        l->addWidget(stack);
        day = new DayView(services(*sara), "a-1", "2024-05-01");
        stack->setRoot(day);
        ASSERT_TRUE(UiTest::waitUntil([&] { return day->filesState() == DayView::FilesState::loaded; }));
    }

    // Holds plain pointers into the device, which must therefore outlive every page built with it.
    static PeopleServices services(Device& d) { return PeopleServices{.repo = &d.repo, .session = &d.session, .sync = &d.sync}; }

    // The names as the view has loaded them, which may be ahead of the rows on the screen;
    // reloadedTo compares the two.
    QStringList fileNames() const
    {
        QStringList names;
        for (const JsonObject& f : day->files()) names << toQString(f.at("name").as_string());
        return names;
    }
    // Waits for the list to be loaded again after a change and shown: the page is built again
    // in a later pass of the event loop than the one the list arrives in, and while loading it
    // shows no rows (nor their menus).
    bool reloadedTo(const std::function<bool(const QStringList&)>& wanted)
    {
        // True only when the wanted list is loaded, no progress is shown, and the rows carry
        // exactly the loaded names.
        return UiTest::waitUntil([&] {
            if (day->filesState() != DayView::FilesState::loaded || !wanted(fileNames())) return false;
            if (day->findChild<QWidget*>("day-files-progress")) return false;
            QStringList shown;
            // A row's name is the prefix and the file name: "day-file-a.pdf" gives "a.pdf". The
            // menu buttons also start with the prefix but are no ListEntry, so they are not
            // collected.
            for (const ListEntry* row : day->findChildren<ListEntry*>())
                if (row->objectName().startsWith("day-file-")) shown << row->objectName().mid(int(qstrlen("day-file-")));
            QStringList names = fileNames();
            // Both lists are sorted, so the order of the rows plays no part.
            shown.sort();
            names.sort();
            return shown == names && day->findChild<QWidget*>("day-files");
        }, 10000);
    }
    // Empty when the view has no message bar, so a test can compare the text without a null check.
    QString message() const
    {
        MessageBar* bar = MessageBar::of(day);
        return bar ? bar->text() : QString();
    }
    // Null while another page is on top, which is how the tests wait for the editor to open and
    // see that it has closed.
    ManualDocEditorScreen* editor() const { return qobject_cast<ManualDocEditorScreen*>(stack->top()); }
    // The file the device's dialog gives (the office's by default).
    void chooseFile(const QString& path, Device* device = nullptr)
    {
        // Stands in for the file dialog. The chooser belongs to one device's repo, so Pia's and
        // Sara's do not mix, and the path is copied into it because it is called later, during the
        // upload.
        ManualDocs::fileChooser((device ? device : sara.get())->repo) = [path](QWidget*) -> QCoro::Task<QString> { co_return path; };
    }
    // Looks the button up anew at each call, since a reload builds the rows again and a pointer
    // kept from before could belong to a row that is gone.
    void fileMenu(const QString& name, const char* action)
    {
        auto* more = day->findChild<QToolButton*>("day-file-menu-" + name);
        ASSERT_TRUE(more && more->menu()) << name.toStdString();
        more->menu()->findChild<QAction*>(action)->trigger();
    }
    // Replaces the whole title through key events, as a user would; the Backspace clears the old
    // text first.
    void typeTitle(const QString& text)
    {
        QLineEdit* title = editor()->titleInput();
        title->setFocus();
        title->selectAll();
        QTest::keyClick(title, Qt::Key_Backspace);
        QTest::keyClicks(title, text);
    }
    // Finds the dialog by its exact question. The visibility check passes over a closed dialog
    // that still exists, which matters when the same question is asked twice.
    AskDialog* shownAsk(const QString& message) const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AskDialog*>(w); d && d->isVisible())
                if (auto* label = d->findChild<QLabel*>("dialog-message"); label && label->text() == message) return d;
        return nullptr;
    }
    // Reads the text back from the PDF the server holds, not from the page. The object is empty if
    // no answer came in time or the PDF carries no note; a failed request throws from get().
    JsonObject serverNote(const QString& name)
    {
        auto answer = finish(sara->session.client()->getBytes(DocumentsApi::filePath(day->folder(), name)));
        if (!answer->done) return {};
        const std::optional<ManualNote> note = ManualDoc::extract(answer->get().body);
        return note ? note->toJson() : JsonObject{};
    }

    // Members are destroyed in reverse order, so the window and its pages go before the devices
    // whose repo and session they point to.
    std::shared_ptr<Device> sara, pia;
    std::unique_ptr<QWidget> window;
    // The stack and the day view are part of the window's widget tree and are deleted with it, so
    // plain pointers are enough.
    PageStack* stack = nullptr;
    DayView* day = nullptr;
    QTemporaryDir files;
};

} // namespace

TEST_F(ManualDocsDevServer, TheOfficeWritesADocumentEditsItAndRemovesIt)
{
    // The folder starts empty, so the list sizes checked below count only what this test adds.
    EXPECT_TRUE(fileNames().isEmpty());
    auto* add = day->findChild<QToolButton*>("add-document");
    ASSERT_TRUE(add) << "the office on a server";
    QTest::mouseClick(add, Qt::LeftButton);
    BottomSheet* sheet = nullptr;
    // The search is repeated until the sheet exists and is visible; the assignment inside keeps it
    // for the clicks that follow.
    ASSERT_TRUE(UiTest::waitUntil([&] { return (sheet = window->findChild<BottomSheet*>("manual-add-sheet")) && sheet->isVisible(); }));
    EXPECT_TRUE(sheet->grab().save(UiTest::screenshotDir() + "/manual_docs_add_sheet.png"));
    QTest::mouseClick(sheet->findChild<ListEntry*>("manual-add-blank"), Qt::LeftButton);
    ASSERT_TRUE(UiTest::waitUntil([&] { return editor() != nullptr; }));
    EXPECT_EQ(editor()->findChild<QLabel*>("manual-doc-where")->text(), "Saved as a PDF in " + day->folder());

    // A blank title is refused and nothing is stored.
    typeTitle("   ");
    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
    // Read straight after the click, without a wait: the title is checked before anything is sent.
    EXPECT_EQ(message(), "Give the document a title.");
    ASSERT_TRUE(editor());
    typeTitle("Briefing");
    editor()->textInput()->setFocus();
    QTest::keyClicks(editor()->textInput(), "Wind from the north.");
    // Two Returns make an empty line, the "\n\n" in the stored text; the two spaces typed at the
    // end of the next line have to survive as well.
    QTest::keyClick(editor()->textInput(), Qt::Key_Return);
    QTest::keyClick(editor()->textInput(), Qt::Key_Return);
    QTest::keyClicks(editor()->textInput(), "Fuel at the base.  ");
    EXPECT_TRUE(editor()->grab().save(UiTest::screenshotDir() + "/manual_docs_editor.png"));
    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
    // Only the end of the name is compared, because it starts with the time of saving.
    ASSERT_TRUE(reloadedTo([](const QStringList& n) { return n.size() == 1 && n[0].endsWith("_Briefing.pdf"); })) << fileNames().join(", ").toStdString();
    EXPECT_EQ(stack->top(), day) << "the editor closed on the save";
    const QString first = fileNames().first();
    EXPECT_EQ(message(), "Saved " + first);
    // Date, time as six digits, then the title, for example 2024-05-01_101500_Briefing.pdf.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}_\\d{6}_Briefing\\.pdf$").match(first).hasMatch()) << first.toStdString();
    // The crew reads the same PDF with its text inside.
    JsonObject note = serverNote(first);
    EXPECT_EQ(note["title"], "Briefing");
    EXPECT_EQ(note["body"], "Wind from the north.\n\nFuel at the base.  ") << "kept as typed";
    EXPECT_EQ(note["author"], toJson(sara->repo.signedInPerson()->fullName()));
    // The label has the activity's name alone, "HEMS", where the purge dialog writes "HEMS North".
    EXPECT_EQ(note["folderLabel"], "HEMS · 01/05/2024") << "the activity's own name";

    // Another text under the same title keeps the file.
    fileMenu(first, "day-file-edit");
    ASSERT_TRUE(UiTest::waitUntil([&] { return editor() != nullptr; }));
    EXPECT_EQ(editor()->titleInput()->text(), "Briefing");
    EXPECT_EQ(editor()->textInput()->toPlainText(), "Wind from the north.\n\nFuel at the base.  ");
    editor()->textInput()->setFocus();
    editor()->textInput()->selectAll();
    QTest::keyClicks(editor()->textInput(), "Calm.");
    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
    // The list is the same before and after this save, so it cannot tell when the save is over;
    // the closed editor does. Only then is the text read from the server.
    ASSERT_TRUE(UiTest::waitUntil([&] { return stack->top() == day; }, 10000));
    ASSERT_TRUE(reloadedTo([&](const QStringList& n) { return n == QStringList{first}; }));
    EXPECT_EQ(serverNote(first)["body"], "Calm.");

    // A new title is a new file stamped now, the old one goes.
    fileMenu(first, "day-file-edit");
    ASSERT_TRUE(UiTest::waitUntil([&] { return editor() != nullptr; }));
    typeTitle("Briefing of the day");
    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
    // A size of one shows both halves of the renaming: the new file is there and the old one is no
    // longer listed.
    ASSERT_TRUE(reloadedTo([](const QStringList& n) { return n.size() == 1 && n[0].endsWith("_Briefing of the day.pdf"); }))
        << fileNames().join(", ").toStdString();
    const QString renamed = fileNames().first();
    EXPECT_EQ(serverNote(renamed)["body"], "Calm.");

    // Removing asks first; "Cancel" keeps the file.
    fileMenu(renamed, "day-file-remove");
    AskDialog* ask = nullptr;
    // The question names the file, so finding this dialog also shows that the right file would be
    // removed.
    const QString question = renamed + " will be deleted from the server folder.";
    ASSERT_TRUE(UiTest::waitUntil([&] { return (ask = shownAsk(question)) != nullptr; }));
    ask->cancelButton()->click();
    // Lets the cancelled action run to its end before the list is checked.
    UiTest::pump();
    EXPECT_EQ(fileNames(), QStringList{renamed});
    fileMenu(renamed, "day-file-remove");
    ASSERT_TRUE(UiTest::waitUntil([&] { return (ask = shownAsk(question)) != nullptr; }));
    ask->actionButton()->click();
    ASSERT_TRUE(reloadedTo([](const QStringList& n) { return n.isEmpty(); }));
    EXPECT_EQ(message(), "Removed " + renamed);
}

TEST_F(ManualDocsDevServer, UploadsArePdfsOrPhotosUnderTheLimitAndOnlyTextsAreEditable)
{
    // The file is closed when f goes out of scope on return, so its bytes are complete on disk
    // before an upload reads them.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(files.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const auto upload = [&]() {
        // Files of the size limit take a while on a loaded machine.
        auto done = finish(uploadManualDocument(day, services(*sara), day->folder()), 60'000);
        EXPECT_TRUE(done->done);
        // The result is read only if the upload has finished; a timeout counts as not added.
        const bool added = done->done && done->get();
        // As the day view does after an operation that changed the folder.
        if (added) day->reloadFiles();
        return added;
    };
    // A real picture, encoded in memory, so that the upload has a photo it can read and turn into
    // a PDF.
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(40, 90, 160));
    QByteArray jpeg;
    {
        // The inner block closes the buffer before jpeg is written to a file.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPEG");
    }
    // Only the last extension goes.
    chooseFile(write("scan.final.jpeg", jpeg));
    ASSERT_TRUE(upload());
    ASSERT_TRUE(reloadedTo([](const QStringList& n) { return n.size() == 1 && n[0].endsWith("_scan.final.pdf"); })) << fileNames().join(", ").toStdString();
    const QString scan = fileNames().first();
    EXPECT_EQ(message(), "Added " + scan);

    // One row for each reason to refuse: a type that is not accepted, a picture type whose content
    // is no picture, and a size one byte over the limit. The text is only the beginning of the
    // message, as the one for the photo goes on after the colon.
    struct Refused {
        const char* name;
        QByteArray bytes;
        QString text;
    } refused[] = {
        {"notes.txt", "plain text", "Only PDF files and photos (JPG, PNG) can be added."},
        {"broken.png", "not a picture", "This photo could not be read: "},
        {"large.pdf", QByteArray("%PDF-1.4\n").leftJustified(ManualDocs::maxBytes + 1, 'x'), "The file is too large (25 MB at most)."},
    };
    for (const Refused& r : refused) {
        chooseFile(write(r.name, r.bytes));
        // False also means that the list is not reloaded, so the check of two files below covers
        // the refused ones as well.
        EXPECT_FALSE(upload()) << r.name;
        EXPECT_TRUE(message().startsWith(r.text)) << r.name << ": " << message().toStdString();
    }
    // Exactly the limit goes up.
    chooseFile(write("exact.pdf", QByteArray("%PDF-1.4\n").leftJustified(ManualDocs::maxBytes, 'x')));
    EXPECT_TRUE(upload());
    // Two files: the scan and this one. None of the refused files was stored.
    ASSERT_TRUE(reloadedTo([](const QStringList& n) { return n.size() == 2; }));

    // A PDF made elsewhere is only removed and added again.
    fileMenu(scan, "day-file-edit");
    // Waits for the beginning of the message and then compares all of it, so a change in the
    // wording shows up as a readable difference.
    ASSERT_TRUE(UiTest::waitUntil([&] { return message().startsWith("Only documents written"); }));
    EXPECT_EQ(message(), "Only documents written in the app can be edited. Remove it and add the corrected file.");
    // The editor was not opened for it.
    EXPECT_EQ(stack->top(), day);

    // The crew sees no such action, and the server refuses it the upload all the same.
    pia->syncOnce();
    // A second view of the same day with Pia's services, pushed over the office's view, which
    // stays in the stack below.
    auto* crewDay = new DayView(services(*pia), "a-1", "2024-05-01");
    stack->push(crewDay);
    ASSERT_TRUE(UiTest::waitUntil([&] { return crewDay->filesState() == DayView::FilesState::loaded; }));
    EXPECT_FALSE(crewDay->findChild<QToolButton*>("add-document"));
    EXPECT_FALSE(crewDay->findChild<QToolButton*>("day-file-menu-" + scan));
    chooseFile(write("crew.pdf", "%PDF-1.4\n"), pia.get());
    // Calls the upload directly, since the crew's page has no button for it; this is how the
    // request gets as far as the server's own check.
    auto crewUpload = finish(uploadManualDocument(crewDay, services(*pia), crewDay->folder()));
    ASSERT_TRUE(crewUpload->done);
    EXPECT_FALSE(crewUpload->get());
    EXPECT_EQ(MessageBar::of(crewDay)->text(), "Could not add the document: only the office may change the files of a day folder");
}

TEST_F(ManualDocsDevServer, TheFolderOpensInTheBrowserAndARefreshShowsWhatAnotherDeviceAdded)
{
    // The browser gets the folder on the server, signed in.
    QList<QUrl> opened;
    // Catches the link instead of starting a browser; returning true reports it as opened.
    LinkOpener::set(sara->repo, [&](const QUrl& url) {
        opened << url;
        return true;
    });
    auto* browser = day->findChild<QToolButton*>("day-open-browser");
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->toolTip(), "Open the folder in the browser");
    browser->click();
    // Takes the function out again: it refers to the local list, which ends with this test, while
    // the device lives on in the fixture.
    LinkOpener::set(sara->repo, {});
    // Must hold before the first entry is read below.
    ASSERT_EQ(opened.size(), 1);
    // The expected address is built from the server's address, the folder and the token of this
    // session, in the form DayFolderBrowse checks piece by piece.
    EXPECT_EQ(opened[0], dayFolderBrowseUrl(sara->session.client()->baseUrl(), day->folder(), *sara->session.client()->token()));
    EXPECT_TRUE(opened[0].toString().contains("/browse/")) << opened[0].toString().toStdString();

    // Another office device adds a document: the page's refresh (F5) lists it.
    auto other = personDevice("olga", "Olga", JsonArray{"secretary"});
    // Written and closed inside the lambda before its path goes to the chooser, which is set for
    // Olga's device and not for Sara's.
    chooseFile([&] {
        QFile f(files.filePath("late.pdf"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
        return f.fileName();
    }(), other.get());
    // Uses Olga's services on Sara's page and, unlike the helper in the upload test, does not
    // reload the list, so the page cannot know of the new file yet.
    auto uploaded = finish(uploadManualDocument(day, services(*other), day->folder()));
    ASSERT_TRUE(uploaded->done && uploaded->get());
    EXPECT_TRUE(fileNames().isEmpty()) << "not before the refresh";
    auto* refresh = day->findChild<QToolButton*>("day-refresh");
    ASSERT_TRUE(refresh);
    // The lookup behind the key has to find this very button in the window, so the click below
    // stands for F5.
    EXPECT_EQ(refreshButtonIn(window.get()), refresh) << "F5 presses it";
    refresh->click();
    ASSERT_TRUE(reloadedTo([](const QStringList& n) { return n.size() == 1 && n[0].endsWith("_late.pdf"); })) << fileNames().join(", ").toStdString();

    // A file of the office's own: its menu says what it does, and the folder ends with "Add a document".
    const QString late = fileNames().first();
    auto* more = day->findChild<QToolButton*>("day-file-menu-" + late);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->toolTip(), "Edit or remove");
    auto* add = day->findChild<QPushButton*>("day-files-add");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text(), "Add a document");
    QTest::mouseClick(add, Qt::LeftButton);
    BottomSheet* sheet = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] { return (sheet = window->findChild<BottomSheet*>("manual-add-sheet")) && sheet->isVisible(); }));
    // Closes the sheet and lets that finish before the fixture takes the window down.
    sheet->dismiss();
    UiTest::pump();
}

TEST(DayFolderBrowse, EverySegmentIsEncodedAndTheSlashesKept)
{
    // A server address with or without a slash at its end gives a single slash before "browse".
    // Spaces become %20 and "&" becomes %26, in the folder as in the token, while the slashes
    // between folders stay and one is added before the query.
    EXPECT_EQ(dayFolderBrowseUrl("https://ops.example/", "North base/HEMS day/2024-05-01", "tok en").toString(QUrl::FullyEncoded),
              "https://ops.example/browse/North%20base/HEMS%20day/2024-05-01/?t=tok%20en");
    EXPECT_EQ(dayFolderBrowseUrl("http://h:8800", "A&B/x", "t").toString(QUrl::FullyEncoded), "http://h:8800/browse/A%26B/x/?t=t");
}

TEST_F(DocumentsDevServer, TheRequestFormsTakeTheIdCardNumberKeptOnTheServer)
{
    auto pia = personDevice("pia", "Pia", JsonArray{"pilot"});
    // Stored with a space on either side; the field below must show the number without them.
    auto typed = finish(pia->session.client()->putBytes("/api/id-card/me/number", R"({"number":" CA12345AB "})", "application/json"));
    // get() throws if the server refused the number, and the test stops before it waits for a
    // field that could not fill.
    ASSERT_NO_THROW(typed->get());
    auto window = UiTest::shownWindow(1100, 1200);
    auto* l = new QVBoxLayout(window.get());
    auto* screen = new RequestFormsScreen(PeopleServices{.repo = &pia->repo, .session = &pia->session, .sync = &pia->sync});
    l->addWidget(screen);
    QLineEdit* number = nullptr;
    // The number arrives from the server after the screen is built, so the field is looked up
    // again in each pass and may be missing at first.
    ASSERT_TRUE(UiTest::waitUntil([&] {
        number = screen->findChild<QLineEdit*>("request-request_tessera_a1-idNumber");
        return number && number->text() == "CA12345AB";
    })) << (number ? number->text().toStdString() : "no field");
    // The field also has to carry the linked mark, and the panel must hold the same number as the
    // field shows.
    EXPECT_TRUE(number->property("linked").toBool());
    EXPECT_EQ(screen->panel()->idCardNumber(), "CA12345AB");
}
