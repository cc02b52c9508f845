// Courses and licence applications as people use them: a course created and described by the
// office, assigned with a notification, marked done by the pilot; the partner name kept when
// the description is saved; the licence package assembled with its missing items and prepared
// for certified mail; partner courses launched through the company server, which refuses
// people who are not authorised.
#include "devserver_support.h"
#include "today_fixture.h"
#include "ui/ato/ato_licence.h"
#include "ui/ato/ato_licence_card.h"
#include "ui/ato/ato_pdf_screen.h"
#include "ui/ato/ato_pill.h"
#include "ui/ato/ato_section.h"
#include "ui/courses/course_editor.h"
#include "ui/courses/course_info_card.h"
#include "ui/courses/courses_screen.h"
#include "ui/courses/partner_course_card.h"
#include "ui/shared/pdf/pdf_pages.h"
#include "ui/shared/people/skill_files.h"
#include "services/api_exception.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/photo_pick.h"
#include "support/png_fixture.h"
#include "support/screen_harness.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Drives the course and licence screens through their widgets, found by object name, and checks
// the result both on screen and in the repository. Most tests fill the records, sign somebody in,
// show a screen and click; signing in another person on the same repository shows how the first
// one's work reaches the second. Day picker, photo chooser, file saver and link opener are
// replaced through the repository, so no system dialog or outside program is needed. Partner
// launches are also tried against a running development server, where the authorisation rule is
// enforced.
struct CoursesScreens : TodayFixture, UiTest::ScreenHarness {};

QByteArray coursesPng(int w, int h)
{
    return TestPng::filled(QSize(w, h), Qt::white);
}

} // namespace

