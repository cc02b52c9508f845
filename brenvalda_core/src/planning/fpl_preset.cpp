/*
 * Builds the fixed flight plan values of a helicopter in two layers and reads typed values back
 * out of them. `of` starts with the defaults that typeDefaults gives for the designator and then
 * lets stored, non-blank fields replace them. missingFor runs the same merge and reports what is
 * still empty. The remaining methods interpret single entries of `values` and fall back to
 * nothing, zero or an empty string when an entry does not fit.
 */
#include "planning/fpl_preset.h"

#include "planning/fpl.h"

#include <QRegularExpression>

// The keys listed here are the only stored ones that `of` reads. The order of the rows is also the
// order in which missingFor reports gaps.
const QList<FplPresetField>& FplPreset::fields()
{
    static const QList<FplPresetField> f{
        {"rules", "8 Flight rules", "V", 110},
        {"type", "Type of flight", "N", 110},
        {"designator", "9 Type designator", "ICAO Doc 8643", 150},
        {"wake", "Wake turbulence", "L / M / H", 130},
        {"equipment", "10 Equipment and capabilities", "radio/nav letters / SSR letter", 260},
        {"speed", "15 Cruising speed", "N0140", 150},
        {"level", "Level", "VFR / A045", 130},
        {"startup", "Engine start before departure (min)", "minutes", 230},
        {"endurance", "19 Endurance", "HHMM", 140},
        {"item18", "18 Other information", "PBN/ NAV/ COM/ DAT/ SUR/ CODE/ OPR/ PER/ RMK/", 520},
        {"radio", "19 Emergency radio (R/)", "U V E", 190},
        {"survival", "19 Survival equipment (S/)", "P D M J", 210},
        {"jackets", "19 Jackets (J/)", "L F U V", 170},
        {"dinghies", "19 Dinghies (D/)", "number capacity C colour", 240},
        {"colour", "19 Aircraft colour and markings (A/)", "colours", 280},
        {"remarks", "19 Remarks (N/)", "text", 280},
    };
    return f;
}

// The first four defaults apply to every helicopter and also when there is none. Designator and
// wake are added only for the two types below, so for others they stay missing until stored on the
// record.
QList<std::pair<QString, FplTypeDefault>> FplPreset::typeDefaults(const std::optional<QString>& designator)
{
    const QString standard = QStringLiteral("App standard flight plan (VFR, non-scheduled, 140 kt, VFR level)");
    QList<std::pair<QString, FplTypeDefault>> d{{"rules", {standard, "V"}},
                                                 {"type", {standard, "N"}},
                                                 {"speed", {standard, "N0140"}},
                                                 {"level", {standard, "VFR"}}};
    if (designator == QStringLiteral("A139")) {
        d.append({"designator", {"ICAO Doc 8643 type designator of the AW139", "A139"}});
        d.append({"wake",
                  {"Light: ICAO limit is 7,000 kg; AW139 RFM Section 1 maximum gross weight CAT B 6,400 kg", "L"}});
    } else if (designator == QStringLiteral("A169")) {
        d.append({"designator", {"ICAO Doc 8643 type designator of the AW169", "A169"}});
        d.append({"wake",
                  {"Light: ICAO limit is 7,000 kg; AW169 maximum take-off mass 4,800 kg (the app's mass & balance data)",
                   "L"}});
    }
    return d;
}

std::optional<QString> FplPreset::designatorOf(const std::optional<FplHelicopter>& helicopter)
{
    if (!helicopter) return std::nullopt;
    const QString d = FlightPlanDraft::designatorOf(helicopter->model);
    // "ZZZZ" is what a flight plan carries when a type has no designator. It is turned into no
    // value here, so typeDefaults sees it as an unknown type.
    if (d == QLatin1String("ZZZZ")) return std::nullopt;
    return d;
}

FplPreset FplPreset::of(const std::optional<FplHelicopter>& helicopter)
{
    FplPreset preset;
    // The defaults must go in first, because the later inserts overwrite entries with the same
    // key.
    for (const auto& [key, def] : typeDefaults(designatorOf(helicopter))) preset.values.insert(key, def.value);
    if (!helicopter) return preset;
    for (const FplPresetField& f : fields()) {
        // Blank stored text counts as not stored and leaves the default in place. In the same way
        // a stored speed of just "N" keeps "N0140".
        const QString v = helicopter->fpl.value(f.key).trimmed();
        if (v.isEmpty()) continue;
        // A bare unit letter is an unfinished entry, not a value.
        if ((f.key == QLatin1String("speed") || f.key == QLatin1String("level")) && v.size() == 1) continue;
        preset.values.insert(f.key, v);
    }
    return preset;
}

// Rules, type, speed and level cannot appear here, since their defaults are always present.
// Without a helicopter the other twelve fields are reported.
QList<FplPresetField> FplPreset::missingFor(const std::optional<FplHelicopter>& helicopter)
{
    const FplPreset preset = of(helicopter);
    QList<FplPresetField> missing;
    for (const FplPresetField& f : fields())
        if (preset.get(f.key).isEmpty()) missing.append(f);
    return missing;
}

// Only a speed in knots with exactly four digits counts, in either letter case: "N0140" gives 140.
// "K0260" and "M082" give no value; they are not converted.
std::optional<double> FplPreset::cruiseKt() const
{
    static const QRegularExpression knots(QStringLiteral("^N(\\d{4})$"));
    const auto m = knots.match(get(QStringLiteral("speed")).toUpper());
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toDouble();
}

int FplPreset::startupMinutes() const
{
    // The digit check comes first because toInt would also accept a sign, as in "-5" or "+5".
    static const QRegularExpression whole(QStringLiteral("^\\d+$"));
    const QString v = get(QStringLiteral("startup"));
    if (!whole.match(v).hasMatch()) return 0;
    bool ok = false;
    const int minutes = v.toInt(&ok);
    // Digits alone can still exceed the range of int, as "99999999999" does; `ok` is then false
    // and the result is 0.
    return ok ? minutes : 0;
}

QString FplPreset::item19Extra() const
{
    // The parts are written in this fixed order, which the hash in `values` could not provide. The
    // radio text "u v" and the colour "red" give "R/U V A/RED"; fields without a value leave no
    // letter behind.
    static const std::pair<const char*, const char*> parts[] = {{"R", "radio"},    {"S", "survival"},
                                                                {"J", "jackets"},  {"D", "dinghies"},
                                                                {"A", "colour"},   {"N", "remarks"}};
    QStringList out;
    for (const auto& [letter, field] : parts) {
        const QString v = get(QString::fromLatin1(field));
        if (!v.isEmpty()) out << QString::fromLatin1(letter) + QLatin1Char('/') + v.toUpper();
    }
    return out.join(QLatin1Char(' '));
}
