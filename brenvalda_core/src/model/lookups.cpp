/*
 * Answers questions about the records of a RecordLookup: single records by id, lists of a type,
 * duties, rosters, flights and legs by day or owner, and the base a helicopter stands at. The
 * calls by id check the record's type and wrap it in its view. The list calls take candidates from
 * an index or from the whole type, drop deleted records and apply the caller's options. Duty lists
 * share one filter and sort, sortedDuties, while a duty's legs are reached through its flights.
 * The helicopter's base comes from recent rosters first and from its own record second.
 */
#include "model/lookups.h"

#include "model/ids.h"
#include "model/settings.h"
#include "model/sort_keys.h"
#include "util/dates.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace {

// The static reference asks RecordIndexSpec for the spec only at the first call, and later queries
// reuse it; the index functions below work the same way.
const RecordIndexSpec& dutiesByDate()
{
    static const RecordIndexSpec& spec = RecordIndexSpec::field(Duty::recordType, QStringLiteral("date"));
    return spec;
}

const RecordIndexSpec& dutiesByActivity()
{
    static const RecordIndexSpec& spec = RecordIndexSpec::field(Duty::recordType, QStringLiteral("activityId"));
    return spec;
}

const RecordIndexSpec& rostersByDate()
{
    static const RecordIndexSpec& spec = RecordIndexSpec::field(Roster::recordType, QStringLiteral("date"));
    return spec;
}

const RecordIndexSpec& formsByDuty()
{
    static const RecordIndexSpec& spec = RecordIndexSpec::field(FormRecord::recordType, QStringLiteral("dutyId"));
    return spec;
}

const RecordIndexSpec& legsByFlight()
{
    static const RecordIndexSpec& spec = RecordIndexSpec::field(Leg::recordType, QStringLiteral("flightId"));
    return spec;
}

// The record with that id when it has the type; nullptr for no id, no record or another type.
const SyncRecord* recordOfType(const RecordLookup& lookup, const std::optional<QString>& id, const QString& type)
{
    if (!id || id->isEmpty()) return nullptr;
    const SyncRecord* rec = lookup.get(*id);
    return rec && rec->type == type ? rec : nullptr;
}

// Does not look at deletion: a deleted record still comes back as a view, so callers that must
// leave it out, such as heliType and roster, test isDeleted themselves.
template <typename View>
std::optional<View> viewOf(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (const SyncRecord* rec = recordOfType(lookup, id, View::recordType)) return View(*rec);
    return std::nullopt;
}

// Only a stored boolean false makes a record inactive. A missing field, null or the text "false"
// leaves it active.
bool isInactive(const SyncRecord& rec)
{
    const Json& v = rec["active"];
    return v.is_bool() && !v.get_bool();
}

// includeInactive lifts only the active test; a deleted record stays out in both cases.
bool listed(const SyncRecord& rec, bool includeInactive)
{
    return !rec.isDeleted() && (includeInactive || !isInactive(rec));
}

// A stored text as UTF-8 without copying when the value is a text; other values through
// their text form, kept in the store given.
std::string_view textView(const Json& value, std::deque<std::string>& owned)
{
    if (const auto* s = value.if_string()) return std::string_view(*s);
    const auto text = textOf(value);
    if (!text) return {};
    // The views handed out point into the record or into this store, so both must outlive them. A
    // deque keeps its elements in place when it grows at the end; a growing vector could move its
    // strings and leave earlier views dangling.
    owned.push_back(text->toStdString());
    return owned.back();
}

// The value's text equals the wanted UTF-8 text ("" for an absent field).
bool textEquals(const Json& v, std::string_view wanted)
{
    if (const auto* s = v.if_string()) return std::string_view(*s) == wanted;
    const auto text = textOf(v);
    return text ? text->toStdString() == wanted : wanted.empty();
}

bool textEquals(const SyncRecord& rec, FieldKey key, std::string_view wanted) { return textEquals(rec[key], wanted); }


