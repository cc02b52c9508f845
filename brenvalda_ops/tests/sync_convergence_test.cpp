// Devices running the program's own synchronisation against the stand-in server: a post
// repeated after its answer was lost, and field order, converge on every device.
#include "devserver_support.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using namespace ServiceTest;

namespace {

// A gateway in front of the server that can lose the answers of "/api/sync": the post
// reaches the server and is applied, the device gets 504 instead of the answer.
class SyncLossyGateway {
public:
    // When the constructor returns, the port is bound and the thread started, so address() can be
    // given to a device at once.
    explicit SyncLossyGateway(int serverPort) : serverPort_(serverPort)
    {
        // Runs on the gateway's own server threads, not the test's: what it shares with the test
        // is atomic or guarded by mutex_.
        const auto forward = [this](const httplib::Request& request, httplib::Response& response) {
            httplib::Client upstream("127.0.0.1", serverPort_);
            upstream.set_read_timeout(60);
            httplib::Headers headers;
            for (const char* name : {"authorization", "x-device-name"})
                if (request.has_header(name)) headers.emplace(name, request.get_header_value(name));
            const std::string type = request.get_header_value("content-type");
            // A GET goes on with request.target, which unlike request.path still has the query
            // string.
            httplib::Result result = request.method == "POST"  ? upstream.Post(request.path, headers, request.body, type)
                                     : request.method == "PUT" ? upstream.Put(request.path, headers, request.body, type)
                                                               : upstream.Get(request.target, headers);
            // No result means that no answer came at all, as when the server is down; an error
            // status from the server is a result and is passed on below.
            if (!result) {
                response.status = 502;
                return;
            }
            // Reached only once the server has answered, so a post whose answer is dropped here
            // has already been handled there. Dropped before forwarding, it would be a lost
            // request instead of a lost answer.
            if (request.path == "/api/sync") {
                std::lock_guard lock(mutex_);
                syncBodies_.push_back(request.body);
                if (loseSyncAnswers) {
                    ++lostAnswers;
                    response.status = 504;
                    return;
                }
            }
            response.status = result->status;
            response.set_content(result->body, result->get_header_value("content-type"));
        };
        http_.Get(".*", forward);
        http_.Post(".*", forward);
        http_.Put(".*", forward);
        // Bound before it listens: connections wait in the backlog until the thread runs.
        http_.set_keep_alive_max_count(1); // nothing left open when the gateway stops
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
    }
    ~SyncLossyGateway()
    {
        // stop() makes listen_after_bind return, which join waits for. Both happen before the
        // members are destroyed, as the handlers use them.
        http_.stop();
        thread_.join();
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    // A copy made under the lock, as another post may extend the list while the test compares.
    std::vector<std::string> syncBodies()
    {
        std::lock_guard lock(mutex_);
        return syncBodies_;
    }

    std::atomic<bool> loseSyncAnswers = false;
    std::atomic<int> lostAnswers = 0;

private:
    int serverPort_;
    int port_ = 0;
    httplib::Server http_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> syncBodies_;
};

// Keeps the record's field order, which is what the tests compare. A null record gives an empty
// list, so a missing record shows as a difference instead of a crash.
QStringList convergenceKeysOf(const SyncRecord* record)
{
    QStringList keys;
    if (record)
        for (const auto& entry : record->fields()) keys << entry.key;
    return keys;
}

QStringList convergenceKeysOf(const std::optional<DevServer::StoredRecord>& stored)
{
    QStringList keys;
    if (stored)
        for (const auto& member : stored->fields) keys << QString::fromUtf8(member.key().data(), static_cast<qsizetype>(member.key().size()));
    return keys;
}

} // namespace

// Both clocks run ahead and neither device has synchronised before, so the server re-stamps
// both writes: applied once more, Anna's repeat would be re-stamped above Ben's later write.
TEST_F(DevServerTest, ARepostAfterALostAnswerWithAnotherDeviceWritingMeanwhileKeepsTheLaterWrite)
{
    SyncLossyGateway gateway(server->port());
    server->addUser("anna", "anna-password");
    server->addUser("ben", "ben-password");
    auto a = device(10 * 60'000);
    a->signIn(gateway.address(), "anna", "anna-password");
    auto b = device(10 * 60'000);
    // Ben bypasses the gateway: his posts get their answers while Anna's are lost.
    b->signIn(server->address(), "ben", "ben-password");

    a->repo.patch("note", "b-1", {{"name", "Anna's"}, {"phone", "112"}});
    gateway.loseSyncAnswers = true;
    a->syncOnce();
    ASSERT_EQ(gateway.lostAnswers, 1);
    EXPECT_EQ(a->sync.state(), SyncState::offline);
    EXPECT_TRUE(a->repo.hasPending("b-1")) << "no answer, nothing acknowledged";
    EXPECT_EQ(server->record("b-1")->fields.at("name").at("v").as_string(), "Anna's") << "yet the server applied it";

    advance(1000);
    b->repo.patch("note", "b-1", {{"name", "Ben's"}});
    b->syncOnce();
    ASSERT_EQ(server->record("b-1")->fields.at("name").at("v").as_string(), "Ben's");
    // The sequence after Ben's write; it would have moved on below if Anna's repeat had been
    // applied again.
    const std::int64_t seq = server->record("b-1")->seq;

    gateway.loseSyncAnswers = false;
    a->syncOnce();
    EXPECT_EQ(a->sync.state(), SyncState::idle) << a->sync.label().toStdString();
    const std::vector<std::string> bodies = gateway.syncBodies();
    ASSERT_GE(bodies.size(), 2u);
    // bodies[0] is the post that lost its answer, bodies[1] the one of the next run. They are
    // compared as text, so a fresh stamp in the repeat would fail here.
    EXPECT_EQ(bodies[1], bodies[0]) << "the very same post again";
    EXPECT_EQ(server->record("b-1")->seq, seq) << "not applied again";
    EXPECT_EQ(server->record("b-1")->fields.at("name").at("v").as_string(), "Ben's");

    b->syncOnce();
    for (Device* d : {a.get(), b.get()}) {
        const SyncRecord* record = d->repo.get("b-1");
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->str("name"), "Ben's");
        EXPECT_EQ(record->str("phone"), "112");
        // The device must hold the server's stamp, not the one its own fast clock gave the write.
        EXPECT_EQ(record->field("name")->t, toQString(server->record("b-1")->fields.at("name").at("t").as_string()));
        EXPECT_EQ(convergenceKeysOf(record), convergenceKeysOf(server->record("b-1")));
        EXPECT_FALSE(d->repo.hasPending("b-1"));
    }
}

// Three devices write overlapping fields of one record and reach the server in every order,
// with their later fields sent in the same post or the next one: twelve arrival orders.
TEST_F(DevServerTest, EveryArrivalOrderOfTheSameWritesGivesOneFieldOrderOnEveryDeviceAndTheServer)
{
    std::vector<std::shared_ptr<Device>> devices;
    for (const char* name : {"anna", "ben", "cara"}) devices.push_back(signedInDevice(name));
    // Five different keys, a to e: anna and ben both write a, anna and cara both write b. With
    // late0 to late2 that makes the 8 fields expected below.
    const std::vector<std::vector<const char*>> firstKeys = {{"a", "b"}, {"c", "a"}, {"d", "b", "e"}};
    // The value tells who wrote it: key c from device 1 becomes "c by 1". Time moves on 10 ms
    // after each call, so no two calls write at the same moment.
    const auto write = [&](std::size_t d, const QString& id, const std::vector<const char*>& keys) {
        FieldChanges changes;
        for (const char* key : keys) changes.set(QString::fromLatin1(key), QStringLiteral("%1 by %2").arg(key).arg(d));
        devices[d]->repo.patch("note", id, changes);
        advance(10);
    };
    const auto lateKey = [](std::size_t d) { return "late" + std::to_string(d); };

    // Has to start sorted, as next_permutation ends the loop when it comes round to this order
    // again: 6 orders, each with both values of sentTogether, give 12 scenarios.
    std::vector<std::size_t> order{0, 1, 2};
    int scenario = 0;
    QSet<QString> orders;
    do {
        for (const bool sentTogether : {true, false}) {
            const QString id = QStringLiteral("n-%1").arg(++scenario);
            for (std::size_t d = 0; d < devices.size(); ++d) {
                write(d, id, firstKeys[d]);
                // The string made by lateKey lives to the end of this statement, so its c_str()
                // may be used inside write but not kept for later.
                if (sentTogether) write(d, id, {lateKey(d).c_str()});
            }
            // The writes above were made in device order; what varies is the order in which they
            // reach the server.
            for (const std::size_t d : order) {
                devices[d]->syncOnce();
                if (!sentTogether) write(d, id, {lateKey(d).c_str()});
            }
            // One round is not enough: with order 0, 1, 2 and late fields sent apart, device 0
            // runs before devices 1 and 2 have posted theirs. The second round brings it those.
            for (int round = 0; round < 2; ++round)
                for (const std::size_t d : order) devices[d]->syncOnce();

            const QStringList expected = convergenceKeysOf(server->record(id.toStdString()));
            // Without the count, lists that all lack the same field would still agree.
            ASSERT_EQ(expected.size(), 8) << "scenario " << scenario;
            orders.insert(expected.join(','));
            for (std::size_t d = 0; d < devices.size(); ++d) {
                EXPECT_EQ(convergenceKeysOf(devices[d]->repo.get(id)), expected) << "scenario " << scenario << ", device " << d;
                EXPECT_EQ(devices[d]->repo.get(id)->values(), devices[0]->repo.get(id)->values());
                EXPECT_FALSE(devices[d]->repo.hasPending(id));
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(scenario, 12);
    // With a single order throughout, the comparisons above would pass even if the devices sorted
    // fields by a rule of their own.
    EXPECT_GT(orders.size(), 1) << "the arrival order decides the order, and every device follows it";

    // The adopted order is what the store keeps.
    const QString path = devices[1]->repo.path();
    closeDevice(devices[1]);
    Repo reopened(RepoOptions{.path = path});
    for (int n = 1; n <= scenario; ++n) {
        const QString id = QStringLiteral("n-%1").arg(n);
        EXPECT_EQ(convergenceKeysOf(reopened.get(id)), convergenceKeysOf(server->record(id.toStdString()))) << id.toStdString();
    }
}
