// The Mission tab's mission objective (take, deny, close, reopen and their lists), its links
#include "model/lookups.h"
// to a duty and a flight, the alpine rescue report card and the purge of archived patient data.
#include "comms/comms.h"
#include "comms/comms_lookups.h"
#include "medical_fixture.h"
#include "model/ids.h"
#include "services/ui_prefs.h"
#include "ui/mission/mission_linked.h"
#include "ui/mission/mission_links.h"
#include "ui/mission/mission_objective.h"
#include "ui/mission/mission_screen.h"
#include "ui/mission/patient_purge.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/auto_mark.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/page_stack.h"
#include "util/dates.h"

#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Searches all descendants by object name and returns null when there is none. Names such as
// "mission-close" can occur once per mission entry, so with several entries pass the entry as
// root, not the whole screen.
template <typename T = QWidget>
T* objectiveNamed(QWidget* root, const QString& name)
{
    return root->findChild<T*>(name);
}

// A disabled button ignores click(), so the enabled check turns a silent no-op into a failure. The
// ASSERTs only leave this helper: the calling test runs on after a failed one. Widgets may be
// rebuilt while the events are pumped, so look them up again afterwards instead of keeping old
// pointers.
void objectiveClick(QWidget* root, const QString& name)
{
    auto* button = objectiveNamed<QAbstractButton>(root, name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(button->isEnabled()) << name.toStdString();
    button->click();
    UiTest::pump(8);
}

// Answers the open confirmation of the window.
void objectiveConfirm(QWidget* window)
{
    // Takes the first dialog found in the window, so only one confirmation may be open at a time.
    auto* ask = window->findChild<AskDialog*>();
    ASSERT_NE(ask, nullptr);
    ask->actionButton()->click();
    UiTest::pump(8);
}

QString objectiveText(QWidget* root, const QString& name)
{
    auto* label = objectiveNamed<QLabel>(root, name);
    return label ? label->text() : QStringLiteral("<none>");
}

// A mission of base b-1 sent `minutesAgo` before the fixture's now.
void objectiveMission(MedicalFixture& f, const QString& id, int minutesAgo, const QString& type, FieldChanges extra = {})
{
    // The time is written in UTC with milliseconds, counted back from the fixture's clock and not
    // the real one.
    FieldChanges c{{"chatId", "region:n"}, {"kind", "mission"}, {"from", "u-oc"},
                   {"at", toJson(f.now.toUTC().addSecs(-60LL * minutesAgo).toString(Qt::ISODateWithMs))},
                   {"mission", JsonObject{{"baseId", "b-1"}, {"type", toJson(type)}}}};
    // The extras are applied last, so a test can add fields such as takenBy or closedAt and can
    // also replace a default above.
    for (const auto& [k, v] : extra) c.set(k, v);
    f.repo.patch("chatMessage", id, c);
}

// Gives duty d-1 an active helicopter, which it needs before a mission can be taken, then signs
// the user in. Seed the messages a test needs first and call open() afterwards, since the screen
// is built from the store.
struct ObjectiveTab {
    explicit ObjectiveTab(const char* user)
    {
        f.repo.patch("helicopter", "h-1", {{"registration", "I-BRVA"}, {"active", true}});
        f.repo.patch("duty", "d-1", {{"helicopterId", "h-1"}});
        f.repo.setUser(QString::fromLatin1(user));
    }
    MissionScreen* open()
    {
        // The clock lambda holds this object's address and reads the fixture's time on each call,
        // so the struct must stay where it is once the screen is open.
        screen = new MissionScreen(f.repo, [this] { return f.now; }, nullptr, &prefs);
        stack = f.stackWith(screen);
        return screen;
    }
    // Dereferences the lookup directly, so the message must exist. The tests fetch it again after
    // each click to see the new state.
    ChatMessage message(const char* id) { return *CommsLookups::chatMessage(f.repo, QString::fromLatin1(id)); }
    // Must stay declared before prefs, whose initialiser uses this fixture's repo: members are
    // built in order of declaration.
    MedicalFixture f;
    UiPrefs prefs{f.repo};
    MissionScreen* screen = nullptr;
    PageStack* stack = nullptr;
};

} // namespace

