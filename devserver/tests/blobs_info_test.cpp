/*
 * Runs requests against a live server to check who may store, open and name blobs, and what the
 * info and download routes tell a caller who is not signed in. Uploads go in over HTTP, while the
 * records that decide who may open a blob are written straight into the database under its lock.
 * The outcome is then read back over HTTP or through a syncing device. Access follows from the
 * stored records, so a test stores the blob first, then the record naming it, then tries its
 * readers. Tests about limits and packages start the server again with options of their own.
 */
#include "server_fixture.h"
#include "sync_device.h"

#include "store/record_store.h"
#include "store/secrets.h"
#include "util/build_info.h"

#include <filesystem>
#include <fstream>
#include <tuple>
#include <utility>

namespace DevServer::Testing {
namespace {

// The user signed in here is the uploader in these tests, which matters because an uploader may
// open a blob that no record names.
class DevServerBlobs : public ServerTest {
public:
    // The base set-up goes first: the account is added to the server and signed in there.
    void SetUp() override
    {
        ServerTest::SetUp();
        addUser("anna", "a fine password");
        token = signIn("anna", "a fine password");
    }

    // Path and token come from the caller unchecked, so a test can send bytes under a digest that
    // is not theirs, or pass an empty token to act as somebody not signed in.
    Answer put(const std::string& path, const std::string& bytes, const std::string& type, const std::string& auth)
    {
        auto c = client();
        return read(c.Put(path.c_str(), headers(auth), bytes, type.c_str()));
    }

    // The uploader's session; a test that starts the server again has to sign in anew and replace
    // it.
    std::string token;
};

TEST_F(DevServerBlobs, StoredUnderTheirDigestAndReadBack)
{
    // The length is given because the bytes hold two zeros: 8 before them, the zeros, then 6
    // letters make 16. Without it the string would stop at the first zero, after 8 bytes.
    const std::string bytes("\x89PNG\r\n\x1a\n\0\0binary", 16);
    const std::string id = Secrets::sha256Hex(bytes);
    const Answer stored = put("/api/blobs/" + id, bytes, "image/png", token);
    ASSERT_EQ(stored.status, 200) << stored.body;
    EXPECT_EQ(stored.json.at("size").as_int64(), 16);
    // Storing it again is fine and changes nothing.
    EXPECT_EQ(put("/api/blobs/" + id, bytes, "image/png", token).status, 200);

    auto c = client();
    // Read through the client itself, since the content type given at the upload is checked in the
    // answer's headers.
    const auto result = c.Get(("/api/blobs/" + id).c_str(), headers(token));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, bytes);
    EXPECT_EQ(result->get_header_value("content-type"), "image/png");
}

TEST_F(DevServerBlobs, WrongContentIdsAndCallersAreRefused)
{
    const std::string bytes = "voice message";
    const std::string id = Secrets::sha256Hex(bytes);
    const std::string other = Secrets::sha256Hex("something else");
    // The same bytes go to each path. The ids refused as invalid are one of 63 characters and one
    // of 64 upper-case hex digits, so both the length and the letter case count. A well-formed id
    // that is not the content's digest gets a different error.
    struct Case {
        std::string path;
        std::string auth;
        int status;
        std::string error;
    } cases[] = {
        {"/api/blobs/" + other, token, 400, "Blob content does not match its id"},
        {"/api/blobs/" + id.substr(1), token, 400, "Invalid blob id"},
        {"/api/blobs/" + std::string(64, 'A'), token, 400, "Invalid blob id"},
        {"/api/blobs/" + id, "", 401, "Not signed in"},
        {"/api/blobs/" + id, token + "x", 401, "Session expired, please sign in again"},
    };
    for (const Case& c : cases) {
        const Answer answer = put(c.path, bytes, "audio/mp4", c.auth);
        EXPECT_EQ(answer.status, c.status) << c.path;
        EXPECT_EQ(answer.error(), c.error) << c.path;
    }
    // A refused upload leaves nothing behind, neither under the right digest nor under the one the
    // content did not match.
    const Answer missing = get("/api/blobs/" + id, token);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.error(), "Blob not found");
    EXPECT_EQ(get("/api/blobs/" + other, token).status, 404);
}

