/*
 * Checks procedures from stored record to drawable geometry: sector polygons, fixes with their
 * JSON form and legs, the funnel, the choice of variants by type, and the fixes interpreted from a
 * course. Tests that need records use the ProcedureStore fixture, which writes fields into a
 * MemoryLookup and wraps the returned record in a Procedure. The others call the geometry and JSON
 * functions directly. Directions are checked with the local bearing function, so the generated
 * points are not judged by the code that made them.
 */
#include "model/procedures.h"

#include "model/memory_lookup.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace {

Json parseJson(const char* text) { return JsonText::parse(std::string_view(text)); }

// Bearing from a to b in degrees, to check where generated points lie.
double bearing(const GeoPoint& a, const GeoPoint& b)
{
    // The initial great-circle bearing. atan2 gives -180 to 180, and adding 360 before fmod moves
    // that to 0 to 360, so due west becomes 270 instead of -90.
    const double k = M_PI / 180;
    const double y = std::sin((b.lon - a.lon) * k) * std::cos(b.lat * k);
    const double x = std::cos(a.lat * k) * std::sin(b.lat * k)
                     - std::sin(a.lat * k) * std::cos(b.lat * k) * std::cos((b.lon - a.lon) * k);
    return std::fmod(std::atan2(y, x) / k + 360, 360);
}

class ProcedureStore : public ::testing::Test {
protected:
    // Writes the fields and returns the pointer the store hands out for that id. The store is a
    // member of the fixture, so it outlives the procedures built in a test, and each test starts
    // with an empty one.
    const SyncRecord* add(const QString& id, FieldChanges fields)
    {
        store.patch("procedure", id, fields);
        return store.get(id);
    }
    MemoryLookup store;
};

} // namespace

TEST(ProcedureGeometry, SectorPolygonSteps)
{
    const GeoPoint c{46, 11};
    // A sector of zero width still gets three arc points between the two centre points, so the
    // polygon is closed and has five points.
    const auto flat = sectorPolygon(c, 30, 30, 1);
    ASSERT_EQ(flat.size(), 5);
    EXPECT_EQ(flat.first(), c);
    EXPECT_EQ(flat.last(), c);
    EXPECT_NEAR(bearing(c, flat[1]), 30, 1e-6);
    EXPECT_NEAR(bearing(c, flat[3]), 30, 1e-6);

    // 0 to 360 is a full circle and not a zero width. Steps of 5 degrees give 72 steps and 73 arc
    // points, plus the centre at both ends.
    const auto round = sectorPolygon(c, 0, 360, 1);
    ASSERT_EQ(round.size(), 72 + 3);
    // North may come out as 0 or as just under 360. Turning it by 180 moves it away from that
    // jump, so one comparison covers both.
    EXPECT_NEAR(std::fmod(bearing(c, round[1]) + 180, 360), 180, 1e-6);
    EXPECT_NEAR(std::fmod(bearing(c, round[73]) + 180, 360), 180, 1e-6);

    // From 300 to 60 runs clockwise through north: 120 degrees, 24 steps, 25 arc points and two
    // centres. Index 13 is the twelfth step, 300 + 60 degrees.
    const auto north = sectorPolygon(c, 300, 60, 2);
    ASSERT_EQ(north.size(), 24 + 3);
    EXPECT_NEAR(bearing(c, north[13]), 0, 1e-6); // halfway, through north
}

TEST(ProcedureGeometry, DestinationPointAndDegreesMinutes)
{
    // 0.2 degrees along the equator from 179.9 is 180.1, which must be wrapped to -179.9.
    const GeoPoint across = destinationPoint({0, 179.9}, 90, 0.2 * 111195);
    EXPECT_NEAR(across.lon, -179.9, 1e-3);
    EXPECT_NEAR(across.lat, 0, 1e-9);
    const GeoPoint north = destinationPoint({45, 9}, 0, 1852 * 60);
    EXPECT_NEAR(north.lat, 45 + 1852.0 * 60 / 6371000 * 180 / M_PI, 1e-9);

    const auto rome = parseDegMin("N 41 55.3 E 012 30.0");
    ASSERT_TRUE(rome);
    EXPECT_NEAR(rome->lat, 41.92167, 1e-5);
    EXPECT_NEAR(rome->lon, 12.5, 1e-9);
    EXPECT_EQ(parseDegMin(QString::fromUtf8("n41°55.3' e12°30.0'")), rome);
    EXPECT_EQ(parseDegMin("S 12 30 W 045 15"), (GeoPoint{-12.5, -45.25}));
    EXPECT_FALSE(parseDegMin("N 45 60.0 E 009 10.0"));
    EXPECT_FALSE(parseDegMin("somewhere"));
}

