/*
 * Exercises UiPrefs against a real Repo on a database file in a temporary directory, with the wall
 * clock held in a fixture field. Preferences are set through UiPrefs, then observed through its
 * change signal, the repo's meta values and a reopened store. The selection tests patch records
 * into the repo and check which activity, shift and day come out, first from fallbacks and then
 * from explicit choices. The last test follows one preference into DutyStart and Logbook, which
 * receive the repo and not the UiPrefs object.
 */
#include "services/repo.h"
#include "services/ui_prefs.h"
#include "store_test_support.h"
#include "util/dates.h"
#include "duty/duty_start.h"
#include "logbook/logbook.h"
#include "model/ids.h"
#include "model/lookups.h"

#include <QTimeZone>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class UiPrefsTest : public ::testing::Test {
protected:
    // Every call uses the same path under dir, so a second call reopens what an earlier Repo
    // flushed. The clock lambda captures this and reads now on each call, so a test that changed
    // now would move the clock of an open repo.
    std::unique_ptr<Repo> open()
    {
        return std::make_unique<Repo>(RepoOptions{.path = dir->filePath("brenvalda_ops.db"), .wall = [this] { return now; }});
    }

    // Declaration order matters here: open() reads dir, and its clock reads now, so both must be
    // initialized before repo. Destruction runs in reverse, so the repo goes before its directory.
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    qint64 now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), localZone()).toMSecsSinceEpoch();
    std::unique_ptr<Repo> repo = open();
};

} // namespace

TEST_F(UiPrefsTest, StoredPreferencesComeBackAndEverySetterNotifies)
{
    {
        UiPrefs prefs(*repo);
        EXPECT_EQ(prefs.displayMode(), DisplayMode::automatic);
        EXPECT_TRUE(prefs.creatorActsAsAllRoles()) << "on while never written";
        QSignalSpy changed(&prefs, &UiPrefs::changed);

        // The order carries two later checks: setMissionExtra runs before setMissionShift, and
        // linkFlight before linkDuty, so each value exists before the setter that clears it.
        const std::function<void()> setters[] = {
            [&] { prefs.setDisplayMode(DisplayMode::nvis); },
            [&] { prefs.setCreatorActsAsAllRoles(false); },
            [&] { prefs.setActivity(QStringLiteral("act-1")); },
            [&] { prefs.setMissionDate(QDate(2024, 5, 2)); },
            [&] { prefs.setMissionExtra(QStringLiteral("roster:x")); },
            [&] { prefs.setMissionShift(Shift::night); },
            [&] { prefs.linkFlight(QStringLiteral("f1")); },
            [&] { prefs.linkDuty(QStringLiteral("d1")); },
            [&] { prefs.setMissionSetAside(QStringLiteral("m1"), true); },
        };
        int expected = 0;
        for (const auto& set : setters) {
            set();
            // Exactly one signal per call, also for the shift and duty setters, which clear a
            // second value as well.
            EXPECT_EQ(changed.count(), ++expected);
        }
        EXPECT_FALSE(prefs.missionExtra()) << "a new shift clears the extra duty";
        EXPECT_FALSE(prefs.linkedFlight()) << "a new duty clears the linked flight";
        // Reading the meta values directly pins the stored keys and texts; a renamed key would
        // pass a check made through the getters alone.
        EXPECT_EQ(repo->metaText("ui.display"), "nvis");
        EXPECT_EQ(repo->metaBool("ui.creatorAllRoles"), false);
        EXPECT_EQ(repo->metaText("ui.activity"), "act-1");
    }
    ASSERT_TRUE(repo->flush());
    // The old repo is destroyed first because a plain assignment would run open() while the old
    // one still held the same file.
    repo.reset();
    repo = open();
    UiPrefs again(*repo);
    EXPECT_EQ(again.displayMode(), DisplayMode::nvis);
    EXPECT_FALSE(again.creatorActsAsAllRoles());
    EXPECT_EQ(again.activityId(), "act-1");
    EXPECT_FALSE(again.missionDate()) << "the Duty tab's day is not kept";
}

