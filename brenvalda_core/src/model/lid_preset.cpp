/*
 * Converts LID presets to and from JSON and reads them out of a record's list, with listOf as the
 * base for withLidOf.
 */
#include "model/lid_preset.h"

#include "model/json_members.h"
#include "model/sync_record.h"

LidPreset LidPreset::fromJson(const JsonObject& map)
{
    using JsonMembers::trimmed;
    return LidPreset{trimmed(map, "lid"), trimmed(map, "from"), trimmed(map, "to"), trimmed(map, "note")};
}

JsonObject LidPreset::toJson() const
{
    JsonObject out;
    out["lid"] = ::toJson(lid);
    if (!from.isEmpty()) out["from"] = ::toJson(from);
    if (!to.isEmpty()) out["to"] = ::toJson(to);
    if (!note.isEmpty()) out["note"] = ::toJson(note);
    return out;
}

QString LidPreset::route() const
{
    // One known end is enough: from "A" with an empty to gives "A - ".
    if (from.isEmpty() && to.isEmpty()) return {};
    return from + QStringLiteral(" - ") + to;
}

QList<LidPreset> LidPreset::listOf(const SyncRecord& record)
{
    QList<LidPreset> out;
    for (const Json& item : record.list("lidPresets"))
        if (const auto* map = item.if_object()) out.append(fromJson(*map));
    return out;
}

QList<LidPreset> LidPreset::withLidOf(const SyncRecord& record)
{
    QList<LidPreset> out = listOf(record);
    // The values were already trimmed by fromJson, so a LID of blanks alone counts as empty here.
    out.removeIf([](const LidPreset& p) { return p.lid.isEmpty(); });
    return out;
}