bool hasRoleKey(const SyncRecord& rec, std::string_view roleKey)
{
    for (const Json& item : rec.list("roles"))
        if (const auto* s = item.if_string(); s && std::string_view(*s) == roleKey) return true;
    return false;
}

// A value that is not a text counts as filled unless it is null, so the number 0 or a false
// passes.
bool nonEmptyText(const Json& v)
{
    if (const auto* s = v.if_string()) return !s->empty();
    return !v.is_null();
}

bool nonEmptyText(const SyncRecord& rec, FieldKey key) { return nonEmptyText(rec[key]); }

// Anything but the exact text "night", a missing shift included, is treated as the day shift.
bool isNight(const Json& shift)
{
    const auto* s = shift.if_string();
    return s && std::string_view(*s) == "night";
}

std::string utf8(const QString& text) { return text.toStdString(); }

// "yyyy-mm-dd" as the number yyyymmdd; -1 for any other text.
int isoDayNumber(std::string_view text)
{
    // Checks the shape and the digits, not the calendar: "2024-03-05" gives 20240305, while
    // "2024-3-5" gives -1 for its length. Because the width is fixed, the numbers order just as
    // the texts do, which sortedDuties depends on.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return -1;
    int n = 0;
    for (std::size_t i = 0; i < 10; ++i) {
        if (i == 4 || i == 7) continue;
        if (text[i] < '0' || text[i] > '9') return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

// The day the location is asked for: the given ISO day, else the current duty date.
std::optional<QDate> locationDay(const RecordLookup& lookup, const std::optional<QString>& date)
{
    // A given date that cannot be parsed yields nullopt, not the duty date; heliBaseIds then uses
    // the helicopters' own bases.
    if (date) return tryParseIsoDay(*date);
    return tryParseIsoDay(
        GlobalSettings::dutyDate(lookup));
}

// For each of the helicopters, the base of the latest live roster of the 30 days up to the
// day that names it (as its helicopter or as a change during the shift) and has an activity
// and a base. Later days win, then the night shift; on a tie the later record in store order.
QHash<QString, QString> rosterBases(const RecordLookup& lookup, const QDate& day, const QList<Helicopter>& helicopters)
{
    struct Latest {
        std::string_view date;
        int shift = 0;
        const SyncRecord* roster = nullptr;
    };
    QHash<QString, Latest> latest;
    // Seeding the map with the wanted ids lets the loop skip other helicopters with one find. An
    // entry whose roster stays nullptr had no match.
    for (const Helicopter& h : helicopters) latest.insert(h.id(), Latest{});
    // Both ends count, hence 29 and not 30: for 2024-03-30 the window runs from 2024-03-01 to
    // 2024-03-30.
    const std::string first = isoDate(day.addDays(-29)).toStdString();
    const std::string last = isoDate(day).toStdString();
    // Lives outside the loop because Latest::date may still view a text kept here when later
    // rosters are compared.
    std::deque<std::string> owned;
    QStringList named;
    // A date with more after its day sorts after the bare day: the range ends before the next.
    const QString next = isoDate(day.addDays(1));
    for (const SyncRecord* rec : lookup.indexedIn(rostersByDate(), toQString(first), next)) {
        if (rec->isDeleted()) continue;
        // Cutting the text to 10 characters lets "2024-03-30T07:00" count as 2024-03-30, both
        // against the window and when two rosters of one day are compared by shift.
        const std::string_view date = textView((*rec)["date"], owned).substr(0, 10);
        if (date < first || date > last || !nonEmptyText(*rec, "activityId") || !nonEmptyText(*rec, "baseId")) continue;
        named.clear();
        if (const auto heli = rec->str("helicopterId")) named.append(*heli);
        // The keys of the map are not needed, only the helicopters its values name. One roster can
        // so place several helicopters at its base.
        for (const auto& change : rec->map("heliAt"))
            if (const auto* s = change.value().if_string()) named.append(toQString(*s));
        const int shift = isNight((*rec)["shift"]) ? 1 : 0;
        for (const QString& id : named) {
            const auto it = latest.find(id);
            if (it == latest.end()) continue;
            Latest& l = it.value();
            // With the night roster of 2024-03-10 held, a day roster of that date is passed over
            // (0 >= 1 fails), but the day roster of 2024-03-11 replaces it because the date is
            // compared first.
            if (!l.roster || date > l.date || (date == l.date && shift >= l.shift)) l = Latest{date, shift, rec};
        }
    }
    QHash<QString, QString> out;
    // Helicopters without a match are left out, not stored as "", so that heliBaseIds can find
    // them with contains and fall back.
    for (auto it = latest.cbegin(); it != latest.cend(); ++it)
        if (it->roster) out.insert(it.key(), it->roster->str("baseId").value_or(QString()));
    return out;
}


} // namespace

// Applies none of the filters of people(): deleted, inactive and station persons are returned too,
// so a caller that must not offer them has to check.
std::optional<Person> Lookups::person(const RecordLookup& lookup, const std::optional<QString>& id)
{
    return viewOf<Person>(lookup, id);
}

std::optional<Activity> Lookups::activity(const RecordLookup& lookup, const std::optional<QString>& id)
{
    const SyncRecord* rec = recordOfType(lookup, id, Activity::recordType);
    if (!rec) return std::nullopt;
    // The base is looked up here and handed to the view along with the record; it is nullopt when
    // the activity names no base record.
    return Activity(*rec, base(lookup, rec->str("baseId")));
}

std::optional<Base> Lookups::base(const RecordLookup& lookup, const std::optional<QString>& id)
{
    return viewOf<Base>(lookup, id);
}

std::optional<Helicopter> Lookups::helicopter(const RecordLookup& lookup, const std::optional<QString>& id)
{
    const SyncRecord* rec = recordOfType(lookup, id, Helicopter::recordType);
    if (!rec) return std::nullopt;
    // A deleted type is dropped by heliType, so the helicopter is then built without a type, just
    // as when it names none.
    return Helicopter(*rec, heliType(lookup, rec->str("typeId")));
}

std::optional<HeliType> Lookups::heliType(const RecordLookup& lookup, const std::optional<QString>& id)
{
    auto type = viewOf<HeliType>(lookup, id);
    if (type && type->isDeleted()) return std::nullopt;
    return type;
}

std::optional<Duty> Lookups::duty(const RecordLookup& lookup, const std::optional<QString>& id)
{
    return viewOf<Duty>(lookup, id);
}

std::optional<FormRecord> Lookups::form(const RecordLookup& lookup, const std::optional<QString>& id)
{
    return viewOf<FormRecord>(lookup, id);
}

std::optional<Leg> Lookups::leg(const RecordLookup& lookup, const std::optional<QString>& id)
{
    return viewOf<Leg>(lookup, id);
}

std::optional<Meteo> Lookups::meteo(const RecordLookup& lookup, const std::optional<QString>& id)
{
    return viewOf<Meteo>(lookup, id);
}

std::optional<CustomGroup> Lookups::customGroup(const RecordLookup& lookup, const std::optional<QString>& id)
{
    auto group = viewOf<CustomGroup>(lookup, id);
    if (group && group->isDeleted()) return std::nullopt;
    return group;
}

std::optional<Roster> Lookups::roster(const RecordLookup& lookup, const QString& activityId, const QString& isoDay, Shift shift)
{
    // The id is made from activity, day and shift, so this is a single lookup by id and not a
    // search. A roster stored under another id is not found here, even if its fields match.
    auto r = viewOf<Roster>(lookup, Ids::roster(activityId, isoDay, key(shift)));
    if (r && r->isDeleted()) return std::nullopt;
    return r;
}

// Neither type nor deletion is checked, and the pointer can be nullptr, so callers test it as
// globalLidPresets does.
const SyncRecord* Lookups::settingsRecord(const RecordLookup& lookup) { return lookup.get(Ids::settings); }

QList<Person> Lookups::people(const RecordLookup& lookup, const PeopleOptions& options)
{
    // Holds the sort keys, so that names are read and lower-cased once per person and not in each
    // comparison.
    struct Keyed {
        QString last;
        QString first;
        const SyncRecord* rec;
    };
    std::vector<Keyed> keyed;
    const auto records = lookup.ofType(Person::recordType);
    keyed.reserve(static_cast<std::size_t>(records.size()));
    for (const SyncRecord* rec : records) {
        // The built-in administrator and holders of the "station" role stay out even when
        // includeInactive is set.
        if (!listed(*rec, options.includeInactive) || rec->id == Ids::builtInAdmin || hasRoleKey(*rec, "station")) continue;
        keyed.push_back(Keyed{rec->str("lastName").value_or(QString()).toLower(),
                              rec->str("firstName").value_or(QString()), rec});
    }
    // Last names compare without case, first names with it. The stable sort leaves persons with
    // equal names in the store's order, so the list does not shuffle between calls on the same
    // records.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.last != b.last) return a.last < b.last;
        return a.first < b.first;
    });
    QList<Person> out;
    out.reserve(static_cast<qsizetype>(keyed.size()));
    for (const Keyed& k : keyed) out.append(Person(*k.rec));
    return out;
}

