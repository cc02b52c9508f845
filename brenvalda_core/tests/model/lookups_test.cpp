/*
 * Checks the read side of the model: records are put into a store through EntityFixture, then
 * asked for through Lookups and HelicopterLocation, and the views that come back are compared.
 * Each test builds its own fixture, so no records pass from one test to another. List lookups are
 * compared as ordered id lists, so one expectation covers both which records are kept and how they
 * are sorted. Single lookups return an empty optional when nothing fits. The last test reads one
 * briefing through its view, first with every field filled and then with fields of the wrong kind.
 */
#include "support/entity_fixture.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "util/dates.h"

#include <gtest/gtest.h>

namespace {

// Keeps the order of the views, so comparing the result with a literal list fails on a wrong order
// as well as on a missing or surplus record. It works for any view that has id().
template <typename View>
QStringList idsOf(const QList<View>& views)
{
    QStringList out;
    for (const View& v : views) out.append(v.id());
    return out;
}

} // namespace

// An id alone is not enough: the record it names must also be of the type asked for. The
// "_deleted" mark is treated per type: a person is still returned with it, a helicopter type is
// not.
TEST(LookupsSingle, TypeMustMatchAndDeletedOnesAreFound)
{
    EntityFixture f;
    f.put("user", "u1", {{"_deleted", true}});
    f.put("base", "b1", {{"name", "Bari"}});
    f.put("heliType", "t1", {{"name", "AW169"}, {"_deleted", true}});
    // h1 points to the deleted type t1 but carries its own model, which is the text read back
    // below.
    f.put("helicopter", "h1", {{"typeId", "t1"}, {"model", "Own"}});
    // The baseId holds the id of an existing user, so following it finds a record, but one of the
    // wrong type.
    f.put("activity", "a1", {{"baseId", "u1"}});
    EXPECT_TRUE(Lookups::person(f.store, QStringLiteral("u1"))) << "a deleted person is still found";
    EXPECT_FALSE(Lookups::person(f.store, QStringLiteral("b1")));
    // No id and an empty id both give no person, so a caller can pass on an optional field without
    // testing it first.
    EXPECT_FALSE(Lookups::person(f.store, std::nullopt));
    EXPECT_FALSE(Lookups::person(f.store, QString()));
    EXPECT_FALSE(Lookups::base(f.store, QStringLiteral("missing")));
    EXPECT_FALSE(Lookups::heliType(f.store, QStringLiteral("t1"))) << "deleted types are left out";
    EXPECT_EQ(Lookups::helicopter(f.store, QStringLiteral("h1"))->model(), "Own");
    EXPECT_FALSE(Lookups::activity(f.store, QStringLiteral("a1"))->base()) << "a baseId naming a user is no base";
    EXPECT_EQ(Lookups::settingsRecord(f.store), nullptr);

    // The record holds neither an activity nor a shift field. What ties it to a1 and the night
    // shift is its id, built by Ids::roster from the same three parts the lookup is given; asking
    // for the day shift therefore finds nothing.
    f.put("roster", Ids::roster("a1", "2024-03-05", "night"), {{"date", "2024-03-05"}});
    EXPECT_TRUE(Lookups::roster(f.store, "a1", "2024-03-05", Shift::night));
    EXPECT_FALSE(Lookups::roster(f.store, "a1", "2024-03-05", Shift::day));
    // Here the record itself is taken out of the store, rather than marked with "_deleted".
    f.store.remove("roster", Ids::roster("a1", "2024-03-05", "night"));
    EXPECT_FALSE(Lookups::roster(f.store, "a1", "2024-03-05", Shift::night));
}

