/*
 * Checks how a maintenance item is rated by its date and its flying hours, how recorded flights
 * give a helicopter's hours and daily pace, how odd field values are read, and how a day's release
 * is signed. The tests put records into an EntityFixture store, wrap or look them up through the
 * model types and compare the result with values worked out by hand. The day under test is passed
 * in, mostly 2024-05-10, so ratings do not depend on the clock. Where a store is reused, later
 * steps build on the records put before them.
 */
#include "maintenance/maintenance_plan.h"
#include "model/person.h"
#include "support/entity_fixture.h"
#include "util/dates.h"

#include <gtest/gtest.h>

namespace {

// Usage for the cases rated by date alone. With a pace of 0 the hours can give no projected day,
// so the date is the only due day there is.
const MxUsage mxPlanUsage{985, 0, true};

// Stores the fields as an item record and rates it as of 2024-05-10; day counts in the cases start
// from that day. The id is the same on each call, so a store holds one such item at a time.
MxStatus mxPlanAssess(EntityFixture& f, const JsonObject& fields, const MxUsage& usage, const MxThresholds& t = {})
{
    return MxPlan::assess(MxItem(f.put(MxItem::recordType, "mxItem:t", fields)), usage, t, "2024-05-10");
}

// A recorded flight of the helicopter with the take-off at local noon of the day.
void mxPlanFlight(EntityFixture& f, const char* id, const char* day, int minutes)
{
    // Noon in the local zone keeps the flight well inside the named day. The stored times are UTC,
    // and a take-off near midnight could fall on another day after conversion.
    const QDateTime takeoff(QDate::fromString(QString::fromLatin1(day), Qt::ISODate), QTime(12, 0), localZone());
    f.put("flightLog", id,
          {{"helicopterId", "h1"},
           {"t.takeoff", toJson(takeoff.toUTC().toString(Qt::ISODateWithMs))},
           {"t.landing", toJson(takeoff.addSecs(minutes * 60).toUTC().toString(Qt::ISODateWithMs))}});
}

} // namespace

