/*
 * Follows a flight plan from a helicopter's stored preset to the finished FPL message, and then to
 * the ARO office that should receive it. FplPreset fills gaps with defaults and values known from
 * the type; FlightPlanDraft::fromTasking() combines that with the route and planned departure, and
 * message() lays out the fields. Off-block time is the planned departure less the startup minutes,
 * and the flight time comes from distance and cruise speed. The office tests cover reading the
 * stored list, adding the default office and choosing by region. The default office address is
 * shared by the whole process, so a test that changes it has to put it back.
 */
#include "planning/fpl.h"
#include "planning/fpl_codes.h"
#include "planning/fpl_preset.h"

#include "model/lookups.h"
#include "model/memory_lookup.h"

#include <gtest/gtest.h>

namespace {

// One minute of latitude on the sphere of the distance helper, in nautical miles.
constexpr double kNmPerMinute = 6371000.0 * M_PI / 10800 / 1852;

// Without the last argument the helicopter has no stored values, so what a test then sees comes
// from defaults and the type.
FplHelicopter heli(const QString& registration, const QString& model, QHash<QString, QString> fpl = {})
{
    return FplHelicopter{registration, model, std::move(fpl)};
}

// The text needs its trailing Z to be read as UTC. Malformed text gives an invalid QDateTime
// instead of an error, so a typo shows up later as odd field values.
QDateTime utc(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); }

} // namespace

TEST(FplPresetOf, TypeDefaultsAndStoredValues)
{
    const FplPreset aw139 = FplPreset::of(heli("I-ABCD", "AW139"));
    EXPECT_EQ(aw139.get("rules"), "V");
    EXPECT_EQ(aw139.get("type"), "N");
    EXPECT_EQ(aw139.get("speed"), "N0140");
    EXPECT_EQ(aw139.get("level"), "VFR");
    EXPECT_EQ(aw139.get("designator"), "A139");
    EXPECT_EQ(aw139.get("wake"), "L");
    QStringList missing;
    // Rules, type, speed and level have defaults, and a known model supplies designator and wake,
    // so none of these six is reported as missing.
    for (const auto& f : FplPreset::missingFor(heli("I-ABCD", "AW139"))) missing << f.key;
    EXPECT_EQ(missing, (QStringList{"equipment", "startup", "endurance", "item18", "radio", "survival", "jackets",
                                    "dinghies", "colour", "remarks"}));
    // Without a helicopter, or with a model that has no designator, designator and wake join the
    // ten above, which makes twelve.
    EXPECT_EQ(FplPreset::missingFor(std::nullopt).size(), 12);
    EXPECT_EQ(FplPreset::missingFor(heli("I-BELL", "Bell 412")).size(), 12);
    EXPECT_EQ(FplPreset::of(std::nullopt).values.size(), 4);

    // A unit without its number counts as not filled in, so "N" and "A" fall back to the defaults.
    // Other values are trimmed but keep their case.
    const FplPreset stored = FplPreset::of(heli("I-X", "AW169", {{"speed", "N"}, {"level", "A"}, {"wake", " m "}}));
    EXPECT_EQ(stored.get("speed"), "N0140");
    EXPECT_EQ(stored.get("level"), "VFR");
    EXPECT_EQ(stored.get("wake"), "m");
    EXPECT_EQ(FplPreset::key("equipment"), "fpl.equipment");
}

TEST(FplPresetOf, DerivedValues)
{
    EXPECT_EQ(FplPreset::of(heli("I", "AW139", {{"speed", "N0120"}})).cruiseKt(), 120.0);
    // Only N with exactly four digits gives a speed in knots. K0260 is not converted, and the five
    // digits of N01200 are not cut down.
    EXPECT_EQ(FplPreset::of(heli("I", "AW139", {{"speed", "K0260"}})).cruiseKt(), std::nullopt);
    EXPECT_EQ(FplPreset::of(heli("I", "AW139", {{"speed", "N01200"}})).cruiseKt(), std::nullopt);
    EXPECT_EQ(FplPreset::of(heli("I", "AW139", {{"startup", "15"}})).startupMinutes(), 15);
    // The minutes must be a plain number that fits an int. "15 min" and the eleven-digit value
    // below give 0, which leaves the off-block time equal to the planned departure.
    EXPECT_EQ(FplPreset::of(heli("I", "AW139", {{"startup", "15 min"}})).startupMinutes(), 0);
    EXPECT_EQ(FplPreset::of(heli("I", "AW139", {{"startup", "99999999999"}})).startupMinutes(), 0);
    EXPECT_EQ(FplPreset::of(heli("I", "AW139", {{"radio", "u v e"}, {"colour", "white red"}})).item19Extra(),
              "R/U V E A/WHITE RED");
}