QList<Base> Lookups::bases(const RecordLookup& lookup, const BasesOptions& options)
{
    QList<Base> out;
    for (const SyncRecord* rec : lookup.ofType(Base::recordType))
        if (listed(*rec, options.includeInactive)) out.append(Base(*rec));
    // The order number decides first; the lower-cased name matters only between bases with the
    // same number.
    sortByKey(out, [](const Base& b) { return std::pair(b.order(), b.name().toLower()); });
    return out;
}

QList<Activity> Lookups::activities(const RecordLookup& lookup, const ActivitiesOptions& options)
{
    QList<Activity> out;
    for (const SyncRecord* rec : lookup.ofType(Activity::recordType)) {
        if (!listed(*rec, options.includeInactive)) continue;
        // A missing baseId compares as "", so asking for the base "" finds the activities without
        // one.
        if (options.baseId && rec->str("baseId").value_or(QString()) != *options.baseId) continue;
        out.append(Activity(*rec, base(lookup, rec->str("baseId"))));
    }
    sortByKey(out, [](const Activity& a) { return std::pair(a.order(), a.name().toLower()); });
    return out;
}

QList<Helicopter> Lookups::helicopters(const RecordLookup& lookup, const HelicoptersOptions& options)
{
    QList<Helicopter> out;
    for (const SyncRecord* rec : lookup.ofType(Helicopter::recordType))
        if (listed(*rec, options.includeInactive)) out.append(Helicopter(*rec, heliType(lookup, rec->str("typeId"))));
    if (options.baseId) {
        // The whole list is located in one call, so the rosters of the window are walked once and
        // not once per helicopter.
        const QHash<QString, QString> at = HelicopterLocation::heliBaseIds(lookup, out);
        out.removeIf([&](const Helicopter& h) {
            const QString now = at.value(h.id());
            // A helicopter whose base is unknown is offered at every base. When "b1" is asked for,
            // those at "b1" and "" stay and one at "b2" goes.
            return !now.isEmpty() && now != *options.baseId;
        });
    }
    sortByKey(out, [](const Helicopter& h) { return std::pair(h.order(), h.registration().toLower()); });
    return out;
}

