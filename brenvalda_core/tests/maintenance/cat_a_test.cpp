/*
 * Checks the Category A take-off and landing profiles from catalogue entry to flyable procedure. A
 * helicopter type, a phase and a site select a catalogue procedure, either from the choice stored
 * on the site or by the site's kind. Its decision height shapes a list of height and speed points,
 * which CatAProfile lays out along a course as geographic fixes, and withCatA puts those fixes
 * into copies of stored procedures. The tests follow that order, mostly as tables of cases whose
 * expected distances are worked out by hand from speed, height and rate. The store-backed tests
 * build their records through an EntityFixture.
 */
#include "maintenance/cat_a.h"

#include "model/memory_lookup.h"
#include "support/entity_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Metres per nautical mile. The landing test writes the same 1852 out in its descent formula, so
// the two have to agree.
constexpr double catATestNmM = 1852;

// Great-circle distance in nautical miles on the sphere destinationPoint uses.
double catATestNm(const GeoPoint& a, const GeoPoint& b)
{
    // Degrees to radians, since the trigonometric functions take radians while GeoPoint holds
    // degrees.
    const double k = std::numbers::pi / 180;
    const double dLat = (b.lat - a.lat) * k, dLon = (b.lon - a.lon) * k;
    // Haversine form, chosen over the arc cosine formula because it stays accurate for the very
    // short legs tested here, some of them under 0.1 NM.
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(a.lat * k) * std::cos(b.lat * k) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // 6371000 is the sphere's radius in metres. The distance checks allow 1e-7 NM, about 0.2 mm,
    // so even a slightly different radius here would make them fail.
    return 2 * 6371000 * std::asin(std::sqrt(h)) / catATestNmM;
}

// Initial great-circle bearing from a to b in degrees, from 0 up to 360. It says nothing useful
// when both points coincide, so callers test zero-distance fixes for equality instead.
double catATestBearing(const GeoPoint& a, const GeoPoint& b)
{
    const double k = std::numbers::pi / 180;
    const double y = std::sin((b.lon - a.lon) * k) * std::cos(b.lat * k);
    const double x = std::cos(a.lat * k) * std::sin(b.lat * k)
                     - std::sin(a.lat * k) * std::cos(b.lat * k) * std::cos((b.lon - a.lon) * k);
    // atan2 gives -180 to 180; adding 360 and taking the remainder turns -90 into 270 and leaves
    // 90 as it is.
    return std::fmod(std::atan2(y, x) / k + 360, 360);
}

// A fix without coordinates lands at 0, 0, thousands of miles from the test sites, so the distance
// checks report it instead of the test reading an empty optional.
GeoPoint catATestAt(const ProcFix& fix) { return {fix.lat.value_or(0), fix.lon.value_or(0)}; }

// Looks up a catalogue entry that a test relies on. An unknown id throws, which GoogleTest reports
// as a failure of that test, rather than letting a null pointer be dereferenced.
const CatAProcedure& catATestProc(const char* id)
{
    const CatAProcedure* p = CatACatalog::byId(QString::fromUtf8(id));
    if (!p) throw std::logic_error(std::string("no procedure ") + id);
    return *p;
}

QStringList catATestLabels(const QList<CatAPoint>& points)
{
    QStringList out;
    for (const CatAPoint& p : points) out << p.label;
    return out;
}

// Keeps the order of the list, so comparisons also check catalogue order. The pointers must not be
// null; catATestId is the one that accepts null.
QStringList catATestIds(const QList<const CatAProcedure*>& procedures)
{
    QStringList out;
    for (const CatAProcedure* p : procedures) out << p->id;
    return out;
}

// Turns "no procedure" into the text "none", so a table row can expect a null result in the same
// column as an id.
QString catATestId(const CatAProcedure* p) { return p ? p->id : QStringLiteral("none"); }

} // namespace

TEST(CatACatalogTest, ListsTheProceduresOfATypeAndPhaseInCatalogueOrder)
{
    // Adding or removing a catalogue procedure means changing this count. The assertion stops the
    // test here, before the lists below are compared.
    ASSERT_EQ(CatACatalog::all().size(), 21);
    // The lookup trims the type and ignores its case, so " aw139 " finds the AW139 entries. The
    // expected list also fixes their order.
    EXPECT_EQ(catATestIds(CatACatalog::of(QStringLiteral(" aw139 "), CatAPhase::takeoff)),
              (QStringList{"aw139.to.vertical", "aw139.to.shortfield", "aw139.to.backup", "aw139.to.confined",
                           "aw139.to.offshore", "aw139.to.clear"}));
    EXPECT_EQ(catATestIds(CatACatalog::of(QStringLiteral("AW169"), CatAPhase::landing)),
              (QStringList{"aw169.ldg.heliport", "aw169.ldg.clear", "aw169.ldg.variable", "aw169.ldg.offshore"}));
    EXPECT_TRUE(CatACatalog::of(QStringLiteral("EC135"), CatAPhase::takeoff).isEmpty());

    // Outer spaces and case do not matter, but a space inside the name does: " AW139" matches and
    // "AW 139" does not.
    const struct {
        const char* type;
        bool manual;
    } manuals[] = {{"aw169", true}, {" AW139", true}, {"AW189", false}, {"", false}, {"AW 139", false}};
    for (const auto& c : manuals) EXPECT_EQ(CatACatalog::hasManual(QString::fromUtf8(c.type)), c.manual) << c.type;
    EXPECT_EQ(CatACatalog::manuals().value("AW169"), "AW169 RFM, Supplement 4 (CAT A Operations)");

    // No id and an unknown id both give a null pointer, so callers have one case to handle.
    EXPECT_EQ(CatACatalog::byId(std::nullopt), nullptr);
    EXPECT_EQ(CatACatalog::byId(QStringLiteral("aw139.to.nothing")), nullptr);
    EXPECT_EQ(label(CatAPhase::takeoff), "Takeoff");
    EXPECT_EQ(key(CatAPhase::landing), "landing");
}

