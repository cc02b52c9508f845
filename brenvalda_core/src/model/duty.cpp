/*
 * Turns the crew fields of a duty record into typed slots and lists the person ids a duty is filed
 * under. Values pass through CrewSlot::fromJson, which rejects one that names nobody; slot() uses
 * it for the seats and otherEntries() for additional crew, and the other crew queries build on
 * these two. Nothing parsed is kept, so each call reads the record again. The index function at
 * the end reads the raw JSON instead and files more than the queries report.
 */
#include "model/duty.h"

#include "model/hlc.h"
#include "model/json_members.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <array>

std::optional<CrewSlot> CrewSlot::fromJson(const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    CrewSlot slot;
    // Trimmed here, so a stored " u1 " matches "u1" in roleOf() and includes(). A blank id becomes
    // nullopt, and the slot then survives only by its name, which stays as written.
    slot.userId = nonBlank(jsonText(JsonMembers::member(*map, "userId")));
    slot.name = jsonText(JsonMembers::member(*map, "name"));
    slot.weight = JsonMembers::number(*map, "weight");
    slot.function = jsonText(JsonMembers::member(*map, "function"));
    if (slot.isEmpty()) return std::nullopt;
    return slot;
}

JsonObject CrewSlot::toJson() const
{
    JsonObject out;
    if (userId) out["userId"] = ::toJson(*userId);
    if (name) out["name"] = ::toJson(*name);
    if (weight) out["weight"] = weight->toJson();
    if (function) out["function"] = ::toJson(*function);
    return out;
}

CrewSlot CrewSlot::copyWith(const std::optional<QString>& otherFunction) const
{
    CrewSlot copy = *this;
    copy.function = otherFunction;
    return copy;
}

bool CrewSlot::isEmpty() const
{
    // Weight and function do not count: a value holding only a weight of 80 reads as no slot at
    // all.
    return (!userId || userId->isEmpty()) && (!name || name->trimmed().isEmpty());
}

int Duty::seq() const
{
    const auto n = record().whole("seq");
    return n ? static_cast<int>(*n) : 1;
}

QString Duty::label() const
{
    if (!isExtra()) return ::label(shift());
    const QString n = extraName();
    return n.isEmpty() ? QStringLiteral("Extra duty") : n;
}

QString Duty::slotKey(CrewRole role) { return QStringLiteral("crew.") + key(role); }

std::optional<CrewSlot> Duty::slot(CrewRole role) const
{
    // Interned once: reports read the crew of every duty of years, and a key made of text is
    // looked up by its text each time.
    static const auto keys = [] {
        std::array<InternedKey, allCrewRoles.size()> out;
        // The role's numeric value is the array position, here and in the lookup below, so the
        // values must run from 0 without gaps.
        for (CrewRole r : allCrewRoles) out[static_cast<std::size_t>(r)] = InternedKey(slotKey(r));
        return out;
    }();
    return CrewSlot::fromJson(record()[keys[static_cast<std::size_t>(role)]]);
}

QList<CrewSeat> Duty::crew() const
{
    QList<CrewSeat> out;
    for (CrewRole role : allCrewRoles)
        if (auto s = slot(role)) out.append(CrewSeat{role, std::move(*s)});
    return out;
}

std::optional<CrewRole> Duty::roleOf(const QString& userId) const
{
    for (CrewRole role : allCrewRoles)
        if (const auto s = slot(role); s && s->userId == userId) return role;
    return std::nullopt;
}

QList<OtherEntry> Duty::otherEntries() const
{
    QList<OtherEntry> out;
    const JsonArray& legacy = record().list("others");
    for (std::size_t i = 0; i < legacy.size(); ++i)
        if (auto s = CrewSlot::fromJson(legacy[i]))
            out.append(OtherEntry{QStringLiteral("others[%1]").arg(i), std::move(*s)});

    struct Keyed {
        QString at;
        OtherEntry entry;
    };
    std::vector<Keyed> keyed;
    for (const auto& e : record().fields()) {
        if (!e.key.startsWith(u"other.")) continue;
        const auto* map = e.value.v.if_object();
        if (!map || map->contains("link")) continue;
        auto s = CrewSlot::fromJson(e.value.v);
        if (!s) continue;
        // A stamp-only entry sorts by the stamp's time written like an "at" time, so that old
        // and new entries share one time order.
        QString at = JsonMembers::text(*map, "at");
        if (at.isEmpty()) {
            const auto stamp = Hlc::tryParse(e.value.t);
            // Milliseconds 0 become "1970-01-01T00:00:00.000Z". A stamp that does not parse sorts
            // by its raw text.
            at = stamp ? QDateTime::fromMSecsSinceEpoch(stamp->atMillis, Qt::UTC).toString(Qt::ISODateWithMs)
                       : e.value.t;
        }
        keyed.push_back(Keyed{std::move(at), OtherEntry{e.key, std::move(*s)}});
    }
    // Times compare as text, which follows time only while they share one format and zone. The key
    // settles ties, so the result does not depend on field order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.at != b.at) return a.at < b.at;
        return a.entry.key < b.entry.key;
    });
    for (Keyed& k : keyed) out.append(std::move(k.entry));
    return out;
}

QList<CrewSlot> Duty::others() const
{
    QList<CrewSlot> out;
    for (OtherEntry& e : otherEntries()) out.append(std::move(e.slot));
    return out;
}

bool Duty::includes(const QString& userId) const
{
    if (roleOf(userId)) return true;
    for (const CrewSlot& s : others())
        if (s.userId == userId) return true;
    return false;
}

namespace {

// Files an id as written and trimmed: " u1 " gives both " u1 " and "u1", the latter being the form
// fromJson yields.
void dutyPersonKey(const Json& slot, std::vector<std::string>& keys)
{
    const auto* map = slot.if_object();
    if (!map) return;
    const Json* user = map->if_contains("userId");
    if (!user) return;
    // A text that begins and ends with a visible ASCII character is its own trimmed form: it
    // goes as it is, without a round through UTF-16.
    if (const auto* id = user->if_string(); id && !id->empty()) {
        // Bytes of non-ASCII characters fail this test whether char is signed or not, so such ids
        // take the slower path, where trimmed() also knows Unicode spaces.
        const auto visible = [](char c) { return c > ' ' && c < '\x7f'; };
        if (visible(id->front()) && visible(id->back())) {
            keys.emplace_back(id->data(), id->size());
            return;
        }
    }
    const auto text = jsonText(*user);
    if (!text || text->isEmpty()) return;
    keys.push_back(text->toStdString());
    const QString trimmed = text->trimmed();
    if (trimmed.size() != text->size() && !trimmed.isEmpty()) keys.push_back(trimmed.toStdString());
}

} // namespace

const RecordIndexSpec& Duty::byPerson()
{
    // The names must match the fields the function reads. Entries with "link" are filed too,
    // though otherEntries() skips them, so a duty found here can still fail includes().
    static const RecordIndexSpec spec(recordType, {"crew.*", "other.*", "others"}, [](const SyncRecord& record, std::vector<std::string>& keys) {
        for (const auto& entry : record.fields())
            if (entry.key.startsWith(u"crew.") || entry.key.startsWith(u"other.")) dutyPersonKey(entry.value.v, keys);
        for (const Json& item : record.list("others")) dutyPersonKey(item, keys);
    });
    return spec;
}