TEST(CoursesScreen, TheOfficeCreatesDescribesAndAssignsACourseThePilotMarksItDone)
{
    CoursesScreens f;
    f.signIn("u-olga");
    auto* screen = new CoursesScreen(f.repo);
    f.show(screen);
    UiTest::clickOn(f.find<QPushButton>("courses-manage"));
    UiTest::pump();
    bool done = false;
    // The screen and the flag are passed as arguments because the coroutine outlives this
    // statement: its parameters are kept in the coroutine frame, whereas captures would vanish
    // with the temporary lambda. newCourse waits for the name dialog, so the flag turns true only
    // after the dialog has been answered below.
    [](CoursesScreen* s, bool* d) -> QCoro::Task<> {
        co_await s->newCourse();
        *d = true;
    }(screen, &done);
    auto* name = UiTest::shownTop<AskDialog>("skill-name");
    ASSERT_NE(name, nullptr);
    name->findChild<QLineEdit*>("skill-name-field")->setText("Winch refresher");
    UiTest::clickOn(name->actionButton());
    // The click only answers the dialog; the coroutine has to finish before the stack and the
    // course list can be read.
    ASSERT_TRUE(UiTest::waitUntil([&] { return done; }));
    ASSERT_EQ(f.stack->depth(), 2) << "the editor opens for the new course";
    const SkillTree list = SkillLookups::courseList(f.repo);
    // A new course goes to the end of the list, so the last node gives the generated id used in
    // the rest of the test.
    const QString id = list.nodes().last().id;
    EXPECT_TRUE(id.startsWith("course-"));
    EXPECT_EQ(list.nodes().last().name, "Winch refresher");

    // Online with a duration: link and instructions kept, the location dropped.
    auto* mode = f.find<QComboBox>("course-mode");
    mode->setCurrentIndex(1);
    // The location is filled in although the course is online, to show that saving drops it: the
    // blueprint read back below has an empty one.
    f.find<QLineEdit>("course-location")->setText("Hangar 2");
    // The spaces around the link and the minutes are deliberate; saving must give the bare address
    // and the number 45.
    f.find<QLineEdit>("course-link")->setText(" https://lms.example/winch ");
    f.find<QLineEdit>("course-minutes")->setText(" 45 ");
    f.find<QPlainTextEdit>("course-description")->setPlainText("Hoist basics");
    // Assign Anna with a due date; the office writes her task and a notification at once.
    SkillFiles::dayPicker(f.repo) = [](QWidget*, QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("2024-05-20"); };
    UiTest::clickOn(f.find<QPushButton>("assign-people"));
    auto* assign = UiTest::shownTop<AskDialog>("assign-dialog");
    ASSERT_NE(assign, nullptr);
    // Nobody is chosen yet, so there is nothing to assign.
    EXPECT_FALSE(assign->actionButton()->isEnabled());
    UiTest::clickOn(assign->findChild<QPushButton*>("assign-set-due"));
    // The picker answers with 2024-05-20, the label shows it as 20/05/2024, and the task keeps the
    // first form.
    EXPECT_EQ(assign->findChild<QLabel*>("assign-due")->text(), "Due by 20/05/2024");
    // The search ignores case, and the next button picks only the people still listed. With "ANNA"
    // typed that is one person, hence "Assign 1".
    assign->findChild<QLineEdit*>("assign-search")->setText("ANNA");
    UiTest::clickOn(assign->findChild<QPushButton*>("assign-select-shown"));
    EXPECT_EQ(assign->actionButton()->text(), "Assign 1");
    UiTest::clickOn(assign->actionButton());
    UiTest::pump();
    const SyncRecord* anna = f.repo.get("u-anna");
    // The course has not been saved yet at this point: the assignment is written on its own and
    // does not wait for "course-save".
    EXPECT_EQ(jsonText(anna->map(CourseTask::key(id)).at("due")), std::optional<QString>("2024-05-20"));
    QStringList told;
    for (const SyncRecord* n : f.repo.ofType("notification")) told << n->str("userId").value_or("") + ":" + n->str("title").value_or("");
    // The whole list is compared, so a second notification, or one to somebody else, would fail
    // here too.
    EXPECT_EQ(told, QStringList{"u-anna:New course for you: Winch refresher"});
    EXPECT_EQ(MessageBar::of(f.stack)->text(), "1 person told");
    EXPECT_TRUE(f.has("assigned-u-anna"));

    UiTest::clickOn(f.find<QPushButton>("course-save"));
    EXPECT_EQ(f.stack->depth(), 1);
    const CourseBlueprint b = CourseBlueprints::courseBlueprint(f.repo, id);
    EXPECT_EQ(b.mode, CourseMode::online);
    EXPECT_EQ(b.minutes, std::optional<int>(45));
    EXPECT_EQ(b.link, "https://lms.example/winch");
    EXPECT_EQ(b.location, "");

    // Anna finds it under "To do" and marks it done.
    f.signIn("u-anna");
    auto* mine = new CoursesScreen(f.repo);
    // The new screen replaces the office's as the root of the same stack, over the same records,
    // so Anna sees exactly what was just assigned.
    f.stack->setRoot(mine);
    UiTest::pump();
    EXPECT_FALSE(f.has("courses-manage")) << "no management without managing people";
    ASSERT_TRUE(f.has("todo-" + id));
    UiTest::clickOn(f.find<QPushButton>("done-" + id));
    // Being done is recorded as a date under its own key on the person's record, beside the task
    // itself.
    EXPECT_EQ(f.repo.get("u-anna")->str(CourseTask::doneKey(id)), std::optional<QString>("2024-05-01"));
    EXPECT_EQ(f.maybe<QPushButton>("done-" + id), nullptr) << "a done task has no action";
    SkillFiles::dayPicker(f.repo) = {};
}