QList<HeliType> Lookups::heliTypes(const RecordLookup& lookup)
{
    QList<HeliType> out;
    for (const SyncRecord* rec : lookup.ofType(HeliType::recordType))
        if (!rec->isDeleted()) out.append(HeliType(*rec));
    // Type names compare with case here, so "a" comes after "B".
    sortByKey(out, [](const HeliType& t) { return t.name(); });
    return out;
}

QList<CustomGroup> Lookups::customGroups(const RecordLookup& lookup)
{
    QList<CustomGroup> out;
    for (const SyncRecord* rec : lookup.ofType(CustomGroup::recordType))
        if (!rec->isDeleted()) out.append(CustomGroup(*rec));
    sortByKey(out, [](const CustomGroup& g) { return std::pair(g.order(), g.name().toLower()); });
    return out;
}

namespace {

// The candidates of duties(): one day's or one activity's from their index when asked for,
// else every duty.
QList<const SyncRecord*> dutyCandidates(const RecordLookup& lookup, const Lookups::DutiesOptions& options)
{
    // With both a date and an activity set, the date's index supplies the candidates and
    // sortedDuties filters by activity afterwards.
    if (options.date) return lookup.indexed(dutiesByDate(), *options.date);
    if (options.activityId) return lookup.indexed(dutiesByActivity(), *options.activityId);
    return lookup.ofType(Duty::recordType);
}

// Declared ahead of its definition because the three public duty functions below call it.
QList<Duty> sortedDuties(const QList<const SyncRecord*>& records, const Lookups::DutiesOptions& options);

} // namespace

