#pragma once

// What the alarm tests share: a sound sink that records what it is asked to play, the options
// of a service whose device rings into it, and a running duty with a captain and one crew
// member on the stand-in server.

#include "devserver_support.h"
#include "service_test_support.h"
#include "services/alarm_service.h"
#include "store_test_support.h"

#include "server.h"
#include "store/record_store.h"
#include "util/dates.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>
#include <vector>

namespace AlarmTest {

class FakeSink final : public AlarmAudioSink {
public:
    struct Play {
        AlarmPcm pcm;
        QString file;
        bool loop = false;
    };
    bool available() const override { return true; }
    std::optional<float> volume() const override { return 0.8f; }
    bool playPcm(const AlarmPcm& pcm, bool loop) override
    {
        if (refuse) return false;
        plays.push_back({pcm, {}, loop});
        playing = true;
        return true;
    }
    bool playFile(const QString& path, bool loop) override
    {
        if (refuse) return false;
        plays.push_back({{}, path, loop});
        playing = true;
        return true;
    }
    void stop() override
    {
        playing = false;
        ++stops;
    }

    std::vector<Play> plays;
    bool playing = false;
    bool refuse = false;
    int stops = 0;
};

// A device ringing into a new FakeSink (its address in *sink), counting raises in *raised, with
// its tone cache in a new folder.
inline AlarmServiceOptions options(ServiceTest::ManualClock& clock, std::vector<std::unique_ptr<QTemporaryDir>>& folders,
                                   FakeSink** sink, int* raised = nullptr)
{
    folders.push_back(makeTestDir());
    const QString cache = folders.back()->path() + QStringLiteral("/alarm_tones");
    AlarmServiceOptions o;
    o.clock = &clock;
    o.makeDevice = [&clock, cache, sink, raised] {
        auto owned = std::make_shared<FakeSink>();
        // Tests look at a sink after its device has gone.
        static std::vector<std::shared_ptr<FakeSink>> kept;
        kept.push_back(owned);
        if (sink) *sink = owned.get();
        return std::make_unique<AlarmDevice>(AlarmDeviceOptions{
            .sink = owned, .raiseWindow = [raised] { if (raised) ++*raised; }, .alertSound = {}, .clock = &clock,
            .cacheDir = cache});
    };
    return o;
}

inline JsonObject stampedField(Json value)
{
    JsonObject f;
    f["v"] = std::move(value);
    f["t"] = "00000lvmtqo00-00000-test";
    return f;
}

inline void seedRecord(DevServer::Server& server, const std::string& id, const std::string& type, JsonObject values,
                       std::int64_t nowMillis)
{
    auto db = server.database().lock();
    JsonObject fields;
    for (auto& [key, value] : values) fields[key] = stampedField(value);
    DevServer::RecordStore::save(db, DevServer::StoredRecord{id, type, DevServer::RecordStore::takeSeq(db), std::move(fields)},
                                 "test", nowMillis);
    server.comms().recordsChanged(DevServer::RecordStore::currentSeq(db), false);
}

// Gives the user's record on the server these roles.
inline void grantRoles(DevServer::Server& server, const std::string& userId, const QStringList& roles, std::int64_t nowMillis)
{
    auto db = server.database().lock();
    std::optional<DevServer::StoredRecord> user = DevServer::RecordStore::load(db, userId);
    ASSERT_TRUE(user);
    user->fields["roles"] = stampedField(toJson(roles));
    user->seq = DevServer::RecordStore::takeSeq(db);
    DevServer::RecordStore::save(db, *user, "test", nowMillis);
    server.comms().recordsChanged(DevServer::RecordStore::currentSeq(db), false);
}

// Activity "act-1" ("HEMS" of base "base-1", "Base Nord") and a day duty of today with the
// captain and one crew member.
inline void seedCrewDuty(ServiceTest::DevServerHarness& harness, const std::string& dutyId, const std::string& captain,
                         const std::string& crew, std::int64_t nowMillis, JsonObject extra = {})
{
    DevServer::Server& server = harness.server();
    seedRecord(server, "base-1", "base", {{"name", "Base Nord"}}, nowMillis);
    seedRecord(server, "act-1", "activity", {{"name", "HEMS"}, {"baseId", "base-1"}}, nowMillis);
    const QString today = isoDate(toLocal(QDateTime::fromMSecsSinceEpoch(nowMillis, Qt::UTC)).date());
    JsonObject duty{{"activityId", "act-1"},
                    {"date", toJson(today)},
                    {"shift", "day"},
                    {"crew.commander", JsonObject{{"userId", std::string_view(captain)}}},
                    {"crew.tcm", JsonObject{{"userId", std::string_view(crew)}}}};
    for (auto& [key, value] : extra) duty[key] = value;
    seedRecord(server, dutyId, "duty", std::move(duty), nowMillis);
}

} // namespace AlarmTest