TEST_F(UiPrefsTest, ChoosesTheActivityTheShiftAndTheDay)
{
    UiPrefs prefs(*repo);
    EXPECT_FALSE(prefs.activityFor(*repo));

    repo->patch("base", "b1", {{"name", "North"}});
    repo->patch("base", "b2", {{"name", "South"}});
    repo->patch("activity", "a-north", {{"name", "HEMS"}, {"baseId", "b1"}, {"order", 1}});
    repo->patch("activity", "a-south", {{"name", "HEMS"}, {"baseId", "b2"}, {"order", 2}});
    repo->patch("activity", "a-off", {{"name", "Old"}, {"baseId", "b2"}, {"active", false}});
    repo->patch("user", "u-anna", {{"firstName", "Anna"}, {"homeBaseId", "b2"}});
    EXPECT_EQ(prefs.activityFor(*repo)->id(), "a-north") << "nobody signed in: the first activity";
    repo->setUser(QStringLiteral("u-anna"));
    // Anna's home base b2 outranks the order field: a-south has order 2, yet it wins over a-north
    // with order 1.
    EXPECT_EQ(prefs.activityFor(*repo)->id(), "a-south") << "the home base's first activity";
    prefs.setActivity(QStringLiteral("a-off"));
    EXPECT_EQ(prefs.activityFor(*repo)->id(), "a-south") << "an inactive choice is passed over";
    prefs.setActivity(QStringLiteral("a-north"));
    EXPECT_EQ(prefs.activityFor(*repo)->id(), "a-north");
    repo->remove("activity", "a-north");
    EXPECT_EQ(prefs.activityFor(*repo)->id(), "a-south") << "so is a deleted one";

    // Hours of the company's own zone.
    const auto at = [](int hour, int minute = 0) { return QDateTime(QDate(2024, 5, 1), QTime(hour, minute), localZone()); };
    // Without settings the day shift runs from 8:00 inclusive to 20:00 exclusive, so each boundary
    // is tested at the minute before and on the hour.
    const std::pair<QDateTime, Shift> defaults[] = {
        {at(7, 59), Shift::night}, {at(8), Shift::day}, {at(19, 59), Shift::day}, {at(20), Shift::night}, {at(0), Shift::night}};
    for (const auto& [time, shift] : defaults) EXPECT_EQ(prefs.shiftFor(*repo, time), shift) << time.toString().toStdString();
    repo->patch("settings", "settings", {{"dayStartHour", 6}, {"nightStartHour", "18,5"}});
    EXPECT_EQ(prefs.shiftFor(*repo, at(6)), Shift::day);
    EXPECT_EQ(prefs.shiftFor(*repo, at(17, 59)), Shift::day);
    EXPECT_EQ(prefs.shiftFor(*repo, at(18)), Shift::night) << "18,5 is cut to the whole hour";
    // The day changes at the day start and not at midnight: 5:59 on 1 May still belongs to 30
    // April.
    EXPECT_EQ(prefs.dateFor(*repo, at(5, 59)), QDate(2024, 4, 30));
    EXPECT_EQ(prefs.dateFor(*repo, at(6)), QDate(2024, 5, 1));
    EXPECT_EQ(prefs.dateFor(*repo), QDate(2024, 5, 1)) << "the store's wall clock by default";
    // Stored choices override the clock: 12:00 on 1 May would otherwise give the day shift and 1
    // May.
    prefs.setMissionShift(Shift::night);
    prefs.setMissionDate(QDate(2024, 6, 1));
    EXPECT_EQ(prefs.shiftFor(*repo, at(12)), Shift::night);
    EXPECT_EQ(prefs.dateFor(*repo, at(12)), QDate(2024, 6, 1));
}