QList<Duty> Lookups::duties(const RecordLookup& lookup, const DutiesOptions& options)
{
    return sortedDuties(dutyCandidates(lookup, options), options);
}

QList<Duty> Lookups::dutiesBetween(const RecordLookup& lookup, const QString& from, const QString& to, bool includeArchived)
{
    const DutiesOptions options{.activityId = std::nullopt, .date = std::nullopt, .includeArchived = includeArchived};
    // The bounds are applied by the index alone: options carries no date, so sortedDuties does not
    // test them again.
    return sortedDuties(lookup.indexedIn(dutiesByDate(), from, to), options);
}

QList<Duty> Lookups::dutiesOf(const RecordLookup& lookup, const QString& userId, bool includeArchived)
{
    const DutiesOptions options{.activityId = std::nullopt, .date = std::nullopt, .includeArchived = includeArchived};
    QList<Duty> out = sortedDuties(lookup.indexed(Duty::byPerson(), userId), options);
    // The index only proposes candidates; includes has the last word on whether the person belongs
    // to the duty. Removing entries keeps the sorted order.
    out.removeIf([&](const Duty& d) { return !d.includes(userId); });
    return out;
}

namespace {

QList<Duty> sortedDuties(const QList<const SyncRecord*>& records, const Lookups::DutiesOptions& options)
{
    struct Keyed {
        // An ISO day as yyyymmdd, which orders as its text does; -1 for any other text.
        int day;
        // 0 for day and 1 for night, so ascending order puts the day shift first within a date.
        int shift;
        std::string_view date;
        // The record id, copied into one buffer so that ties compare in cached memory.
        std::size_t idAt;
        // Counted in UTF-16 units, like idAt, and not in bytes.
        qsizetype idSize;
        const SyncRecord* rec;
    };
    const std::string wantedDate = options.date ? utf8(*options.date) : std::string();
    const std::string wantedActivity = options.activityId ? utf8(*options.activityId) : std::string();
    // Must live as long as keyed, whose date views may point into it.
    std::deque<std::string> owned;
    std::vector<Keyed> keyed;
    std::vector<char16_t> ids;
    keyed.reserve(static_cast<std::size_t>(records.size()));
    // 40 units per id is only an estimate to save reallocations; longer ids simply make the buffer
    // grow.
    ids.reserve(static_cast<std::size_t>(records.size()) * 40);
    for (const SyncRecord* rec : records) {
        // The filters first: they leave most records out after one field.
        const std::string_view day = textView((*rec)["date"], owned);
        if (options.date && day != wantedDate) continue;
        if (options.activityId && !textEquals((*rec)["activityId"], wantedActivity)) continue;
        if (rec->isDeleted()) continue;
        if (!options.includeArchived && nonEmptyText((*rec)["archivedFrom"])) continue;
        // An offset is kept and not a pointer, since the insert below may move the buffer.
        const std::size_t idAt = ids.size();
        ids.insert(ids.end(), rec->id.utf16(), rec->id.utf16() + rec->id.size());
        keyed.push_back(Keyed{isoDayNumber(day), isNight((*rec)["shift"]) ? 1 : 0, day, idAt, rec->id.size(), rec});
    }
    // Taken only once all ids are in: the buffer must not grow from here on, or idOf would read
    // freed memory.
    const char16_t* idText = ids.data();
    const auto idOf = [idText](const Keyed& k) { return QStringView(idText + k.idAt, k.idSize); };
    // An empty list passes this test too and leaves through the packed branch with an empty
    // result.
    const bool allIsoDays = std::all_of(keyed.begin(), keyed.end(), [](const Keyed& k) { return k.day >= 0; });
    if (!allIsoDays) {
        std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
            // Two ISO days compare as numbers, any other pair as text. Mixing both keeps one
            // consistent order only because the numbers rank ISO days as their texts do. Dates run
            // downwards, so a duty with an empty date comes last.
            if (a.day >= 0 && b.day >= 0) {
                if (a.day != b.day) return a.day > b.day;
            } else if (a.date != b.date) {
                return a.date > b.date;
            }
            if (a.shift != b.shift) return a.shift < b.shift;
            return idOf(a) < idOf(b);
        });
    } else {
        // Day (newest first) and shift packed above the position: plain numbers sort fast, and
        // only the duties of one day and shift are then ordered by id.
        std::vector<std::uint64_t> order;
        order.reserve(keyed.size());
        // 20240306 becomes 79759693 and 20240305 becomes 79759694, so the newer day sorts first.
        // The inverted day needs at most 27 bits and sits above bit 32, which holds the shift, so
        // it fits in 64 bits. The low 32 bits hold the position in keyed. A day of -1 must not get
        // here, which allIsoDays ensures.
        for (std::size_t i = 0; i < keyed.size(); ++i)
            order.push_back((std::uint64_t(99999999 - keyed[i].day) << 33) | (std::uint64_t(keyed[i].shift) << 32) | i);
        std::sort(order.begin(), order.end());
        for (auto from = order.begin(); from != order.end();) {
            // Shifting by 32 drops the position and leaves day and shift, so to stops at the first
            // duty that differs in either.
            auto to = from + 1;
            while (to != order.end() && (*to >> 32) == (*from >> 32)) ++to;
            if (to - from > 1)
                std::sort(from, to, [&](std::uint64_t a, std::uint64_t b) {
                    // The mask gives back the position in keyed. Only entries with equal upper
                    // bits are reordered, so the order by day and shift is kept.
                    return idOf(keyed[a & 0xFFFFFFFFu]) < idOf(keyed[b & 0xFFFFFFFFu]);
                });
            from = to;
        }
        QList<Duty> out;
        out.reserve(static_cast<qsizetype>(order.size()));
        for (std::uint64_t o : order) out.append(Duty(*keyed[o & 0xFFFFFFFFu].rec));
        return out;
    }
    QList<Duty> out;
    out.reserve(static_cast<qsizetype>(keyed.size()));
    for (const Keyed& k : keyed) out.append(Duty(*k.rec));
    return out;
}

} // namespace

