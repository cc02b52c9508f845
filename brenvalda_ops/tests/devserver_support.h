#pragma once

// The stand-in company server in the test process, on an ephemeral loopback port, with its
// own hand-driven clock and the cheapest password hash, and devices (store, protected storage
// of their own, session, synchronisation) that talk to it over real HTTP.
//
// DevServerTest is the fixture: a fresh in-memory server per test, or the demo company in a
// folder of its own (demoServer()); devices signed in by password (signedInDevice,
// personDevice) or by one-time link (linkedDevice); records written straight into the server
// (store); the server taken away and brought back on the same port (serverAway, serverBack).

#include "service_test_support.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "store_test_support.h"

#include "demo/demo_company.h"
#include "rules/write_rules.h"
#include "server.h"
#include "store/record_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <boost/json.hpp>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace ServiceTest {

constexpr std::int64_t kStartMillis = 1714548600000; // 2024-05-01T07:30:00Z

// The server's rules and a "note" record that every signed-in user may write: the type the
// tests of synchronisation use, where the rights are not what they test.
inline const DevServer::WriteRules& devServerRulesWithNotes()
{
    static const DevServer::WriteRules rules = [] {
        DevServer::WriteRules r = DevServer::WriteRules::standard();
        r.add(QStringLiteral("note"), [](const DevServer::WriteRequest&) { return QString(); });
        return r;
    }();
    return rules;
}