// The plain list leaves out inactive and deleted people, the built-in admin and whoever has the
// station role, even beside another role as for u-station. The order is last name, then first
// name; a person without a last name sorts as empty text and so comes first.
TEST(LookupsPeople, FilterAndOrder)
{
    EntityFixture f;
    // Put before its capitalised twin on purpose of order: the last names are equal when case is
    // ignored, and then "Bruno" goes before "bruno" because B is 66 and b is 98.
    f.put("user", "u-rossi-b", {{"lastName", "rossi"}, {"firstName", "bruno"}});
    f.put("user", "u-rossi-B", {{"lastName", "Rossi"}, {"firstName", "Bruno"}});
    f.put("user", "u-bianchi", {{"lastName", "Bianchi"}, {"firstName", "Zeno"}});
    f.put("user", "u-none", {{"username", "nobody"}});
    f.put("user", "u-inactive", {{"lastName", "Abate"}, {"active", false}});
    f.put("user", "u-deleted", {{"lastName", "Abate"}, {"_deleted", true}});
    f.put("user", "u-station", {{"lastName", "Base"}, {"roles", JsonArray{"pilot", "station"}}});
    f.put("user", Ids::builtInAdmin, {{"lastName", "Admin"}});
    // Has a last name that would sort near the top, but it is a base and so never reaches the list
    // of people.
    f.put("base", "b1", {{"lastName", "Aaa"}});

    EXPECT_EQ(idsOf(Lookups::people(f.store)), (QStringList{"u-none", "u-bianchi", "u-rossi-B", "u-rossi-b"}))
        << "last names ignore case; first names as written, capitals first";
    // The option brings back only the inactive person. Deleted people, the station account and the
    // built-in admin stay out, and "Abate" takes its place by name before "Bianchi".
    EXPECT_EQ(idsOf(Lookups::people(f.store, {.includeInactive = true})),
              (QStringList{"u-none", "u-inactive", "u-bianchi", "u-rossi-B", "u-rossi-b"}));
}

// Bases, activities and helicopters sort by their order number first and by name or registration
// second, an absent order counting as 0. Helicopter types sort by name alone here. Deleted bases
// and types are left out, and inactive bases, activities and helicopters appear only when asked
// for.
TEST(LookupsLists, BasesActivitiesHelicoptersAndTypes)
{
    EntityFixture f;
    f.put("base", "b-z", {{"name", "zeta"}, {"order", 1}});
    // An order typed as text with a decimal comma is read and cut to a whole number. It thus ties
    // with the 1 of b-z, and the name decides: Alpha before zeta. Uncut, 1.9 would put b-a last.
    f.put("base", "b-a", {{"name", "Alpha"}, {"order", "1,9"}});
    f.put("base", "b-first", {{"name", "Zulu"}});
    f.put("base", "b-off", {{"name", "Off"}, {"active", false}});
    f.put("base", "b-gone", {{"name", "Gone"}, {"_deleted", true}});
    EXPECT_EQ(idsOf(Lookups::bases(f.store)), (QStringList{"b-first", "b-a", "b-z"})) << "order is cut to 1 for 1,9";
    // b-off has no order, so it joins b-first at 0 and "Off" goes before "Zulu"; the deleted base
    // stays out.
    EXPECT_EQ(idsOf(Lookups::bases(f.store, {.includeInactive = true})), (QStringList{"b-off", "b-first", "b-a", "b-z"}));

    f.put("activity", "a2", {{"name", "beta"}, {"baseId", "b-a"}});
    f.put("activity", "a1", {{"name", "Alpha"}, {"baseId", "b-z"}});
    // A negative order comes before the absent ones, so "Zed" leads the list despite its name.
    f.put("activity", "a0", {{"name", "Zed"}, {"baseId", "b-a"}, {"order", -1}});
    f.put("activity", "a-off", {{"name", "Off"}, {"baseId", "b-a"}, {"active", false}});
    EXPECT_EQ(idsOf(Lookups::activities(f.store)), (QStringList{"a0", "a1", "a2"}));
    EXPECT_EQ(idsOf(Lookups::activities(f.store, {.baseId = "b-a"})), (QStringList{"a0", "a2"}));
    // "Off" follows "beta" because names are compared without case; by code units the capital O
    // (79) would go before the small b (98).
    EXPECT_EQ(idsOf(Lookups::activities(f.store, {.baseId = "b-a", .includeInactive = true})), (QStringList{"a0", "a2", "a-off"}));
    // Index 1 is a1, whose baseId is b-z, so the view resolves the base through the store.
    EXPECT_EQ(Lookups::activities(f.store)[1].base()->name(), "zeta");

    f.put("heliType", "t2", {{"name", "b"}});
    f.put("heliType", "t1", {{"name", "B"}});
    // Without a name the type sorts as empty text, ahead of "B" (66) and "b" (98).
    f.put("heliType", "t3", {});
    f.put("heliType", "t4", {{"name", "A"}, {"_deleted", true}});
    EXPECT_EQ(idsOf(Lookups::heliTypes(f.store)), (QStringList{"t3", "t1", "t2"})) << "plain code-unit order";

    // The small letters do not move it: compared without case, i-bbbb stands between I-AAAA and
    // I-CCCC, where code units would put it after both.
    f.put("helicopter", "h1", {{"registration", "i-bbbb"}, {"baseId", "b-a"}, {"typeId", "t1"}});
    f.put("helicopter", "h2", {{"registration", "I-AAAA"}, {"baseId", "b-z"}});
    f.put("helicopter", "h3", {{"registration", "I-CCCC"}});
    f.put("helicopter", "h0", {{"registration", "I-ZZZZ"}, {"order", -5}});
    f.put("helicopter", "h-off", {{"registration", "I-OFF"}, {"active", false}});
    EXPECT_EQ(idsOf(Lookups::helicopters(f.store)), (QStringList{"h0", "h2", "h1", "h3"}));
    // No rosters exist in this store, so the base of a helicopter is the one in its own record. h2
    // drops out because it names b-z.
    EXPECT_EQ(idsOf(Lookups::helicopters(f.store, {.baseId = "b-a"})), (QStringList{"h0", "h1", "h3"}))
        << "helicopters without a base count as at every base";
    // Index 2 of the full list is h1, the helicopter with typeId t1.
    EXPECT_EQ(Lookups::helicopters(f.store)[2].type()->name(), "B");
}

