/*
 * Reads loosely typed record members as the enums, titles, risks and flags of the safety module,
 * and converts attached files to and from JSON. Parsing and the key and label functions share
 * three constant tables indexed by enum value, so a key written out parses back to the same value.
 * Missing or unknown input ends in a default or is skipped, not reported as an error.
 */
#include "safety/safety_records.h"

#include "model/json_members.h"

namespace {

// A row's position is the numeric value of its enumerator: a new enumerator needs its row at the
// same place, or parsing and labels shift.
struct SafetyKeyLabel {
    const char* key;
    const char* label;
};
constexpr SafetyKeyLabel hazardStatusRows[] = {{"open", "Open"}, {"mitigated", "Mitigated"}, {"closed", "Closed"}};
constexpr SafetyKeyLabel occurrenceStatusRows[] = {{"open", "New"}, {"review", "Under review"}, {"closed", "Closed"}};
constexpr SafetyKeyLabel occurrenceCategoryRows[] = {
    {"camo", "CAMO"},   {"fatigue", "Fatigue"},         {"flight", "Flight"},       {"ground", "Ground"},
    {"maintenance", "Maintenance"}, {"mandatory", "Mandatory (MOR)"}, {"voluntary", "Voluntary"},
};

template <typename E, std::size_t N>
E safetyParse(const Json& value, const SafetyKeyLabel (&rows)[N], E fallback)
{
    // The match is exact and case-sensitive, so a hazard status "Closed" falls back to open.
    const std::optional<QString> text = jsonText(value);
    if (!text) return fallback;
    for (std::size_t i = 0; i < N; ++i)
        if (*text == QLatin1String(rows[i].key)) return static_cast<E>(i);
    return fallback;
}

QString safetyTitle(const SyncRecord& record, const char* untitled)
{
    const QString title = record.str("title").value_or(QString()).trimmed();
    return title.isEmpty() ? QString::fromLatin1(untitled) : title;
}

} // namespace

JsonObject SmsFile::toJson() const
{
    JsonObject out;
    out["blob"] = ::toJson(blob);
    out["name"] = ::toJson(name);
    return out;
}

QList<SmsFile> SmsFile::list(const Json& value)
{
    QList<SmsFile> out;
    const JsonArray* list = value.if_array();
    if (!list) return out;
    // Malformed entries drop out singly and the rest of the list survives.
    for (const Json& entry : *list) {
        const JsonObject* map = entry.if_object();
        if (!map) continue;
        const std::optional<QString> blob = jsonText(JsonMembers::member(*map, "blob"));
        if (!blob) continue;
        out.append({*blob, jsonText(JsonMembers::member(*map, "name")).value_or(QStringLiteral("File"))});
    }
    return out;
}

HazardStatus SafetyEnums::parseHazardStatus(const Json& value) { return safetyParse(value, hazardStatusRows, HazardStatus::open); }
OccurrenceStatus SafetyEnums::parseOccurrenceStatus(const Json& value)
{
    return safetyParse(value, occurrenceStatusRows, OccurrenceStatus::open);
}
OccurrenceCategory SafetyEnums::parseOccurrenceCategory(const Json& value)
{
    return safetyParse(value, occurrenceCategoryRows, OccurrenceCategory::voluntary);
}
QString SafetyEnums::key(HazardStatus v) { return QString::fromLatin1(hazardStatusRows[static_cast<int>(v)].key); }
QString SafetyEnums::key(OccurrenceStatus v) { return QString::fromLatin1(occurrenceStatusRows[static_cast<int>(v)].key); }
QString SafetyEnums::key(OccurrenceCategory v) { return QString::fromLatin1(occurrenceCategoryRows[static_cast<int>(v)].key); }
QString SafetyEnums::label(HazardStatus v) { return QString::fromLatin1(hazardStatusRows[static_cast<int>(v)].label); }
QString SafetyEnums::label(OccurrenceStatus v) { return QString::fromLatin1(occurrenceStatusRows[static_cast<int>(v)].label); }
QString SafetyEnums::label(OccurrenceCategory v)
{
    return QString::fromLatin1(occurrenceCategoryRows[static_cast<int>(v)].label);
}

QString Occurrence::title() const { return safetyTitle(record(), "Untitled report"); }

QString Hazard::title() const { return safetyTitle(record(), "Untitled hazard"); }

std::optional<RiskIndex> Hazard::current() const
{
    // A residual index wins even when it is worse than the initial one.
    if (std::optional<RiskIndex> r = residual()) return r;
    return risk();
}

bool Hazard::reviewDue(const QString& day) const
{
    const QString review = reviewDate();
    // An empty text sorts before every day, so without the check an unset review date would count
    // as due.
    return status() != HazardStatus::closed && !review.isEmpty() && review <= day;
}

QString SmsAction::title() const { return safetyTitle(record(), "Untitled action"); }

bool SmsAction::done() const
{
    // Only the boolean true counts; the text "true" or the number 1 leaves the action open.
    const Json& v = record()["done"];
    return v.is_bool() && v.get_bool();
}

bool SmsAction::overdue(const QString& day) const
{
    const QString d = due();
    // An action due "2024-05-10" becomes overdue on "2024-05-11", whereas a review is due on its
    // very date.
    return !done() && !d.isEmpty() && d < day;
}
