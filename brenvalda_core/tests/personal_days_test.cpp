/*
 * Fills a store with roster, team, day status and trip records, then checks the entries and
 * monthly counts that PersonalDays derives from them for one person. monthRange supplies the date
 * bounds that both queries take. The records include some that must be left out and some that need
 * a default.
 */
#include "entity_fixture.h"
#include "personal_days.h"

#include <gtest/gtest.h>

namespace {

QList<PersonalKind> kinds(const QList<PersonalEntry>& entries)
{
    QList<PersonalKind> out;
    for (const PersonalEntry& e : entries) out.append(e.kind);
    return out;
}

TEST(PersonalDaysQuery, EntriesOfADaySortedByKindWithCounts)
{
    EntityFixture f;
    f.put("base", "b1", {{"name", "North"}});
    f.put("activity", "a1", {{"name", "HEMS"}});
    f.put("helicopter", "h1", {{"registration", "I-ABCD"}});
    // The field p.u1 is what ties a record to the person; the query for u1 goes by these keys.
    f.put("roster", "r1", {{"activityId", "a1"}, {"baseId", "b1"}, {"date", "2026-02-10"}, {"shift", "day"},
                           {"p.u1", true}, {"helicopterId", "h1"}, {"phoneUserId", "u1"}});
    f.put("roster", "r2", {{"activityId", "a1"}, {"date", "2026-02-10"}, {"extra", true}, {"start", "14:00"}, {"p.u1", true}});
    f.put("roster", "r3", {{"date", "2026-02-10"}, {"p.u1", true}}); // no activity: nothing
    f.put("roster", "r4", {{"activityId", "a1"}, {"date", "2026-03-01"}, {"p.u1", true}}); // out of range
    f.put("teamRoster", "t1", {{"category", "maintenance"}, {"baseId", "b1"}, {"date", "2026-02-10"}, {"p.u1", true}});
    // An unknown team category isn't dropped; it shows up below as an office entry.
    f.put("teamRoster", "t2", {{"category", "bogus"}, {"date", "2026-02-11"}, {"p.u1", true}});
    f.put("dayStatus", "dayStatus:2026-02-10", {{"p.u1", "travelling"}});
    f.put("dayStatus", "dayStatus:2026-02-12", {{"p.u1", "off"}, {"p.u2", "standby"}});
    // There is no place of departure, so the details print "?" in its stead.
    f.put("trip", "trip:1", {{"userId", "u1"}, {"date", "2026-02-10"}, {"time", "06:30"}, {"toPlace", "Rome"}, {"means", "train"}});

    const auto [first, last] = PersonalDays::monthRange(QDate(2026, 2, 17));
    const auto days = PersonalDays::personalDays(f.store, "u1", first, last);
    EXPECT_EQ(days.keys(), QStringList({"2026-02-10", "2026-02-11", "2026-02-12"}));
    const auto& tenth = days["2026-02-10"];
    // Four entries, though five records for this day qualify: the travelling status and the trip
    // are shown as one entry, which has the trip's time and details.
    EXPECT_EQ(kinds(tenth), QList<PersonalKind>({PersonalKind::shift, PersonalKind::shift, PersonalKind::maintenance,
                                                 PersonalKind::travelling}));
    EXPECT_EQ(tenth[0].title, "North HEMS");
    // mid(1) skips the first detail, so its wording is not checked here.
    EXPECT_EQ(tenth[0].details.mid(1), QStringList({"I-ABCD", "Base phone"}));
    EXPECT_EQ(tenth[1].time, "14:00");
    EXPECT_EQ(tenth[2].title, "Maintenance North");
    EXPECT_EQ(tenth[3].details, QStringList({"? → Rome", "Train"}));
    EXPECT_EQ(tenth[3].time, "06:30");
    EXPECT_EQ(days["2026-02-11"][0].kind, PersonalKind::office);
    EXPECT_EQ(days["2026-02-12"][0].title, "Off");

    // Counts are of days, not of entries.
    const auto counts = PersonalDays::personalCounts(f.store, "u1", first, last);
    EXPECT_EQ(counts.value(PersonalKind::shift), 1) << "two shifts on one day count once";
    EXPECT_EQ(counts.value(PersonalKind::office), 1);
    // The standby on the 12th belongs to u2, and a kind without days has no key at all, not a
    // zero.
    EXPECT_FALSE(counts.contains(PersonalKind::standby));
}

TEST(PersonalDaysQuery, MonthRangeTable)
{
    // 2024 is a leap year, so February ends on the 29th. The bounds are ISO texts, which sort in
    // date order.
    EXPECT_EQ(PersonalDays::monthRange(QDate(2024, 2, 13)), std::pair(QString("2024-02-01"), QString("2024-02-29")));
    EXPECT_EQ(PersonalDays::monthRange(QDate(2023, 12, 31)), std::pair(QString("2023-12-01"), QString("2023-12-31")));
}

} // namespace
