/*
 * Checks the values and texts around a fuel uplift: time labels, mass and fuel on board, the
 * fields of a new record, the loadsheet strip, the ring layout and the tank dialogs.
 * FuelUpliftValues fills in what was not typed from the uplift itself and from an earlier one of
 * the same helicopter, and the text helpers print such results. TankTexts and TankRecords work on
 * a tank level and on typed strings. The tests pass a fixed now, so a label such as "today" does
 * not depend on the day they run. Putting an existing id again adds to the stored record, which is
 * how a case is changed step by step.
 */
#include "support/entity_fixture.h"
#include "flight/fuel_radial_geometry.h"
#include "flight/fuel_uplift_values.h"
#include "flight/tank_texts.h"
#include "mb/sample_mb_definition.h"
#include "model/lookups.h"
#include "model/person.h"
#include "util/dates.h"

#include <gtest/gtest.h>

namespace {

// The time is a wall-clock time in localZone(); fuelValuesAt turns it into the UTC text with
// milliseconds that the records hold.
QDateTime fuelValuesLocal(int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min), localZone()); }
QString fuelValuesAt(const QDateTime& t) { return t.toUTC().toString(Qt::ISODateWithMs); }

// Teo's home base is b2, where h2 stands, while h1 comes first by order. A default chosen by home
// base therefore differs from one chosen by order.
struct FuelValuesFixture : EntityFixture {
    QDateTime now = fuelValuesLocal(2024, 5, 10, 12, 0);
    FuelValuesFixture()
    {
        put("base", "b1", {{"name", "Pralto"}});
        put("base", "b2", {{"name", "Valle"}});
        put("helicopter", "h1", {{"registration", "I-AAAA"}, {"baseId", "b1"}, {"order", 1}});
        put("helicopter", "h2", {{"registration", "I-BBBB"}, {"baseId", "b2"}, {"order", 2}});
        put("user", "u-teo", {{"firstName", "Teo"}, {"lastName", "Galli"}, {"roles", JsonArray{"technician"}}, {"homeBaseId", "b2"}});
    }
    FuelUplift uplift(const char* id) { return FuelUplift(*store.get(QString::fromLatin1(id))); }
    Person teo() { return Person(*store.get("u-teo")); }
};

} // namespace

TEST(FuelUpliftValuesTest, TimeLabelsAreTodayOrTheDateInLocalTime)
{
    FuelValuesFixture f;
    f.put("fuel", "today", {{"at", toJson(fuelValuesAt(fuelValuesLocal(2024, 5, 10, 7, 5)))}});
    // 5 March has to come out as 05/03/2024, day before month.
    f.put("fuel", "march", {{"at", toJson(fuelValuesAt(fuelValuesLocal(2024, 3, 5, 7, 5)))}});
    // Late in the local evening is already the next day in UTC terms for nobody: still yesterday here.
    f.put("fuel", "late", {{"at", toJson(fuelValuesAt(fuelValuesLocal(2024, 5, 9, 23, 50)))}});
    // A time that cannot be read gives an empty label, not an error.
    f.put("fuel", "broken", {{"at", "soon"}});
    EXPECT_EQ(FuelUpliftTexts::fuelTime(f.uplift("today"), f.now), "today 07:05");
    EXPECT_EQ(FuelUpliftTexts::fuelTime(f.uplift("march"), f.now), "05/03/2024 07:05");
    EXPECT_EQ(FuelUpliftTexts::fuelTime(f.uplift("late"), f.now), "09/05/2024 23:50");
    EXPECT_EQ(FuelUpliftTexts::fuelTime(f.uplift("broken"), f.now), "");
}

