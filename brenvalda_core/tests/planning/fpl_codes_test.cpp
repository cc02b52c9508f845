/*
 * Pins down the text handling behind flight plan fields: the code tables, the splitting and
 * joining of code strings, and the reading and rewriting of Item 18, with a check of the METAR
 * reader alongside. The functions under test take text and hand back new text, lists or a parsed
 * value, so the cases share no state and can run in any order. The tables are passed to split(),
 * join() and splitPrefixed(), which is why their sizes and a few positions are tested first.
 */
#include "planning/fpl_codes.h"
#include "planning/metar.h"

#include <gtest/gtest.h>

using namespace FplCodes;

TEST(FplCodesTables, SizesAndOrder)
{
    EXPECT_EQ(flightRuleCodes().size(), 4);
    EXPECT_EQ(flightTypeCodes().size(), 5);
    EXPECT_EQ(wakeCodes().size(), 4);
    EXPECT_EQ(equipmentCodes().size(), 37);
    EXPECT_EQ(surveillanceCodes().size(), 18);
    EXPECT_EQ(speedUnitCodes().size(), 3);
    EXPECT_EQ(levelUnitCodes().size(), 5);
    EXPECT_EQ(emergencyRadioCodes().size(), 3);
    EXPECT_EQ(survivalCodes().size(), 4);
    EXPECT_EQ(jacketCodes().size(), 4);
    EXPECT_EQ(item18Indicators().size(), 26);
    EXPECT_EQ(stsCodes().size(), 15);
    EXPECT_EQ(perCodes().size(), 6);
    EXPECT_EQ(pbnCodes().size(), 24);
    // Order counts as well as size: join() further down gives NSA because N stands ahead of S in
    // this table.
    EXPECT_EQ(equipmentCodes()[0].code, "N");
    EXPECT_EQ(equipmentCodes()[1].code, "S");
    EXPECT_EQ(item18Indicators()[9].code, "DOF");
    EXPECT_EQ(stsCodes().last().code, "ONE ENG INOP");
}

TEST(FplCodesSplit, PrefersKnownPairs)
{
    // A known two-character code wins over a single letter, so E2 and J1 stay whole while the
    // letters around them come out one by one.
    EXPECT_EQ(split("SDE2FGHIJ1RY", equipmentCodes()),
              (QStringList{"S", "D", "E2", "F", "G", "H", "I", "J1", "R", "Y"}));
    // Case, spaces and hyphens do not matter to the result.
    EXPECT_EQ(split("s d-e1", equipmentCodes()), (QStringList{"S", "D", "E1"}));
    EXPECT_EQ(split("SB2", surveillanceCodes()), (QStringList{"S", "B2"}));
    EXPECT_EQ(split("EB1", surveillanceCodes()), (QStringList{"E", "B1"}));
    EXPECT_EQ(split("Q", equipmentCodes()), (QStringList{"Q"}));
    EXPECT_TRUE(split("", equipmentCodes()).isEmpty());
}

TEST(FplCodesSplit, EquipmentAndPrefixes)
{
    EXPECT_EQ(splitEquipment("SDFGY/S"), std::make_pair(QString("SDFGY"), QString("S")));
    EXPECT_EQ(splitEquipment("S"), std::make_pair(QString("S"), QString()));
    // The first slash divides the text and both halves are trimmed. A later slash stays inside the
    // second half, here as "E / X".
    EXPECT_EQ(splitEquipment(" SDG / E / X "), std::make_pair(QString("SDG"), QString("E / X")));

    // The pair holds the number first and the unit second. VFR is a complete level without a
    // number, so the first half is empty.
    EXPECT_EQ(splitPrefixed("vfr", levelUnitCodes()), std::make_pair(QString(), QString("VFR")));
    EXPECT_EQ(splitPrefixed("A045", levelUnitCodes()), std::make_pair(QString("045"), QString("A")));
    EXPECT_EQ(splitPrefixed("  n0140 ", speedUnitCodes()), std::make_pair(QString("0140"), QString("N")));
    // With no known unit in front, the whole text stays in the number half, so nothing that was
    // typed is lost.
    EXPECT_EQ(splitPrefixed("X12", speedUnitCodes()), std::make_pair(QString("X12"), QString()));
    EXPECT_EQ(splitPrefixed("", speedUnitCodes()), std::make_pair(QString(), QString()));
}

