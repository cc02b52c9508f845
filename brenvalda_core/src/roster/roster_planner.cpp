/*
 * Reads a stored roster draft and moves its proposals into the real roster or drops them. The
 * draft is one record with one "e." field per activity, date and shift, which RosterDraft turns
 * into DraftEntry values. acceptDraft and discardDraft take such entries, for everyone or for one
 * person, and use without to compute what stays in the draft. Accepting writes the roster records
 * as it goes and the draft in one patch at the end. OperationalPrefs reads a person's planning
 * wishes from "pref." fields.
 */
#include "roster/roster_planner.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/sort_keys.h"

#include <algorithm>
#include <utility>

// The key holds activity id, date and shift, split by "|", so it must have exactly three parts. An
// absent or null people, team or phone is allowed and leaves that member empty, while one of the
// wrong kind makes the whole entry unreadable.
std::optional<DraftEntry> DraftEntry::parse(const QString& key, const Json& value)
{
    const QStringList parts = key.split(u'|');
    if (parts.size() != 3) return std::nullopt;
    const auto* map = value.if_object();
    if (!map) return std::nullopt;

    DraftEntry entry;
    entry.activityId = parts[0];
    entry.date = parts[1];
    // Any text other than "night" reads as the day shift.
    entry.shift = parts[2] == u"night" ? Shift::night : Shift::day;

    // The planner never writes other shapes; an entry that has them is taken as unreadable.
    if (const Json* people = map->if_contains("people"); people && !people->is_null()) {
        const auto* list = people->if_array();
        if (!list) return std::nullopt;
        for (const Json& p : *list)
            if (const auto id = jsonText(p)) entry.people.append(*id);
    }
    if (const Json* team = map->if_contains("team"); team && !team->is_null()) {
        const auto* slots = team->if_object();
        if (!slots) return std::nullopt;
        for (const auto& member : *slots) {
            const auto slot = tryParseTeamSlot(toQString(std::string_view(member.key())));
            const auto person = jsonText(member.value());
            // An unknown slot or a person that is no text drops that member only, not the entry.
            if (slot && person) entry.team.append(TeamMember{*slot, *person});
        }
    }
    if (const Json* phone = map->if_contains("phone"); phone && !phone->is_null()) {
        entry.phone = jsonText(*phone);
        if (!entry.phone) return std::nullopt;
    }
    return entry;
}

QString DraftEntry::rosterId() const { return Ids::roster(activityId, date, key(shift)); }

// A draft whose entries are all cleared or unreadable counts as no draft, so a caller that gets a
// value can rely on at least one entry.
std::optional<RosterDraft> RosterDraft::current(const RecordLookup& lookup)
{
    const SyncRecord* rec = lookup.get(currentId);
    if (!rec || rec->type != recordType || rec->isDeleted()) return std::nullopt;
    RosterDraft draft(*rec);
    if (!draft.hasEntries()) return std::nullopt;
    return draft;
}

// Must keep the part order that DraftEntry::parse expects after the "e." prefix, since the key is
// the only place where activity, date and shift are stored.
QString RosterDraft::entryKey(const QString& activityId, const QString& date, Shift shift)
{
    return QStringLiteral("e.") + activityId + u'|' + date + u'|' + key(shift);
}

QList<DraftEntry> RosterDraft::entries() const
{
    QList<DraftEntry> out;
    for (const auto& e : record().fields()) {
        // A null value is an entry that was accepted or discarded in full.
        if (!e.key.startsWith(u"e.") || e.value.v.is_null()) continue;
        if (auto entry = DraftEntry::parse(e.key.mid(2), e.value.v)) out.append(std::move(*entry));
    }
    sortByKey(out, [](const DraftEntry& e) { return std::pair(e.date, e.activityId); });
    return out;
}

