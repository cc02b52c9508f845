// Flight procedures as the maps draw them and as the office edits them: the feature collection
// and its shared pieces, the phases and derived departures, the 2D lines and fix pins, the
// editor's coordinate and number texts and its single patch, the overview, the read-only view,
// the editor with its fix dialog and the profile view.
#include "app_services_fixture.h"
#include "model/memory_lookup.h"
#include "services/repo.h"
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/widgets/map_view.h"
#include "ui/procedures/procedure_draft.h"
#include "ui/procedures/procedure_map.h"
#include "ui/procedures/procedure_3d_view.h"
#include "ui/procedures/procedure_editor.h"
#include "ui/procedures/procedure_fix_dialog.h"
#include "ui/procedures/procedure_view.h"
#include "ui/procedures/procedures_screen.h"
#include "ui/shell/nav_table.h"
#include "ui/shell/shell_view.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/photo_pick.h"
#include "ui_test_support.h"
#include "support/png_fixture.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/widgets/page_openers.h"
#include "ui/map/terrain3d_view.h"
#include "helpers/script_web_views.h"

#include <gtest/gtest.h>

namespace {

using namespace ProcedureText;

// Builds one fix for the tests. Altitude and speed come right after the position, so a speed
// without an altitude needs std::nullopt in between. The altitude rule is no parameter: a test
// that wants one sets altRule on the result, as the label test does. A bare ProcFix{} serves
// elsewhere as the fix without a position.
ProcFix fixAt(double lat, double lon, std::optional<double> altFt = std::nullopt, std::optional<double> kt = std::nullopt,
              bool missed = false, const QString& name = {}, FixRole role = FixRole::fix)
{
    ProcFix f;
    f.name = name;
    f.role = role;
    f.lat = lat;
    f.lon = lon;
    f.altFt = altFt;
    f.speedKt = kt;
    f.missed = missed;
    return f;
}

// Fixes as the JSON value of a record's "fixes" field. Tests also turn two fix lists into this
// form to compare them whole, field by field, with one equality.
JsonArray fixList(const QList<ProcFix>& fixes)
{
    JsonArray out;
    for (const ProcFix& f : fixes) out.push_back(f.toJson());
    return out;
}

// Records in memory, wrapped as procedures in store order.
struct ProcedureRecords {
    // Each Procedure is built from a raw pointer to its record, so the records sit behind
    // unique_ptr: when this vector grows it moves the pointers, and the records stay at their
    // addresses.
    std::vector<std::unique_ptr<SyncRecord>> records;
    QList<Procedure> list;

    // Turns the JSON fields into a record and appends both halves. The reference returned points
    // into the list, and the next add may reallocate that list, so use it before adding another
    // procedure.
    Procedure& add(const QString& id, const JsonObject& fields)
    {
        auto record = std::make_unique<SyncRecord>(id, QStringLiteral("procedure"));
        for (const auto& m : fields) record->setField(toQString(std::string_view(m.key())), FieldValue(m.value(), "1"));
        // The raw pointer is taken before the record is moved into the vector on the next line;
        // after the move the local pointer is null.
        list.append(Procedure(record.get()));
        records.push_back(std::move(record));
        return list.last();
    }
};

// Shared path of the approach tests. A and B have speeds (90 and 60 kt) and C has none, so A to B
// is a speed leg and B to C a plain one. No fix belongs to a missed approach. Line counts in the
// layer tests depend on this mix.
const QList<ProcFix> approachPath{fixAt(40.80, 15.00, 3000, 90, false, "A", FixRole::iaf),
                                  fixAt(40.76, 15.03, 1500, 60, false, "B", FixRole::faf),
                                  fixAt(40.74, 15.05, 500, std::nullopt, false, "C", FixRole::mapt)};

// Fields of a complete approach: position, elevation, a sector from 200 to 260 with radius 2, and
// the three-fix path. On its own it yields seven features: one sector, one funnel, two legs and
// three fixes. Tests add a key such as heliTypeId to make a variant.
JsonObject approachFields(const QString& ident = "LIXA")
{
    return JsonObject{{"kind", "approach"}, {"ident", toJson(ident)}, {"lat", 40.7375}, {"lon", 15.0535},
                      {"elevationFt", 300}, {"sectorFrom", 200}, {"sectorTo", 260}, {"sectorNm", 2},
                      {"fixes", fixList(approachPath)}};
}

// Picks the features whose "kind" property matches, in the order of the collection. The result
// holds pointers into the collection, so pass a named object that lives longer than the list; a
// temporary would leave the pointers dangling.
QList<const JsonObject*> featuresOf(const JsonObject& collection, const char* kind)
{
    QList<const JsonObject*> out;
    for (const Json& f : collection.at("features").as_array()) {
        const JsonObject& o = f.as_object();
        if (o.at("properties").as_object().at("kind") == kind) out.append(&o);
    }
    return out;
}

} // namespace

TEST(ProcedureFeatures, FixLabelsJoinRoleNameAndAltitude)
{
    // 2499.6 ft has to appear as 2500, so the label rounds. The rule min adds "+" behind the
    // number and max adds "-"; the other cases check that absent parts leave no stray spaces and
    // that the name is trimmed.
    ProcFix iaf = fixAt(1, 1, 2499.6, std::nullopt, false, "N", FixRole::iaf);
    iaf.altRule = AltRule::min;
    ProcFix mahf = fixAt(1, 1, 4000, std::nullopt, true, "", FixRole::mahf);
    mahf.altRule = AltRule::max;
    const struct {
        ProcFix fix;
        const char* label;
    } cases[] = {
        {iaf, "IAF N 2500+ ft"},
        {ProcFix{}, ""},
        {mahf, "MAHF 4000- ft"},
        {fixAt(1, 1, std::nullopt, std::nullopt, false, " WP1 "), "WP1"},
    };
    for (const auto& c : cases) EXPECT_EQ(fixLabel(c.fix), c.label);
}

// Procedure b repeats a for another helicopter type, and c flies C to B, the reverse of a's last
// leg. Drawn separately, the three would give 2 + 2 + 1 = 5 legs and 3 + 3 + 2 = 8 fixes. Sharing
// brings that down to 2 and 3, whichever direction a leg is flown in.
TEST(ProcedureFeatures, VariantsAndReturningLegsAreEmittedOnceByTheFirstProcedure)
{
    ProcedureRecords r;
    r.add("procedure:a", approachFields());
    JsonObject variant = approachFields();
    variant["heliTypeId"] = "type-2";
    r.add("procedure:b", variant);
    // A departure flown back over the approach's last leg.
    r.add("procedure:c", JsonObject{{"kind", "departure"}, {"ident", "LIXA"},
                                    {"fixes", fixList({approachPath[2], approachPath[1]})}});
    const JsonObject geo = procedureGeoJson(r.list);
    EXPECT_EQ(geo.at("type"), "FeatureCollection");
    ASSERT_EQ(featuresOf(geo, "procedureSector").size(), 1);
    ASSERT_EQ(featuresOf(geo, "procedureFunnel").size(), 1);
    ASSERT_EQ(featuresOf(geo, "procedureLeg").size(), 2);
    ASSERT_EQ(featuresOf(geo, "procedureFix").size(), 3);
    for (const Json& f : geo.at("features").as_array())
        EXPECT_EQ(f.as_object().at("properties").as_object().at("procedureId"), "procedure:a");

    // Order within a procedure: sector, funnel, legs, fixes.
    QStringList kinds;
    // The order of the features is checked through the joined kinds, so a change that draws fixes
    // before legs, or a funnel before its sector, fails even when the counts still match.
    for (const Json& f : geo.at("features").as_array())
        kinds.append(*jsonText(f.as_object().at("properties").as_object().at("kind")));
    EXPECT_EQ(kinds.join(","), "procedureSector,procedureFunnel,procedureLeg,procedureLeg,procedureFix,procedureFix,procedureFix");

    const JsonObject& funnel = *featuresOf(geo, "procedureFunnel").first();
    const JsonArray& rim = funnel.at("geometry").as_object().at("coordinates").as_array();
    EXPECT_EQ(rim.front().as_array().size(), 3u) << "the centre carries the funnel's bottom altitude";
    const JsonObject& sector = *featuresOf(geo, "procedureSector").first();
    // A sector is a polygon, so its coordinates are a list of rings and the first of them is the
    // outline. The ring has to end on its first point, and its positions carry no altitude, unlike
    // the funnel's centre above.
    const JsonArray& ring = sector.at("geometry").as_object().at("coordinates").as_array().front().as_array();
    EXPECT_EQ(ring.front(), ring.back());
    EXPECT_EQ(ring.front().as_array().size(), 2u);
}