TEST(MxPlanTest, LevelsByDateAndHoursWhicheverIsFirst)
{
    // Dates are critical up to 7 days ahead and soon up to 30. With startHours the share used
    // decides: (979 - 900) / (1000 - 900) is 79 %, still ok; 80 % is soon and 95 % critical.
    // Without a usable share the hours left decide: 10 is soon, 3 critical. The graver of date and
    // hours gives the level. dueBy names the limit that falls first, the date on a tie, and is
    // empty when neither has a day.
    struct Case {
        const char* name;
        JsonObject item;
        MxUsage usage;
        MxLevel level;
        QString dueBy;
    } cases[] = {
        {"overdue", {{"dueDate", "2024-05-01"}}, mxPlanUsage, MxLevel::critical, "date"},
        {"due today", {{"dueDate", "2024-05-10"}}, mxPlanUsage, MxLevel::critical, "date"},
        {"due in 7 days", {{"dueDate", "2024-05-17"}}, mxPlanUsage, MxLevel::critical, "date"},
        {"due in 8 days", {{"dueDate", "2024-05-18"}}, mxPlanUsage, MxLevel::soon, "date"},
        {"due in 30 days", {{"dueDate", "2024-06-09"}}, mxPlanUsage, MxLevel::soon, "date"},
        {"due in 31 days", {{"dueDate", "2024-06-10"}}, mxPlanUsage, MxLevel::ok, "date"},
        {"79 % used", {{"dueHours", 1000}, {"startHours", 900}}, {979, 0, true}, MxLevel::ok, ""},
        {"80 % used", {{"dueHours", 1000}, {"startHours", 900}}, {980, 0, true}, MxLevel::soon, ""},
        {"85 % used", {{"dueHours", 1000}, {"startHours", 900}}, {985, 0, true}, MxLevel::soon, ""},
        {"94 % used", {{"dueHours", 1000}, {"startHours", 900}}, {994, 0, true}, MxLevel::soon, ""},
        {"95 % used", {{"dueHours", 1000}, {"startHours", 900}}, {995, 0, true}, MxLevel::critical, ""},
        {"at the due hours", {{"dueHours", 1000}, {"startHours", 900}}, {1000, 0, true}, MxLevel::critical, ""},
        {"an hour left, half used", {{"dueHours", 1000}, {"startHours", 998}}, {999, 0, true}, MxLevel::ok, ""},
        {"start at the due hours: no share", {{"dueHours", 1000}, {"startHours", 1000}}, {998, 0, true}, MxLevel::critical, ""},
        {"12 hours left", {{"dueHours", 1000}}, {988, 0, true}, MxLevel::ok, ""},
        {"11 hours left", {{"dueHours", 1000}}, {989, 0, true}, MxLevel::ok, ""},
        {"10 hours left", {{"dueHours", "1000,0"}}, {990, 0, true}, MxLevel::soon, ""},
        {"4 hours left", {{"dueHours", 1000}}, {996, 0, true}, MxLevel::soon, ""},
        {"3 hours left", {{"dueHours", 1000}}, {997, 0, true}, MxLevel::critical, ""},
        {"ok by date, critical by hours", {{"dueDate", "2024-09-01"}, {"dueHours", 1000}}, {999, 0, true}, MxLevel::critical, "date"},
        {"no hours reading", {{"dueDate", "2024-09-01"}, {"dueHours", 1000}}, {999, 1, false}, MxLevel::ok, "date"},
        {"nothing usable", {{"dueDate", "soon"}, {"dueHours", 1000}}, {0, 0, false}, MxLevel::ok, ""},
        {"hours come first", {{"dueDate", "2024-09-01"}, {"dueHours", 1000}}, {990, 1.5, true}, MxLevel::soon, "hours"},
        {"date and hours on the same day: the date", {{"dueDate", "2024-05-17"}, {"dueHours", 1000}}, {990, 1.5, true}, MxLevel::critical, "date"},
        {"the date a day before the hours", {{"dueDate", "2024-05-16"}, {"dueHours", 1000}}, {990, 1.5, true}, MxLevel::critical, "date"},
        {"the hours a day before the date", {{"dueDate", "2024-05-18"}, {"dueHours", 1000}}, {990, 1.5, true}, MxLevel::soon, "hours"},
    };
    // A new store for each case, so no field of an earlier item can influence the next rating.
    for (const Case& c : cases) {
        EntityFixture f;
        const MxStatus s = mxPlanAssess(f, c.item, c.usage);
        EXPECT_EQ(s.level, c.level) << c.name;
        EXPECT_EQ(s.dueBy, c.dueBy) << c.name;
    }
    // Exactly at the limit the hours left are 0, a real value, while a pace of 0 gives no
    // projected day.
    EntityFixture f;
    const MxStatus over = mxPlanAssess(f, {{"dueHours", 1000}, {"startHours", 900}}, {1000, 0, true});
    EXPECT_EQ(over.hoursLeft, 0.0);
    EXPECT_FALSE(over.projectedDate);
    // 10 hours left at 1.5 a day is 6.67 days, rounded up to 7: 17 May. That is before 1
    // September, so it becomes nextDate, but daysLeft still counts the 114 days to the item's own
    // due date.
    const MxStatus paced = mxPlanAssess(f, {{"dueDate", "2024-09-01"}, {"dueHours", 1000}}, {990, 1.5, true});
    EXPECT_EQ(paced.projectedDate, "2024-05-17");
    EXPECT_EQ(paced.nextDate, "2024-05-17");
    EXPECT_EQ(paced.daysLeft, 114);
    // Without a known reading the hours left stay unset rather than being worked out from the 999
    // passed in.
    EXPECT_FALSE(mxPlanAssess(f, {{"dueHours", 1000}}, {999, 1, false}).hoursLeft);
}