// Follows one mission through waiting, taken, declined and waiting again, checking both the stored
// message and the widgets after each click. The patients' scope moves along with it: the mission's
// id while it is open here, the duty's id once it is declined.
TEST(MissionObjective, TakeDenyUndoThroughTheButtons)
{
    ObjectiveTab t("u-pil");
    objectiveMission(t.f, "chatMessage:m-1", 5, "Road accident");
    QWidget* s = t.open();
    EXPECT_EQ(objectiveText(s, "section-subtitle"), "Shared with every device of the crew and the operations centre as it changes.");
    ASSERT_NE(objectiveNamed(s, "mission-entry-chatMessage:m-1"), nullptr);
    EXPECT_NE(objectiveNamed(s, "mission-answer"), nullptr);
    EXPECT_EQ(objectiveNamed(s, "pre-missions"), nullptr) << "no pre-missions while a mission is active";
    EXPECT_EQ(t.screen->scope(), "chatMessage:m-1") << "the patients belong to the waiting mission";

    // One click stores who took the mission, for which duty, and marks the message as read by that
    // user.
    objectiveClick(s, "mission-accept");
    ChatMessage m = t.message("chatMessage:m-1");
    EXPECT_EQ(m.takenByUser(), "u-pil") << "taken without a confirmation";
    EXPECT_EQ(m.dutyId(), "d-1");
    EXPECT_TRUE(m.record().has("read.u-pil"));
    ASSERT_NE(objectiveNamed(s, "mission-accepted"), nullptr);
    EXPECT_FALSE(objectiveNamed<QPushButton>(s, "mission-accept")->isEnabled()) << "a taken mission is not taken twice";
    const QImage shot = s->grab().toImage();
    shot.save(UiTest::screenshotDir() + "/mission_objective_taken.png");
    EXPECT_FALSE(shot.isNull());

    objectiveClick(s, "mission-decline");
    m = t.message("chatMessage:m-1");
    EXPECT_FALSE(m.record().has("takenBy")) << "denying a mission of this duty drops the take in the same patch";
    // The decline is stored under the duty's id, so it counts for that duty and leaves the mission
    // open to others.
    EXPECT_EQ(m.record()["declined.d-1"].as_object().at("userId"), Json("u-pil"));
    EXPECT_EQ(objectiveNamed(s, "mission-entry-chatMessage:m-1"), nullptr);
    EXPECT_EQ(objectiveText(s, "mission-none"), "No open mission for this base.");
    EXPECT_EQ(objectiveText(s, "mission-declined-chatMessage:m-1-title"), "Declined: Road accident");
    EXPECT_EQ(t.screen->scope(), "d-1") << "without a mission the patients are the duty's own";

    // Undoing removes the decline only. The earlier take is not restored, because declining had
    // already dropped it, so the mission has to be accepted again.
    objectiveClick(s, "mission-undecline-chatMessage:m-1");
    m = t.message("chatMessage:m-1");
    EXPECT_FALSE(m.record().has("declined.d-1"));
    EXPECT_FALSE(m.record().has("takenBy"));
    EXPECT_NE(objectiveNamed(s, "mission-entry-chatMessage:m-1"), nullptr) << "waiting again";
}

TEST(MissionObjective, TakeOnlyWhereTheServerWouldAccept)
{
    // Uses the bare fixture instead of ObjectiveTab, because that one would give the duty a
    // helicopter and enable the button. Declining needs no helicopter and stays on offer.
    MedicalFixture f;
    f.repo.setUser(QStringLiteral("u-pil"));
    objectiveMission(f, "chatMessage:m-1", 5, "Road accident");
    UiPrefs prefs(f.repo);
    auto* screen = new MissionScreen(f.repo, [&f] { return f.now; }, nullptr, &prefs);
    f.stackWith(screen);
    auto* take = objectiveNamed<QPushButton>(screen, "mission-accept");
    ASSERT_NE(take, nullptr) << "the entry is shown";
    EXPECT_FALSE(take->isEnabled()) << "a duty without a helicopter may not take it";
    EXPECT_NE(objectiveNamed(screen, "mission-decline"), nullptr);
}