TEST(ProcedureFeatures, LegsAndFixesWithoutAltitudeCarryNullsAndTwoValuePositions)
{
    ProcedureRecords r;
    // The middle fix has no position. One leg must still join the two outer fixes, from an end
    // without altitude and speed to an end with 1000 ft and 80 kt, so each property is seen once
    // as null and once as a number.
    r.add("procedure:x", JsonObject{{"kind", "arrival"}, {"ident", " AB "},
                                    {"fixes", fixList({fixAt(40, 15), ProcFix{}, fixAt(40.1, 15.1, 1000, 80)})}});
    const JsonObject geo = procedureGeoJson(r.list);
    EXPECT_TRUE(featuresOf(geo, "procedureSector").isEmpty());
    ASSERT_EQ(featuresOf(geo, "procedureLeg").size(), 1) << "the fix without a position is bridged";
    const JsonObject& leg = *featuresOf(geo, "procedureLeg").first();
    const JsonObject& props = leg.at("properties").as_object();
    QStringList keys;
    for (const auto& m : props) keys.append(toQString(std::string_view(m.key())));
    // The joined text fixes both the set of property keys and their order. Adding, renaming or
    // moving a property changes it, so adapt it together with whatever reads these features.
    EXPECT_EQ(keys.join(","), "kind,procedureId,ident,label,missed,curtain,fromAltM,toAltM,fromKt,toKt");
    EXPECT_EQ(props.at("ident"), "AB");
    EXPECT_EQ(props.at("curtain"), false);
    EXPECT_TRUE(props.at("fromAltM").is_null());
    // Altitudes leave the fixes in feet and reach the features in metres: 1000 ft times 0.3048 is
    // 304.8 m. Speeds stay in knots, as the 80 further down shows.
    EXPECT_DOUBLE_EQ(props.at("toAltM").as_double(), 304.8);
    EXPECT_TRUE(props.at("fromKt").is_null());
    EXPECT_DOUBLE_EQ(props.at("toKt").to_number<double>(), 80);
    const JsonArray& line = leg.at("geometry").as_object().at("coordinates").as_array();
    // The position of an end without altitude has two values, longitude and latitude; the end with
    // an altitude gets it as a third. No zero is filled in, which a reader would take for sea
    // level.
    EXPECT_EQ(line.at(0).as_array().size(), 2u);
    EXPECT_EQ(line.at(1).as_array().size(), 3u);
    const JsonObject& fix = *featuresOf(geo, "procedureFix").first();
    EXPECT_TRUE(fix.at("properties").as_object().at("altM").is_null());
    EXPECT_EQ(fix.at("properties").as_object().at("fixRole"), "fix");
    EXPECT_EQ(fix.at("geometry").as_object().at("coordinates").as_array().size(), 2u);
}

// Site-1 has an approach, a departure, a card with courses and a card without. In the arrival list
// the card with courses yields to the site's procedures, while the card without courses stays. The
// card of site-2 has courses too but stays, as that site has no procedure. The departure list
// holds the departure alone.
TEST(ProcedureFeatures, SiteCardsWithCoursesGiveWayToTheSitesProcedures)
{
    ProcedureRecords r;
    r.add("procedure:app", JsonObject{{"kind", "approach"}, {"siteId", "site-1"}});
    r.add("procedure:dep", JsonObject{{"kind", "departure"}, {"siteId", "site-1"}});
    r.add("procedure:card", JsonObject{{"kind", "siteCard"}, {"siteId", "site-1"}, {"courses", JsonArray{"060", "240"}}});
    r.add("procedure:omni", JsonObject{{"kind", "siteCard"}, {"siteId", "site-1"}});
    r.add("procedure:other", JsonObject{{"kind", "siteCard"}, {"siteId", "site-2"}, {"courses", JsonArray{"090"}}});
    auto ids = [](const QList<Procedure>& list) {
        QStringList out;
        for (const Procedure& p : list) out.append(p.id());
        return out.join(",");
    };
    EXPECT_EQ(ids(proceduresForShow(r.list, ProcedureShow::departure)), "procedure:dep");
    EXPECT_EQ(ids(proceduresForShow(r.list, ProcedureShow::arrival)), "procedure:app,procedure:omni,procedure:other");
}

TEST(ProcedureFeatures, DeparturesWithAProfileFlyOutOppositeTheFirstCourse)
{
    const struct {
        const char* course;
        const char* name;
    } cases[] = {{"60", "Departure 240"}, {"359.6", "Departure 180"}, {"0", "Departure 180"}, {"185", "Departure 005"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.course);
        ProcedureRecords r;
        // The first course text, "rwy", is no number and must be skipped in favour of the second.
        // The stored fix at 41, 16 is marked missed and lies far from the position, so keeping it
        // instead of the derived path would show.
        r.add("procedure:d", JsonObject{{"kind", "departure"}, {"name", "Own"}, {"lat", 40.0}, {"lon", 15.0},
                                        {"elevationFt", 100}, {"tdpAglFt", 50}, {"courses", JsonArray{"rwy", toJson(c.course)}},
                                        {"profile", ProfileParams{}.toJson()},
                                        {"fixes", fixList({fixAt(41, 16, 100, std::nullopt, true)})}});
        const DerivedProcedures derived = withDeparturesOppositeArrivals(r.list);
        ASSERT_EQ(derived.procedures.size(), 1);
        const Procedure& p = derived.procedures.first();
        EXPECT_EQ(p.id(), "procedure:d");
        EXPECT_EQ(p.name(), c.name);
        // The opposite of the course, wrapped into 0 to 360: 185 + 180 = 365 becomes 5, named
        // "005". For 359.6 it is 179.6. The name rounds that to 180, while the path is expected to
        // use the unrounded value.
        const double d = std::fmod(QString::fromLatin1(c.course).toDouble() + 180, 360);
        // The last two arguments are heights above sea level in feet: the site's elevation of 100,
        // and 100 plus the 50 ft above ground, which is 150.
        const QList<ProcFix> expected = Interpreted::departure({40.0, 15.0}, ProfileParams{}, d, 100, 150);
        ASSERT_EQ(p.fixes().size(), expected.size());
        for (const ProcFix& f : p.fixes()) EXPECT_FALSE(f.missed) << "the stored missed-approach fixes are dropped";
        EXPECT_EQ(r.list.first().name(), "Own") << "the stored record stays as it was";
    }
    // Without a profile or without a numeric course nothing changes.
    ProcedureRecords plain;
    // Each of these two departures lacks one of the two conditions: the first has a numeric course
    // but no profile, the second a profile but the course "east". Both must come through with
    // their own name and single fix, and owned stays empty because no record was derived.
    plain.add("procedure:e", JsonObject{{"kind", "departure"}, {"name", "Kept"}, {"lat", 40.0}, {"lon", 15.0},
                                        {"elevationFt", 100}, {"courses", JsonArray{"060"}}, {"fixes", fixList({fixAt(41, 16)})}});
    plain.add("procedure:f", JsonObject{{"kind", "departure"}, {"name", "Kept"}, {"lat", 40.0}, {"lon", 15.0},
                                        {"elevationFt", 100}, {"courses", JsonArray{"east"}}, {"profile", ProfileParams{}.toJson()},
                                        {"fixes", fixList({fixAt(41, 16)})}});
    const DerivedProcedures same = withDeparturesOppositeArrivals(plain.list);
    EXPECT_TRUE(same.owned.empty());
    for (const Procedure& p : same.procedures) {
        EXPECT_EQ(p.name(), "Kept");
        EXPECT_EQ(p.fixes().size(), 1);
    }
}

// The scale has fixed points at 20, 70 and 120 kt. Speeds below 20 and above 120 keep the end
// colours, which 0 and 300 check.
TEST(ProcedureLayers, SpeedColoursRunFromRedOverYellowToGreen)
{
    const struct {
        double kt;
        QColor colour;
    } cases[] = {{0, QColor(0xFF, 0x4D, 0x4D)}, {20, QColor(0xFF, 0x4D, 0x4D)}, {70, QColor(0xFF, 0xD2, 0x4A)},
                 {120, QColor(0x7C, 0xF7, 0xA6)}, {300, QColor(0x7C, 0xF7, 0xA6)}};
    for (const auto& c : cases) EXPECT_EQ(speedColor(c.kt).name(), c.colour.name()) << c.kt;
    // 45 kt lies halfway between red at 20 and yellow at 70. Both have full red, so red must stay
    // at 0xFF, and green must lie strictly between 0x4D and 0xD2. The exact blend is left open.
    const QColor between = speedColor(45);
    EXPECT_EQ(between.red(), 0xFF);
    EXPECT_GT(between.green(), 0x4D);
    EXPECT_LT(between.green(), 0xD2);
}

TEST(ProcedureLayers, PlainLegsRunTogetherAndTheMissedApproachIsDashed)
{
    // Five fixes make four legs. A leg counts as missed approach when the fix it leads to is
    // marked, so 40.2 to 40.3 is already dashed although it starts at an ordinary fix.
    const QList<ProcFix> fixes{fixAt(40, 15), fixAt(40.1, 15), fixAt(40.2, 15), fixAt(40.3, 15, std::nullopt, std::nullopt, true),
                               fixAt(40.4, 15, std::nullopt, std::nullopt, true)};
    const QList<MapPolyline> lines = procedureLines(fixes);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].points.size(), 3);
    EXPECT_EQ(lines[0].colour, ProcedureColours::procedure());
    EXPECT_TRUE(lines[0].dashes.isEmpty());
    EXPECT_DOUBLE_EQ(lines[0].width, 3);
    EXPECT_EQ(lines[1].colour, ProcedureColours::missed());
    EXPECT_EQ(lines[1].dashes, (QList<double>{8, 6}));
    EXPECT_TRUE(lines[1].fitDashes);
    // The point at 40.2 belongs to both lines: it ends the solid one and starts the dashed one.
    // Without it in both there would be a gap where the missed approach begins.
    ASSERT_EQ(lines[1].points.size(), 3);
    EXPECT_EQ(lines[1].points.first(), (GeoPoint{40.2, 15})) << "the dashed line starts at the first missed leg's start";
    EXPECT_DOUBLE_EQ(procedureLines(fixes, 4).first().width, 4);
}