TEST(FplDesignator, ModelRules)
{
    // Hyphens and surrounding words do not hinder the match. When a text names two types, as in
    // "AW169/139", 139 wins over 169, so the order of the rules matters. Without a match, even for
    // empty text, the result is ZZZZ.
    const std::pair<const char*, const char*> cases[] = {
        {"Leonardo AW-139", "A139"}, {"EC-135 T2", "EC35"}, {"H145", "EC45"}, {"A109S", "A109"},
        {"Bell 412", "ZZZZ"},        {"AW169/139", "A139"}, {"AW189", "A189"}, {"", "ZZZZ"},
    };
    for (const auto& [model, designator] : cases) EXPECT_EQ(FlightPlanDraft::designatorOf(model), designator) << model;
    EXPECT_EQ(FlightPlanDraft::wakeOf("A189"), "M");
    EXPECT_EQ(FlightPlanDraft::wakeOf("A169"), "L");
    EXPECT_EQ(FlightPlanDraft::wakeOf("ZZZZ"), "L");
    // The preset gives no designator where the draft would write ZZZZ, and this is what lets
    // missingFor() ask the user for one.
    EXPECT_EQ(FplPreset::designatorOf(heli("I", "Bell 412")), std::nullopt);
}

TEST(FplPosition, IcaoNotation)
{
    EXPECT_EQ(FlightPlanDraft::position({41.5, 12.5}), "4130N01230E");
    // Minutes are rounded and a full 60 carries into the degrees: 12.999 is 12 degrees 59.94
    // minutes, which becomes 01300E and not 01260E.
    EXPECT_EQ(FlightPlanDraft::position({-0.5, 12.999}), "0030S01300E");
    // Zero counts as north and east.
    EXPECT_EQ(FlightPlanDraft::position({0, 0}), "0000N00000E");
    EXPECT_EQ(FlightPlanDraft::position({-33.99999, -70.25}), "3400S07015W");
    EXPECT_EQ(FlightPlanDraft::icaoOf(" lirf "), "LIRF");
    // Four letters alone are not enough for a code here: LFMN is turned down, as is LIR1 with its
    // digit.
    EXPECT_EQ(FlightPlanDraft::icaoOf("LFMN"), std::nullopt);
    EXPECT_EQ(FlightPlanDraft::icaoOf("LIR1"), std::nullopt);
}

TEST(FplDraft, FiftyMilesAtTheDefaultSpeed)
{
    const FplRoutePoint start{"LIRF", {41.8, 12.25}};
    // Places the destination 50 nautical miles due north. Dividing by the miles per minute gives
    // minutes of latitude, and by 60 gives degrees.
    const FplRoutePoint lira{"LIRA", {41.8 + 50 / kNmPerMinute / 60, 12.25}};
    const auto d = FlightPlanDraft::fromTasking({lira}, utc("2024-03-14T09:30:00Z"),
                                                heli("I-ABCD", "AW139", {{"startup", "15"}}), start);
    EXPECT_EQ(d.aircraftId, "IABCD");
    EXPECT_EQ(d.flightRules, "V");
    EXPECT_EQ(d.flightType, "N");
    EXPECT_EQ(d.aircraftType, "A139");
    EXPECT_EQ(d.wake, "L");
    // The preset holds no equipment, so the draft supplies S/S itself, although missingFor() still
    // lists that field.
    EXPECT_EQ(d.equipment, "S/S");
    EXPECT_EQ(d.departure, "LIRF");
    EXPECT_EQ(d.offBlockTime, "0915");
    EXPECT_EQ(d.speed, "N0140");
    EXPECT_EQ(d.level, "VFR");
    EXPECT_EQ(d.route, "DCT");
    EXPECT_EQ(d.destination, "LIRA");
    // 50 NM at 140 kt take about 21.4 minutes, rounded up to the next five. Rounding to the
    // nearest five would give 0020.
    EXPECT_EQ(d.totalEet, "0025");
    EXPECT_EQ(d.otherInfo, "DOF/240314 REG/IABCD");
    EXPECT_EQ(d.message(), "(FPL-IABCD-VN\n-A139/L-S/S\n-LIRF0915\n-N0140VFR DCT\n-LIRA0025\n-DOF/240314 REG/IABCD)");
    // The subject carries the day and the off-block time 0915, not the planned 09:30 that is
    // passed in.
    EXPECT_EQ(d.subject(utc("2024-03-14T09:30:00Z")), "FPL IABCD 140915");
}