TEST(MxPlanTest, ProjectionAndUsageFromTheRecordedFlights)
{
    // The projection divides the hours left by the daily pace and rounds up to whole days. It has
    // no answer for a zero pace or an unknown reading, and an overrun such as -2 hours gives
    // today, not a past day.
    EXPECT_EQ((MxUsage{0, 1.5, true}).projectedDate("2024-05-10", 10), "2024-05-17");
    EXPECT_FALSE((MxUsage{0, 0, true}).projectedDate("2024-05-10", 10));
    EXPECT_EQ((MxUsage{0, 0.5, true}).projectedDate("2024-05-10", -2), "2024-05-10");
    EXPECT_FALSE((MxUsage{0, 0.5, false}).projectedDate("2024-05-10", 5));
    EXPECT_EQ((MxUsage{0, 1, true}).projectedDate("2024-05-10", 0.5), "2024-05-11") << "part of a day left is the next day";

    EntityFixture f;
    // The reading holds the hours up to and including its own day, so only later flights up to
    // today are added: 1500 + 1.5 + 0.5 = 1502.
    f.put(MxHours::recordType, MxHours::idFor("h1"), {{"hours", 1500}, {"date", "2024-05-07"}});
    mxPlanFlight(f, "flightLog:on-reading-day", "2024-05-07", 60);
    mxPlanFlight(f, "flightLog:after", "2024-05-08", 90);
    mxPlanFlight(f, "flightLog:today", "2024-05-10", 30);
    mxPlanFlight(f, "flightLog:future", "2024-05-11", 600);
    mxPlanFlight(f, "flightLog:old", "2024-04-01", 600);
    // The pace counts the 30 days that end today: 11 April is the first of them, 10 April is out.
    mxPlanFlight(f, "flightLog:first-of-the-30", "2024-04-11", 120);
    mxPlanFlight(f, "flightLog:before-the-30", "2024-04-10", 600);
    // The pace does include the flight on the reading's day: 60 + 90 + 30 + 120 minutes are 5
    // hours, spread over 30 days even though most had no flight. The 10-hour flights lie outside
    // the window and would show up clearly if counted.
    const MxUsage u = MxPlan::usage(f.store, "h1", "2024-05-10");
    EXPECT_TRUE(u.known);
    EXPECT_DOUBLE_EQ(u.hours, 1502);
    EXPECT_DOUBLE_EQ(u.perDay, 5.0 / 30);
    // No reading was stored for this helicopter, so its usage is not known.
    EXPECT_FALSE(MxPlan::usage(f.store, "h2", "2024-05-10").known);
    f.put(MxHours::recordType, MxHours::idFor("h1"), {{"_deleted", true}});
    EXPECT_FALSE(MxPlan::usage(f.store, "h1", "2024-05-10").known) << "a deleted reading";
}

