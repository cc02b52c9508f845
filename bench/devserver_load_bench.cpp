// N devices sync 1 000 patches each, concurrently, against one stand-in server on loopback;
// afterwards every patch must be on the server and every device must hold the server's records.

#include "model/hlc.h"
#include "model/patch_builder.h"
#include "model/sync_record.h"
#include "server.h"
#include "store/record_store.h"

#include <httplib.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <map>
#include <thread>

namespace {

using namespace DevServer;

// Measures how fast one server takes patches from several devices at once, and checks that no
// write got lost. Each round starts a fresh server, signs the devices in and gives each a thread
// that merges its patches locally and posts them in batches. Every answer moves the device's
// clock, records and sequence number forward, so one device's requests must follow one another.
// Signing in and checking happen while the timer is paused.
constexpr int patchesPerDevice = 1000;
// patchesPerDevice must stay a multiple of this, because run posts full batches and its closing
// exchange carries no patches. Here 1000 / 100 gives ten posts.
constexpr int patchesPerPost = 100;
constexpr int sharedRecords = 10;

// During the run one thread alone uses a device, so nothing in it is locked. The main thread reads
// it again after the join.
struct Device {
    std::string token;
    HlcClock clock;
    std::int64_t seq = 0;
    std::map<QString, SyncRecord> records;
    std::string failure;
};

// Posts one batch and merges the answer; false with a reason on any refusal.
bool exchange(httplib::Client& http, Device& device, JsonArray patches)
{
    JsonObject body;
    body["seq"] = device.seq;
    body["patches"] = std::move(patches);
    const httplib::Headers headers{{"authorization", "Bearer " + device.token}};
    const auto result = http.Post("/api/sync", headers, JsonText::serializeStd(body), "application/json");
    if (!result || result->status != 200) {
        device.failure = result ? "status " + std::to_string(result->status) + ": " + result->body : "no answer";
        return false;
    }
    const JsonObject answer = JsonText::parse(std::string_view(result->body)).as_object();
    for (const Json& item : answer.at("records").as_array()) {
        SyncRecord remote = SyncRecord::fromJson(item);
        // The clock must see the remote stamps before this device makes its next patch, or a later
        // write here could carry a smaller stamp than one it already knows and lose to it.
        for (const auto& field : remote.fields()) device.clock.receive(field.value.t);
        // An unknown record starts empty with the same id and type, so new and known records go
        // through the same merge.
        auto [live, isNew] = device.records.try_emplace(remote.id, SyncRecord(remote.id, remote.type));
        live->second.mergeFrom(std::move(remote));
    }
    device.seq = answer.at("seq").as_int64();
    // A partial answer is followed up with an empty patch list, so no patch is sent twice, and
    // with the seq just stored. Each further part nests one call deeper.
    return !answer.at("more").as_bool() || exchange(http, device, JsonArray());
}

void run(int port, Device& device, int index)
{
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(120);
    PatchBuilder builder(device.clock, QString("u-%1").arg(index));
    JsonArray batch;
    for (int i = 0; i < patchesPerDevice; ++i) {
        // Every tenth patch writes the shared records, where the devices' writes conflict.
        SyncRecord patch = i % 10 == 0
            ? builder.patch("base", QString("shared-%1").arg(i / 10 % sharedRecords),
                            {{"last", toJson(QString("device %1 patch %2").arg(index).arg(i))},
                             {QString("by.%1").arg(index), i}})
            : builder.patch("leg", QString("d%1-leg-%2").arg(index).arg(i),
                            {{"index", i}, {"from", "LIBF"}, {"to", "LIBR"}});
        device.records[patch.id].mergeFrom(patch);
        batch.push_back(patch.toJson());
        if (batch.size() == patchesPerPost) {
            if (!exchange(http, device, std::move(batch))) return;
            batch = JsonArray();
        }
    }
    // Fetches what others wrote since the last post. Slower devices may still be writing, so this
    // is not yet the final state.
    exchange(http, device, JsonArray());
}

std::string lostOrDiverged(Server& server, const std::vector<std::unique_ptr<Device>>& devices)
{
    std::map<QString, SyncRecord> stored;
    {
        auto db = server.database().lock();
        for (const StoredRecord& record : RecordStore::changedSince(db, 0, 10'000'000))
            stored.emplace(toQString(record.id), SyncRecord::fromJson(Json(record.toJson())));
    }
    // Each leg patch makes its own record, 900 per device, while the shared records are the same
    // ten for all. Four devices give 4 * 900 + 10 = 3610.
    const std::size_t expected = devices.size() * (patchesPerDevice * 9 / 10) + sharedRecords;
    if (stored.size() != expected)
        return "server holds " + std::to_string(stored.size()) + " records, expected " + std::to_string(expected);
    for (std::size_t d = 0; d < devices.size(); ++d) {
        // Each device's last write to a shared record carries the largest of its stamps there.
        for (int k = 0; k < sharedRecords; ++k) {
            const auto last = stored.at(QString("shared-%1").arg(k)).whole(QString("by.%1").arg(d));
            // Shared record k is written at i = 10k, 10k + 100 and so on up to 900 + 10k, which is
            // 930 for k = 3. Only device d writes its own "by." field, so no other device can
            // replace the value. The formula depends on the constants at the top.
            if (last != patchesPerDevice - 100 + 10 * k) return "a shared write of device " + std::to_string(d) + " is lost";
        }
        for (const auto& [id, record] : stored) {
            auto local = devices[d]->records.find(id);
            if (local == devices[d]->records.end()) return "device " + std::to_string(d) + " lacks " + id.toStdString();
            for (const auto& field : record.fields()) {
                const FieldValue* mine = local->second.field(field.key);
                // Equal stamps mean the same write won on both sides, so the values themselves are
                // not compared.
                if (!mine || mine->t != field.value.t) return "device " + std::to_string(d) + " diverges on " + id.toStdString();
            }
        }
    }
    return {};
}

void BM_DevicesSyncConcurrently(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::int64_t patches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SystemClock clock;
        ServerOptions options;
        options.passwordCost = Secrets::PasswordCost::minimum();
        Server server(options, clock);
        const int port = server.listen("127.0.0.1", 0);
        std::vector<std::unique_ptr<Device>> devices;
        for (int i = 0; i < count; ++i) {
            const std::string id = "u-" + std::to_string(i);
            {
                // The lock ends with this block, so it is not held while the server answers the
                // sign-in request.
                auto db = server.database().lock();
                StoredRecord user{id, "user", 0, JsonObject()};
                RecordStore::save(db, user, "bench", clock.nowMillis());
                server.accounts().addAccount(db, id, "device" + std::to_string(i), "", std::nullopt);
            }
            const std::string link = server.signInLink(id);
            httplib::Client http("127.0.0.1", port);
            const std::string code = link.substr(link.find("signin=") + 7);
            const auto result = http.Post("/api/login/link", R"({"code":")" + code + R"("})", "application/json");
            auto device = std::make_unique<Device>(Device{"", HlcClock(QString("dev%1").arg(i)), 0, {}, {}});
            device->token = std::string(JsonText::parse(std::string_view(result->body)).at("token").as_string());
            devices.push_back(std::move(device));
        }
        state.ResumeTiming();

        std::vector<std::thread> threads;
        // i is copied because the loop goes on changing it. The references stay valid because all
        // threads are joined within this scope.
        for (int i = 0; i < count; ++i) threads.emplace_back([&, i] { run(port, *devices[i], i); });
        for (std::thread& t : threads) t.join();

        state.PauseTiming();
        for (const auto& device : devices)
            if (!device->failure.empty()) state.SkipWithError(device->failure.c_str());
        // Every device catches up once more, then nothing may be missing anywhere.
        for (const auto& device : devices) {
            httplib::Client http("127.0.0.1", port);
            exchange(http, *device, JsonArray());
        }
        if (const std::string problem = lostOrDiverged(server, devices); !problem.empty())
            state.SkipWithError(problem.c_str());
        patches += static_cast<std::int64_t>(count) * patchesPerDevice;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(patches);
    state.counters["patches/s"] = benchmark::Counter(static_cast<double>(patches), benchmark::Counter::kIsRate);
}

} // namespace

// The work happens in other threads while this one waits in join, so wall time is measured, not
// this thread's CPU time.
BENCHMARK(BM_DevicesSyncConcurrently)->Arg(1)->Arg(4)->Arg(8)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