TEST(FuelUpliftValuesTest, MassAndFuelOnBoardAreWorkedOutUntilTyped)
{
    FuelValuesFixture f;
    const QString morning = fuelValuesAt(fuelValuesLocal(2024, 5, 10, 7, 0));
    const QString noon = fuelValuesAt(fuelValuesLocal(2024, 5, 10, 11, 0));
    f.put("fuel", "early", {{"helicopterId", "h1"}, {"at", toJson(morning)}, {"fobAfter", 900}});
    // No density is given, so 0.8 kg per litre applies: 1234 L are 987.2 kg.
    f.put("fuel", "now", {{"helicopterId", "h1"}, {"at", toJson(noon)}, {"liters", 1234}});
    FuelUpliftValues v = FuelUpliftValues::of(f.store, f.uplift("now"), f.now);
    ASSERT_TRUE(v.kg);
    EXPECT_NEAR(*v.kg, 987.2, 1e-9);
    EXPECT_EQ(FuelUpliftValues::kgText(v.kg), "987.2");
    // The 900 kg left after the earlier uplift become the fuel before this one, as none was typed.
    // Fuel after is then 900 + 987.2 = 1887.2 kg, and both are marked automatic.
    EXPECT_EQ(v.earlierKg, 900);
    EXPECT_TRUE(v.beforeAutomatic);
    EXPECT_FALSE(v.earlierSource.isEmpty());
    EXPECT_TRUE(v.afterAutomatic);
    EXPECT_NEAR(*v.after, 1887.2, 1e-9);

    // Typed values win; the computed fuel after follows the typed fuel before.
    f.put("fuel", "now", {{"fobBefore", 500}});
    // The litres are still in the record, so the fuel after becomes 500 + 987.2 = 1487.2 kg and is
    // printed as 1487.
    v = FuelUpliftValues::of(f.store, f.uplift("now"), f.now);
    EXPECT_FALSE(v.beforeAutomatic);
    EXPECT_EQ(FuelUpliftTexts::wholeKg(*v.after), "1487");
    // A typed fuel after replaces after but not computedAfter, so the typed 1600 can still be
    // compared with the worked-out 1487.2.
    f.put("fuel", "now", {{"fobAfter", 1600}});
    v = FuelUpliftValues::of(f.store, f.uplift("now"), f.now);
    EXPECT_FALSE(v.afterAutomatic);
    EXPECT_EQ(*v.after, 1600);
    EXPECT_NEAR(*v.computedAfter, 1487.2, 1e-9);

    // The uplift is never its own earlier fuel, nor is one less than a second before it.
    FuelValuesFixture g;
    const QDateTime t = fuelValuesLocal(2024, 5, 10, 9, 0);
    g.put("fuel", "self", {{"helicopterId", "h1"}, {"at", toJson(fuelValuesAt(t))}, {"fobAfter", 1200}});
    g.put("fuel", "twin", {{"helicopterId", "h1"}, {"at", toJson(fuelValuesAt(t.addMSecs(-500)))}, {"fobAfter", 1100}});
    v = FuelUpliftValues::of(g.store, g.uplift("self"), g.now);
    EXPECT_EQ(v.earlierKg, std::nullopt);
    // With no earlier uplift and nothing typed, the fuel before stays empty instead of becoming 0.
    // The typed fuel after does not depend on it.
    EXPECT_EQ(v.before, std::nullopt);
    EXPECT_EQ(v.after, 1200);
}

TEST(FuelUpliftValuesTest, TheHelicopterAndBaseOfANewUplift)
{
    FuelValuesFixture f;
    // Without a duty or an uplift of one's own: the first helicopter at the home base.
    EXPECT_EQ(FuelUpliftRecord::defaultHelicopter(f.store, f.teo(), std::nullopt, f.now), "h2");
    // One's own newest uplift wins over the home base; others' uplifts do not count.
    f.put("fuel", "mine", {{"helicopterId", "h1"}, {"recordedBy", "u-teo"}, {"at", "2024-05-01T08:00:00.000Z"}});
    // This uplift is a day newer than Teo's, so taking simply the newest one would give h2.
    f.put("fuel", "other", {{"helicopterId", "h2"}, {"recordedBy", "u-pia"}, {"at", "2024-05-02T08:00:00.000Z"}});
    EXPECT_EQ(FuelUpliftRecord::defaultHelicopter(f.store, f.teo(), std::nullopt, f.now), "h1");
    // The duty's helicopter wins over everything.
    EXPECT_EQ(FuelUpliftRecord::defaultHelicopter(f.store, f.teo(), QString("h2"), f.now), "h2");
    // Without a home base: the first helicopter of all.
    FuelValuesFixture g;
    g.put("user", "u-teo", {{"homeBaseId", ""}});
    EXPECT_EQ(FuelUpliftRecord::defaultHelicopter(g.store, g.teo(), std::nullopt, g.now), "h1");

    // Teo's home base is b2, so a baseId of b1 can only have come from h1.
    const FieldChanges fields = FuelUpliftRecord::newFields(f.store, f.teo(), QString("h1"), f.now);
    EXPECT_EQ(*fields.find(u"baseId"), Json("b1")) << "the helicopter's base";
    EXPECT_EQ(*fields.find(u"recordedBy"), Json("u-teo"));
    EXPECT_EQ(*fields.find(u"at"), toJson(fuelValuesAt(f.now)));
    f.put("helicopter", "h3", {{"registration", "I-CCCC"}});
    EXPECT_EQ(*FuelUpliftRecord::newFields(f.store, f.teo(), QString("h3"), f.now).find(u"baseId"), Json("b2"))
        << "a helicopter without a base takes the recorder's home base";
    EXPECT_EQ(*FuelUpliftRecord::newFields(f.store, f.teo(), std::nullopt, f.now).find(u"helicopterId"), Json(""));
}