TEST(ProcedureFixes, JsonAndLabels)
{
    ProcFix f;
    f.name = "FAF";
    f.role = FixRole::faf;
    f.lat = 46;
    f.lon = 11;
    // The label rounds to whole feet, while the JSON below keeps 1500.4. The plus sign in the
    // label comes from the minimum rule.
    f.altFt = 1500.4;
    f.altRule = AltRule::min;
    EXPECT_EQ(f.altLabel(), "1500+ ft");
    EXPECT_EQ(JsonText::serializeStd(f.toJson()),
              R"({"name":"FAF","role":"faf","lat":4.6E1,"lon":1.1E1,"altFt":1.5004E3,"altRule":"min","missed":false})");
    const ProcFix back = ProcFix::fromJson(f.toJson().as_object());
    EXPECT_EQ(back.toJson(), f.toJson());

    // Keys are matched exactly. "IAF" in capitals and the unknown "above" fall back to fix and at,
    // and the string "true" does not count as a boolean.
    const ProcFix odd = ProcFix::fromJson(parseJson(R"({"role": "IAF", "altRule": "above", "missed": "true", "altFt": 900})").as_object());
    EXPECT_EQ(odd.role, FixRole::fix);
    EXPECT_EQ(odd.altRule, AltRule::at);
    EXPECT_FALSE(odd.missed);
    EXPECT_EQ(odd.altLabel(), "900 ft");
    EXPECT_EQ(ProcFix{}.altLabel(), "");
    EXPECT_EQ(mark(FixRole::tdp), "TDP");
    EXPECT_EQ(label(FixRole::tdp), "TDP / LDP");
}

TEST(ProcedureFixes, LegsSkipFixesWithoutPosition)
{
    ProcFix a, b, c;
    a.name = "A"; a.lat = 46; a.lon = 11;
    b.name = "B";
    c.name = "C"; c.lat = 46.1; c.lon = 11.1; c.missed = true;
    // B has no position, so the leg joins A directly to C. It counts as missed because the fix it
    // leads to does, although A does not.
    const auto legs = Procedure::legsOf({a, b, c});
    ASSERT_EQ(legs.size(), 1);
    EXPECT_EQ(legs[0].from.name, "A");
    EXPECT_EQ(legs[0].to.name, "C");
    EXPECT_TRUE(legs[0].missed);
}

TEST_F(ProcedureStore, LabelSectorAndOmnidirectional)
{
    EXPECT_EQ(Procedure(add("procedure:1", {{"kind", "approach"}, {"ident", "RNP24"}})).label(), "RNP24 Approach");
    EXPECT_EQ(Procedure(add("procedure:2", {{"name", " Heli 1 "}})).label(), "Heli 1");
    EXPECT_EQ(Procedure(add("procedure:3", {{"kind", "bogus"}})).kind(), ProcedureKind::other);

    // There is a sectorFrom but no sectorTo. Half a sector counts as none, and without a sector
    // there is no funnel, even though position and elevation are known.
    const Procedure half(add("procedure:4", {{"kind", "siteCard"}, {"lat", 46}, {"lon", 11}, {"sectorFrom", 10},
                                             {"elevationFt", 1000}}));
    EXPECT_FALSE(half.sector());
    EXPECT_FALSE(half.omnidirectional());
    EXPECT_FALSE(half.funnel());

    const Procedure courses(add("procedure:5", {{"kind", "siteCard"}, {"lat", 46}, {"lon", 11},
                                                {"courses", parseJson(R"(["060", "265"])")}}));
    EXPECT_FALSE(courses.omnidirectional());
    // The course "any" stands for all directions, so the sector becomes the full circle without
    // sector fields in the record.
    const Procedure any(add("procedure:6", {{"kind", "siteCard"}, {"lat", 46}, {"lon", 11},
                                            {"courses", parseJson(R"(["any"])")}}));
    EXPECT_TRUE(any.omnidirectional());
    EXPECT_EQ(any.sector(), std::make_pair(0.0, 360.0));
}

TEST_F(ProcedureStore, FunnelHeights)
{
    // The latitude is a string with a decimal comma and must be read as 46.5.
    const Procedure p(add("procedure:f", {{"kind", "approach"}, {"lat", "46,5"}, {"lon", 11}, {"elevationFt", 1000},
                                          {"tdpAglFt", 100}, {"sectorFrom", 200}, {"sectorTo", 280}, {"sectorNm", 1}}));
    const auto f = p.funnel();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->centre, (GeoPoint{46.5, 11}));
    // The bottom is the elevation plus the height of the TDP above ground, 1000 + 100. The top
    // adds 596 ft for the sector's 1 NM, the same rise the interpreted approach below has at 1.0
    // NM.
    EXPECT_EQ(f->bottomFt, 1100);
    EXPECT_EQ(f->topFt, 1100 + 596);
    // 80 degrees in steps of 5 give 16 steps and 17 points; unlike sectorPolygon, the arc does not
    // include the centre.
    EXPECT_EQ(f->arc.size(), 17);
}

