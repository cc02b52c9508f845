/*
 * Checks the list of line types, which merges three built-in types with the entries of the
 * "lineTypes" setting, and the stops those types fly. LineTypes builds patches for that setting,
 * and the tests store one where a later call has to see it. LineTypeLookups reads the types back,
 * turns points into stop keys and keys into points, and takes a type's stops from preset routes.
 */
#include "flight/flight_log.h"
#include "line/line_types.h"
#include "support/line_fixture.h"

#include <gtest/gtest.h>

namespace {

QStringList lineTypeIds(const QList<LineRoute>& types)
{
    QStringList out;
    for (const LineRoute& t : types) out.append(t.id);
    return out;
}

// A point that many metres north of a position.
TaskPoint pointNorthOf(double lat, double lon, double metres)
{
    // Metres become degrees of latitude at 111195 m to a degree, so 1500 m adds about 0.0135. The
    // longitude stays, which makes the distance exact enough to test limits in metres.
    return TaskPoint{lat + metres / 111195.0, lon, QString(), std::nullopt, QString(), false};
}

} // namespace

TEST(LineTypesList, BuiltInsWithoutEntriesAndTheirOverrides)
{
    LineFixture fx;
    EXPECT_EQ(lineTypeIds(LineTypeLookups::lineTypes(fx.store)), (QStringList{"short", "longCw", "longCcw"}));
    EXPECT_EQ(LineTypeLookups::lineTypes(fx.store).front().snapshot(), LineRoute::tryParse(QStringLiteral("short"))->snapshot());

    // One entry for each way to change the list: a removed built-in, an override with a blank
    // direction, an added type with a blank name, a plain added one and a removed added one.
    // type-200 has no usable name and shows up in neither list below, not even when removed types
    // are asked for.
    fx.setting("lineTypes", JsonObject{{"short", JsonObject{{"removed", true}}},
                                       {"longCw", JsonObject{{"name", " Grand tour "}, {"dir", ""}, {"color", 5}}},
                                       {"type-200", JsonObject{{"name", "  "}}},
                                       {"type-100", JsonObject{{"name", " Evening "}}},
                                       {"type-150", JsonObject{{"name", "Night"}, {"removed", true}}}});
    EXPECT_EQ(lineTypeIds(LineTypeLookups::lineTypes(fx.store)), (QStringList{"longCw", "longCcw", "type-100"}));
    EXPECT_EQ(lineTypeIds(LineTypeLookups::lineTypes(fx.store, {.removed = true})),
              (QStringList{"short", "longCw", "longCcw", "type-100", "type-150"}));
    // Looking up a single type also finds a removed one, and it takes the other spelling "shortCw"
    // for "short".
    EXPECT_EQ(LineTypeLookups::lineType(fx.store, QStringLiteral("shortCw"))->id, "short");
    const LineRoute grand = *LineTypeLookups::lineType(fx.store, QStringLiteral("longCw"));
    EXPECT_EQ(grand.name, "Grand tour");
    // An empty dir in the entry replaces the built-in one, while fields the entry doesn't name,
    // such as the stored code and the stops, stay as built in.
    EXPECT_EQ(grand.dir, "");
    EXPECT_EQ(grand.storedCode, "LONG");
    EXPECT_EQ(grand.color, 5u);
    EXPECT_EQ(grand.stops.size(), 5);
    const LineRoute evening = *LineTypeLookups::lineType(fx.store, QStringLiteral("type-100"));
    EXPECT_EQ(evening.name, "Evening");
    // Without a code of its own, an added type uses its trimmed name in capitals.
    EXPECT_EQ(evening.code(), "EVENING");
    EXPECT_EQ(evening.dir, "");
    EXPECT_EQ(evening.color, 0u);
    EXPECT_TRUE(evening.stops.isEmpty());
    EXPECT_FALSE(LineTypeLookups::lineType(fx.store, Json(3)));
    EXPECT_FALSE(LineTypeLookups::lineType(fx.store, QStringLiteral("")));
}