// Newest date first, then the day shift before the night shift, then the id. d-a precedes d-b
// although it was put later and has the higher activity id.
TEST(LookupsDuties, FilterAndOrder)
{
    EntityFixture f;
    f.put("duty", "d-b", {{"date", "2024-03-05"}, {"shift", "day"}, {"activityId", "a1"}});
    f.put("duty", "d-a", {{"date", "2024-03-05"}, {"shift", "day"}, {"activityId", "a2"}});
    f.put("duty", "d-night", {{"date", "2024-03-05"}, {"shift", "night"}, {"activityId", "a1"}});
    f.put("duty", "d-old", {{"date", "2024-03-04"}, {"shift", "night"}, {"activityId", "a1"}});
    f.put("duty", "d-new", {{"date", "2024-03-06"}, {"activityId", "a1"}});
    f.put("duty", "d-arch", {{"date", "2024-03-07"}, {"activityId", "a1"}, {"archivedFrom", "d-x"}});
    // An empty archivedFrom counts as not archived, so this duty is in the plain list while
    // d-arch, on the same date, needs includeArchived.
    f.put("duty", "d-blank-arch", {{"date", "2024-03-07"}, {"activityId", "a1"}, {"archivedFrom", ""}});
    f.put("duty", "d-del", {{"date", "2024-03-08"}, {"activityId", "a1"}, {"_deleted", true}});

    EXPECT_EQ(idsOf(Lookups::duties(f.store)), (QStringList{"d-blank-arch", "d-new", "d-a", "d-b", "d-night", "d-old"}));
    EXPECT_EQ(idsOf(Lookups::duties(f.store, {.activityId = std::nullopt, .date = std::nullopt, .includeArchived = true})),
              (QStringList{"d-arch", "d-blank-arch", "d-new", "d-a", "d-b", "d-night", "d-old"}));
    // Both filters must hold: d-a has the date but activity a2, and d-old has the activity but the
    // day before.
    EXPECT_EQ(idsOf(Lookups::duties(f.store, {.activityId = "a1", .date = "2024-03-05", .includeArchived = false})), (QStringList{"d-b", "d-night"}));
    EXPECT_TRUE(Lookups::duties(f.store, {.activityId = "zz", .date = std::nullopt}).isEmpty());
}