TEST(ProcedureLayers, SpeedLegsAreColouredFromEndToEndAndSplitTheRuns)
{
    // Speeds are 20, 70, 120, none, none. The first two legs know the speed at both ends and are
    // cut into procedureSpeedPieces pieces each. The last two legs do not and run together into
    // one plain line, which gives two times the pieces plus one.
    const QList<ProcFix> fixes{fixAt(40, 15, std::nullopt, 20), fixAt(40.1, 15, std::nullopt, 70),
                               fixAt(40.2, 15, std::nullopt, 120), fixAt(40.3, 15), fixAt(40.4, 15)};
    const QList<MapPolyline> lines = procedureLines(fixes);
    ASSERT_EQ(lines.size(), 2 * procedureSpeedPieces + 1);
    EXPECT_EQ(lines[0].colour.name(), QColor(0xFF, 0x4D, 0x4D).name());
    // The last piece of a leg already has the colour of the leg's end, and the first piece of the
    // next leg has it again. The colour therefore runs over the full range within a leg and does
    // not jump at the fix between two legs.
    EXPECT_EQ(lines[procedureSpeedPieces - 1].colour.name(), QColor(0xFF, 0xD2, 0x4A).name());
    EXPECT_EQ(lines[procedureSpeedPieces].colour.name(), QColor(0xFF, 0xD2, 0x4A).name());
    EXPECT_EQ(lines[2 * procedureSpeedPieces - 1].colour.name(), QColor(0x7C, 0xF7, 0xA6).name());
    EXPECT_EQ(lines[0].points.first(), (GeoPoint{40, 15}));
    // The end of the last piece is calculated along the leg, so it is compared with a small
    // tolerance, whereas the first piece starts at the fix itself and is compared exactly.
    EXPECT_NEAR(lines[procedureSpeedPieces - 1].points.last().lat, 40.1, 1e-9);
    // The plain leg after the speed leg starts its own run at its start point; the leg from
    // 120 kt to a fix without speed is plain too.
    const MapPolyline& plain = lines.last();
    ASSERT_EQ(plain.points.size(), 3);
    EXPECT_EQ(plain.points.first(), (GeoPoint{40.2, 15}));
}

TEST(ProcedureLayers, FixesInOneCellShareAPinWithTheirDistinctLabels)
{
    // The first three fixes are about a hundred-thousandth of a degree apart and fall into one
    // cell; two of them are equal. The fix without a position gets no pin, and M stands alone.
    // That leaves two pins, and the shared one sits at the first fix of its group.
    const QList<ProcFix> fixes{fixAt(40.00001, 15.00001, std::nullopt, std::nullopt, false, "A", FixRole::iaf),
                               fixAt(40.00002, 15.00002, std::nullopt, std::nullopt, false, "B"),
                               fixAt(40.00002, 15.00002, std::nullopt, std::nullopt, false, "B"),
                               ProcFix{},
                               fixAt(40.1, 15.1, std::nullopt, std::nullopt, true, "M")};
    const QList<MapMarker> markers = fixMarkers(fixes);
    ASSERT_EQ(markers.size(), 2);
    EXPECT_EQ(markers[0].size, QSizeF(26, 26));
    EXPECT_EQ(markers[0].key, "fix-pin");
    EXPECT_EQ(markers[0].point, (GeoPoint{40.00001, 15.00001}));

    // The label shows after a tap and hides after the next one.
    auto paintedWidth = [](const MapMarker& m) {
        // The image is much wider than the pin, and the pin rectangle is centred in it (137 + 13 =
        // 150), so a label has room to grow on either side without being cut off at the edge.
        QImage image(300, 60, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        m.paint(painter, QRectF(137, 0, 26, 26));
        painter.end();
        // The bounds start crossed, so the first painted pixel sets both of them. The result is
        // the distance between the leftmost and rightmost painted columns; an image with nothing
        // on it would give -300.
        int left = 300, right = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 300; ++x)
                if (qAlpha(image.pixel(x, y))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left;
    };
    const int hidden = paintedWidth(markers[0]);
    // The marker list is const, so the tap cannot work by replacing the marker: it switches a
    // state that the same marker's paint reads. The second tap has to bring back exactly the first
    // width.
    markers[0].onTap();
    const int shown = paintedWidth(markers[0]);
    EXPECT_GT(shown, hidden + 20);
    markers[0].onTap();
    EXPECT_EQ(paintedWidth(markers[0]), hidden);
}

TEST(ProcedureLayers, FixPinLabelsListEachLabelOnce)
{
    // The label text itself: drawn through fixLabel of the group, " / " between distinct ones.
    const QList<ProcFix> fixes{fixAt(40, 15, std::nullopt, std::nullopt, false, "A", FixRole::iaf),
                               fixAt(40.00001, 15, std::nullopt, std::nullopt, false, "B"),
                               fixAt(40.00001, 15, std::nullopt, std::nullopt, false, "B")};
    const QList<MapMarker> markers = fixMarkers(fixes);
    ASSERT_EQ(markers.size(), 1);
    markers[0].onTap();
    QImage wide(400, 60, QImage::Format_ARGB32), narrow(400, 60, QImage::Format_ARGB32);
    for (QImage* image : {&wide, &narrow}) image->fill(Qt::transparent);
    {
        QPainter painter(&wide);
        markers[0].paint(painter, QRectF(187, 0, 26, 26));
    }
    // The comparison pin holds fix A alone and is tapped too, so both pictures show a label. Pin
    // size and place are the same in both, which leaves the text as the source of any difference.
    const QList<MapMarker> single = fixMarkers({fixes[0]});
    single[0].onTap();
    {
        QPainter painter(&narrow);
        single[0].paint(painter, QRectF(187, 0, 26, 26));
    }
    EXPECT_NE(wide, narrow) << "the second label of the cell is drawn too";
}

TEST(ProcedureLayers, LayersOfSectorsLinesPinsAndSharedFixes)
{
    EXPECT_TRUE(procedureLayers(12, {}, {}).isEmpty());
    // One record for each kind of drawing: two equal approaches, a site card without courses, a
    // heliport pin, and a record without position or fixes that must add nothing to any layer.
    ProcedureRecords r;
    r.add("procedure:a", approachFields());
    r.add("procedure:b", approachFields());
    r.add("procedure:site", JsonObject{{"kind", "siteCard"}, {"siteId", "site-1"}, {"lat", 41.0}, {"lon", 14.0}});
    r.add("procedure:pins", JsonObject{{"kind", "heliportPins"}, {"ident", "HP"}, {"lat", 41.5}, {"lon", 14.5}});
    r.add("procedure:nowhere", JsonObject{{"kind", "other"}});
    std::optional<QString> tapped;
    const QList<MapLayer> layers = procedureLayers(12, r.list, [&](const Procedure& p) { tapped = p.id(); });
    // The order of the layers is also the order in which the test addresses them: sectors, lines,
    // procedure pins, fix pins. Without any procedures the list is empty, as checked at the top,
    // and not four empty layers.
    ASSERT_EQ(layers.size(), 4);
    EXPECT_EQ(layers[0].polygons.size(), 3) << "both variants and the omnidirectional site card: the 2D layers share nothing but the fix pins";
    EXPECT_NEAR(layers[0].polygons[0].fill.alphaF(), 0.3, 0.01);
    // The two equal approaches are drawn separately here. Each gives procedureSpeedPieces lines
    // for A to B and one for B to C. The fix pins below do merge, so six fixes become three pins.
    EXPECT_EQ(layers[1].lines.size(), 2 * (procedureSpeedPieces + 1)) << "a speed leg and a plain leg each";
    ASSERT_EQ(layers[2].markers.size(), 1);
    EXPECT_EQ(layers[2].markers[0].key, "procedure-pin-procedure:pins");
    EXPECT_EQ(layers[2].markers[0].size, QSizeF(150, 54));
    // The tap handler gets the procedure that belongs to the pin. The test keeps just its id, and
    // writes it through a reference to a local, so the layers must not be tapped after the test
    // ends.
    layers[2].markers[0].onTap();
    EXPECT_EQ(tapped, "procedure:pins");
    EXPECT_EQ(layers[3].markers.size(), 3) << "coinciding fixes of the two variants share one pin each";
}

TEST(ProcedureEditorTexts, CoordinatesInDecimalAndDegreeMinuteForms)
{
    const struct {
        const char* text;
        std::optional<GeoPoint> point;
    } cases[] = {
        {"40.7375, 15.0535", GeoPoint{40.7375, 15.0535}},
        {"40.7375 15.0535", GeoPoint{40.7375, 15.0535}},
        {"40,7375;15,0535", GeoPoint{40.7375, 15.0535}},
        {"40,7375 15,0535", GeoPoint{40.7375, 15.0535}},
        {"40,15", GeoPoint{40, 15}},
        {"-33.5, -70.25", GeoPoint{-33.5, -70.25}},
        {"N40°44.25' E015°03.21'", GeoPoint{40.7375, 15.0535}},
        {"n 40 44.25 e 15 3.21", GeoPoint{40.7375, 15.0535}},
        {"S33°52.0' W151°12.5'", GeoPoint{-33.86667, -151.20833}},
        {"90, 180", GeoPoint{90, 180}},
        {"91, 10", std::nullopt},
        {"45, 181", std::nullopt},
        {"100.5, 10", std::nullopt},
        {"N40°61' E015°03'", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"40.7 15.0 extra", std::nullopt},
    };
    // A comma can separate the two numbers or be a decimal comma. In "40,15" it separates; in
    // "40,7375;15,0535" and "40,7375 15,0535" the semicolon or the space separates and the commas
    // are decimal. Degrees and minutes add up as 40 + 44.25 / 60 = 40.7375, with S and W making
    // the value negative.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = parseCoordinates(QString::fromUtf8(c.text));
        // Refusal is part of the contract. Exactly 90 and 180 are accepted, while 91, 181, 61
        // minutes, an empty text and trailing words give no point. This assertion also guards the
        // dereference further down, where both sides are known to have a value.
        ASSERT_EQ(got.has_value(), c.point.has_value());
        if (!got) continue;
        EXPECT_NEAR(got->lat, c.point->lat, 1e-5);
        EXPECT_NEAR(got->lon, c.point->lon, 1e-5);
    }
}

