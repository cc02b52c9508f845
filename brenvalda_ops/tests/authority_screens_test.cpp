// Requests to the authority as the office and a pilot use them: the list with its strip,
// filter and due people, a request started from a template, filled, confirmed, marked ready,
// previewed as one PDF, and the authority's reply renewing the pilot's Skills holding.
#include "model/lookups.h"
#include "pdf_test_support.h"
#include "personnel/authority_fill.h"
#include "service_test_support.h"
#include "support/png_fixture.h"
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/authority/authority_package.h"
#include "ui/authority/authority_loop.h"
#include "ui/authority/authority_screen.h"
#include "ui/authority/request_screen.h"
#include "ui/authority/template_editor.h"
#include "ui/authority/templates_screen.h"
#include "ui/shared/pdf/pdf_pages.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/shell/nav_table.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/section_card.h"
#include "held_workers.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QByteArray authorityTestPng(const QColor& colour)
{
    return TestPng::filled(QSize(40, 30), colour);
}

// Gives each test a store of its own, a clock at 1 June 2024, 9:00, and one template. That
// template has a field filled from a source, a required one to type and an optional one, then a
// required upload and an optional licence copy. A bare request therefore lacks the Aeroporto text,
// the copy and the person's confirmation.
struct AuthorityStore : TodayFixture, UiTest::ScreenHarness {
    const QString tplId = QStringLiteral("authorityTemplate:t1");

    AuthorityStore() : TodayFixture(QDateTime(QDate(2024, 6, 1), QTime(9, 0)))
    {
        // A template that renews the class 1 medical, sent to the office's test PEC address.
        repo.patch("authorityTemplate", tplId,
                   {{"name", "Medical renewal"},
                    {"subject", "person"},
                    {"pecTo", "licenze@pec.authority.example"},
                    {"returns", "medical1"},
                    {"fields", JsonArray{JsonObject{{"id", "name"}, {"label", "Name"}, {"source", "person.name"}},
                                         JsonObject{{"id", "aeroporto"}, {"label", "Aeroporto"}, {"source", ""}, {"section", "Destinatario"}},
                                         JsonObject{{"id", "note"}, {"label", "Note"}, {"source", ""}, {"required", false}}}},
                    {"attachments", JsonArray{JsonObject{{"id", "copy"}, {"label", "Copia"}, {"kind", "upload"}},
                                              JsonObject{{"id", "lic"}, {"label", "Licence"}, {"kind", "licence"}, {"required", false}}}}});
    }
    void show(QWidget* screen) { ScreenHarness::show(screen, 1000, 1400); }
    // Looks through the whole window, for the sheets that open over a page. Null means that there
    // is no such widget, which some tests expect.
    template <typename T = QWidget>
    T* inWindow(const QString& name) const
    {
        UiTest::pump();
        return window->findChild<T*>(name);
    }
    // A label that is not there reads as an empty text, so a comparison fails with a message
    // instead of crashing.
    QString text(const QString& name) const
    {
        auto* l = find<QLabel>(name);
        return l ? l->text() : QString();
    }
    // Empty both when the entry is not there and when it has no subtitle.
    QString subtitle(const QString& entry) const
    {
        auto* e = find<ListEntry>(entry);
        return e && e->subtitleLabel() ? e->subtitleLabel()->text() : QString();
    }
    QString message() const
    {
        auto* bar = MessageBar::of(stack);
        return bar ? bar->text() : QString();
    }
    // The name tells apart dialogs that may be open together. Hidden ones are skipped, so a dialog
    // just closed is not found again.
    static AskDialog* dialog(const QString& name)
    {
        UiTest::pump();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == name)
                if (auto* d = qobject_cast<AskDialog*>(w)) return d;
        return nullptr;
    }
    // Starts from a draft about u-anna; the given fields are set after that and replace it, so
    // passing a status makes the request ready at once. Typed values go under "v." and the field's
    // id, attached files under "a." and the attachment's id.
    void request(const QString& id, const JsonObject& fields)
    {
        FieldChanges changes{{"templateId", toJson(tplId)}, {"subjectId", "u-anna"}, {"status", "draft"}};
        for (const auto& e : fields) changes.set(QString::fromStdString(std::string(e.key())), e.value());
        repo.patch("authorityDoc", id, changes);
    }
    // Stores the picture and then points the user record at it. Without this a confirmation is
    // refused.
    QString signature()
    {
        const QString blob = repo.addBlob(authorityTestPng(Qt::white), "image/png");
        repo.patch("user", "u-anna", {{"signature", toJson(blob)}});
        return blob;
    }
};

// Answers the file and date pickers of one store while it lives, so no system dialog opens. Its
// hooks capture this object, and the destructor replaces them with ones that pick nothing. It
// keeps a reference to the store and so has to be declared after it, to be destroyed first.
struct AuthorityPickers {
    explicit AuthorityPickers(const Repo& store) : store(store)
    {
        // The files are handed out once: the exchange leaves the list empty, and a second pick
        // gets nothing.
        AuthorityPlatform::pickFiles(store) = [this](QWidget*, const QStringList&, bool) { return std::exchange(files, {}); };
        // One date for each call, in the order listed. An empty optional in the list plays a
        // cancelled picker, and so does a list that has run out.
        AuthorityPlatform::pickDate(store) = [this](QWidget*, QDate) {
            std::optional<QDate> d;
            if (!dates.isEmpty()) d = dates.takeFirst();
            return d;
        };
    }
    ~AuthorityPickers()
    {
        AuthorityPlatform::pickFiles(store) = [](QWidget*, const QStringList&, bool) { return QList<AuthorityPickedFile>(); };
        AuthorityPlatform::pickDate(store) = [](QWidget*, QDate) { return std::optional<QDate>(); };
    }
    const Repo& store;
    QList<AuthorityPickedFile> files;
    QList<std::optional<QDate>> dates;
};

} // namespace

TEST(AuthorityScreen, AnOfficeWithoutTemplatesIsToldToMakeOneFirst)
{
    AuthorityStore s;
    // The fixture brings a template of its own, so it has to go before the page is built for this
    // case.
    s.repo.remove("authorityTemplate", s.tplId);
    s.signIn("u-olga");
    s.show(new AuthorityScreen(s.repo));
    EXPECT_EQ(s.find<EmptyHint>("authority-empty")->text(), "Start with a template: Templates > Add from ENAC.");
    s.click(s.find("authority-new"));
    EXPECT_EQ(s.message(), "Make a template first (Templates > Add from ENAC).");
    // The sheet would be in the window, not on the page, hence the wider search.
    EXPECT_EQ(s.inWindow<QWidget>("new-request-templates"), nullptr) << "no sheet opens";
}

