/*
 * Checks how PersonalDays gathers one person's calendar from roster shifts, team duties, day
 * statuses, trips and events. The result maps ISO dates to lists of entries, and days with nothing
 * for the person have no key. Within a day entries are sorted by kind, and events among themselves
 * by time. The counts come from the same records but count days per kind, not entries. Ranges are
 * pairs of ISO date texts with both ends included.
 */
#include "support/entity_fixture.h"
#include "personnel/personal_days.h"

#include <gtest/gtest.h>

namespace {

// Reduces a day to its kinds in order, so one comparison checks the sorting and the number of
// entries.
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
    // The person is tied to a record by the field "p." plus their id. In shifts, team duties and
    // events it is a flag; in a dayStatus record its value is the status itself.
    f.put("roster", "r1", {{"activityId", "a1"}, {"baseId", "b1"}, {"date", "2026-02-10"}, {"shift", "day"},
                           {"p.u1", true}, {"helicopterId", "h1"}, {"phoneUserId", "u1"}});
    f.put("roster", "r2", {{"activityId", "a1"}, {"date", "2026-02-10"}, {"extra", true}, {"start", "14:00"}, {"p.u1", true}});
    f.put("roster", "r3", {{"date", "2026-02-10"}, {"p.u1", true}}); // no activity: nothing
    f.put("roster", "r4", {{"activityId", "a1"}, {"date", "2026-03-01"}, {"p.u1", true}}); // out of range
    f.put("teamRoster", "t1", {{"category", "maintenance"}, {"baseId", "b1"}, {"date", "2026-02-10"}, {"p.u1", true}});
    // An unknown category does not hide the duty: the entry appears with the kind office.
    f.put("teamRoster", "t2", {{"category", "bogus"}, {"date", "2026-02-11"}, {"p.u1", true}});
    f.put("dayStatus", "dayStatus:2026-02-10", {{"p.u1", "travelling"}});
    f.put("dayStatus", "dayStatus:2026-02-12", {{"p.u1", "off"}, {"p.u2", "standby"}});
    // The trip falls on the day whose status is travelling, and the two become one entry: the 10th
    // has four entries, not five, and the travelling one carries the trip's time and places.
    f.put("trip", "trip:1", {{"userId", "u1"}, {"date", "2026-02-10"}, {"time", "06:30"}, {"toPlace", "Rome"}, {"means", "train"}});

    // Any day of the month will do. The 17th gives 1 to 28 February, which leaves out r4 on 1
    // March.
    const auto [first, last] = PersonalDays::monthRange(QDate(2026, 2, 17));
    const auto days = PersonalDays::personalDays(f.store, "u1", first, last);
    EXPECT_EQ(days.keys(), QStringList({"2026-02-10", "2026-02-11", "2026-02-12"}));
    const auto& tenth = days["2026-02-10"];
    EXPECT_EQ(kinds(tenth), QList<PersonalKind>({PersonalKind::shift, PersonalKind::shift, PersonalKind::maintenance,
                                                 PersonalKind::travelling}));
    // Guards the indexing below, which must not run on a shorter list.
    ASSERT_GT(tenth.size(), 3);
    EXPECT_EQ(tenth[0].title, "North HEMS");
    // The first detail is skipped and left unchecked; the registration and the phone line follow
    // it in this order.
    EXPECT_EQ(tenth[0].details.mid(1), QStringList({"I-ABCD", "Base phone"}));
    EXPECT_EQ(tenth[1].time, "14:00");
    EXPECT_EQ(tenth[2].title, "Maintenance North");
    // The trip has no starting place, so a question mark stands in for it.
    EXPECT_EQ(tenth[3].details, QStringList({"? → Rome", "Train"}));
    EXPECT_EQ(tenth[3].time, "06:30");
    EXPECT_EQ(days["2026-02-11"][0].kind, PersonalKind::office);
    EXPECT_EQ(days["2026-02-12"][0].title, "Off");

    const auto counts = PersonalDays::personalCounts(f.store, "u1", first, last);
    EXPECT_EQ(counts.value(PersonalKind::shift), 1) << "two shifts on one day count once";
    EXPECT_EQ(counts.value(PersonalKind::office), 1);
    // The standby on the 12th is u2's and must not be counted for u1. A kind that does not occur
    // has no key at all, not a zero.
    EXPECT_FALSE(counts.contains(PersonalKind::standby));
}

