/*
 * Turns the stored fields of an activity record into typed values: category, crew roles, shifts,
 * shift times and file names. The getters read the record on each call and fall back to a default,
 * or to a guess from the name, when a field is missing or does not read. Shift times run through
 * one chain: shiftTimes normalises the stored texts, and shiftWindow and shiftWindowLabel build on
 * its result. Nothing here writes to the record; withShiftTime returns a new map for the caller to
 * store.
 */
#include "model/activity.h"

#include "model/enum_table.h"
#include "model/json_members.h"
#include "util/dates.h"
#include "util/names.h"

#include <QTime>

namespace {

struct ActivityCategoryRow {
    const char* key;
    const char* label;
};
// key and label index this table with EnumTable::row, so a new category needs a row here as well
// as an entry in allActivityCategories.
constexpr ActivityCategoryRow activityCategoryRows[] = {
    {"line", "Line flights"},
    {"offshore", "Offshore (HOFO) flights"},
    {"hems", "Medical (HEMS) flights"},
};


std::optional<QTime> activityTimeOf(const std::optional<QString>& hhmmText)
{
    if (!hhmmText) return std::nullopt;
    const auto minutes = minutesOfDay(*hhmmText);
    if (!minutes) return std::nullopt;
    // Minutes since midnight split into hour and minute: 815 gives 13:35.
    return QTime(*minutes / 60, *minutes % 60);
}

} // namespace

QString Activity::displayName() const
{
    if (!base_) return name();
    return name() + u' ' + base_->name();
}

QString Activity::operation() const
{
    if (const auto op = record().str("operation")) return *op;
    return name();
}

std::optional<ActivityCategory> Activity::category() const
{
    if (const auto stored = tryParseActivityCategory(record().str("category"))) return stored;
    return guessActivityCategory(QString(name() + u' ' + operation()));
}

QList<CrewRole> Activity::crewRoles() const
{
    const QStringList keys = record().strings("roles");
    QList<CrewRole> out;
    // Walking allCrewRoles instead of the stored list fixes the order, drops unknown keys and
    // takes a repeated key once.
    for (CrewRole role : allCrewRoles)
        if (keys.contains(key(role))) out.append(role);
    if (out.isEmpty()) out = {CrewRole::commander, CrewRole::copilot};
    return out;
}

QList<CrewRole> Activity::requiredRoles() const
{
    QList<CrewRole> out = crewRoles();
    if (!record().has("requiredRoles")) return out;
    const QStringList keys = record().strings("requiredRoles");
    // Narrows crewRoles, so a required key outside the crew is ignored. There is no fallback here:
    // a present field that matches no crew role leaves the result empty.
    out.removeIf([&](CrewRole r) { return !keys.contains(key(r)); });
    return out;
}

QList<Shift> Activity::shifts() const
{
    bool present[allShifts.size()] = {};
    for (const QString& s : record().strings("shifts")) present[index(parseShift(s))] = true;
    QList<Shift> out;
    for (Shift s : allShifts)
        if (present[index(s)]) out.append(s);
    if (out.isEmpty()) out.append(Shift::day);
    return out;
}

ShiftTimes Activity::shiftTimes(Shift shift) const
{
    const JsonObject& all = record().map("shiftTimes");
    // The temporary byte array lives until the end of this statement, long enough for the view
    // that if_contains reads.
    const Json* entry = all.if_contains(toStdView(key(shift).toLatin1()));
    if (!entry || !entry->is_object()) return {};
    const JsonObject& times = entry->get_object();
    const auto read = [&](std::string_view k) -> std::optional<QString> {
        const auto t = JsonMembers::str(times, k);
        return t ? normalizeTime(*t) : std::nullopt;
    };
    return ShiftTimes{read("start"), read("end")};
}

ShiftWindow Activity::shiftWindow(const QString& isoDate, Shift shift) const
{
    const auto day = tryParseIsoDay(isoDate);
    if (!day) return {};
    const ShiftTimes times = shiftTimes(shift);
    const auto start = activityTimeOf(times.start);
    const auto end = activityTimeOf(times.end);
    ShiftWindow w;
    if (start) w.start = QDateTime(*day, *start, localZone());
    if (end) {
        // A shift from 20:00 to 08:00 ends on the next day, and equal times make a window of a
        // whole day. Without a start the end stays on the given date.
        const bool overMidnight = start && *end <= *start;
        w.end = QDateTime(overMidnight ? day->addDays(1) : *day, *end, localZone());
    }
    return w;
}

