/*
 * Reads a roster out of the flat fields of its record and builds the field changes that create
 * one. A field's prefix tells what it holds: "p." marks a person as rostered, "team." puts a
 * person in a slot, and "g." holds a guest. The "p." marks decide who is on the roster, so team()
 * and slotOf() check each slot's person against them. Fields that don't read as expected are
 * passed over, not reported.
 */
#include "model/roster.h"

#include "model/json_members.h"

#include <QAnyStringView>

#include <algorithm>

std::optional<RosterGuest> RosterGuest::fromJson(const QString& id, const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    const auto name = jsonText(JsonMembers::member(*map, "name"));
    if (!name) return std::nullopt;
    return RosterGuest{id, *name, JsonMembers::number(*map, "weight"),
                       JsonMembers::str(*map, "kind").value_or(QStringLiteral("other"))};
}

JsonObject RosterGuest::toJson() const
{
    JsonObject out;
    // The "::" is needed: inside this member, a plain toJson would find the member itself and hide
    // the free functions.
    out["name"] = ::toJson(name);
    if (weight) out["weight"] = weight->toJson();
    out["kind"] = ::toJson(kind);
    return out;
}

bool RosterGuest::isGuestId(QStringView id) { return id.startsWith(u"guest:"); }

SyncRecord RosterGuest::personRecord() const
{
    // "Ann Mary Lee" gives first name "Ann Mary" and last name "Lee"; a single word becomes the
    // last name with an empty first name. Repeated spaces make no empty words.
    QStringList words = name.trimmed().split(u' ', Qt::SkipEmptyParts);
    // takeLast() must not be called on an empty list, which a blank name gives.
    const QString last = words.isEmpty() ? QString() : words.takeLast();
    SyncRecord rec(QStringLiteral("guest:") + id, QStringLiteral("user"));
    rec.setField(QStringLiteral("firstName"), FieldValue{::toJson(words.join(u' ')), {}, {}});
    rec.setField(QStringLiteral("lastName"), FieldValue{::toJson(last), {}, {}});
    rec.setField(QStringLiteral("active"), FieldValue{Json(true), {}, {}});
    if (weight) rec.setField(QStringLiteral("weight"), FieldValue{weight->toJson(), {}, {}});
    return rec;
}

QStringList Roster::people() const
{
    QStringList out;
    // Only a JSON true counts: a person whose field is false, or holds a text or number, is not
    // listed.
    for (const auto& e : record().fields())
        if (e.key.startsWith(u"p.") && e.value.v.is_bool() && e.value.v.get_bool()) out.append(e.key.mid(2));
    return out;
}

QList<TeamMember> Roster::team() const
{
    QList<TeamMember> out;
    for (const auto& e : record().fields()) {
        if (!e.key.startsWith(u"team.")) continue;
        const auto slot = tryParseTeamSlot(QStringView(e.key.text()).mid(5));
        const auto person = jsonText(e.value.v);
        // A slot may still name someone whose "p." field is no longer true; such a person is left
        // out here. Nothing keeps one person from appearing in two slots.
        if (slot && person && includes(*person)) out.append(TeamMember{*slot, *person});
    }
    return out;
}

namespace {
// Whether the value is a JSON string of that text, without making a QString of it.
bool jsonTextIs(const Json& value, QStringView text)
{
    const auto* s = value.if_string();
    return s && QAnyStringView::equal(text, QUtf8StringView(s->data(), static_cast<qsizetype>(s->size())));
}
} // namespace

std::optional<TeamSlot> Roster::slotOf(const QString& personId) const
{
    // As team() finds it, without making the whole team.
    for (const auto& e : record().fields()) {
        // The value is compared first, so the slot key is parsed only for this person's fields.
        // With several slots the first in field order wins, and an unknown slot key lets the
        // search go on.
        if (!e.key.startsWith(u"team.") || !jsonTextIs(e.value.v, personId)) continue;
        if (const auto slot = tryParseTeamSlot(QStringView(e.key.text()).mid(5)); slot && includes(personId)) return slot;
    }
    return std::nullopt;
}

QList<RosterGuest> Roster::guests() const
{
    QList<RosterGuest> out;
    for (const auto& e : record().fields()) {
        if (!e.key.startsWith(u"g.")) continue;
        if (auto guest = RosterGuest::fromJson(e.key.mid(2), e.value.v)) out.append(std::move(*guest));
    }
    // The stable sort keeps guests of the same name in field order. Names compare by character
    // code, so "Zoe" comes before "adam".
    std::stable_sort(out.begin(), out.end(), [](const RosterGuest& a, const RosterGuest& b) { return a.name < b.name; });
    return out;
}

QString Roster::extraName() const
{
    const QString n = trimmed("name");
    return n.isEmpty() ? QStringLiteral("Extra duty") : n;
}

QString Roster::shiftLabel() const
{
    if (!isExtra()) return label(shift());
    QString out = extraName();
    const QString s = start();
    const QString e = end();
    // With the name "Standby", start "08:00" and no end, this gives "Standby 08:00–".
    if (!s.isEmpty() || !e.isEmpty()) out += u' ' + s + u'\u2013' + e;
    return out;
}

FieldChanges Roster::keyFields(const Activity& activity, const QString& date, Shift shift)
{
    return FieldChanges{{QStringLiteral("baseId"), toJson(activity.baseId())},
                        {QStringLiteral("activityId"), toJson(activity.id())},
                        {QStringLiteral("date"), toJson(date)},
                        {QStringLiteral("shift"), toJson(key(shift))}};
}

// The "extra" flag is what isExtra() reads; the shift text "extra" alone would not make the roster
// an extra one.
FieldChanges Roster::extraFields(const Activity& activity, const QString& date, const QString& name,
                                 const QString& start, const QString& end, const QString& lidStart)
{
    FieldChanges out{{QStringLiteral("baseId"), toJson(activity.baseId())},
                     {QStringLiteral("activityId"), toJson(activity.id())},
                     {QStringLiteral("date"), toJson(date)},
                     {QStringLiteral("shift"), Json("extra")},
                     {QStringLiteral("extra"), Json(true)},
                     {QStringLiteral("name"), toJson(name)},
                     {QStringLiteral("start"), toJson(start)},
                     {QStringLiteral("end"), toJson(end)}};
    if (const QString lid = lidStart.trimmed(); !lid.isEmpty()) out.set(QStringLiteral("lidStart"), lid);
    return out;
}

// The list is taken by value, so sorting leaves the caller's order alone. The same people in any
// order give the same text: "b", "a" and "a", "b" both give "a,b". Duplicates stay.
QString Roster::paintedTeamOf(QStringList personIds)
{
    personIds.sort();
    return personIds.join(u',');
}