TEST(AuthorityScreen, NewRequestFromTemplateAndPersonOpensItsDraft)
{
    AuthorityStore s;
    s.signIn("u-olga");
    s.show(new AuthorityScreen(s.repo));
    EXPECT_EQ(s.find<EmptyHint>("authority-empty")->text(), "No requests here. New request starts one.");
    s.click(s.find("authority-new"));
    // Two steps on sheets: the template first, then the person. The draft is made after the
    // second.
    s.click(s.inWindow<ListEntry>("new-request-" + s.tplId));
    EXPECT_EQ(s.inWindow<QWidget>("new-request-person-u-olga"), nullptr) << "only people with a crew seat are offered";
    s.click(s.inWindow<ListEntry>("new-request-person-u-anna"));
    // The new page is waited for, since it need not be on the stack when the click returns.
    ASSERT_TRUE(UiTest::waitUntil([&] { return qobject_cast<RequestScreen*>(s.stack->top()) != nullptr; }));
    const QString id = qobject_cast<RequestScreen*>(s.stack->top())->requestId();
    EXPECT_TRUE(id.startsWith("authorityDoc:"));
    const auto doc = AuthorityLookups::authorityDoc(s.repo, id);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->status(), AuthorityStatus::draft);
    EXPECT_EQ(doc->subjectId(), "u-anna");
    EXPECT_FALSE(doc->createdAt().isEmpty()) << "new requests carry the time they were made, for the list's order";
    EXPECT_EQ(s.text("request-subject"), "Anna Rossi");
}

TEST(AuthorityScreen, ChipsFilterTheCardsAndTheCardsSayWhatBlocksThem)
{
    AuthorityStore s;
    // One bare draft and one request that is complete, confirmed and ready, so the two cards
    // differ in each thing checked below.
    s.request("authorityDoc:a", {{"createdAt", "2024-05-01T10:00:00Z"}});
    s.request("authorityDoc:b", {{"createdAt", "2024-05-02T10:00:00Z"}, {"status", "ready"}, {"v.aeroporto", "LIPB"},
                                 {"a.copy", JsonArray{JsonObject{{"blob", "x"}, {"name", "c.pdf"}, {"pdf", true}}}},
                                 {"confirmed", JsonObject{{"userId", "u-anna"}, {"at", "2024-05-02T10:00:00Z"}}}});
    s.signIn("u-olga");
    s.show(new AuthorityScreen(s.repo));
    EXPECT_EQ(s.find<QPushButton>("authority-filter-all")->text(), "All 2");
    EXPECT_EQ(s.find<QPushButton>("authority-filter-ready")->text(), "Ready to send 1");
    EXPECT_EQ(s.find<QPushButton>("authority-filter-sent")->text(), "Sent 0");
    const auto* loop = s.find<AuthorityLoop>("authority-loop");
    EXPECT_EQ(loop->reached(), (QList<bool>{false, false, false, false, false})) << "no step is current on the list";
    // One text for each of the five steps: the first has none, then come drafts, ready, sent and
    // received. The draft and the ready request give 1 and 1.
    EXPECT_EQ(loop->countTexts(), (QStringList{"", "1", "1", "0", "0"}));

    auto* draft = s.find<QWidget>("authority-request-authorityDoc:a");
    // The first blocker is named and the rest are counted: four in all make one name and +3.
    EXPECT_EQ(draft->parentWidget()->findChild<QLabel*>("authority-status-line")->text(),
              "Draft · Aeroporto is missing (+3)");
    auto* ready = s.find<QWidget>("authority-request-authorityDoc:b");
    EXPECT_EQ(ready->parentWidget()->findChild<QLabel*>("authority-status-line")->text(), "Everything is there");
    // 1000 is the value of a complete request; the bar counts in thousandths.
    EXPECT_EQ(ready->parentWidget()->findChild<QProgressBar*>("authority-progress")->value(), 1000);

    s.click(s.find("authority-filter-ready"));
    EXPECT_FALSE(s.has("authority-request-authorityDoc:a"));
    EXPECT_TRUE(s.has("authority-request-authorityDoc:b"));
    EXPECT_EQ(s.find<QPushButton>("authority-filter-all")->text(), "All 2") << "All counts every visible request";
    // A second click on the active chip takes the filter off, so there is no need to go back
    // through All.
    s.click(s.find("authority-filter-ready"));
    EXPECT_TRUE(s.has("authority-request-authorityDoc:a")) << "the chip of the current filter shows all again";

    s.window->grab().save(UiTest::screenshotDir() + "/authority-requests.png");

    // A pilot sees only what is about them.
    s.repo.patch("authorityDoc", "authorityDoc:c", {{"templateId", toJson(s.tplId)}, {"subjectId", "u-ben"}, {"status", "draft"}});
    // The page stays open while the person changes, and it has to rebuild its list for the new
    // one.
    s.signIn("u-anna");
    UiTest::pump();
    EXPECT_FALSE(s.has("authority-request-authorityDoc:c"));
    EXPECT_FALSE(s.has("authority-new"));
    // The two requests about u-anna; the one about u-ben is left out of the count as well as of
    // the list.
    EXPECT_EQ(s.find<QPushButton>("authority-filter-all")->text(), "All 2");
}

TEST(AuthorityScreen, DueAgainSoonUntilAnOpenRequestExists)
{
    // The holding below spans 366 days, from 21 June 2023 to 21 June 2024. On 1 June 2024 there
    // are 20 left, about 0.05 of the span.
    AuthorityStore s;
    // Taken a year before expiry with 20 days left: expiring less than 0.3 of the span away.
    s.repo.patch("user", "u-anna", {{"skill.medical1", JsonObject{{"taken", "2023-06-21"}, {"expires", "2024-06-21"}}}});
    s.signIn("u-olga");
    s.show(new AuthorityScreen(s.repo));
    // An entry is named by person and template together, as one person may be due for several
    // templates.
    const QString due = "authority-due-u-anna-" + s.tplId;
    ASSERT_TRUE(s.has(due));
    EXPECT_TRUE(s.subtitle(due).endsWith(": critical · Medical renewal")) << s.subtitle(due).toStdString();
    EXPECT_FALSE(s.has("authority-due-u-ben-" + s.tplId)) << "no holding, nothing due";

    s.request("authorityDoc:a", {});
    EXPECT_FALSE(s.has(due)) << "a draft from the template hides the entry";
    // The time of sending alone makes the request count as sent, although its status field still
    // says draft.
    s.repo.patch("authorityDoc", "authorityDoc:a", {{"sentAt", "2024-06-01T08:00:00Z"}});
    EXPECT_TRUE(s.has(due)) << "a sent request does not";
}

