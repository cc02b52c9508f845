/*
 * Checks the statistics worked out from duties, their flight forms and legs, fuel uplifts and
 * crew. A test fills its own fixture's store with records, calls FlightStats::compute for a period
 * and sometimes a filter, and compares the result with sums done by hand or counted while the data
 * was generated. Legs hang on a form and forms on a duty, so a leg takes its date, activity and
 * crew from the duty but its helicopter from the form when that names one. A result reflects the
 * store at the time of the call, so a later change needs a new compute. The period arithmetic is
 * tested first without records, and the rule on who may see the report comes last.
 */
#include "operations/flight_stats.h"
#include "line/leg_auto.h"
#include "support/line_fixture.h"
#include "support/flight_plan_fixture.h"
#include "support/rights_fixture.h"
#include "util/dates.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Takes the bounds as plain text and checks nothing, so tests can also build backwards or
// unreadable periods. The name stays unset.
StatsPeriod statsRange(const QString& from, const QString& to) { return {from, to, std::nullopt}; }

// Its 31 days are few enough for day buckets, so in the tests below timeline[n] is the day n + 1:
// timeline[9] is 10 March and timeline[30] the 31st.
const StatsPeriod march2026 = statsRange("2026-03-01", "2026-03-31");

// Two bases with one activity each, two helicopters, four people.
struct StatsFixture : FlightPlanFixture {
    // Many expected values rest on these records. A duty gets its base through its activity, a1
    // leading to b1 and a2 to b2, and the second and third helicopter arguments come back as the
    // label and sub of its bucket.
    StatsFixture()
    {
        put("base", "b1", {{"name", "North"}});
        put("base", "b2", {{"name", "South"}});
        // The blanks and lower case are deliberate test data: the kind must come out as HEMS, and
        // so fall together with an activity named "HEMS".
        put("activity", "a1", {{"name", " hems "}, {"baseId", "b1"}});
        put("activity", "a2", {{"name", "Line"}, {"baseId", "b2"}});
        helicopter("h1", "I-AAAA", "A1");
        helicopter("h2", "I-BBBB", "B2");
        person("anna", "Anna", "Rossi");
        person("bruno", "Bruno", "Bianchi");
        person("carla", "Carla", "Verdi");
    }

    // Stores a duty with its activity and helicopter merged into the extra fields; an activityId
    // or a non-empty helicopterId given here replaces the same key in extra. Without a crew
    // argument anna is the commander, so tests that count people by name pass their own crew.
    void dutyOf(const QString& id, const QString& date, const QString& activityId, const QString& helicopterId,
                std::vector<std::pair<CrewRole, QString>> crew = {{CrewRole::commander, "anna"}}, JsonObject extra = {})
    {
        extra["activityId"] = toJson(activityId);
        // An empty id leaves the key out of the record altogether, which is how a test gets a duty
        // that names no helicopter.
        if (!helicopterId.isEmpty()) extra["helicopterId"] = toJson(helicopterId);
        duty(id, date, std::move(crew), extra);
    }
};

} // namespace

TEST(StatsPeriodTest, LabelDaysAndContains)
{
    EXPECT_EQ(march2026.label(), "01/03/2026 - 31/03/2026");
    EXPECT_EQ(statsRange("2026-03-05", "2026-03-05").label(), "05/03/2026");
    EXPECT_EQ(march2026.days(), 31);
    EXPECT_EQ(statsRange("2026-03-05", "2026-03-05").days(), 1);
    // Both ends count, so the result is the difference plus one: the 5th to the 5th gives 0 + 1 =
    // 1, and the 5th back to the 3rd gives -2 + 1 = -1. Zero is left for a bound that can't be
    // read as a date.
    EXPECT_EQ(statsRange("2026-03-05", "2026-03-03").days(), -1);
    EXPECT_EQ(statsRange("March", "2026-03-03").days(), 0);

    EXPECT_TRUE(march2026.contains("2026-03-31")) << "the last day is inside";
    EXPECT_TRUE(march2026.contains("2026-03-01"));
    // The bounds are compared as text. The longer string sorts after "2026-03-31", so a value with
    // a time on it drops out on the last day even though its day belongs to the period.
    EXPECT_FALSE(march2026.contains("2026-03-31T10:00")) << "sorts after the bound";
    EXPECT_FALSE(march2026.contains("2026-02-28"));
    EXPECT_FALSE(march2026.contains(""));

    // The parentheses around the braced value are needed: without them the macro would split its
    // arguments at the commas inside the braces.
    EXPECT_EQ(march2026, (StatsPeriod{"2026-03-01", "2026-03-31", QStringLiteral("This month")})) << "name not compared";
}

TEST(StatsPeriodTest, PresetsRollOverTheYear)
{
    struct Case {
        QDate today;
        QStringList expected; // from..to of the four presets
    };
    // The dates sit where month arithmetic breaks easily. From 1 January last month lies in the
    // year before; from 31 March it is February, which has no 31st and in 2024 ends on the 29th;
    // on 31 December the last twelve months equal the calendar year. The current month is the last
    // of the twelve and runs to its end, so 15 March 2026 gives April 2025 to 31 March 2026.
    const Case cases[] = {
        {QDate(2026, 3, 15),
         {"2026-03-01..2026-03-31", "2026-02-01..2026-02-28", "2026-01-01..2026-12-31", "2025-04-01..2026-03-31"}},
        {QDate(2026, 1, 1),
         {"2026-01-01..2026-01-31", "2025-12-01..2025-12-31", "2026-01-01..2026-12-31", "2025-02-01..2026-01-31"}},
        {QDate(2024, 3, 31),
         {"2024-03-01..2024-03-31", "2024-02-01..2024-02-29", "2024-01-01..2024-12-31", "2023-04-01..2024-03-31"}},
        {QDate(2025, 12, 31),
         {"2025-12-01..2025-12-31", "2025-11-01..2025-11-30", "2025-01-01..2025-12-31", "2025-01-01..2025-12-31"}},
    };
    for (const Case& c : cases) {
        const QList<StatsPeriod> presets = StatsPeriod::presets(c.today);
        QStringList got;
        for (const StatsPeriod& p : presets) got.append(p.from + ".." + p.to);
        EXPECT_EQ(got, c.expected) << c.today.toString(Qt::ISODate).toStdString();
        QStringList names;
        // A preset without a name shows up as "-" in the failed comparison instead of reading an
        // empty optional.
        for (const StatsPeriod& p : presets) names.append(p.name.value_or("-"));
        EXPECT_EQ(names, (QStringList{"This month", "Last month", "This year", "Last 12 months"}));
    }
    // Only the number is checked, since the dates depend on the day the test runs.
    EXPECT_EQ(StatsPeriod::presets().size(), 4) << "from the local date";
}