TEST(FplDraft, PlacesWithoutCodesAndTypesWithoutDesignator)
{
    const FplRoutePoint start{"Base Nord", {45.5, 9.25}};
    // With no points the flight ends where it starts. The distance is zero, yet the flight time is
    // still 0005. Each ZZZZ is explained in Item 18: the type under TYP/, the places under DEP/
    // and DEST/ with name and position.
    const auto d = FlightPlanDraft::fromTasking({}, utc("2024-03-14T10:00:00Z"), heli("I-BELL", "Bell 412"), start);
    EXPECT_EQ(d.departure, "ZZZZ");
    EXPECT_EQ(d.destination, "ZZZZ");
    EXPECT_EQ(d.aircraftType, "ZZZZ");
    EXPECT_EQ(d.wake, "L");
    EXPECT_EQ(d.totalEet, "0005");
    EXPECT_EQ(d.otherInfo,
              "DOF/240314 REG/IBELL TYP/BELL 412 DEP/BASE NORD 4530N00915E DEST/BASE NORD 4530N00915E");

    const auto none = FlightPlanDraft::fromTasking({}, utc("2024-03-14T10:00:00Z"), std::nullopt, {"", {45.5, 9.25}});
    EXPECT_EQ(none.aircraftId, "");
    // No helicopter leaves the type empty, unlike a helicopter of unknown type, which gives ZZZZ.
    // REG/ and TYP/ are left out as well, and a place without a name is given by its position
    // alone.
    EXPECT_EQ(none.aircraftType, "");
    EXPECT_EQ(none.otherInfo, "DOF/240314 DEP/4530N00915E DEST/4530N00915E");
}

TEST(FplDraft, OffBlockBeforeMidnightBelongsToTheDayBefore)
{
    const auto d = FlightPlanDraft::fromTasking({{"LIRA", {42, 12.5}}}, utc("2024-03-15T00:05:00Z"),
                                                heli("I-ABCD", "AW139", {{"startup", "15"}}), {"LIRF", {41.8, 12.25}});
    // 00:05 on the 15th less 15 minutes of startup is 23:50 on the 14th.
    EXPECT_EQ(d.offBlockTime, "2350");
    // The date of flight follows the off-block time, not the planned departure.
    EXPECT_EQ(FplCodes::item18Text(d.otherInfo, "DOF"), "240314");
}

TEST(FplDraft, PersonsAndItem19)
{
    FlightPlanDraft d;
    // Numbers are padded to three digits and longer ones are left whole. Text such as "tbn" is put
    // in capitals without padding.
    const std::pair<const char*, const char*> persons[] = {{"2", "002"}, {"12", "012"}, {"1234", "1234"},
                                                           {"tbn", "TBN"}, {" 7 ", "007"}};
    for (const auto& [in, out] : persons) {
        d.persons = in;
        EXPECT_EQ(d.personsField(), out) << in;
    }
    d = FlightPlanDraft{};
    // Item 18 keeps its line and hyphen even when empty, while Item 19 does not appear until it
    // has something to say.
    EXPECT_TRUE(d.message().endsWith("\n-)"));
    d.otherInfo = "DOF/240314";
    d.endurance = "0300";
    d.persons = "3";
    EXPECT_TRUE(d.message().endsWith("\n-DOF/240314\n-E/0300 P/003)"));
    d.alternates = "LIRA LIRF";
    d.destination = "LIRN";
    d.totalEet = "0100";
    // Alternates share the line of the destination, after the flight time.
    EXPECT_TRUE(d.message().contains("\n-LIRN0100 LIRA LIRF\n"));
}

TEST(FplMessage, HemsTasking)
{
    const FplHelicopter hems = heli("I-EHMS", "AW139",
                                    {{"equipment", "sdfgry/s"},
                                     {"startup", "10"},
                                     {"endurance", "0230"},
                                     {"item18", "STS/HOSP RMK/HEMS"},
                                     {"radio", "v"},
                                     {"survival", "m"}});
    // 07:40 less 10 minutes gives 0730. Half a degree of latitude is about 30 NM, or 12.9 minutes
    // at 140 kt, so 0015. The stored Item 18 text follows the entries worked out from the flight.
    FlightPlanDraft d = FlightPlanDraft::fromTasking({{"Ospedale", {45.0, 9.25}}}, utc("2024-03-14T07:40:00Z"), hems,
                                                     {"Base Nord", {45.5, 9.25}});
    d.persons = "4";
    EXPECT_EQ(d.message(), "(FPL-IEHMS-VN\n"
                           "-A139/L-SDFGRY/S\n"
                           "-ZZZZ0730\n"
                           "-N0140VFR DCT\n"
                           "-ZZZZ0015\n"
                           "-DOF/240314 REG/IEHMS DEP/BASE NORD 4530N00915E DEST/OSPEDALE 4500N00915E STS/HOSP RMK/HEMS\n"
                           "-E/0230 P/004 R/V S/M)");
}