// A person counts their own requests that are not yet confirmed or sent; the office adds each one
// that is ready to send.
TEST(AuthorityScreen, BadgeCountsUnconfirmedOwnRequestsAndReadyOnesForTheOffice)
{
    AuthorityStore s;
    s.request("authorityDoc:a", {});
    s.request("authorityDoc:b", {{"status", "ready"}});
    s.request("authorityDoc:c", {{"status", "ready"}, {"confirmed", JsonObject{{"userId", "u-anna"}, {"at", "2024-05-02T10:00:00Z"}}}});
    // Not confirmed either, but sent, so it counts for nobody.
    s.request("authorityDoc:d", {{"sentAt", "2024-05-03T10:00:00Z"}});
    s.repo.patch("authorityDoc", "authorityDoc:e", {{"templateId", toJson(s.tplId)}, {"subjectId", "u-olga"}, {"status", "ready"}});
    const struct {
        // For u-anna that is a and b. For u-olga it is b, c and e as ready, and e once more as her
        // own unconfirmed one, which makes 4. Nobody has made a request for u-ben.
        const char* person;
        int count;
    } cases[] = {{"u-anna", 2}, {"u-olga", 2 + 2}, {"u-ben", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(AuthorityScreens::authorityAttention(s.repo, Lookups::person(s.repo, QString::fromLatin1(c.person))), c.count)
            << c.person;
    // With nobody signed in there is no one to count for, and the answer is 0 rather than an
    // error.
    EXPECT_EQ(AuthorityScreens::authorityAttention(s.repo, std::nullopt), 0);
    // The office's own ready request that it has not confirmed counts twice.

    s.signIn("u-anna");
    // The menu has to show the same number: its badge for u-anna is the 2 from the table above.
    const Shell::ShellContext context{.repo = &s.repo, .person = s.repo.get("u-anna")};
    const auto sections = Shell::buildSections(Shell::navigationTable(), context);
    const auto authority = std::find_if(sections.begin(), sections.end(), [](const auto& x) { return x.id == u"authority"; });
    ASSERT_NE(authority, sections.end());
    EXPECT_EQ(authority->badge, 2);
}

TEST(AuthorityLoop, MarksTheStepsUpToTheRequestsStatus)
{
    // The second number is how many of the five steps are marked. The first step is marked in each
    // status, so a draft already has two.
    const std::pair<AuthorityStatus, int> cases[] = {{AuthorityStatus::draft, 2}, {AuthorityStatus::ready, 3},
                                                     {AuthorityStatus::sent, 4}, {AuthorityStatus::received, 5}};
    for (const auto& [status, reached] : cases) {
        const AuthorityLoop loop(status, std::nullopt, false);
        const QList<bool> steps = loop.reached();
        EXPECT_EQ(steps.count(true), reached) << label(status).toStdString();
        EXPECT_TRUE(steps.first());
        EXPECT_EQ(loop.countTexts(), QStringList(5, QString())) << "no counts on a request's page";
    }
}

TEST(RequestScreen, FieldsAreTypedAndFallBackWhenCleared)
{
    AuthorityStore s;
    s.request("authorityDoc:a", {});
    s.signIn("u-anna");
    s.show(new RequestScreen(s.repo, "authorityDoc:a"));
    EXPECT_EQ(s.subtitle("request-field-name"), "Anna Rossi\nFrom Person: Full name");
    EXPECT_EQ(s.subtitle("request-field-aeroporto"), "Missing · To type");
    EXPECT_EQ(s.subtitle("request-field-note"), "Optional · To type");

    // The row itself shows the value; the edit button beside it opens the dialog.
    s.click(s.find("request-field-edit-name"));
    AskDialog* d = AuthorityStore::dialog("request-field-dialog");
    ASSERT_NE(d, nullptr);
    auto* input = d->findChild<QLineEdit*>("request-field-input");
    EXPECT_EQ(input->text(), "") << "a value from a data source is not copied into the field";
    // Spaces at both ends, to see that the text is trimmed before it is stored.
    input->setText("  A. Rossi ");
    s.click(d->actionButton());
    EXPECT_EQ(s.repo.get("authorityDoc:a")->str("v.name"), "A. Rossi");
    EXPECT_EQ(s.subtitle("request-field-name"), "A. Rossi\nTyped in this request");

    s.click(s.find("request-field-edit-name"));
    // The first dialog was closed by its action button, so the pointer has to be fetched again.
    d = AuthorityStore::dialog("request-field-dialog");
    d->findChild<QLineEdit*>("request-field-input")->setText("   ");
    s.click(d->actionButton());
    // The key is removed, not set to an empty text; otherwise the field would print as blank
    // instead of falling back to the source.
    EXPECT_FALSE(s.repo.get("authorityDoc:a")->str("v.name")) << "a blank text removes the typed value";
    EXPECT_EQ(s.subtitle("request-field-name"), "Anna Rossi\nFrom Person: Full name");

    // Sections in the order they first occur, the unnamed one as "Data".
    const QList<SectionCard*> cards = s.stack->top()->findChildren<SectionCard*>();
    // The cards come in the order they were added to the page, so their positions in this list
    // stand for the order on screen.
    QStringList titles;
    for (SectionCard* c : cards) titles.append(c->title());
    // A title that is not there has position -1. For "Destinatario" that fails here, and for
    // "Data" the count below catches it.
    EXPECT_LT(titles.indexOf("Data"), titles.indexOf("Destinatario"));
    EXPECT_EQ(titles.count("Data"), 1) << "fields of one section share one card";
}

TEST(RequestScreen, FilesAreAddedAndRemovedOnlyWhereTheyCanBe)
{
    AuthorityStore s;
    AuthorityPickers pick(s.repo);
    // One file is there from the start, to show that a pick adds to the list and does not replace
    // it.
    s.request("authorityDoc:a", {{"a.copy", JsonArray{JsonObject{{"blob", "old"}, {"name", "old.pdf"}, {"pdf", true}}}}});
    s.signIn("u-anna");
    s.show(new RequestScreen(s.repo, "authorityDoc:a"));
    EXPECT_FALSE(s.has("request-add-lic")) << "a licence comes from Skills, not from a file";
    // The two names differ in kind, and the first has its extension in capitals.
    pick.files = {{"scan.PDF", PdfTest::pages(1)}, {"photo.jpg", authorityTestPng(Qt::red)}};
    s.click(s.find("request-add-copy"));
    const auto files = AuthorityDoc(*s.repo.get("authorityDoc:a")).files("copy");
    // Asserted, since the lines below index into the list.
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0].blob, "old");
    EXPECT_TRUE(files[1].pdf) << "the extension decides, in any case";
    EXPECT_FALSE(files[2].pdf);
    EXPECT_TRUE(s.subtitle("request-attachment-copy").contains("3 files"));
    // Clearing empties the whole attachment, the older file included.
    s.click(s.find("request-clear-copy"));
    EXPECT_TRUE(AuthorityDoc(*s.repo.get("authorityDoc:a")).files("copy").isEmpty());
}