TEST(ProcedureEditorTexts, NumbersReadWithACommaAndWriteWithoutTrailingZeros)
{
    EXPECT_EQ(num(1500.0), "1500");
    EXPECT_EQ(num(1.5), "1.5");
    EXPECT_EQ(num(-0.25), "-0.25");
    EXPECT_EQ(num(std::nullopt), "");
    EXPECT_EQ(fmt(GeoPoint{40.7375, 15.0535}), "40.73750, 15.05350");
    EXPECT_EQ(fmt(std::nullopt), "");
    // Commas, slashes and semicolons all separate courses, and the empty piece after the last one
    // is dropped. The texts keep their leading zero, whereas firstCourse returns a number and
    // passes over entries such as "rwy".
    EXPECT_EQ(courseTexts("060, 265/ 330;"), (QStringList{"060", "265", "330"}));
    EXPECT_EQ(firstCourse("rwy, 060, 265"), 60);
}

TEST(ProcedureEditorSave, OnePatchOfTheWholeForm)
{
    ProcedureDraft d = ProcedureDraft::fresh();
    EXPECT_TRUE(d.id.startsWith("procedure:"));
    // saveProblem returns the text to show, or nothing when the draft can be saved. A fresh draft
    // has neither name nor code. The code alone is enough, as the check after setting ident shows.
    EXPECT_EQ(d.saveProblem(), "Give the procedure a name");
    d.ident = "  abc ";
    EXPECT_FALSE(d.saveProblem());
    d.courses = "060, 265/ 330;";
    d.secFrom = "200";
    d.coords = "not a place";
    // The patch is read from the texts as they stand: the code is trimmed and put in capitals, the
    // courses become a list, and a coordinate text that cannot be read becomes null without
    // stopping the save.
    const FieldChanges c = d.changes();
    EXPECT_EQ(*c.find(u"name"), "");
    EXPECT_EQ(*c.find(u"ident"), "ABC");
    EXPECT_EQ(*c.find(u"kind"), "approach");
    EXPECT_EQ(*c.find(u"courses"), Json(JsonArray{"060", "265", "330"}));
    EXPECT_EQ(c.find(u"sectorNm")->to_number<double>(), 1) << "a sector start without a radius has a radius of 1";
    EXPECT_TRUE(c.find(u"lat")->is_null()) << "a position that does not parse is stored as none";
    EXPECT_TRUE(c.find(u"imageBlob")->is_null());
    EXPECT_FALSE(c.contains(u"profile")) << "no stored profile and no path built";

    // A sector needs both its start and its radius. With a start and no radius the radius becomes
    // 1; with a radius and no start the radius is written as null.
    d.secFrom.clear();
    d.secNm = "3";
    EXPECT_TRUE(d.changes().find(u"sectorNm")->is_null()) << "a radius without a sector start is dropped";
}

TEST(ProcedureEditorSave, BuildingThePathNeedsAnApproachOrDepartureWithItsValues)
{
    ProcedureDraft d = ProcedureDraft::fresh();
    d.coords = "40.7375, 15.0535";
    d.elev = "300";
    d.tdp = "50";
    d.courses = "060";
    d.fixes = {fixAt(1, 1)};
    d.kind = ProcedureKind::arrival;
    // rebuildPath returns the reason for a refusal, or nothing when the path was built. A refusal
    // leaves the fixes as they were, so the single placeholder fix is still there after the
    // attempt with an arrival.
    ASSERT_TRUE(d.rebuildPath());
    EXPECT_TRUE(d.rebuildPath()->startsWith("Needs an approach or departure"));
    EXPECT_EQ(d.fixes.size(), 1);
    d.kind = ProcedureKind::approach;
    d.elev.clear();
    EXPECT_TRUE(d.rebuildPath());
    d.elev = "300";
    d.pIp = "2";
    EXPECT_FALSE(d.rebuildPath());
    ProfileParams p;
    p.ipNm = 2;
    // The expected path uses the same values as the form: course 60, elevation 300 ft and, for the
    // height above ground of 50 ft, 300 + 50 = 350 ft. The changed ipNm of 2 must also have been
    // taken from the form.
    const QList<ProcFix> expected = Interpreted::approach({40.7375, 15.0535}, p, 60, 300, 350);
    ASSERT_EQ(d.fixes.size(), expected.size());
    EXPECT_EQ(d.fixes.last().toJson(), expected.last().toJson());
    // The text changes after the path was built, and no rebuild follows. changes() must still
    // write 2.5, which shows that the stored profile is read from the form when saving and not
    // remembered from the last build.
    d.pIp = "2,5";
    const FieldChanges c = d.changes();
    ASSERT_TRUE(c.contains(u"profile"));
    EXPECT_DOUBLE_EQ(c.find(u"profile")->as_object().at("ipNm").to_number<double>(), 2.5) << "the values at save time";
}

TEST(ProcedureEditorSave, TheCategoryALandingReplacesTheFixesOnlyWithPositionCourseAndProcedure)
{
    ProcedureDraft d = ProcedureDraft::fresh();
    d.coords = "40.7375, 15.0535";
    d.tdp = "80";
    d.fixes = {fixAt(1, 1)};
    const CatAProcedure* fixed = CatACatalog::byId(QStringLiteral("aw139.ldg.heliport"));
    const CatAProcedure* ranged = CatACatalog::byId(QStringLiteral("aw139.ldg.variable"));
    ASSERT_TRUE(fixed && ranged);
    const QString refusal = QStringLiteral("Needs the position, a course and a landing procedure for AW139.");
    // Each refusal leaves out one requirement: first the course, then the procedure. The draft's
    // own fix must survive both, as the count afterwards confirms.
    EXPECT_EQ(d.previewCatA("AW139", CatAChoice{fixed, false, std::nullopt}), refusal) << "no course";
    d.courses = "060, 240";
    EXPECT_EQ(d.previewCatA("AW139", CatAChoice{}), refusal) << "no procedure";
    EXPECT_EQ(d.fixes.size(), 1);
    const std::optional<ProfileParams> before = d.profile;
    // The choice brings no height, so the value of the form's TDP field, 80, is used. In the next
    // call the choice brings 120 and that wins over the field. The first of the two courses, 60,
    // gives the direction both times.
    ASSERT_FALSE(d.previewCatA("AW139", CatAChoice{ranged, false, std::nullopt}));
    EXPECT_EQ(fixList(d.fixes), fixList(CatAProfile::landing(*ranged, {40.7375, 15.0535}, 80.0, d.params(), 60, 0))) << "the TDP/LDP field stands in";
    ASSERT_FALSE(d.previewCatA("AW139", CatAChoice{ranged, false, 120.0}));
    EXPECT_EQ(fixList(d.fixes), fixList(CatAProfile::landing(*ranged, {40.7375, 15.0535}, 120.0, d.params(), 60, 0)));
    // Taking over landing fixes must not create or drop a path profile in the draft, because a
    // profile there would be written along with the next save.
    EXPECT_EQ(d.profile.has_value(), before.has_value());
}

// ---------------------------------------------------------------------------------------------
// Screens

namespace {

// Joins a store filled with test records and the harness that puts a screen into a window.
// screenPage is null until show() has run, and it points to a widget owned by that window, so it
// ends with the window.
struct ProceduresStore : TodayFixture, UiTest::ScreenHarness {
    ProceduresScreen* screenPage = nullptr;
    ProceduresScreen* screen() const { return screenPage; }

