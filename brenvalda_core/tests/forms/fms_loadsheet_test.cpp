#include "forms/fms_loadsheet.h"

#include "model/lookups.h"
#include "support/loadsheet_fixture.h"

#include <gtest/gtest.h>

namespace {

const FmsItem* fmsItemNamed(const FmsSetup& s, const QString& label)
{
    for (const auto& section : s.sections)
        for (const auto& item : section.items)
            if (item.label == label) return &item;
    return nullptr;
}

std::optional<QString> fmsValueOf(const FmsSetup& s, const QString& label)
{
    const FmsItem* item = fmsItemNamed(s, label);
    return item ? item->value : std::optional<QString>(QStringLiteral("<no item>"));
}

// Every station of the sample configuration loaded by hand: row 1 a woman (78) and a man
// (96), the stretcher the first patient (70 by the day's weighing), row 2 an empty seat and
// a child (35), row 3 equipment of 12.4 kg; baggage 10 + 15, F.O.B. typed as 480.
struct FmsLoadsheetFixture : LoadsheetFixture {
    FmsLoadsheetFixture()
    {
        put("medicalSummary", "ms1", {{"dutyId", "duty-1"}, {"missionId", "m"}, {"patientNo", 1}, {"weightKg", 70}});
        put("form", sheetId(leg1),
            {{"f.st.S1", JsonObject{{"kind", "female"}}},
             {"f.st.S2", JsonObject{{"kind", "male"}}},
             {"f.st.M", JsonObject{{"kind", "patient"}, {"patient", 1}}},
             {"f.st.S3", JsonObject{}},
             {"f.st.S4", JsonObject{{"kind", "child"}}},
             {"f.st.S5", JsonObject{{"kind", "eqp"}, {"kg", 12.4}, {"name", "Kit"}}},
             {"f.bagFront", 10},
             {"f.bagRear", 15},
             {"f.fob", 480}});
        put("meteo", "meteo-1",
            {{"metars", JsonObject{{"LIRF", "LIRF 050650Z 27010KT 9999 12/04 Q1015"},
                                   {"TN", JsonObject{{"raw", "LIDT 050650Z 18012KT 9999 08/02 Q1020"}}}}}});
    }

    FmsSetup pages(const QString& model, const QString& leg)
    {
        put("helicopter", "fms-heli", {{"model", toJson(model)}});
        return FmsLoadsheet::build(store, GeoPoint{46.0211, 11.1241}, Lookups::helicopter(store, "fms-heli"),
                                   Lookups::leg(store, leg), store.get("meteo-1"), now);
    }
};

} // namespace

TEST(FmsLoadsheet, WeightsComeFromTheLegsLoadsheet)
{
    FmsLoadsheetFixture f;
    const FmsSetup s = f.pages("AW169", f.leg1);
    ASSERT_EQ(s.kind, FmsKind::aw169);
    ASSERT_TRUE(s.massBalance);
    // 3603.5 + 82 + 75 + (78 + 96) + 70 + 35 + 12.4 + 25 + 480 = 4556.9
    EXPECT_DOUBLE_EQ(s.massBalance->aumKg, 4556.9);
    EXPECT_DOUBLE_EQ(s.massBalance->stretcherKg, 70);
    // 19571077 / 3603.5 = 5431.13 mm
    EXPECT_EQ(fmsValueOf(s, "Empty weight / CG"), "3604 kg  5.431 m");
    EXPECT_EQ(fmsValueOf(s, "Crew (pilots)"), "157 kg");
    EXPECT_EQ(fmsValueOf(s, "row 1"), "174 kg");
    // The patient is on the stretcher page only; the stretcher's own row carries nothing.
    EXPECT_EQ(fmsValueOf(s, "stretcher"), "0 kg");
    EXPECT_EQ(fmsValueOf(s, "Stretcher"), "70 kg");
    EXPECT_EQ(fmsValueOf(s, "row 2"), "35 kg");
    EXPECT_EQ(fmsValueOf(s, "row 3"), "12 kg");
    EXPECT_EQ(fmsValueOf(s, "Baggage"), "25 kg");
    // The sheet's F.O.B. stands over the leg's 500.
    EXPECT_EQ(fmsValueOf(s, "Fuel"), "480 kg");
    EXPECT_EQ(fmsValueOf(s, "Gross weight"), "4557 kg");
    EXPECT_EQ(fmsValueOf(s, "Origin"), "tn");
    EXPECT_EQ(fmsValueOf(s, "Destination"), "bz");
    EXPECT_EQ(fmsValueOf(s, "Present position"), "46.0211N 11.1241E");
    // The weather record's entry for the origin, not its first one.
    EXPECT_EQ(fmsValueOf(s, "Wind"), "180/12 kt");
    EXPECT_EQ(fmsItemNamed(s, "Wind")->hint, "METAR LIDT");
    EXPECT_EQ(fmsValueOf(s, "OAT"), QString::fromUtf8("8 °C"));
    EXPECT_EQ(fmsValueOf(s, "QNH"), "1020 hPa");

    // The same sheet on the AW139 pages: the first three rows, relabelled, with their names as hints.
    const FmsSetup aw139 = f.pages("Leonardo AW-139", f.leg1);
    ASSERT_EQ(aw139.kind, FmsKind::aw139);
    const std::tuple<const char*, const char*, const char*> rows[] = {
        {"ROW 1", "174 kg", "row 1"}, {"ROW 2", "0 kg", "stretcher"}, {"ROW 3", "35 kg", "row 2"}};
    for (const auto& [label, value, hint] : rows) {
        const FmsItem* row = fmsItemNamed(aw139, label);
        ASSERT_TRUE(row) << label;
        EXPECT_EQ(row->value, value) << label;
        EXPECT_EQ(row->hint, hint) << label;
    }
    EXPECT_FALSE(fmsItemNamed(aw139, "ROW 4"));
    EXPECT_EQ(fmsValueOf(aw139, "STR F/A (stretcher)"), "70 kg");
    EXPECT_EQ(fmsValueOf(aw139, "PILOTS"), "157 kg");
    EXPECT_EQ(fmsValueOf(aw139, "BOW / basic CG"), "3604 kg  5.431 m");
    EXPECT_EQ(fmsValueOf(aw139, "Fuel gauge"), "480 kg");
    EXPECT_EQ(fmsValueOf(aw139, "Gross weight"), "4557 kg");
    EXPECT_FALSE(fmsItemNamed(aw139, "Gross weight")->highlight);
}