TEST(FuelUpliftValuesTest, TypedNumbersSampleValuesAndChosenTimes)
{
    FuelValuesFixture f;
    f.put("fuel", "u", {{"liters", 500}});
    const FieldChanges sample = FuelUpliftRecord::sampleFields(f.uplift("u"));
    // Litres were already entered, so the sample leaves that key out and applying it cannot
    // overwrite them.
    EXPECT_EQ(sample.find(u"liters"), nullptr);
    EXPECT_EQ(*sample.find(u"density"), Json(0.8));
    EXPECT_EQ(*sample.find(u"fobAfter"), Json(1500));
    EXPECT_EQ(*sample.find(u"notes"), Json("[Sample] Fuel uplift"));

    // The 17 seconds show that both functions return whole minutes. withDay keeps the time 07:35,
    // withTime keeps the day.
    const QDateTime at = fuelValuesLocal(2024, 5, 10, 7, 35).addSecs(17);
    EXPECT_EQ(FuelUpliftRecord::withDay(at, QDate(2024, 5, 8)), fuelValuesAt(fuelValuesLocal(2024, 5, 8, 7, 35)));
    EXPECT_EQ(FuelUpliftRecord::withTime(at, QTime(18, 5)), fuelValuesAt(fuelValuesLocal(2024, 5, 10, 18, 5)));
}

TEST(FuelUpliftValuesTest, TheLoadsheetStripSaysWhereTheFuelComesFrom)
{
    FuelValuesFixture f;
    // After the store come the helicopter, the uplift the fuel was taken from, the F.O.B. as text,
    // and now. Without a helicopter the text cannot name a registration.
    EXPECT_EQ(FuelSuggestionText::of(f.store, std::nullopt, std::nullopt, "", f.now).text,
              "No fuel uplift recorded for this helicopter yet.");
    EXPECT_EQ(FuelSuggestionText::of(f.store, QString("h1"), std::nullopt, "", f.now).text, "No fuel uplift recorded for I-AAAA yet.");
    // This uplift has neither litres, mass nor fuel on board, so the strip can give only its time
    // and point to the photo.
    f.put("fuel", "bare", {{"helicopterId", "h1"}, {"at", toJson(fuelValuesAt(fuelValuesLocal(2024, 5, 10, 7, 5)))}});
    FuelSuggestion s = FuelSuggestionText::of(f.store, QString("h1"), std::nullopt, "", f.now);
    EXPECT_EQ(s.text, "Last fuel uplift I-AAAA: today 07:05 - values only on the photo");
    ASSERT_TRUE(s.shown);
    // Newer than "bare", so the strip moves on to it. Both masses are printed in whole kilograms:
    // 1500.4 as 1500, and 1234 L at 0.8 as 987.
    f.put("fuel", "full", {{"helicopterId", "h1"}, {"at", toJson(fuelValuesAt(fuelValuesLocal(2024, 5, 10, 8, 0)))},
                           {"fobAfter", 1500.4}, {"liters", 1234}, {"recordedBy", "u-teo"}});
    s = FuelSuggestionText::of(f.store, QString("h1"), std::nullopt, "", f.now);
    EXPECT_EQ(s.text, "Last fuel uplift I-AAAA: today 08:00 - 1500 kg on board, uplift 987 kg");
    EXPECT_FALSE(s.taken);
    // An uplift already taken goes before the newer "full". The F.O.B. text is quoted as passed,
    // without rounding.
    s = FuelSuggestionText::of(f.store, QString("h1"), f.uplift("bare"), "1500.4", f.now);
    EXPECT_TRUE(s.taken);
    EXPECT_EQ(s.text, "F.O.B. 1500.4 kg taken from the fuel uplift of today 07:05 (?)");
    EXPECT_EQ(s.shown->id(), "bare") << "the taken uplift's photo leads";
    // The fuel and its source are set in one group of changes, with the same kilograms in both.
    const FieldChanges choice = FuelSuggestionText::choiceFields(1500.4, "full");
    EXPECT_EQ(*choice.find(u"f.fob"), Json(1500.4));
    EXPECT_EQ(*choice.find(u"f.fobSource"), Json(JsonObject{{"id", "full"}, {"kg", 1500.4}}));
}

