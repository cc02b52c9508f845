/*
 * Keeps the flight plan's code lists as constant tables and uses them as the vocabulary for taking
 * code strings apart and putting them together again. Each table is a function-local static, built
 * on its first call and handed out by reference, so callers share one copy. split and join work on
 * runs of codes without separators, while the item 18 functions share one pattern built from the
 * indicator table. The tables are therefore part of the logic: a new row or a changed order can
 * alter what is recognised and what is written. setItem18 reads through splitItem18, edits the
 * list of pairs and writes the whole text anew.
 */
#include "planning/fpl_codes.h"

#include "planning/model_text.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The comparison is exact and case-sensitive. The -1 for an unknown code sorts below every real
// index, which is why join has to convert it before comparing.
int positionIn(const QList<FplCode>& table, const QString& code)
{
    for (qsizetype i = 0; i < table.size(); ++i)
        if (table[i].code == code) return static_cast<int>(i);
    return -1;
}

bool contains(const QList<FplCode>& table, const QString& code) { return positionIn(table, code) >= 0; }

// Compiled once, on first use, and shared by splitItem18 and setItem18, so both see the same
// boundaries between indicators.
const QRegularExpression& item18Pattern()
{
    static const QRegularExpression pattern = [] {
        QStringList codes;
        for (const FplCode& c : FplCodes::item18Indicators()) codes << c.code;
        // An indicator counts only at the start or after white space, and only with its slash
        // directly behind it. "STS/PBN/B2" therefore holds one indicator, STS, with the text
        // "PBN/B2", and a lower-case "rmk/" is ordinary text. The codes go in unescaped, so a
        // table entry must not contain characters that are special in a regular expression.
        return QRegularExpression(QStringLiteral("(?:^|\\s)(") + codes.join(QLatin1Char('|')) + QStringLiteral(")/"));
    }();
    return pattern;
}

// The text with each unpaired UTF-16 surrogate replaced by U+FFFD: the pattern engine finds
// nothing at all in a text that is not valid UTF-16.
QString fplWellFormed(const QString& text)
{
    QString out = text;
    // One unit is replaced by one unit, so the length and all offsets stay as they were.
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        // A high half followed by a low half is one valid character; stepping over the low half
        // keeps the next round from taking it for a stray one. A high half at the very end fails
        // the bounds check and falls through to the replacement.
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            out[i] = QChar::ReplacementCharacter;
        }
    }
    return out;
}

} // namespace