    ProceduresStore()
    {
        // Two procedures at different places, so the overview starts with two pins, keyed by the
        // codes LIXA and HPX. The second procedure has one complete fix and one empty fix, which
        // the read-only view and the editor treat differently.
        repo.patch("procedure", "procedure:lixa", FieldChanges::fromJson(approachFields()));
        repo.patch("procedure", "procedure:pins", {{"kind", "heliportPins"}, {"ident", "HPX"}, {"lat", 41.9}, {"lon", 12.5},
                                                   {"fixes", fixList({fixAt(41.9, 12.5, 1000, std::nullopt, false, "Only name"),
                                                                      ProcFix{}})}});
    }
    void show(int width = 1000) { screenPage = ScreenHarness::show(new ProceduresScreen(repo), width, 800); }
    // Replaces what is in the field by selecting it first, then types key by key so that the
    // field's signals fire as for a person. A null field ends this helper alone: the assertion
    // returns from here and the calling test goes on.
    static void type(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        UiTest::pump();
    }
    MapView* map() const { return find<MapView>("procedures-map"); }
    // Searches the layers in drawing order and returns the first marker with the key, or null. The
    // pointer goes into the map's own layers, so look the marker up again after anything that may
    // have redrawn them.
    const MapMarker* marker(MapView* view, const QString& key) const
    {
        for (const MapLayer& layer : view->layers())
            for (const MapMarker& m : layer.markers)
                if (m.key == key) return &m;
        return nullptr;
    }
    // Clicks at the pixel where the map draws the marker's point instead of calling onTap, so the
    // map's own hit testing is covered too. The marker has to be inside the visible part of the
    // map for that.
    void tapMarker(MapView* view, const QString& key)
    {
        const MapMarker* m = marker(view, key);
        ASSERT_NE(m, nullptr) << key.toStdString();
        const QPoint at = view->toScreen(m->point).toPoint();
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        UiTest::pump();
    }
    // The fix dialog is a window of its own, so it is looked for among the application's top-level
    // windows and not below the harness window. Events run first because the dialog opens in
    // answer to a click; hidden dialogs are passed over.
    ProcedureFixDialog* dialog() const
    {
        UiTest::pump();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<ProcedureFixDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
};

} // namespace

TEST(ProceduresScreens, TheSectionOpensTheOverviewFromTheNavigationTable)
{
    const auto& table = Shell::navigationTable();
    const auto it = std::find_if(table.begin(), table.end(), [](const auto& s) { return s.id == "procedures"; });
    ASSERT_NE(it, table.end());
    ASSERT_TRUE(it->page);
    TodayFixture f;
    // The context is given the store and nothing else, which is all this section's page may need
    // in order to be built. The page is held by the unique_ptr because it is not put into any
    // window.
    std::unique_ptr<QWidget> page(it->page(Shell::ShellContext{.repo = &f.repo}));
    EXPECT_NE(qobject_cast<ProceduresScreen*>(page.get()), nullptr);
}

// The shell builds the section before it is in a window; the overview still draws the server's tiles.
namespace {
class ProceduresOnServerTest : public ServiceTest::SignedInAppTest {};
} // namespace

TEST_F(ProceduresOnServerTest, TheProcedureOverviewOpenedFromTheShellHasTheServersTiles)
{
    signInAnna({"pilot"});
    root = std::make_unique<RootApp>(services->session(), services->sync(), services->uiPrefs(), services->repo());
    AppScope::install(root.get(), services.get());
    root->resize(1000, 800);
    root->show();
    UiTest::pump();
    ASSERT_NE(root->shell(), nullptr);
    // The section is opened by selecting it in the running shell, so its page is created the way
    // it is for a person. Creating the screen directly in a visible window would not cover the
    // case described above the fixture.
    root->shell()->select(QStringLiteral("procedures"));
    UiTest::pump(10);
    auto* map = root->findChild<MapView*>(QStringLiteral("procedures-map"));
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(map->tileLayers().size(), 1);
}

TEST(ProceduresScreens, ACrewMemberReadsAProcedureWithoutEditing)
{
    ProceduresStore f;
    f.signIn("u-anna");
    f.show();
    EXPECT_EQ(f.maybe<QPushButton>("add-procedure"), nullptr);
    MapView* map = f.map();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(f.marker(map, "procedure-pin-LIXA"), nullptr);
    ASSERT_NE(f.marker(map, "procedure-pin-HPX"), nullptr);
    f.tapMarker(map, "procedure-pin-HPX");
    // For someone without editing rights a tap pushes the read-only view onto the page stack. For
    // an editor the same tap leaves the depth at 1 and swaps the overview for the editor, as a
    // later test checks.
    ASSERT_EQ(f.stack->depth(), 2);
    EXPECT_EQ(f.maybe<QToolButton>("procedure-edit"), nullptr);
    EXPECT_EQ(f.maybe<QToolButton>("procedure-delete"), nullptr);
    EXPECT_NE(f.find("approach-vision-none"), nullptr);
    auto* row = f.find<QLabel>("procedure-fix-row-0");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), "Only name · 41.9000, 12.5000 · 1000 ft");
    EXPECT_EQ(f.maybe<QLabel>("procedure-fix-row-1"), nullptr) << "an empty fix has no row";
}

TEST(ProceduresScreens, OneGroupStartsAtTheDefaultCameraAndSeveralAreFitted)
{
    ProceduresStore f;
    // With the pins record gone a single group is left, and the camera takes its default: latitude
    // 40.9 and zoom 8. That is deliberately not LIXA's own latitude of 40.7375.
    f.repo.remove("procedure", "procedure:pins");
    f.show();
    EXPECT_NEAR(f.map()->camera().centre.lat, 40.9, 1e-9);
    EXPECT_NEAR(f.map()->camera().zoom, 8, 1e-9);
    // Writing false into "_deleted" brings the removed record back. The open screen follows the
    // store, so the second group appears without showing the screen again, and the camera is then
    // fitted to both with a zoom of at most 11.
    f.repo.patch("procedure", "procedure:pins", {{"_deleted", false}});
    UiTest::pump(20);
    EXPECT_LE(f.map()->camera().zoom, 11);
    EXPECT_NE(f.map()->camera().centre.lat, 40.9);
}

TEST(ProceduresScreens, ThreeProceduresAtOneSiteShareAPinAndASheet)
{
    ProceduresStore f;
    f.signIn("u-anna");
    for (const char* id : {"procedure:s1", "procedure:s2", "procedure:s3"})
        f.repo.patch("procedure", id, {{"kind", id == std::string("procedure:s3") ? "siteCard" : "approach"}, {"siteId", "site-9"},
                                       {"siteName", "Valley Hospital"}, {"name", toJson(QString::fromLatin1(id).mid(10))},
                                       {"lat", 44.0}, {"lon", 11.0}, {"courses", JsonArray{"090", "270"}}});
    f.show();
    // Procedures of one site are grouped under the site's id, so the pin's key ends in site-9 and
    // not in a code. With several procedures behind the pin a tap opens the sheet to choose from,
    // not a page.
    f.tapMarker(f.map(), "procedure-pin-site-9");
    auto* sheet = f.window->findChild<QWidget*>("procedure-group-sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>("procedure-group-title")->text(), "Valley Hospital");
    auto* card = sheet->findChild<QPushButton*>("pick-procedure:s3");
    ASSERT_NE(card, nullptr);
    // A site card is listed under the fixed title "Approach vision" although the record has the
    // name s3, while the approach below shows its own name.
    EXPECT_EQ(card->text(), "Approach vision\nSite approach · crs 090 / 270");
    EXPECT_EQ(sheet->findChild<QPushButton*>("pick-procedure:s1")->text(), "s1\nApproach · crs 090 / 270");
    ProceduresStore::click(sheet->findChild<QPushButton*>("pick-procedure:s2"));
    UiTest::pump(10);
    ASSERT_EQ(f.stack->depth(), 2);
    EXPECT_EQ(f.stack->top()->objectName(), "procedure-view");
}

TEST(ProceduresScreens, AnEditorBuildsAProcedureSeesItOnTheMapAndInTheProfileAndSavesIt)
{
    ProceduresStore f;
    f.signIn("u-olga");
    f.show();
    ProceduresStore::click(f.find<QPushButton>("add-procedure"));
    auto* editor = f.find<ProcedureEditor>("editor-*new");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(f.find<QLabel>("procedure-title")->text(), "New procedure");
    EXPECT_NE(f.find("procedure-no-fixes"), nullptr);

    f.type(f.find<QLineEdit>("procedure-name"), "Valley RNP 06");
    f.type(f.find<QLineEdit>("procedure-coords"), "N40 44.25 E015");
    EXPECT_TRUE(f.find<QLabel>("procedure-coords-error")->isVisible()) << "minutes of the longitude missing";
    f.type(f.find<QLineEdit>("procedure-coords"), "N40°44.25' E015°03.21'");
    EXPECT_FALSE(f.find<QLabel>("procedure-coords-error")->isVisible());
    EXPECT_NEAR(editor->map()->camera().centre.lat, 40.7375, 1e-6);
    EXPECT_NEAR(editor->map()->camera().zoom, 13, 1e-9);
    f.type(f.find<QLineEdit>("procedure-elevation"), "300");
    f.type(f.find<QLineEdit>("procedure-courses"), "060, 240");
    // Position, elevation and courses are filled in but the height above ground is not, so the
    // build is refused with a message and the draft stays without fixes. After the height is typed
    // the same button succeeds.
    ProceduresStore::click(f.find<QPushButton>("procedure-rebuild"));
    ASSERT_NE(MessageBar::of(editor), nullptr);
    EXPECT_TRUE(MessageBar::of(editor)->text().startsWith("Needs an approach or departure")) << "no TDP height yet";
    EXPECT_TRUE(editor->draft().fixes.isEmpty());
    f.type(f.find<QLineEdit>("procedure-tdp"), "50");
    ProceduresStore::click(f.find<QPushButton>("procedure-rebuild"));
    // How many fixes the path has is up to the calculation, so later checks are relative to this
    // number. It is also the index of the next fix added, which is why the selection and the last
    // row are compared with it.
    const int generated = int(editor->draft().fixes.size());
    ASSERT_GE(generated, 2);
    int lineCount = 0, fixPins = 0;
    for (const MapLayer& l : editor->map()->layers()) {
        lineCount += int(l.lines.size());
        for (const MapMarker& m : l.markers) fixPins += m.key == "fix-pin";
    }
    EXPECT_GT(lineCount, 0);
    EXPECT_GT(fixPins, 0);

    // A missed-approach fix added through the dialog goes to the end and is selected.
    ProceduresStore::click(f.find<QPushButton>("procedure-add-fix"));
    ProcedureFixDialog* d = f.dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "New fix");
    f.type(d->findChild<QLineEdit*>("fix-name"), "MAHF1");
    f.type(d->findChild<QLineEdit*>("fix-coords"), "40.70, 15.10");
    f.type(d->findChild<QLineEdit*>("fix-alt"), "2000");
    d->findChild<QCheckBox*>("fix-missed")->setChecked(true);
    ProceduresStore::click(d->findChild<QPushButton*>("fix-save"));
    ASSERT_EQ(editor->draft().fixes.size(), generated + 1);
    EXPECT_EQ(editor->selected(), generated);
    EXPECT_TRUE(editor->draft().fixes.last().missed);
    auto* pick = f.find<QPushButton>("procedure-fix-pick");
    ASSERT_NE(pick, nullptr);
    EXPECT_TRUE(pick->isVisible());
    EXPECT_EQ(pick->text(), "Place MAHF1 on the map");
    // No server in this session: no 2D map, its text instead.
    auto* noMap = f.find<QLabel>("procedure-no-map");
    EXPECT_TRUE(noMap->isVisible());
    EXPECT_EQ(noMap->text(), "Not signed in to a server: no map");
    EXPECT_FALSE(editor->map()->isVisible());
    // The button asks the map for a place, starting at the fix; the fix moves there.
    {
        const auto before = pageOpeners().placeOnMap;
        QString askedTitle;
        std::optional<GeoPoint> askedStart;
        pageOpeners().placeOnMap = [&askedTitle, &askedStart](QWidget*, Repo&, QString title,
                                                              std::optional<GeoPoint> start) -> QCoro::Task<std::optional<PickedPlace>> {
            askedTitle = title;
            askedStart = start;
            co_return PickedPlace{.point = {40.71, 15.12}};
        };
        ProceduresStore::click(pick);
        UiTest::pump(5);
        pageOpeners().placeOnMap = before;
        EXPECT_EQ(askedTitle, "Place MAHF1");
        ASSERT_TRUE(askedStart);
        EXPECT_DOUBLE_EQ(askedStart->lat, 40.70);
        EXPECT_DOUBLE_EQ(*editor->draft().fixes.last().lat, 40.71);
        EXPECT_DOUBLE_EQ(*editor->draft().fixes.last().lon, 15.12);
        EXPECT_DOUBLE_EQ(editor->draft().fixes.last().altFt.value_or(0), 2000) << "only the position changes";
    }
    // The added fix is the last row and cannot move further down, and the first row cannot move
    // up.
    EXPECT_FALSE(f.find<QToolButton>(QStringLiteral("fix-down-%1").arg(generated))->isEnabled());
    EXPECT_FALSE(f.find<QToolButton>("fix-up-0")->isEnabled());
    f.window->grab().save(UiTest::screenshotDir() + "/procedure_editor.png");

    ProceduresStore::click(f.find<QPushButton>("procedure-3d-toggle"));
    // No terrain view is available in this session, so the 3D button leads to the drawn profile.
    // The test with recording web views covers the other way.
    auto* profile = f.find<Procedure3dView>("procedure-3d");
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->isVisible());
    EXPECT_EQ(Procedure3dView::caption(editor->draft().fixes, 300).left(10), "Altitude x");
    f.window->grab().save(UiTest::screenshotDir() + "/procedure_profile.png");
    EXPECT_FALSE(pick->isVisible()) << "placing works on the 2D map only";

    // The id is copied first because a successful save closes the editor, and the draft goes with
    // it. From here on the test reads the store.
    const QString id = editor->draft().id;
    ProceduresStore::click(f.find<QPushButton>("procedure-save"));
    UiTest::pump(10);
    const SyncRecord* saved = f.repo.get(id);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->str(u"name"), "Valley RNP 06");
    EXPECT_EQ(saved->list(u"fixes").size(), std::size_t(generated + 1));
    EXPECT_EQ(saved->strings(u"courses"), (QStringList{"060", "240"}));
    // The profile is stored because the path was built from it in this session. A draft without a
    // stored profile and without a built path leaves the field out of the patch.
    EXPECT_FALSE(saved->map(u"profile").empty());
    EXPECT_FALSE(f.screen()->openId().has_value());
    EXPECT_NE(f.map(), nullptr) << "back on the overview";
}