TEST(MissionObjective, CloseAndReopenWithTheirListsOnTheClock)
{
    ObjectiveTab t("u-pil");
    // Seeded as already taken by the signed-in pilot's duty, which is what lets this crew close
    // it.
    objectiveMission(t.f, "chatMessage:m-1", 30, "Fall", FieldChanges{}.set("takenBy", Json(JsonObject{{"userId", "u-pil"}, {"dutyId", "d-1"}})));
    objectiveMission(t.f, "chatMessage:m-2", 20, "Avalanche");
    QWidget* s = t.open();
    EXPECT_EQ(objectiveText(s, "section-subtitle"), "2 active missions, newest first.");
    EXPECT_NE(objectiveNamed(objectiveNamed(s, "mission-entry-chatMessage:m-1"), "mission-close"), nullptr)
        << "the crew of the taking duty may close it";

    // Two missions are listed, so the button is looked up inside the entry of the mission to be
    // closed.
    objectiveClick(objectiveNamed(s, "mission-entry-chatMessage:m-1"), "mission-close");
    // Closing and reopening both ask first, unlike taking and declining.
    objectiveConfirm(t.f.window.get());
    const ChatMessage m = t.message("chatMessage:m-1");
    ASSERT_TRUE(m.closedAt());
    EXPECT_EQ(m.record().str("closedBy"), "u-pil");
    EXPECT_EQ(objectiveText(s, "mission-closed-chatMessage:m-1-title"), "Closed: Fall");
    EXPECT_EQ(objectiveText(s, "mission-closed-chatMessage:m-1-subtitle"), "by Piero Alti · " + toLocal(*m.closedAt()).toString("HH:mm"));
    // With one mission left active the count disappears and the general sentence returns.
    EXPECT_EQ(objectiveText(s, "section-subtitle"), "Shared with every device of the crew and the operations centre as it changes.");

    // Listed for six hours after closing, not a moment longer.
    struct Case {
        qint64 afterSecs;
        bool listed;
    };
    const QDateTime closed = *m.closedAt();
    // The window is measured from the stored closing time and its end is excluded: after 21599 s
    // the mission is still listed, after 21600 s it is not.
    for (const Case c : {Case{5 * 3600 + 59 * 60, true}, Case{6 * 3600 - 1, true}, Case{6 * 3600, false}}) {
        const Duty d = *Lookups::duty(t.f.repo, QStringLiteral("d-1"));
        const QList<ChatMessage> listed = MissionObjective::closedFor(t.f.repo, d, closed.addSecs(c.afterSecs));
        EXPECT_EQ(!listed.isEmpty(), c.listed) << c.afterSecs;
    }

    // Reopening has to remove both closing fields: the entry returns to the active list and no
    // trace of who closed it stays behind.
    objectiveClick(s, "mission-reopen-chatMessage:m-1");
    objectiveConfirm(t.f.window.get());
    const ChatMessage back = t.message("chatMessage:m-1");
    EXPECT_FALSE(back.record().has("closedAt"));
    EXPECT_FALSE(back.record().has("closedBy"));
    EXPECT_NE(objectiveNamed(s, "mission-entry-chatMessage:m-1"), nullptr);
}

TEST(MissionObjective, DismissedConfirmationsChangeNothing)
{
    ObjectiveTab t("u-pil");
    objectiveMission(t.f, "chatMessage:m-1", 30, "Fall", FieldChanges{}.set("takenBy", Json(JsonObject{{"userId", "u-pil"}, {"dutyId", "d-1"}})));
    QWidget* s = t.open();
    objectiveClick(s, "mission-close");
    auto* ask = t.f.window->findChild<AskDialog*>();
    ASSERT_NE(ask, nullptr);
    // Cancelling must leave the message without closedAt, so nothing may be written before the
    // answer arrives.
    ask->cancelButton()->click();
    UiTest::pump(8);
    EXPECT_FALSE(t.message("chatMessage:m-1").record().has("closedAt"));
}