TEST(FuelRadialGeometryTest, RingsRadiiAreaAndFit)
{
    // Each item takes 116 along its ring, and the smallest radius is 160: 8 items would need only
    // 147.7 and stay at 160, 12 need 221.5. At 13 items there are two rings, the outer one 96
    // further out; 20 items put 10 on each, with radii 184.6 and 280.6. The area reaches 88 beyond
    // the outermost ring, so a radius of 160 gives 2 * 248 = 496.
    struct Case {
        int count;
        double r1;
        std::optional<double> r2;
        double width, height;
    } cases[] = {
        {1, 160, std::nullopt, 496, 496},
        {8, 160, std::nullopt, 496, 496},
        {12, 12 * 116 / (2 * M_PI), std::nullopt, 2 * (12 * 116 / (2 * M_PI) + 88), 2 * (12 * 116 / (2 * M_PI) + 88)},
        {13, 160, 256, 2 * (256 + 88), 2 * (256 + 88)},
        {20, 10 * 116 / (2 * M_PI), 10 * 116 / (2 * M_PI) + 96, 2 * 368.6, 2 * 368.6},
    };
    for (const Case& c : cases) {
        // Puts the count into failure messages, since the checks below do not print it themselves.
        SCOPED_TRACE(c.count);
        const FuelRadialGeometry g = FuelRadialGeometry::of(c.count);
        EXPECT_NEAR(g.radii[0], c.r1, 0.05);
        EXPECT_EQ(g.radii.size(), c.r2 ? 2 : 1);
        if (c.r2) {
            EXPECT_NEAR(g.radii[1], *c.r2, 0.05);
        }
        EXPECT_NEAR(g.area.width(), c.width, 0.2);
        EXPECT_NEAR(g.area.height(), c.height, 0.2);
        // The first straight above the centre; with two rings the odd ones outside.
        EXPECT_NEAR(g.at(0).x(), g.centre.x(), 1e-9);
        // y grows downwards, so a point above the centre has the smaller y.
        EXPECT_NEAR(g.at(0).y(), g.centre.y() - c.r1, 1e-9);
        if (c.count > 1) {
            // The second item lies on the outer ring if there is one, otherwise on the same ring
            // as the first.
            const QPointF d = g.at(1) - g.centre;
            EXPECT_NEAR(std::hypot(d.x(), d.y()), c.r2.value_or(c.r1), 1e-9);
            EXPECT_GT(d.x(), 0) << "clockwise";
        }
    }
    // A big viewport never enlarges: centred across, at most 8 from the top.
    FuelRadialFit fit = FuelRadialFit::of(QSizeF(1200, 1000), QSizeF(496, 496));
    EXPECT_EQ(fit.scale, 1);
    // Across, (1200 - 496) / 2 gives 352. Downwards the same sum would give 252, which is cut to
    // 8.
    EXPECT_EQ(fit.offset, QPointF(352, 8));
    // Here the height is the tighter side. The factor 0.98 leaves a margin: the area shrinks to
    // 294, so the offsets are 53 across and 3 down, below the limit of 8.
    fit = FuelRadialFit::of(QSizeF(400, 300), QSizeF(496, 496));
    EXPECT_NEAR(fit.scale, 0.98 * 300 / 496, 1e-9);
    EXPECT_NEAR(fit.offset.x(), (400 - 496 * fit.scale) / 2, 1e-9);
    EXPECT_NEAR(fit.offset.y(), (300 - 496 * fit.scale) / 2, 1e-9);
}