// Holds the server's answers to chosen requests until the test lets them go, so that what the
// client shows while it waits (busy, sending) lasts until the test has looked at it, however
// slow or quick the machine.
class AnswerGate {
public:
    // From now on the requests whose path matches (a regular expression over the whole path)
    // and, when one is given, whose method is that one, wait before they are served.
    void hold(const std::string& pathPattern, std::string method = {})
    {
        std::lock_guard lock(mutex_);
        pattern_ = std::regex(pathPattern);
        method_ = std::move(method);
        closed_ = true;
    }
    // Lets every waiting request go, and every later one pass.
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = false;
        }
        opened_.notify_all();
    }
    // The requests that were held so far (also those let go since).
    int held() const
    {
        std::lock_guard lock(mutex_);
        return held_;
    }
    // Processes events until that many requests were held.
    bool waitHeld(int count = 1, int guardMillis = 10000)
    {
        return spinUntil([&] { return held() >= count; }, guardMillis);
    }

    // On the request's thread. A gate nobody opens lets go after a minute, so that a failing
    // test ends instead of hanging.
    void pass(const std::string& method, const std::string& path)
    {
        std::unique_lock lock(mutex_);
        if (!closed_ || (!method_.empty() && method != method_) || !std::regex_match(path, pattern_)) return;
        ++held_;
        opened_.wait_for(lock, std::chrono::minutes(1), [this] { return !closed_; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    std::regex pattern_;
    std::string method_;
    bool closed_ = false;
    int held_ = 0;
};

class DevServerHarness {
public:
    // Empty dataDir: an in-memory data set.
    explicit DevServerHarness(std::string dataDir = {}, std::function<void()> beforeStop = {},
                              DevServer::ServerOptions base = {})
        : beforeStop(std::move(beforeStop)), dataDir_(std::move(dataDir)), base_(std::move(base))
    {
        start(0);
    }
    ~DevServerHarness()
    {
        shutDown();
        releasePort();
    }

    void start(int port = 0)
    {
        releasePort();
        DevServer::ServerOptions options = base_;
        options.dataDir = dataDir_;
        options.passwordCost = DevServer::Secrets::PasswordCost::minimum();
        if (!options.writeRules) options.writeRules = &devServerRulesWithNotes();
        if (!options.beforeServing)
            options.beforeServing = [this](const std::string& method, const std::string& path) { gate.pass(method, path); };
        server_ = std::make_unique<DevServer::Server>(std::move(options), clock);
        port_ = server_->listen("127.0.0.1", port);
    }
    // The server goes away; with a data directory it can come back on the same port. The
    // client's idle connections are closed first, or the server would wait out their keep-alive.
    void stop()
    {
        shutDown();
        holdPort();
    }
    std::function<void()> beforeStop;
    void restart() { start(port_); }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    int port() const { return port_; }
    DevServer::Server& server() { return *server_; }

    // A "user" record and its account.
    QString addUser(const std::string& username, const std::string& password)
    {
        const std::string id = "u-" + username;
        auto db = server_->database().lock();
        DevServer::StoredRecord user{id, "user", 0,
                                     JsonText::parse(std::string_view(R"({"username":{"v":")" + username +
                                                                      R"(","t":"00000lvmtqo00-00000-test"}})"))
                                         .as_object()};
        DevServer::RecordStore::save(db, user, "test", clock.nowMillis());
        server_->accounts().addAccount(db, id, username, {}, password);
        // Written past the sync exchange: the long polls must hear of the new sequence, or a
        // device whose cursor is beyond what they know is told "changed" at once, for ever.
        server_->comms().recordsChanged(DevServer::RecordStore::currentSeq(db), false);
        return QString::fromStdString(id);
    }

    // Fills the empty data set with the demo company; its users in a stable order.
    std::vector<DevServer::DemoUser> seedDemo() { return DevServer::DemoCompany::seed(*server_); }
    // A one-time sign-in link for the user, as the server mails it.
    QString signInLink(const std::string& userId) { return QString::fromStdString(server_->signInLink(userId)); }
    bool running() const { return server_ != nullptr; }

    // Writes fields straight into the store, as the office would have, each with a stamp of its
    // own and a new sequence, so that the next sync hands them out. A record that is not there
    // yet gets the type.
    void store(const std::string& id, const std::string& type, const JsonObject& values)
    {
        auto db = server_->database().lock();
        DevServer::StoredRecord record = DevServer::RecordStore::load(db, id).value_or(DevServer::StoredRecord{id, type, 0, {}});
        const std::string stamp = "00000lvmtq" + QStringLiteral("%1").arg(++storedWrites_, 3, 36, QLatin1Char('0')).toStdString() + "-00000-test";
        for (const auto& v : values) record.fields[v.key()] = JsonObject{{"v", v.value()}, {"t", stamp}};
        record.seq = DevServer::RecordStore::takeSeq(db);
        DevServer::RecordStore::save(db, record, "test", clock.nowMillis());
        // Past the sync exchange: the long polls must hear of the new sequence.
        server_->comms().recordsChanged(DevServer::RecordStore::currentSeq(db), false);
    }

    std::optional<DevServer::StoredRecord> record(const std::string& id)
    {
        auto db = server_->database().lock();
        return DevServer::RecordStore::load(db, id);
    }

    DevServer::ManualClock clock{kStartMillis};
    AnswerGate gate;

private:
    void shutDown()
    {
        gate.open();
        if (beforeStop) beforeStop();
        server_.reset();
    }
    // While the server is away its port stays bound but not listening: the devices' calls are
    // refused as by a server that is down, and no server of another test running beside this
    // one can take the port and answer them in its place.
    void holdPort()
    {
#ifdef Q_OS_UNIX
        if (port_ <= 0 || heldPort_ >= 0) return;
        heldPort_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (heldPort_ < 0) return;
        const int yes = 1;
        ::setsockopt(heldPort_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(heldPort_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) releasePort();
#endif
    }
    void releasePort()
    {
#ifdef Q_OS_UNIX
        if (heldPort_ >= 0) ::close(heldPort_);
        heldPort_ = -1;
#endif
    }

    std::string dataDir_;
    DevServer::ServerOptions base_;
    std::unique_ptr<DevServer::Server> server_;
    int port_ = 0;
    int heldPort_ = -1;
    int storedWrites_ = 0;
};

// One installation of the program: its own database file, keychain, session and sync.
struct Device {
    // leadMillis: how far the device's own clock runs ahead.
    Device(const QString& folder, ManualClock& clock, std::shared_ptr<QNetworkAccessManager> network,
           std::int64_t leadMillis = 0)
        : repo(RepoOptions{.path = folder + "/brenvalda_ops.db",
                           .wall = [&clock, leadMillis] { return clock.nowMillis() + leadMillis; }}),
          session(repo, SessionOptions{.secrets = &secrets, .network = std::move(network), .clock = &clock,
                                       .deviceName = "Test device"}),
          sync(repo, session, clock)
    {
    }

    void signIn(const QString& server, const QString& username, const QString& password)
    {
        auto done = finish(session.signIn(server, username, password));
        ASSERT_NO_THROW(done->get());
    }

    // Opens a one-time sign-in link, as the program does with a link from the mail.
    void signInWithLink(const QString& link)
    {
        auto done = finish(session.signInWithLink(link));
        ASSERT_TRUE(done->done) << "the sign-in did not end";
        ASSERT_NO_THROW(done->get());
    }

    // One run, waited for by processing events.
    void syncOnce()
    {
        auto done = finish(sync.syncNow());
        ASSERT_TRUE(done->done);
    }

    MemorySecretStore secrets;
    Repo repo;
    Session session;
    SyncService sync;
};

// The demo company seeded once into a folder, for servers started on copies of it (a seed takes
// seconds). Under ctest one setup test seeds it for every program that reads it
// (BRENVALDA_DEMO_COMPANY names the folder, BRENVALDA_DEMO_SEED set in the setup test); a test
// program run on its own seeds one of its own.
struct SeededDemo {
    QString folder;
    std::unique_ptr<QTemporaryDir> own;
    std::vector<DevServer::DemoUser> users;
};

inline constexpr const char* kDemoUsersFile = "demo-users.json";

// A seeded folder's note of its demo users (and what else its seeder keeps beside them),
// written last as the sign that the folder is whole.
inline boost::json::array demoUsersJson(const std::vector<DevServer::DemoUser>& users)
{
    boost::json::array list;
    for (const DevServer::DemoUser& u : users)
        list.push_back(boost::json::object{{"userId", u.userId}, {"username", u.username}, {"name", u.name}, {"roles", u.roles}});
    return list;
}
inline std::vector<DevServer::DemoUser> demoUsersFrom(const boost::json::array& list)
{
    std::vector<DevServer::DemoUser> users;
    for (const boost::json::value& v : list) {
        const boost::json::object& u = v.as_object();
        auto text = [&](const char* key) { return std::string(u.at(key).as_string()); };
        users.push_back({text("userId"), text("username"), text("name"), text("roles")});
    }
    return users;
}
inline void writeSeedNote(const QString& path, const boost::json::value& note)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::fromStdString(boost::json::serialize(note))) < 0)
        ADD_FAILURE() << "cannot write " << file.fileName().toStdString();
}
// Null where the folder is unnamed or holds no readable note.
inline boost::json::value readSeedNote(const QString& folder, const char* name)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    boost::system::error_code error;
    return !folder.isEmpty() && file.open(QIODevice::ReadOnly) ? boost::json::parse(file.readAll().toStdString(), error) : boost::json::value();
}