TEST_F(ProcedureStore, ProceduresForTypeKeepsVariantsOrGeneric)
{
    // The first two records form one group: same site, kind and name, one generic and one for a
    // type. The third exists just for a type, and the fourth is generic.
    const QList<Procedure> all{
        Procedure(add("procedure:a", {{"siteId", "s1"}, {"kind", "approach"}, {"name", "N"}})),
        Procedure(add("procedure:b", {{"siteId", "s1"}, {"kind", "approach"}, {"name", "N"}, {"heliTypeId", "aw169"}})),
        Procedure(add("procedure:c", {{"ident", " X1 "}, {"kind", "departure"}, {"heliTypeId", "aw139"}})),
        Procedure(add("procedure:d", {{"siteId", "s2"}, {"kind", "approach"}})),
    };
    auto ids = [](const QList<Procedure>& list) {
        QStringList out;
        for (const auto& p : list) out << p.id();
        return out;
    };
    // The matching variant replaces the generic record of its group, so procedure:a is left out,
    // while the generic procedure:d stays.
    EXPECT_EQ(ids(proceduresForType(all, QString("aw169"))), (QStringList{"procedure:b", "procedure:d"}));
    // A group with only another type's variant is dropped whole.
    EXPECT_EQ(ids(proceduresForType(all, QString("h145"))), (QStringList{"procedure:a", "procedure:d"}));
    // With no type given, the generic record is preferred, but a group that has just a variant
    // keeps it, so procedure:c appears here.
    EXPECT_EQ(ids(proceduresForType(all, std::nullopt)), (QStringList{"procedure:a", "procedure:c", "procedure:d"}));
}

TEST_F(ProcedureStore, Lookups)
{
    add("procedure:z", {{"ident", "b"}, {"name", "x"}});
    add("procedure:y", {{"ident", "A"}, {"name", "y"}});
    add("procedure:x", {{"ident", "a"}, {"name", "X"}});
    // With ident "0" this record would sort first, so the expected order also proves that deleted
    // records are left out.
    add("procedure:gone", {{"ident", "0"}, {"_deleted", true}});
    store.patch("other", "other:1", {{"ident", "zz"}});
    QStringList order;
    for (const auto& p : ProcedureLookups::procedures(store)) order << p.id();
    // Sorted by ident and then by name, both without regard to case: a with X, A with y, then b.
    EXPECT_EQ(order, (QStringList{"procedure:x", "procedure:y", "procedure:z"}));
    EXPECT_TRUE(ProcedureLookups::procedure(store, QString("procedure:x")));
    EXPECT_FALSE(ProcedureLookups::procedure(store, QString("procedure:gone")));
    EXPECT_FALSE(ProcedureLookups::procedure(store, QString("other:1")));
    EXPECT_FALSE(ProcedureLookups::procedure(store, std::nullopt));
    EXPECT_TRUE(Procedure::newId().startsWith("procedure:"));
}

TEST(InterpretedFixes, ApproachAndDeparture)
{
    const GeoPoint site{46, 11};
    // The course is the direction of flight, so the fixes lie on the opposite side of the site:
    // 240 puts them on bearing 60. Both outer fixes have the same height, so the descent starts at
    // 1.0 NM.
    const auto app = Interpreted::approach(site, {}, 240, 1000, 1100);
    ASSERT_EQ(app.size(), 4);
    EXPECT_EQ(app[0].name, "1.5 NM");
    EXPECT_EQ(app[0].role, FixRole::iaf);
    EXPECT_EQ(app[0].altFt, 1696);
    EXPECT_EQ(app[1].name, "1.0 NM");
    EXPECT_EQ(app[1].altFt, 1696);
    EXPECT_NEAR(bearing(site, *app[1].point()), 60, 1e-6);
    EXPECT_EQ(app[2].name, "TDP");
    EXPECT_EQ(app[2].altFt, 1100);
    EXPECT_EQ(app[3].name, "LDP");
    EXPECT_EQ(app[3].point(), site);
    EXPECT_EQ(app[3].note, "Interpreted from card");
    EXPECT_EQ(app[3].courseDeg, 240);

    // When the two heights are equal, the TDP is not a fix of its own and three remain.
    EXPECT_EQ(Interpreted::approach(site, {}, 240, 1000, 1000).size(), 3);
    const auto dep = Interpreted::departure(site, {}, 240, 1000, 1000);
    ASSERT_EQ(dep.size(), 2);
    EXPECT_EQ(dep[0].name, "LDP");
    // A departure flies away from the site, so its fix lies on the course itself and not opposite
    // to it.
    EXPECT_NEAR(bearing(site, *dep[1].point()), 240, 1e-6);

    // The reverse of 350 must wrap to 170.
    EXPECT_NEAR(bearing(site, *Interpreted::approach(site, {}, 350, 0, 0)[0].point()), 170, 1e-6);
    ProfileParams near;
    near.ipNm = 0.8;
    EXPECT_EQ(Interpreted::departure(site, near, 90, 0, 0).last().name, "0.80 NM");
    // One decimal from 0.95 NM on, two below.
    for (const auto& [nm, name] : {std::pair{0.94, "0.94 NM"}, {0.95, nullptr}, {0.96, "1.0 NM"}, {1.5, "1.5 NM"}}) {
        // 0.95 has no exact binary form and may round either way, so its null name asks just for
        // the one-decimal pattern.
        near.ipNm = nm;
        const QString named = Interpreted::departure(site, near, 90, 0, 0).last().name;
        if (name) EXPECT_EQ(named, name) << nm;
        else EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\.\\d NM$")).match(named).hasMatch()) << named.toStdString();
    }
}