// Rosters of a day come in the order they were put, while extras are sorted by start time. A
// roster with an empty activityId is left out, as are deleted ones and those of other dates.
TEST(LookupsRosters, RostersOfADay)
{
    EntityFixture f;
    f.put("roster", "r-day", {{"date", "2024-03-05"}, {"activityId", "a1"}, {"baseId", "b1"}, {"shift", "day"}, {"p.u1", true}});
    f.put("roster", "r-night", {{"date", "2024-03-05"}, {"activityId", "a1"}, {"baseId", "b1"}, {"shift", "night"}});
    f.put("roster", "r-x2", {{"date", "2024-03-05"}, {"activityId", "a1"}, {"baseId", "b2"}, {"shift", "extra"}, {"extra", true}, {"start", "15:00"}});
    f.put("roster", "r-x1", {{"date", "2024-03-05"}, {"activityId", "a1"}, {"baseId", "b1"}, {"shift", "extra"}, {"extra", true}, {"start", "09:00"}, {"p.u1", true}});
    f.put("roster", "r-x0", {{"date", "2024-03-05"}, {"activityId", "a1"}, {"extra", true}});
    f.put("roster", "r-noact", {{"date", "2024-03-05"}, {"activityId", ""}});
    f.put("roster", "r-other", {{"date", "2024-03-06"}, {"activityId", "a1"}});
    f.put("roster", "r-del", {{"date", "2024-03-05"}, {"activityId", "a1"}, {"_deleted", true}});

    EXPECT_EQ(idsOf(Lookups::rostersOn(f.store, "2024-03-05")), (QStringList{"r-day", "r-night", "r-x2", "r-x1", "r-x0"}));
    // r-x0 names no base and is left out here. This differs from helicopters, where one without a
    // base is listed at every base.
    EXPECT_EQ(idsOf(Lookups::rostersOn(f.store, "2024-03-05", {.baseId = "b1", .shift = std::nullopt})), (QStringList{"r-day", "r-night", "r-x1"}));
    EXPECT_EQ(idsOf(Lookups::rostersOn(f.store, "2024-03-05", {.baseId = std::nullopt, .shift = Shift::day})),
              (QStringList{"r-day"})) << "extra rosters are left out of a shift";
    // A person belongs to a roster through a field named "p." plus the user id. Shift rosters and
    // extras both count, so u1 is found in one of each.
    EXPECT_EQ(idsOf(Lookups::rostersOf(f.store, "u1", "2024-03-05")), (QStringList{"r-day", "r-x1"}));
    // Without a start the text is empty and sorts first, so r-x0 goes before 09:00 and 15:00.
    EXPECT_EQ(idsOf(Lookups::extrasOn(f.store, "2024-03-05", "a1")), (QStringList{"r-x0", "r-x1", "r-x2"}));
}

// A duty leads to its flights, which are the "ofp" forms with its id, and each flight leads to its
// legs. Flights go by creation time, with an absent time first; legs go by index and then by id,
// with an absent index as 0.
TEST(LookupsFlights, FlightsAndLegsOfADuty)
{
    EntityFixture f;
    f.put("form", "f2", {{"formType", "ofp"}, {"dutyId", "d1"}, {"createdAt", "2024-03-05T10:00:00Z"}});
    f.put("form", "f1", {{"formType", "ofp"}, {"dutyId", "d1"}, {"createdAt", "2024-03-05T08:00:00Z"}});
    f.put("form", "f0", {{"formType", "ofp"}, {"dutyId", "d1"}});
    f.put("form", "f-tl", {{"formType", "techlog"}, {"dutyId", "d1"}});
    f.put("form", "f-del", {{"formType", "ofp"}, {"dutyId", "d1"}, {"_deleted", true}});
    f.put("leg", "l-b", {{"flightId", "f1"}, {"index", 1}});
    f.put("leg", "l-a", {{"flightId", "f1"}, {"index", 1}});
    f.put("leg", "l-0", {{"flightId", "f1"}});
    f.put("leg", "l-2", {{"flightId", "f2"}, {"index", "0,5"}});
    f.put("leg", "l-del", {{"flightId", "f2"}, {"_deleted", true}});
    EXPECT_EQ(idsOf(Lookups::flightsOf(f.store, "d1")), (QStringList{"f0", "f1", "f2"}));
    EXPECT_EQ(idsOf(Lookups::legsOf(f.store, "f1")), (QStringList{"l-0", "l-a", "l-b"}));
    // Legs are grouped by flight before their index counts: l-2, with index "0,5", still follows
    // l-a and l-b, whose index is 1, because f2 was created after f1.
    EXPECT_EQ(idsOf(Lookups::legsOfDuty(f.store, "d1")), (QStringList{"l-0", "l-a", "l-b", "l-2"}));
    EXPECT_TRUE(Lookups::legsOfDuty(f.store, "d2").isEmpty());
}