// The course's card shows the place only where the course meets in person, and the link and the
// way to join only where it is followed from afar.
TEST(CourseInfoCardTest, ThePlaceOnlyForCoursesMetInPerson)
{
    struct Case {
        const char* mode;
        bool place;
        bool link;
    };
    for (const Case c : {Case{"inPerson", true, false}, Case{"online", false, true}, Case{"mixed", true, true}, Case{"selfPaced", false, true}}) {
        SCOPED_TRACE(c.mode);
        // Each mode gets a fresh fixture, so that no setting is carried over from the previous
        // one.
        CoursesScreens f;
        f.repo.patch("settings", "settings",
                     {{"courseInfo.c-1", JsonObject{{"mode", c.mode}, {"location", " Hangar 2 "}, {"link", "https://lms.example/c1"},
                                                    {"instructions", "Sign in with your company login"}}}});
        // Declared after the fixture, the card is destroyed before the repository it was given.
        CourseInfoCard card(f.repo, QStringLiteral("c-1"));
        auto* location = card.findChild<QLabel*>("course-info-location");
        // A line that does not apply is not created at all, rather than hidden, so the lookup by
        // name returns null.
        EXPECT_EQ(location != nullptr, c.place);
        if (location) {
            // The stored place has spaces around it; the card shows it trimmed.
            EXPECT_EQ(location->text(), "Hangar 2");
        }
        EXPECT_EQ(card.findChild<QLabel*>("course-info-link") != nullptr, c.link);
        EXPECT_EQ(card.findChild<QLabel*>("course-info-instructions") != nullptr, c.link);
    }
}

TEST(CourseEditor, SavingKeepsThePartnerAndReadsTheDuration)
{
    // Only a whole number above zero counts as a duration. Zero, a negative number and a fraction
    // leave the course without one, while " 45 " is trimmed and read as 45.
    const std::pair<const char*, std::optional<int>> durations[] = {{"0", std::nullopt}, {"-5", std::nullopt}, {"1.5", std::nullopt}, {" 45 ", 45}};
    for (const auto& [typed, minutes] : durations) {
        CoursesScreens f;
        f.signIn("u-olga");
        f.repo.patch("settings", "settings",
                     {{"courses", JsonArray{JsonObject{{"id", "c-1"}, {"name", "Mountain flying"}, {"order", 0}}}},
                      {"courseInfo.c-1", JsonObject{{"mode", "inPerson"}, {"partner", "Alpine Academy"}}}});
        f.show(new CourseEditorScreen(f.repo, "c-1"));
        f.find<QLineEdit>("course-minutes")->setText(typed);
        // Saving is called directly on the page at the top of the stack, which is the editor just
        // shown.
        qobject_cast<CourseEditorScreen*>(f.stack->top())->save();
        const CourseBlueprint b = CourseBlueprints::courseBlueprint(f.repo, "c-1");
        EXPECT_EQ(b.minutes, minutes) << typed;
        // The partner sits in the same courseInfo value as the fields the editor writes, so a save
        // that rebuilt that value from its own fields alone would lose it.
        EXPECT_EQ(b.partner, "Alpine Academy") << "the partner name is the server's and stays";
    }
}