TEST(FplMessage, LineTaskingWithAWaypoint)
{
    const FplHelicopter line = heli("I-LINE", "AW169",
                                    {{"speed", "n0130"}, {"level", "A045"}, {"equipment", "SDFGY/S"}, {"startup", "15"},
                                     {"endurance", "0200"}});
    // Start and destination lie at the same position, so the flight time must add up both legs:
    // about 60 NM at 130 kt is 27.7 minutes, written 0030. A straight line from start to end would
    // give zero distance. The lower-case "lira" is still read as a code.
    FlightPlanDraft d = FlightPlanDraft::fromTasking({{"LIRI", {40.5, 14.0}}, {"lira", {41.0, 14.0}}},
                                                     utc("2024-06-01T12:00:00Z"), line, {"LIRN", {41.0, 14.0}});
    d.persons = "12";
    EXPECT_EQ(d.message(), "(FPL-ILINE-VN\n"
                           "-A169/L-SDFGY/S\n"
                           "-LIRN1145\n"
                           "-N0130A045 DCT LIRI DCT\n"
                           "-LIRA0030\n"
                           "-DOF/240601 REG/ILINE\n"
                           "-E/0200 P/012)");
    // A waypoint without an aerodrome code goes into the route as a position.
    const auto viaField = FlightPlanDraft::fromTasking({{"Field", {40.5, 14.0}}, {"LIRA", {41.0, 14.0}}},
                                                       utc("2024-06-01T12:00:00Z"), line, {"LIRN", {41.0, 14.0}});
    EXPECT_EQ(viaField.route, "DCT 4030N01400E DCT");
}

TEST(AroOfficeList, ReadsStoredOfficesAndAddsTheDefault)
{
    const QString defaultEmail = AroOffice::defaultOffice().email();
    auto parse = [](const char* json) { return JsonText::parse(std::string_view(json)); };

    auto only = AroOffice::all(parse("[]"));
    ASSERT_EQ(only.size(), 1);
    EXPECT_EQ(only[0].name(), "ARO Roma");
    EXPECT_TRUE(only[0].regions().isEmpty());
    // A null value, as when nothing has been stored, behaves like an empty list.
    EXPECT_EQ(AroOffice::all(Json()).size(), 1);

    const auto offices = AroOffice::all(parse(R"([
        {"name": " ARO Milano ", "email": "milano@example.org", "regions": ["Lombardia", " ", 3, "Piemonte "]},
        {"name": "Blank", "email": "  "},
        {"name": "No mail"},
        "not a map"
    ])"));
    // Entries with a blank or absent address and entries that are not objects are skipped, so one
    // of the four remains and the default office is added after it.
    ASSERT_EQ(offices.size(), 2);
    EXPECT_EQ(offices[0].name(), "ARO Milano");
    // Blank and non-text regions are dropped and the rest are trimmed.
    EXPECT_EQ(offices[0].regions(), (QStringList{"Lombardia", "Piemonte"}));
    EXPECT_EQ(offices[1].email(), defaultEmail);

    // Addresses are compared without regard to case, so the default written in capitals is not
    // added a second time.
    const std::string upper = R"([{"name": "Roma", "email": ")" + defaultEmail.toUpper().toStdString() + R"("}])";
    EXPECT_EQ(AroOffice::all(parse(upper.c_str())).size(), 1);

    EXPECT_EQ(JsonText::serializeStd(offices[0].toJson()),
              R"({"name":"ARO Milano","email":"milano@example.org","regions":["Lombardia","Piemonte"]})");
}

TEST(AroOfficeList, DefaultAddressIsTheSystemSetting)
{
    // Kept to prove that blank text at the end brings this address back. Without that reset, later
    // tests in the same process would run with the changed default.
    const QString shipped = AroOffice::defaultEmail();
    AroOffice::setDefaultEmail(QStringLiteral(" aro@company.example "));
    EXPECT_EQ(AroOffice::defaultOffice().email(), "aro@company.example");
    const auto offices = AroOffice::all(JsonText::parse(std::string_view(R"([{"name": "Roma", "email": "ARO@company.example"}])")));
    EXPECT_EQ(offices.size(), 1); // the configured office already is the default one
    AroOffice::setDefaultEmail(QStringLiteral("  "));
    EXPECT_EQ(AroOffice::defaultEmail(), shipped);
}

