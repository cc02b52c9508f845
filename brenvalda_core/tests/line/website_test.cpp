/*
 * Checks how a flight's stops get their times and landing sites, how the website settings are
 * read, and which terminals are listed and serve which stops. The tests that need stored data fill
 * a LineFixture with flights, settings, sites or terminals and then ask the lookups, which read
 * from the fixture's store; the settings reader is also tried directly on small JSON objects. Stop
 * times are turned into short local-time strings first, so a whole trip can be compared as one
 * list. Settings have to be in the store before the lookup that depends on them.
 */
#include "line/line_terminal.h"
#include "line/website.h"
#include "support/line_fixture.h"

#include <gtest/gtest.h>

namespace {

// An unknown time becomes "-", which keeps it apart from midnight, shown as 00:00. The conversion
// to local time comes before formatting, because the stored times are UTC.
QString websiteClock(const std::optional<QDateTime>& t) { return t ? hhmm(toLocal(*t)) : QStringLiteral("-"); }

// "stop arrive/depart" per stop, local times.
QStringList websiteStopTimes(const QList<LineStopTime>& stops)
{
    QStringList out;
    for (const LineStopTime& s : stops) out.append(s.stop + u' ' + websiteClock(s.arrive) + u'/' + websiteClock(s.depart));
    return out;
}

} // namespace

TEST(LineStopTimes, TimedStopsRunOnAcrossMidnightAndStopAtTheFirstUnknownLeg)
{
    // Times build up from the departure: 23:40 plus 25 minutes of flight is 00:05, plus 10 on the
    // ground 00:15, plus 25 back 00:40 on the next day. Without a valid setting the ground time is
    // 5. A leg is looked up in its own direction first and reversed only when that key is absent.
    // In the long trip pralto to fenice has no minutes, so the later stops stay blank although
    // their own legs are known.
    struct Case {
        const char* name;
        const char* route;
        int hour;
        int minute;
        JsonObject website;
        QStringList expected;
        // The local day of the last arrival.
        const char* lastDay;
    } cases[] = {
        {"a short trip, return leg under the reversed key", "short", 8, 0, {{"legs", JsonObject{{"valdora-lago", 25}}}},
         {"valdora -/08:00", "lago 08:25/08:30", "valdora 08:55/-"}, "2026-06-01"},
        {"late departure: the stops after midnight", "short", 23, 40,
         {{"legs", JsonObject{{"valdora-lago", 25}}}, {"groundMinutes", 10}},
         {"valdora -/23:40", "lago 00:05/00:15", "valdora 00:40/-"}, "2026-06-02"},
        {"ground minutes out of range read 5", "short", 23, 50, {{"legs", JsonObject{{"lago-valdora", 5}}}, {"groundMinutes", 240}},
         {"valdora -/23:50", "lago 23:55/00:00", "valdora 00:05/-"}, "2026-06-02"},
        {"ground minutes 0", "short", 12, 0, {{"legs", JsonObject{{"lago-valdora", 30}}}, {"groundMinutes", 0}},
         {"valdora -/12:00", "lago 12:30/12:30", "valdora 13:00/-"}, "2026-06-01"},
        {"a missing leg blanks every later time", "longCw", 22, 0,
         {{"legs", JsonObject{{"valdora-pralto", 40}, {"fenice-lago", 20}, {"lago-valdora", 20}}}},
         {"valdora -/22:00", "pralto 22:40/22:45", "fenice -/-", "lago -/-", "valdora -/-"}, ""},
        {"minutes 0 and 600 are no minutes", "short", 9, 0, {{"legs", JsonObject{{"valdora-lago", 0}, {"lago-valdora", 600}}}},
         {"valdora -/09:00", "lago -/-", "valdora -/-"}, ""},
        {"the forward key wins even when it is invalid", "short", 9, 0,
         {{"legs", JsonObject{{"valdora-lago", 0}, {"lago-valdora", 20}}}, {"groundMinutes", 1}},
         {"valdora -/09:00", "lago -/-", "valdora -/-"}, ""},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps the website settings of one from reaching the next.
        LineFixture fx;
        fx.setting("website", c.website);
        // Hour and minute are local clock time: the first stop shows them unchanged after the
        // conversion back from UTC.
        fx.flight("lineFlight:1", {{"route", c.route}, {"departAt", lineUtc(2026, 6, 1, c.hour, c.minute)}});
        const QList<LineStopTime> stops = LineRouteLookups::lineStops(fx.store, fx.flightView("lineFlight:1"));
        EXPECT_EQ(websiteStopTimes(stops), c.expected) << c.name;
        const auto last = stops.back().arrive;
        // The clock strings cannot show a change of day, so the date of the last arrival is
        // checked too; it is empty when that arrival is unknown.
        EXPECT_EQ(last ? isoDate(toLocal(*last)) : QString(), c.lastDay) << c.name;
    }
}