// A blob goes where a record naming it goes: the photo of a direct chat to its two people, a
// private detail's to those who see private details, a public record's to everybody.
TEST_F(DevServerBlobs, ABlobGoesToWhomTheRecordNamingItGoes)
{
    addUser("bert", "bert's password");
    addUser("carl", "carl's password");
    // The role given here makes this user the office of the cases below.
    addUser("olga", "olga's password", {}, {"secretary"});
    const std::string bert = signIn("bert", "bert's password");
    const std::string carl = signIn("carl", "carl's password");
    const std::string olga = signIn("olga", "olga's password");
    // Uploads are made with the first user's token, so a reader among the other three gets a blob
    // through a record and not as its uploader. The check is an EXPECT because a gtest ASSERT
    // cannot be used in a lambda that returns a value.
    const auto stored = [&](const std::string& bytes) {
        const std::string id = Secrets::sha256Hex(bytes);
        EXPECT_EQ(put("/api/blobs/" + id, bytes, "image/jpeg", token).status, 200);
        return id;
    };
    // Takes plain values and wraps each as the store keeps a field, value under "v" and stamp
    // under "t": "name" becomes {"v":"North","t":...}. The lock ends with the lambda, before the
    // next request.
    const auto record = [&](const std::string& id, const std::string& type, JsonObject fields) {
        auto db = server->database().lock();
        StoredRecord r{id, type, RecordStore::takeSeq(db), {}};
        for (const auto& f : fields) r.fields[f.key()] = JsonObject{{"v", f.value()}, {"t", "00000lvmtqo00-00000-test"}};
        RecordStore::save(db, r, "test", startMillis);
    };
    const std::string chatPhoto = stored("photo of a direct chat");
    // The chat's id carries its two people, and they are the ones the photo goes to; the office is
    // refused here although it sees private details.
    record("chatMessage:1", "chatMessage", {{"chatId", "dm:u-anna|u-bert"}, {"kind", "image"}, {"from", "u-anna"}, {"image", chatPhoto}});
    const std::string privatePhoto = stored("photo of a private detail");
    record("u-bert", "user", {{"username", "bert"}, {"emergency.photo", privatePhoto}});
    const std::string logo = stored("logo of a base");
    record("b-1", "base", {{"name", "North"}, {"logo", logo}});
    const std::string loose = stored("named by no record");
    const std::string certificate = stored("scan of a medical certificate");
    // Here the blob's id lies deep in the field's value, in an object in the "files" list, and it
    // still has to count as named by the record.
    record("u-carl", "user", {{"username", "carl"},
                              {"skill.medical", JsonObject{{"taken", "2024-01-10"}, {"expires", "2025-01-10"},
                                                           {"files", JsonArray{JsonObject{{"blob", certificate}, {"name", "Medical class 1.pdf"}}}}}}});
    // A refused reader gets 403, not 404: the blob exists but is not theirs to open.
    const struct {
        const char* what;
        std::string blob;
        std::string reader;
        int status;
    } cases[] = {
        {"a direct chat's photo to its other person", chatPhoto, bert, 200},
        {"a direct chat's photo to a third person", chatPhoto, carl, 403},
        {"a direct chat's photo to the office", chatPhoto, olga, 403},
        {"a private detail's photo to its person", privatePhoto, bert, 200},
        {"a private detail's photo to another", privatePhoto, carl, 403},
        {"a private detail's photo to the office", privatePhoto, olga, 200},
        {"a base's logo to anyone", logo, carl, 200},
        {"a blob of no record to another", loose, carl, 403},
        {"a blob of no record to its uploader", loose, token, 200},
        {"a skill's file to its person", certificate, carl, 200},
        {"a skill's file to the office", certificate, olga, 200},
        {"a skill's file to another", certificate, bert, 403},
    };
    for (const auto& c : cases) EXPECT_EQ(get("/api/blobs/" + c.blob, c.reader).status, c.status) << c.what;

    // The others are served the skill and its dates, not its files.
    for (const auto& [who, auth, files] : {std::tuple{"the person", carl, true}, {"the office", olga, true}, {"another", bert, false}}) {
        // The labels hold spaces, so the device's name is made from a hash instead; modulo 1000
        // leaves at most three digits after "reader".
        Device device(*this, auth, QStringLiteral("reader") + QString::number(qHash(QString::fromLatin1(who)) % 1000));
        ASSERT_EQ(device.sync().status, 200) << who;
        const Json& skill = device.records.at(QStringLiteral("u-carl")).field(u"skill.medical")->v;
        ASSERT_TRUE(skill.is_object()) << who;
        EXPECT_EQ(skill.as_object().at("expires"), "2025-01-10") << who;
        EXPECT_EQ(skill.as_object().contains("files"), files) << who;
    }
}