// The base of a helicopter on a date is that of its latest roster among that day and the 29 days
// before it. When none is found the baseId of the helicopter itself is used, and when that is
// missing too the result is empty.
TEST(HelicopterLocationTest, BaseOfTheLatestRosterOfThirtyDays)
{
    EntityFixture f;
    f.put("helicopter", "h1", {{"registration", "I-AAAA"}, {"baseId", "home"}});
    f.put("helicopter", "h2", {{"registration", "I-BBBB"}});
    const auto h1 = Lookups::helicopter(f.store, QStringLiteral("h1"));
    // Asks for h1 on one date, so each expectation below shows just the date and the base.
    const auto at = [&](const char* day) { return HelicopterLocation::heliBaseId(f.store, h1, {.date = QString::fromLatin1(day)}); };

    // A month of day rosters at b1, with the helicopter at b2 on the 10th and moved to b3
    // during the day shift of the 20th.
    for (int d = 1; d <= 31; ++d) {
        const QString day = isoDate(QDate(2024, 3, d));
        JsonObject fields{{"date", toJson(day)}, {"activityId", "a1"}, {"baseId", "b1"}, {"shift", "day"}};
        if (d == 10) fields["baseId"] = "b2";
        // On every day but the 20th the helicopter is named by helicopterId. On the 20th it is
        // named only inside heliAt, under the time of the change.
        if (d != 20) fields["helicopterId"] = "h1";
        else fields["heliAt"] = JsonObject{{"12:30", "h1"}};
        f.put("roster", Ids::roster("a1", day, "day"), fields);
    }
    // Same date as the day roster at b2, so the shift has to decide which of the two is later.
    f.put("roster", "r-night-10", {{"date", "2024-03-10"}, {"activityId", "a1"}, {"baseId", "b4"}, {"shift", "night"}, {"helicopterId", "h1"}});
    f.put("roster", "r-noact", {{"date", "2024-03-25"}, {"activityId", ""}, {"baseId", "b9"}, {"helicopterId", "h1"}});
    f.put("roster", "r-nobase", {{"date", "2024-03-26"}, {"activityId", "a1"}, {"baseId", ""}, {"helicopterId", "h1"}});
    f.put("roster", "r-del", {{"date", "2024-03-27"}, {"activityId", "a1"}, {"baseId", "b9"}, {"helicopterId", "h1"}, {"_deleted", true}});
    f.put("roster", "r-future", {{"date", "2024-05-15"}, {"activityId", "a1"}, {"baseId", "b8"}, {"helicopterId", "h1"}});

    EXPECT_EQ(at("2024-03-09"), "b1");
    EXPECT_EQ(at("2024-03-10"), "b4") << "the night shift is later than the day shift";
    EXPECT_EQ(at("2024-03-20"), "b1") << "a change during the shift names the helicopter";
    EXPECT_EQ(at("2024-03-31"), "b1");
    // Counting back 29 days from 29 April gives 31 March, the oldest day still inside. From 30
    // April the oldest day is 1 April, and the last March roster falls out.
    EXPECT_EQ(at("2024-04-29"), "b1") << "the 31st is the 29th day back";
    EXPECT_EQ(at("2024-04-30"), "home") << "the 31st is out of the 30 days";
    EXPECT_EQ(at("2024-05-15"), "b8");
    // The window for 14 May starts on 15 April and holds no roster; the one of 15 May is a day
    // ahead.
    EXPECT_EQ(at("2024-05-14"), "home") << "later rosters do not count";
    EXPECT_EQ(at("2024-02-28"), "home") << "no roster up to that date";
    // A text that is no date does not fail: the lookup falls back to the base of the helicopter
    // itself.
    EXPECT_EQ(at("no date"), "home");
    EXPECT_EQ(HelicopterLocation::heliBaseId(f.store, std::nullopt), "");
    const auto h2 = Lookups::helicopter(f.store, QStringLiteral("h2"));
    // h2 is in no roster and has no baseId, so neither source gives a base.
    EXPECT_EQ(HelicopterLocation::heliBaseId(f.store, h2, {.date = "2024-03-10"}), "");
    // All at once, each as on its own.
    for (const char* day : {"2024-03-09", "2024-03-10", "2024-03-20", "2024-04-30", "2024-05-15", "no date"}) {
        // The lookup for many helicopters must agree with the one for a single helicopter on each
        // kind of date: in the month, at a shift change, out of the window, in the future and
        // unreadable.
        const QHash<QString, QString> bases = HelicopterLocation::heliBaseIds(f.store, {*h1, *h2}, {.date = QString::fromLatin1(day)});
        EXPECT_EQ(bases.size(), 2) << day;
        EXPECT_EQ(bases.value("h1"), at(day)) << day;
        // The default "absent" tells a missing key from an empty base: a helicopter without a base
        // must still have its entry in the hash.
        EXPECT_EQ(bases.value("h2", "absent"), "") << day;
    }
}