// Every file under `from` copied to the same place under `to`, but the one named `skip`.
inline void copyFolder(const QString& from, const QString& to, const QString& skip = {})
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(from).relativeFilePath(file);
        if (relative == skip) continue;
        const QString target = to + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(file, target)) << file.toStdString();
    }
}

// Seeds the folder (emptied first) on the tests' clock, and writes the demo users last, the
// sign that it is whole.
inline std::vector<DevServer::DemoUser> seedDemoInto(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    std::vector<DevServer::DemoUser> users;
    {
        DevServerHarness server(folder.toStdString());
        users = server.seedDemo();
    }
    writeSeedNote(folder + QLatin1Char('/') + QLatin1String(kDemoUsersFile), demoUsersJson(users));
    return users;
}

inline const SeededDemo& seededDemo()
{
    static const SeededDemo demo = [] {
        SeededDemo d;
        d.folder = qEnvironmentVariable("BRENVALDA_DEMO_COMPANY");
        const boost::json::value read = readSeedNote(d.folder, kDemoUsersFile);
        if (read.is_array() && !read.as_array().empty()) {
            d.users = demoUsersFrom(read.as_array());
            return d;
        }
        d.own = makeTestDir();
        d.folder = d.own->path() + QStringLiteral("/demo");
        d.users = seedDemoInto(d.folder);
        return d;
    }();
    return demo;
}