namespace FplCodes {

// One letter can mean different things in different tables: "V" is VFR here and a VHF jacket radio
// in jacketCodes. A code has to be looked up in the table of its own field.
const QList<FplCode>& flightRuleCodes()
{
    static const QList<FplCode> t{{"I", "IFR"}, {"V", "VFR"}, {"Y", "IFR first, then VFR"}, {"Z", "VFR first, then IFR"}};
    return t;
}

const QList<FplCode>& flightTypeCodes()
{
    static const QList<FplCode> t{{"S", "Scheduled air service"},
                                  {"N", "Non-scheduled air transport (charter, freight, taxi)"},
                                  {"G", "General aviation"},
                                  {"M", "Military, customs, police"},
                                  {"X", "Other (explain in RMK/)"}};
    return t;
}

const QList<FplCode>& wakeCodes()
{
    // The limits do not overlap: exactly 7 000 kg is still light and exactly 136 000 kg still
    // medium.
    static const QList<FplCode> t{{"J", "Super (560 000 kg or more)"},
                                  {"H", "Heavy (more than 136 000 kg)"},
                                  {"M", "Medium (more than 7 000 kg)"},
                                  {"L", "Light (7 000 kg or less)"}};
    return t;
}

// E, J, M and P exist here only with a digit. split still returns a bare "E", or the two
// characters of an unknown "E9", so its result can hold codes that this table lacks.
const QList<FplCode>& equipmentCodes()
{
    static const QList<FplCode> t{
        {"N", "No COM/NAV/approach equipment, or unserviceable"},
        {"S", "Standard: VHF RTF, VOR and ILS"},
        {"A", "GBAS landing system"},
        {"B", "LPV (APV with SBAS)"},
        {"C", "LORAN C"},
        {"D", "DME"},
        {"E1", "FMC WPR ACARS"},
        {"E2", "D-FIS ACARS"},
        {"E3", "PDC ACARS"},
        {"F", "ADF"},
        {"G", "GNSS"},
        {"H", "HF RTF"},
        {"I", "Inertial navigation"},
        {"J1", "CPDLC ATN VDL Mode 2"},
        {"J2", "CPDLC FANS 1/A HFDL"},
        {"J3", "CPDLC FANS 1/A VDL Mode A"},
        {"J4", "CPDLC FANS 1/A VDL Mode 2"},
        {"J5", "CPDLC FANS 1/A SATCOM (INMARSAT)"},
        {"J6", "CPDLC FANS 1/A SATCOM (MTSAT)"},
        {"J7", "CPDLC FANS 1/A SATCOM (Iridium)"},
        {"K", "MLS"},
        {"L", "ILS"},
        {"M1", "ATC SATVOICE (INMARSAT)"},
        {"M2", "ATC SATVOICE (MTSAT)"},
        {"M3", "ATC SATVOICE (Iridium)"},
        {"O", "VOR"},
        {"P1", "CPDLC RCP 400"},
        {"P2", "CPDLC RCP 240"},
        {"P3", "SATVOICE RCP 400"},
        {"R", "PBN approved (levels in PBN/)"},
        {"T", "TACAN"},
        {"U", "UHF RTF"},
        {"V", "VHF RTF"},
        {"W", "RVSM approved"},
        {"X", "MNPS approved"},
        {"Y", "VHF with 8.33 kHz channel spacing"},
        {"Z", "Other equipment (COM/ NAV/ DAT/ in item 18)"},
    };
    return t;
}

// The row order shows up in the written plan, because withSurveillanceCodes joins without a
// leading code: S stands before B1 here, so the two give "SB1".
const QList<FplCode>& surveillanceCodes()
{
    static const QList<FplCode> t{
        {"N", "No surveillance equipment, or unserviceable"},
        {"A", "Transponder Mode A"},
        {"C", "Transponder Mode A and C"},
        {"E", "Mode S, aircraft id, pressure altitude, extended squitter (ADS-B)"},
        {"H", "Mode S, aircraft id, pressure altitude, enhanced surveillance"},
        {"I", "Mode S, aircraft id, no pressure altitude"},
        {"L", "Mode S, aircraft id, pressure altitude, ADS-B and enhanced surveillance"},
        {"P", "Mode S, pressure altitude, no aircraft id"},
        {"S", "Mode S, aircraft id and pressure altitude"},
        {"X", "Mode S, neither aircraft id nor pressure altitude"},
        {"B1", "ADS-B out on 1090 MHz"},
        {"B2", "ADS-B out and in on 1090 MHz"},
        {"U1", "ADS-B out using UAT"},
        {"U2", "ADS-B out and in using UAT"},
        {"V1", "ADS-B out using VDL Mode 4"},
        {"V2", "ADS-B out and in using VDL Mode 4"},
        {"D1", "ADS-C with FANS 1/A"},
        {"G1", "ADS-C with ATN"},
    };
    return t;
}

const QList<FplCode>& speedUnitCodes()
{
    static const QList<FplCode> t{
        {"N", "Knots (N0140)"}, {"K", "Kilometres per hour (K0260)"}, {"M", "Mach, hundredths (M082)"}};
    return t;
}

// "VFR" is a complete value, not a unit letter before digits. Being longer than one character, it
// is tried in the first pass of splitPrefixed and leaves an empty rest.
const QList<FplCode>& levelUnitCodes()
{
    static const QList<FplCode> t{{"VFR", "VFR (uncontrolled flights)"},
                                  {"A", "Altitude, hundreds of feet (A045)"},
                                  {"F", "Flight level (F085)"},
                                  {"S", "Standard metric level, tens of metres (S1130)"},
                                  {"M", "Altitude, tens of metres (M0840)"}};
    return t;
}

const QList<FplCode>& emergencyRadioCodes()
{
    static const QList<FplCode> t{
        {"U", "UHF 243.0 MHz"}, {"V", "VHF 121.5 MHz"}, {"E", "Emergency locator transmitter (ELT)"}};
    return t;
}

const QList<FplCode>& survivalCodes()
{
    static const QList<FplCode> t{{"P", "Polar"}, {"D", "Desert"}, {"M", "Maritime"}, {"J", "Jungle"}};
    return t;
}

const QList<FplCode>& jacketCodes()
{
    static const QList<FplCode> t{{"L", "Jackets with lights"},
                                  {"F", "Fluorescent jackets"},
                                  {"U", "Jackets with UHF radio"},
                                  {"V", "Jackets with VHF radio"}};
    return t;
}

// These rows feed the search pattern as well as the insertion order of setItem18. A code added
// here starts to end the text of the indicator before it, and its row decides which indicators it
// is placed ahead of.
const QList<FplCode>& item18Indicators()
{
    static const QList<FplCode> t{
        {"STS", "Reason for special handling by ATS"},
        {"PBN", "RNAV and RNP capabilities"},
        {"NAV", "Navigation equipment data, GNSS augmentation"},
        {"COM", "Communication applications or capabilities"},
        {"DAT", "Data applications or capabilities"},
        {"SUR", "Surveillance applications or capabilities"},
        {"DEP", "Departure place when item 13 is ZZZZ or AFIL"},
        {"DEST", "Destination place when item 16 is ZZZZ"},
        {"ARR", "Arrival place when item 16 is ZZZZ (SKYbrary)"},
        {"DOF", "Date of flight, yymmdd"},
        {"REG", "Registration if different from item 7"},
        {"EET", "Estimated elapsed times to points or FIR boundaries"},
        {"SEL", "SELCAL code"},
        {"TYP", "Aircraft type when item 9 is ZZZZ"},
        {"CODE", "Aircraft address, six hexadecimal characters"},
        {"DLE", "En-route delay or holding"},
        {"OPR", "Operator if different from item 7"},
        {"ORGN", "Originator address or contact details"},
        {"PER", "Aircraft performance category"},
        {"ALTN", "Destination alternate when item 16 is ZZZZ"},
        {"RALT", "En-route alternate"},
        {"TALT", "Take-off alternate"},
        {"RIF", "Route to revised destination"},
        {"RMK", "Remarks"},
        {"RFP", "Replacement flight plan number (RFP/Q1)"},
        {"RVR", "Minimum RVR in metres"},
    };
    return t;
}

// A code may contain blanks ("ONE ENG INOP"), so an STS/ text cannot be cut into codes at every
// space. split does not suit these codes either, as it yields pieces of at most two characters.
const QList<FplCode>& stsCodes()
{
    static const QList<FplCode> t{
        {"ALTRV", "Altitude reservation"},
        {"ATFMX", "Exempt from ATFM measures"},
        {"FFR", "Fire-fighting"},
        {"FLTCK", "Flight check of navaids"},
        {"HAZMAT", "Hazardous material"},
        {"HEAD", "Head of State"},
        {"HOSP", "Medical flight declared by medical authorities"},
        {"HUM", "Humanitarian mission"},
        {"MARSA", "Military assumes responsibility for separation"},
        {"MEDEVAC", "Life critical medical emergency evacuation"},
        {"NONRVSM", "Non-RVSM flight in RVSM airspace"},
        {"SAR", "Search and rescue"},
        {"STATE", "Military, customs or police services"},
        {"NORDO", "No radio (SKYbrary)"},
        {"ONE ENG INOP", "One engine inoperative (SKYbrary)"},
    };
    return t;
}

const QList<FplCode>& perCodes()
{
    static const QList<FplCode> t{{"A", "Category A"}, {"B", "Category B"}, {"C", "Category C"},
                                  {"D", "Category D"}, {"E", "Category E"}, {"H", "Helicopters"}};
    return t;
}

// All codes are a letter and a digit, so split reads "B2C1" as B2 and C1. An unknown pair costs
// only itself: "B9C1" gives B, 9 and C1.
const QList<FplCode>& pbnCodes()
{
    static const QList<FplCode> t{
        {"A1", "RNAV 10 (RNP 10)"},
        {"B1", "RNAV 5 all permitted sensors"},
        {"B2", "RNAV 5 GNSS"},
        {"B3", "RNAV 5 DME/DME"},
        {"B4", "RNAV 5 VOR/DME"},
        {"B5", "RNAV 5 INS or IRS"},
        {"B6", "RNAV 5 LORAN C"},
        {"C1", "RNAV 2 all permitted sensors"},
        {"C2", "RNAV 2 GNSS"},
        {"C3", "RNAV 2 DME/DME"},
        {"C4", "RNAV 2 DME/DME/IRU"},
        {"D1", "RNAV 1 all permitted sensors"},
        {"D2", "RNAV 1 GNSS"},
        {"D3", "RNAV 1 DME/DME"},
        {"D4", "RNAV 1 DME/DME/IRU"},
        {"L1", "RNP 4"},
        {"O1", "Basic RNP 1 all permitted sensors"},
        {"O2", "Basic RNP 1 GNSS"},
        {"O3", "Basic RNP 1 DME/DME"},
        {"O4", "Basic RNP 1 DME/DME/IRU"},
        {"S1", "RNP APCH"},
        {"S2", "RNP APCH with BARO-VNAV"},
        {"T1", "RNP AR APCH with RF (special authorization)"},
        {"T2", "RNP AR APCH without RF (special authorization)"},
    };
    return t;
}

// Walks the normalised text from left to right without backtracking. Characters that fit no code
// are kept as single entries, so nothing of the normalised text is lost.
QStringList split(const QString& text, const QList<FplCode>& table)
{
    const QString clean = ModelText::key(text);
    QStringList codes;
    for (qsizetype i = 0; i < clean.size();) {
        // The longer code must be tried first: with the equipment table "SE1G" gives S, E1 and G,
        // where single steps would tear E1 apart.
        if (i + 1 < clean.size() && contains(table, clean.mid(i, 2))) {
            codes << clean.mid(i, 2);
            i += 2;
        } else {
            codes << clean.mid(i, 1);
            i += 1;
        }
    }
    return codes;
}

std::pair<QString, QString> splitEquipment(const QString& text)
{
    // Only the first slash divides. Without one the whole text is equipment and the surveillance
    // half is empty; a second slash stays in the surveillance half.
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0) return {text.trimmed(), QString()};
    return {text.left(slash).trimmed(), text.mid(slash + 1).trimmed()};
}