// Filtering by base uses the base found from the rosters, not the stored one. Both helicopters
// have b1 in their records, but h1 is rostered at b2, so it is listed there and no longer at b1.
TEST(LookupsLists, HelicoptersAtABaseFollowTheRoster)
{
    EntityFixture f;
    f.put("helicopter", "h1", {{"registration", "I-AAAA"}, {"baseId", "b1"}});
    f.put("helicopter", "h2", {{"registration", "I-BBBB"}, {"baseId", "b1"}});
    // Yesterday and today, so that the current duty date finds it whatever the hour.
    for (int back = 0; back < 2; ++back) {
        const QString day = isoDate(QDate::currentDate().addDays(-back));
        f.put("roster", QStringLiteral("r%1").arg(back),
              {{"date", toJson(day)}, {"activityId", "a1"}, {"baseId", "b2"}, {"helicopterId", "h1"}});
    }
    EXPECT_EQ(idsOf(Lookups::helicopters(f.store, {.baseId = "b2", .includeInactive = false})), (QStringList{"h1"}));
    EXPECT_EQ(idsOf(Lookups::helicopters(f.store, {.baseId = "b1", .includeInactive = false})), (QStringList{"h2"}));
    // With no date given the lookup uses the current one, and agrees with the filtered lists
    // above.
    EXPECT_EQ(HelicopterLocation::heliBaseId(f.store, Lookups::helicopter(f.store, QStringLiteral("h1"))), "b2");
}

// Each id is tried with both lookups, so a record of the other type is a case too. They differ on
// deleted records: a briefing is still returned, a group is not.
TEST(LookupsSingle, MeteoAndCustomGroup)
{
    EntityFixture f;
    f.put("meteo", "m1", {{"fetchedAt", "2024-03-05T06:00:00Z"}, {"_deleted", true}});
    f.put("duty", "d1", {{"meteoId", "m1"}});
    // Three forms of the member field: the boolean true, the boolean false and the text "true".
    f.put("peopleGroup", "g1", {{"name", "Winch team"}, {"p.u1", true}, {"p.u2", false}, {"p.u3", "true"}});
    f.put("peopleGroup", "g-gone", {{"name", "Old"}, {"_deleted", true}});

    const struct {
        std::optional<QString> id;
        bool meteo;
        bool group;
    } cases[] = {
        {std::nullopt, false, false},
        {QString(), false, false},
        {QStringLiteral("missing"), false, false},
        {QStringLiteral("d1"), false, false},
        {QStringLiteral("m1"), true, false},
        {QStringLiteral("g1"), false, true},
        {QStringLiteral("g-gone"), false, false},
    };
    for (const auto& c : cases) {
        const QString label = c.id.value_or(QStringLiteral("<none>"));
        EXPECT_EQ(Lookups::meteo(f.store, c.id).has_value(), c.meteo) << label.toStdString();
        EXPECT_EQ(Lookups::customGroup(f.store, c.id).has_value(), c.group) << label.toStdString();
    }
    EXPECT_EQ(Lookups::meteo(f.store, QStringLiteral("m1"))->fetchedAt(), "2024-03-05T06:00:00Z")
        << "a deleted briefing is still found";

    const CustomGroup group = *Lookups::customGroup(f.store, QStringLiteral("g1"));
    EXPECT_EQ(group.name(), "Winch team");
    EXPECT_EQ(CustomGroup::memberKey("u1"), "p.u1");
    EXPECT_TRUE(group.hasMember("u1"));
    EXPECT_FALSE(group.hasMember("u2"));
    EXPECT_FALSE(group.hasMember("u3")) << "only the boolean true makes a member";
    EXPECT_FALSE(group.hasMember("u4"));
}