TEST(AroOfficeList, OfficeForARegion)
{
    // A square "region" around Milan and another around Rome.
    const QList<ItalyRegion> regions{
        {3, "Lombardia", {{45, 9, 46, 9, 46, 10, 45, 10}}},
        {12, "Lazio", {{41, 12, 42.5, 12, 42.5, 13.5, 41, 13.5}}},
    };
    // An office with no regions serves any place, but it is used only when no office names the
    // region of the point.
    const QList<AroOffice> offices{AroOffice("North", "n@example.org", {"Lombardia"}),
                                   AroOffice("Any", "any@example.org", {}),
                                   AroOffice("Centre", "c@example.org", {"Lazio"})};
    EXPECT_EQ(AroOffice::forPoint(offices, {45.46, 9.19}, regions)->name(), "North");
    EXPECT_EQ(AroOffice::forPoint(offices, {41.9, 12.5}, regions)->name(), "Centre");
    // Outside every region: the first office that serves any region.
    EXPECT_EQ(AroOffice::forPoint(offices, {38, 15}, regions)->name(), "Any");
    // With no matching region and no office that serves all, the result is empty, so callers must
    // check it before use.
    EXPECT_FALSE(AroOffice::forPoint({AroOffice("North", "n@example.org", {"Lombardia"})}, {38, 15}, regions));
}

TEST(AroOfficeList, AMilanDepartureGoesToTheOfficeOfLombardy)
{
    // The general office stands first here, yet the regional ones still win, so list order does
    // not outrank a match. No regions are passed, so the outlines come from forPoint() itself.
    const QList<AroOffice> offices{AroOffice("Any", "any@example.org", {}),
                                   AroOffice("North", "n@example.org", {"Lombardia"}),
                                   AroOffice("Centre", "c@example.org", {"Lazio"})};
    EXPECT_EQ(AroOffice::forPoint(offices, {45.4642, 9.19})->name(), "North");
    EXPECT_EQ(AroOffice::forPoint(offices, {41.9028, 12.4964})->name(), "Centre");
    EXPECT_EQ(AroOffice::forPoint(offices, {40.8518, 14.2681})->name(), "Any") << "Campania has no office of its own";
}

TEST(FplFromRecords, TaskingAndHelicopterRecords)
{
    MemoryLookup store;
    store.patch("heliType", "heliType:139", {{"name", "AW139"}});
    // The type record's name takes precedence over the helicopter's own model text, so the
    // designator below is A139 and not ZZZZ. Startup is stored as a number and still has to count
    // as 15 minutes.
    store.patch("helicopter", "helicopter:1", {{"registration", "i-abcd"}, {"typeId", "heliType:139"},
                                               {"model", "Bell 412"}, {"fpl.startup", 15}, {"fpl.equipment", "SDG/S"}});
    store.patch("tasking", "tasking:1",
                {{"plannedAt", "2024-03-14T10:30:00+01:00"},
                 {"points", JsonText::parse(std::string_view(R"([{"lat": 42.0, "lon": 12.5, "name": "LIRA"},
                                                                 {"name": "no position"}, 7])"))}});
    // The planned time carries an offset: 10:30+01:00 is 09:30 UTC, and less 15 minutes gives
    // 0915.
    const auto d = FlightPlanDraft::fromTasking(*store.get("tasking:1"), Lookups::helicopter(store, "helicopter:1"),
                                                {"LIRF", {41.8, 12.25}});
    EXPECT_EQ(d.aircraftId, "IABCD");
    EXPECT_EQ(d.aircraftType, "A139");
    EXPECT_EQ(d.equipment, "SDG/S");
    EXPECT_EQ(d.offBlockTime, "0915");
    EXPECT_EQ(d.destination, "LIRA");
    // The point without a position and the bare number are skipped. Otherwise the last entry, and
    // not LIRA, would be the destination.
    EXPECT_EQ(taskingRoute(*store.get("tasking:1")).size(), 1);

    store.patch("settings", "settings",
                {{"aroOffices", JsonText::parse(std::string_view(R"([{"name": "Nord", "email": "n@example.org"}])"))}});
    // Reads the list from the settings record by the same rules as above, with the default office
    // last.
    const auto offices = AroOffice::all(store);
    ASSERT_EQ(offices.size(), 2);
    EXPECT_EQ(offices[0].name(), "Nord");
    EXPECT_EQ(offices[1].name(), "ARO Roma");
}