TEST(FplCodesJoin, FirstCodeThenOrder)
{
    // Naming a first code changes the order of the rest too: S leads and the others follow by
    // letter, giving SAN, while the plain table order below gives NSA.
    EXPECT_EQ(join({"S", "N", "A"}, equipmentCodes(), QString("S")), "SAN");
    EXPECT_EQ(join({"S", "N", "A"}, equipmentCodes()), "NSA");
    EXPECT_EQ(join({"S", "A", "Q"}, equipmentCodes()), "SAQ");
    EXPECT_EQ(join({"Z2", "S", "Q"}, equipmentCodes()), "SQZ2");
    // The first code is not added when it is absent from the list. N and A still come out by
    // letter, as AN.
    EXPECT_EQ(join({"N", "A"}, equipmentCodes(), QString("S")), "AN");
}

TEST(FplCodesItem18, SplitFindsIndicatorsOnly)
{
    // Text ahead of the first indicator belongs to no pair, so three pairs come back. A value runs
    // up to the next indicator and may contain spaces.
    const auto pairs = splitItem18("free text DOF/240314 REG/IABCD RMK/HEMS FLIGHT");
    ASSERT_EQ(pairs.size(), 3);
    EXPECT_EQ(pairs[0].indicator, "DOF");
    EXPECT_EQ(pairs[0].text, "240314");
    EXPECT_EQ(pairs[1].text, "IABCD");
    EXPECT_EQ(pairs[2].indicator, "RMK");
    EXPECT_EQ(pairs[2].text, "HEMS FLIGHT");

    // ALTN follows a slash here and not a space, so it stays part of the remark and opens no pair
    // of its own.
    const auto remark = splitItem18("RMK/ALTN/LIRF");
    ASSERT_EQ(remark.size(), 1);
    EXPECT_EQ(remark[0].text, "ALTN/LIRF");
    EXPECT_TRUE(splitItem18("dof/240314").isEmpty());
    EXPECT_EQ(splitItem18("DOF/ REG/X")[0].text, "");
    EXPECT_EQ(item18Text("DOF/240314 RMK/X", "RMK"), "X");
    // A missing indicator reads as empty text, the same as one that is present without a value.
    EXPECT_EQ(item18Text("DOF/240314", "RMK"), "");
}