QList<Roster> Lookups::rostersOn(const RecordLookup& lookup, const QString& isoDay, const RostersOnOptions& options)
{
    const std::string day = utf8(isoDay);
    const std::string base = options.baseId ? utf8(*options.baseId) : std::string();
    QList<Roster> out;
    const auto records = lookup.indexed(rostersByDate(), isoDay);
    for (const SyncRecord* rec : records) {
        // The index hit is confirmed against the exact date text, and a roster without an activity
        // is left out. The result keeps the order in which the index gives the records.
        if (rec->isDeleted() || !textEquals(*rec, "date", day) || !nonEmptyText(*rec, "activityId")) continue;
        if (options.baseId && !textEquals(*rec, "baseId", base)) continue;
        if (options.shift) {
            const Shift shift = isNight((*rec)["shift"]) ? Shift::night : Shift::day;
            // Asking for a shift also leaves out the extra rosters. Without a shift they stay in,
            // which extrasOn relies on.
            if (shift != *options.shift || rec->flag("extra")) continue;
        }
        out.append(Roster(*rec));
    }
    return out;
}

QList<Roster> Lookups::rostersOf(const RecordLookup& lookup, const QString& userId, const QString& isoDay)
{
    QList<Roster> out = rostersOn(lookup, isoDay);
    out.removeIf([&](const Roster& r) { return !r.includes(userId); });
    return out;
}