TEST(LineStopTimes, AFlightWithoutRouteHasItsTwoPoints)
{
    LineFixture fx;
    // The end point has a latitude that is no number, so it is dropped and one stop remains, even
    // though the flight has an arrival time. The remaining stop uses "from" as its key and takes
    // its name from the point.
    fx.flight("lineFlight:1", {{"departAt", lineUtc(2026, 6, 1, 9, 0)}, {"arriveAt", lineUtc(2026, 6, 1, 9, 20)},
                               {"from", JsonObject{{"lat", 46.5}, {"lon", 11.3}, {"name", "Valdora"}}},
                               {"to", JsonObject{{"lat", "x"}, {"lon", 11.6}}}});
    const auto stops = LineRouteLookups::lineStops(fx.store, fx.flightView("lineFlight:1"));
    EXPECT_EQ(websiteStopTimes(stops), QStringList{"from -/09:00"});
    EXPECT_EQ(stops.front().name, "Valdora");
}

TEST(WebsiteSettingsReading, ContactsLegsAndStopSites)
{
    // A label of blanks is empty once trimmed, so the contact is dropped despite its value. With
    // no contact left the result is no list at all, the same as for a setting that is not an
    // array.
    const WebsiteSettings blank(JsonObject{{"contacts", JsonArray{JsonObject{{"label", " "}, {"value", "x"}}}}});
    EXPECT_FALSE(blank.contacts());
    EXPECT_FALSE(WebsiteSettings(JsonObject{{"contacts", "x"}}).contacts());
    // The label is trimmed, the number 5 becomes text, the bare 3 is skipped, and a contact
    // without a value stays with an empty one.
    const WebsiteSettings some(JsonObject{{"contacts", JsonArray{JsonObject{{"label", " Phone "}, {"value", 5}}, 3,
                                                                 JsonObject{{"label", "Mail"}}}}});
    const auto contacts = some.contacts();
    ASSERT_TRUE(contacts);
    EXPECT_EQ(*contacts, (QList<std::pair<QString, QString>>{{"Phone", "5"}, {"Mail", ""}}));
    EXPECT_EQ(WebsiteSettings(JsonObject{{"groundMinutes", -1}}).groundMinutes(), 5);

    // A leg and its return count as one pair, kept in the direction seen first. The short trip
    // gives valdora-lago once for its two legs; the long one repeats that pair and adds three, so
    // six legs make four pairs.
    const auto legs = WebsiteSettings::legsOf({*LineRoute::tryParse(QStringLiteral("short")),
                                               *LineRoute::tryParse(QStringLiteral("longCcw"))});
    EXPECT_EQ(legs, (QList<std::pair<QString, QString>>{
                        {"valdora", "lago"}, {"lago", "fenice"}, {"fenice", "pralto"}, {"pralto", "valdora"}}));
}

TEST(WebsiteSettingsReading, TheSiteOfAStopComesFromTheSettingsTheHomeBaseOrTheAliases)
{
    LineFixture fx;
    fx.site("landingSite:base-base-north", "Valdora base", 46.5, 11.3);
    fx.site("landingSite:hut", "Old rifugio hut", 46.8, 11.6);
    fx.site("landingSite:square", "Pralto square", 46.6, 11.4);
    fx.site("landingSite:chosen", "Chosen", 46.61, 11.41);
    // Gives the id of the site found, or an empty string when the stop has none.
    const auto siteOf = [&](const char* key) {
        const auto s = LineRouteLookups::lineStopSite(fx.store, key);
        return s ? s->id() : QString();
    };
    EXPECT_EQ(siteOf("valdora"), "landingSite:base-base-north");
    // The hut's name does not contain "lago", so this match comes from an alias.
    EXPECT_EQ(siteOf("lago"), "landingSite:hut");
    EXPECT_EQ(siteOf("pralto"), "landingSite:square");
    EXPECT_EQ(siteOf("fenice"), "");
    EXPECT_EQ(siteOf("landingSite:square"), "landingSite:square");
    // The point has the same coordinates as the square, yet that does not link them. A point gets
    // a site through the settings, as pt:1.0000,2.0000 does below.
    EXPECT_EQ(siteOf("pt:46.6000,11.4000"), "");
    // A site chosen in the settings goes before the match by name: pralto moves from the square to
    // the chosen site.
    fx.setting("website", JsonObject{{"stops", JsonObject{{"pralto", "landingSite:chosen"}, {"pt:1.0000,2.0000", "landingSite:hut"}}}});
    EXPECT_EQ(siteOf("pralto"), "landingSite:chosen");
    EXPECT_EQ(siteOf("pt:1.0000,2.0000"), "landingSite:hut");
}