// For g-late the name "Aaa" would come near the front, but its order is above 0 and puts it last.
// g-first leads through -1. The four between them share order 0, whether absent or written, and
// sort by name, the missing name first.
TEST(LookupsLists, CustomGroupsByOrderThenNameInLowerCase)
{
    EntityFixture f;
    f.put("peopleGroup", "g-zulu", {{"name", "zulu"}});
    f.put("peopleGroup", "g-Alpha", {{"name", "Alpha"}});
    f.put("peopleGroup", "g-alpha", {{"name", "alpha"}});
    f.put("peopleGroup", "g-late", {{"name", "Aaa"}, {"order", "2,5"}});
    f.put("peopleGroup", "g-first", {{"name", "Zed"}, {"order", -1}});
    f.put("peopleGroup", "g-noname", {{"order", 0}});
    f.put("peopleGroup", "g-gone", {{"name", "A"}, {"_deleted", true}});
    f.put("user", "u1", {{"name", "A"}});
    EXPECT_EQ(idsOf(Lookups::customGroups(f.store)),
              (QStringList{"g-first", "g-noname", "g-Alpha", "g-alpha", "g-zulu", "g-late"}))
        << "absent order is 0, names compare in lower case and ties keep store order";
}

// The readers of the view filter by kind: a list keeps only entries of the expected kind, and a
// field that is absent or of another kind reads as empty rather than failing.
TEST(MeteoView, ReadersOfTheBriefing)
{
    EntityFixture f;
    const SyncRecord& full = f.put(
        "meteo", "m1",
        {{"fetchedAt", "2024-03-05T06:00:00Z"},
         {"swllFetchedAt", "2024-03-05T05:30:00Z"},
         {"notamSource", "aip"},
         {"stations", JsonArray{"LIRF", 7, "LIRA"}},
         {"charts", JsonArray{"blob-1"}},
         {"errors", JsonArray{"TAF LIRA: timeout"}},
         {"metars", JsonObject{{"LIRF", "LIRF 050550Z 27010KT CAVOK 12/05 Q1015"}, {"LIRA", JsonObject{{"raw", "LIRA ..."}}}}},
         {"tafs", JsonObject{{"LIRF", "TAF LIRF ..."}}},
         {"notams", JsonArray{JsonObject{{"location", "LIRF"}, {"number", "A0001/24"}}, "stray", nullptr}},
         {"swll", JsonArray{1, JsonObject{{"blob", "b2"}, {"validAt", "12:00"}}}},
         {"radar", JsonObject{{"blob", "r1"}, {"time", "06:00"}}}});
    const Meteo m(full);
    EXPECT_EQ(m.fetchedAt(), "2024-03-05T06:00:00Z");
    EXPECT_EQ(m.swllFetchedAt(), "2024-03-05T05:30:00Z");
    EXPECT_EQ(m.notamSource(), "aip");
    EXPECT_EQ(m.stations(), (QStringList{"LIRF", "LIRA"})) << "non-text entries are left out";
    EXPECT_EQ(m.charts(), (QStringList{"blob-1"}));
    EXPECT_EQ(m.errors(), (QStringList{"TAF LIRA: timeout"}));
    EXPECT_EQ(m.metars().size(), 2u);
    // Members of a map are passed on as they are: one METAR is a text, the other an object, and
    // both are kept. Only lists are filtered entry by entry.
    EXPECT_TRUE(m.metars().at("LIRA").is_object());
    EXPECT_EQ(m.tafs().at("LIRF"), Json("TAF LIRF ..."));
    // Stops the test on a wrong size, since front() on an empty list below would be undefined.
    ASSERT_EQ(m.notams().size(), 1) << "only the map entries";
    EXPECT_EQ(m.notams().front().at("number"), Json("A0001/24"));
    ASSERT_EQ(m.swll().size(), 1);
    EXPECT_EQ(m.swll().front().at("blob"), Json("b2"));
    EXPECT_EQ(m.radar().at("blob"), Json("r1"));

    // Each field here has the wrong kind: a text for a list, a list for a map and a map for a
    // list.
    const Meteo bare(f.put("meteo", "m2", {{"stations", "LIRF"}, {"radar", JsonArray{"r1"}}, {"notams", JsonObject{}}}));
    EXPECT_EQ(bare.fetchedAt(), "");
    EXPECT_EQ(bare.notamSource(), "");
    EXPECT_TRUE(bare.stations().isEmpty()) << "a text is no list";
    EXPECT_TRUE(bare.errors().isEmpty());
    EXPECT_TRUE(bare.metars().empty());
    EXPECT_TRUE(bare.notams().isEmpty());
    EXPECT_TRUE(bare.swll().isEmpty());
    EXPECT_TRUE(bare.radar().empty()) << "a list is no map";
}