TEST(ProceduresScreens, AnEditorOpensAProcedureInPlaceAndClosesBackToTheOverview)
{
    ProceduresStore f;
    f.signIn("u-cora");
    f.show();
    f.tapMarker(f.map(), "procedure-pin-HPX");
    EXPECT_EQ(f.stack->depth(), 1) << "no page pushed: the editor replaces the overview";
    auto* editor = f.find<ProcedureEditor>("editor-procedure:pins");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(f.find<QLabel>("procedure-title")->text(), "Edit procedure");
    EXPECT_EQ(f.find<QLineEdit>("procedure-ident")->text(), "HPX");
    auto* text = f.find<QLabel>("procedure-fix-text-0");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains("41.9000, 12.5000 · 1000 ft"));
    EXPECT_TRUE(f.find<QLabel>("procedure-fix-text-1")->text().contains("no position"));
    // A store change elsewhere keeps what is being typed.
    f.type(f.find<QLineEdit>("procedure-name"), "Typed");
    f.repo.patch("base", "b-1", {{"name", "South"}});
    UiTest::pump(10);
    // The same pointer means that the open editor was kept, not rebuilt, when an unrelated record
    // changed. A rebuilt editor would read the record again and lose the typed name.
    EXPECT_EQ(f.find<ProcedureEditor>("editor-procedure:pins"), editor);
    EXPECT_EQ(editor->draft().name, "Typed");
    ProceduresStore::click(f.find<QToolButton>("procedure-close"));
    UiTest::pump(10);
    EXPECT_NE(f.map(), nullptr);
    EXPECT_EQ(f.repo.get("procedure:pins")->str(u"name"), std::nullopt) << "closing stores nothing";
}

// Another device changes a field while the procedure is open here: a save after changing only
// the code writes the code, and neither puts the other field back nor writes the fields nobody
// touched.
TEST(ProceduresScreens, ASaveWritesOnlyWhatThePersonChangedInTheEditor)
{
    ProceduresStore f;
    f.signIn("u-cora");
    f.repo.patch("procedure", "procedure:pins", {{"siteName", "Old hut"}});
    f.show();
    f.tapMarker(f.map(), "procedure-pin-HPX");
    ASSERT_NE(f.find<ProcedureEditor>("editor-procedure:pins"), nullptr);
    QStringList keysBefore;
    // The keys present before the save. The code already exists on the record, so changing it adds
    // no key; a save that wrote the whole form would add keys such as the name or the courses and
    // show up in the comparison at the end.
    for (const auto& entry : f.repo.get("procedure:pins")->fields()) keysBefore << entry.key;

    f.repo.patch("procedure", "procedure:pins", {{"siteName", "New hut"}}); // as if from another device
    UiTest::pump(10);
    auto* ident = f.find<QLineEdit>("procedure-ident");
    ident->setFocus();
    // The digit is appended after moving to the end, so HPX becomes HPX2. The type helper is not
    // used because it replaces the whole text.
    QTest::keyClick(ident, Qt::Key_End);
    QTest::keyClicks(ident, "2");
    ProceduresStore::click(f.find<QPushButton>("procedure-save"));
    UiTest::pump(10);
    const SyncRecord* saved = f.repo.get("procedure:pins");
    EXPECT_EQ(saved->str(u"ident"), "HPX2");
    EXPECT_EQ(saved->str(u"siteName"), "New hut") << "the other device's change stays";
    QStringList keysAfter;
    for (const auto& entry : saved->fields()) keysAfter << entry.key;
    EXPECT_EQ(keysAfter, keysBefore) << "no field nobody touched was written";
}

TEST(ProceduresScreens, InThreeDTheEditorShowsTheUnsavedProcedureOnTheTerrainUntilThePageFails)
{
    // Declared before the store and its window so that it is destroyed after them: the store is
    // given a pointer to it, and the terrain view works through it.
    ScriptRecordingViews views;
    ProceduresStore f;
    Terrain3dView::setWebViews(f.repo, &views);
    f.signIn("u-cora");
    f.show();
    f.tapMarker(f.map(), "procedure-pin-HPX");
    f.type(f.find<QLineEdit>("procedure-name"), "Unsaved name");
    ProceduresStore::click(f.find<QPushButton>("procedure-3d-toggle"));
    auto* terrain = f.find<Terrain3dView>("procedure-terrain-3d");
    ASSERT_NE(terrain, nullptr);
    EXPECT_TRUE(terrain->isVisible());
    EXPECT_FALSE(f.find<QPushButton>("procedure-fix-pick")->isVisible());
    // The test plays the web page's part. The ready message lets the view send its scripts, and
    // the recorded ones must contain the call that hands over the procedures.
    views.spec.onMessage(QStringLiteral(R"({"type":"ready"})"));
    UiTest::pump();
    EXPECT_TRUE(views.scripts.join(' ').contains(QStringLiteral("window.setProcedures("))) << "the procedure on the page";
    // The page cannot draw: the profile view for the rest of the editor's life.
    views.spec.onMessage(QStringLiteral(R"({"type":"error","text":"no WebGL"})"));
    UiTest::pump(5);
    auto* profile = f.find<Procedure3dView>("procedure-3d");
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->isVisible());
    // Going to the map and back to 3D after the error must not try the terrain again: the profile
    // view comes up at once and no terrain view is created.
    ProceduresStore::click(f.find<QPushButton>("procedure-3d-toggle-2d"));
    ProceduresStore::click(f.find<QPushButton>("procedure-3d-toggle"));
    EXPECT_EQ(f.maybe<Terrain3dView>("procedure-terrain-3d"), nullptr);
    EXPECT_NE(f.find<Procedure3dView>("procedure-3d"), nullptr);
    // The window goes first, so the terrain code is torn down while the web views are still
    // registered. After that the pointer to the local recorder is taken out of the store.
    f.window.reset();
    UiTest::pump();
    Terrain3dView::setWebViews(f.repo, nullptr);
}