TEST(AtoLicence, APackageIsAssembledItsMissingItemsListedAndPreparedForMail)
{
    CoursesScreens f;
    f.signIn("u-anna");
    auto* card = new AtoLicenceCard(f.repo, "u-anna", AtoLicence::ppl);
    f.show(card);
    int required = 0;
    // A required document adds one and an optional one nothing. Taking the number from the
    // specification lets the list of documents change without touching the expected text; the 4
    // added below is fixed.
    for (const AtoDocSpec& d : AtoLicences::docs(AtoLicence::ppl)) required += d.required;
    EXPECT_EQ(card->findChild<QLabel*>("ato-pill")->text(), QString::number(required + 4) + " missing");
    EXPECT_NE(card->findChild<QPushButton*>("ato-add"), nullptr);

    // A photo of the identity document, chosen through the certificate picker.
    const QString blob = f.repo.addBlob(coursesPng(60, 80), "image/jpeg");
    // The chooser hands back the image bytes directly, in place of a real photo.
    PhotoSources::setChooser(f.repo, [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return coursesPng(60, 80); });
    UiTest::clickOn(card->findChild<QPushButton*>("ato-add"));
    // The document is picked first and the source of its file second. Both buttons are searched
    // from the window because they are not part of the card.
    UiTest::clickOn(f.window->findChild<QPushButton*>("ato-doc-id"));
    UiTest::clickOn(f.window->findChild<QPushButton*>("skill-file-photo"));
    // Choosing and storing the photo runs as a coroutine, so the test waits until the package
    // appears on the user's record before reading the message.
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.repo.get("u-anna")->has("ato.ppl"); }));
    Q_UNUSED(blob);
    EXPECT_EQ(MessageBar::of(f.stack)->text(), "Added to \"Identity document, valid\"");
    PhotoSources::setChooser(f.repo, {});

    // The missing-items screen lists the document as present and the rest as missing.
    UiTest::clickOn(f.find<QPushButton>("ato-missing"));
    ASSERT_EQ(f.stack->depth(), 2);
    QWidget* id = f.find("ato-doc-id");
    ASSERT_NE(id, nullptr);
    // The state of a line is read from its colour property: one colour for a document that is
    // there, a neutral one for an optional document that was not added.
    EXPECT_EQ(id->property("lineColour").value<QColor>(), AtoColours::present());
    EXPECT_EQ(f.find("ato-doc-student")->property("lineColour").value<QColor>(), AtoColours::neutral()) << "optional and not added";
    EXPECT_TRUE(f.has("ato-enac-site")) << "the fee is not paid yet";
    f.stack->pop();
    UiTest::pump();

    // Sending: the PDF is saved (blank form first, then the photo) and the mail program opens.
    QByteArray saved;
    QString savedName;
    QList<QUrl> opened;
    // The saver and the opener below keep what they receive in local variables captured by
    // reference. They are cleared at the end of the test, because the fixture is destroyed after
    // those locals.
    AtoLinks::saver(f.repo) = [&](QWidget*, const QByteArray& bytes, const QString& name) {
        saved = bytes;
        savedName = name;
        return QString();
    };
    LinkOpener::set(f.repo, [&](const QUrl& url) {
        opened << url;
        return true;
    });
    // The button is looked up on the page now at the top of the stack, after the missing-items
    // page has been popped.
    auto* fresh = f.stack->top()->findChild<QPushButton*>("ato-pec");
    UiTest::clickOn(fresh);
    auto* ask = UiTest::shownTop<AskDialog>("ask-dialog");
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(ask->findChild<QLabel*>("dialog-message")->text().startsWith("Still missing: Application form"));
    // Missing items do not block sending: the dialog names them, and its action button goes on
    // with the incomplete package.
    UiTest::clickOn(ask->actionButton());
    // The mail link comes after the PDF has been saved, so once a link has been opened the saved
    // bytes and name can be checked as well.
    ASSERT_TRUE(UiTest::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(savedName, "ENAC PPL(H) Anna Rossi.pdf");
    EXPECT_EQ(rasterisePdf(saved, 20).size(), 3) << "two pages of the blank form and the photo";
    EXPECT_EQ(opened.first().scheme(), "mailto");
    // In a mailto address the recipient is the path, not the host, and the subject is a query
    // item.
    EXPECT_EQ(opened.first().path(), AtoLicences::pecAddress());
    // QUrlQuery does not turn a plus sign into a space, so this comparison also fails if the
    // subject's spaces were written as "+". Together with the check below, that leaves
    // percent-encoding.
    EXPECT_EQ(QUrlQuery(opened.first()).queryItemValue("subject", QUrl::FullyDecoded), "Domanda PPL(H) - Anna Rossi");
    EXPECT_FALSE(opened.first().toString(QUrl::FullyEncoded).contains(' '));
    AtoLinks::saver(f.repo) = {};
    LinkOpener::set(f.repo, {});
}