TEST(LineTypesPatch, PatchesRewriteTheWholeObjectAndDropEmptiedEntries)
{
    LineFixture fx;
    fx.setting("lineTypes", JsonObject{{"short", JsonObject{{"name", "S"}}}});
    // Clearing the only field of the only entry leaves nothing to keep, so the setting itself
    // becomes null instead of an empty object.
    EXPECT_TRUE(LineTypes::patch(fx.store, "short", {{"name", nullptr}}).find(u"lineTypes")->is_null());
    fx.setting("lineTypes", JsonObject{{"short", JsonObject{{"name", "S"}}}, {"longCw", JsonObject{{"code", "L"}}}});
    // The patch holds the complete lineTypes object, so the untouched short entry has to be in it
    // or its name would be lost on storing.
    EXPECT_EQ(JsonText::serialize(*LineTypes::remove(fx.store, "longCw").find(u"lineTypes")),
              R"({"short":{"name":"S"},"longCw":{"code":"L","removed":true}})");
    // Stored first, because restore starts from what the store holds. It then takes the removed
    // flag out again instead of setting it to false.
    fx.store.patch("settings", "settings", LineTypes::remove(fx.store, "longCw"));
    EXPECT_EQ(JsonText::serialize(*LineTypes::restore(fx.store, "longCw").find(u"lineTypes")),
              R"({"short":{"name":"S"},"longCw":{"code":"L"}})");
}

TEST(LineTypesPatch, AddedTypesTakeTheFirstFreePaletteColour)
{
    LineFixture fx;
    // A fixed time makes the new id predictable, since the id is "type-" followed by these
    // milliseconds.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    const auto [id, patch] = LineTypes::add(fx.store, "  Sunset ", at);
    EXPECT_EQ(id, "type-1700000000000");
    EXPECT_EQ(JsonText::serialize(*patch.find(u"lineTypes")), R"({"type-1700000000000":{"name":"Sunset","color":4294948167}})");

    JsonObject eight;
    // These entries use up the palette, so the next type finds no free colour and takes one by
    // position: 3 built-in and 8 added types make 11, and 11 modulo 8 is index 3. The cast to
    // qint64 is needed because an opaque colour such as 0xFFFF8A65 is too large for a signed
    // 32-bit number.
    for (int i = 0; i < 8; ++i)
        eight[QStringLiteral("type-%1").arg(i).toStdString()] =
            JsonObject{{"name", "T"}, {"color", static_cast<qint64>(LineTypes::palette()[i])}};
    fx.setting("lineTypes", eight);
    const auto [id2, full] = LineTypes::add(fx.store, "Ninth", at);
    // Eleven types in all: position 11 modulo 8.
    EXPECT_EQ(full.find(u"lineTypes")->as_object().at("type-1700000000000").as_object().at("color"),
              Json(static_cast<qint64>(0xFFFF8A65)));
}