// Each seeded message differs from a listable one in a single respect: archived, a closing time
// that cannot be parsed, another base, or a decline by another duty. Just c-1 and x-1 may come
// through.
TEST(MissionObjective, ClosedAndDeclinedListsKeepToTheBase)
{
    ObjectiveTab t("u-pil");
    const QString closedAt = t.f.now.toUTC().addSecs(-3600).toString(Qt::ISODateWithMs);
    objectiveMission(t.f, "chatMessage:c-1", 90, "Here", FieldChanges{}.set("closedAt", toJson(closedAt)));
    objectiveMission(t.f, "chatMessage:c-2", 90, "Archived", FieldChanges{}.set("closedAt", toJson(closedAt)).set("archivedAt", toJson(closedAt)));
    objectiveMission(t.f, "chatMessage:c-3", 90, "Unreadable", FieldChanges{}.set("closedAt", QStringLiteral("yesterday")));
    // Patched directly because the helper writes base b-1 into the mission.
    t.f.repo.patch("chatMessage", "chatMessage:c-4", {{"kind", "mission"}, {"closedAt", toJson(closedAt)}, {"mission", JsonObject{{"baseId", "b-2"}}}});
    // Declined by u-doc while u-pil is signed in: the list goes by the duty, not by the person who
    // declined.
    objectiveMission(t.f, "chatMessage:x-1", 10, "Declined", FieldChanges{}.set("declined.d-1", Json(JsonObject{{"userId", "u-doc"}})));
    objectiveMission(t.f, "chatMessage:x-2", 10, "Other duty", FieldChanges{}.set("declined.d-9", Json(JsonObject{{"userId", "u-oth"}})));
    const Duty d = *Lookups::duty(t.f.repo, QStringLiteral("d-1"));
    QStringList closed, declined;
    for (const ChatMessage& m : MissionObjective::closedFor(t.f.repo, d, t.f.now)) closed << m.id();
    for (const ChatMessage& m : MissionObjective::declinedFor(t.f.repo, d, t.f.now)) declined << m.id();
    EXPECT_EQ(closed, QStringList{"chatMessage:c-1"});
    EXPECT_EQ(declined, QStringList{"chatMessage:x-1"});
    QWidget* s = t.open();
    // c-1 has no closedBy, so a question mark stands in for the name. Only the first five
    // characters are compared, which leaves out the local time that follows.
    EXPECT_EQ(objectiveText(s, "mission-closed-chatMessage:c-1-subtitle").left(5), "by ? ") << "closed by someone unknown";
    EXPECT_NE(objectiveNamed(s, "mission-entry-chatMessage:x-2"), nullptr) << "another duty's decline leaves it waiting here";
}

TEST(MissionLinks, DutyAndFlightResolution)
{
    MedicalFixture f;
    f.repo.patch("duty", "d-2", {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "night"}, {"baseId", "b-1"}});
    f.repo.patch("duty", "d-old", {{"activityId", "a-1"}, {"date", "2024-04-29"}, {"shift", "day"}, {"baseId", "b-1"}});
    f.repo.patch("duty", "d-shut", {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"closedAt", "2024-05-01T09:00:00Z"}});
    f.repo.patch("flightLog", "fl-1", {{"startedAt", "2024-05-01T08:00:00.000Z"}});
    f.repo.patch("form", "ofp-7", {{"formType", "ofp"}, {"dutyId", "d-1"}, {"createdAt", "2024-05-01T06:00:00Z"}});
    // The leg joins the flight log to its flight plan: from the linked fl-1 the plan's id ofp-7 is
    // reached through flightId.
    f.repo.patch("leg", "l-1", {{"dutyId", "d-1"}, {"flightLogId", "fl-1"}, {"flightId", "ofp-7"}, {"index", 0}});
    UiPrefs prefs(f.repo);

    struct Case {
        const char* user;
        std::optional<QString> linked;
        std::optional<QString> duty;
        bool autoDuty;
    };
    // A duty linked by hand wins while it is open, even the two-day-old d-old for a user who has
    // no duty of their own. A link to the closed d-shut is ignored and the search falls back to
    // d-1, which counts as automatic again. With no link and nothing found, the duty is empty but
    // autoDuty is still true.
    for (const Case& c : {Case{"u-doc", std::nullopt, "d-1", true}, Case{"u-doc", "d-2", "d-2", false},
                          Case{"u-doc", "d-shut", "d-1", true}, Case{"u-hr", std::nullopt, "d-1", true},
                          Case{"u-oth", std::nullopt, std::nullopt, true}, Case{"u-oth", "d-old", "d-old", false}}) {
        f.repo.setUser(QString::fromLatin1(c.user));
        prefs.linkDuty(c.linked);
        const MissionLinks l = MissionLinks::of(f.repo, nullptr, &prefs, f.now);
        EXPECT_EQ(l.duty ? std::optional(l.duty->id()) : std::nullopt, c.duty) << c.user << " " << c.linked.value_or("-").toStdString();
        EXPECT_EQ(l.autoDuty, c.autoDuty) << c.user;
    }

    f.repo.setUser(QStringLiteral("u-doc"));
    // Clears the link to d-old that the last case left in the shared prefs. This has to come
    // before linkFlight, because linking a duty resets the flight, as the end of the test shows.
    prefs.linkDuty(std::nullopt);
    prefs.linkFlight(QStringLiteral("fl-1"));
    MissionLinks l = MissionLinks::of(f.repo, nullptr, &prefs, f.now);
    ASSERT_TRUE(l.flight);
    EXPECT_FALSE(l.autoFlight);
    EXPECT_EQ(l.ofpFlightId(f.repo), "ofp-7");
    prefs.linkDuty(QStringLiteral("d-2"));
    // The links are a snapshot of the prefs, so they are resolved again after each change.
    l = MissionLinks::of(f.repo, nullptr, &prefs, f.now);
    EXPECT_FALSE(l.flight) << "linking a duty drops the linked flight";
    EXPECT_TRUE(l.autoFlight);
}