TEST(AtoLicence, TheFormScreenChecksTheProfile)
{
    CoursesScreens f;
    f.signIn("u-anna");
    f.show(new AtoPdfScreen(f.repo, "u-anna", AtoLicence::ppl));
    auto* applicant = f.find<AtoSection>("ato-form-Applicant");
    ASSERT_NE(applicant, nullptr);
    // Name never misses; tax code, place of birth, residence, street, postcode, phone and e-mail do.
    EXPECT_EQ(applicant->count(), 7);
    // A section with something missing starts open, so that the gaps are seen; one with nothing to
    // complain about starts closed.
    EXPECT_TRUE(applicant->isExpanded());
    EXPECT_FALSE(f.find<AtoSection>("ato-form-Existing licence")->isExpanded()) << "the licence number may be empty";
    // The preview is not there as soon as the screen is shown, so the test waits for it.
    EXPECT_TRUE(UiTest::waitUntil([&] { return f.has("ato-preview"); })) << "the blank form is previewed";
    // A second fixture keeps the two screens apart: the lookups on g cannot find widgets of the
    // PPL form. For the CPL there is only an explanation, with neither sections nor profile check.
    CoursesScreens g;
    g.signIn("u-anna");
    g.show(new AtoPdfScreen(g.repo, "u-anna", AtoLicence::cpl));
    EXPECT_TRUE(g.find<QLabel>("ato-preview-text")->text().startsWith("ENAC publishes the CPL(H) form as an editable file"));
    EXPECT_FALSE(g.has("ato-form-Applicant"));
}

TEST(PartnerLinks, ServerAddressesAreCheckedBeforeOpening)
{
    const QUrl server("http://127.0.0.1:8080");
    const std::pair<const char*, bool> launches[] = {{"https://lms.example/start?t=1", true}, {"http://127.0.0.1:8080/x", true},
                                                     {"javascript:alert(1)", false},          {"file:///etc/passwd", false},
                                                     {"https://", false}};
    for (const auto& [text, ok] : launches) EXPECT_EQ(PartnerLinks::launchUrl(text, server).has_value(), ok) << text;
    // A certificate must be a path on the server. "//evil.example/x" would name another host, and
    // "@evil.example/x" put straight after the server's address would turn that address into user
    // information. The last one holds a single backslash, which browsers read as a slash, making
    // it the same as the first.
    const std::pair<const char*, bool> paths[] = {{"/api/partner/certificate?course=c", true}, {"//evil.example/x", false},
                                                  {"@evil.example/x", false},                  {"/\\evil.example", false}};
    for (const auto& [path, ok] : paths) {
        const std::optional<QUrl> url = PartnerLinks::certificateUrl(path, server);
        EXPECT_EQ(url.has_value(), ok) << path;
        if (url) {
            // An accepted path must also end up on the server's own host.
            EXPECT_EQ(url->host(), "127.0.0.1");
        }
    }
}

using namespace ServiceTest;

class PartnerCourseDevServerTest : public DevServerTest {
protected:
};