TEST(RequestScreen, ConfirmingNeedsASignatureAndOnlyTheSubjectConfirms)
{
    AuthorityStore s;
    s.request("authorityDoc:a", {});
    // The office looks at a request about someone else, so a note naming that person stands where
    // the button would be.
    s.signIn("u-olga");
    s.show(new RequestScreen(s.repo, "authorityDoc:a"));
    EXPECT_FALSE(s.has("request-confirm"));
    EXPECT_EQ(s.text("request-confirm-note"), "Anna Rossi confirms and signs it in the app (Authority tab).");

    // The same page is kept open and has to offer the button once the subject is signed in.
    s.signIn("u-anna");
    UiTest::pump();
    s.click(s.find("request-confirm"));
    EXPECT_EQ(s.message(), "Add your signature in your profile first.");
    // The refused click must leave the record untouched, not just show a message.
    EXPECT_FALSE(AuthorityDoc(*s.repo.get("authorityDoc:a")).confirmed());
    s.signature();
    s.click(s.find("request-confirm"));
    // Read back from the store, so the check covers what was written and not just what the page
    // shows.
    const auto confirmed = AuthorityDoc(*s.repo.get("authorityDoc:a")).confirmed();
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->userId, "u-anna");
    EXPECT_TRUE(s.has("request-confirmed"));
    // Withdrawing takes the confirmation off the record again, so the person can confirm anew.
    s.click(s.find("request-withdraw"));
    EXPECT_FALSE(AuthorityDoc(*s.repo.get("authorityDoc:a")).confirmed());
}

TEST(RequestScreen, TheOfficeMarksACompleteRequestReadyAndBlockersCountDown)
{
    AuthorityStore s;
    s.request("authorityDoc:a", {});
    s.signIn("u-olga");
    s.show(new RequestScreen(s.repo, "authorityDoc:a"));
    EXPECT_EQ(s.text("request-blockers-title"), "4 things before it can be sent");
    EXPECT_FALSE(s.find<QPushButton>("request-ready")->isEnabled()) << "a required field is missing";
    // Written past the page, which has to follow the store by itself. The typed field and the file
    // remove two of the four blockers.
    s.repo.patch("authorityDoc", "authorityDoc:a",
                 {{"v.aeroporto", "LIPB"}, {"a.copy", JsonArray{JsonObject{{"blob", "x"}, {"name", "c.png"}, {"pdf", false}}}}});
    EXPECT_EQ(s.text("request-blockers-title"), "2 things before it can be sent");
    // Looked up again after the change, since the page may have rebuilt its buttons.
    auto* ready = s.find<QPushButton>("request-ready");
    EXPECT_TRUE(ready->isEnabled()) << "complete, even before the person confirms";
    s.click(ready);
    EXPECT_EQ(AuthorityDoc(*s.repo.get("authorityDoc:a")).status(), AuthorityStatus::ready);
    // Being ready is not enough to send: this store has no server behind it, so the button is
    // there but disabled and a note stands with it.
    auto* send = s.find<QPushButton>("request-send");
    EXPECT_EQ(send->text(), "Send by PEC to licenze@pec.authority.example");
    EXPECT_FALSE(send->isEnabled()) << "no server, no PEC";
    EXPECT_TRUE(s.has("request-pec-note"));
    // The way back: a ready request can be made a draft again as long as it has not been sent.
    s.click(s.find("request-draft"));
    EXPECT_EQ(AuthorityDoc(*s.repo.get("authorityDoc:a")).status(), AuthorityStatus::draft);
}

TEST(RequestScreen, TheReplyRenewsTheHoldingKeepingItsFiles)
{
    AuthorityStore s;
    AuthorityPickers pick(s.repo);
    // The old holding has a code, an expiry and a file, so the test can tell what a renewal keeps
    // and what it drops.
    s.repo.patch("user", "u-anna",
                 {{"skill.medical1", JsonObject{{"taken", "2023-06-21"}, {"expires", "2024-06-21"}, {"code", "M-1"},
                                                {"files", JsonArray{JsonObject{{"blob", "old"}, {"name", "old.pdf"}, {"pdf", true}}}}}}});
    // Put straight into the sent state, which is where the button for the reply appears.
    s.request("authorityDoc:a", {{"sentAt", "2024-06-01T08:00:00Z"}, {"sentTo", "licenze@pec.authority.example"}, {"sentBy", "u-olga"}});
    s.signIn("u-olga");
    s.show(new RequestScreen(s.repo, "authorityDoc:a"));
    EXPECT_TRUE(s.subtitle("request-sent").endsWith("Olga Bianchi"));
    s.click(s.find("request-received"));
    AskDialog* d = AuthorityStore::dialog("received-dialog");
    ASSERT_NE(d, nullptr);
    // For three clicks in this order: the issue date, the expiry, and a cancelled expiry picker.
    pick.dates = {QDate(2024, 6, 10), QDate(2025, 6, 10), std::nullopt};
    s.click(d->findChild<QPushButton*>("received-issued"));
    s.click(d->findChild<QPushButton*>("received-expiry"));
    EXPECT_EQ(d->findChild<QPushButton*>("received-expiry")->text(), "Valid until 10/06/2025");
    // The dialog already holds an expiry here, so the cancel has something to clear.
    s.click(d->findChild<QPushButton*>("received-expiry"));
    EXPECT_EQ(d->findChild<QPushButton*>("received-expiry")->text(), "Valid until (if it expires)")
        << "cancelling the expiry picker clears the expiry";
    pick.files = {{"renewed.jpg", authorityTestPng(Qt::blue)}};
    s.click(d->findChild<QPushButton*>("received-scan"));
    s.click(d->findChild<QPushButton*>("received-save"));

    // The reply keeps what the dialog held when it was saved: the issue date and the scan's name,
    // and no expiry key at all.
    const JsonObject reply = AuthorityDoc(*s.repo.get("authorityDoc:a")).received();
    EXPECT_EQ(reply.at("taken"), Json("2024-06-10"));
    EXPECT_FALSE(reply.contains("expires"));
    EXPECT_EQ(reply.at("name"), Json("renewed.jpg"));
    // The holding is replaced, except that its files carry over: the old dates and code are gone,
    // and the new scan stands after the old file.
    const auto holding = SkillsOfPerson::skill(*Lookups::person(s.repo, "u-anna"), "medical1");
    ASSERT_TRUE(holding);
    EXPECT_EQ(holding->taken, "2024-06-10");
    EXPECT_FALSE(holding->expires);
    EXPECT_FALSE(holding->code) << "the new holding has no code";
    ASSERT_EQ(holding->files.size(), 2);
    EXPECT_EQ(holding->files[0].blob, "old");
    EXPECT_EQ(holding->files[1].name, "renewed.jpg");
    EXPECT_EQ(AuthorityDoc(*s.repo.get("authorityDoc:a")).status(), AuthorityStatus::received);
    // The page names the renewed item as Skills shows it, not by its id.
    EXPECT_TRUE(s.subtitle("request-reply").contains("in Skills: Medical class 1"));

    // The strip of a received request is painted in the look's green from the first step to the last.
    const QImage strip = s.find<AuthorityLoop>("authority-loop")->grab().toImage();
    int green = 0;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x) {
            const QColor c = strip.pixelColor(x, y);
            // A pixel counts as green when that channel leads red by more than 60 and blue by more
            // than 40. White, grey and black have equal channels and do not count.
            if (c.green() > c.red() + 60 && c.green() > c.blue() + 40) ++green;
        }
    // 5 x 36 x 20 is 3600 pixels, about 720 for each of the five badges.
    EXPECT_GT(green, 5 * 36 * 20) << "five green badges";
    s.window->grab().save(UiTest::screenshotDir() + "/authority-request-received.png");
}