// A record may name a stored file only when its writer may read it: a file is not had by
// naming it in a record of one's own.
TEST_F(DevServerBlobs, ARecordNamesOnlyFilesItsWriterMayRead)
{
    addUser("bert", "bert's password");
    addUser("carl", "carl's password");
    const std::string bert = signIn("bert", "bert's password");
    const std::string carl = signIn("carl", "carl's password");
    const std::string bytes = "photo of Bert's emergency contact";
    const std::string photo = Secrets::sha256Hex(bytes);
    ASSERT_EQ(put("/api/blobs/" + photo, bytes, "image/jpeg", token).status, 200);
    {
        // The block gives the lock back before the devices below synchronise.
        auto db = server->database().lock();
        StoredRecord r{"u-bert", "user", RecordStore::takeSeq(db), {}};
        r.fields["username"] = JsonObject{{"v", "bert"}, {"t", "00000lvmtqo00-00000-test"}};
        r.fields["emergency.photo"] = JsonObject{{"v", photo}, {"t", "00000lvmtqo00-00000-test"}};
        RecordStore::save(db, r, "test", startMillis);
    }
    Device stranger(*this, carl, QStringLiteral("carldev"));
    // The id is put inside a list of attachments, so the check has to look into nested values as
    // well.
    stranger.patch("note", "n-carl", {{"text", Json("mine")}, {"attachments", Json(JsonArray{JsonObject{{"blob", photo}}})}});
    const Answer refused = stranger.sync();
    // A refusal concerns the one record: the synchronisation itself answers 200 and lists the
    // record with its reason under "refused".
    ASSERT_EQ(refused.status, 200);
    ASSERT_EQ(refused.json.at("refused").as_array().size(), 1u) << refused.body;
    EXPECT_EQ(refused.json.at("refused").as_array()[0].at("reason"), "field \"attachments\" names a stored file you may not open");
    EXPECT_EQ(get("/api/blobs/" + photo, carl).status, 403) << "still not his";

    // Those who may read it name it: the person it belongs to, and its uploader.
    for (const auto& [who, auth, node] : {std::tuple{"its person", bert, "bertdev"}, {"the uploader", token, "annadev"}}) {
        // This time the id is the field's whole value, and each writer uses a note of their own.
        Device device(*this, auth, QString::fromLatin1(node));
        device.patch("note", "n-" + QString::fromLatin1(node), {{"photo", Json(photo)}});
        const Answer taken = device.sync();
        ASSERT_EQ(taken.status, 200) << who;
        EXPECT_TRUE(taken.json.at("refused").as_array().empty()) << who << ": " << taken.body;
    }
}

TEST_F(DevServerBlobs, BlobsAboveTheLimitAreRefused)
{
    // The JSON limit is set below the blob limit, so the 4096 bytes accepted next show that
    // uploads are measured by the blob limit alone. The account is added and signed in again for
    // the server started here.
    start({.maxJsonBytes = 1024, .maxBlobBytes = 4096});
    addUser("anna", "a fine password");
    token = signIn("anna", "a fine password");
    const std::string fits(4096, 'a');
    EXPECT_EQ(put("/api/blobs/" + Secrets::sha256Hex(fits), fits, "application/octet-stream", token).status, 200);
    // One byte past the limit: 4096 is still taken, 4097 is not, and the refused blob cannot be
    // found afterwards.
    const std::string big(4097, 'a');
    const Answer refused = put("/api/blobs/" + Secrets::sha256Hex(big), big, "application/octet-stream", token);
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(refused.error(), "Request too large (at most 4096 bytes)");
    EXPECT_EQ(get("/api/blobs/" + Secrets::sha256Hex(big), token).status, 404);
}

using DevServerInfo = ServerTest;

