// The administration interface: full backups taken while devices write and restored into a
// fresh server with the files kept beside the database, the audit log of accepted writes, and who may use the login and station calls.
#include "server_fixture.h"
#include "store/activity_log.h"
#include "store/backups.h"
#include "sync_device.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>
#include <tuple>

namespace DevServer::Testing {
namespace AdminRoutesTest {

// Each test runs against its own server, whose data folder is "live" inside a temporary folder.
// Restores and archives go into siblings such as "fresh" or "copies", outside the live data.
// Calling start again with other options points server at the new data folder, so later calls in
// that test reach the restored server.
class DevServerAdmin : public ServerTest {
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so no test runs without a usable
    // folder.
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        ServerOptions options;
        options.dataDir = (data.path() + "/live").toStdString();
        start(options);
    }

    // The password is derived from the name ("olga" gets "olga-password"), so a test can sign in
    // again later without keeping it. Each call also leaves one open session and one sign-in event
    // behind, which the tests that count sessions or events rely on.
    std::string tokenOf(const std::string& name, std::initializer_list<const char*> roles)
    {
        addUser(name, name + "-password", {}, roles);
        return signIn(name, name + "-password");
    }

    // Keeps the order of the answer, so comparing the result with a vector also checks the
    // sorting. An event without the key makes at throw and the test fails, rather than the event
    // being passed over.
    std::vector<std::string> texts(const JsonObject& answer, const char* key)
    {
        std::vector<std::string> out;
        for (const Json& e : answer.at("events").as_array()) out.emplace_back(e.as_object().at(key).as_string());
        return out;
    }