TEST(FlightStatsTest, StepFollowsThePeriodLength)
{
    // The store stays empty: step and buckets follow from the period alone, and days without
    // flights still get their bucket.
    EntityFixture f;
    // The rows stand on both sides of each limit: up to 45 days go by day, 46 to 200 by week, from
    // 201 by month. Weeks run Monday to Sunday, so 1 January to 15 February 2026 touches the weeks
    // from 29 December to 9 February, seven in all. The century has 1200 months, of which 400
    // buckets remain. A backwards or unreadable period falls back to day steps with no buckets.
    const struct {
        StatsPeriod period;
        StatsStep step;
        qsizetype buckets;
    } cases[] = {
        {statsRange("2026-01-01", "2026-02-14"), StatsStep::day, 45},
        {statsRange("2026-01-01", "2026-02-15"), StatsStep::week, 7},   // 46 days from a Thursday
        {statsRange("2026-01-01", "2026-07-19"), StatsStep::week, 29},  // 200 days
        {statsRange("2026-01-01", "2026-07-20"), StatsStep::month, 7},  // 201 days
        {statsRange("2026-03-05", "2026-03-01"), StatsStep::day, 0},    // backwards
        {statsRange("soon", "later"), StatsStep::day, 0},
        {statsRange("1900-01-01", "1999-12-31"), StatsStep::month, 400}, // capped
    };
    for (const auto& c : cases) {
        const FlightStats s = FlightStats::compute(f.store, c.period);
        EXPECT_EQ(s.step, c.step) << c.period.from.toStdString() << " " << c.period.to.toStdString();
        EXPECT_EQ(s.timeline.size(), c.buckets) << c.period.from.toStdString() << " " << c.period.to.toStdString();
    }
    for (const StatsPeriod& p : StatsPeriod::presets(QDate(2026, 3, 15))) {
        // A month has at most 31 days and stays under the day limit, while a year is well past 200
        // and goes by month.
        const StatsStep expected = p.name == "This month" || p.name == "Last month" ? StatsStep::day : StatsStep::month;
        EXPECT_EQ(FlightStats::compute(f.store, p).step, expected) << p.name->toStdString();
    }
}

TEST(FlightStatsTest, TimelineKeysAndLabels)
{
    EntityFixture f;
    // 2026 has no 29 February, so the four days are the 27th, 28th, 1st and 2nd, and index 2 is 1
    // March. Its label is the day without a leading zero.
    const FlightStats days = FlightStats::compute(f.store, statsRange("2026-02-27", "2026-03-02"));
    ASSERT_EQ(days.timeline.size(), 4);
    EXPECT_EQ(days.timeline[0].key, "2026-02-27");
    EXPECT_EQ(days.timeline[2].label, "1");
    EXPECT_EQ(days.timeline[2].sub, "Mar");

    // 1 Jan 2026 is a Thursday: the first week bucket starts on Monday 29 December 2025.
    const FlightStats weeks = FlightStats::compute(f.store, statsRange("2026-01-01", "2026-03-01"));
    ASSERT_EQ(weeks.step, StatsStep::week);
    // A bucket's key can lie before the period's first day, because the week is taken from its
    // Monday. Code that matches keys to the period must allow for that.
    EXPECT_EQ(weeks.timeline.first().key, "2025-12-29");
    EXPECT_EQ(weeks.timeline.first().label, "29 Dec");
    EXPECT_EQ(weeks.timeline.first().sub, "week");
    EXPECT_EQ(weeks.timeline.last().key, "2026-02-23") << "Sunday 1 March belongs to the week of the 23rd";
    // bucketKey turns a date into the key of its bucket with the step of this result: Sunday 4
    // January goes back six days to 29 December, Monday the 5th stays. Text that is no date comes
    // back unchanged.
    EXPECT_EQ(weeks.bucketKey("2026-01-04"), "2025-12-29") << "Sunday";
    EXPECT_EQ(weeks.bucketKey("2026-01-05"), "2026-01-05") << "Monday";
    EXPECT_EQ(weeks.bucketKey("someday"), "someday");

    // The half month at the start still gets a bucket: November and December 2025 plus twelve
    // months of 2026 make 14. November and December occur twice, and only the year in sub and key
    // tells them apart.
    const FlightStats months = FlightStats::compute(f.store, statsRange("2025-11-15", "2026-12-31"));
    ASSERT_EQ(months.step, StatsStep::month);
    EXPECT_EQ(months.timeline.first().key, "2025-11");
    EXPECT_EQ(months.timeline.first().label, "Nov");
    EXPECT_EQ(months.timeline.first().sub, "2025");
    EXPECT_EQ(months.timeline.size(), 14);
}