// A person gets an event either by being named in it or through one of its groups: everybody, a
// base or a category of roles. u1 is a secretary and falls under "cat:office"; u2 is a pilot and
// falls under "cat:flightCrew".
TEST(PersonalDaysQuery, EventsNamedOrByGroupOrderedByTime)
{
    EntityFixture f;
    f.put("user", "u1", {{"firstName", "Anna"}, {"roles", JsonArray{"secretary"}}});
    f.put("user", "u2", {{"firstName", "Bruno"}, {"roles", JsonArray{"pilot"}}});
    f.put("base", "b1", {{"name", "North"}});
    f.put("rosterLabel", "rosterLabel:l1", {{"name", "Fire drill"}});
    // The record id is made of kind and date, so two events in this test must differ in one of
    // them or they would share a record. The fields are taken by value because both are added to
    // them.
    const auto event = [&](const QString& kind, const QString& date, JsonObject fields) {
        fields["kind"] = toJson(kind);
        fields["date"] = toJson(date);
        f.put("rosterEvent", "rosterEvent:" + kind + ":" + date, fields);
    };
    event("meeting", "2026-02-10", {{"time", "09:00"}, {"note", "Bring the manual"}, {"p.u1", true}});
    event("label:l1", "2026-02-10", {{"groups", JsonArray{"all", "base:b1"}}});
    event("aircraft:x", "2026-02-10", {{"groups", JsonArray{"cat:office"}}, {"p.u1", true}, {"time", "14:00"}});
    event("sim:any", "2026-02-10", {{"groups", JsonArray{"cat:flightCrew"}}}); // u1 is not flight crew
    // A deleted event stays in the store with its mark and has to be skipped even though it names
    // u1.
    event("course:c1", "2026-02-10", {{"p.u1", true}, {"_deleted", true}});
    event("meeting", "2026-03-01", {{"p.u1", true}}); // out of range
    f.put("dayStatus", "dayStatus:2026-02-10", {{"p.u1", "standby"}});

    const auto days = PersonalDays::personalDays(f.store, "u1", "2026-02-01", "2026-02-28");
    ASSERT_EQ(days.keys(), QStringList({"2026-02-10"}));
    const auto& day = days["2026-02-10"];
    ASSERT_EQ(kinds(day), QList<PersonalKind>({PersonalKind::event, PersonalKind::event, PersonalKind::event,
                                               PersonalKind::standby}));

    struct Expect {
        const char* title;
        QStringList details;
        const char* time;
        const char* note;
        const char* eventKind;
    };
    // The drill has no time and comes first, as an empty text sorts before "09:00". The aircraft
    // event reaches u1 both by name and by group and still appears once, without the group line.
    const Expect expected[] = {
        {"Fire drill", {"For Everybody, North"}, "", "", "label:l1"},
        {"Standardization meeting", {}, "09:00", "Bring the manual", "meeting"},
        {"Aircraft", {}, "14:00", "", "aircraft:x"}, // named: no group line
    };
    ASSERT_GT(day.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(day[i].title, expected[i].title) << i;
        EXPECT_EQ(day[i].details, expected[i].details) << i;
        EXPECT_EQ(day[i].time, expected[i].time) << i;
        EXPECT_EQ(day[i].note, expected[i].note) << i;
        EXPECT_EQ(day[i].eventKind, QString(expected[i].eventKind)) << i;
    }
    // The last entry is the standby, which comes from a status and so has no event kind.
    EXPECT_FALSE(day[3].eventKind);
    // Three events on one day count as one day.
    EXPECT_EQ(PersonalDays::personalCounts(f.store, "u1", "2026-02-01", "2026-02-28").value(PersonalKind::event), 1);
    // u2 is named nowhere: the drill for all and the event for flight crew are the two that
    // remain.
    EXPECT_EQ(kinds(PersonalDays::personalDays(f.store, "u2", "2026-02-01", "2026-02-28")["2026-02-10"]),
              QList<PersonalKind>({PersonalKind::event, PersonalKind::event}))
        << "everybody and flight crew";
}

TEST(PersonalDaysQuery, RouteLineOfAShift)
{
    EntityFixture f;
    f.put("activity", "a1", {{"name", "Line"}});
    // The first point has a "lid", which the line puts before its name ("12 Sondrio"); the second
    // has none and shows its name alone.
    const JsonArray points{JsonObject{{"lat", 46.17}, {"lon", 9.87}, {"name", "Sondrio"}, {"lid", "12"}},
                           JsonObject{{"lat", 46.47}, {"lon", 10.37}, {"name", "Bormio"}}};
    f.put("presetRoute", "route:1", {{"name", " Valley "}, {"points", points}});
    // A name of blanks counts as no name, and the word "Route" takes its place, hence the doubled
    // "Route: Route". A single point gives no arrow.
    f.put("presetRoute", "route:2", {{"name", "  "}, {"points", JsonArray{points[1]}}});
    f.put("presetRoute", "route:3", {{"name", "Old"}, {"_deleted", true}});
    // The id looks like a route's, but the record is of another type, so it must not be used.
    f.put("form", "route:4", {{"name", "Not a route"}});
    struct Case {
        const char* routeId;
        std::optional<QString> line;
    };
    const Case cases[] = {
        {"route:1", QStringLiteral("Route: Valley (12 Sondrio → Bormio)")},
        {"route:2", QStringLiteral("Route: Route (Bormio)")},
        {"route:3", std::nullopt},
        {"route:4", std::nullopt},
        {"nowhere", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // Each pass writes the same record r1 again with another route id, so the day holds one
        // shift and [0] is that shift.
        f.put("roster", "r1", {{"activityId", "a1"}, {"date", "2026-05-04"}, {"shift", "day"}, {"p.u1", true},
                               {"routeId", c.routeId}});
        const QStringList details = PersonalDays::personalDays(f.store, "u1", "2026-05-04", "2026-05-04")["2026-05-04"][0].details;
        // The shift has one detail of its own; a route that can be shown adds a second, placed
        // last. An unusable route adds nothing, not even an empty line.
        EXPECT_EQ(details.size(), c.line ? 2 : 1) << c.routeId;
        if (c.line) {
            EXPECT_EQ(details.last(), *c.line);
        }
    }
}

TEST(PersonalDaysQuery, MonthRangeTable)
{
    // February of a leap year ends on the 29th, and December must end in its own year.
    EXPECT_EQ(PersonalDays::monthRange(QDate(2024, 2, 13)), std::pair(QString("2024-02-01"), QString("2024-02-29")));
    EXPECT_EQ(PersonalDays::monthRange(QDate(2023, 12, 31)), std::pair(QString("2023-12-01"), QString("2023-12-31")));
}

} // namespace