// With no package on offer the latest version is the server's own, and the downloads and the
// message are empty rather than left out.
TEST_F(DevServerInfo, TellsTheAppVersionAndLimitsWithoutSignIn)
{
    const Answer info = get("/api/info");
    ASSERT_EQ(info.status, 200);
    EXPECT_EQ(info.json.at("serverVersion").as_string(), BuildInfo::versionLabel);
    EXPECT_EQ(info.json.at("dataId").as_string().size(), 32u);
    EXPECT_EQ(info.json.at("now").as_int64(), startMillis);
    const JsonObject& app = info.json.at("app").as_object();
    EXPECT_EQ(app.at("latestVersion").as_string(), BuildInfo::versionLabel);
    EXPECT_TRUE(app.at("downloads").as_object().empty());
    EXPECT_EQ(app.at("message").as_string(), "");
    EXPECT_EQ(info.json.at("limits").at("maxSyncRecords").as_int64(), 5000);
}

TEST_F(DevServerInfo, UnknownPathsAndMethodsAnswerInTheErrorForm)
{
    const Answer unknown = get("/api/nothing-here");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.error(), "Not found");
    // The path exists for GET, so another method on it gives 405, while a path that is not known
    // gives 404.
    const Answer method = post("/api/info", std::string("{}"));
    EXPECT_EQ(method.status, 405);
    EXPECT_EQ(method.error(), "Method not allowed");
    EXPECT_EQ(get("/download/brenvalda-ops-windows.version.json").status, 404);
}

TEST_F(DevServerInfo, OffersThePackageBesideItsDescriptor)
{
    namespace fs = std::filesystem;
    const char* tmp = std::getenv("BRENVALDA_TEST_TMP");
    // A new id in the name keeps runs that share the temporary directory apart.
    const fs::path dir = fs::path(tmp ? tmp : "/tmp") / ("devserver-info-" + Secrets::newId());
    fs::create_directories(dir / "download");
    const std::string package = "MZ package bytes";
    // The stream is a temporary, so the file is written out and closed at the end of the
    // statement, before the server starts on this directory.
    std::ofstream(dir / "download" / "brenvalda-ops-windows-1.0.1+760.exe", std::ios::binary) << package;
    // Size and digest are computed from the package's bytes, and the url names the file written
    // above, so descriptor and package agree.
    std::ofstream(dir / "download" / "brenvalda-ops-windows.version.json")
        << R"({"version":"1.0.1+760","build":760,"minVersion":"1.0.0",)"
        << R"("url":"/download/brenvalda-ops-windows-1.0.1+760.exe","size":)" << package.size()
        << R"(,"sha256":")" << Secrets::sha256Hex(package) << R"(","notes":"","message":"Please update"})";
    // Lies one level above the download directory, where the paths with two dots below would lead.
    std::ofstream(dir / "secret.txt") << "not for download";
    start({.dataDir = dir.string()});

    const JsonObject app = get("/api/info").json.at("app").as_object();
    EXPECT_EQ(app.at("latestVersion").as_string(), "1.0.1+760");
    EXPECT_EQ(app.at("minVersion").as_string(), "1.0.0");
    EXPECT_EQ(app.at("downloads").at("windows").as_string(), "/download/brenvalda-ops-windows-1.0.1+760.exe");
    EXPECT_EQ(app.at("message").as_string(), "Please update");

    const Answer descriptor = get("/download/brenvalda-ops-windows.version.json");
    EXPECT_EQ(descriptor.json.at("sha256").as_string(), Secrets::sha256Hex(package));
    EXPECT_EQ(get("/download/brenvalda-ops-windows-1.0.1+760.exe").body, package);
    // The two dots come plain and percent-encoded (%2E is a dot, %2F a slash). The file they point
    // to exists, so those 404s are not for want of it.
    for (const char* outside : {"/download/..%2Fsecret.txt", "/download/%2E%2E%2Fsecret.txt", "/download/../secret.txt",
                                "/download/.hidden", "/download/devserver.db"})
        EXPECT_EQ(get(outside).status, 404) << outside;
    // The server goes before the directory it was started on is deleted.
    server.reset();
    fs::remove_all(dir);
}

} // namespace
} // namespace DevServer::Testing
