/*
 * Reads and builds the per-day record that holds each person's state and each helicopter's
 * maintenance flag, and finds the people still free on a date. States sit in fields named "p."
 * plus the person id, maintenance flags in fields named "h." plus the helicopter id.
 * UnassignedPeople loads people, categories and wishes once in its constructor, then reads rosters
 * and day status afresh on each call of on().
 */
#include "roster/day_status.h"

#include "model/enum_table.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/sort_keys.h"
#include "roster/roster_category.h"
#include "roster/roster_planner.h"

#include <QSet>

namespace {

struct DayStatusRow {
    const char* key;
    const char* label;
};
// The rows are looked up by position, so they must keep the order of the DayState values.
constexpr DayStatusRow dayStatusRows[] = {{"off", "Off"}, {"standby", "Standby"}, {"travelling", "Travelling"}};

// Returns the rest of each matching field name, so "p.42" gives "42". A deleted record yields an
// empty list even if its fields remain.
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
    // Without a date field the day is taken from the id after its first ten characters, so this
    // depends on the length of the id's lead-in.
    return id().mid(10);
}

const RecordIndexSpec& DayStatus::byDay()
{
    // Indexing through day() also files records that lack a date field under the day in their id.
    static const RecordIndexSpec spec(recordType, [](const SyncRecord& record, std::vector<std::string>& keys) {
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
    // An empty state is written as a null value, not left out, so that it can replace an earlier
    // one; dayStateOf() reads null as no state.
    for (const auto& [personId, state] : states)
        out.set(QStringLiteral("p.") + personId, state ? toJson(key(*state)) : Json());
    return out;
}

std::optional<DayStatus> DayStatusLookups::dayStatus(const RecordLookup& lookup, const QString& date)
{
    const SyncRecord* rec = lookup.get(Ids::dayStatus(date));
    // A deleted record is still returned; of(), inMaintenance() and the id lists are what treat it
    // as empty.
    if (!rec || rec->type != DayStatus::recordType) return std::nullopt;
    return DayStatus(*rec);
}

QList<Person> DayStatusLookups::unassignedOn(const RecordLookup& lookup, const QString& date, RosterCategory category)
{
    // This loads everybody for a single answer. For several dates or categories, keep one
    // UnassignedPeople and call on() repeatedly.
    return UnassignedPeople(lookup).on(date, category);
}

DayStatusLookups::UnassignedPeople::UnassignedPeople(const RecordLookup& lookup) : lookup_(lookup)
{
    QStringList names;
    for (const Person& person : Lookups::people(lookup)) {
        const OperationalPrefs prefs(person);
        people_.push_back({person, PersonRosterCategories::rosterCategories(person), prefs.mustOff(), prefs.preferOff()});
        names.append(person.fullName());
    }
    // byName_ holds positions in people_, sorted by full name, so on() gets name order without
    // sorting again. names is filled in step with people_, which lets one index serve both.
    byName_.resize(people_.size());
    for (std::size_t i = 0; i < byName_.size(); ++i) byName_[i] = static_cast<int>(i);
    std::stable_sort(byName_.begin(), byName_.end(), [&](int a, int b) { return names[a] < names[b]; });
}

QList<Person> DayStatusLookups::UnassignedPeople::on(const QString& date, RosterCategory category) const
{
    // Collects everyone on a roster or team roster that day, whatever the category, so a person
    // busy in one category is not offered in another.
    QSet<QString> busy;
    for (const Roster& roster : Lookups::rostersOn(lookup_, date))
        for (const QString& id : roster.people()) busy.insert(id);
    for (const TeamRoster& team : TeamRosterLookups::teamRostersOn(lookup_, date))
        for (const QString& id : team.people()) busy.insert(id);
    const auto day = dayStatus(lookup_, date);

    QList<Person> out;
    for (int i : byName_) {
        const Entry& e = people_[static_cast<std::size_t>(i)];
        if (!e.person.active() || busy.contains(e.person.id())) continue;
        if (!e.categories.contains(category)) continue;
        // Any recorded state rules the person out, standby and travelling as well as off.
        if (day && day->of(e.person.id())) continue;
        if (e.mustOff.contains(date) || e.preferOff.contains(date)) continue;
        out.append(e.person);
    }
    return out;
}

// Follows the order of people_, not name order, and does not apply the active check that on()
// makes.
QList<Person> DayStatusLookups::UnassignedPeople::wishingOff(const QString& date, bool must) const
{
    QList<Person> out;
    for (const Entry& e : people_)
        if ((must ? e.mustOff : e.preferOff).contains(date)) out.append(e.person);
    return out;
}