TEST(LineTerminalStops, ATerminalServesItsStopOrTheStopsNamedLikeIt)
{
    LineFixture fx;
    // With no stop of its own, the terminal uses its trimmed name as the stop.
    const LineTerminal byName(fx.put("terminal", "terminal:1", {{"name", " pralto "}}));
    const LineTerminal bySite(fx.put("terminal", "terminal:2", {{"name", "Hut desk"}, {"stop", "landingSite:hut"}}));
    const LineTerminal nameless(fx.put("terminal", "terminal:3", {{"name", ""}}));
    EXPECT_EQ(byName.stop(), "pralto");
    const QList<LineStopTime> longTrip{{"valdora", "Valdora", {}, {}}, {"pralto", "Pralto", {}, {}}};
    const QList<LineStopTime> namedLikeIt{{"landingSite:x", "Upper Pralto meadow", {}, {}}};
    const QList<LineStopTime> hut{{"landingSite:hut", "Rifugio", {}, {}}};
    const QList<LineStopTime> hutByName{{"pt:1,2", "Near landingsite:hut", {}, {}}};
    EXPECT_TRUE(byName.servesStops(longTrip));
    // The stop's key differs, but its display name contains "pralto" when case is ignored. The
    // same search finds landingSite:hut in "Near landingsite:hut".
    EXPECT_TRUE(byName.servesStops(namedLikeIt));
    EXPECT_FALSE(byName.servesStops(hut));
    EXPECT_TRUE(bySite.servesStops(hut));
    EXPECT_TRUE(bySite.servesStops(hutByName));
    EXPECT_FALSE(bySite.servesStops(longTrip));
    EXPECT_FALSE(nameless.servesStops(longTrip));
}

TEST(LineTerminalLists, OrderNameActiveAndPosition)
{
    LineFixture fx;
    // The terminals are stored out of order on purpose of the check: zeta comes first with order
    // 0, then Alpha and beta, which share order 1, by name. Latitude 91 is out of range, while -90
    // and 180 are still valid limits.
    fx.put("terminal", "terminal:b", {{"name", "beta"}, {"order", 1}, {"lat", 91}, {"lon", 0}});
    fx.put("terminal", "terminal:a", {{"name", "Alpha"}, {"order", 1}, {"lat", -90}, {"lon", 180}});
    fx.put("terminal", "terminal:z", {{"name", "zeta"}, {"order", 0}, {"lat", 1}});
    fx.put("terminal", "terminal:off", {{"name", "Off"}, {"active", false}});
    fx.put("terminal", "terminal:gone", {{"name", "Gone"}, {"_deleted", true}});
    const auto names = [&](bool inactive) {
        QStringList out;
        for (const LineTerminal& t : LineTerminalLookups::terminals(fx.store, {.includeInactive = inactive})) out.append(t.name());
        return out;
    };
    EXPECT_EQ(names(false), (QStringList{"zeta", "Alpha", "beta"}));
    // Asking for inactive terminals brings back Off, which has no order and comes before zeta's 0.
    // The deleted one stays out, and looking it up by id finds nothing either.
    EXPECT_EQ(names(true), (QStringList{"Off", "zeta", "Alpha", "beta"}));
    EXPECT_FALSE(LineTerminalLookups::terminal(fx.store, QStringLiteral("terminal:b"))->hasPosition());
    EXPECT_TRUE(LineTerminalLookups::terminal(fx.store, QStringLiteral("terminal:a"))->hasPosition());
    EXPECT_FALSE(LineTerminalLookups::terminal(fx.store, QStringLiteral("terminal:z"))->hasPosition());
    EXPECT_FALSE(LineTerminalLookups::terminal(fx.store, QStringLiteral("terminal:gone")));

    fx.store.patch("terminal", "terminal:a", LineTerminal::manualPhoto(std::nullopt));
    const SyncRecord& a = *fx.store.get("terminal:a");
    EXPECT_FALSE(a.has("photo"));
    // Setting no photo by hand still records the status "manual". The serialized text is compared,
    // so the order of the keys counts as well.
    EXPECT_EQ(JsonText::serialize(a["photoLookup"]), R"({"registration":"","at":"","status":"manual"})");
}