TEST(ProceduresScreens, AnEditorDeletesAProcedureFromItsView)
{
    ProceduresStore f;
    f.signIn("u-cora");
    // This test sets up its own page stack and opens the view directly. From the overview a tap by
    // this user would open the editor, and the view with its delete button would not appear.
    f.window = UiTest::shownWindow(900, 800);
    auto* layout = new QVBoxLayout(f.window.get());
    f.stack = new PageStack;
    f.stack->setRoot(new QWidget);
    layout->addWidget(f.stack);
    UiTest::pump();
    showProcedure(f.stack->top(), f.repo, *ProcedureLookups::procedure(f.repo, QStringLiteral("procedure:lixa")));
    ASSERT_EQ(f.stack->depth(), 2);
    ASSERT_NE(f.find<QToolButton>("procedure-edit"), nullptr);
    ProceduresStore::click(f.find<QToolButton>("procedure-delete"));
    // The confirmation is looked for by its text among the visible buttons of the window, so
    // hidden buttons with the same text cannot be clicked by mistake. Null means that no
    // confirmation came up.
    auto* remove = [&]() -> QPushButton* {
        for (QPushButton* b : f.window->findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == "Remove") return b;
        return nullptr;
    }();
    ASSERT_NE(remove, nullptr);
    ProceduresStore::click(remove);
    UiTest::pump(10);
    // Deleting marks the record, so it can still be fetched from the store afterwards. The view
    // closes by itself, which brings the stack back to its root page.
    EXPECT_TRUE(f.repo.get("procedure:lixa")->isDeleted());
    EXPECT_EQ(f.stack->depth(), 1);
}

TEST(ProcedureFixDialogs, OkWaitsForAPositionAndNumbersReadWithACommaAsDecimal)
{
    TodayFixture store;
    QWidget host;
    {
        ProcedureFixDialog d(store.repo, std::nullopt, &host);
        d.show();
        UiTest::pump();
        auto* ok = d.findChild<QPushButton*>("fix-save");
        // An empty position is allowed, so OK is enabled from the start and again after clearing.
        // Text that cannot be read, here 61 minutes, is what disables it and shows the error.
        EXPECT_TRUE(ok->isEnabled());
        auto* coords = d.findChild<QLineEdit*>("fix-coords");
        QTest::keyClicks(coords, "N40°61' E015°03'");
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_TRUE(d.findChild<QLabel*>("fix-coords-error")->isVisible());
        coords->clear();
        EXPECT_TRUE(ok->isEnabled());
        // The comma is a decimal comma and not a thousands separator, so "1,500" is read as 1.5.
        // "fast" is no number and leaves the speed unset without blocking OK.
        QTest::keyClicks(d.findChild<QLineEdit*>("fix-alt"), "1,500");
        QTest::keyClicks(d.findChild<QLineEdit*>("fix-speed"), "fast");
        QTest::mouseClick(ok, Qt::LeftButton);
        ASSERT_TRUE(d.fix());
        EXPECT_EQ(d.fix()->altFt, 1.5);
        EXPECT_FALSE(d.fix()->speedKt);
        EXPECT_FALSE(d.fix()->lat);
        EXPECT_EQ(d.fix()->name, "");
        EXPECT_EQ(d.fix()->role, FixRole::fix);
        EXPECT_EQ(d.fix()->altRule, AltRule::at);
    }
    {
        ProcFix edited = fixAt(40.7375, 15.0535, 1500, 80, true, "FAF1", FixRole::faf);
        ProcedureFixDialog d(store.repo, edited, &host);
        EXPECT_EQ(d.windowTitle(), "Edit fix");
        EXPECT_EQ(d.findChild<QLineEdit*>("fix-coords")->text(), "40.73750, 15.05350");
        EXPECT_EQ(d.findChild<QLineEdit*>("fix-alt")->text(), "1500");
        EXPECT_EQ(d.findChild<QComboBox*>("fix-role")->currentText(), "FAF");
        // fix() holds a value after OK alone. After Cancel it is empty even though the dialog was
        // opened with a complete fix, so a caller can tell "unchanged" from "saved".
        QTest::mouseClick(d.findChild<QPushButton*>("fix-cancel"), Qt::LeftButton);
        EXPECT_FALSE(d.fix());
    }
}

TEST(ProcedureProfile, ExaggerationFollowsTheExtentsAndTheCaptionItsDecimals)
{
    // 2000 m east at 0 ft and 1000 ft: 2000 / 304.8 gives the top of 6.
    const double east2000 = 2000 / (111320 * std::cos(40 * M_PI / 180));
    const double east1000 = 1000 / (111320 * std::cos(40 * M_PI / 180));
    // 400 m expressed in feet, about 1312. Over 1000 m of ground the ratio is 1000 / 400 = 2.5,
    // which lies within the limits and appears unchanged with its decimal. In the 2000 m case 2000
    // / 304.8 is about 6.56 and is cut to 6, written without a decimal.
    const double up400Ft = 400 / 0.3048;
    const struct {
        QList<ProcFix> fixes;
        double ground;
        const char* caption;
    } cases[] = {
        {{}, 0, ""},
        {{ProcFix{}}, 0, ""},
        {{fixAt(40, 15)}, 0, "Altitude x1, ground 0 ft"},
        {{fixAt(40, 15, 0), fixAt(40, 15 + east2000, 1000)}, 0, "Altitude x6, ground 0 ft"},
        {{fixAt(40, 15, 100), fixAt(40, 15 + east1000, 100 + up400Ft)}, 100, "Altitude x2.5, ground 100 ft"},
    };
    // Without any position there is nothing to draw and the caption is empty. A single fix has no
    // extent from which to form a ratio and gets x1.
    for (const auto& c : cases) EXPECT_EQ(Procedure3dView::caption(c.fixes, c.ground), c.caption);
}