// A year of a fleet's flights, generated here; the sums are counted again from what was
// generated, not from the store.
TEST(FlightStatsTest, AYearOfFlightsAddsUpTheSameCountedAnotherWay)
{
    StatsFixture f;
    // The fixed seed gives the same year on each run. The values depend on the order of the draws,
    // so adding or moving a call to bounded changes the data that follows it.
    QRandomGenerator rnd(40);
    const QString heli[] = {"h1", "h2"};
    const QString act[] = {"a1", "a2"};
    int legs = 0, flightMinutes = 0, blockMinutes = 0, landings = 0, pax = 0, flights = 0, nightLegs = 0;
    int h1Minutes = 0, b2Legs = 0, dutiesFlown = 0, incomplete = 0;
    QList<int> hours(24, 0);
    QMap<QString, int> monthLegs;
    int dutyNo = 0;
    for (QDate day(2025, 1, 1); day.year() == 2025; day = day.addDays(1)) {
        for (int a = 0; a < 2; ++a) {
            // dutyNo ends at 730, two duties on each of 365 days, and counts those without forms
            // or complete legs too, as the duties figure does.
            const QString dutyId = QString("d%1").arg(++dutyNo);
            const bool nightShift = rnd.bounded(5) == 0;
            f.dutyOf(dutyId, isoDate(day), act[a], heli[a], {{CrewRole::commander, a ? "bruno" : "anna"}},
                     {{"shift", nightShift ? "night" : "day"}});
            const int forms = rnd.bounded(3);
            // Set only by a leg with its take-off time, so a duty whose forms hold nothing but
            // incomplete legs does not count as flown.
            bool flown = false;
            for (int k = 0; k < forms; ++k) {
                const QString formId = dutyId + "f" + QString::number(k);
                // Some flights on the other helicopter.
                const QString heliId = rnd.bounded(4) == 0 ? heli[1 - a] : heli[a];
                // The form's helicopter wins over the one named by the duty, so the minutes for h1
                // are counted by heliId and not by heli[a].
                f.flight(formId, dutyId, isoDate(day) + "T08:00:00Z", {{"helicopterId", toJson(heliId)}});
                ++flights;
                const int n = 1 + rnd.bounded(3);
                for (int l = 0; l < n; ++l) {
                    // Legs may run past midnight. With a start at 1430 minutes and a taxi of 10,
                    // take-off falls on minute 1440, which hm writes as 00:00 and the hour count
                    // below puts in hour 0.
                    const int start = rnd.bounded(24 * 60);
                    const int taxi = 1 + rnd.bounded(10), air = 5 + rnd.bounded(90), taxi2 = 1 + rnd.bounded(10);
                    auto hm = [](int m) {
                        m %= 1440;
                        return QString("%1:%2").arg(m / 60, 2, 10, QChar('0')).arg(m % 60, 2, 10, QChar('0'));
                    };
                    // The arrays own the text that constData points to, so they must live until
                    // the call to leg is done.
                    const QByteArray t[4] = {hm(start).toLatin1(), hm(start + taxi).toLatin1(),
                                             hm(start + taxi + air).toLatin1(),
                                             hm(start + taxi + air + taxi2).toLatin1()};
                    const bool missing = rnd.bounded(20) == 0;
                    const int ld = 1 + rnd.bounded(3), p = rnd.bounded(5);
                    const bool nightFlag = rnd.bounded(6) == 0;
                    f.leg(formId + "l" + QString::number(l), formId, dutyId, l,
                          {t[0].constData(), missing ? "" : t[1].constData(), t[2].constData(), t[3].constData()},
                          {{"landings", ld}, {"paxA", p}, {"night", nightFlag}, {"to", "LIRF"}});
                    // An incomplete leg adds to this one count and to no other sum, though its
                    // form has already been counted in flights.
                    if (missing) {
                        ++incomplete;
                        continue;
                    }
                    flown = true;
                    ++legs;
                    flightMinutes += air;
                    blockMinutes += taxi + air + taxi2;
                    landings += ld;
                    pax += p;
                    // Either the leg's own flag or the shift of its duty makes it a night leg, and
                    // one with both counts once.
                    if (nightFlag || nightShift) ++nightLegs;
                    if (heliId == "h1") h1Minutes += air;
                    if (a == 1) ++b2Legs;
                    ++hours[((start + taxi) % 1440) / 60];
                    // The month is that of the duty's date, also for a leg that takes off after
                    // midnight.
                    ++monthLegs[isoDate(day).left(7)];
                }
            }
            if (flown) ++dutiesFlown;
        }
    }
    // Outside the year.
    f.dutyOf("late", "2026-01-01", "a1", "h1");
    f.flight("latef", "late", "2026-01-01T08:00:00Z");
    f.leg("latel", "latef", "late", 0);

    const FlightStats s = FlightStats::compute(f.store, statsRange("2025-01-01", "2025-12-31"));
    EXPECT_EQ(s.duties, dutyNo);
    EXPECT_EQ(s.dutiesFlown, dutiesFlown);
    EXPECT_EQ(s.incompleteLegs, incomplete);
    EXPECT_EQ(s.total.legs, legs);
    EXPECT_EQ(s.facts.size(), legs);
    EXPECT_EQ(s.total.flightMinutes, flightMinutes);
    EXPECT_EQ(s.total.blockMinutes, blockMinutes);
    EXPECT_EQ(s.total.landings, landings);
    EXPECT_EQ(s.total.pax, pax);
    // Only an upper bound: a form whose legs all lack a take-off is in the generated count but not
    // in the set of flights.
    EXPECT_LE(s.total.flights.size(), flights);
    EXPECT_EQ(s.nightLegs, nightLegs);
    EXPECT_EQ(s.takeoffHours, hours);
    // find gives a pointer that tests as false when the key is missing, so the ASSERT has to come
    // before the lines that read through it.
    ASSERT_TRUE(s.byHelicopter.find("h1"));
    EXPECT_EQ(s.byHelicopter.find("h1")->flightMinutes, h1Minutes);
    ASSERT_TRUE(s.byBase.find("b2"));
    EXPECT_EQ(s.byBase.find("b2")->legs, b2Legs);
    EXPECT_EQ(s.byBase.find("b2")->label, "South");
    EXPECT_EQ(*s.destinations.find("LIRF"), legs);
    ASSERT_EQ(s.timeline.size(), 12);
    // The value call gives 0 for a month that has no legs in the map, matching an empty bucket.
    for (const StatsBucket& month : s.timeline) EXPECT_EQ(month.legs, monthLegs.value(month.key)) << month.key.toStdString();

    // The same minutes are cut by activity, by person and by kind, and each cut must add up to the
    // total. For people this holds only with one crew slot filled per duty: a second one would
    // count the leg's minutes again.
    int split = 0, perPerson = 0, perKind = 0;
    for (const auto& [key, bucket] : s.byActivity) split += bucket.flightMinutes;
    for (const PersonStats& p : s.people()) perPerson += p.flightMinutes;
    for (const auto& [key, minutes] : s.total.minutesByKind) perKind += minutes;
    EXPECT_EQ(split, flightMinutes);
    EXPECT_EQ(perPerson, flightMinutes) << "one commander per duty";
    EXPECT_EQ(perKind, flightMinutes);
    EXPECT_TRUE(s.byKind.find("HEMS")) << "trimmed and upper-cased";
}