TEST(FuelRadialGeometryTest, TheLevelOfARingComesFromTheFuelArmTable)
{
    EntityFixture f;
    MbDefinition mb = sampleMbDefinition();
    // The rows are not sorted by fuel. The capacity is the largest mass, 1800, and not that of the
    // last row.
    mb.fuelArmTable = {{1800, 3.4}, {0, 3.3}, {900, 3.35}};
    f.put("helicopter", "h1", {{"registration", "I-AAAA"}, {"configs", JsonArray{JsonObject{{"id", "c1"}, {"name", "Std"}, {"mb", mb.toJson()}}}}});
    f.put("helicopter", "h2", {{"registration", "I-BBBB"}});
    const auto cap = FuelRadial::capacity(f.store, *Lookups::helicopter(f.store, QString("h1")));
    ASSERT_TRUE(cap);
    EXPECT_EQ(*cap, 1800);
    // h2 has no configuration, so there is no table to take a capacity from.
    EXPECT_EQ(FuelRadial::capacity(f.store, *Lookups::helicopter(f.store, QString("h2"))), std::nullopt);
    struct Case {
        double left;
        FuelLevelBand band;
    } cases[] = {{900, FuelLevelBand::good}, {700, FuelLevelBand::middle}, {500, FuelLevelBand::low}, {2500, FuelLevelBand::good}};
    // As shares of 1800 kg, 900 is 0.5, 700 about 0.39 and 500 about 0.28. More fuel than the
    // capacity, as with 2500, still counts as good.
    for (const Case& c : cases) EXPECT_EQ(FuelRadial::band(FuelRadial::level(c.left, cap)), c.band) << c.left;
    EXPECT_DOUBLE_EQ(*FuelRadial::level(900, cap), 0.5);
    // An unknown capacity must not look like an empty tank: without a share the band is unknown,
    // not low.
    EXPECT_EQ(FuelRadial::band(FuelRadial::level(900, std::nullopt)), FuelLevelBand::unknown);
    // A capacity of 0 is treated as missing, so there is no division by it.
    EXPECT_EQ(FuelRadial::level(900, 0.0), std::nullopt);
}

// What fits is never asked about: a delivery that fills the tank to the litre and a reading of
// its whole capacity pass, one litre more is the question.
TEST(TankTextsTest, ATankFilledExactlyFitsAndOneLitreMoreDoesNot)
{
    // The narrow no-break space that groups thousands. Spelled by its code, it cannot be confused
    // with a plain blank in the expected texts.
    const QString nb = QString(QChar(0x202F));
    EntityFixture f;
    f.put("fuelTank", "t1", {{"name", "Main"}, {"baseId", "b1"}, {"capacity", 10000}});
    f.put("tankLog", "r1", {{"tankId", "t1"}, {"kind", "reading"}, {"liters", 2000}, {"at", "2024-05-10T06:00:00.000Z"}});
    const TankLevel level = FuelTankLookups::tankLevel(f.store, *FuelTankLookups::fuelTank(f.store, QStringLiteral("t1")));
    // The tank holds 10000 L and has 2000 L in it. A delivery is measured against the 8000 L still
    // free, a reading against the whole capacity, because it replaces the level instead of adding
    // to it.
    const struct {
        TankLogKind kind;
        double liters;
        std::optional<QString> asked;
    } cases[] = {
        {TankLogKind::delivery, 8000, std::nullopt},
        {TankLogKind::delivery, 8001, "The tank holds 10" + nb + "000 L and has about 2" + nb + "000 L in it: 8" + nb + "000 L fit, not 8" + nb + "001 L."},
        {TankLogKind::reading, 10000, std::nullopt},
        {TankLogKind::reading, 10001, "The tank holds 10" + nb + "000 L, less than the 10" + nb + "001 L read."},
    };
    for (const auto& c : cases) EXPECT_EQ(TankTexts::overCapacity(level, c.kind, c.liters), c.asked) << c.liters;
}

