/*
 * Reads and builds the record of one day, in which "p." fields hold a person's state as a text key
 * and "h." fields mark helicopters in maintenance with a boolean. Single lookups build the field
 * name from an id, while the lists scan the fields and cut the prefix off again. A deleted record
 * reads as having no states and no maintenance.
 */
#include "model/day_status.h"

#include "model/enum_table.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/sort_keys.h"

#include <QSet>

namespace {

struct DayStatusRow {
    const char* key;
    const char* label;
};
// The rows must stand in the order EnumTable::row numbers the states, since key and label index
// with it.
constexpr DayStatusRow dayStatusRows[] = {{"off", "Off"}, {"standby", "Standby"}, {"travelling", "Travelling"}};

// Gives the ids in field order: a matching field "p.17" yields "17".
QStringList idsWithPrefix(const SyncRecord& rec, QStringView prefix, const auto& matches)
{
    QStringList out;
    if (rec.isDeleted()) return out;
    for (const auto& e : rec.fields())
        if (e.key.startsWith(prefix) && matches(e.value.v)) out.append(e.key.mid(prefix.size()));
    return out;
}

} // namespace

QString key(DayState state) { return QString::fromLatin1(dayStatusRows[EnumTable::row(state)].key); }
QString label(DayState state) { return QString::fromLatin1(dayStatusRows[EnumTable::row(state)].label); }
std::optional<DayState> tryParseDayState(QStringView key) { return EnumTable::byKey(key, allDayStates, dayStatusRows); }

std::optional<DayState> dayStateOf(const Json& value)
{
    if (const auto* s = value.if_string()) return tryParseDayState(toQString(*s));
    return std::nullopt;
}

QString DayStatus::day() const
{
    if (const auto date = record().str("date")) return *date;
    // Without a text date, the day is what follows the id's first ten characters, empty for a
    // shorter id.
    return id().mid(10);
}

const RecordIndexSpec& DayStatus::byDay()
{
    static const RecordIndexSpec spec(recordType, {"date"}, [](const SyncRecord& record, std::vector<std::string>& keys) {
        // Going through day() also indexes records that carry their day only in the id.
        keys.push_back(DayStatus(record).day().toStdString());
    });
    return spec;
}

std::optional<DayState> DayStatus::of(const QString& personId) const
{
    if (isDeleted()) return std::nullopt;
    return dayStateOf(record()[QStringLiteral("p.") + personId]);
}

bool DayStatus::inMaintenance(const QString& helicopterId) const
{
    return !isDeleted() && record().flag(QStringLiteral("h.") + helicopterId);
}

QStringList DayStatus::peopleIn(DayState state) const
{
    const std::string stateKey = key(state).toStdString();
    return idsWithPrefix(record(), u"p.", [&](const Json& v) { return v.is_string() && v.get_string() == stateKey; });
}

QStringList DayStatus::maintenance() const
{
    return idsWithPrefix(record(), u"h.", [](const Json& v) { return v.is_bool() && v.get_bool(); });
}

FieldChanges DayStatus::fields(const QString& date, const States& states)
{
    FieldChanges out;
    out.set(QStringLiteral("date"), date);
    for (const auto& [personId, state] : states)
        out.set(QStringLiteral("p.") + personId, state ? toJson(key(*state)) : Json());
    return out;
}

std::optional<DayStatus> DayStatusLookups::dayStatus(const RecordLookup& lookup, const QString& date)
{
    const SyncRecord* rec = lookup.get(Ids::dayStatus(date));
    // A record of another type under this id counts as absent; a deleted one is still returned.
    if (!rec || rec->type != DayStatus::recordType) return std::nullopt;
    return DayStatus(*rec);
}