QList<Roster> Lookups::extrasOn(const RecordLookup& lookup, const QString& isoDay, const QString& activityId)
{
    QList<Roster> out = rostersOn(lookup, isoDay);
    out.removeIf([&](const Roster& r) { return !r.isExtra() || r.activityId() != activityId; });
    // Starts from all rosters of the day, so the order by start time has to be made here.
    sortByKey(out, [](const Roster& r) { return r.start(); });
    return out;
}

QList<FormRecord> Lookups::flightsOf(const RecordLookup& lookup, const QString& dutyId)
{
    const std::string duty = utf8(dutyId);
    QList<FormRecord> out;
    const auto records = lookup.indexed(formsByDuty(), dutyId);
    // A duty can have forms of other types under the same index key; only "ofp" forms count as
    // flights.
    for (const SyncRecord* rec : records)
        if (!rec->isDeleted() && textEquals(*rec, "formType", "ofp") && textEquals(*rec, "dutyId", duty))
            out.append(FormRecord(*rec));
    sortByKey(out, [](const FormRecord& f) { return f.createdAt(); });
    return out;
}

QList<Leg> Lookups::legsOf(const RecordLookup& lookup, const QString& flightId)
{
    const std::string flight = utf8(flightId);
    QList<Leg> out;
    const auto records = lookup.indexed(legsByFlight(), flightId);
    for (const SyncRecord* rec : records)
        if (!rec->isDeleted() && textEquals(*rec, "flightId", flight)) out.append(Leg(*rec));
    // The index is a real number, so a leg at 1.5 falls between 1 and 2, and one without an index
    // counts as 0. The id settles equal places, which keeps the order the same on each call.
    sortByKey(out, [](const Leg& l) { return std::pair(l.index(), l.id()); });
    return out;
}

QList<Leg> Lookups::legsOfDuty(const RecordLookup& lookup, const QString& dutyId)
{
    QList<Leg> out;
    // Legs stay grouped by flight, flights by creation time and legs by their place; they are not
    // merged by time of day.
    for (const FormRecord& flight : flightsOf(lookup, dutyId)) out.append(legsOf(lookup, flight.id()));
    return out;
}

QList<FormRecord> Lookups::periodForms(const RecordLookup& lookup, const QString& activityId, const QString& formTypeId,
                                       Shift shift)
{
    const std::string activity = utf8(activityId);
    const std::string type = utf8(formTypeId);
    static const RecordIndexSpec& byActivity = RecordIndexSpec::field(FormRecord::recordType, QStringLiteral("activityId"));
    QList<FormRecord> out;
    for (const SyncRecord* rec : lookup.indexed(byActivity, activityId)) {
        // The start date is what marks a period form here: forms of the same activity and type
        // without one are skipped.
        if (rec->isDeleted() || !rec->has("startDate") || !textEquals(*rec, "activityId", activity)
            || !textEquals(*rec, "formType", type))
            continue;
        FormRecord form(*rec);
        if (form.shift() == shift) out.append(form);
    }
    // Latest start first. periodFormCovering depends on this order, since it returns the first
    // form that fits.
    sortByKey(out, [](const FormRecord& f) { return f.startDate().value_or(QString()); }, std::greater<>());
    return out;
}