TEST(FplCodesItem18, SetKeepsIcaoOrder)
{
    struct Case {
        const char* text;
        const char* indicator;
        const char* value;
        const char* expected;
    };
    // An empty value removes the indicator, and repeated ones collapse into a single entry. Free
    // text stays in front, values are trimmed, and an unknown indicator such as XYZ goes ahead of
    // the known ones. An indicator that is already there without a value, like "DOF/", is kept.
    const Case cases[] = {
        {"DOF/240314 RMK/X", "PBN", "A1B2", "PBN/A1B2 DOF/240314 RMK/X"},
        {"STS/HOSP DOF/240314", "STS", "", "DOF/240314"},
        {"note DOF/240314", "RMK", "X", "note DOF/240314 RMK/X"},
        {"", "PER", " H ", "PER/H"},
        {"STS/HOSP DOF/240314 STS/SAR", "STS", "MEDEVAC", "STS/MEDEVAC DOF/240314"},
        {"DOF/240314 RMK/OLD", "RMK", "NEW", "DOF/240314 RMK/NEW"},
        {"DOF/240314", "XYZ", "1", "XYZ/1 DOF/240314"},
        {"DOF/ RMK/X", "REG", "IABCD", "DOF/ REG/IABCD RMK/X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setItem18(c.text, c.indicator, c.value), QString(c.expected)) << c.text << " + " << c.indicator;
}

// Pasted text can carry half of a surrogate pair; the indicators around it must still count.
TEST(FplCodesItem18, AnUnpairedSurrogateIsReplacedAndTheIndicatorsStillRead)
{
    const QString high(QChar(0xD83D));
    const QString low(QChar(0xDE81));
    const QString pair = high + low; // a whole character, kept as it is
    struct Case {
        const char* name;
        QString text;
        QString kept;
    } cases[] = {
        {"a lone high half in the free text", "note" + high + " DOF/240314 RMK/X", "note\uFFFD"},
        {"a lone low half in a remark", "DOF/240314 RMK/X" + low, "X\uFFFD"},
        {"a lone high half at the very end", "DOF/240314 RMK/X" + high, "X\uFFFD"},
        {"a whole pair", "DOF/240314 RMK/X" + pair, "X" + pair},
    };
    for (const Case& c : cases) {
        // DOF is read in each case, whether the broken half stands before it or after it.
        EXPECT_EQ(item18Text(c.text, "DOF"), "240314") << c.name;
        const QString set = setItem18(c.text, "DOF", "240315");
        EXPECT_EQ(set.count("DOF/"), 1) << c.name << ": replaced, not added again";
        EXPECT_EQ(item18Text(set, "DOF"), "240315") << c.name;
        EXPECT_TRUE(set.contains(c.kept)) << c.name;
        EXPECT_EQ(setItem18(set, "DOF", "240315"), set) << c.name << ": setting it again changes nothing";
    }
    // The value being set is cleaned as well, not just the text it is put into.
    EXPECT_EQ(item18Text(setItem18("DOF/240314", "RMK", "A" + high), "RMK"), "A" + QString(QChar::ReplacementCharacter));
}

TEST(MetarParse, ReadsStationWindTemperatureQnh)
{
    struct Case {
        const char* raw;
        const char* station;
        std::optional<QString> wind;
        std::optional<int> temp;
        std::optional<int> qnh;
    };
    // The first wind group wins (27005KT over 18010KT) but the last QNH does (Q1003 over Q1001).
    // Wind in MPS and pressure in the A form are left unset, not converted. M00 must give a
    // temperature of 0, which differs from no temperature at all. VCSH in first place is taken as
    // the station, while SPECI and AUTO are skipped.
    const Case cases[] = {
        {"METAR LIRF 141250Z 27015G25KT 9999 FEW030 18/09 Q1015 NOSIG", "LIRF", "270/15 G25 kt", 18, 1015},
        {"LIRA 141250Z AUTO VRB02KT CAVOK M03/M07 Q1030", "LIRA", "VRB/2 kt", -3, 1030},
        {"SPECI AUTO 141250Z 18008MPS", "", std::nullopt, std::nullopt, std::nullopt},
        {"LIMC 00000KT 12/ Q1001 Q1003", "LIMC", "000/0 kt", 12, 1003},
        {"LIMC 27005KT 18010KT M00/M01 A2992", "LIMC", "270/5 kt", 0, std::nullopt},
        {"VCSH 09005KT", "VCSH", "090/5 kt", std::nullopt, std::nullopt},
        {"LIRF 141250Z 270100G120KT", "LIRF", "270/100 G120 kt", std::nullopt, std::nullopt},
        {"   ", "", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const Metar m = Metar::parse(c.raw);
        EXPECT_EQ(m.station, c.station) << c.raw;
        EXPECT_EQ(m.wind, c.wind) << c.raw;
        EXPECT_EQ(m.temperature, c.temp) << c.raw;
        EXPECT_EQ(m.qnh, c.qnh) << c.raw;
    }
}

TEST(FplCodesPickerCases, SplitJoinAndItem18AsThePickersUseThem)
{
    // A small table of its own shows that the order comes from the list passed in: S, D, G follow
    // it, and X, which is not in it, goes last.
    const QList<FplCode> letters{{"S", "Standard"}, {"D", "DME"}, {"F", "ADF"}, {"G", "GNSS"}};
    EXPECT_EQ(split("s-d f,g", letters), (QStringList{"S", "D", "F", "G"}));
    EXPECT_EQ(join({"G", "S", "X", "D"}, letters), "SDGX");
    EXPECT_EQ(splitPrefixed("0140", levelUnitCodes()), std::make_pair(QString("0140"), QString()));
    EXPECT_EQ(splitPrefixed(" f085", levelUnitCodes()), std::make_pair(QString("085"), QString("F")));
    EXPECT_EQ(setItem18("DOF/240314 RMK/TEST", "STS", "HOSP"), "STS/HOSP DOF/240314 RMK/TEST");
    EXPECT_EQ(setItem18("STS/HOSP PER/H DOF/240314", "PER", ""), "STS/HOSP DOF/240314");
    EXPECT_EQ(item18Text("STS/ONE ENG INOP DOF/240314", "STS"), "ONE ENG INOP");
}