std::optional<QString> Activity::shiftWindowLabel(Shift shift) const
{
    const ShiftTimes t = shiftTimes(shift);
    if (!t.start && !t.end) return std::nullopt;
    return t.start.value_or(QStringLiteral("?")) + u'-' + t.end.value_or(QStringLiteral("?"));
}

JsonObject Activity::withShiftTime(Shift shift, const ShiftTimeChange& change) const
{
    JsonObject out;
    // Entries that are no objects are left behind, so the get_object below cannot fail on the
    // stored entry.
    for (const auto& member : record().map("shiftTimes"))
        if (member.value().is_object()) out[member.key()] = member.value();
    const QByteArray shiftKey = key(shift).toLatin1();
    JsonObject entry;
    if (const Json* stored = out.if_contains(toStdView(shiftKey))) entry = stored->get_object();
    // An absent time returns early and keeps the stored one; a text that is no time becomes null,
    // which the loop below removes.
    const auto set = [&](std::string_view k, const std::optional<QString>& typed) {
        if (!typed) return;
        if (const auto t = normalizeTime(*typed)) entry[k] = toJson(*t);
        else entry[k] = nullptr;
    };
    set("start", change.start);
    set("end", change.end);
    for (auto it = entry.begin(); it != entry.end();) {
        // erase returns the position to go on from, so the iterator is advanced only when nothing
        // was removed.
        if (it->value().is_null()) it = entry.erase(it);
        else ++it;
    }
    if (entry.empty()) out.erase(toStdView(shiftKey));
    else out[toStdView(shiftKey)] = std::move(entry);
    return out;
}

bool Activity::requiresForm(const QString& formTypeId) const
{
    return record().strings("forms").contains(formTypeId);
}

bool Activity::ocReport() const
{
    const Json& stored = record()["ocReport"];
    if (stored.is_bool()) return stored.get_bool();
    return (name() + u' ' + operation()).toLower().contains(u"hems");
}

bool Activity::hho() const
{
    const Json& stored = record()["hho"];
    return !(stored.is_bool() && !stored.get_bool());
}

QString Activity::filePrefix() const
{
    if (const auto* s = record()["filePrefix"].if_string(); s && !s->empty()) return toQString(*s);
    QString prefix = slugify(name());
    if (base_) prefix += u'-' + base_->code();
    return prefix;
}

std::optional<double> Activity::fuel(const std::optional<QString>& helicopterId, const QString& key) const
{
    if (!helicopterId) return std::nullopt;
    return record().real(fuelKey(*helicopterId, key));
}

QString Activity::fuelKey(const QString& helicopterId, const QString& key)
{
    // The id "h1" and the key "trip" give "fuelPlan.h1.trip".
    return QStringLiteral("fuelPlan.") + helicopterId + u'.' + key;
}

QString key(ActivityCategory category) { return QString::fromLatin1(activityCategoryRows[EnumTable::row(category)].key); }
QString label(ActivityCategory category) { return QString::fromLatin1(activityCategoryRows[EnumTable::row(category)].label); }

std::optional<ActivityCategory> tryParseActivityCategory(std::optional<QStringView> text)
{
    if (!text) return std::nullopt;
    return EnumTable::byKey(*text, allActivityCategories, activityCategoryRows);
}

std::optional<ActivityCategory> guessActivityCategory(QStringView text)
{
    const QString lower = text.toString().toLower();
    // The matches are substrings and the first hit wins: "HEMS offshore" gives hems, and "airline"
    // counts as line.
    if (lower.contains(u"hems")) return ActivityCategory::hems;
    if (lower.contains(u"offshore") || lower.contains(u"hofo")) return ActivityCategory::offshore;
    if (lower.contains(u"line") || lower.contains(u"passenger")) return ActivityCategory::line;
    return std::nullopt;
}