TEST(AuthorityPackage, PdfsAreRenderedPageByPageAndPhotosGoInAsTheyAre)
{
    // The first five bytes decide, so "%PDF" without the dash is too short, and "%PDX-1.7" is told
    // apart by its fourth byte.
    const std::pair<QByteArray, bool> cases[] = {{"%PDF", false}, {"%PDF-", true}, {"%PDX-1.7", false}, {"", false}};
    for (const auto& [bytes, pdf] : cases) EXPECT_EQ(AuthorityPackage::isPdf(bytes), pdf) << bytes.toStdString();
    // The colon in the record's id is escaped, so the id is a single segment of the path.
    EXPECT_EQ(AuthorityPackage::sendPath("authorityDoc:1b2c"), "/api/authority/authorityDoc%3A1b2c/send");

    AuthorityStore s;
    const QString pdf = s.repo.addBlob(PdfTest::pages(2), "application/pdf");
    const QString photo = s.repo.addBlob(authorityTestPng(Qt::green), "image/png");
    // The third file names a picture that is not in the store. It must not stop the package, and
    // it adds no page to the count below.
    s.request("authorityDoc:a", {{"a.copy", JsonArray{JsonObject{{"blob", toJson(pdf)}, {"name", "a.pdf"}, {"pdf", true}},
                                                     JsonObject{{"blob", toJson(photo)}, {"name", "b.png"}, {"pdf", false}},
                                                     JsonObject{{"blob", "0000"}, {"name", "gone.png"}, {"pdf", false}}}}});
    // No request b was made. The task ends with an exception, which appears when the result is
    // fetched.
    auto without = ServiceTest::finish(AuthorityPackage::buildRequestPdf(s.repo, "authorityDoc:b"));
    EXPECT_THROW(without->get(), std::exception) << "a request that is gone gives no PDF";
    auto built = ServiceTest::finish(AuthorityPackage::buildRequestPdf(s.repo, "authorityDoc:a"));
    ASSERT_NO_THROW(built->get());
    // An empty value would become empty bytes, and the page count would then fail instead of the
    // access.
    const QByteArray bytes = built->value.value_or(QByteArray());
    // The field list page, the list of attachments, then two PDF pages and the photo.
    EXPECT_EQ(rasterisePdf(bytes, 20).size(), 1 + 1 + 3);
}

TEST(RequestScreen, PreviewOpensTheViewerWithTheFirstBlocker)
{
    AuthorityStore s;
    // The request is left bare: a preview may be opened before it is complete, and then says so.
    s.request("authorityDoc:a", {});
    s.signIn("u-anna");
    s.show(new RequestScreen(s.repo, "authorityDoc:a"));
    s.click(s.find("request-preview"));
    ASSERT_TRUE(UiTest::waitUntil([&] { return qobject_cast<PdfViewScreen*>(s.stack->top()) != nullptr; }));
    auto* viewer = qobject_cast<PdfViewScreen*>(s.stack->top());
    // The same pattern as for a sent package: template and person, with hyphens for the spaces.
    EXPECT_TRUE(viewer->fileName().endsWith("_Medical-renewal_Anna-Rossi.pdf")) << viewer->fileName().toStdString();
    EXPECT_TRUE(AuthorityPackage::isPdf(viewer->bytes()));
    const QList<QLabel*> labels = viewer->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
        // Just the first blocker is named, though four are open.
        return l->text() == "Not complete yet: Aeroporto is missing";
    }));
}

// The attachments are drawn and the package is painted on a worker: the window keeps turning
// while a long scanned file waits to go into the preview.
TEST(RequestScreen, ThePreviewOfALongPackageLeavesTheWindowLive)
{
    AuthorityStore s;
    const QString pdf = s.repo.addBlob(PdfTest::pages(8), "application/pdf");
    s.request("authorityDoc:a", {{"a.copy", JsonArray{JsonObject{{"blob", toJson(pdf)}, {"name", "scan.pdf"}, {"pdf", true}}}}});
    s.signIn("u-anna");
    s.show(new RequestScreen(s.repo, "authorityDoc:a"));
    // Kept to compare with the top of the stack while the package is being made.
    QWidget* request = s.stack->top();
    {
        // The workers are held back until this block ends, so the package can't be finished in it.
        // The wait for the viewer therefore has to stand after the block, or it would run out.
        UiTest::HeldWorkers held;
        UiTest::LoopPasses loop;
        s.click(s.find("request-preview"));
        UiTest::pump(10);
        // Were the click to block until the package was done, the loop would not turn here.
        EXPECT_GT(loop.passes(), 1) << "the event loop turns meanwhile";
        EXPECT_EQ(s.stack->top(), request) << "the package is not painted on the interface thread";
    }
    ASSERT_TRUE(UiTest::waitUntil([&] { return qobject_cast<PdfViewScreen*>(s.stack->top()) != nullptr; }, 60000));
    auto* viewer = qobject_cast<PdfViewScreen*>(s.stack->top());
    // The viewer is on the stack before its document has been read, so the pages are counted only
    // after this second wait.
    ASSERT_TRUE(UiTest::waitUntil([&] { return viewer->pdf()->loaded(); }, 60000));
    // The form page, the list of attachments and the scan's pages.
    EXPECT_EQ(viewer->pdf()->pages().size(), 2 + 8);
}