// Codes of several letters are tried before single letters, so that a short code cannot claim the
// start of a long one. "A045" gives the rest "045" and the prefix "A". With no known prefix the
// whole trimmed, upper-case text comes back as the rest, with an empty prefix.
std::pair<QString, QString> splitPrefixed(const QString& text, const QList<FplCode>& table)
{
    const QString t = text.trimmed().toUpper();
    for (const FplCode& c : table)
        if (c.code.size() > 1 && t.startsWith(c.code)) return {t.mid(c.code.size()), c.code};
    if (!t.isEmpty())
        for (const FplCode& c : table)
            if (c.code == t.left(1)) return {t.mid(1), c.code};
    return {t, QString()};
}

// Repeated codes are written once. `first` is written only if it occurs in `codes`; it is not
// added on its own account. With "S" as `first`, the codes G, S, D, G give "SDG".
QString join(const QStringList& codes, const QList<FplCode>& table, const std::optional<QString>& first)
{
    QStringList others;
    bool hasFirst = false;
    for (const QString& c : codes) {
        if (first && c == *first) {
            hasFirst = true;
            continue;
        }
        if (!others.contains(c)) others << c;
    }
    if (first) {
        // With a leading code the rest is sorted by plain string order, and the table plays no
        // part.
        std::sort(others.begin(), others.end());
    } else {
        std::sort(others.begin(), others.end(), [&](const QString& a, const QString& b) {
            int pa = positionIn(table, a), pb = positionIn(table, b);
            // Unknown codes get the index just past the last row, which puts them after all known
            // ones. They tie with each other there, and the string comparison below gives them a
            // fixed order.
            if (pa < 0) pa = static_cast<int>(table.size());
            if (pb < 0) pb = static_cast<int>(table.size());
            if (pa != pb) return pa < pb;
            return a < b;
        });
    }
    return (hasFirst ? *first : QString()) + others.join(QString());
}

