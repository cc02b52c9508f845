/*
 * These tests check the list of values a crew enters into the flight management system, built from
 * the helicopter kind, a leg, a METAR and an optional loadsheet. Small helpers make the inputs and
 * find an item by its label, and the build tests then compare the item's text, hint and highlight.
 * The last test covers the two reads that supply such inputs from stored records: the METAR text
 * and the departure point.
 */
#include "planning/fms_setup.h"

#include "model/lookups.h"
#include "model/memory_lookup.h"

#include <gtest/gtest.h>

namespace {

// The pointer leads into the setup passed in, which must stay alive while it is used. Null means
// that the label is not listed, which is different from an item listed without a value.
const FmsItem* find(const FmsSetup& s, const QString& label)
{
    for (const auto& section : s.sections)
        for (const auto& item : section.items)
            if (item.label == label) return &item;
    return nullptr;
}

// Row weights rise by 70 from 0, so each row can be told by its weight. The second row gets no
// name, to reach the fallback label "Row 2".
FmsMassBalance loadsheet(double aum, int rows)
{
    FmsMassBalance mb;
    mb.emptyKg = 4123.4;
    mb.emptyArmMm = 5234;
    mb.picKg = 85;
    mb.sicKg = 80;
    mb.baggageKg = 12;
    mb.fobKg = 600;
    mb.aumKg = aum;
    mb.stretcherKg = 90;
    for (int i = 0; i < rows; ++i) mb.rows.append({i == 1 ? QString() : QStringLiteral("Cabin %1").arg(i + 1), 70.0 * i});
    return mb;
}

FmsInputs inputs(FmsKind kind, std::optional<FmsMassBalance> mb = std::nullopt)
{
    FmsInputs in;
    in.kind = kind;
    in.massBalance = std::move(mb);
    return in;
}

} // namespace

TEST(FmsKindOf, ByModelName)
{
    // The hyphen and the maker's name in front do not hinder the match, while a near model such as
    // AW189 stays in the general kind.
    EXPECT_EQ(fmsKindOf("Leonardo AW-139"), FmsKind::aw139);
    EXPECT_EQ(fmsKindOf("AW169"), FmsKind::aw169);
    EXPECT_EQ(fmsKindOf("AW189"), FmsKind::other);
    EXPECT_EQ(fmsKindOf(""), FmsKind::other);
    EXPECT_EQ(shortLabel(FmsKind::aw139), "MCDU");
    EXPECT_EQ(shortLabel(FmsKind::other), "");
}

TEST(FmsSetupBuild, Aw139WithoutLoadsheet)
{
    FmsInputs in = inputs(FmsKind::aw139);
    // The negative longitude must come out as 9.1900W: the sign becomes the letter, and both parts
    // are cut to four decimals.
    in.position = GeoPoint{45.464204, -9.19};
    in.from = "LIRF";
    in.legFob = 550.4;
    in.metar = "LIRF 141250Z 27010KT 9999 20/10 Q1012";
    const auto s = FmsSetup::build(in);
    ASSERT_EQ(s.sections.size(), 4);
    EXPECT_EQ(s.sections[0].title, "1  POS INIT");
    EXPECT_EQ(find(s, "Present position")->value, "45.4642N 9.1900W");
    EXPECT_EQ(find(s, "Origin")->value, "LIRF");
    // Without data the item remains in the list with an empty value, so that the crew sees it has
    // to be filled. Only the cabin rows vanish without a loadsheet.
    EXPECT_EQ(find(s, "Destination")->value, std::nullopt);
    EXPECT_EQ(find(s, "BOW / basic CG")->value, std::nullopt);
    EXPECT_EQ(find(s, "Gross weight")->value, std::nullopt);
    EXPECT_FALSE(find(s, "Gross weight")->highlight);
    EXPECT_EQ(find(s, "Fuel gauge")->value, "550 kg");
    EXPECT_EQ(find(s, "ROW 1"), nullptr);
    // From the METAR, 27010KT gives 270/10, the 20 before the slash gives the outside temperature,
    // and Q1012 gives the pressure.
    EXPECT_EQ(find(s, "Wind")->value, "270/10 kt");
    EXPECT_EQ(find(s, "Wind")->hint, "METAR LIRF");
    EXPECT_EQ(find(s, "OAT")->value, QString::fromUtf8("20 °C"));
    EXPECT_EQ(find(s, "QNH")->value, "1012 hPa");
    EXPECT_FALSE(s.massBalance);
}

TEST(FmsSetupBuild, Aw139GrossWeightLimits)
{
    // The limits themselves are allowed: 4400 and 6400 are not highlighted. The unrounded weight
    // is compared, so 4399.6 is flagged as too low although it is shown as 4400 kg.
    const std::pair<double, bool> cases[] = {{4399.6, true}, {4400, false}, {6400, false}, {6400.2, true}};
    for (const auto& [aum, highlighted] : cases) {
        const auto s = FmsSetup::build(inputs(FmsKind::aw139, loadsheet(aum, 5)));
        const FmsItem* gross = find(s, "Gross weight");
        EXPECT_EQ(gross->highlight, highlighted) << aum;
        if (aum == 4399.6) {
            EXPECT_EQ(gross->value, "4400 kg");
            EXPECT_EQ(gross->hint, "FMS: BELOW GROSS WEIGHT (under 4400 kg)");
        }
        if (aum == 6400.2) {
            EXPECT_EQ(gross->hint, "FMS: CHECK GROSS WEIGHT (over 6400 kg, see Suppl. 50/90)");
        }
    }
    // The fuel of the loadsheet (600) wins over that of the leg (100), which serves only when
    // there is no loadsheet.
    FmsInputs withFob = inputs(FmsKind::aw139, loadsheet(5000, 5));
    withFob.legFob = 100;
    const auto s = FmsSetup::build(withFob);
    EXPECT_EQ(find(s, "BOW / basic CG")->value, "4123 kg  5.234 m");
    // The two pilots are entered as one figure, 85 + 80 = 165.
    EXPECT_EQ(find(s, "PILOTS")->value, "165 kg");
    EXPECT_EQ(find(s, "Fuel gauge")->value, "600 kg");
    EXPECT_EQ(find(s, "STR F/A (stretcher)")->value, "90 kg");
    // The AW139 list takes just the first three of the five rows under fixed labels, and the row's
    // own name moves to the hint.
    EXPECT_EQ(find(s, "ROW 2")->value, "70 kg");
    EXPECT_EQ(find(s, "ROW 2")->hint, "Row 2");
    EXPECT_EQ(find(s, "ROW 3")->hint, "Cabin 3");
    EXPECT_EQ(find(s, "ROW 4"), nullptr);
    EXPECT_TRUE(s.massBalance);
}