TEST_F(UiPrefsTest, AFractionalDayStartIsCutToItsWholeHourForTheShiftAndTheDay)
{
    UiPrefs prefs(*repo);
    repo->patch("settings", "settings", {{"dayStartHour", "7,5"}});
    const auto at = [](int hour, int minute) { return QDateTime(QDate(2024, 5, 1), QTime(hour, minute), localZone()); };
    struct Case {
        int hour, minute;
        Shift shift;
        QDate day;
    };
    // The 7:00 row is the telling one: with an uncut start of 7:30 it would be night and 30 April.
    // The shift and the day must switch at the same minute.
    for (const Case& c : {Case{6, 59, Shift::night, QDate(2024, 4, 30)}, Case{7, 0, Shift::day, QDate(2024, 5, 1)},
                          Case{7, 45, Shift::day, QDate(2024, 5, 1)}}) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        EXPECT_EQ(prefs.shiftFor(*repo, at(c.hour, c.minute)), c.shift);
        EXPECT_EQ(prefs.dateFor(*repo, at(c.hour, c.minute)), c.day);
    }
}

// A creator acts as all roles only while this device says so: seating a roster on a duty and
// the role of a recorded flight in the logbook follow the device's choice.
TEST_F(UiPrefsTest, ACreatorsSeatsFollowTheDevicesActAsAllRolesChoice)
{
    UiPrefs prefs(*repo);
    // The user holds only the creator role, while the activity wants commander and copilot, so a
    // seat can come only from acting as all roles.
    repo->patch("user", "boss", {{"roles", JsonArray{"creator"}}, {"lastName", "Boss"}});
    repo->patch("activity", "a1", {{"roles", JsonArray{"commander", "copilot"}}});
    const Activity activity(*repo->get("a1"), std::nullopt);
    // The id is built from the same activity, date and shift that Lookups::roster is given below.
    repo->patch("roster", Ids::roster("a1", "2024-05-02", "day"),
                {{"activityId", "a1"}, {"date", "2024-05-02"}, {"shift", "day"}, {"p.boss", true}});
    repo->patch("duty", "d1", {{"activityId", "a1"}, {"date", "2024-05-02"}, {"shift", "day"}});
    // Pads to two digits, so stamp(8, 5) gives 2024-05-02T08:05:00.000Z.
    const auto stamp = [](int h, int m) { return toJson(QStringLiteral("2024-05-02T%1:%2:00.000Z").arg(h, 2, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0'))); };
    repo->patch("flightLog", "flightLog:r1",
                {{"recordedBy", "boss"}, {"startedAt", stamp(8, 0)}, {"t.engineOn", stamp(8, 0)}, {"t.takeoff", stamp(8, 5)},
                 {"t.landing", stamp(8, 40)}, {"t.engineOff", stamp(8, 45)}});
    const Roster roster = *Lookups::roster(*repo, "a1", "2024-05-02", Shift::day);
    const QDateTime now(QDate(2024, 5, 2), QTime(6, 0), QTimeZone::utc());

    struct Case {
        bool allRoles;
        bool commander;
        const char* loggedRole;
    };
    for (const Case& c : {Case{true, true, "PIC"}, Case{false, false, "Crew"}}) {
        SCOPED_TRACE(c.allRoles ? "acting as all roles" : "acting as a creator only");
        prefs.setCreatorActsAsAllRoles(c.allRoles);
        // The returned changes are only inspected and not patched into d1, so both cases start
        // from the same duty.
        const FieldChanges crew = DutyStart::crewFromRoster(*repo, roster, activity, Duty(*repo->get("d1")), now);
        EXPECT_EQ(crew.contains(u"crew.commander"), c.commander);
        const QList<LogbookRow> rows = Logbook(*repo).rows("2024-05-01", "2024-05-03", "boss");
        // Must stop the test on a mismatch, since front() on an empty list is undefined.
        ASSERT_EQ(rows.size(), 1);
        // The flight record is the same in both passes; only the preference turns PIC into Crew.
        EXPECT_EQ(rows.front().value(u"crew_role"), c.loggedRole);
    }
}