TEST(MxPlanTest, ThresholdsAndRecordFields)
{
    EntityFixture f;
    // One good value, one negative, one that is no number, and a zero, which is a valid limit. A
    // bad value falls back to its own default without spoiling its neighbours, and an unknown
    // category is dropped.
    f.put("settings", "settings", {{"mxWarn", JsonObject{{"inspection", JsonObject{{"daysSoon", 60}, {"daysCritical", -1}, {"usedSoon", "x"}, {"hoursCritical", 0}}},
                                                         {"bogus", JsonObject{{"daysSoon", 1}}}}}});
    const MxThresholds t = MxThresholds::fromSettings(f.store.get("settings"));
    MxWarn inspection;
    inspection.daysSoon = 60;
    inspection.hoursCritical = 0;
    EXPECT_EQ(t.of(MxCategory::inspection), inspection);
    // A category without settings of its own gets the defaults, though byCategory has no entry for
    // it.
    EXPECT_EQ(t.of(MxCategory::component), MxWarn());
    EXPECT_EQ(t.byCategory.size(), 1);
    // Writing to JSON and reading back must give equal thresholds, or saving the settings would
    // change them.
    EXPECT_EQ(MxWarn::fromJson(Json(t.toJson().at("inspection"))), inspection);
    EXPECT_TRUE(MxThresholds::fromSettings(nullptr).byCategory.isEmpty());

    // Quantities are held between 1 and 9999. Text with a decimal comma is read as a number, and a
    // missing value counts as 1.
    struct Quantity {
        Json value;
        int quantity;
    } quantities[] = {{toJson("0"), 1}, {Json(25000), 9999}, {toJson("3,0"), 3}, {Json(), 1}};
    for (const Quantity& q : quantities)
        EXPECT_EQ(MxPart(f.put(MxPart::recordType, "mxPart:q", {{"quantity", q.value}})).quantity(), q.quantity)
            << JsonText::serializeStd(q.value);
    // An unknown status falls back to the first step, so the part still shows up as work to do.
    EXPECT_EQ(MxPart(f.put(MxPart::recordType, "mxPart:s", {{"status", "lost"}, {"name", "Filter"}, {"sample", true}})).status(),
              MxPartStatus::toOrder);
    EXPECT_EQ(MxPart(*f.store.get("mxPart:s")).label(), "[Sample] Filter");
    // The kind is matched with its exact case: "Programmed" is not "programmed" and reads as an
    // expiry. A missing category reads as other.
    const MxItem item(f.put(MxItem::recordType, "mxItem:c", {{"kind", "Programmed"}, {"dueDate", "2024-13-99x"}}));
    EXPECT_EQ(item.category(), MxCategory::other);
    EXPECT_EQ(item.kind(), "expiry");
    // An unrecognised level falls back to minor. Capabilities are trimmed, and blank or non-text
    // elements are left out.
    const MxSite site(f.put(MxSite::recordType, "mxSite:a", {{"name", "b hangar"}, {"level", "Major"}, {"capabilities", JsonArray{" Engines ", " ", 4, "Paint"}}}));
    EXPECT_EQ(site.level(), "minor");
    EXPECT_EQ(site.capabilities(), (QStringList{"Engines", "Paint"}));
    f.put(MxSite::recordType, "mxSite:b", {{"name", "A field"}});
    // This site was added last and has the later id, so coming first shows that the list is
    // ordered by name.
    EXPECT_EQ(MaintenancePlanLookups::mxSites(f.store).first().id(), "mxSite:b");

    // The two items differ only in done, so the flag passed to mxItems alone decides which one is
    // returned.
    f.put(MxItem::recordType, "mxItem:done", {{"helicopterId", "h1"}, {"done", true}, {"kind", "programmed"}});
    f.put(MxItem::recordType, "mxItem:open", {{"helicopterId", "h1"}, {"kind", "programmed"}});
    MaintenancePlanLookups::MxItemsOptions options;
    options.helicopterId = "h1";
    options.kind = "programmed";
    ASSERT_EQ(MaintenancePlanLookups::mxItems(f.store, false, options).size(), 1);
    EXPECT_EQ(MaintenancePlanLookups::mxItems(f.store, true, options).first().id(), "mxItem:done");
}