// Pairs come back in the order typed, repeats included. Text before the first indicator is left
// out, and an unknown indicator such as "FOO/1" stays inside the text of the one before it.
QList<Item18Pair> splitItem18(const QString& typed)
{
    const QString text = fplWellFormed(typed);
    QList<Item18Pair> pairs;
    struct Hit {
        qsizetype start, end;
        QString indicator;
    };
    QList<Hit> hits;
    auto it = item18Pattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        hits.append({m.capturedStart(0), m.capturedEnd(0), m.captured(1)});
    }
    for (qsizetype i = 0; i < hits.size(); ++i) {
        // Each text runs from behind its own slash to the start of the next match, which includes
        // the white space before that indicator. In "PBN/B2 RMK/TEST" the matches cover 0 to 4 and
        // 6 to 11, so PBN gets the two characters from 4, "B2", and RMK the rest up to 15.
        const qsizetype stop = i + 1 < hits.size() ? hits[i + 1].start : text.size();
        pairs.append({hits[i].indicator, text.mid(hits[i].end, stop - hits[i].end).trimmed()});
    }
    return pairs;
}

// The first of several equal indicators wins. An absent indicator and one with nothing after its
// slash both give an empty string.
QString item18Text(const QString& text, const QString& indicator)
{
    for (const Item18Pair& p : splitItem18(text))
        if (p.indicator == indicator) return p.text;
    return {};
}