class DevServerTest : public ::testing::Test {
protected:
    void TearDown() override { closeConnections(); }
    // Runs once the test's own members (its windows) are gone. What the windows left for the
    // event loop (deferred deletes, resumed coroutines) still reads the devices' stores and
    // sessions, so it runs first; then the devices go, then what they left.
    ~DevServerTest() override
    {
        closeConnections();
        devices_.clear();
        // The requests the devices left waiting (their long polls) end now, and their coroutines
        // with them, while the network they came from is still there.
        for (QNetworkReply* reply : network->findChildren<QNetworkReply*>()) reply->abort();
        closeConnections();
    }

    void closeConnections()
    {
        network->clearConnectionCache();
        pump();
    }

    std::unique_ptr<DevServerHarness> makeServer(const std::string& dataDir = {}, DevServer::ServerOptions options = {})
    {
        return std::make_unique<DevServerHarness>(dataDir, [this] { closeConnections(); }, std::move(options));
    }

    // The fixture keeps every device to its end, past the test's own windows: a page left open
    // must never outlive the store it reads.
    std::shared_ptr<Device> device(std::int64_t leadMillis = 0)
    {
        folders.push_back(makeTestDir());
        devices_.push_back(std::make_shared<Device>(folders.back()->path(), clock, network, leadMillis));
        return devices_.back();
    }

    // Closes a device before the test ends (a restart of the program on its store).
    void closeDevice(std::shared_ptr<Device>& d)
    {
        std::erase(devices_, d);
        d.reset();
    }

    // A device signed in as a new user of that name (password: the name + "-password").
    std::shared_ptr<Device> signedInDevice(const std::string& username)
    {
        server->addUser(username, username + "-password");
        auto d = device();
        d->signIn(server->address(), QString::fromStdString(username), QString::fromStdString(username + "-password"));
        return d;
    }

    // A device signed in as a new user of that name (password: the name + "-password") whose
    // record on the server holds the fields (roles, names, ...) as the office set them;
    // synchronised once unless told not to.
    std::shared_ptr<Device> personDevice(const std::string& username, const JsonObject& userFields, bool synced = true)
    {
        server->addUser(username, username + "-password");
        store("u-" + username, "user", userFields);
        auto d = device();
        d->signIn(server->address(), QString::fromStdString(username), QString::fromStdString(username + "-password"));
        if (synced) d->syncOnce();
        return d;
    }

    // A device signed in through a one-time link for the user (a demo user has no password),
    // synchronised once.
    std::shared_ptr<Device> linkedDevice(const std::string& userId)
    {
        auto d = device();
        d->signInWithLink(server->signInLink(userId));
        d->syncOnce();
        return d;
    }

    // The server becomes the demo company, a copy kept in a folder of its own so that it can go
    // away and come back with its data; gives the demo users.
    std::vector<DevServer::DemoUser> demoServer()
    {
        const SeededDemo& demo = seededDemo();
        folders.push_back(makeTestDir());
        const QString to = folders.back()->path();
        copyFolder(demo.folder, to, QLatin1String(kDemoUsersFile));
        server = makeServer(to.toStdString());
        return demo.users;
    }
    // The server stops answering (connections refused) and comes back on the same address.
    void serverAway() { server->stop(); }
    void serverBack() { server->restart(); }

    // Writes fields straight into the server's store, each with a stamp of its own and a new
    // sequence, so that the next sync hands them out.
    void store(const std::string& id, const std::string& type, const JsonObject& values) { server->store(id, type, values); }

    // Both clocks move together.
    void advance(std::int64_t millis)
    {
        server->clock.advance(millis);
        clock.advance(millis);
    }

    ManualClock clock{kStartMillis};
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<DevServerHarness> server = makeServer();

private:
    std::vector<std::shared_ptr<Device>> devices_; // last: they go before the server and folders
};

} // namespace ServiceTest