std::optional<FormRecord> Lookups::periodFormCovering(const RecordLookup& lookup, const QString& activityId,
                                                      const QString& formTypeId, const QString& isoDay, Shift shift)
{
    for (const FormRecord& f : periodForms(lookup, activityId, formTypeId, shift)) {
        const QString end = f.endDate();
        // Both ends are inclusive and an empty end leaves the period open. With one form open
        // since 2024-01-01 and another from 2024-03-01 to 2024-03-10, the day 2024-03-05 gets the
        // second and 2024-03-15 the first. Comparing as text works because ISO days sort by date.
        if (f.startDate().value_or(QString()) <= isoDay && (end.isEmpty() || end >= isoDay)) return f;
    }
    return std::nullopt;
}

QList<LidPreset> Lookups::globalLidPresets(const RecordLookup& lookup)
{
    const SyncRecord* settings = settingsRecord(lookup);
    return settings ? LidPreset::withLidOf(*settings) : QList<LidPreset>();
}

quint32 Lookups::teamColorFor(const RecordLookup& lookup, const QString& paintedTeam)
{
    static constexpr quint32 palette[] = {0xFF1E88E5, 0xFF43A047, 0xFFF4511E, 0xFF8E24AA, 0xFF00ACC1,
                                          0xFFFDD835, 0xFFD81B60, 0xFF6D4C41, 0xFF3949AB, 0xFF7CB342};
    QHash<quint32, int> uses;
    for (const SyncRecord* rec : lookup.ofType(Roster::recordType)) {
        if (rec->isDeleted()) continue;
        const auto color = rec->number("teamColor");
        // Rosters without a whole-number colour neither settle the team's colour nor count as a
        // use.
        if (!color || !color->isWhole()) continue;
        const auto argb = static_cast<quint32>(color->toInt());
        // The first live roster of the team with a colour decides, so a team keeps the colour it
        // already has and the counts are then not needed.
        if (rec->str("paintedTeam") == paintedTeam) return argb;
        ++uses[argb];
    }
    const quint32* best = nullptr;
    for (const quint32& c : palette) {
        // The first palette colour that no live roster uses wins at once. Uses are counted per
        // roster, not per team.
        if (!uses.contains(c)) return c;
        // The strict comparison lets the earlier palette colour win a tie: with counts 3, 1, 1 and
        // higher ones after, the second colour is taken.
        if (!best || uses.value(c) < uses.value(*best)) best = &c;
    }
    // Reached only when the whole palette is in use; best is then set, because the first pass of
    // the loop fills it.
    return *best;
}

QString HelicopterLocation::heliBaseId(const RecordLookup& lookup, const std::optional<Helicopter>& helicopter,
                                       const Options& options)
{
    if (!helicopter) return {};
    // Each call walks the rosters of the window, so for several helicopters one call of
    // heliBaseIds is cheaper than repeating this one.
    return heliBaseIds(lookup, {*helicopter}, options).value(helicopter->id());
}

QHash<QString, QString> HelicopterLocation::heliBaseIds(const RecordLookup& lookup, const QList<Helicopter>& helicopters,
                                                        const Options& options)
{
    const auto day = locationDay(lookup, options.date);
    QHash<QString, QString> out = day ? rosterBases(lookup, *day, helicopters) : QHash<QString, QString>();
    // A base from a roster is kept; only helicopters without one get the base of their own record.
    // That may be "", which helicopters() reads as unknown.
    for (const Helicopter& h : helicopters)
        if (!out.contains(h.id())) out.insert(h.id(), h.baseId());
    return out;
}