TEST(FmsLoadsheet, WithoutAComputableLoadsheetEveryWeightIsADash)
{
    FmsLoadsheetFixture f;
    // The duty's helicopter carries no mass-and-balance data, so the sheet has no definition.
    f.put("helicopter", "bare", {{"model", "AW139"}});
    f.put("duty", "duty-1", {{"helicopterId", "bare"}});
    const FmsSetup s = f.pages("AW139", f.leg1);
    ASSERT_EQ(s.sections.size(), 4);
    EXPECT_FALSE(s.massBalance);
    for (const char* label : {"BOW / basic CG", "STR F/A (stretcher)", "PILOTS", "Baggage", "Gross weight"})
        EXPECT_EQ(fmsValueOf(s, label), std::nullopt) << label;
    EXPECT_FALSE(fmsItemNamed(s, "ROW 1"));
    EXPECT_FALSE(fmsItemNamed(s, "Gross weight")->highlight);
    // The fuel falls back to the leg's own F.O.B.
    EXPECT_EQ(fmsValueOf(s, "Fuel gauge"), "500 kg");

    // A leg without a F.O.B. leaves the fuel to the crew; its origin has no METAR entry, so
    // the record's first one is read.
    const FmsSetup second = f.pages("AW139", f.leg2);
    EXPECT_FALSE(second.massBalance);
    EXPECT_EQ(fmsValueOf(second, "Fuel gauge"), std::nullopt);
    EXPECT_EQ(fmsValueOf(second, "Wind"), "270/10 kt");
    EXPECT_EQ(fmsValueOf(second, "Origin"), "BZ");

    // Without a leg only the position is known.
    const FmsSetup none = FmsLoadsheet::build(f.store, std::nullopt, std::nullopt, std::nullopt, nullptr, f.now);
    EXPECT_EQ(none.kind, FmsKind::other);
    ASSERT_EQ(none.sections.size(), 1);
    for (const FmsItem& item : none.sections[0].items) EXPECT_EQ(item.value, std::nullopt) << item.label.toStdString();

    // Before the duty's first leg its weather record still gives the wind, OAT and QNH.
    const FmsSetup noLeg = FmsLoadsheet::build(f.store, std::nullopt, Lookups::helicopter(f.store, "bare"), std::nullopt,
                                               f.store.get("meteo-1"), f.now);
    EXPECT_EQ(fmsValueOf(noLeg, "Origin"), std::nullopt);
    EXPECT_EQ(fmsValueOf(noLeg, "Wind"), "270/10 kt");
    EXPECT_EQ(fmsItemNamed(noLeg, "Wind")->hint, "METAR LIRF");
    EXPECT_EQ(fmsValueOf(noLeg, "QNH"), "1015 hPa");
}