    // QTemporaryDir deletes the folder with everything in it when the fixture is destroyed,
    // restored folders included.
    QTemporaryDir data;
};

// Two devices keep writing while the office takes a backup; a fresh server restored from it
// holds every write acknowledged before the backup was asked for, each device's writes up to
// one point without holes (a consistent copy), and nobody's sign-in.
TEST_F(DevServerAdmin, ABackupTakenWhileTwoDevicesWriteHoldsEveryAcknowledgedWrite)
{
    const std::string office = tokenOf("olga", {"secretary"});
    const std::string anna = tokenOf("anna", {"pilot"});
    const std::string bert = tokenOf("bert", {"technician"});

    // These two flags bracket the request: backupAsked is set before it is posted and
    // backupAnswered after its answer is in. The writers read them from their own threads, hence
    // the atomics.
    std::atomic<bool> backupAsked{false};
    std::atomic<bool> backupAnswered{false};
    // Per writer: every note written, and those acknowledged before the backup was asked for.
    std::vector<std::string> all[2];
    std::vector<std::string> ackedBefore[2];
    // Per writer: the notes acknowledged so far (each must have some before the backup).
    std::atomic<int> written[2]{0, 0};
    // Each thread touches only the vectors of its own index, and the main thread reads them only
    // after join, so they need no lock. The counters in written are read while the writers run and
    // so are atomic. An ASSERT in here leaves the lambda only, not the test.
    auto writer = [&](int index, const std::string& token, const char* prefix) {
        Device device(*this, token, QStringLiteral("dev%1").arg(index));
        // A few writes each after the copy, however far the writer got before it.
        int afterCopy = 0;
        // The limit of 400 ends the loop if no answer comes. Otherwise exactly five more notes
        // follow the moment the writer sees the answer: if it sees it at n = 30, notes 30 to 34
        // are written and afterCopy reaches 5, provided the limit leaves room.
        for (int n = 0; n < 400 && afterCopy < 5; ++n) {
            if (backupAnswered) ++afterCopy;
            const QString id = QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(n);
            device.patch("note", id, {{QStringLiteral("text"), toJson(id)}});
            const Answer answer = device.sync();
            ASSERT_EQ(answer.status, 200) << answer.body;
            ASSERT_TRUE(device.outbox.empty()) << "every note is taken";
            all[index].push_back(id.toStdString());
            // The flag is read after the acknowledgement. If it is still false, the answer came
            // before the backup was requested, so the note must be in the copy. A note
            // acknowledged in between is left out here, since it may rightly fall on either side.
            if (!backupAsked) ackedBefore[index].push_back(id.toStdString());
            ++written[index];
        }
    };
    std::thread a(writer, 0, anna, "anna");
    std::thread b(writer, 1, bert, "bert");
    while (written[0] < 10 || written[1] < 10) std::this_thread::yield();
    // This must come before the post: set later, a writer could list a note as acknowledged before
    // the backup although the copy had already passed it.
    backupAsked = true;
    const Answer made = post("/api/backups", "{}", office);
    backupAnswered = true;
    a.join();
    b.join();
    ASSERT_EQ(made.status, 200) << made.body;
    const JsonArray& backups = made.json.at("backups").as_array();
    ASSERT_EQ(backups.size(), 1u);
    const std::string name(backups[0].as_object().at("name").as_string());
    // The name comes from the test clock, with the colons of the time written as hyphens, so
    // 07:30:00 becomes 07-30-00.
    EXPECT_EQ(name, "backup-2024-05-01T07-30-00Z.zip");

    // The status record reaches the devices by synchronisation.
    const auto live = serverRecords(*server);
    ASSERT_TRUE(live.contains(QStringLiteral("backup:status")));
    EXPECT_EQ(live.at(QStringLiteral("backup:status")).str(u"madeBy"), QStringLiteral("olga"));
    EXPECT_EQ(live.at(QStringLiteral("backup:status")).str(u"madeAt"), QStringLiteral("2024-05-01T07:30:00.000Z"));

    const std::string backupFile = data.path().toStdString() + "/live/backups/" + name;
    const std::string freshDir = data.path().toStdString() + "/fresh";
    Backups::restoreInto(backupFile, freshDir);
    // The first restore has just filled the folder, so the same call with the same valid archive
    // now has to fail because of the folder alone.
    EXPECT_THROW(Backups::restoreInto(backupFile, freshDir), std::runtime_error) << "a data folder with data is refused";
    ServerOptions options;
    options.dataDir = freshDir;
    start(options);
    const auto restored = serverRecords(*server);
    for (int w = 0; w < 2; ++w) {
        ASSERT_FALSE(ackedBefore[w].empty());
        for (const std::string& id : ackedBefore[w]) EXPECT_TRUE(restored.contains(QString::fromStdString(id))) << id;
        // Counts the unbroken run of notes from the first one on. With ten notes written and 0 to
        // 6 restored, kept is 7 and the next loop expects 7 to 9 to be absent. Were note 5 missing
        // but 6 present, kept would stop at 5 and note 6 would be reported as lying behind a hole.
        std::size_t kept = 0;
        while (kept < all[w].size() && restored.contains(QString::fromStdString(all[w][kept]))) ++kept;
        for (std::size_t n = kept; n < all[w].size(); ++n)
            EXPECT_FALSE(restored.contains(QString::fromStdString(all[w][n]))) << all[w][n] << ": a hole before it";
        // The five notes each writer adds after the answer make this certain for a true snapshot.
        // Without them a writer that had stopped early could pass with all its notes in the copy,
        // and the check for holes would have nothing to look at.
        EXPECT_LT(kept, all[w].size()) << "the devices wrote on after the copy";
    }
    // The token was issued by the first server; the restored one knows the account but not the
    // session.
    EXPECT_EQ(get("/api/backups", office).status, 401) << "sign-ins are not in a backup";
    EXPECT_EQ(signIn("olga", "olga-password").empty(), false) << "the accounts are";
}

TEST_F(DevServerAdmin, TheActivityLogListsEveryAcceptedWriteWithItsAuthor)
{
    const std::string creator = tokenOf("cora", {"creator"});
    const std::string anna = tokenOf("anna", {"pilot"});
    Device device(*this, anna, QStringLiteral("annadev"));
    device.patch("note", "n-1", {{"text", "one"}});
    // Sent in the same synchronisation as the note, so the log has to tell the accepted write from
    // the refused one within a single request.
    device.patch("user", "u-cora", {{"roles", JsonArray{}}}); // refused: not a write of the log
    device.sync();
    // Moves the second write one second on, which gives it a time of its own to check in the
    // newest event.
    clock.advance(1000);
    // Two fields in one patch make one event; its details name both fields, in the order they were
    // sent.
    device.patch("note", "n-1", {{"text", "two"}, {"done", true}});
    device.sync();

    const Answer all = get("/api/admin/activity?kind=change&limit=200", creator);
    ASSERT_EQ(all.status, 200) << all.body;
    // Newest first: the change is listed ahead of the addition. The extra parentheses keep the
    // comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(texts(all.json, "text"), (std::vector<std::string>{"Changed note n-1", "Added note n-1"}));
    for (const Json& e : all.json.at("events").as_array()) {
        EXPECT_EQ(e.as_object().at("userId").as_string(), "u-anna");
        EXPECT_EQ(e.as_object().at("username").as_string(), "anna");
        EXPECT_EQ(e.as_object().at("device").as_string(), "Test device");
    }
    EXPECT_EQ(all.json.at("events").as_array()[0].as_object().at("details"), (Json(JsonArray{"text", "done"})));
    EXPECT_EQ(all.json.at("events").as_array()[0].as_object().at("at").as_string(), "2024-05-01T07:30:01.000Z");
    EXPECT_EQ(all.json.at("more"), Json(false));

    // Each row pairs a filter with the events it should leave. %25 is an encoded percent sign: it
    // must be searched for as a plain character, since as a wildcard it would match both changes.
    // ADDED finds "Added", so case is ignored, and the same day as from and to still covers that
    // whole day. The two sign-ins are those made by tokenOf for cora and anna.
    struct Case {
        const char* query;
        std::vector<std::string> texts;
    } cases[] = {
        {"?kind=sign-in", {"Signed in", "Signed in"}},
        {"?userId=u-cora&kind=change", {}},
        {"?kind=change&q=%25", {}},
        {"?kind=change&limit=1", {"Changed note n-1"}},
        {"?kind=change,sign-in&from=2024-05-02", {}},
        {"?kind=change&from=2024-05-01&to=2024-05-01&q=ADDED", {"Added note n-1"}},
    };
    for (const Case& c : cases) {
        const Answer answer = get(std::string("/api/admin/activity") + c.query, creator);
        ASSERT_EQ(answer.status, 200) << c.query << answer.body;
        EXPECT_EQ(texts(answer.json, "text"), c.texts) << c.query;
    }
    const Answer first = get("/api/admin/activity?kind=change&limit=1", creator);
    EXPECT_EQ(first.json.at("more"), Json(true));
    // The sequence number of the last event on a page is the cursor for the next page. The bound
    // is exclusive: asking for events before the newest change returns only the older one, without
    // repeating it.
    const std::int64_t cursor = first.json.at("events").as_array()[0].as_object().at("seq").as_int64();
    const Answer older = get("/api/admin/activity?kind=change&before=" + std::to_string(cursor), creator);
    EXPECT_EQ(texts(older.json, "text"), (std::vector<std::string>{"Added note n-1"}));
    // A date in another notation is refused rather than ignored, which would quietly return the
    // unfiltered log.
    EXPECT_EQ(get("/api/admin/activity?from=5/1/2024", creator).status, 400);
    EXPECT_EQ(get("/api/admin/activity", anna).status, 403) << "the log is for those who may see activity";
}

TEST_F(DevServerAdmin, FailedSignInsAreLoggedWithTheLoginTypedAndNeverThePassword)
{
    const std::string creator = tokenOf("cora", {"creator"});
    addUser("anna", "anna-password", {}, {"pilot"});
    // One login exists and the other does not, yet both get the same 401, so the answer does not
    // tell whether an account exists. Only the log keeps the difference.
    for (const auto& [login, password] : {std::pair{"anna", "guess-one"}, std::pair{"nobody.here", "guess-two"}}) {
        JsonObject body{{"username", login}, {"password", password}};
        EXPECT_EQ(post("/api/login", body).status, 401);
    }
    const Answer failed = get("/api/admin/activity?kind=sign-in-failed", creator);
    ASSERT_EQ(failed.status, 200) << failed.body;
    EXPECT_EQ(texts(failed.json, "username"), (std::vector<std::string>{"nobody.here", "anna"}));
    const auto& events = failed.json.at("events").as_array();
    // Fatal, because the lines below index the first two events.
    ASSERT_GT(events.size(), 1u);
    // The log is newest first, so index 1 is the earlier attempt, the one for anna.
    EXPECT_EQ(events[1].as_object().at("userId").as_string(), "u-anna") << "a known login names its person";
    EXPECT_FALSE(events[0].as_object().contains("userId")) << "an unknown one names nobody";
    // Both wrong passwords begin with "guess-", so one search of the raw answer covers them in
    // whatever field they might appear. No kind is given, so events of other kinds are searched
    // too.
    const Answer all = get("/api/admin/activity?limit=200", creator);
    EXPECT_EQ(all.body.find("guess-"), std::string::npos) << "no password in the log";
}

TEST_F(DevServerAdmin, LoginsAndStationsFollowTheRightsOfTheStoredRecord)
{
    const std::string creator = tokenOf("cora", {"creator"});
    const std::string office = tokenOf("olga", {"secretary"});
    const std::string anna = tokenOf("anna", {"pilot"});
    // The token is not needed, but the session it opens is: the office's password change below has
    // to end it.
    tokenOf("tina", {"pilot"});
    {
        // The inner block releases the database lock before the requests below, which need the
        // database themselves.
        auto db = server->database().lock();
        // Stored fields are objects with the value under "v" and its stamp under "t", unlike the
        // plain values a device patch takes. The sequence number is taken under the same lock as
        // the save, so no other write can come between them.
        StoredRecord base{"b-1", "base", RecordStore::takeSeq(db),
                          JsonText::parse(std::string_view(R"({"name":{"v":"Nord Base","t":"00000lvmtqo00-00000-test"}})")).as_object()};
        RecordStore::save(db, base, "test", startMillis);
    }
    // Carries a username as well, so the one call that succeeds with it also changes the login
    // from "tina" to "tina.n".
    const JsonObject password{{"password", "a new secret"}, {"username", "tina.n"}};
    // Rows run in order against one server, and the successful change comes last, after the
    // refusals. The office is refused for base b-1, which exists, so that 403 is about rights; the
    // creator has the right and gets 404 for a base that does not exist.
    struct Case {
        const char* what;
        std::string path;
        JsonObject body;
        const std::string& token;
        int status;
    } cases[] = {
        {"a pilot sets a password", "/api/admin/users/u-tina/password", password, anna, 403},
        {"the office sets a short password", "/api/admin/users/u-tina/password", {{"password", "short"}}, office, 400},
        {"the office sets a creator's password", "/api/admin/users/u-cora/password", password, office, 403},
        {"the office signs a creator out", "/api/admin/users/u-cora/logout-all", {}, office, 403},
        {"the office activates a station", "/api/admin/stations", {{"baseId", "b-1"}}, office, 403},
        {"a creator activates a missing station", "/api/admin/stations", {{"baseId", "b-none"}}, creator, 404},
        {"a pilot reads the servers", "/api/admin/cluster/pair-code", {}, anna, 403},
        {"the office sets a password", "/api/admin/users/u-tina/password", password, office, 200},
    };
    for (const Case& c : cases) EXPECT_EQ(post(c.path, c.body, c.token).status, c.status) << c.what;
    // Signs in with the new login and password, which shows that the change took effect, and opens
    // the session counted next.
    EXPECT_FALSE(signIn("tina.n", "a new secret").empty());
    // Tina has signed in twice, once in tokenOf and once just above. Only one session is left to
    // end, because setting her password had already closed the first; a count of 2 would mean old
    // sessions outlive a password change.
    EXPECT_EQ(post("/api/admin/users/u-tina/logout-all", "{}", office).json.at("ended"), Json(1));
    EXPECT_EQ(serverRecords(*server).at(QStringLiteral("u-tina")).str(u"username"), QStringLiteral("tina.n"));

    const Answer station = post("/api/admin/stations", JsonObject{{"baseId", "b-1"}}, creator);
    ASSERT_EQ(station.status, 200) << station.body;
    // The login is built from the kind of station and its name in lower case with hyphens: "base"
    // and "Nord Base" give "base-nord-base".
    EXPECT_EQ(station.json.at("username"), Json("base-nord-base"));
    const std::string stationPassword(station.json.at("password").as_string());
    // The account's id is built from the base's id, not from its name, so activating the same base
    // again finds the same account.
    const SyncRecord account = serverRecords(*server).at(QStringLiteral("station-base-b-1"));
    EXPECT_EQ(account.strings(u"roles"), QStringList{QStringLiteral("station")});
    EXPECT_EQ(account.str(u"stationBaseId"), QStringLiteral("b-1"));
    EXPECT_FALSE(account.has(u"password")) << "the password is in the answer alone";
    // Besides checking the password, this opens a session that the second activation below has to
    // end.
    EXPECT_FALSE(signIn("base-nord-base", stationPassword).empty());
    const Answer again = post("/api/admin/stations", JsonObject{{"baseId", "b-1"}}, creator);
    EXPECT_EQ(again.json.at("username"), Json("base-nord-base")) << "a new password keeps the login";
    // Zero is the expected count: the session opened with the first password was ended by the
    // second activation, and nobody has signed in with the new password.
    EXPECT_EQ(post("/api/admin/stations/station-base-b-1/logout-all", "{}", office).json.at("ended"), Json(0))
        << "the new password ended the session";
}

TEST_F(DevServerAdmin, ATerminalsLoginWorksTheCheckInDeskAndABasesLoginDoesNot)
{
    const std::string creator = tokenOf("cora", {"creator"});
    {
        auto db = server->database().lock();
        // Both records get the same name and differ in id and type alone, so any difference
        // between the two accounts comes from the type.
        for (const auto& [id, type] : {std::pair{"t-1", "terminal"}, std::pair{"b-1", "base"}}) {
            StoredRecord record{id, type, RecordStore::takeSeq(db),
                                JsonText::parse(std::string_view(R"({"name":{"v":"Valley","t":"00000lvmtqo00-00000-test"}})")).as_object()};
            RecordStore::save(db, record, "test", startMillis);
        }
    }
    // The desk answers "no such flight" to its staff and refuses everyone else.
    for (const auto& [body, account, desk] : {std::tuple{JsonObject{{"terminalId", "t-1"}}, "station-terminal-t-1", true},
                                              std::tuple{JsonObject{{"baseId", "b-1"}}, "station-base-b-1", false}}) {
        const Answer station = post("/api/admin/stations", body, creator);
        ASSERT_EQ(station.status, 200) << station.body;
        // The flag on the stored account and the answer of the desk below are checked against the
        // same expectation, so the record and the enforced right cannot drift apart.
        EXPECT_EQ(serverRecords(*server).at(QString::fromLatin1(account)).flag(u"terminalStaff"), desk) << account;
        const std::string token = signIn(std::string(station.json.at("username").as_string()),
                                         std::string(station.json.at("password").as_string()));
        // The flight does not exist on purpose. A 404 shows that the caller passed the check of
        // rights and the flight was looked up; a 403 shows the caller was turned away.
        EXPECT_EQ(post("/api/booking/flights/lineFlight:none/walkins", JsonObject{{"name", "Luca Neri"}}, token).status,
                  desk ? 404 : 403)
            << account;
    }
}

// A backup takes the database's lock a step at a time: a write made between its steps is in the
// copy. Asked to stop, it stops and leaves no file; the cancel call is for those who may back up.
TEST_F(DevServerAdmin, ABackupCopiesStepByStepAndStopsWhenCancelled)
{
    namespace fs = std::filesystem;
    // Kept apart from the server's own backups folder, so the count of files at the end sees only
    // what this test makes.
    const fs::path folder = fs::path(data.path().toStdString()) / "copies";
    fs::create_directories(folder);
    int asked = 0;
    // The callback is asked during the copy whether to stop, and false lets it go on. On its first
    // call it takes the database lock itself and saves a note, so makeArchive must not be holding
    // that lock while it asks. The counter keeps the note from being saved again on later calls.
    Backups::makeArchive(server->database(), server->options().dataDir, folder / "whole.zip", "test", [&] {
        if (asked++ == 0) {
            auto db = server->database().lock();
            RecordStore::save(db, StoredRecord{"note-between", "note", RecordStore::takeSeq(db),
                                               JsonText::parse(std::string_view(R"({"text":{"v":"x","t":"00000lvmtqo00-00000-test"}})")).as_object()},
                              "test", clock.nowMillis());
        }
        return false;
    });
    // Makes a callback that was never asked show up here, rather than only as a missing note after
    // the restore.
    EXPECT_GE(asked, 1);
    const std::string fresh = data.path().toStdString() + "/fresh";
    Backups::restoreInto(folder / "whole.zip", fresh);
    ServerOptions options;
    options.dataDir = fresh;
    start(options);
    EXPECT_TRUE(serverRecords(*server).contains(QStringLiteral("note-between")));

    // The callback says stop the first time it is asked. By now server is the restored one, so its
    // folder is passed as the data folder.
    EXPECT_THROW(Backups::makeArchive(server->database(), fresh, folder / "stopped.zip", "test", [] { return true; }),
                 Backups::BackupCancelled);
    // A default directory_iterator is the end, so the distance is the number of entries. A
    // half-written or temporary file of the stopped backup would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "only whole.zip: nothing of the stopped one";

    const std::string office = tokenOf("olga", {"secretary"});
    const std::string anna = tokenOf("anna", {"pilot"});
    EXPECT_EQ(post("/api/backups/cancel", "{}", anna).status, 403);
    // Cancelling when nothing runs is no error: the call answers 200 and says so in making.
    const Answer idle = post("/api/backups/cancel", "{}", office);
    ASSERT_EQ(idle.status, 200) << idle.body;
    EXPECT_EQ(idle.json.at("making"), Json(false)) << "nothing was being made";
}

namespace fs = std::filesystem;

// Creates missing parent folders, so callers can name nested paths directly. The stream is a
// temporary, closed at the end of the statement, so the bytes are written out before the next line
// reads or archives the file.
void writeFile(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A missing file gives nullopt and an empty one an empty string, so a comparison with expected
// bytes tells the two apart.
std::optional<std::string> readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The entries of a zip with their bytes.
std::map<std::string, std::string> zipEntries(const fs::path& file)
{
    std::map<std::string, std::string> out;
    QuaZip zip(QString::fromStdString(file.string()));
    // An archive that cannot be opened gives an empty map; callers notice through their comparison
    // of names or because at throws.
    if (!zip.open(QuaZip::mdUnzip)) return out;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        // Reads whichever entry the archive currently stands on. Declared inside the loop so that
        // it is closed before goToNextFile moves on.
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly)) continue;
        out[zip.getCurrentFileName().toStdString()] = entry.readAll().toStdString();
    }
    return out;
}