TEST_F(PartnerCourseDevServerTest, OnlyAuthorisedPeopleStartAPartnerCourse)
{
    auto pia = signedInDevice("pia");
    store("u-pia", "user", {{"firstName", "Pia"}, {"lastName", "Test"}, {"active", true}, {"roles", JsonArray{"pilot"}}});
    store("settings", "settings", {{"courseInfo.c-1", JsonObject{{"mode", "online"}, {"partner", "Alpine Academy"}}}});
    std::shared_ptr<ApiClient> client = pia->session.client();
    // Gives the HTTP status and the answer as a pair, so that a refusal can be compared like a
    // success. An ApiException becomes its status with an empty object.
    const auto launch = [&]() -> std::pair<int, JsonObject> {
        // The client is passed as an argument, so the coroutine holds its own shared pointer while
        // it is suspended.
        auto done = finish([](std::shared_ptr<ApiClient> c) -> QCoro::Task<std::pair<int, JsonObject>> {
            try {
                JsonObject body;
                body["courseId"] = "c-1";
                JsonObject answer = co_await c->postJson(QStringLiteral("/api/partner/launch"), std::move(body));
                co_return std::pair<int, JsonObject>(200, answer);
            } catch (const ApiException& e) {
                const int status = e.status();
                co_return std::pair<int, JsonObject>(status, JsonObject());
            }
        }(client));
        return done->get();
    };
    EXPECT_EQ(launch().first, 403) << "not authorised yet";
    // The date under courseAuth.c-1 is the only thing that changes between the two launches, so it
    // is what turns the 403 into a 200.
    store("u-pia", "user", {{"courseAuth.c-1", "2024-05-01"}});
    const auto [status, answer] = launch();
    ASSERT_EQ(status, 200);
    // The address in the answer goes through the same check as in the test above, with the
    // client's base address as the server.
    const std::optional<QUrl> url = PartnerLinks::launchUrl(jsonText(answer.at("url")).value_or(""), QUrl(client->baseUrl()));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host(), QUrl(client->baseUrl()).host());
}

TEST(PartnerCourseCard, SetAuthoriseStartAndCertificateFollowThePersonsRecord)
{
    CoursesScreens f;
    f.repo.patch("settings", "settings",
                 {{"courses", JsonArray{JsonObject{{"id", "c-1"}, {"name", "Mountain flying"}, {"order", 0}}}},
                  {"courseInfo.c-1", JsonObject{{"mode", "online"}, {"partner", "Alpine Academy"}}}});
    // Same id and name as the course in the settings; the card is given this node together with
    // the person it is about.
    const SkillNode node{"c-1", "Mountain flying", std::nullopt, 0};
    f.signIn("u-olga");
    f.show(new PartnerCourseCard(f.repo, "u-anna", node));
    // Looks the label up anew on each call, so it reads the current one even if a click has made
    // the card rebuild its contents.
    const auto status = [&] { return f.find<QLabel>("partner-status")->text(); };
    EXPECT_EQ(status(), "Not set for Anna Rossi yet.");
    UiTest::clickOn(f.find<QPushButton>("set-course"));
    // Setting a course and authorising it are two steps, and the partner is told only at the
    // second. Once the course is set, the first button goes away.
    EXPECT_EQ(status(), "Set 01/05/2024. Waiting for authorization: nothing has been sent to Alpine Academy yet.");
    EXPECT_FALSE(f.has("set-course"));
    UiTest::clickOn(f.find<QPushButton>("authorize-course"));
    EXPECT_EQ(status(), "Authorized 01/05/2024. Alpine Academy has been told about Anna Rossi.");
    EXPECT_FALSE(f.has("start-course")) << "only the person starts the course";
    EXPECT_TRUE(f.has("withdraw-course"));

    // Anna starts it; a certificate shows only when valid and with a code.
    f.signIn("u-anna");
    f.show(new PartnerCourseCard(f.repo, "u-anna", node));
    EXPECT_FALSE(f.has("authorize-course"));
    EXPECT_TRUE(f.has("start-course"));
    // The rule for "valid" is that only an explicit false hides the certificate: the last case has
    // no such field and is still shown. An empty code hides it even when it is valid.
    const std::pair<JsonObject, bool> certificates[] = {{JsonObject{{"valid", false}, {"code", "A1"}}, false},
                                                        {JsonObject{{"valid", true}, {"code", ""}}, false},
                                                        {JsonObject{{"code", "A1"}}, true}};
    for (const auto& [cert, shown] : certificates) {
        f.repo.patch("user", "u-anna", {{CourseTask::certKey("c-1"), Json(cert)}});
        // The card is not built again for each certificate; it has to follow the change in the
        // record by itself.
        UiTest::pump();
        EXPECT_EQ(f.has("view-certificate"), shown) << JsonText::serializeStd(Json(cert));
    }
    // Without a server client both calls only say so.
    UiTest::clickOn(f.find<QPushButton>("start-course"));
    EXPECT_EQ(MessageBar::of(f.stack)->text(), "Not connected to the server");

    // Someone else without the right to manage people sees no card.
    f.signIn("u-ben");
    f.show(new PartnerCourseCard(f.repo, "u-anna", node));
    // The card's whole content is absent, not merely its buttons.
    EXPECT_FALSE(f.has("partner-course"));
}