// Uses the same test as entries() but stops at the first readable entry, without building the
// list.
bool RosterDraft::hasEntries() const
{
    for (const auto& e : record().fields())
        if (e.key.startsWith(u"e.") && !e.value.v.is_null() && DraftEntry::parse(e.key.mid(2), e.value.v)) return true;
    return false;
}

std::optional<DraftEntry> RosterDraft::entry(const QString& activityId, const QString& date, Shift shift) const
{
    const QString key = entryKey(activityId, date, shift);
    const Json& value = record()[key];
    if (value.is_null()) return std::nullopt;
    // parse expects the key without its two-character "e." prefix.
    return DraftEntry::parse(key.mid(2), value);
}

namespace {

QSet<QString> textSet(const SyncRecord& rec, FieldKey key)
{
    const QStringList texts = rec.strings(key);
    return QSet<QString>(texts.begin(), texts.end());
}

// Treats an empty text like a missing one, so a cleared choice of base reads as not set.
std::optional<QString> nonEmptyText(const SyncRecord& rec, FieldKey key)
{
    auto text = rec.str(key);
    if (!text || text->isEmpty()) return std::nullopt;
    return text;
}

} // namespace

QSet<QString> OperationalPrefs::mustOff() const { return textSet(*record_, "pref.mustOff"); }
QSet<QString> OperationalPrefs::preferOff() const { return textSet(*record_, "pref.preferOff"); }
QSet<QString> OperationalPrefs::preferOn() const { return textSet(*record_, "pref.preferOn"); }

QSet<int> OperationalPrefs::weekdaysOff() const
{
    QSet<int> out;
    // Elements that are no number are skipped, and a repeated weekday counts once.
    for (const Json& element : record_->list("pref.weekdaysOff"))
        if (const auto n = Numbers::fromJson(element)) out.insert(static_cast<int>(n->toInt()));
    return out;
}

std::optional<QString> OperationalPrefs::primaryBase() const { return nonEmptyText(*record_, "pref.primaryBase"); }
std::optional<QString> OperationalPrefs::secondaryBase() const { return nonEmptyText(*record_, "pref.secondaryBase"); }
bool OperationalPrefs::switchBases() const { return record_->flag("pref.switchBases"); }

int OperationalPrefs::maxConsecutive() const
{
    // 6 applies when the person has no stored value.
    return static_cast<int>(record_->whole("pref.maxConsecutive").value_or(6));
}

// Gives nullopt both when no shift is stored and when the text is not a known one.
std::optional<Shift> OperationalPrefs::shift() const
{
    const auto text = jsonText((*record_)["pref.shift"]);
    if (!text) return std::nullopt;
    return tryParseShift(*text);
}

QString OperationalPrefs::notes() const { return record_->str("pref.notes").value_or(QString()); }

// Computes the entry's value once the removed people are gone. Team slots and the phone stay only
// with people who remain: from A and B with A holding a slot and the phone, removing A leaves B
// alone with an empty team and no phone.
Json RosterDrafts::without(const DraftEntry& entry, const QStringList& removed)
{
    JsonArray people;
    QSet<QString> left;
    for (const QString& id : entry.people)
        if (!removed.contains(id)) {
            people.push_back(toJson(id));
            left.insert(id);
        }
    // Null clears the entry's field in the draft, so no entry without people is left behind.
    if (left.isEmpty()) return Json();
    JsonObject team;
    for (const TeamMember& m : entry.team)
        if (left.contains(m.personId)) team[key(m.slot).toStdString()] = toJson(m.personId);
    JsonObject out{{"people", Json(people)}, {"team", Json(team)}};
    if (entry.phone && left.contains(*entry.phone)) out["phone"] = toJson(*entry.phone);
    return Json(out);
}

