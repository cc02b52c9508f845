#pragma once

#include "model/memory_lookup.h"
#include "util/json.h"

#include <QString>

// A memory store whose stamps come from a clock the test moves, and whose writes carry the
// author the test names, as when the traveller and the travel desk edit the same trip.
struct TravelFixture {
    qint64 now = 1'700'000'000'000;
    MemoryLookup store{{}, [this] { return now; }};

    const SyncRecord& put(const QString& type, const QString& id, const JsonObject& fields,
                          std::optional<QString> author = std::nullopt)
    {
        store.setAuthor(std::move(author));
        store.patch(type, id, FieldChanges::fromJson(fields));
        store.setAuthor(std::nullopt);
        return *store.get(id);
    }
    const SyncRecord& user(const QString& id, JsonArray roles, const char* first = "")
    {
        return put(QStringLiteral("user"), id, {{"roles", std::move(roles)}, {"firstName", first}});
    }
    const SyncRecord& trip(const QString& id, const JsonObject& fields) { return put(QStringLiteral("trip"), id, fields); }
};
