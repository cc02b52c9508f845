/*
 * Holds the fixed facts about tabs, availability lines and brushes: their keys, labels and icons,
 * and which categories, slots and day states belong to them. Two tables are indexed directly by
 * enum value, and the switch functions answer the rest without any state. The model uses these
 * answers to choose people, moves and cache keys; rosterCode() stands apart and shortens a
 * person's name for display in little space.
 */
#include "ui/base/roster_board_types.h"

#include "roster/roster_category.h"

namespace roster_board_types {
namespace {

struct PartRow {
    RosterPart part;
    const char* key;
    const char* label;
    const char* icon;
};
// Rows must stand in the order of the RosterPart enumerators, starting at 0, because key(),
// label() and icon() index by the enum value without a check. A row out of place would give one
// tab the texts of another.
constexpr PartRow kParts[] = {
    {RosterPart::overview, "overview", "Overview", "dashboard"},
    {RosterPart::flightCrew, "flightCrew", "Flight Crew", "flight"},
    {RosterPart::medical, "medical", "Medical", "medical_services"},
    {RosterPart::maintenance, "maintenance", "Maintenance", "build"},
    {RosterPart::helicopter, "helicopter", "Helicopter", "airplanemode_active"},
    {RosterPart::office, "office", "Office", "business_center"},
};

struct AvailRow {
    Avail avail;
    const char* key;
    const char* label;
    const char* icon;
};
// The same rule holds here for Avail. The keys also become part of availKey() and of the keys of
// the availability cache, so they must differ from each other.
constexpr AvailRow kAvails[] = {
    {Avail::off, "off", "Off", "bedtime"},
    {Avail::mustOff, "mustOff", "Must be off", "block"},
    {Avail::preferOff, "preferOff", "Prefer off", "thumb_down_off_alt"},
    {Avail::standby, "standby", "Standby", "phone_in_talk"},
    {Avail::travelling, "travelling", "Travelling", "luggage"},
    {Avail::unassigned, "unassigned", "Unassigned", "person_search"},
    {Avail::maintenance, "maintenance", "Maintenance", "build"},
};

bool isLetter(QChar c)
{
    const ushort u = c.unicode();
    // Covers plain Latin letters and the accented range up to U+00FF; a letter beyond it, such as
    // U+0141, is not accepted.
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0xC0 && u <= 0xFF);
}

} // namespace
} // namespace roster_board_types


QString key(RosterPart part) { return QString::fromLatin1(roster_board_types::kParts[static_cast<int>(part)].key); }
QString label(RosterPart part) { return QString::fromUtf8(roster_board_types::kParts[static_cast<int>(part)].label); }
QString icon(RosterPart part) { return QString::fromLatin1(roster_board_types::kParts[static_cast<int>(part)].icon); }
std::optional<RosterPart> tryParseRosterPart(QStringView text)
{
    // The match is exact, including case: flightCrew is found, flightcrew gives nullopt.
    for (const roster_board_types::PartRow& row : roster_board_types::kParts)
        if (text == QLatin1String(row.key)) return row.part;
    return std::nullopt;
}

// Decides who belongs to a tab. The overview leaves out office staff, and the helicopter tab has
// no categories, so its people checks find nobody.
QList<RosterCategory> RosterParts::categories(RosterPart part)
{
    switch (part) {
    case RosterPart::overview: return {RosterCategory::flightCrew, RosterCategory::medical, RosterCategory::maintenance};
    case RosterPart::flightCrew: return {RosterCategory::flightCrew};
    case RosterPart::medical: return {RosterCategory::medical};
    case RosterPart::maintenance: return {RosterCategory::maintenance};
    case RosterPart::helicopter: return {};
    case RosterPart::office: return {RosterCategory::office};
    }
    return {};
}

bool RosterParts::shifts(RosterPart part) { return part != RosterPart::office; }
// Tabs not named here get an empty list from moves(), without a read of the window.
bool RosterParts::helicopters(RosterPart part) { return part == RosterPart::overview || part == RosterPart::helicopter; }

QList<TeamSlot> RosterParts::slots(RosterPart part)
{
    using T = TeamSlot;
    switch (part) {
    case RosterPart::overview: return {T::captain, T::copilot, T::technician, T::medic, T::nurse, T::alpineRescuer, T::other};
    case RosterPart::flightCrew: return {T::captain, T::copilot, T::other};
    case RosterPart::medical: return {T::medic, T::nurse, T::alpineRescuer, T::other};
    case RosterPart::maintenance: return {T::technician, T::other};
    case RosterPart::helicopter:
    case RosterPart::office: return {T::other};
    }
    return {};
}

QString key(Avail avail) { return QString::fromLatin1(roster_board_types::kAvails[static_cast<int>(avail)].key); }
QString label(Avail avail) { return QString::fromUtf8(roster_board_types::kAvails[static_cast<int>(avail)].label); }
QString icon(Avail avail) { return QString::fromLatin1(roster_board_types::kAvails[static_cast<int>(avail)].icon); }

// Has a value only for the kinds that are read from the day status. availAll() dereferences the
// result for these three, so dropping one here would break it.
std::optional<DayState> stateOf(Avail avail)
{
    switch (avail) {
    case Avail::off: return DayState::off;
    case Avail::standby: return DayState::standby;
    case Avail::travelling: return DayState::travelling;
    default: return std::nullopt;
    }
}

QString key(BrushKind kind)
{
    switch (kind) {
    case BrushKind::people: return QStringLiteral("people");
    case BrushKind::team: return QStringLiteral("team");
    case BrushKind::helicopter: return QStringLiteral("helicopter");
    case BrushKind::event: return QStringLiteral("event");
    case BrushKind::flightPlan: return QStringLiteral("flightPlan");
    }
    return {};
}

QString BoardLine::sectionKey() const
{
    // Base headings are keyed by id, so two bases with the same text keep separate sections; other
    // lines with equal text share a key.
    if (kind == Kind::baseHeading) return QStringLiteral("base:") + baseId;
    return text;
}

// heightOf() looks this key up among the closed lines, so the prefix must match the one used when
// a line is closed.
QString BoardLine::availKey() const { return QStringLiteral("avail:") + key(avail); }

QString rosterCode(const Person& person)
{
    const QString code = person.shortCode();
    if (!code.isEmpty()) return code;
    QString source = person.lastName();
    // The full name steps in only when the last name is empty, not when it merely lacks accepted
    // letters.
    if (source.isEmpty()) source = person.fullName();
    QString letters;
    for (QChar c : source) {
        // Skips spaces, hyphens and apostrophes without counting them: O'Brien gives OBR. A short
        // name gives a shorter code, Ng becoming NG, and a name without accepted letters gives an
        // empty one.
        if (!roster_board_types::isLetter(c)) continue;
        letters.append(c);
        if (letters.size() == 3) break;
    }
    return letters.toUpper();
}