TEST(MissionLinks, EventTimeKeepsTheDate)
{
    MedicalFixture f;
    auto* host = new QWidget;
    f.stackWith(host);
    const QDateTime evening(QDate(2024, 4, 30), QTime(23, 40), localZone());
    // The outer optional tells whether the picker has finished, the inner one holds what it
    // returned, so a dialog still waiting is not mistaken for an empty answer.
    std::optional<std::optional<QDateTime>> got;
    // The coroutine reads its captures through this lambda object, so the lambda needs a name and
    // must outlive the dialog. Calling a temporary would leave the resumed coroutine with dangling
    // captures.
    auto run = [&]() -> QCoro::Task<> { got = co_await MissionControls::pickEventTime(host, evening, f.now); };
    run();
    UiTest::pump();
    auto* edit = f.window->findChild<QTimeEdit*>(QStringLiteral("ask-time-edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->time(), QTime(23, 40));
    // The result is 00:15 on 30 April, more than 23 hours before the starting value, and not 00:15
    // on 1 May: the picker changes the time and never the day.
    edit->setTime(QTime(0, 15));
    objectiveConfirm(f.window.get());
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(**got, QDateTime(QDate(2024, 4, 30), QTime(0, 15), localZone())) << "a time after midnight stays on the evening's date";
}

TEST(MissionLinked, ChoosingADutyByHand)
{
    MedicalFixture f;
    f.repo.setUser(QStringLiteral("u-doc"));
    // The fixture's day is 1 May 2024, so d-y is yesterday's duty, d-old is one day too old to be
    // offered, and d-done is today's but finished.
    f.repo.patch("duty", "d-y", {{"activityId", "a-1"}, {"date", "2024-04-30"}, {"shift", "day"}, {"baseId", "b-1"}});
    f.repo.patch("duty", "d-old", {{"activityId", "a-1"}, {"date", "2024-04-29"}, {"shift", "day"}, {"baseId", "b-1"}});
    f.repo.patch("duty", "d-done", {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"finishedAt", "2024-05-01T09:00:00Z"}});
    UiPrefs prefs(f.repo);
    auto* screen = new MissionScreen(f.repo, [&f] { return f.now; }, nullptr, &prefs);
    f.stackWith(screen);
    QWidget* dutyLine = objectiveNamed(screen, "mission-duty");
    ASSERT_NE(dutyLine, nullptr);
    EXPECT_EQ(objectiveText(dutyLine, "mission-duty-title"),
              Lookups::activity(f.repo, QStringLiteral("a-1"))->displayName() + " · " + Lookups::duty(f.repo, QStringLiteral("d-1"))->label());
    EXPECT_NE(dutyLine->findChild<AutoMark*>(), nullptr) << "found automatically";

    objectiveClick(screen, "mission-duty-change");
    auto* sheet = f.window->findChild<BottomSheet*>();
    ASSERT_NE(sheet, nullptr);
    QWidget* content = sheet->content();
    EXPECT_NE(objectiveNamed(content, "link-duty-d-1"), nullptr);
    EXPECT_NE(objectiveNamed(content, "link-duty-d-y"), nullptr) << "yesterday's open duty at any hour";
    EXPECT_EQ(objectiveNamed(content, "link-duty-d-old"), nullptr) << "never the day before yesterday";
    EXPECT_EQ(objectiveNamed(content, "link-duty-d-done"), nullptr) << "never a finished duty";
    // Another base's duty of an activity of the same name reads apart.
    {
        f.repo.patch("base", "b-lake", {{"name", "Lakeside"}});
        // The activity has the same name as the one of d-1, so the name alone would not separate
        // the two lines and the base's name is added.
        f.repo.patch("activity", "a-lake", {{"name", "HEMS"}, {"baseId", "b-lake"}, {"active", true}});
        f.repo.patch("duty", "d-lake", {{"activityId", "a-lake"}, {"date", "2024-05-01"}, {"shift", "day"}});
        sheet->dismiss();
        UiTest::pump();
        // The sheet's list is filled when it opens, so it is closed and opened again to pick up
        // the new duty.
        objectiveClick(screen, "mission-duty-change");
        sheet = nullptr;
        // A dismissed sheet can still be a child of the window, so the visible one is picked
        // rather than the first found.
        for (BottomSheet* open : f.window->findChildren<BottomSheet*>())
            if (open->isVisible()) sheet = open;
        ASSERT_NE(sheet, nullptr);
        content = sheet->content();
        QWidget* lake = objectiveNamed(content, "link-duty-d-lake");
        QWidget* own = objectiveNamed(content, "link-duty-d-1");
        ASSERT_TRUE(lake && own);
        const QString lakeText = qobject_cast<QPushButton*>(lake)->text();
        EXPECT_NE(lakeText, qobject_cast<QPushButton*>(own)->text());
        EXPECT_TRUE(lakeText.startsWith("HEMS Lakeside · ")) << lakeText.toStdString();
    }
    objectiveClick(content, "link-duty-d-y");
    EXPECT_EQ(prefs.linkedDuty(), "d-y");
    // The choice rebuilds the tab, so the line is fetched again before it is checked.
    dutyLine = objectiveNamed(screen, "mission-duty");
    EXPECT_EQ(dutyLine->findChild<AutoMark*>(), nullptr) << "chosen by hand";
    EXPECT_EQ(objectiveText(dutyLine, "mission-duty-subtitle"), "2024-04-30");
    EXPECT_EQ(screen->dutyId(), "d-y");

    // The automatic entry clears the stored link instead of storing d-1, so later changes of duty
    // are followed again.
    objectiveClick(screen, "mission-duty-change");
    objectiveClick(f.window->findChild<BottomSheet*>()->content(), "link-duty-auto");
    EXPECT_EQ(prefs.linkedDuty(), std::nullopt);
    EXPECT_EQ(screen->dutyId(), "d-1");
}

// For u-oth no duty is found. The sections that depend on one are not built at all: a merely
// hidden widget would still be found by name. The passenger section stays, with its add button
// disabled.
TEST(MissionLinked, NoDutyShowsOnlyPassengersAndLinks)
{
    MedicalFixture f;
    f.repo.setUser(QStringLiteral("u-oth"));
    UiPrefs prefs(f.repo);
    auto* screen = new MissionScreen(f.repo, [&f] { return f.now; }, nullptr, &prefs);
    f.stackWith(screen);
    ASSERT_NE(objectiveNamed(screen, "mission-passengers"), nullptr);
    EXPECT_FALSE(objectiveNamed<QPushButton>(screen, "pax-add")->isEnabled());
    EXPECT_EQ(objectiveText(screen, "mission-duty-title"), "No open duty");
    EXPECT_EQ(objectiveText(screen, "mission-duty-subtitle"), "Start the duty in the Duty tab.");
    EXPECT_EQ(objectiveNamed(screen, "mission-objective"), nullptr);
    EXPECT_EQ(objectiveNamed(screen, "mission-patients"), nullptr);
    EXPECT_EQ(objectiveNamed(screen, "mission-hoist"), nullptr);
}

TEST(AlpineReport, Subtitles)
{
    // The text is trimmed and must then equal "No report" exactly. With a full stop it already
    // counts as a written report.
    for (const auto& [text, subtitle] : {std::pair{"", "Not written yet"}, std::pair{"  No report  ", "No report"},
                                         std::pair{"No report.", "Written"}, std::pair{"Two lifted", "Written"}})
        EXPECT_EQ(AlpineReportCard::subtitleFor(QString::fromLatin1(text)), QString::fromLatin1(subtitle)) << text;
}

namespace {

// One sheet and whether the purge should remove it. A null createdAt means the field is left out
// when seeding, not stored as null.
struct PurgeCase {
    const char* id;
    Json createdAt;
    bool gone;
};

// Each patch also puts an entry in the outbox, which the purge test counts. The summary belongs to
// the same duty and shows that only sheets are removed.
void purgeSeed(MedicalFixture& f, const std::vector<PurgeCase>& cases)
{
    for (const PurgeCase& c : cases) {
        FieldChanges fields{{"dutyId", "d-1"}, {"missionId", "d-1"}, {"patientNo", 1}};
        if (!c.createdAt.is_null()) fields.set("createdAt", c.createdAt);
        f.repo.patch("medicalSheet", QString::fromLatin1(c.id), fields);
    }
    f.repo.patch("medicalSummary", "medsum:d-1:1", {{"dutyId", "d-1"}, {"sex", "F"}});
}

} // namespace

TEST(PatientPurge, RemovesWhatTheRuleArchives)
{
    // Ten days before this moment is 1 May, 12:00 UTC, and a sheet created exactly then is already
    // due. Times with an offset are compared in UTC: 14:00+02:00 is that same instant. Sheets
    // without a readable creation time are kept.
    const QDateTime now(QDate(2024, 5, 11), QTime(12, 0), QTimeZone::utc());
    const std::vector<PurgeCase> cases{
        {"medical:a:1", Json("2024-05-01T12:00:00.000Z"), true},  // exactly ten days
        {"medical:a:2", Json("2024-05-01T12:00:01.000Z"), false}, // a second short of it
        {"medical:a:3", Json("2024-04-01T08:00:00Z"), true},
        {"medical:a:4", Json(), false},                           // no creation time
        {"medical:a:5", Json("last spring"), false},
        {"medical:a:6", Json("2024-05-01T14:00:00+02:00"), true}, // ten days in UTC
    };
    for (const char* user : {"u-doc", "u-nur", "u-pil"}) {
        // The purge empties the store, so each user starts from a new fixture.
        MedicalFixture f;
        purgeSeed(f, cases);
        f.repo.patch("medicalSheet", "medical:a:7", {{"createdAt", "2024-04-20T00:00:00Z"}, {"_deleted", true}});
        f.repo.setUser(QString::fromLatin1(user));
        const int before = static_cast<int>(f.repo.outboxCount());
        // The four are a:1, a:3 and a:6 from the table plus the deleted a:7 seeded above.
        EXPECT_EQ(PatientPurge::purgeArchivedPatientData(f.repo, now), 4) << user;
        for (const PurgeCase& c : cases) EXPECT_EQ(f.repo.get(QString::fromLatin1(c.id)) == nullptr, c.gone) << user << " " << c.id;
        EXPECT_EQ(f.repo.get("medical:a:7"), nullptr) << "deleted sheets go too";
        EXPECT_NE(f.repo.get("medsum:d-1:1"), nullptr) << "summaries stay";
        EXPECT_EQ(static_cast<int>(f.repo.outboxCount()), before - 4) << "their pending changes leave the outbox";
        EXPECT_FALSE(f.repo.hasPending("medical:a:1"));
        EXPECT_EQ(PatientPurge::purgeArchivedPatientData(f.repo, now), 0) << "nothing left to purge";
    }
}

// The office's secretaries hold the people-management right here, so they keep the sheets
// they may still open, as the server goes on sending them.
TEST(PatientPurge, PeopleManagersAndSignedOutDevicesKeepEverything)
{
    // The sheet is 31 days old here, so its age cannot be what keeps it: only the user, or the
    // lack of one, can.
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc());
    for (const std::optional<QString>& user :
         {std::optional<QString>(QStringLiteral("u-hr")), std::optional<QString>(QStringLiteral("u-sec")), std::optional<QString>()}) {
        MedicalFixture f;
        purgeSeed(f, {{"medical:a:1", Json("2024-05-01T12:00:00.000Z"), false}});
        f.repo.setUser(user);
        EXPECT_EQ(PatientPurge::purgeArchivedPatientData(f.repo, now), 0);
        EXPECT_NE(f.repo.get("medical:a:1"), nullptr);
    }
}