TEST(CatACatalogTest, AutomaticChoiceByTheSiteKind)
{
    // The kind of site decides the procedure when nobody has chosen one. The "none" rows cover
    // both a kind without a match, such as other, and a type without procedures, such as EC135.
    const struct {
        const char* type;
        CatAPhase phase;
        LandingSiteKind kind;
        const char* id;
    } cases[] = {
        {"AW139", CatAPhase::takeoff, LandingSiteKind::hospital, "aw139.to.vertical"},
        {"AW139", CatAPhase::takeoff, LandingSiteKind::confined, "aw139.to.confined"},
        {"aw139", CatAPhase::takeoff, LandingSiteKind::field, "aw139.to.clear"},
        {"AW139", CatAPhase::landing, LandingSiteKind::base, "aw139.ldg.heliport"},
        {"AW139", CatAPhase::landing, LandingSiteKind::confined, "aw139.ldg.confined"},
        {"AW169", CatAPhase::landing, LandingSiteKind::airport, "aw169.ldg.clear"},
        {"AW169", CatAPhase::takeoff, LandingSiteKind::confined, "aw169.to.variable"},
        {"AW169", CatAPhase::takeoff, LandingSiteKind::helipad, "aw169.to.heliport"},
        {"AW139", CatAPhase::takeoff, LandingSiteKind::other, "none"},
        {"AW169", CatAPhase::landing, LandingSiteKind::other, "none"},
        {"EC135", CatAPhase::takeoff, LandingSiteKind::base, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(catATestId(CatACatalog::automatic(QString::fromUtf8(c.type), c.phase, c.kind)), c.id)
            << c.type << " " << key(c.phase).toStdString() << " " << key(c.kind).toStdString();

    // A procedure listing no kinds is never the automatic one.
    for (const CatAProcedure& p : CatACatalog::all()) {
        // Entries with site kinds are covered by the table above. For the rest the address is
        // compared, so the check is about this very catalogue entry and not about one that looks
        // alike.
        if (!p.siteKinds.isEmpty()) continue;
        for (const LandingSiteKind kind : allLandingSiteKinds)
            EXPECT_NE(CatACatalog::automatic(p.typeKey, p.phase, kind), &p) << p.id.toStdString();
    }
}

TEST(CatACatalogTest, DecisionHeightIsLimitedToTheProceduresRange)
{
    // A variable procedure clamps the chosen height to its range and uses a default when none is
    // given: aw139.to.vertical turns 120 into 70, 10 into 35, keeps 52.5 and starts from 35. A
    // fixed one ignores the choice, so aw139.to.offshore stays at 20 even when 90 is asked for.
    const struct {
        const char* id;
        std::optional<double> chosen;
        double ft;
        bool variable;
    } cases[] = {
        {"aw139.to.vertical", std::nullopt, 35, true}, {"aw139.to.vertical", 120, 70, true},
        {"aw139.to.vertical", 10, 35, true},           {"aw139.to.vertical", 52.5, 52.5, true},
        {"aw139.to.offshore", 90, 20, false},          {"aw139.to.offshore", std::nullopt, 20, false},
        {"aw169.to.variable", std::nullopt, 95, true}, {"aw169.to.variable", 400, 400, true},
        {"aw169.ldg.offshore", 5, 30, false},
    };
    for (const auto& c : cases) {
        const CatAProcedure& p = catATestProc(c.id);
        EXPECT_DOUBLE_EQ(p.decisionFt(c.chosen), c.ft) << c.id << " " << c.chosen.value_or(-1);
        EXPECT_EQ(p.variable(), c.variable) << c.id;
        // The label for the decision height is present exactly when the height can be chosen.
        EXPECT_EQ(p.decisionLabel.isEmpty(), !c.variable) << c.id;
    }
}

TEST(CatACatalogTest, EveryProfileHasOneDecisionPointAtTheDecisionHeight)
{
    for (const CatAProcedure& p : CatACatalog::all()) {
        // The heights run from below to above the procedures' ranges and include 250 and 260,
        // where the confined landing changes shape. Profiles therefore have to hold together for
        // unclamped input too.
        for (const double chosen : {0.0, 50.0, 250.0, 260.0, 1000.0}) {
            const QList<CatAPoint> pts = p.points(chosen);
            ASSERT_FALSE(pts.isEmpty()) << p.id.toStdString();
            qsizetype decisions = 0;
            for (const CatAPoint& pt : pts) {
                if (!pt.decision) continue;
                ++decisions;
                // The point carries the clamped height, not the one asked for. With
                // aw139.to.vertical and 1000 ft chosen, the TDP belongs at 70 ft.
                EXPECT_DOUBLE_EQ(pt.ft, p.decisionFt(chosen)) << p.id.toStdString();
                EXPECT_EQ(pt.label, p.phase == CatAPhase::takeoff ? "TDP" : "LDP") << p.id.toStdString();
            }
            // Exactly one decision point is required, because the fix built from it takes the tdp
            // role.
            EXPECT_EQ(decisions, 1) << p.id.toStdString();
            if (p.phase == CatAPhase::landing) EXPECT_EQ(pts.last().label, "Touchdown") << p.id.toStdString();
            else EXPECT_EQ(pts.last().label, "1000 ft") << p.id.toStdString();
        }
    }
}

TEST(CatACatalogTest, ProfilesFollowTheirDecisionHeight)
{
    // Some profiles gain or lose points with the decision height. The variable landing adds a 50
    // ft ALS point once the LDP is above 50, so 50 and 51 sit on either side of that step. The
    // confined landing has fixed 350 and 250 ft points at 250, but a point 100 ft above the LDP at
    // 260.
    const struct {
        const char* id;
        double chosen;
        QStringList labels;
    } cases[] = {
        {"aw139.ldg.variable", 50, {"LDP +150 ft", "LDP", "Hover 5 ft", "Touchdown"}},
        {"aw139.ldg.variable", 51, {"LDP +150 ft", "LDP", "50 ft ALS", "Hover 5 ft", "Touchdown"}},
        {"aw139.ldg.confined", 250, {"350 ft ALS", "250 ft", "LDP", "Hover 5 ft", "Touchdown"}},
        {"aw139.ldg.confined", 260, {"LDP +100 ft", "LDP", "Hover 5 ft", "Touchdown"}},
        {"aw139.to.vertical", 35, {"Hover 5 ft", "TDP", "VTOSS 40", "200 ft", "Vy 80", "1000 ft"}},
        {"aw169.to.heliport", 50, {"Hover 6 ft", "TDP", "VTOSS 45", "200 ft", "Vy 75", "1000 ft"}},
        {"aw139.to.offshore", 20, {"Light on wheels", "TDP", "Rotation 30 ft", "VTOSS 40", "200 ft", "Vy 80", "1000 ft"}},
        {"aw139.to.clear", 30, {"Hover 5 ft", "TDP", "200 ft", "Vy 80", "1000 ft"}},
        {"aw169.to.rolling", 30, {"Roll", "TDP", "200 ft", "Vy 75", "1000 ft"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(catATestLabels(catATestProc(c.id).points(c.chosen)), c.labels) << c.id << " at " << c.chosen;

    const QList<CatAPoint> confined = catATestProc("aw139.ldg.confined").points(260);
    ASSERT_GT(confined.size(), 1);
    // The fields are label, height in feet, speed in knots, vertical rate in ft/min and the
    // decision flag. The upper point moves with the LDP: 260 + 100 = 360.
    EXPECT_EQ(confined[0], (CatAPoint{"LDP +100 ft", 360, 30.0, std::nullopt, false}));
    EXPECT_EQ(confined[1], (CatAPoint{"LDP", 260, 17.5, 450.0, true}));
    const QList<CatAPoint> variable = catATestProc("aw169.ldg.variable").points(300);
    ASSERT_FALSE(variable.isEmpty());
    EXPECT_EQ(variable[0], (CatAPoint{"LDP +50 ft", 350, 20.0, std::nullopt, false}));
    // Called without a height, points falls back to the procedure's own decision height.
    const QList<CatAPoint> tail = catATestProc("aw169.to.rolling").points();
    ASSERT_GT(tail.size(), 4);
    EXPECT_EQ(tail[2], (CatAPoint{"200 ft", 200, 45.0, std::nullopt, false})) << "the climb-out starts at VTOSS";
    EXPECT_EQ(tail[4], (CatAPoint{"1000 ft", 1000, 75.0, std::nullopt, false}));
}

// Gives each test a store and a way to put landing sites into it.
class CatASiteTest : public ::testing::Test {
protected:
    LandingSite site(const JsonObject& fields)
    {
        JsonObject all = fields;
        all["name"] = "Ospedale";
        // The counter gives every site of a test its own id, so a later site does not replace an
        // earlier one. The name is set last and overrides any name in the given fields.
        return LandingSite(fixture.put("landingSite", QStringLiteral("site-%1").arg(++count), all));
    }
    EntityFixture fixture;
    int count = 0;
};

TEST_F(CatASiteTest, StoredChoiceOrAutomaticFallback)
{
    // The stored form is a map from type to its choices, with the procedure id under the phase
    // name and the height under the phase name plus "Ft".
    const JsonObject own{{"AW139", JsonObject{{"takeoff", "aw139.to.shortfield"}, {"takeoffFt", 120}}}};
    // A stored id counts only if it exists and belongs to both the type and the phase asked for;
    // otherwise the site's kind decides and automatic is true. The height is read separately from
    // the id, so 300 survives although "aw139.to.confined" is rejected as a landing. Values of the
    // wrong JSON type are treated as not stored.
    const struct {
        const char* name;
        const char* kind;
        JsonObject catA;
        const char* type;
        CatAPhase phase;
        const char* id;
        bool automatic;
        std::optional<double> ft;
    } cases[] = {
        {"the stored choice", "hospital", own, " aw139", CatAPhase::takeoff, "aw139.to.shortfield", false, 120},
        {"nothing stored for landing", "hospital", own, "AW139", CatAPhase::landing, "aw139.ldg.heliport", true, std::nullopt},
        {"another type's id", "hospital", JsonObject{{"AW139", JsonObject{{"takeoff", "aw169.to.clear"}}}}, "AW139",
         CatAPhase::takeoff, "aw139.to.vertical", true, std::nullopt},
        {"another phase's id, height kept", "confined",
         JsonObject{{"AW139", JsonObject{{"landing", "aw139.to.confined"}, {"landingFt", 300}}}}, "AW139",
         CatAPhase::landing, "aw139.ldg.confined", true, 300},
        {"an unknown id", "field", JsonObject{{"AW169", JsonObject{{"takeoff", "aw169.to.gone"}}}}, "AW169",
         CatAPhase::takeoff, "aw169.to.clear", true, std::nullopt},
        {"an id that is no text, a height that is no number", "base",
         JsonObject{{"AW169", JsonObject{{"landing", 7}, {"landingFt", "high"}}}}, "AW169", CatAPhase::landing,
         "aw169.ldg.heliport", true, std::nullopt},
        {"an entry that is no map", "airport", JsonObject{{"AW169", "aw169.ldg.clear"}}, "AW169", CatAPhase::landing,
         "aw169.ldg.clear", true, std::nullopt},
        {"an unknown kind", "rooftop", JsonObject{}, "AW139", CatAPhase::takeoff, "none", true, std::nullopt},
        {"a type without a supplement", "base", own, "EC135", CatAPhase::takeoff, "none", true, std::nullopt},
    };
    for (const auto& c : cases) {
        JsonObject fields{{"kind", c.kind}};
        // An empty map leaves the field out altogether, so the unknown-kind case runs on a site
        // with no catA field.
        if (!c.catA.empty()) fields["catA"] = c.catA;
        const CatAChoice choice = LandingSiteCatA::catA(site(fields), QString::fromUtf8(c.type), c.phase);
        EXPECT_EQ(catATestId(choice.procedure), c.id) << c.name;
        EXPECT_EQ(choice.automatic, c.automatic) << c.name;
        EXPECT_EQ(choice.ft, c.ft) << c.name;
    }
}

// A patch replaces the whole catA field, so catAPatch has to carry over the choices of the other
// types and the other phase. Each expected value is therefore the complete map after the change,
// not just the changed entry.
TEST_F(CatASiteTest, PatchStoresAndClearsChoices)
{
    const auto catAOfPatch = [](const JsonObject& patch) { return patch.at("catA"); };
    const JsonObject both{{"AW139", JsonObject{{"takeoff", "aw139.to.backup"}, {"takeoffFt", 200}, {"landing", "aw139.ldg.clear"}}},
                          {"AW169", JsonObject{{"landing", "aw169.ldg.variable"}, {"landingFt", 100}}}};
    const LandingSite stored = site({{"kind", "base"}, {"catA", both}});
    const LandingSite bare = site({{"kind", "base"}});
    const LandingSite last = site({{"kind", "base"}, {"catA", JsonObject{{"AW169", JsonObject{{"takeoff", "aw169.to.clear"}}}}}});

    // An id with a height stores both, an id without one removes the old height, and no id removes
    // both, even if a height is passed. A type left without choices disappears from the map, and
    // an empty map becomes null, which clears the field.
    const struct {
        const char* name;
        const LandingSite* site;
        const char* type;
        CatAPhase phase;
        std::optional<double> ft;
        std::optional<QString> id;
        Json expected;
    } cases[] = {
        {"a first choice on a bare site", &bare, " aw139 ", CatAPhase::landing, std::nullopt, QStringLiteral("aw139.ldg.clear"),
         JsonObject{{"AW139", JsonObject{{"landing", "aw139.ldg.clear"}}}}},
        {"a fixed choice drops the stored height", &stored, "AW139", CatAPhase::takeoff, std::nullopt,
         QStringLiteral("aw139.to.clear"),
         JsonObject{{"AW139", JsonObject{{"takeoff", "aw139.to.clear"}, {"landing", "aw139.ldg.clear"}}},
                    {"AW169", JsonObject{{"landing", "aw169.ldg.variable"}, {"landingFt", 100}}}}},
        {"a new height", &stored, "AW169", CatAPhase::landing, 250.0, QStringLiteral("aw169.ldg.variable"),
         JsonObject{{"AW139", JsonObject{{"takeoff", "aw139.to.backup"}, {"takeoffFt", 200}, {"landing", "aw139.ldg.clear"}}},
                    {"AW169", JsonObject{{"landing", "aw169.ldg.variable"}, {"landingFt", 250.0}}}}},
        {"automatic again removes the type's last choice", &stored, "AW169", CatAPhase::landing, std::nullopt, std::nullopt,
         JsonObject{{"AW139", JsonObject{{"takeoff", "aw139.to.backup"}, {"takeoffFt", 200}, {"landing", "aw139.ldg.clear"}}}}},
        {"automatic removes the id and its height", &stored, "AW139", CatAPhase::takeoff, 200.0, std::nullopt,
         JsonObject{{"AW139", JsonObject{{"landing", "aw139.ldg.clear"}}},
                    {"AW169", JsonObject{{"landing", "aw169.ldg.variable"}, {"landingFt", 100}}}}},
        {"the last choice of the last type", &last, "aw169", CatAPhase::takeoff, std::nullopt, std::nullopt, nullptr},
        {"clearing on a bare site", &bare, "AW139", CatAPhase::takeoff, std::nullopt, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        const JsonObject patch = LandingSiteCatA::catAPatch(*c.site, QString::fromUtf8(c.type), c.phase, c.ft, c.id);
        // The patch must touch no field but catA, or saving a choice would overwrite other data of
        // the site.
        EXPECT_EQ(patch.size(), 1u) << c.name;
        EXPECT_EQ(catAOfPatch(patch), c.expected) << c.name << ": " << JsonText::serializeStd(patch);
    }

    // Written back, the choice reads as stored.
    fixture.store.patch("landingSite", bare.id(),
                        FieldChanges::fromJson(LandingSiteCatA::catAPatch(bare, "AW139", CatAPhase::takeoff, 90.0,
                                                                          QStringLiteral("aw139.to.confined"))));
    // The site object was made before the patch and still reads the new choice, so it looks at the
    // record in the store and not at a snapshot.
    const CatAChoice back = LandingSiteCatA::catA(bare, "AW139", CatAPhase::takeoff);
    EXPECT_EQ(catATestId(back.procedure), "aw139.to.confined");
    EXPECT_FALSE(back.automatic);
    // The height comes back as stored, 90. It is decisionFt that limits it to the range, which
    // gives 100 below.
    EXPECT_EQ(back.ft, 90.0);
    EXPECT_DOUBLE_EQ(back.procedure->decisionFt(back.ft), 100) << "a stored height below the range is raised to it";
}

TEST(CatAProfileTest, TakeoffDistancesAlongTheCourse)
{
    const GeoPoint start{45.5, 9.2};
    // The arguments after the start are the chosen height, the course and the elevation. The
    // uneven elevation shows that altitudes are whole feet: 410.4 + 35 = 445.4 becomes 445.
    const QList<ProcFix> fixes = CatAProfile::takeoff(catATestProc("aw139.to.vertical"), start, std::nullopt, 90, 410.4);
    ASSERT_EQ(fixes.size(), 6);
    // Hover to TDP at 0 kt: no ground covered. TDP to VTOSS at one height: 6 s at 20 kt on
    // average. VTOSS to 200 ft: 165 ft at 1000 ft/min at 40 kt.
    const double toVtoss = 20.0 * 6 / 3600;
    // 165 ft at 1000 ft/min takes 9.9 s, which is 0.11 NM at 40 kt and puts this point about 0.143
    // NM out.
    const double to200 = toVtoss + 40.0 * (165.0 / 1000 * 60) / 3600;
    // A level change from 40 to 80 kt takes 6 s at 60 kt on average, adding 0.1 NM.
    const double toVy = to200 + 60.0 * 6 / 3600;
    // The last 800 ft take 48 s at 80 kt, about 1.067 NM, for a total of 1.31 NM.
    const double to1000 = toVy + 80.0 * (800.0 / 1000 * 60) / 3600;
    const struct {
        const char* name;
        FixRole role;
        double altFt;
        double speedKt;
        double nm;
    } expected[] = {
        {"Hover 5 ft", FixRole::fix, 415, 0, 0}, {"TDP", FixRole::tdp, 445, 0, 0},
        {"VTOSS 40", FixRole::fix, 445, 40, toVtoss}, {"200 ft", FixRole::fix, 610, 40, to200},
        {"Vy 80", FixRole::fix, 610, 80, toVy}, {"1000 ft", FixRole::fix, 1410, 80, to1000},
    };
    for (qsizetype i = 0; i < fixes.size(); ++i) {
        const ProcFix& f = fixes[i];
        const auto& e = expected[i];
        EXPECT_EQ(f.name, e.name);
        EXPECT_EQ(f.role, e.role) << e.name;
        EXPECT_EQ(f.altFt, e.altFt) << e.name;
        EXPECT_EQ(f.speedKt, e.speedKt) << e.name;
        EXPECT_EQ(f.courseDeg, 90.0) << e.name;
        EXPECT_EQ(f.altRule, AltRule::at);
        EXPECT_FALSE(f.missed);
        EXPECT_EQ(f.note, "Category A");
        EXPECT_NEAR(catATestNm(start, catATestAt(f)), e.nm, 1e-7) << e.name;
        // Equality is exact here: a fix that covers no ground must keep the start's coordinates,
        // and a bearing to the same point would mean nothing.
        if (e.nm == 0) EXPECT_EQ(catATestAt(f), start) << e.name << " stays on the start exactly";
        else EXPECT_NEAR(catATestBearing(start, catATestAt(f)), 90, 1e-6) << e.name;
    }

    // A level step at one speed takes no time, however fast; a level step that changes speed
    // takes 6 s at the mean of both.
    CatAProcedure level = catATestProc("aw139.to.vertical");
    level.profile = [](double) {
        // The profile ignores the decision height. D and E give no speed, which counts as 0 kt, so
        // C to D averages 35 kt and D to E covers no ground.
        return QList<CatAPoint>{{"A", 100, 50}, {"B", 100, 50}, {"C", 100, 70}, {"D", 100}, {"E", 100}};
    };
    const QList<ProcFix> flat = CatAProfile::takeoff(level, start, std::nullopt, 90, 0);
    ASSERT_EQ(flat.size(), 5);
    // C lies at 60 kt x 6 s = 0.1 NM and D a further 0.058 NM out.
    const double toC = 60.0 * 6 / 3600, toD = toC + 35.0 * 6 / 3600;
    const double nm[] = {0, 0, toC, toD, toD};
    for (qsizetype i = 0; i < flat.size(); ++i) EXPECT_NEAR(catATestNm(start, catATestAt(flat[i])), nm[i], 1e-7) << flat[i].name.toStdString();
}

TEST(CatAProfileTest, LandingDistancesAndEntryFixes)
{
    const GeoPoint site{46.0, 11.0};
    const ProfileParams defaults;
    const QList<ProcFix> fixes = CatAProfile::landing(catATestProc("aw139.ldg.clear"), site, std::nullopt, defaults, 270, 100);
    ASSERT_EQ(fixes.size(), 5);
    // Landing distances are counted back from the touchdown. Each leg takes the mean speed of its
    // two points and the rate of the lower one: 25 kt for 50 ft at 350 ft/min gives about 0.06 NM.
    const double ldp = (50.0 + 0) / 2 * (50.0 / 350) / 60;
    // 85 kt for 150 ft at 500 ft/min adds 0.425 NM, so the profile starts about 0.485 NM out.
    const double top = ldp + (120.0 + 50) / 2 * (150.0 / 500) / 60;
    // The inner entry fix keeps at least 0.5 NM from the top of the profile. Here that needs 0.985
    // NM, just inside the default of 1.0; a longer profile would move the fix and upset the
    // expected values.
    ASSERT_LT(top + 0.5, 1.0) << "the entry fixes stay at their defaults";
    // From the top of the profile the path rises at 6 degrees to the inner entry fix: about 0.515
    // NM out gives some 329 ft more, so 529 ft above the site. The outer fix has the same
    // altitude, which makes the leg between them level.
    const double entryFt = 200 + (1.0 - top) * 1852 * std::tan(6 * std::numbers::pi / 180) / 0.3048;
    const struct {
        const char* name;
        FixRole role;
        double nm;
        double altFt;
        double speedKt;
    } expected[] = {
        {"1.5 NM", FixRole::iaf, 1.5, std::round(entryFt + 100), 120},
        {"1.0 NM", FixRole::inter, 1.0, std::round(entryFt + 100), 120},
        {"200 ft AGL", FixRole::fix, top, 300, 120},
        {"LDP", FixRole::tdp, ldp, 150, 50},
        {"Touchdown", FixRole::fix, 0, 100, 0},
    };
    for (qsizetype i = 0; i < fixes.size(); ++i) {
        const ProcFix& f = fixes[i];
        const auto& e = expected[i];
        EXPECT_EQ(f.name, e.name);
        EXPECT_EQ(f.role, e.role) << e.name;
        EXPECT_EQ(f.altFt, e.altFt) << e.name;
        EXPECT_EQ(f.speedKt, e.speedKt) << e.name;
        EXPECT_EQ(f.courseDeg, 270.0) << e.name << " carries the inbound course";
        EXPECT_EQ(f.note, "Category A");
        EXPECT_NEAR(catATestNm(site, catATestAt(f)), e.nm, 1e-7) << e.name;
        // Fixes lie on the side the aircraft comes from: flying inbound on 270, they are seen from
        // the site on 90.
        if (e.nm == 0) EXPECT_EQ(catATestAt(f), site);
        else EXPECT_NEAR(catATestBearing(site, catATestAt(f)), 90, 1e-6) << e.name << " lies on the reciprocal";
    }

    // A profile starting 1.2 NM out pushes both entry fixes outward.
    CatAProcedure far;
    far.id = "test.far";
    far.phase = CatAPhase::landing;
    far.fixedFt = 0;
    // 360 ft at 300 ft/min takes 1.2 minutes, and at 60 kt that is 1.2 NM. With a decision height
    // of 0 the LDP is on the site itself.
    far.profile = [](double h) {
        return QList<CatAPoint>{{"Top", 360, 60.0, std::nullopt, false}, {"LDP", h, 60.0, 300.0, true}};
    };
    const QList<ProcFix> pushed = CatAProfile::landing(far, site, std::nullopt, defaults, 0, 0);
    ASSERT_EQ(pushed.size(), 4);
    // The entry fixes follow at 0.5 NM steps, 1.7 and 2.2 NM, and their names are made from the
    // distances actually used.
    EXPECT_EQ(pushed[0].name, "2.2 NM");
    EXPECT_EQ(pushed[1].name, "1.7 NM");
    EXPECT_NEAR(catATestNm(site, catATestAt(pushed[0])), 2.2, 1e-7);
    EXPECT_NEAR(catATestNm(site, catATestAt(pushed[1])), 1.7, 1e-7);
    EXPECT_NEAR(catATestNm(site, catATestAt(pushed[2])), 1.2, 1e-7);
    // 0.5 NM at 6 degrees is about 319 ft, so both entry fixes are at 679 ft.
    EXPECT_EQ(pushed[0].altFt, std::round(360 + 0.5 * 1852 * std::tan(6 * std::numbers::pi / 180) / 0.3048));
    EXPECT_EQ(pushed[0].altFt, pushed[1].altFt);

    // Farther defaults win over the profile.
    ProfileParams wide;
    // Both values lie beyond the 1.7 and 2.2 NM the profile needs, so they are used unchanged.
    wide.ipNm = 3;
    wide.iafNm = 5;
    const QList<ProcFix> kept = CatAProfile::landing(far, site, std::nullopt, wide, 0, 0);
    ASSERT_GT(kept.size(), 1);
    EXPECT_EQ(kept[0].name, "5.0 NM");
    EXPECT_EQ(kept[1].name, "3.0 NM");
}

// Holds the store that the procedure tests fill. A Procedure is built on a pointer to its record,
// so the fixture has to outlive the procedures made from it.
class CatAWithCatATest : public ::testing::Test {
protected:
    const SyncRecord& add(const QString& type, const QString& id, const JsonObject& fields)
    {
        return fixture.put(type, id, fields);
    }
    QList<Procedure> procedures(const QStringList& ids)
    {
        QList<Procedure> out;
        for (const QString& id : ids) out.append(Procedure(fixture.store.get(id)));
        return out;
    }
    static QStringList ids(const CatAProcedureList& list)
    {
        QStringList out;
        for (const Procedure& p : list.procedures) out << p.id();
        return out;
    }
    EntityFixture fixture;
};

TEST_F(CatAWithCatATest, FixesKeepTheRecordAndItsMissedApproach)
{
    // One ordinary fix and one missed approach fix, so the test can tell which of the two
    // withFixes replaces.
    const ProcFix own{"MAPT", FixRole::mapt, 46.0, 11.0, 1200.0, AltRule::at, 90.0, 80.0, false, {}};
    ProcFix missed = own;
    missed.name = "MAHF";
    missed.role = FixRole::mahf;
    missed.missed = true;
    const SyncRecord& record = add("procedure", "p-1", {{"kind", "approach"}, {"name", "RNP 27"}, {"sectorNm", 2},
                                                         {"fixes", JsonArray{own.toJson(), missed.toJson()}}});
    const Procedure p(&record);
    const ProcFix fresh{"LDP", FixRole::tdp, 46.1, 11.1, 150.0, AltRule::at, 270.0, 20.0, false, "Category A"};

    // With no options the copy keeps id and type, the fresh fixes take the place of the ordinary
    // ones, and the missed approach fixes follow at the end.
    const SyncRecord kept = CatAProcedureView::withFixes(p, {fresh});
    EXPECT_EQ(kept.id, "p-1");
    EXPECT_EQ(kept.type, "procedure");
    const QList<ProcFix> keptFixes = Procedure(&kept).fixes();
    ASSERT_EQ(keptFixes.size(), 2);
    EXPECT_EQ(keptFixes[0].name, "LDP");
    EXPECT_EQ(keptFixes[1].name, "MAHF");
    EXPECT_EQ(kept.str(u"name"), "RNP 27");
    EXPECT_EQ(kept.field(u"fixes")->t, record.field(u"fixes")->t) << "the copy is as new as the fixes it replaces";
    EXPECT_FALSE(kept.field(u"fixes")->b.has_value());

    JsonObject changes{{"name", "Generated"}, {"sectorNm", nullptr}};
    // The options give the copy another id, drop the missed approach and set further fields. These
    // fields take over the t of the old fixes field, as the checks below show.
    const SyncRecord dropped = CatAProcedureView::withFixes(p, {fresh}, {.changes = changes, .id = QStringLiteral("p-1#takeoff"),
                                                                         .keepMissed = false});
    EXPECT_EQ(dropped.id, "p-1#takeoff");
    EXPECT_EQ(Procedure(&dropped).fixes().size(), 1);
    EXPECT_EQ(dropped.str(u"name"), "Generated");
    ASSERT_NE(dropped.field(u"sectorNm"), nullptr) << "a null change is a field holding null";
    EXPECT_TRUE(dropped.field(u"sectorNm")->v.is_null());
    EXPECT_EQ(dropped.field(u"sectorNm")->t, record.field(u"fixes")->t);
    EXPECT_EQ(record.real(u"sectorNm"), 2) << "the stored record is untouched";
    EXPECT_EQ(Procedure(&record).fixes().size(), 2);

    // Courses: the first one that reads as a number.
    const SyncRecord& courses = add("procedure", "p-2", {{"courses", JsonArray{" ", "north", " 095 ", "120"}}});
    // Blank and non-numeric entries are skipped and spaces trimmed, so " 095 " gives 95 and "120"
    // is not reached.
    EXPECT_EQ(CatAProcedureView::firstCourse(Procedure(&courses)), 95.0);
    const SyncRecord& none = add("procedure", "p-3", {{"courses", JsonArray{"n/a"}}});
    EXPECT_EQ(CatAProcedureView::firstCourse(Procedure(&none)), std::nullopt);
}

TEST_F(CatAWithCatATest, ReplacesFixesAndAddsATakeoffWhereNoDepartureFliesTheCourse)
{
    const JsonObject profile{{"initialDeg", 6}, {"finalRateFpm", 500}, {"finalGsKt", 20}, {"ipNm", 1}, {"iafNm", 1.5}};
    // The site stores a take-off but no landing, so landings come from the hospital kind while
    // take-offs use the short field choice at 100 ft.
    add("landingSite", "s-1",
        {{"name", "Ospedale"}, {"kind", "hospital"}, {"lat", 46.0}, {"lon", 11.0}, {"elevationFt", 300},
         {"catA", JsonObject{{"AW139", JsonObject{{"takeoff", "aw139.to.shortfield"}, {"takeoffFt", 100}}}}}});
    add("landingSite", "s-2", {{"name", "Prato"}, {"kind", "rooftop"}, {"lat", 45.0}, {"lon", 10.0}});
    add("procedure", "approach-27", {{"kind", "approach"}, {"siteId", "s-1"}, {"courses", JsonArray{"270"}}, {"profile", profile}});
    add("procedure", "approach-09", {{"kind", "approach"}, {"siteId", "s-1"}, {"courses", JsonArray{"090"}}, {"profile", profile},
                                     {"elevationFt", 320}});
    // 270.4 against the approach's 270 shows that courses a fraction of a degree apart still count
    // as the same one.
    add("procedure", "departure-27", {{"kind", "departure"}, {"siteId", "s-1"}, {"courses", JsonArray{"270.4"}}, {"profile", profile}});
    add("procedure", "plain-approach", {{"kind", "approach"}, {"siteId", "s-1"}, {"courses", JsonArray{"180"}}});
    add("procedure", "card-s2", {{"kind", "siteCard"}, {"siteId", "s-2"}, {"courses", JsonArray{"360"}}});
    add("procedure", "card-nosite", {{"kind", "siteCard"}, {"siteId", "s-9"}, {"courses", JsonArray{"360"}}});
    const QStringList order{"approach-27", "approach-09", "departure-27", "plain-approach", "card-s2", "card-nosite"};
    const QList<Procedure> input = procedures(order);

    // Both a missing type and a type without procedures must return the input list as it was, with
    // no copies made.
    for (const std::optional<QString>& type : {std::optional<QString>(), std::optional<QString>("EC135")}) {
        const CatAProcedureList same = withCatA(fixture.store, input, type);
        EXPECT_EQ(ids(same), order);
        EXPECT_TRUE(same.copies.empty()) << "a type without a supplement changes nothing";
    }

    const CatAProcedureList out = withCatA(fixture.store, input, QStringLiteral(" aw139"));
    // The departure on 270 covers the approach on 270; the one on 090 gets a take-off behind it.
    EXPECT_EQ(ids(out), (QStringList{"approach-27", "approach-09", "approach-09#takeoff", "departure-27", "plain-approach",
                                     "card-s2", "card-nosite"}));
    ASSERT_EQ(out.procedures.size(), 7);

    // Landing: the hospital's automatic AW139 landing, at the site's elevation.
    const Procedure& landing27 = out.procedures[0];
    QList<ProcFix> f = landing27.fixes();
    // Two entry fixes, then the four points of the landing profile; the LDP is the second of
    // those, hence index 3. Its altitude is 300 + 50 ft.
    ASSERT_EQ(f.size(), 2 + 4);
    EXPECT_EQ(f[3].name, "LDP");
    EXPECT_EQ(f[3].altFt, 350);
    EXPECT_EQ(f.last().name, "Touchdown");
    EXPECT_EQ(f.last().courseDeg, 270.0);
    EXPECT_EQ(f.last().lat, 46.0);

    // The other approach has its own elevation.
    EXPECT_EQ(out.procedures[1].fixes().last().altFt, 320);

    // The generated take-off: outbound on the reciprocal, the stored height, no sector.
    const Procedure& generated = out.procedures[2];
    EXPECT_EQ(generated.kind(), ProcedureKind::departure);
    EXPECT_EQ(generated.name(), "Short field (takeoff)");
    EXPECT_TRUE(generated.record().field(u"sectorNm")->v.is_null());
    f = generated.fixes();
    ASSERT_EQ(f.size(), 6);
    EXPECT_EQ(f[1].role, FixRole::tdp);
    // The generated take-off uses the elevation of the approach it was made from: 320 + 100 = 420,
    // where the site's would give 400.
    EXPECT_EQ(f[1].altFt, 420);
    EXPECT_EQ(f[0].courseDeg, 270.0);
    EXPECT_NEAR(catATestBearing({46.0, 11.0}, catATestAt(f.last())), 270, 1e-6);

    // The departure is replaced in place, named after the chosen take-off.
    const Procedure& departure = out.procedures[3];
    EXPECT_EQ(departure.id(), "departure-27");
    EXPECT_EQ(departure.name(), "Short field (takeoff)");
    EXPECT_EQ(departure.fixes().size(), 6);
    // A departure's stored course is turned round for the flight out: 270.4 - 180 = 90.4. A
    // missing course reads as 0 and fails the check.
    EXPECT_NEAR(departure.fixes().first().courseDeg.value_or(0), 90.4, 1e-7);

    // Left alone: an approach without a profile, a site whose kind has no profile, a missing site.
    ASSERT_GT(input.size(), 5);
    // Comparing addresses shows that these entries still refer to the stored records and were not
    // copied.
    EXPECT_EQ(&out.procedures[4].record(), &input[3].record());
    EXPECT_EQ(&out.procedures[5].record(), &input[4].record());
    EXPECT_EQ(&out.procedures[6].record(), &input[5].record());
    // Two approaches, the generated take-off and the departure. The copies live in the result, so
    // it must be kept as long as its procedures are used.
    EXPECT_EQ(out.copies.size(), 4u);
    EXPECT_TRUE(fixture.store.get("approach-27")->list(u"fixes").empty()) << "nothing is written to the store";
}