// Stores the names exactly as given, "../" and leading slashes included, which the refusal cases
// need. It returns void because the fatal assertions require it, and such a failure leaves only
// this helper, not the calling test.
void writeZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries)
{
    QuaZip zip(QString::fromStdString(file.string()));
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto& [name, bytes] : entries) {
        QuaZipFile entry(&zip);
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromStdString(name))));
        entry.write(QByteArray::fromStdString(bytes));
        // An archive has one entry open for writing at a time, so each is closed before the next
        // begins.
        entry.close();
    }
    // Closing writes the zip's central directory; before that the file is not a readable archive.
    zip.close();
}

// The regular files under a folder, by their paths inside it.
std::set<std::string> filesUnder(const fs::path& folder)
{
    // A folder that does not exist sets ec and yields an empty set, so callers can ask about a
    // folder that a refused restore never created. Paths use forward slashes on every platform,
    // matching the entry names in a zip.
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) out.insert(fs::relative(it->path(), folder).generic_string());
    return out;
}

// The server keeps the ten newest backups: a new one beside eleven older ones leaves it and the
// nine newest of them.
TEST_F(DevServerAdmin, ANewBackupLeavesTheTenNewest)
{
    const fs::path folder = fs::path(server->options().dataDir) / "backups";
    fs::create_directories(folder);
    std::vector<std::string> older;
    for (int day = 1; day <= 11; ++day) {
        // The names come from the same function the server's backups use, so these files count as
        // backups. Their contents are not a zip, yet they are listed and pruned like the others.
        older.push_back(Backups::nameAt(QDateTime(QDate(2024, 4, day), QTime(3, 0), Qt::UTC).toMSecsSinceEpoch()));
        writeFile(folder / older.back(), "an older backup");
    }
    const std::string office = tokenOf("olga", {"secretary"});
    const Answer made = post("/api/backups", "{}", office);
    ASSERT_EQ(made.status, 200) << made.body;
    EXPECT_EQ(made.json.at("keep"), Json(10));
    const JsonArray& listed = made.json.at("backups").as_array();
    ASSERT_EQ(listed.size(), 10u);
    // Eleven older ones and the new one make twelve, two over the limit. Skipping the first two
    // leaves days 3 to 11, nine names, and the new one added below brings the set to ten.
    std::set<std::string> expected(older.begin() + 2, older.end());
    // The list is newest first, and the test clock stands later than all the older names, so the
    // front is the backup just made.
    expected.insert(std::string(listed.front().as_object().at("name").as_string()));
    EXPECT_EQ(filesUnder(folder), expected) << "the two oldest went";
}