TEST(TankTextsTest, LitresLevelsAndWhatTheDialogsWrite)
{
    const QString nb = QString(QChar(0x202F));
    // Values are rounded to whole litres before grouping. The minus sign is not counted as a
    // digit, so -350 gets no separator and -1000 gets one.
    struct Case {
        double value;
        QString text;
    } cases[] = {{12345.6, "12" + nb + "346"}, {999, "999"}, {0.4, "0"}, {-350, "-350"}, {1234567, "1" + nb + "234" + nb + "567"},
                 {-1000, "-1" + nb + "000"}};
    for (const Case& c : cases) EXPECT_EQ(TankTexts::liters(c.value), c.text) << c.value;

    EntityFixture f;
    f.put("fuelTank", "t1", {{"name", "Main"}, {"baseId", "b1"}, {"capacity", 10000}});
    // A capacity of 0 counts as unknown: the line shows only the litres, and 300 L are not called
    // low.
    f.put("fuelTank", "t0", {{"name", "Zero"}, {"baseId", "b1"}, {"capacity", 0}});
    f.put("tankLog", "r1", {{"tankId", "t1"}, {"kind", "reading"}, {"liters", 2000}, {"at", "2024-05-10T06:00:00.000Z"}});
    f.put("tankLog", "r0", {{"tankId", "t0"}, {"kind", "reading"}, {"liters", 300}, {"at", "2024-05-10T06:00:00.000Z"}});
    // The level is looked up anew at each call, so the delivery and the uplift put further down
    // are included.
    const auto level = [&](const char* id) { return FuelTankLookups::tankLevel(f.store, *FuelTankLookups::fuelTank(f.store, QString(id))); };
    EXPECT_EQ(TankTexts::levelLine(level("t1")), "2" + nb + "000 / 10" + nb + "000 L · 20%");
    // 20% lies below the 25% that applies when the tank sets no lowPercent.
    EXPECT_TRUE(level("t1").low());
    EXPECT_EQ(TankTexts::levelLine(level("t0")), "300 L");
    EXPECT_FALSE(level("t0").low());
    f.put("tankLog", "d1", {{"tankId", "t1"}, {"kind", "delivery"}, {"liters", 500}, {"at", "2024-05-10T07:00:00.000Z"}});
    // Without a density, 0.8 applies: 96 kg are 120 L, and the level becomes 2000 + 500 - 120 =
    // 2380.
    f.put("fuel", "u1", {{"tankId", "t1"}, {"kg", 96}, {"at", "2024-05-10T08:00:00.000Z"}});
    const TankLevel later = level("t1");
    EXPECT_EQ(*later.liters, 2380);
    // The labels are in local time, two hours ahead of UTC on this day: the reading at 06:00 UTC
    // shows as 08:00, the uplift at 08:00 UTC as 10:00.
    const QDateTime now = QDateTime(QDate(2024, 5, 10), QTime(12, 0), localZone());
    EXPECT_EQ(TankTexts::estimateHint(later, now),
              "Last reading today 08:00, then +500 L delivered, -120 L uplifted. The next reading corrects it.");
    EXPECT_EQ(TankTexts::when(*later.at, now), "today 10:00");

    // Readings as typed: a blank inside or a number below 0 writes nothing.
    EXPECT_EQ(TankRecords::logFields("t1", TankLogKind::reading, "1 234,5", "", std::nullopt, now), std::nullopt);
    EXPECT_EQ(TankRecords::logFields("t1", TankLogKind::reading, "-1", "", std::nullopt, now), std::nullopt);
    // Zero litres are accepted; only a number below 0 is refused.
    const auto zero = TankRecords::logFields("t1", TankLogKind::delivery, "0", "", QString("u-teo"), now);
    ASSERT_TRUE(zero);
    EXPECT_EQ(*zero->find(u"kind"), Json("delivery"));
    // A blank note leaves its key out, whereas a missing recorder is written as null further down.
    EXPECT_EQ(zero->find(u"note"), nullptr);
    // The decimal comma is accepted, and blanks around the note are cut.
    const auto typed = TankRecords::logFields("t1", TankLogKind::reading, "1234,5", " dipstick ", std::nullopt, now);
    EXPECT_EQ(*typed->find(u"liters"), Json(1234.5));
    EXPECT_EQ(*typed->find(u"note"), Json("dipstick"));
    EXPECT_TRUE(typed->find(u"recordedBy")->is_null());

    // The name is required, and blanks alone do not count as one, even with a valid capacity.
    EXPECT_EQ(TankRecords::tankFields({"  ", "100", "", ""}, QString("b1"), 0), std::nullopt);
    // The other texts do not stop the record: a blank or a text that is no number is stored as
    // null.
    const auto tank = TankRecords::tankFields({" Tank 2 ", "", " ", "abc"}, QString("b1"), 2);
    ASSERT_TRUE(tank);
    EXPECT_EQ(*tank->find(u"name"), Json("Tank 2"));
    EXPECT_TRUE(tank->find(u"capacity")->is_null());
    EXPECT_TRUE(tank->find(u"fuelType")->is_null());
    EXPECT_TRUE(tank->find(u"lowPercent")->is_null());
    EXPECT_EQ(*tank->find(u"order"), Json(2));
    // Without a base the key is left out, unlike the unusable values above, which become null.
    EXPECT_EQ(TankRecords::tankFields({"Tank 2", "5000", "", "30"}, std::nullopt, 0)->find(u"baseId"), nullptr);
}