TEST(FlightStatsTest, LegsCountOnlyWithAllFourTimes)
{
    StatsFixture f;
    f.dutyOf("d1", "2026-03-10", "a1", "h1");
    f.flight("f1", "d1", "2026-03-10T08:00:00Z");
    // Times past midnight wrap into the next day: block is 23:50 to 00:20, 30 minutes, and flight
    // 23:55 to 00:15, 20 minutes. The hour of take-off stays 23.
    f.leg("l1", "f1", "d1", 0, {"23:50", "23:55", "00:15", "00:20"}, {{"to", "  lirf "}, {"paxA", 2}, {"paxC", 1}});
    f.leg("l2", "f1", "d1", 1, {"10:00", "", "10:40", "10:45"}, {{"to", "LIMC"}});
    f.leg("l3", "f1", "d1", 2, {"10:00", "10:05", "10:40", "25:00"}, {{"to", "LIMC"}});
    // Blank text as destination keeps the leg in the totals and leaves it out of the destinations
    // only.
    f.leg("l4", "f1", "d1", 3, {"11:00", "11:05", "11:40", "11:45"}, {{"to", "  "}});
    // A deleted leg and a leg of a form that is no OFP do not count at all.
    f.put("form", "notofp", {{"formType", "checklist"}, {"dutyId", "d1"}});
    // This leg and the next have complete times, so they would show up as further facts if the
    // form type or the deleted mark were ignored.
    f.leg("l5", "notofp", "d1", 0);
    f.leg("l6", "f1", "d1", 4, {"12:00", "12:05", "12:40", "12:45"}, {{"_deleted", true}});

    const FlightStats s = FlightStats::compute(f.store, march2026);
    EXPECT_EQ(s.incompleteLegs, 2) << "missing take-off, unreadable block-on";
    ASSERT_EQ(s.facts.size(), 2);
    EXPECT_EQ(s.facts[0].blockMinutes(), 30) << "over midnight";
    EXPECT_EQ(s.facts[0].flightMinutes(), 20);
    EXPECT_EQ(s.facts[0].takeoffHour(), 23);
    EXPECT_EQ(s.facts[0].pax, 3);
    EXPECT_EQ(s.total.blockMinutes, 30 + 45);
    // Neither counted leg has a landings field, so each gives one.
    EXPECT_EQ(s.total.landings, 2) << "1 when absent";
    EXPECT_EQ(s.destinations.size(), 1);
    EXPECT_EQ(*s.destinations.find("LIRF"), 1) << "trimmed, upper-cased; blank not counted";
    EXPECT_EQ(s.takeoffHours[23], 1);
    EXPECT_EQ(s.takeoffHours[11], 1);
    EXPECT_EQ(s.total.flights, QSet<QString>{"f1"});
    // 20 and 35 flight minutes make 55, and 27.5 is rounded to 28.
    EXPECT_EQ(s.averageLegMinutes(), 28) << "55 minutes over 2 legs, half rounds up";
}

TEST(FlightStatsTest, DutiesWithoutFlightsAndNightShifts)
{
    StatsFixture f;
    f.dutyOf("d1", "2026-03-31", "a1", "h1", {{CrewRole::commander, "anna"}}, {{"shift", "night"}});
    f.flight("f1", "d1", "2026-03-31T20:00:00Z");
    f.leg("l1", "f1", "d1", 0);
    // Has no form, so it counts as a duty and puts bruno among the crew, but not as flown.
    f.dutyOf("d2", "2026-03-02", "a2", "h2", {{CrewRole::commander, "bruno"}});
    f.dutyOf("d3", "2026-04-01", "a1", "h1");
    f.dutyOf("d4", "2026-03-31T10:00", "a1", "h1");

    const FlightStats s = FlightStats::compute(f.store, march2026);
    EXPECT_EQ(s.duties, 2) << "the next day and a date with a time after it lie outside";
    EXPECT_EQ(s.dutiesFlown, 1);
    EXPECT_EQ(s.nightShifts, 1);
    EXPECT_EQ(s.nightLegs, 1) << "night because of the shift, without the leg's flag";
    // A leg given no times by the test gets the fixture's default ones, which come to 40 minutes
    // in the air.
    EXPECT_EQ(s.nightMinutes, 40);
    const PersonStats* bruno = s.crew.find("bruno");
    ASSERT_TRUE(bruno);
    EXPECT_EQ(bruno->dutyIds, QSet<QString>{"d2"});
    EXPECT_TRUE(bruno->flownDutyIds.isEmpty());
    EXPECT_EQ(s.crew.find("anna")->nightMinutes, 40);
    EXPECT_EQ(s.timeline[30].legs, 1) << "the last day's bucket";
}