TEST(MxReleaseTest, DefectsOfTheDayAndTheSignature)
{
    EntityFixture f;
    // Gives a local hour in May 2024 as a stored UTC text, because the day a defect was closed is
    // judged in local time.
    const auto at = [](int day, int hour) {
        return toJson(QDateTime(QDate(2024, 5, day), QTime(hour, 0), localZone()).toUTC().toString(Qt::ISODateWithMs));
    };
    f.put("defect", "defect:open", {{"machineId", "h1"}, {"status", "open"}, {"description", "Light out"}, {"ata", "33"}, {"reportedAt", at(9, 9)}});
    f.put("defect", "defect:closedToday", {{"machineId", "h1"}, {"status", "closed"}, {"description", "Seat belt"}, {"reportedAt", at(9, 10)}, {"closedAt", at(10, 8)}});
    f.put("defect", "defect:closedYesterday", {{"machineId", "h1"}, {"status", "closed"}, {"description", "Mirror"}, {"reportedAt", at(9, 11)}, {"closedAt", at(9, 12)}});
    f.put("defect", "defect:undated", {{"machineId", "h1"}, {"status", "closed"}, {"description", "Old"}});
    // A release for 10 May lists what is still open and what was solved that day. A defect closed
    // the day before is left out, and so is one closed without a time, since its day cannot be
    // told.
    const auto defects = MaintenancePlanLookups::releaseDefects(f.store, "h1", "2024-05-10");
    EXPECT_EQ(defects, (QList<MxReleaseDefect>{{"defect:closedToday", "Seat belt", true}, {"defect:open", "ATA 33: Light out", false}}));

    // The authorisation is valid from taken to expires. The second person's ran out one day before
    // the release, the third has none.
    const Person tech(f.put("user", "u-tech", {{"formName", "T. Tech"},
                                               {"skill.ca", JsonObject{{"taken", "2023-01-01"}, {"expires", "2024-06-01"}, {"code", "CA-77"}}}}));
    const Person lapsed(f.put("user", "u-old", {{"skill.ca", JsonObject{{"taken", "2020-01-01"}, {"expires", "2024-05-09"}, {"code", "CA-1"}}}}));
    const Person none(f.put("user", "u-none", {}));
    // An empty text means the person may sign; anything else is the reason shown for the refusal.
    EXPECT_EQ(MxRelease::signRefusal(tech, "2024-05-10"), "");
    EXPECT_EQ(MxRelease::signRefusal(tech, "2022-12-31"),
              "No certifying staff authorisation valid on 31/12/2022: the release cannot be signed.");
    EXPECT_NE(MxRelease::signRefusal(lapsed, "2024-05-10"), "");
    EXPECT_NE(MxRelease::signRefusal(none, "2024-05-10"), "");
    // An authorisation its holder wrote is no authorisation: someone else must grant it.
    f.store.setAuthor(QStringLiteral("u-self"));
    const Person self(f.put("user", "u-self", {{"skill.ca", JsonObject{{"taken", "2023-01-01"}, {"expires", "2024-06-01"}, {"code", "CA-5"}}}}));
    // Back to the store's default author, so the records written below do not count as written by
    // this person.
    f.store.setAuthor(std::nullopt);
    EXPECT_EQ(MxRelease::signRefusal(self, "2024-05-10"),
              "Your certifying staff authorisation was not granted by the office: the release cannot be signed.");

    const QDateTime now(QDate(2024, 5, 10), QTime(7, 5), localZone());
    // The id is built from machine and day, so signing again on the same day writes to the same
    // record.
    const QString id = MxRelease::idFor("h1", "2024-05-10");
    EXPECT_EQ(id, "mxRelease:h1:2024-05-10");
    // sign only returns the changes; the patch stores them. The blank note is not stored at all,
    // which the check for "notes" below relies on.
    f.store.patch(MxRelease::recordType, id, MxRelease::sign(tech, "2024-05-10", defects, "h1", QStringLiteral("  "), now));
    const auto release = MaintenancePlanLookups::mxRelease(f.store, "h1", "2024-05-10");
    ASSERT_TRUE(release);
    EXPECT_TRUE(release->isSigned());
    EXPECT_EQ(release->time(), "07:05");
    EXPECT_EQ(release->caCode(), "CA-77");
    EXPECT_EQ(release->signedByName(), "T. Tech");
    // The defects are kept within the release itself, so they must come back in the same order and
    // with the same solved flags.
    EXPECT_EQ(release->defects(), defects);
    EXPECT_FALSE(f.store.get(id)->has("notes"));
    EXPECT_FALSE(MaintenancePlanLookups::mxRelease(f.store, "", "2024-05-10"));

    // Removing leaves a record behind under the id: the lookup no longer returns it, and read
    // directly it does not count as signed.
    f.store.remove(MxRelease::recordType, id);
    EXPECT_FALSE(MaintenancePlanLookups::mxRelease(f.store, "h1", "2024-05-10"));
    EXPECT_FALSE(MxRelease(*f.store.get(id)).isSigned());

    // A list element that is no object is skipped, and a defect without a solved flag reads as not
    // solved.
    f.put(MxRelease::recordType, "mxRelease:h2:2024-05-10", {{"defects", JsonArray{"x", JsonObject{{"id", "d"}, {"text", "t"}}}}});
    EXPECT_EQ(MxRelease(*f.store.get("mxRelease:h2:2024-05-10")).defects(), (QList<MxReleaseDefect>{{"d", "t", false}}));
}