TEST(PatientPurge, TheShellPurgesAtStartAndEveryHour)
{
    MedicalFixture f;
    f.repo.setUser(QStringLiteral("u-doc"));
    // The clock is set before the purging starts, because the first run happens inside
    // startPurging. At 12:00 a:1 is exactly ten days old and a:2 is half an hour short.
    f.now = QDateTime(QDate(2024, 5, 11), QTime(12, 0), QTimeZone::utc());
    purgeSeed(f, {{"medical:a:1", Json("2024-05-01T12:00:00.000Z"), true}, {"medical:a:2", Json("2024-05-01T12:30:00.000Z"), false}});
    // Parent of the purge timer. Declared after the fixture, it is destroyed first and takes the
    // timer with it while the repo still exists.
    QObject owner;
    PatientPurge::startPurging(f.repo, &owner);
    EXPECT_EQ(f.repo.get("medical:a:1"), nullptr);
    ASSERT_NE(f.repo.get("medical:a:2"), nullptr);
    auto* timer = owner.findChild<QTimer*>(QStringLiteral("patient-purge"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 3600 * 1000);
    // At 13:00 a:2 is ten days and thirty minutes old.
    f.now = f.now.addSecs(3600);
    // Restarting with no delay lets the next pump fire the timer without an hour's wait. It also
    // overwrites the interval, so that has to be checked before.
    timer->start(0);
    UiTest::pump();
    EXPECT_EQ(f.repo.get("medical:a:2"), nullptr) << "gone at the next hourly run after it turned ten days old";
}

TEST(AlpineReport, TheRescuerWritesItOnTheTab)
{
    MedicalFixture f;
    f.person("u-alp", "Aldo", "Roccia", JsonArray{"alpineRescuer"});
    f.repo.patch("duty", "d-1", {{"crew.alpine_rescuer", JsonObject{{"userId", "u-alp"}}}});
    // The id is derived from the form type and the duty, so the tab finds the form seeded here
    // without searching for it.
    const QString id = Ids::scopedForm(QStringLiteral("alpine_report"), QStringLiteral("d-1"));
    f.repo.patch("form", id, {{"formType", "alpine_report"}, {"dutyId", "d-1"}, {"f.report", "Lifted two hikers"}});
    UiPrefs prefs(f.repo);

    f.repo.setUser(QStringLiteral("u-pil"));
    auto* pilotTab = new MissionScreen(f.repo, [&f] { return f.now; }, nullptr, &prefs);
    f.stackWith(pilotTab);
    EXPECT_EQ(objectiveNamed(pilotTab, "mission-alpine-report"), nullptr) << "only for the alpine rescuer";

    f.repo.setUser(QStringLiteral("u-alp"));
    auto* screen = new MissionScreen(f.repo, [&f] { return f.now; }, nullptr, &prefs);
    f.stackWith(screen);
    QWidget* card = objectiveNamed(screen, "mission-alpine-report");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(objectiveText(card, "section-subtitle"), "Written");
    // The number at the end of the name tells one build of the field from the next: 0 for the
    // first, 1 after the button has replaced the text.
    auto* field = objectiveNamed<AutoField>(card, "mission-report-text/0");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Lifted two hikers");

    objectiveClick(card, "mission-no-report");
    EXPECT_EQ((*f.repo.get(id))["f.report"], Json("No report")) << "the written text is replaced";
    // The button rebuilds the card, so the old pointer is replaced before anything is read from
    // it.
    card = objectiveNamed(screen, "mission-alpine-report");
    auto* fresh = objectiveNamed<AutoField>(card, "mission-report-text/1");
    ASSERT_NE(fresh, nullptr) << "a fresh field shows what was written";
    EXPECT_EQ(fresh->text(), "No report");
    EXPECT_EQ(objectiveText(card, "section-subtitle"), "No report");

    // Something else changing in the store leaves the card, and typing in it, alone.
    fresh->setValue(QString());
    // Patches the duty the tab is showing, so the tab rebuilds. The check below compares pointers:
    // an equal-looking new card would fail it, since replacing the card would lose the typing in
    // progress.
    f.repo.patch("duty", "d-1", {{"noPatient.d-1", true}});
    UiTest::pump(8);
    EXPECT_EQ(objectiveNamed(screen, "mission-alpine-report"), card) << "kept over the tab's rebuild";
}
