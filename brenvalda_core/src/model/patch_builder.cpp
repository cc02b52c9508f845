/*
 * Builds a record from field changes. Both public entry points run the same loop and differ only
 * in the clock call they hand it, and every value passes through storable before it is set.
 */
#include "model/patch_builder.h"

#include <cmath>

template <typename Stamp>
SyncRecord PatchBuilder::build(const QString& type, const QString& id, const FieldChanges& changes, Stamp&& stamp)
{
    // With no changes the record comes back without fields and the clock is not read, since
    // stamp() runs once per change inside the loop.
    SyncRecord record(id, type);
    for (const auto& [key, value] : changes)
        record.setField(key, FieldValue{storable(value), stamp().pack(), author_});
    return record;
}

SyncRecord PatchBuilder::patch(const QString& type, const QString& id, const FieldChanges& changes)
{
    return build(type, id, changes, [this] { return clock_->now(); });
}

SyncRecord PatchBuilder::patchAt(qint64 wallMillis, const QString& type, const QString& id,
                                 const FieldChanges& changes)
{
    return build(type, id, changes, [this, wallMillis] { return clock_->nowAt(wallMillis); });
}

Json PatchBuilder::storable(const Json& value)
{
    switch (value.kind()) {
    case boost::json::kind::double_:
        // JSON has no form for NaN or infinity: 1.5 stays, NaN becomes the null of a default Json.
        return std::isfinite(value.get_double()) ? value : Json();
    case boost::json::kind::array: {
        JsonArray out;
        out.reserve(value.get_array().size());
        // A replaced element keeps its place, so [1, [NaN, 2]] becomes [1, [null, 2]].
        for (const Json& item : value.get_array()) out.push_back(storable(item));
        return out;
    }
    case boost::json::kind::object: {
        JsonObject out;
        out.reserve(value.get_object().size());
        for (const auto& member : value.get_object()) out[member.key()] = storable(member.value());
        return out;
    }
    default:
        return value;
    }
}