TEST(TemplatesScreen, AddingFromAnAuthorityFormOrEmpty)
{
    AuthorityStore s;
    s.signIn("u-olga");
    // The second argument picks the starting point: empty for a blank template, the name of an
    // ENAC form, or a key after "ato:" for an ATO form.
    const QString empty = AuthorityTemplates::create(s.repo, "");
    const auto blank = AuthorityLookups::authorityTemplate(s.repo, empty);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->name(), "New request");
    EXPECT_TRUE(blank->fields().isEmpty());
    const QString enac = AuthorityTemplates::create(s.repo, "renewal");
    const auto renewal = AuthorityLookups::authorityTemplate(s.repo, enac);
    EXPECT_EQ(renewal->name(), "ENAC · Renewal class e type rating");
    EXPECT_EQ(renewal->pecTo(), "licenze@pec.authority.example");
    const QString ato = AuthorityTemplates::create(s.repo, "ato:applicant");
    EXPECT_EQ(AuthorityLookups::authorityTemplate(s.repo, ato)->name(), "ATO · Applicant's personal details");

    // With a colon the text is hours and minutes, so 1:30 gives 60 + 30 = 90. A plain number is
    // taken as it stands, and text that is no number gives 0.
    const std::pair<const char*, double> minimums[] = {{"1:30", 90}, {"12", 12}, {"2.5", 2.5}, {"many", 0}};
    for (const auto& [typed, min] : minimums) EXPECT_EQ(AuthorityTemplates::minimumOf(typed), min) << typed;

    s.show(new TemplatesScreen(s.repo));
    EXPECT_TRUE(s.subtitle("template-" + enac).startsWith(QStringLiteral("Person · %1 fields").arg(renewal->fields().size())));
    s.click(s.find("template-" + s.tplId));
    ASSERT_NE(qobject_cast<TemplateEditor*>(s.stack->top()), nullptr);
    auto* sample = s.find<QComboBox>("template-sample");
    EXPECT_EQ(sample->findData("u-olga"), -1) << "only people with a crew seat are samples";
    const int anna = sample->findData("u-anna");
    ASSERT_GE(anna, 0);
    sample->setCurrentIndex(anna);
    // Setting the index from code does not emit activated(), which Qt keeps for a choice by the
    // user, so the signal is sent by hand.
    Q_EMIT sample->activated(anna);
    EXPECT_EQ(s.find<QLabel>("template-preview-name")->text(), "→ Anna Rossi");
    // One request made from the template is enough to block its deletion.
    s.request("authorityDoc:a", {});
    s.click(s.find("template-delete"));
    EXPECT_EQ(s.message(), "Requests use it: delete them first.");
    EXPECT_TRUE(AuthorityLookups::authorityTemplate(s.repo, s.tplId)) << "the template stays";
}

// ---- The template editor's lists and pickers -------------------------------------------------

#include "personnel/enac_forms.h"
#include "ui/widgets/bottom_sheet.h"

#include <QMenu>
#include <QUrl>

namespace {

// Opens the editor on the fixture's template as the office and adds helpers for its dialogs,
// sheets and menus. The checks read the template back from the store, so they see what the editor
// wrote.
struct TemplateDesk : AuthorityStore {
    TemplateDesk()
    {
        signIn("u-olga");
        show(new TemplateEditor(repo, tplId));
    }
    // Reads the template anew at each call, so a value kept from before an edit is not changed by
    // it. The template has to exist, since the result is taken without a check.
    AuthorityTemplate tpl() const { return *AuthorityLookups::authorityTemplate(repo, tplId); }
    QStringList fieldIds() const
    {
        QStringList out;
        for (const AuthorityField& f : tpl().fields()) out.append(f.id);
        return out;
    }
    // Types into the editor's text dialog and saves, or cancels it.
    void answer(const std::optional<QString>& text, const QString& title = {})
    {
        AskDialog* d = dialog("template-dialog");
        ASSERT_NE(d, nullptr);
        if (!title.isEmpty()) {
            EXPECT_EQ(d->windowTitle(), title);
        }
        // No value cancels the dialog, while an empty text is saved as such; the tests use both,
        // and they lead to different results.
        if (!text) {
            click(d->cancelButton());
            return;
        }
        d->findChild<QLineEdit*>("template-text")->setText(*text);
        click(d->actionButton());
    }
    void confirmIt()
    {
        AskDialog* d = dialog("ask-dialog");
        ASSERT_NE(d, nullptr);
        click(d->actionButton());
    }
    static BottomSheet* sheet(const QString& name)
    {
        UiTest::pump();
        // Searches all widgets and not just the top-level ones, as a sheet may lie inside the
        // window.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* s = qobject_cast<BottomSheet*>(w); s && s->isVisible() && s->objectName() == name) return s;
        return nullptr;
    }
    // Rows are named by a prefix and a key, as in "node-medical1"; "source-" with nothing after it
    // is the row for typing the value.
    void pick(const QString& sheetName, const QString& row)
    {
        BottomSheet* s = sheet(sheetName);
        ASSERT_NE(s, nullptr) << sheetName.toStdString();
        click(s->content()->findChild<QWidget*>(row));
    }
    static void choose(const QString& menuName, const QString& value)
    {
        UiTest::pump();
        QMenu* menu = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible() && m->objectName() == menuName) menu = m;
        ASSERT_NE(menu, nullptr) << menuName.toStdString();
        // Entries are found by their data, so the test does not depend on how they are worded.
        for (QAction* a : menu->actions())
            if (a->data().toString() == value) {
                a->trigger();
                // An entry triggered from code does not close its menu as a click would, so it is
                // closed here; otherwise the next search could find it still open.
                menu->close();
                UiTest::pump();
                return;
            }
        ADD_FAILURE() << "no entry " << value.toStdString();
    }
    // Drags a field's handle and lets it go over a point of another tile.
    void drag(const QString& fieldId, const QString& overField, double fraction)
    {
        QWidget* handle = find("template-drag-" + fieldId);
        QWidget* target = find("template-field-" + overField);
        ASSERT_TRUE(handle && target);
        // The fraction is the height within the target tile at which the field is let go: near 0
        // for its upper edge, near 1 for its lower one. The point is first taken in window
        // coordinates, which both tiles share.
        const QPoint at = target->mapTo(handle->window(), QPoint(target->width() / 2, int(target->height() * fraction)));
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
        // The release goes to the handle, which received the press, so the point is turned into
        // its coordinates and may lie far outside it. No move is sent: the place of the release
        // decides.
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFrom(handle->window(), at));
        UiTest::pump();
    }
};

} // namespace