TEST(LineStopKeys, PointsSnapToBuiltInStopsThenToNearLandingSitesThenKeepTheirPosition)
{
    LineFixture fx;
    fx.stopSites();
    fx.site("landingSite:meadow", "Meadow", 47.0, 12.0);
    fx.site("landingSite:far", "Far field", 45.0, 10.0);
    // The cases follow the order in which a key is chosen. Being near a stop wins even over a
    // named site, then a named site counts at any distance, then a landing site close by. The
    // limit for the last lies between 900 and 1100 m; beyond it the key is made from the position.
    struct Case {
        const char* name;
        TaskPoint point;
        QString key;
    } cases[] = {
        {"1.5 km from a stop's site, naming another site",
         [] { auto p = pointNorthOf(46.6, 11.4, 1500); p.siteId = "landingSite:meadow"; return p; }(), "pralto"},
        {"naming the site of a stop", TaskPoint{45.5, 9.0, "", QStringLiteral("landingSite:lago"), "", false}, "lago"},
        {"naming another site", TaskPoint{45.5, 9.0, "", QStringLiteral("landingSite:far"), "", false}, "landingSite:far"},
        {"900 m from a landing site", pointNorthOf(47.0, 12.0, 900), "landingSite:meadow"},
        {"1100 m from it", pointNorthOf(47.0, 12.0, 1100), LineStops::pointKey(pointNorthOf(47.0, 12.0, 1100).point())},
    };
    for (const Case& c : cases) EXPECT_EQ(LineTypeLookups::lineStopKeyFor(fx.store, c.point), c.key) << c.name;

    const auto stops = LineTypeLookups::lineStopsOf(
        fx.store, {pointNorthOf(46.5, 11.3, 10), pointNorthOf(47.0, 12.0, 100),
                   TaskPoint{44.0, 8.0, "Beach", std::nullopt, "", false}, TaskPoint{44.5, 8.5, "", std::nullopt, "", false},
                   pointNorthOf(46.5, 11.3, 20)});
    // The keys keep the order and the repeats of the points, so a route that ends where it began
    // still shows valdora twice.
    EXPECT_EQ(stops.keys, (QStringList{"valdora", "landingSite:meadow", "pt:44.0000,8.0000", "pt:44.5000,8.5000", "valdora"}));
    EXPECT_EQ(stops.names.value("landingSite:meadow"), "Meadow");
    EXPECT_EQ(stops.names.value("pt:44.0000,8.0000"), "Beach");
    // A point without a name is called by its position in degrees and minutes: 44.5 is 44 degrees
    // 30.0 minutes, and 8.5 is 8 degrees 30.0 minutes.
    EXPECT_EQ(stops.names.value("pt:44.5000,8.5000"), "N4430.0 E00830.0");
    // Names are given just for keys that are not built-in stops.
    EXPECT_FALSE(stops.names.contains("valdora"));

    const auto point = LineTypeLookups::lineStopPoint(fx.store, "lago");
    ASSERT_TRUE(point);
    EXPECT_EQ(point->siteId, "landingSite:lago");
    EXPECT_EQ(point->name, "Rifugio del lago");
    // A "pt:" key holds a position but no name, so the caller passes the name in.
    EXPECT_EQ(LineTypeLookups::lineStopPoint(fx.store, "pt:44.0000,8.0000", "Beach")->name, "Beach");
    EXPECT_FALSE(LineTypeLookups::lineStopPoint(fx.store, "nowhere"));
}

TEST(LineTypePresets, PaxPresetsGiveTheStopsAndPresetIdsNameTheCrewRoute)
{
    LineFixture fx;
    fx.stopSites();
    EXPECT_EQ(LinePlanner::presetIdOf("short"), "presetRoute:line-short");
    EXPECT_EQ(LinePlanner::presetIdOf("longCcw"), "presetRoute:line-long-ccw");
    const auto point = [](double lat, double lon, bool via = false) {
        return JsonObject{{"lat", lat}, {"lon", lon}, {"name", "P"}, {"via", via}};
    };
    // The second point is marked via and gives no stop, which leaves three stops out of four
    // points.
    fx.put("presetRoute", "presetRoute:pax", {{"name", "Pax"}, {"points", JsonArray{point(46.5, 11.3), point(46.55, 11.35, true),
                                                                                      point(46.7, 11.5), point(46.5, 11.3)}}});
    // The id is the one presetIdOf forms for "type-1", so that type gets its stops from here
    // without naming a preset.
    fx.put("presetRoute", "presetRoute:line-type-1", {{"name", "Crew"}, {"points", JsonArray{point(46.5, 11.3), point(46.8, 11.6)}}});
    fx.setting("lineTypes", JsonObject{{"short", JsonObject{{"paxPreset", "presetRoute:pax"}, {"preset", "presetRoute:crew"}}},
                                       {"type-1", JsonObject{{"name", "Added"}}},
                                       {"type-2", JsonObject{{"name", "Other"}, {"preset", "elsewhere"}}}});
    EXPECT_EQ(LineTypeLookups::lineType(fx.store, QStringLiteral("short"))->stops, (QStringList{"valdora", "fenice", "valdora"}));
    EXPECT_EQ(LineTypeLookups::lineType(fx.store, QStringLiteral("type-1"))->stops, (QStringList{"valdora", "lago"}));
    EXPECT_EQ(LinePlanner::presetForId(fx.store, "short"), "presetRoute:crew");
    // "elsewhere" is not a presetRoute id, so the id formed from the type is used instead.
    EXPECT_EQ(LinePlanner::presetForId(fx.store, "type-2"), "presetRoute:line-type-2");
    EXPECT_EQ(LineTypeLookups::lineStopOptions(fx.store).size(), 4);
}