// Other pairs keep their typed order, even where that differs from the table. Setting REG to "ABC"
// in "PBN/B2 RMK/TEST" gives "PBN/B2 REG/ABC RMK/TEST", since REG stands after PBN and before RMK
// in the table.
QString setItem18(const QString& typed, const QString& indicator, const QString& value)
{
    const QString text = fplWellFormed(typed);
    const QList<Item18Pair> pairs = splitItem18(text);
    const auto first = item18Pattern().match(text);
    // splitItem18 does not report the text before the first indicator, so it is saved here;
    // otherwise rebuilding would drop it. Without any indicator the whole text is free text.
    const QString freeText = (first.hasMatch() ? text.left(first.capturedStart(0)) : text).trimmed();
    const QString v = fplWellFormed(value).trimmed();
    const int newPos = positionIn(item18Indicators(), indicator);

    QList<Item18Pair> out;
    bool placed = false;
    for (const Item18Pair& p : pairs) {
        // The first occurrence takes the new value and later ones are dropped. For an empty value
        // nothing is appended, which removes them all.
        if (p.indicator == indicator) {
            if (!placed) {
                if (!v.isEmpty()) out.append({indicator, v});
                placed = true;
            }
            continue;
        }
        // This test can also fire before an existing occurrence is reached. Setting DEP to "C" in
        // "RMK/A DEP/B" puts DEP/C ahead of RMK, and the old DEP is then skipped because `placed`
        // is already true.
        if (!placed && !v.isEmpty() && newPos < positionIn(item18Indicators(), p.indicator)) {
            out.append({indicator, v});
            placed = true;
        }
        out.append(p);
    }
    // Reached with the value still unplaced when no pair belongs after it, or when there are no
    // pairs at all.
    if (!placed && !v.isEmpty()) out.append({indicator, v});

    // The text is rebuilt with single spaces between its parts, so extra white space around
    // indicators disappears even where no value changed.
    QStringList parts;
    if (!freeText.isEmpty()) parts << freeText;
    for (const Item18Pair& p : out) parts << p.indicator + QLatin1Char('/') + p.text;
    return parts.join(QLatin1Char(' '));
}

} // namespace FplCodes