// A backup is one zip of the database, RESTORE.txt and the files the server keeps beside the
// database. Restored into a fresh folder it brings back the records and those files as they were
// when it was made, whatever was changed, added or removed afterwards; the outbox of ordinary
// mail (which holds the first passwords sent) and the sign-ins stay out of it.
TEST_F(DevServerAdmin, ABackupZipHoldsTheFilesBesideTheDatabaseAndARestoreBringsThemBack)
{
    // A copy of the path, not a reference into the options, as server is replaced by later calls
    // to start while this path is still needed.
    const fs::path live = server->options().dataDir;
    // Covers each folder the backup keeps: pec, plates and download. The same map writes the
    // files, predicts the entries of the zip and checks the restored folder, so a file added here
    // is tested all the way through.
    const std::map<std::string, std::string> kept{
        {"pec/domanda-licenza-1.pdf", "%PDF-1.4 sent by certified mail"},
        {"plates/LIPB/ADC_1.pdf", "%PDF-1.4 chart"},
        {"download/brenvalda-ops-2.1.0.msix", "package bytes"},
        {"download/brenvalda-ops-windows.version.json", R"({"version": "2.1.0"})"},
    };
    for (const auto& [name, bytes] : kept) writeFile(live / name, bytes);
    writeFile(live / "mail" / "mail-1.eml", "password: first-one");
    const std::string office = tokenOf("olga", {"secretary"});
    Device device(*this, office, QStringLiteral("olgadev"));
    device.patch("note", "n-1", {{"text", "before"}});
    device.patch("note", "n-2", {{"text", "kept"}});
    ASSERT_EQ(device.sync().status, 200);

    const Answer made = post("/api/backups", "{}", office);
    ASSERT_EQ(made.status, 200) << made.body;
    const std::string name(made.json.at("backups").as_array()[0].as_object().at("name").as_string());
    const fs::path zip = live / "backups" / name;
    EXPECT_EQ(made.json.at("backups").as_array()[0].as_object().at("size").to_number<std::int64_t>(),
              static_cast<std::int64_t>(fs::file_size(zip)));
    const std::map<std::string, std::string> inside = zipEntries(zip);
    std::set<std::string> names;
    for (const auto& [entry, bytes] : inside) names.insert(entry);
    // Compared as a whole set, so an entry too many, such as the mail file written above, fails
    // just as a missing one does.
    std::set<std::string> expected{"RESTORE.txt", "devserver.db"};
    for (const auto& [file, bytes] : kept) expected.insert(file);
    EXPECT_EQ(names, expected);
    for (const auto& [file, bytes] : kept) EXPECT_EQ(inside.at(file), bytes) << file;
    // An SQLite database begins with a 16-byte header string whose last byte is a zero; comparing
    // 15 characters leaves that byte out.
    EXPECT_EQ(inside.at("devserver.db").substr(0, 15), "SQLite format 3");
    EXPECT_NE(inside.at("RESTORE.txt").find("--restore"), std::string::npos) << inside.at("RESTORE.txt");
    EXPECT_EQ(filesUnder(live / "backups"), std::set<std::string>{name}) << "nothing else is left beside it";

    // After the backup: a record changed, one removed and one added; a plate removed, a package
    // replaced and another certified mail sent.
    clock.advance(1000);
    device.patch("note", "n-1", {{"text", "after"}});
    device.patch("note", "n-2", {{"_deleted", true}});
    device.patch("note", "n-3", {{"text", "new"}});
    ASSERT_EQ(device.sync().status, 200);
    fs::remove(live / "plates/LIPB/ADC_1.pdf");
    writeFile(live / "download/brenvalda-ops-2.1.0.msix", "other bytes");
    writeFile(live / "pec/domanda-licenza-2.pdf", "%PDF-1.4 later");

    const fs::path fresh = fs::path(data.path().toStdString()) / "fresh";
    Backups::restoreInto(zip, fresh.string());
    std::set<std::string> files;
    for (const auto& [file, bytes] : kept) {
        EXPECT_EQ(readFile(fresh / file), bytes) << file;
        // Masks the bits for the group and for others and expects none. Mode 600 leaves nothing
        // and passes; mode 644 would leave 044 and fail, as restored files may be read by their
        // owner only.
        EXPECT_EQ(fs::status(fresh / file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << file;
        files.insert(file);
    }
    // RESTORE.txt is left out of the expected set: it is part of the zip, but the restore does not
    // put it into the data folder.
    files.insert("devserver.db");
    EXPECT_EQ(filesUnder(fresh), files) << "no later certified mail, no mail outbox, no backups";
    ServerOptions options;
    options.dataDir = fresh.string();
    start(options);
    const auto restored = serverRecords(*server);
    EXPECT_EQ(restored.at(QStringLiteral("n-1")).str(u"text"), QStringLiteral("before"));
    // The deletion came after the backup, so the note is not just present but back in its
    // undeleted state.
    EXPECT_FALSE(restored.at(QStringLiteral("n-2")).isDeleted());
    EXPECT_FALSE(restored.contains(QStringLiteral("n-3")));
    const Answer package = get("/download/brenvalda-ops-2.1.0.msix");
    EXPECT_EQ(package.status, 200);
    EXPECT_EQ(package.body, "package bytes") << "the restored server offers the package it had";
    EXPECT_EQ(get("/api/backups", office).status, 401) << "sign-ins are not in a backup";

    // The devices learn from every synchronisation that the data set went back to a backup, and
    // each restore is told apart from the last.
    const std::string again = signIn("olga", "olga-password");
    const Answer first = post("/api/sync", "{}", again);
    ASSERT_EQ(first.status, 200) << first.body;
    ASSERT_TRUE(first.json.contains("restoreId"));
    const Json restoreId = first.json.at("restoreId");
    EXPECT_FALSE(restoreId.as_string().empty());
    const fs::path second = fs::path(data.path().toStdString()) / "second";
    // The same archive is restored a second time, so the differing ids must come from the restore
    // and cannot be stored in the zip.
    Backups::restoreInto(zip, second.string());
    options.dataDir = second.string();
    start(options);
    const Answer other = post("/api/sync", "{}", signIn("olga", "olga-password"));
    ASSERT_EQ(other.status, 200) << other.body;
    EXPECT_NE(other.json.at("restoreId"), restoreId);
}

// A server that was never restored sends no restore id.
TEST_F(DevServerAdmin, AServerNeverRestoredSendsNoRestoreId)
{
    const Answer answer = post("/api/sync", "{}", tokenOf("olga", {"secretary"}));
    ASSERT_EQ(answer.status, 200) << answer.body;
    // The field is absent altogether, not sent empty, so its mere presence tells a device that a
    // restore took place.
    EXPECT_FALSE(answer.json.contains("restoreId"));
}

// A restore checks the whole archive before it writes anything: what is no backup of this server,
// or names a file outside the kept folders, is refused and leaves the data folder as it was.
TEST_F(DevServerAdmin, ARestoreRefusesWhatIsNoBackupOfThisServerAndWritesNothing)
{
    const std::string office = tokenOf("olga", {"secretary"});
    const Answer made = post("/api/backups", "{}", office);
    ASSERT_EQ(made.status, 200) << made.body;
    const fs::path live = server->options().dataDir;
    // Real database bytes from a genuine backup. The cases that use them can be refused only for
    // their entry names, not for a bad database.
    const std::string database =
        zipEntries(live / "backups" / std::string(made.json.at("backups").as_array()[0].as_object().at("name").as_string()))
            .at("devserver.db");
    const fs::path folder = fs::path(data.path().toStdString()) / "archives";
    fs::create_directories(folder);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    // The forbidden entries follow a valid database, so a restore that wrote as it read would
    // leave devserver.db behind. "plates/../../evil.txt" starts in a kept folder, so looking at
    // the first part of a name is not enough. An absolute path matters because joining a folder
    // with one in std::filesystem drops the folder and keeps only the absolute path.
    const Case cases[] = {
        {"a file that leads out of the data folder", {{"devserver.db", database}, {"plates/../../evil.txt", "x"}}},
        {"a file in the parent folder", {{"devserver.db", database}, {"../evil.txt", "x"}}},
        {"an absolute path", {{"devserver.db", database}, {"/tmp/brenvalda-evil.txt", "x"}}},
        {"a folder the server does not keep", {{"devserver.db", database}, {"mail/mail-1.eml", "x"}}},
        {"a database under another name", {{"backups/devserver.db", database}}},
        {"no database", {{"plates/LIPB/ADC_1.pdf", "chart"}}},
        {"a database of something else", {{"devserver.db", "not a database"}, {"plates/LIPB/ADC_1.pdf", "chart"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path archive = folder / ("case-" + std::to_string(++n) + ".zip");
        writeZip(archive, c.entries);
        // A new target for each case, so that something left by one could not be the reason the
        // next is refused.
        const fs::path into = fs::path(data.path().toStdString()) / ("into-" + std::to_string(n));
        EXPECT_THROW(Backups::restoreInto(archive, into.string()), std::runtime_error) << c.name;
        // Also true if the folder was never created, since filesUnder gives an empty set for a
        // missing one.
        EXPECT_TRUE(filesUnder(into).empty()) << c.name;
    }
    // The case with the absolute path would have written here, outside the folder inspected in the
    // loop.
    EXPECT_FALSE(fs::exists("/tmp/brenvalda-evil.txt"));
    writeFile(folder / "plain.zip", "no zip at all");
    EXPECT_THROW(Backups::restoreInto(folder / "plain.zip", (folder / "into-plain").string()), std::runtime_error);

    // A folder that holds kept files already is not mixed with a backup's.
    const fs::path used = fs::path(data.path().toStdString()) / "used";
    // There is no database in this folder, only one kept file, and that alone has to be enough to
    // refuse the restore.
    writeFile(used / "plates/LIPB/ADC_9.pdf", "someone else's chart");
    writeZip(folder / "good.zip", {{"devserver.db", database}, {"plates/LIPB/ADC_1.pdf", "chart"}});
    EXPECT_THROW(Backups::restoreInto(folder / "good.zip", used.string()), std::runtime_error);
    EXPECT_EQ(filesUnder(used), std::set<std::string>{"plates/LIPB/ADC_9.pdf"});
    // The archive refused above is accepted for an empty target, which shows that the folder was
    // the reason and that the check does not refuse every hand-made zip.
    Backups::restoreInto(folder / "good.zip", (folder / "into-good").string());
    EXPECT_EQ(filesUnder(folder / "into-good"), (std::set<std::string>{"devserver.db", "plates/LIPB/ADC_1.pdf"}));
}

TEST_F(DevServerAdmin, ABackupLinkIsOneTimeAndTheStatusIsTheServersOwn)
{
    const std::string office = tokenOf("olga", {"secretary"});
    const std::string anna = tokenOf("anna", {"pilot"});
    EXPECT_EQ(post("/api/backups", "{}", anna).status, 403);
    const Answer made = post("/api/backups", "{}", office);
    ASSERT_EQ(made.status, 200) << made.body;
    const std::string name(made.json.at("backups").as_array()[0].as_object().at("name").as_string());
    // %2F is an encoded slash, so the name decodes to a path leading out of the backups folder to
    // the database itself. It is answered like an unknown backup.
    EXPECT_EQ(post("/api/backups/..%2Fdevserver.db/link", "{}", office).status, 404);
    const Answer link = post("/api/backups/" + name + "/link", "{}", office);
    ASSERT_EQ(link.status, 200);
    const std::string path(link.json.at("path").as_string());
    EXPECT_EQ(path.find(office), std::string::npos) << "the link carries no sign-in token";
    // This client sends no sign-in header: the link alone has to be enough, as when a browser
    // opens it.
    auto c = client();
    const auto download = c.Get(path.c_str());
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    // The signature that opens the first entry of a zip.
    EXPECT_EQ(download->body.substr(0, 4), std::string("PK\x03\x04", 4)) << "a zip";
    EXPECT_EQ(c.Get(path.c_str())->status, 404) << "used once";
    // A link ends with the session that asked for it.
    const std::string second = signIn("olga", "olga-password");
    const Answer unused = post("/api/backups/" + name + "/link", "{}", second);
    ASSERT_EQ(unused.status, 200);
    ASSERT_EQ(post("/api/logout", "{}", second).status, 200);
    EXPECT_EQ(c.Get(std::string(unused.json.at("path").as_string()).c_str())->status, 404) << "signed out before it was used";
    // The completed download set this; asking for the second link and failing to use it left it
    // alone.
    EXPECT_EQ(serverRecords(*server).at(QStringLiteral("backup:status")).str(u"savedHow"), QStringLiteral("download"));

    // One second on, so the time saved by the next call differs from that of the download and can
    // be recognised at the end.
    clock.advance(1000);
    EXPECT_EQ(post("/api/backups/saved", JsonObject{{"name", name}}, office).status, 200);
    // The refused value comes first and the accepted one after it; the record must show 7, not 90.
    EXPECT_EQ(post("/api/backups/settings", JsonObject{{"warnDays", 90}}, office).status, 400);
    EXPECT_EQ(post("/api/backups/settings", JsonObject{{"warnDays", 7}}, office).status, 200);
    const SyncRecord status = serverRecords(*server).at(QStringLiteral("backup:status"));
    EXPECT_EQ(status.str(u"savedHow"), QStringLiteral("copy"));
    EXPECT_EQ(status.whole(u"warnDays"), 7);

    Device device(*this, office, QStringLiteral("olgadev"));
    // The office may make backups, yet a device cannot write this record even with the office's
    // sign-in. The synchronisation answers and lists the patch as refused, and the stored time
    // stays the one the server set.
    device.patch("backup", "backup:status", {{"savedAt", "2030-01-01T00:00:00.000Z"}});
    const Answer forged = device.sync();
    ASSERT_EQ(forged.json.at("refused").as_array().size(), 1u);
    EXPECT_EQ(serverRecords(*server).at(QStringLiteral("backup:status")).str(u"savedAt"),
              QStringLiteral("2024-05-01T07:30:01.000Z"));
}

// Partners live on the server alone: their keys and secrets never reach a shared record or an
// answer after the one that made them.
TEST_F(DevServerAdmin, PartnersKeepTheirKeysOnTheServer)
{
    const std::string creator = tokenOf("cora", {"creator"});
    const std::string office = tokenOf("olga", {"secretary"});
    const JsonObject form{{"name", "Dorv Aviation"}, {"slug", "dorvik"}, {"apiBase", "https://api.dorv.example/v1"},
                          {"apiKey", "partner-api-key-1"}, {"lang", "it"},
                          {"redirectUris", JsonArray{"https://www.dorv.example/cb"}}, {"loginUri", "https://api.dorv.example/launch"},
                          {"shareIdentity", true}};
    EXPECT_EQ(post("/api/admin/partners", form, office).status, 403);
    // Differs from the valid form in the scheme of its address alone, so the 400 can have no other
    // cause.
    JsonObject plain = form;
    plain["apiBase"] = "http://api.dorv.example/v1";
    EXPECT_EQ(post("/api/admin/partners", plain, creator).status, 400) << "the API key travels over https only";
    const Answer made = post("/api/admin/partners", form, creator);
    ASSERT_EQ(made.status, 200) << made.body;
    // Taken from the answer that creates the partner, to search for it in the later ones.
    const std::string secret(made.json.at("secrets").at("clientSecret").as_string());
    const std::string id(made.json.at("partner").at("id").as_string());
    EXPECT_EQ(made.json.at("partner").at("clientId"), Json("ptr-dorvik"));
    // The same form again: its slug is taken, so it is a conflict and does not replace the first
    // partner.
    EXPECT_EQ(post("/api/admin/partners", form, creator).status, 409);

    // Tests two ways of leaving something unchanged: the key is sent empty and the name is not
    // sent at all. The next request sends active alone, so an update may carry just the fields
    // that change.
    JsonObject update = form;
    update["apiKey"] = "";
    update.erase("name");
    ASSERT_EQ(post("/api/admin/partners/" + id, update, creator).status, 200);
    EXPECT_EQ(post("/api/admin/partners/" + id, JsonObject{{"active", false}}, creator).status, 200);
    const Answer list = get("/api/admin/partners", creator);
    ASSERT_EQ(list.status, 200);
    const JsonObject& partner = list.json.at("partners").as_array()[0].as_object();
    EXPECT_EQ(partner.at("hasApiKey"), Json(true)) << "an empty key keeps the stored one";
    EXPECT_EQ(partner.at("active"), Json(false));
    const Answer rotated = post("/api/admin/partners/" + id + "/rotate", JsonObject{{"which", "clientSecret"}}, creator);
    const std::string second(rotated.json.at("secret").at("value").as_string());
    EXPECT_NE(second, secret);
    const Answer sheet = get("/api/admin/partners/" + id + "/sheet", creator);
    // Searches for the first secret, the rotated one and the API key. The list is fetched again
    // because list.body was taken before the rotation and could not have shown the second secret.
    for (const std::string& answer : {list.body, sheet.body, get("/api/admin/partners", creator).body})
        for (const std::string& hidden : {secret, second, std::string("partner-api-key-1")})
            EXPECT_EQ(answer.find(hidden), std::string::npos) << hidden;
    // Serialises each shared record in full, so the key would be found in whatever field it had
    // ended up.
    for (const auto& [recordId, record] : serverRecords(*server))
        EXPECT_FALSE(QString::fromUtf8(JsonText::serialize(record.toJson())).contains(QStringLiteral("partner-api-key-1")));
    // The failed exchange is reported inside the answer as ok false, where the caller can read it.
    EXPECT_EQ(post("/api/admin/partners/" + id + "/sync", "{}", creator).json.at("sync").at("ok"), Json(false));
    auto c = client();
    EXPECT_EQ(read(c.Delete(("/api/admin/partners/" + id).c_str(), headers(creator))).status, 200);
    EXPECT_EQ(get("/api/admin/partners", creator).json.at("partners").as_array().size(), 0u);
}

// The server settings keep their secrets: never answered, kept when sent empty, listed as set.
TEST_F(DevServerAdmin, ServerSettingsNeverAnswerTheirSecrets)
{
    const std::string creator = tokenOf("cora", {"creator"});
    const std::string office = tokenOf("olga", {"secretary"});
    EXPECT_EQ(get("/api/admin/config", office).status, 403);
    Answer read = get("/api/admin/config", creator);
    ASSERT_EQ(read.status, 200);
    // The settings are sent back whole, so the test edits a copy of what the server answered
    // instead of building a partial one.
    JsonObject config = read.json.at("config").as_object();
    config["mail"].as_object()["password"] = "app-password-16ch";
    config["port"] = 8788;
    Answer saved = post("/api/admin/config", JsonObject{{"config", config}}, creator);
    ASSERT_EQ(saved.status, 200) << saved.body;
    // Changes are listed by dotted path. A secret is named here when it changes, but its value is
    // answered as an empty string and only secretsSet tells that one is stored.
    EXPECT_EQ(saved.json.at("changed"), (Json(JsonArray{"mail.password", "port"})));
    EXPECT_EQ(saved.json.at("config").at("mail").at("password"), Json(""));
    EXPECT_EQ(saved.json.at("secretsSet"), Json(JsonArray{"mail.password"}));
    EXPECT_EQ(saved.body.find("app-password-16ch"), std::string::npos);

    // Sent back as answered (the secret empty): nothing changes and the password stays.
    saved = post("/api/admin/config", JsonObject{{"config", saved.json.at("config")}}, creator);
    // The empty string that comes back for the password means unchanged, not cleared. Without this
    // rule, saving the settings page untouched would wipe the password.
    EXPECT_EQ(saved.json.at("changed"), Json(JsonArray()));
    EXPECT_EQ(saved.json.at("secretsSet"), Json(JsonArray{"mail.password"}));
    EXPECT_EQ(post("/api/admin/config", JsonObject{{"config", 1}}, creator).status, 400);

    // A secret without a value is answered as none, not as an empty stored one.
    config = saved.json.at("config").as_object();
    // A null secret has to stay null in the answer. Turned into an empty string it would look like
    // a stored one that is being hidden, although secretsSet does not list it.
    config["webcams"] = JsonObject{{"windyKey", nullptr}};
    saved = post("/api/admin/config", JsonObject{{"config", config}}, creator);
    EXPECT_TRUE(saved.json.at("config").at("webcams").at("windyKey").is_null()) << saved.body;
    EXPECT_EQ(saved.json.at("secretsSet"), Json(JsonArray{"mail.password"}));

    EXPECT_EQ(post("/api/admin/mail/test", JsonObject{{"to", "nobody"}}, creator).status, 400);
    EXPECT_EQ(post("/api/admin/mail/test", JsonObject{{"to", "cora@example.com"}}, creator).status, 200);
    // Exactly one message: the request with the malformed address was refused and sent nothing.
    // Fatal, because the next line reads the first message.
    ASSERT_EQ(server->mail().sent().size(), 1u);
    EXPECT_EQ(server->mail().sent()[0].to, "cora@example.com");
}

} // namespace AdminRoutesTest
} // namespace DevServer::Testing