TEST(CoursesScreen, APartnerGroupCountsOnlyAuthorisedCourses)
{
    CoursesScreens f;
    // Only c-1 names a partner, so it goes into that partner's group and c-2 into the company's
    // own.
    f.repo.patch("settings", "settings",
                 {{"courses", JsonArray{JsonObject{{"id", "c-1"}, {"name", "Mountain flying"}, {"order", 0}},
                                        JsonObject{{"id", "c-2"}, {"name", "Fire fighting"}, {"order", 1}}}},
                  {"courseInfo.c-1", JsonObject{{"mode", "online"}, {"partner", "Alpine Academy"}}}});
    f.signIn("u-anna");
    auto* screen = new CoursesScreen(f.repo);
    f.show(screen);
    UiTest::clickOn(f.find("group-partner-Alpine Academy"));
    // Looked up again after the click, since opening the group may have replaced its widget.
    QWidget* partner = f.find("group-partner-Alpine Academy");
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->findChild<QLabel*>("group-summary")->text(), "None authorized yet");
    EXPECT_TRUE(f.has("course-c-1")) << "listed while the group is open, though not counted";
    // The total is 1, not 2, because the partner's course is left out of this group. When c-2 gets
    // a date under "taken", the summary turns from "0 of 1 done" into "All 1 done".
    EXPECT_EQ(f.find("group-brenvalda")->findChild<QLabel*>("group-summary")->text(), "0 of 1 done · 1 still missing");
    f.repo.patch("user", "u-anna", {{"skill.c-2", Json(JsonObject{{"taken", "2024-04-01"}})}});
    UiTest::pump();
    EXPECT_EQ(f.find("group-brenvalda")->findChild<QLabel*>("group-summary")->text(), "All 1 done");
}

// On a tall window the groups follow the "To do" list at once; the room left over stays
// below them.
TEST(CoursesScreen, TheGroupsFollowTheToDoListOnATallWindow)
{
    CoursesScreens f;
    f.repo.patch("settings", "settings", {{"courses", JsonArray{JsonObject{{"id", "c-1"}, {"name", "Mountain flying"}, {"order", 0}}}}});
    // An assigned task is what puts a "To do" list above the groups; without it there would be no
    // gap to measure.
    f.repo.patch("user", "u-anna", {{"courseTask.c-1", Json(JsonObject{{"assigned", "2024-04-01"}})}});
    f.signIn("u-anna");
    auto* screen = new CoursesScreen(f.repo);
    f.show(screen);
    // Far taller than one task and one group need, so there is spare height that a layout could
    // wrongly put between them.
    screen->window()->resize(1200, 1400);
    UiTest::pump();
    QWidget* todo = f.find("courses-todo");
    QWidget* group = f.find("group-brenvalda");
    ASSERT_TRUE(todo && group);
    // Both edges are converted to the screen's coordinates, because the two widgets need not have
    // the same parent.
    const int todoBottom = todo->mapTo(screen, QPoint(0, todo->height())).y();
    const int groupTop = group->mapTo(screen, QPoint(0, 0)).y();
    // The limit leaves room for ordinary spacing and a heading, but not for a share of the spare
    // height.
    EXPECT_LT(groupTop - todoBottom, 60) << "the To do list ends at " << todoBottom << ", the first group starts at " << groupTop;
}