TEST(ProcedureProfile, DraggingTurnsAndTiltsWithinItsLimits)
{
    auto window = UiTest::shownWindow(400, 300);
    auto* view = new Procedure3dView({fixAt(40, 15, 1000, 40), fixAt(40.01, 15.01, 500, 100), fixAt(40.02, 15.0, 800, 60, true)}, 0,
                                     window.get());
    view->resize(400, 300);
    view->show();
    UiTest::pump();
    const double yaw = view->yaw();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(200, 150));
    // The event is built by hand so that it carries the left button as held and a position far
    // below the 300 px high widget. From x = 200 to 250 the view turns by 0.5, which is 0.01 per
    // pixel.
    QMouseEvent move(QEvent::MouseMove, QPointF(250, 1000), view->mapToGlobal(QPointF(250, 1000)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(view, &move);
    EXPECT_NEAR(view->yaw(), yaw + 0.5, 1e-9);
    // 850 pixels down go well beyond the range, so the tilt stops at 0.1. The move up to -2000
    // within the same drag stops it at 1.5.
    EXPECT_DOUBLE_EQ(view->pitch(), 0.1);
    QMouseEvent up(QEvent::MouseMove, QPointF(250, -2000), view->mapToGlobal(QPointF(250, -2000)), Qt::NoButton,
                   Qt::LeftButton, {});
    QApplication::sendEvent(view, &up);
    EXPECT_DOUBLE_EQ(view->pitch(), 1.5);
    const QImage image = view->grab().toImage();
    image.save(UiTest::screenshotDir() + "/procedure_3d.png");
    // Something besides the background is drawn.
    bool drawn = false;
    // Looks at every second pixel in both directions and stops at the first that differs from the
    // background colour, which is enough to tell a drawing from an empty view.
    for (int y = 0; y < image.height() && !drawn; y += 2)
        for (int x = 0; x < image.width() && !drawn; x += 2)
            drawn = image.pixelColor(x, y) != QColor(0x0A, 0x14, 0x24);
    EXPECT_TRUE(drawn);
}

// ---------------------------------------------------------------------------------------------
// The approach picture, the map's choice of procedures and the offline pictures

namespace {

QByteArray procTestPng(int width, int height)
{
    return TestPng::filled(QSize(width, height), Qt::darkCyan);
}

// Hands out the blobs it has; each one asked for waits until let go when gated.
class ProcTestBlobs : public BlobDownloader {
public:
    // What the pretend server can deliver, by blob id. Any other id is answered with nothing, like
    // a blob that cannot be had. Tests add entries between runs to let a later attempt succeed.
    QHash<QString, QByteArray> has;
    QStringList asked;
    std::optional<ModalResult<bool>> gate;
    QCoro::Task<std::optional<StoredBlob>> downloadBlob(const QString& id) override
    {
        // The request is noted before any waiting, so a test can see that a download has begun
        // while the gate still holds it.
        asked.append(id);
        if (gate) {
            // The coroutine waits on a copy of its own because the test may reset the gate member.
            // The copy refers to the same result, so completing the member lets the waiting
            // download go on; one that starts after the completion does not wait.
            const ModalResult<bool> waiting = *gate;
            co_await waiting;
        }
        if (!has.contains(id)) co_return std::nullopt;
        co_return StoredBlob{has.value(id), QStringLiteral("image/jpeg")};
    }
};

// A blob's id as these tests need it: the SHA-256 of its bytes in lower-case hex. Equal bytes give
// the same id, which is how two procedures come to share one picture.
QString procTestBlobId(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

TEST(ProceduresScreens, AnEditorAttachesReplacesAndRemovesTheApproachPicture)
{
    ProceduresStore f;
    f.signIn("u-cora");
    f.show();
    f.tapMarker(f.map(), "procedure-pin-HPX");
    auto* editor = f.find<ProcedureEditor>("editor-procedure:pins");
    ASSERT_NE(editor, nullptr);
    auto* attach = f.find<QPushButton>("procedure-image");
    ASSERT_NE(attach, nullptr);
    EXPECT_EQ(attach->text(), "Attach image");
    EXPECT_EQ(f.maybe("procedure-image-remove"), nullptr);

    // Bytes that are no image are refused with the usual text and leave the draft alone.
    PhotoSources::setChooser(f.repo, [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return QByteArray("not a picture"); });
    ProceduresStore::click(attach);
    // Picking and checking an image runs asynchronously, so the test waits for its visible result
    // with a time limit and does not rely on a fixed number of event rounds.
    ASSERT_TRUE(UiTest::waitUntil([&] { return MessageBar::of(editor) && !MessageBar::of(editor)->text().isEmpty(); }));
    EXPECT_EQ(MessageBar::of(editor)->text(), PhotoPickTexts::unsupported);
    EXPECT_TRUE(editor->draft().image.isEmpty());

    // A wide chart is shrunk to 2600 px on its long side and kept as a JPEG.
    const QByteArray wide = procTestPng(3200, 1000);
    PhotoSources::setChooser(f.repo, [wide](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return wide; });
    ProceduresStore::click(f.find<QPushButton>("procedure-image"));
    ASSERT_TRUE(UiTest::waitUntil([&] { return !editor->draft().image.isEmpty(); }));
    const QString first = editor->draft().image;
    const std::optional<QByteArray> stored = f.repo.cachedBlob(first);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->startsWith("\xFF\xD8")) << "a JPEG";
    const QImage shrunk = QImage::fromData(*stored);
    // 3200 by 1000 is scaled by 2600 / 3200, which gives a height of 812.5; the tolerance of 1
    // leaves the rounding open. The smaller picture later on keeps its 400 by 300.
    EXPECT_EQ(shrunk.width(), ProcedureEditor::imageMaxSide);
    EXPECT_NEAR(shrunk.height(), 1000.0 * 2600 / 3200, 1);
    EXPECT_EQ(f.find<QPushButton>("procedure-image")->text(), "Replace image");
    auto* picture = f.find<BlobImage>("procedure-image-picture");
    ASSERT_NE(picture, nullptr);
    // Scrolled to, the chart shows whole in its 160 px box.
    for (QWidget* w = picture->parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->ensureWidgetVisible(picture);
            break;
        }
    UiTest::pump(10);
    EXPECT_EQ(picture->height(), 160);
    const QImage look = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The whole chart has one colour, so its centre shows whether it was drawn at all. The
    // differences of the three channels are added and may reach almost 30, because JPEG does not
    // reproduce a colour exactly.
    const QColor centre = look.pixelColor(look.width() / 2, look.height() / 2);
    EXPECT_LT(std::abs(centre.red() - QColor(Qt::darkCyan).red()) + std::abs(centre.green() - QColor(Qt::darkCyan).green())
                  + std::abs(centre.blue() - QColor(Qt::darkCyan).blue()),
              30)
        << "the chart is drawn: " << centre.name().toStdString();
    f.window->grab().save(UiTest::screenshotDir() + "/procedure_editor_picture.png");

    // The picture opens full screen; back in the editor it is replaced by a smaller one.
    ProceduresStore::click(f.find("procedure-image-open"));
    ASSERT_EQ(f.stack->depth(), 2);
    EXPECT_EQ(f.stack->top()->objectName(), "photo-viewer");
    auto* scaffold = f.stack->top()->findChild<PageScaffold*>();
    ASSERT_NE(scaffold, nullptr);
    QStringList titles;
    for (const QLabel* l : scaffold->titleBar()->findChildren<QLabel*>()) titles << l->text();
    EXPECT_TRUE(titles.contains("Approach vision")) << titles.join('|').toStdString();
    popPage(f.stack->top());
    UiTest::pump(10);
    const QByteArray small = procTestPng(400, 300);
    PhotoSources::setChooser(f.repo, [small](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return small; });
    ProceduresStore::click(f.find<QPushButton>("procedure-image"));
    // A draft with an image already has an id, so the wait is for one that differs from the first.
    // Until Save the new id exists in the draft and the record has no imageBlob.
    ASSERT_TRUE(UiTest::waitUntil([&] { return editor->draft().image != first; }));
    EXPECT_EQ(QImage::fromData(*f.repo.cachedBlob(editor->draft().image)).size(), QSize(400, 300)) << "never enlarged";
    EXPECT_EQ(f.repo.get("procedure:pins")->str(u"imageBlob"), std::nullopt) << "nothing written before Save";
    const QString kept = editor->draft().image;
    ProceduresStore::click(f.find<QPushButton>("procedure-save"));
    UiTest::pump(10);
    EXPECT_EQ(f.repo.get("procedure:pins")->str(u"imageBlob"), kept);

    // Removing only drops the reference; the blob stays in the store.
    f.tapMarker(f.map(), "procedure-pin-HPX");
    // The save before closed the editor, so the procedure was opened again from the map. The
    // editor pointer from the start of the test belongs to the closed one; from here on widgets
    // are found by name.
    ProceduresStore::click(f.find<QPushButton>("procedure-image-remove"));
    EXPECT_EQ(f.find<QPushButton>("procedure-image")->text(), "Attach image");
    EXPECT_EQ(f.maybe("procedure-image-picture"), nullptr);
    ProceduresStore::click(f.find<QPushButton>("procedure-save"));
    UiTest::pump(10);
    EXPECT_FALSE(f.repo.get("procedure:pins")->str(u"imageBlob").has_value());
    EXPECT_TRUE(f.repo.cachedBlob(kept).has_value());
    // The chooser was set for this store and replaces the file dialog. An empty one takes it out
    // again.
    PhotoSources::setChooser(f.repo, {});
}

TEST(ProceduresOnMap, VariantsFollowTheTypeKeyThroughItsTypeRecord)
{
    TodayFixture f;
    f.repo.patch("heliType", "type-139", {{"name", "AW139"}});
    // The spaces and small letters are intended: the key AW169 should still match this type. It
    // has no variant of its own, so the outcome is the generic procedure, the same as for a key
    // without any type record.
    f.repo.patch("heliType", "type-169", {{"name", " aw169 "}});
    JsonObject generic = approachFields();
    generic["name"] = "Valley";
    JsonObject for139 = generic;
    for139["heliTypeId"] = "type-139";
    f.repo.patch("procedure", "procedure:generic", FieldChanges::fromJson(generic));
    f.repo.patch("procedure", "procedure:139", FieldChanges::fromJson(for139));
    const struct {
        std::optional<QString> key;
        const char* id;
    } cases[] = {
        {std::nullopt, "procedure:generic"}, // no type: the generic member
        {"AW139", "procedure:139"},          // the type's own variant
        {"AW169", "procedure:generic"},      // a type without a variant: the generic one
        {"EC135", "procedure:generic"},      // a key no type record has
    };
    for (const auto& c : cases) {
        // Both records share code, name and position and so form one procedure with two variants.
        // For each key exactly one of them may appear on the map, otherwise the same approach
        // would be drawn twice.
        const MapProcedureList list = proceduresOnMapForType(f.repo, c.key);
        ASSERT_EQ(list.procedures.size(), 1) << c.key.value_or("none").toStdString();
        EXPECT_EQ(list.procedures.first().id(), c.id) << c.key.value_or("none").toStdString();
    }
}

TEST(ProceduresOnMap, PrefetchRunsOnceAtATimeAndRetriesWhatItCouldNotHave)
{
    TodayFixture f;
    ProcedureOffline::reset(f.repo);
    const QByteArray a("chart a"), b("chart b");
    const QString idA = procTestBlobId(a), idB = procTestBlobId(b);
    // Three procedures with two pictures: the first and the third use the same one. The server has
    // that one, and the second is not available at first.
    f.repo.patch("procedure", "procedure:1", {{"kind", "approach"}, {"ident", "A"}, {"imageBlob", toJson(idA)}});
    f.repo.patch("procedure", "procedure:2", {{"kind", "approach"}, {"ident", "B"}, {"imageBlob", toJson(idB)}});
    f.repo.patch("procedure", "procedure:3", {{"kind", "approach"}, {"ident", "C"}, {"imageBlob", toJson(idA)}});
    ProcTestBlobs server;
    server.has.insert(idA, a);
    server.gate = ModalResult<bool>();
    f.repo.setBlobDownloader(&server);

    ProcedureOffline::prefetch(f.repo);
    EXPECT_TRUE(ProcedureOffline::running(f.repo));
    ASSERT_TRUE(UiTest::waitUntil([&] { return !server.asked.isEmpty(); }));
    // The first run is held at the gate with one request out. Calling prefetch again now must
    // neither start a second run nor queue one, so the list still has a single id after the events
    // are pumped.
    ProcedureOffline::prefetch(f.repo);
    UiTest::pump(10);
    EXPECT_EQ(server.asked, QStringList{idA}) << "the second request is dropped";
    server.gate->complete(true);
    ASSERT_TRUE(UiTest::waitUntil([&] { return !ProcedureOffline::running(f.repo); }));
    // One picture that cannot be had does not stop the run or keep it marked as running: B was
    // asked for, came back empty, and the run ended.
    EXPECT_EQ(server.asked, (QStringList{idA, idB})) << "a picture used twice is asked for once";

    server.gate.reset();
    server.asked.clear();
    server.has.insert(idB, b);
    ProcedureOffline::prefetch(f.repo);
    ASSERT_TRUE(UiTest::waitUntil([&] { return !ProcedureOffline::running(f.repo); }));
    // A is in the store's cache by now and is not fetched again. B was left open by the first run
    // and is asked for once more, this time with success, so the third run has nothing to ask.
    EXPECT_EQ(server.asked, QStringList{idB}) << "only the one that could not be had";
    server.asked.clear();
    ProcedureOffline::prefetch(f.repo);
    UiTest::pump();
    EXPECT_TRUE(server.asked.isEmpty());
    // The store outlives the downloader, which is declared later and destroyed earlier. Its
    // pointer is taken out here so that the store does not keep the address of a destroyed object.
    f.repo.setBlobDownloader(nullptr);
    ProcedureOffline::reset(f.repo);
}