TEST(TemplateEditor, FieldsMoveByDragAndKeepTheirOrderAsWritten)
{
    using F = QList<AuthorityField>;
    const F abc{{"a", "A"}, {"b", "B"}, {"c", "C"}};
    const auto ids = [](const F& list) {
        QStringList out;
        for (const AuthorityField& f : list) out.append(f.id);
        return out;
    };
    // The second number is the position the field ends up at. Moving a from 0 to 2 in a, b, c
    // gives b, c, a.
    EXPECT_EQ(ids(AuthorityTemplates::moveField(abc, 0, 2)), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(ids(AuthorityTemplates::moveField(abc, 2, 0)), (QStringList{"c", "a", "b"}));
    // A target past the end means the end, but a field that does not exist moves nothing, as the
    // next line shows.
    EXPECT_EQ(ids(AuthorityTemplates::moveField(abc, 1, 9)), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(ids(AuthorityTemplates::moveField(abc, 5, 0)), (QStringList{"a", "b", "c"}));

    TemplateDesk d;
    ASSERT_EQ(d.fieldIds(), (QStringList{"name", "aeroporto", "note"}));
    // Let go in the lower part of a tile, the field lands behind it; the drag after this uses the
    // upper part and lands in front.
    d.drag("name", "note", 0.9);
    EXPECT_EQ(d.fieldIds(), (QStringList{"aeroporto", "note", "name"}));
    d.drag("name", "aeroporto", 0.1);
    EXPECT_EQ(d.fieldIds(), (QStringList{"name", "aeroporto", "note"}));
    // Let go over itself: nothing is written.
    const QString before = d.repo.get(d.tplId)->lastStamp();
    d.drag("aeroporto", "aeroporto", 0.5);
    EXPECT_EQ(d.fieldIds(), (QStringList{"name", "aeroporto", "note"}));
    // An unchanged order would look the same if it had been written again, so the stamp is
    // compared too: a write would change it.
    EXPECT_EQ(d.repo.get(d.tplId)->lastStamp(), before);
}

TEST(TemplateEditor, AFieldsLabelHeadingSourceDefaultAndRemoval)
{
    TemplateDesk d;
    // An emptied label is ignored; a new one replaces it.
    d.click(d.find("template-label-note"));
    // An empty text saved with the action button, not a cancel. A label must not become empty, so
    // the old one stays.
    d.answer(QString(), "Label");
    EXPECT_EQ(d.tpl().fields()[2].label, "Note");
    d.click(d.find("template-label-note"));
    d.answer(QString("Remarks"));
    EXPECT_EQ(d.tpl().fields()[2].label, "Remarks");
    // The heading: written even when empty.
    d.click(d.find("template-heading-aeroporto"));
    d.answer(QString(), "Printed under");
    // The heading may be emptied, unlike the label: the field had "Destinatario" and now belongs
    // to the unnamed section.
    EXPECT_EQ(d.tpl().fields()[1].section, "");
    EXPECT_FALSE(d.has("template-section-aeroporto"));
    d.click(d.find("template-heading-note"));
    d.answer(QString("Altro"));
    EXPECT_EQ(d.text("template-section-note"), "Altro");
    // Required is a toggle.
    auto* required = d.find<QPushButton>("template-required-note");
    EXPECT_FALSE(required->isChecked());
    // The fixture has this field as optional, so one click makes it required and writes it at
    // once.
    d.click(required);
    EXPECT_TRUE(d.tpl().fields()[2].required);

    // The binding chip opens the source picker with the sample's values.
    EXPECT_EQ(d.find<QPushButton>("template-binding-name")->text(), "Person · Full name");
    // A default is offered just for a field that is typed in; this one still takes its value from
    // a source.
    EXPECT_FALSE(d.has("template-default-name"));
    d.click(d.find("template-binding-name"));
    BottomSheet* picker = TemplateDesk::sheet("template-source-picker");
    ASSERT_NE(picker, nullptr);
    auto* current = picker->content()->findChild<ListEntry*>("source-person.name");
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->property("current").toBool());
    // Each row shows the source's value for the chosen sample. For the full name that is the same
    // text as in the sample box.
    EXPECT_EQ(current->subtitleLabel()->text(), d.find<QComboBox>("template-sample")->currentText());
    d.pick("template-source-picker", "source-");
    EXPECT_EQ(d.tpl().fields()[0].source, "");
    EXPECT_EQ(d.find<QPushButton>("template-binding-name")->text(), "Typed in the request");
    // With the source gone the preview falls back to the default, and the field has none yet.
    EXPECT_EQ(d.text("template-preview-name"), "→ (no default)");
    d.click(d.find("template-default-name"));
    d.answer(QString("Mario"), "Default value");
    EXPECT_EQ(d.text("template-preview-name"), "→ Mario");
    d.click(d.find("template-default-name"));
    // Saving an empty text takes the default away again, unlike the label above.
    d.answer(QString());
    EXPECT_EQ(d.text("template-preview-name"), "→ (no default)");
    // A dismissed picker changes nothing.
    d.click(d.find("template-binding-name"));
    // Closed without a choice, which must not be taken for the row with the empty key.
    TemplateDesk::sheet("template-source-picker")->dismiss();
    UiTest::pump();
    EXPECT_EQ(d.tpl().fields()[0].source, "");

    // A key naming no source reads as typed in, without a default, and previews as empty.
    d.repo.patch("authorityTemplate", d.tplId,
                 {{"fields", JsonArray{JsonObject{{"id", "x"}, {"label", "X"}, {"source", "gone.key"}}}}});
    EXPECT_EQ(d.find<QPushButton>("template-binding-x")->text(), "Typed in the request");
    EXPECT_FALSE(d.has("template-default-x"));
    // Bound to a key that names nothing, so the preview finds no value; it does not say that a
    // default is lacking, as it does for a field that is typed in.
    EXPECT_EQ(d.text("template-preview-x"), "→ (empty for the sample)");
    d.click(d.find("template-remove-x"));
    // Removing a field asks first, unlike a requirement, which goes at once.
    d.confirmIt();
    EXPECT_TRUE(d.tpl().fields().isEmpty());
}

TEST(TemplateEditor, AttachmentsChangeKindKeepTheirNodeAndFlipRequired)
{
    TemplateDesk d;
    d.click(d.find("template-attachment-menu-copy"));
    TemplateDesk::choose("template-attachment-actions", "node");
    // The menu entry alone changes nothing yet: the kind becomes a Skills copy when an item is
    // picked.
    d.pick("template-node-picker", "node-medical1");
    AuthorityAttachmentDef copy = d.tpl().attachments()[0];
    EXPECT_EQ(copy.kind, AttachmentKind::skill);
    EXPECT_EQ(copy.node, "medical1");
    EXPECT_TRUE(d.subtitle("template-attachment-copy").startsWith("Skills: Medical class 1"));
    // To a licence copy: the node stays for a later switch back.
    d.click(d.find("template-attachment-menu-copy"));
    TemplateDesk::choose("template-attachment-actions", "licence");
    // Read again, as the earlier copy still holds the values from before the switch.
    copy = d.tpl().attachments()[0];
    EXPECT_EQ(copy.kind, AttachmentKind::licence);
    EXPECT_EQ(copy.node, "medical1");
    // Back through the Skills entry: the picker asks again, the current node marked.
    d.click(d.find("template-attachment-menu-copy"));
    TemplateDesk::choose("template-attachment-actions", "node");
    BottomSheet* picker = TemplateDesk::sheet("template-node-picker");
    ASSERT_NE(picker, nullptr);
    // The kept node is marked in the list, so the user sees which item the attachment had.
    EXPECT_TRUE(picker->content()->findChild<ListEntry*>("node-medical1")->property("current").toBool());
    EXPECT_EQ(picker->content()->findChild<ListEntry*>("node-medical1")->subtitleLabel()->text(), "Medical");
    d.pick("template-node-picker", "node-medical2");
    EXPECT_EQ(d.tpl().attachments()[0].node, "medical2");

    d.click(d.find("template-attachment-menu-lic"));
    TemplateDesk::choose("template-attachment-actions", "required");
    // The licence copy starts as optional in the fixture, and the entry flips that.
    EXPECT_TRUE(d.tpl().attachments()[1].required);
    EXPECT_TRUE(d.subtitle("template-attachment-lic").endsWith("required"));
    d.click(d.find("template-attachment-menu-lic"));
    TemplateDesk::choose("template-attachment-actions", "delete");
    d.confirmIt();
    ASSERT_EQ(d.tpl().attachments().size(), 1);
    EXPECT_EQ(d.tpl().attachments()[0].id, "copy");
}

TEST(TemplateEditor, RequirementsAreAddedFromSkillsOrFiguresAndRemovedAtOnce)
{
    TemplateDesk d;
    EXPECT_TRUE(d.has("template-add-requirement"));
    d.click(d.find("template-add-requirement"));
    TemplateDesk::choose("template-requirement-menu", "skill");
    d.pick("template-node-picker", "node-medical1");
    // The underscore is there because requires is a keyword in C++20.
    ASSERT_EQ(d.tpl().requires_().size(), 1);
    AuthorityRequirement skill = d.tpl().requires_()[0];
    // The label is made from the item's name. A requirement has either a node or a source, and the
    // other one stays empty.
    EXPECT_EQ(skill.label, "Medical class 1 valid");
    EXPECT_EQ(skill.node, "medical1");
    EXPECT_EQ(skill.source, "");

    // A figure: the source, then the minimum as typed, h:mm counted in minutes.
    d.click(d.find("template-add-requirement"));
    TemplateDesk::choose("template-requirement-menu", "source");
    d.pick("template-source-picker", "source-log.total");
    // The source is picked first and the minimum asked for second; the requirement is added when
    // the minimum is saved.
    d.answer(QString("1:30"), "At least");
    ASSERT_EQ(d.tpl().requires_().size(), 2);
    const AuthorityRequirement figure = d.tpl().requires_()[1];
    EXPECT_EQ(figure.label, "Total flight time at least 1:30");
    EXPECT_EQ(figure.source, "log.total");
    EXPECT_EQ(figure.node, "");
    // 1:30 is stored as 90, while the label keeps the text as it was typed.
    EXPECT_EQ(figure.min.toDouble(), 90);
    // "Typed in each request" ends it; so does a cancelled minimum.
    d.click(d.find("template-add-requirement"));
    TemplateDesk::choose("template-requirement-menu", "source");
    // Typing in a value is no figure to check, so this row ends the steps without asking for a
    // minimum.
    d.pick("template-source-picker", "source-");
    d.click(d.find("template-add-requirement"));
    TemplateDesk::choose("template-requirement-menu", "source");
    d.pick("template-source-picker", "source-log.pic");
    d.answer(std::nullopt);
    // Still the two from before: neither attempt left a half-made requirement behind.
    EXPECT_EQ(d.tpl().requires_().size(), 2);

    // Removed by its id, so the remaining one is recognised by its own id and not by its position.
    d.click(d.find("template-requirement-remove-" + skill.id));
    ASSERT_EQ(d.tpl().requires_().size(), 1);
    EXPECT_EQ(d.tpl().requires_()[0].id, figure.id);
}

TEST(TemplateEditor, TheRenewedSkillsItemAndTheAuthorityFormsPage)
{
    TemplateDesk d;
    EXPECT_EQ(d.subtitle("template-returns"), "Medical class 1");
    d.click(d.find("template-returns"));
    d.pick("template-node-picker", "node-cpl");
    // The record holds the item's id; the page shows its name.
    EXPECT_EQ(d.tpl().record().str("returns"), "cpl");
    EXPECT_EQ(d.subtitle("template-returns"), "CPL");
    d.repo.patch("authorityTemplate", d.tplId, {{"returns", "gone"}});
    // An id that names no item is shown as it stands, so the row is not blank.
    EXPECT_EQ(d.subtitle("template-returns"), "gone");

    // Without a form there is no page to open; with one it opens that form's page.
    EXPECT_FALSE(d.has("template-enac-page"));
    QList<QUrl> opened;
    // Takes the place of opening a browser for this store: the address is recorded, and true
    // reports that it was opened.
    LinkOpener::set(d.repo, [&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    d.repo.patch("authorityTemplate", d.tplId, {{"enacForm", "renewal"}});
    d.click(d.find("template-enac-page"));
    ASSERT_EQ(opened.size(), 1);
    // The expected address is built with the host the templates use for this store, so the test
    // holds whichever host that is.
    EXPECT_EQ(opened[0].toString(), EnacForms::pageUrl(EnacForm::renewal, AuthorityTemplates::authorityHost(d.repo)));
}
