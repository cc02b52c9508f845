#pragma once

// A device at the wire level, as the server's own tests need it: its records and outbox,
// posting to "/api/sync" and applying the answer with the program's own rules (SyncApply and
// SyncRecord::mergeFromServer, which the program's store runs too). The program's own
// synchronisation (Repo and SyncService) runs against this server in the client's tests
// (brenvalda_ops/tests/sync_devserver_test.cpp, sync_convergence_test.cpp).

#include "model/hlc.h"
#include "model/patch_builder.h"
#include "model/sync_record.h"
#include "server_fixture.h"
#include "sync/patch_id.h"
#include "sync/sync_apply.h"

#include <map>

namespace DevServer::Testing {

struct Device {
    Device(ServerTest& test, std::string token, QString node, std::int64_t clockLeadMillis = 0)
        : test(test), token(std::move(token)),
          clock(std::move(node), [&test, clockLeadMillis] { return test.clock.nowMillis() + clockLeadMillis; })
    {
        // Fields are authored by the signed-in user, as the program's store does.
        if (const std::optional<Caller> caller = test.server->accounts().authenticate(this->token))
            author = toQString(caller->userId);
    }

    void patch(const QString& type, const QString& id, const FieldChanges& changes)
    {
        SyncRecord change = PatchBuilder(clock, author).patch(type, id, changes);
        auto [live, isNew] = records.try_emplace(id, SyncRecord(id, type));
        live->second.mergeFrom(change);
        auto [queued, queuedNew] = outbox.try_emplace(id, SyncRecord(id, type));
        queued->second.mergeFrom(std::move(change));
    }

    JsonObject request() const
    {
        JsonObject body;
        body["seq"] = seq;
        body["device"] = toJsonString("device-" + clock.node());
        JsonArray patches;
        for (const auto& [id, record] : outbox) {
            Json json = record.toJson();
            json.as_object()["patch"] = toJsonString(PatchId::of(record));
            patches.push_back(std::move(json));
        }
        body["patches"] = std::move(patches);
        return body;
    }

    // One exchange; gives the answer (status 200 expected by the caller).
    Answer sync()
    {
        const JsonObject body = request();
        Answer answer = test.post("/api/sync", body, token);
        if (answer.status != 200) return answer;
        apply(answer.json, body);
        return answer;
    }

    // Syncs until the server has nothing more.
    void syncAll()
    {
        for (int i = 0; i < 100; ++i) {
            const Answer answer = sync();
            ASSERT_EQ(answer.status, 200) << answer.body;
            if (!answer.json.at("more").as_bool()) return;
        }
        FAIL() << "the server never ran out of records";
    }

    // In the program's order, with its rules (SyncApply): refused, acked, restamped, records,
    // reset, seq.
    void apply(const JsonObject& answer, const JsonObject& posted)
    {
        std::vector<SyncRecord> sentList;
        std::map<QString, const SyncRecord*> sent;
        for (const Json& item : posted.at("patches").as_array()) sentList.push_back(SyncRecord::fromJson(item));
        for (const SyncRecord& record : sentList) sent.emplace(record.id, &record);
        if (const Json* list = answer.if_contains("refused"))
            for (const Json& item : list->as_array()) {
                const SyncRecord& was = sentList.at(static_cast<std::size_t>(item.at("index").as_int64()));
                if (auto queued = outbox.find(was.id); queued != outbox.end()) {
                    refused.push_back(SyncApply::takeRefused(queued->second, was));
                    if (queued->second.fields().empty()) outbox.erase(queued);
                }
            }
        for (const Json& id : answer.at("acked").as_array()) {
            const QString key = toQString(id.as_string());
            auto queued = outbox.find(key);
            if (queued == outbox.end() || !sent.contains(key)) continue;
            SyncApply::acknowledge(queued->second, *sent.at(key));
            if (queued->second.fields().empty()) outbox.erase(queued);
        }
        for (const Json& item : answer.at("restamped").as_array()) {
            const SyncRecord fixed = SyncRecord::fromJson(item);
            auto live = records.find(fixed.id);
            if (live == records.end()) continue;
            auto queued = outbox.find(fixed.id);
            const auto was = sent.find(fixed.id);
            SyncApply::restamp(live->second, queued != outbox.end() ? &queued->second : nullptr, fixed,
                               was != sent.end() ? was->second : nullptr);
        }
        for (const Json& item : answer.at("records").as_array()) {
            SyncRecord remote = SyncRecord::fromJson(item);
            for (const auto& field : remote.fields()) clock.receive(field.value.t);
            auto [live, isNew] = records.try_emplace(remote.id, SyncRecord(remote.id, remote.type));
            live->second.mergeFromServer(std::move(remote));
        }
        for (const Json& item : answer.at("reset").as_array()) {
            SyncRecord record = SyncRecord::fromJson(item);
            outbox.erase(record.id);
            if (record.type.isEmpty())
                records.erase(record.id);
            else
                records[record.id] = std::move(record);
        }
        seq = answer.at("seq").as_int64();
    }

    ServerTest& test;
    std::string token;
    std::optional<QString> author;
    HlcClock clock;
    std::int64_t seq = 0;
    std::map<QString, SyncRecord> records;
    std::map<QString, SyncRecord> outbox;
    // Refused changes, kept aside as the program keeps them.
    std::vector<SyncRecord> refused;
};

// Every record on the server, by id, as the core reads them.
inline std::map<QString, SyncRecord> serverRecords(Server& server)
{
    auto db = server.database().lock();
    std::map<QString, SyncRecord> out;
    for (const StoredRecord& stored : RecordStore::changedSince(db, 0, 1'000'000))
        out.emplace(toQString(stored.id), SyncRecord::fromJson(Json(stored.toJson())));
    return out;
}

} // namespace DevServer::Testing

namespace DevServer::Testing {

// Records as comparable text: ids sorted, fields in their order, which every device takes
// from the server.
inline std::string canonical(const std::map<QString, SyncRecord>& records)
{
    JsonObject out;
    for (const auto& [id, record] : records) {
        JsonObject f;
        for (const auto& entry : record.fields()) {
            const QString& key = entry.key;
            const FieldValue* value = &entry.value;
            JsonObject field;
            field["v"] = value->v;
            field["t"] = toJsonString(value->t);
            if (value->b) field["b"] = toJsonString(*value->b);
            f[key.toStdString()] = std::move(field);
        }
        JsonObject entry;
        entry["type"] = toJsonString(record.type);
        entry["seq"] = record.seq;
        entry["f"] = std::move(f);
        out[id.toStdString()] = std::move(entry);
    }
    return JsonText::serializeStd(out);
}

} // namespace DevServer::Testing