TEST(FmsSetupBuild, Aw169ListsEveryRowAndOtherTypesOneSection)
{
    // 4000 kg would be under the AW139 limit, but that limit does not apply to this kind, so
    // nothing is highlighted below.
    FmsInputs in = inputs(FmsKind::aw169, loadsheet(4000, 5));
    // This text has neither station, wind nor pressure, so the wind hint is empty and the pressure
    // has no value.
    in.metar = "12/10";
    const auto s = FmsSetup::build(in);
    ASSERT_EQ(s.sections.size(), 4);
    EXPECT_EQ(s.sections[1].title, "2  INIT > WEIGHT & BALANCE (kg)");
    EXPECT_TRUE(find(s, "Cabin 5"));
    EXPECT_TRUE(find(s, "Row 2"));
    EXPECT_EQ(find(s, "Stretcher")->value, "90 kg");
    EXPECT_FALSE(find(s, "Gross weight")->highlight);
    EXPECT_EQ(find(s, "Wind")->hint, "");
    EXPECT_EQ(find(s, "QNH")->value, std::nullopt);

    FmsInputs plain = inputs(FmsKind::other);
    plain.from = "LIRF";
    plain.legFob = 300;
    const auto other = FmsSetup::build(plain);
    ASSERT_EQ(other.sections.size(), 1);
    EXPECT_EQ(other.sections[0].title, "Flight");
    EXPECT_EQ(other.sections[0].items.size(), 4);
    EXPECT_EQ(find(other, "Fuel")->value, "300 kg");
}

TEST(FmsSetupReads, FirstMetarAndDeparturePoint)
{
    MemoryLookup store;
    // A station's entry may be an object with the raw text inside or the plain text itself; the
    // third entry is neither.
    store.patch("meteo", "meteo:1",
                {{"metars", JsonText::parse(std::string_view(
                                R"({"LIRA": {"rawOb": "LIRA 141250Z 27010KT"}, "LIRF": "LIRF 141250Z", "LIRU": {"x": 1}})"))}});
    EXPECT_EQ(firstMetar(store.get("meteo:1"), "lirf"), "LIRF 141250Z");
    // A station that is not in the record falls back to the first one, LIRA. One that is there but
    // has no readable text gives an empty result instead of another station's weather.
    EXPECT_EQ(firstMetar(store.get("meteo:1"), "LIMC"), "LIRA 141250Z 27010KT");
    EXPECT_EQ(firstMetar(store.get("meteo:1"), "LIRU"), "");
    EXPECT_EQ(firstMetar(nullptr, "LIRF"), "");

    // The point is sought in order: the position passed in, then a landing site whose code or name
    // matches regardless of case and blanks, then the base.
    store.patch("landingSite", "landingSite:b", {{"name", "Fiumicino"}, {"code", "LIRF"}, {"lat", 41.8}, {"lon", 12.25}});
    store.patch("landingSite", "landingSite:a", {{"name", "Alpha"}, {"code", "X"}, {"lat", 1}, {"lon", 1}});
    store.patch("base", "base:1", {{"lat", 45.0}, {"lon", 9.0}});
    const auto base = Lookups::base(store, "base:1");
    EXPECT_EQ(fmsDeparturePoint(store, base, " lirf ", std::nullopt), (GeoPoint{41.8, 12.25}));
    EXPECT_EQ(fmsDeparturePoint(store, base, "alpha", std::nullopt), (GeoPoint{1, 1}));
    EXPECT_EQ(fmsDeparturePoint(store, base, "LIRF", GeoPoint{2, 2}), (GeoPoint{2, 2}));
    EXPECT_EQ(fmsDeparturePoint(store, base, "Nowhere", std::nullopt), (GeoPoint{45, 9}));
    EXPECT_EQ(fmsDeparturePoint(store, std::nullopt, "", std::nullopt), std::nullopt);
    // A base without coordinates stands where the aerodrome of its ICAO code is.
    store.patch("base", "base:bari", {{"name", "Bari"}, {"icaos", JsonArray{"LIBD"}}});
    EXPECT_EQ(fmsDeparturePoint(store, Lookups::base(store, "base:bari"), "", std::nullopt), (GeoPoint{41.1389, 16.7606}));
    store.patch("base", "base:none", {{"name", "Field"}});
    // With no coordinates and no ICAO code there is no point to give, and the result is empty
    // rather than a position at 0, 0.
    EXPECT_EQ(fmsDeparturePoint(store, Lookups::base(store, "base:none"), "", std::nullopt), std::nullopt);
}