TEST(FlightStatsTest, Filters)
{
    StatsFixture f;
    // Flown on h2 while the duty names h1.
    f.dutyOf("d1", "2026-03-10", "a1", "h1");
    f.flight("f1", "d1", "2026-03-10T08:00:00Z", {{"helicopterId", "h2"}});
    f.leg("l1", "f1", "d1", 0);
    f.dutyOf("d2", "2026-03-11", "a1", "h1");
    f.flight("f2", "d2", "2026-03-11T08:00:00Z");
    f.leg("l2", "f2", "d2", 0);
    // Flown on h1 while the duty names h2.
    f.dutyOf("d3", "2026-03-12", "a2", "h2");
    f.flight("f3", "d3", "2026-03-12T08:00:00Z", {{"helicopterId", "h1"}});
    f.leg("l3", "f3", "d3", 0);
    // No activity: its own base counts.
    f.dutyOf("d4", "2026-03-13", "", "", {{CrewRole::commander, "carla"}}, {{"baseId", "b2"}});
    // Mass is kg when given, otherwise litres times density. u2 has no density and comes to 80 kg,
    // so 0.8 is used; u3 gives 100 x 0.75 = 75. u4 has neither and is not an uplift. The day is
    // the local one: u6 is still 28 February in UTC, yet falls in March.
    f.put("fuel", "u1", {{"at", "2026-03-10T09:00:00Z"}, {"helicopterId", "h1"}, {"baseId", "b1"}, {"kg", 300}});
    f.put("fuel", "u2", {{"at", "2026-03-11T09:00:00Z"}, {"helicopterId", "h2"}, {"baseId", "b2"}, {"liters", 100}});
    f.put("fuel", "u3", {{"at", "2026-03-11T09:00:00Z"}, {"helicopterId", "h2"}, {"liters", 100}, {"density", 0.75}});
    f.put("fuel", "u4", {{"at", "2026-03-11T09:00:00Z"}, {"helicopterId", "h2"}}); // no mass
    f.put("fuel", "u5", {{"at", "2026-03-31T23:30:00Z"}, {"kg", 50}});              // 1 April local
    f.put("fuel", "u6", {{"at", "2026-03-01T00:30:00+01:00"}, {"kg", 10}});          // no helicopter

    struct Case {
        const char* what;
        StatsFilter filter;
        QStringList dutyIds; // flown or counted duties, sorted
        int duties;
        int legs;
        double fuelKg;
        int uplifts;
    };
    // The duties figure includes those without counted legs, while the ids are only of duties with
    // legs. Under h1, d2 and d3 flew on it and d1 merely names it: three duties, two ids. Under
    // b2, d3 comes in through its activity and d4 through its own base. Uplifts carry no activity,
    // so a filter on activity leaves no fuel.
    const Case cases[] = {
        {"any", {}, {"d1", "d2", "d3"}, 4, 3, 300 + 80 + 75 + 10, 4},
        // d1 names h1 and stays without legs; d4 names none.
        {"helicopter h1", {.helicopterId = "h1"}, {"d2", "d3"}, 3, 2, 300, 1},
        // d2 flew h1 and names h1: left out entirely.
        {"helicopter h2", {.helicopterId = "h2"}, {"d1"}, 2, 1, 155, 2},
        {"base b2", {.baseId = "b2"}, {"d3"}, 2, 1, 80, 1},
        {"activity a1", {.activityId = "a1"}, {"d1", "d2"}, 2, 2, 0, 0},
        {"activity none", {.activityId = ""}, {}, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const FlightStats s = FlightStats::compute(f.store, march2026, c.filter);
        QStringList ids = s.total.dutyIds.values();
        // A QSet has no fixed order, so the ids are sorted before they are compared with a list.
        ids.sort();
        EXPECT_EQ(ids, c.dutyIds) << c.what;
        EXPECT_EQ(s.duties, c.duties) << c.what;
        EXPECT_EQ(s.total.legs, c.legs) << c.what;
        EXPECT_DOUBLE_EQ(s.fuelKg, c.fuelKg) << c.what;
        EXPECT_EQ(s.uplifts, c.uplifts) << c.what;
    }
    const FlightStats all = FlightStats::compute(f.store, march2026);
    // u2 and u3 together, 80 + 75. Fuel without a helicopter is kept under an entry of its own, so
    // no mass is lost from the split.
    EXPECT_DOUBLE_EQ(*all.fuelByHelicopter.find("h2"), 155);
    EXPECT_DOUBLE_EQ(*all.fuelByHelicopter.find(""), 10);
    EXPECT_EQ(all.byHelicopter.find("h2")->label, "I-BBBB");
    EXPECT_EQ(all.byHelicopter.find("h2")->sub, "B2");
    EXPECT_EQ(all.byActivity.find("a1")->sub, "North");
    EXPECT_TRUE(all.crew.find("carla")) << "a duty without flights still counts its crew";
}

// One duty flown on h1, then h2, then h1 again: each helicopter counts the duty once.
TEST(FlightStatsTest, ADutyFlownOnTwoHelicoptersCountsInBoth)
{
    StatsFixture f;
    f.dutyOf("d1", "2026-03-10", "a1", "h1");
    // Coming back to h1 after h2 shows that a bucket doesn't take the duty a second time when
    // another helicopter's legs lie in between.
    const char* helicopters[] = {"h1", "h2", "h1"};
    for (int k = 0; k < 3; ++k) {
        const QString flight = QString("f%1").arg(k);
        f.flight(flight, "d1", "2026-03-10T08:00:00Z", {{"helicopterId", helicopters[k]}});
        f.leg(flight + "a", flight, "d1", 0);
        f.leg(flight + "b", flight, "d1", 1);
    }
    const FlightStats s = FlightStats::compute(f.store, march2026);
    ASSERT_TRUE(s.byHelicopter.find("h1") && s.byHelicopter.find("h2"));
    EXPECT_EQ(s.byHelicopter.find("h1")->dutyIds, QSet<QString>{"d1"});
    EXPECT_EQ(s.byHelicopter.find("h2")->dutyIds, QSet<QString>{"d1"});
    EXPECT_EQ(s.byHelicopter.find("h1")->flights, (QSet<QString>{"f0", "f2"}));
    EXPECT_EQ(s.byHelicopter.find("h2")->flights, QSet<QString>{"f1"});
    // Two forms on h1 with two legs each. Legs add up one by one, whereas duties and flights are
    // sets of ids, so the duty appears once here and once in the total.
    EXPECT_EQ(s.byHelicopter.find("h1")->legs, 4);
    EXPECT_EQ(s.total.dutyIds, QSet<QString>{"d1"});
    EXPECT_EQ(s.total.flights.size(), 3);
}

TEST(FlightStatsTest, EachBucketHoldsTheFlightsAndDutiesOfItsOwnLegs)
{
    StatsFixture f;
    f.dutyOf("d2", "2026-03-11", "a2", "h2");
    f.flight("f2", "d2", "2026-03-11T08:00:00Z");
    f.leg("f2a", "f2", "d2", 0);
    f.dutyOf("d1", "2026-03-10", "a1", "h1");
    for (const char* flight : {"f1a", "f1b"}) {
        f.flight(flight, "d1", "2026-03-10T08:00:00Z");
        f.leg(QString(flight) + "1", flight, "d1", 0);
        f.leg(QString(flight) + "2", flight, "d1", 1);
    }
    // Of the kind of a1, at the base of a2.
    f.put("activity", "a3", {{"name", "HEMS"}, {"baseId", "b2"}});
    f.dutyOf("d3", "2026-03-10", "a3", "h1");
    // The duty names h1 but the form h2, so f3 and d3 belong in the bucket of h2 and must not turn
    // up in that of h1.
    f.flight("f3", "d3", "2026-03-10T09:00:00Z", {{"helicopterId", "h2"}});
    f.leg("f3a", "f3", "d3", 0);
    // A duty without legs and one just outside the period join no bucket.
    f.dutyOf("d4", "2026-03-10", "a2", "h2");
    f.dutyOf("d5", "2026-04-01", "a1", "h1");
    f.flight("f5", "d5", "2026-04-01T08:00:00Z");
    f.leg("f5a", "f5", "d5", 0);

    const FlightStats s = FlightStats::compute(f.store, march2026);
    // The kind groups a1 and a3 by their cleaned name although their bases differ, so d1 and d3
    // meet in the kind and on 10 March but in no single base or activity.
    const QSet<QString> hems{"d1", "d3"}, hemsFlights{"f1a", "f1b", "f3"};
    // The pointers lead into s, which must stay unchanged while the cases are in use. One that
    // find did not fill is caught by the ASSERT in the loop before it is read.
    struct Case {
        const char* what;
        const StatsBucket* bucket;
        QSet<QString> duties;
        QSet<QString> flights;
    } cases[] = {
        {"all", &s.total, {"d1", "d2", "d3"}, {"f1a", "f1b", "f2", "f3"}},
        {"base b1", s.byBase.find("b1"), {"d1"}, {"f1a", "f1b"}},
        {"base b2", s.byBase.find("b2"), {"d2", "d3"}, {"f2", "f3"}},
        {"activity a1", s.byActivity.find("a1"), {"d1"}, {"f1a", "f1b"}},
        {"activity a2", s.byActivity.find("a2"), {"d2"}, {"f2"}},
        {"activity a3", s.byActivity.find("a3"), {"d3"}, {"f3"}},
        {"kind HEMS", s.byKind.find("HEMS"), hems, hemsFlights},
        {"kind LINE", s.byKind.find("LINE"), {"d2"}, {"f2"}},
        {"helicopter h1", s.byHelicopter.find("h1"), {"d1"}, {"f1a", "f1b"}},
        {"helicopter h2", s.byHelicopter.find("h2"), {"d2", "d3"}, {"f2", "f3"}},
        {"10 March", &s.timeline[9], hems, hemsFlights},
        {"11 March", &s.timeline[10], {"d2"}, {"f2"}},
        {"12 March", &s.timeline[11], {}, {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.bucket) << c.what;
        EXPECT_EQ(c.bucket->dutyIds, c.duties) << c.what;
        EXPECT_EQ(c.bucket->flights, c.flights) << c.what;
    }
    // d4 is counted here although it has no legs and so joins no bucket; d5 lies a day past the
    // end.
    EXPECT_EQ(s.duties, 4);
    EXPECT_EQ(s.byHelicopter.find("h2")->legs, 2);
}

TEST(FlightStatsTest, NoBaseNoHelicopterNoActivity)
{
    StatsFixture f;
    f.duty("d1", "2026-03-10", {});
    // This id has no record in the store. The leg still counts in the total and goes to the same
    // bucket as one without a helicopter, not to one keyed "gone".
    f.flight("f1", "d1", "2026-03-10T08:00:00Z", {{"helicopterId", "gone"}});
    f.leg("l1", "f1", "d1", 0);
    const FlightStats s = FlightStats::compute(f.store, march2026);
    ASSERT_EQ(s.total.legs, 1);
    EXPECT_EQ(s.byBase.find("")->label, "No base");
    EXPECT_EQ(s.byHelicopter.find("")->label, "No helicopter");
    EXPECT_EQ(s.byActivity.find("")->label, "No activity");
    // A duty with no activity has no name to take a kind from, and OTHER keeps the split by kind
    // complete.
    EXPECT_EQ(s.byKind.find("OTHER")->legs, 1);
}

TEST(FlightStatsTest, CrewByPersonAndRole)
{
    StatsFixture f;
    const JsonObject typed{{"name", " J. Smith "}};
    // anna holds two slots of the same duty, and the doctor and nurse are typed names instead of
    // ids of people in the store.
    f.dutyOf("d1", "2026-03-10", "a1", "h1", {{CrewRole::commander, "anna"}, {CrewRole::copilot, "anna"}},
             {{"crew.doctor", typed}, {"crew.nurse", JsonObject{{"name", "  "}}}});
    f.flight("f1", "d1", "2026-03-10T08:00:00Z");
    f.leg("l1", "f1", "d1", 0);                                          // 40 minutes
    f.leg("l2", "f1", "d1", 1, {"11:00", "11:05", "11:25", "11:30"});    // 20 minutes
    f.dutyOf("d2", "2026-03-11", "a1", "h1", {{CrewRole::commander, "bruno"}}, {{"crew.tcm", JsonObject{{"name", "j. smith"}}}});
    f.flight("f2", "d2", "2026-03-11T08:00:00Z");
    f.leg("l3", "f2", "d2", 0, {"10:00", "10:05", "11:05", "11:10"});    // 60 minutes
    f.dutyOf("d3", "2026-03-12", "a1", "h1", {{CrewRole::commander, "carla"}});
    f.flight("f3", "d3", "2026-03-12T08:00:00Z");
    f.leg("l4", "f3", "d3", 0, {"10:00", "10:05", "11:05", "11:10"});    // 60 minutes

    const FlightStats s = FlightStats::compute(f.store, march2026);
    EXPECT_EQ(s.crew.size(), 4) << "the blank typed name is skipped";
    // A typed person's key is "name:" with the name trimmed and in lower case, so " J. Smith " and
    // "j. smith" meet in one entry. The name shown keeps its capitals and loses only the outer
    // blanks.
    const PersonStats* smith = s.crew.find("name:j. smith");
    ASSERT_TRUE(smith) << "one person for the same typed name";
    EXPECT_EQ(smith->name, "J. Smith");
    EXPECT_FALSE(smith->userId);
    EXPECT_EQ(smith->dutyIds.size(), 2);
    // As doctor on d1 40 + 20 minutes, as tcm on d2 another 60.
    EXPECT_EQ(smith->flightMinutes, 120);
    EXPECT_EQ(smith->minutesByRole.at(CrewRole::doctor), 60);
    EXPECT_EQ(smith->minutesByRole.at(CrewRole::tcm), 60);

    const PersonStats* anna = s.crew.find("anna");
    ASSERT_TRUE(anna);
    EXPECT_EQ(anna->name, "Anna Rossi");
    EXPECT_EQ(anna->legs, 4) << "the duty's legs once per slot";
    // The 60 minutes of d1 count once as commander and once as copilot, so sums over people can
    // exceed the total.
    EXPECT_EQ(anna->flightMinutes, 120);
    EXPECT_EQ(anna->legsByRole.at(CrewRole::commander), 2);
    EXPECT_EQ(anna->legsByRole.at(CrewRole::copilot), 2);

    QStringList order;
    for (const PersonStats& p : s.people()) order.append(p.name);
    // 120 minutes with two duties, 120 with one, then 60 by name.
    EXPECT_EQ(order, (QStringList{"J. Smith", "Anna Rossi", "Bruno Bianchi", "Carla Verdi"}));
}

TEST(FlightStatsTest, PassengersAreThoseOfTheLegWhetherEnteredOrWorkedOut)
{
    StatsFixture f;
    // A doctor aboard every leg; one leg with counts entered, one with only a zero entered.
    f.dutyOf("d1", "2026-03-10", "a1", "h1", {{CrewRole::commander, "anna"}, {CrewRole::doctor, "carla"}});
    f.flight("f1", "d1", "2026-03-10T08:00:00Z");
    // Nothing is entered for this leg, so its passengers are worked out: the doctor counts and the
    // commander does not, which gives 1.
    f.leg("l1", "f1", "d1", 0);
    // Entered counts replace the worked out ones, so the result is 3 + 1 = 4 without the doctor.
    // In the next leg the entered zero holds in the same way and gives 0, not 1.
    f.leg("l2", "f1", "d1", 1, {"11:00", "11:05", "11:25", "11:30"}, {{"paxA", 3}, {"paxI", 1}});
    f.leg("l3", "f1", "d1", 2, {"12:00", "12:05", "12:25", "12:30"}, {{"paxC", 0}});
    // A line duty: its tasking's line flight has two booked, one of them only to the first stop.
    f.dutyOf("d2", "2026-03-11", "a2", "h2", {{CrewRole::commander, "bruno"}, {CrewRole::doctor, "carla"}});
    f.flight("f2", "d2", "2026-03-11T08:00:00Z");
    f.leg("l4", "f2", "d2", 0);
    f.leg("l5", "f2", "d2", 1, {"11:00", "11:05", "11:25", "11:30"});
    // The order of the ids sets the stops. Both bookings are aboard l4, giving 3 with the doctor;
    // the one with "to" 1 gets off after it, so l5 has one booking and the doctor, 2.
    f.put("tasking", "t2", {{"legIds", JsonArray{"l4", "l5"}}});
    f.put("lineFlight", "lf2", {{"departAt", lineUtc(2026, 3, 11, 9)}, {"taskingId", "t2"},
                                 {"expectedPax", JsonArray{JsonObject{{"s", "p1"}, {"kg", 80}},
                                                           JsonObject{{"s", "p2"}, {"c", "child"}, {"kg", 30}, {"to", 1}}}}});
    // A leg linked by hand to the day's line flight of its helicopter, and one of the same duty
    // that is not.
    f.dutyOf("d3", "2026-03-12", "a2", "h1", {{CrewRole::commander, "bruno"}}, {{"planlink.lf3", JsonArray{"l6"}}});
    f.flight("f3", "d3", "2026-03-12T08:00:00Z");
    f.leg("l6", "f3", "d3", 0);
    f.leg("l7", "f3", "d3", 1, {"11:00", "11:05", "11:25", "11:30"});
    // No tasking is named here: the link is the duty's planlink.lf3 field, which lists l6 alone.
    // So l6 gets the two booked passengers and l7 of the same duty none.
    f.put("lineFlight", "lf3", {{"departAt", lineUtc(2026, 3, 12, 9)}, {"helicopterId", "h1"}, {"status", "open"},
                                 {"expectedPax", JsonArray{JsonObject{{"s", "p1"}, {"kg", 80}}, JsonObject{{"s", "p2"}, {"kg", 80}}}}});
    // Nobody aboard to count.
    f.dutyOf("d4", "2026-03-13", "a1", "h1");
    f.flight("f4", "d4", "2026-03-13T08:00:00Z");
    f.leg("l8", "f4", "d4", 0);

    // Compares the passengers of each fact with what LegAuto::resolve gives for the same leg, then
    // returns them by leg id. resolve reads the store as it is at that moment, so the statistics
    // passed in must be computed after the last change to it.
    const auto paxOf = [&](const FlightStats& s) {
        QMap<QString, int> out;
        for (const LegFact& fact : s.facts) {
            const ResolvedLeg resolved = LegAuto::resolve(f.store, fact.leg);
            EXPECT_EQ(fact.pax, resolved.adults + resolved.children + resolved.infants) << fact.leg.id().toStdString();
            out.insert(fact.leg.id(), fact.pax);
        }
        return out;
    };
    const QMap<QString, int> before = paxOf(FlightStats::compute(f.store, march2026));
    EXPECT_EQ(before, (QMap<QString, int>{{"l1", 1}, {"l2", 4}, {"l3", 0}, {"l4", 3}, {"l5", 2}, {"l6", 2}, {"l7", 0}, {"l8", 0}}));

    // The doctor leaves the first duty, the line duty's tasking lets go of its second leg.
    f.put("duty", "d1", {{"crew.doctor", nullptr}});
    f.put("tasking", "t2", {{"legIds", JsonArray{"l4"}}});
    // Each put changed only the field it named: l2 still counts through the rest of duty d1 and
    // keeps its entered 4, and l5 has lost its booking along with the tasking.
    const QMap<QString, int> after = paxOf(FlightStats::compute(f.store, march2026));
    EXPECT_EQ(after.value("l1"), 0);
    EXPECT_EQ(after.value("l2"), 4);
    EXPECT_EQ(after.value("l5"), 1) << "the doctor alone";
}

TEST(FlightStatsTest, RankedAndAverage)
{
    StatsFixture f;
    f.dutyOf("d1", "2026-03-10", "a1", "h1");
    f.flight("f1", "d1", "2026-03-10T08:00:00Z");
    // Block and flight times are equal in these legs. h1 comes to 60 minutes in two legs and h2 to
    // 40 in one, so h1 ranks first.
    f.leg("l1", "f1", "d1", 0, {"10:00", "10:00", "10:30", "10:30"});
    f.leg("l2", "f1", "d1", 1, {"11:00", "11:00", "11:30", "11:30"});
    f.dutyOf("d2", "2026-03-11", "a2", "h2");
    f.flight("f2", "d2", "2026-03-11T08:00:00Z");
    f.leg("l3", "f2", "d2", 0, {"10:00", "10:00", "10:40", "10:40"});
    const FlightStats s = FlightStats::compute(f.store, march2026);
    const QList<StatsBucket> ranked = FlightStats::ranked(s.byHelicopter);
    ASSERT_EQ(ranked.size(), 2);
    EXPECT_EQ(ranked[0].key, "h1");
    EXPECT_EQ(s.byHelicopter.begin()->first, "h1") << "first seen first";
    // 33.3 is rounded down, the counterpart of the half that rounds up in the earlier test.
    EXPECT_EQ(s.averageLegMinutes(), 33) << "100 minutes over 3 legs";
    // A period without legs gives 0 instead of dividing by zero.
    EXPECT_EQ(FlightStats::compute(f.store, statsRange("2027-01-01", "2027-01-31")).averageLegMinutes(), 0);
}

// The report is the people managers', also where the page right alone would let the page open.
TEST(FlightStatsRules, ThePeopleManagersSeeTheReport)
{
    RightsFixture f;
    // Without a person there is nobody to hold a role or right, so the answer is no.
    EXPECT_FALSE(FlightStatsRules::canSee(std::nullopt));
    EXPECT_TRUE(FlightStatsRules::canSee(f.person("u-o", {"secretary"})));
    // The pilot gets in through fn.managePeople alone; the last case is a pilot too, and
    // page.stats in its place is not enough.
    EXPECT_TRUE(FlightStatsRules::canSee(f.person("u-pm", {"pilot"}, {"fn.managePeople"})));
    EXPECT_FALSE(FlightStatsRules::canSee(f.person("u-ps", {"pilot"}, {"page.stats"})));
}