// Puts the wanted people on the roster, except those who are already on another one that day, and
// returns how many were placed. Someone already on this very shift counts as placed, since only
// other rosters make a person busy.
int RosterDrafts::acceptDraft(RecordLookup& lookup, const QList<DraftEntry>& entries, const std::optional<QString>& person)
{
    int placed = 0;
    FieldChanges draft;
    for (const DraftEntry& entry : entries) {
        const auto activity = Lookups::activity(lookup, entry.activityId);
        // An entry with an unknown activity is left in the draft as it was.
        if (!activity) continue;
        QStringList wanted;
        for (const QString& id : entry.people)
            if (!person || id == *person) wanted.append(id);
        if (wanted.isEmpty()) continue;
        const QString rosterId = entry.rosterId();
        // Looks at the whole day and not just the entry's shift, so a person on the day shift is
        // not placed on the night shift. It is read anew for each entry, after the patches for the
        // earlier ones.
        QSet<QString> busy;
        for (const Roster& r : Lookups::rostersOn(lookup, entry.date))
            if (r.id() != rosterId)
                for (const QString& id : r.people()) busy.insert(id);
        QStringList accepted;
        for (const QString& id : wanted)
            if (!busy.contains(id)) accepted.append(id);
        if (!accepted.isEmpty()) {
            const SyncRecord* existing = lookup.get(rosterId);
            const bool live = existing && !existing->isDeleted();
            std::optional<Roster> current;
            if (live) current.emplace(*existing);
            FieldChanges patch = Roster::keyFields(*activity, entry.date, entry.shift);
            // A deleted roster is revived, and as current is then empty, its old team and phone do
            // not hold back those of the draft.
            if (existing && existing->isDeleted()) patch.set(QStringLiteral("_deleted"), Json(false));
            for (const QString& id : accepted) patch.set(QStringLiteral("p.") + id, Json(true));
            const QList<TeamMember> held = current ? current->team() : QList<TeamMember>();
            for (const TeamMember& m : entry.team) {
                if (!accepted.contains(m.personId)) continue;
                // A slot that is already filled on the live roster keeps its person; the drafted
                // one still joins the shift, just without the slot.
                const bool taken = std::any_of(held.begin(), held.end(), [&](const TeamMember& h) { return h.slot == m.slot; });
                if (!taken) patch.set(QStringLiteral("team.") + key(m.slot), toJson(m.personId));
            }
            // In the same way the drafted phone holder counts only when accepted and when the
            // shift has no holder yet.
            if (entry.phone && accepted.contains(*entry.phone) && (!current || !current->phoneUserId()))
                patch.set(QStringLiteral("phoneUserId"), toJson(*entry.phone));
            lookup.patch(QStringLiteral("roster"), rosterId, patch);
            placed += static_cast<int>(accepted.size());
        }
        // All wanted people leave the draft, including the busy ones: with A free and B busy, A is
        // placed, the count grows by one and neither stays in the entry.
        draft.set(RosterDraft::entryKey(entry.activityId, entry.date, entry.shift), without(entry, wanted));
    }
    // An empty patch is not written, so a call that settles nothing leaves the draft record alone.
    if (!draft.empty()) lookup.patch(RosterDraft::recordType, RosterDraft::currentId, draft);
    return placed;
}

// Drops the proposals without touching the roster. Without a person each given entry loses all its
// people and so becomes null; with one, only that person leaves and the others keep their places.
void RosterDrafts::discardDraft(RecordLookup& lookup, const QList<DraftEntry>& entries, const std::optional<QString>& person)
{
    FieldChanges draft;
    for (const DraftEntry& entry : entries) {
        // Entries that do not list the person are skipped, so they are not rewritten.
        if (person && !entry.people.contains(*person)) continue;
        draft.set(RosterDraft::entryKey(entry.activityId, entry.date, entry.shift),
                  without(entry, person ? QStringList{*person} : entry.people));
    }
    if (!draft.empty()) lookup.patch(RosterDraft::recordType, RosterDraft::currentId, draft);
}

// Without a viewer the answer is no.
bool RosterDraftRules::canReview(const std::optional<Person>& viewer) { return viewer && viewer->canManagePeople(); }
