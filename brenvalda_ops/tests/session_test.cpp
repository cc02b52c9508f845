/*
 * Drives Session end to end against a StubServer on the loopback port, with real Repo files in a
 * temporary directory, an in-memory secret store and a hand-driven clock. A test starts a Session
 * coroutine and finish() pumps events until it ends; meanwhile the request reaches answer(), which
 * picks the reply. The checks then compare what is left in the session, the repo, the secret store
 * and the server's request list. The fixture's store and secrets outlive each Session, so building
 * a second Session over them plays the next start of the program.
 */
#include "service_test_support.h"
#include "services/session.h"
#include "store_test_support.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ServiceTest;

TEST(SessionLinks, ReadsSignInLinksAndTheCommandLine)
{
    // A case without a server means the text must be rejected; its code is then not compared.
    struct Case {
        QString text;
        std::optional<QString> server;
        QString code;
    };
    // The accepted cases also fix the clean-up: outer spaces and the slash before the query go, a
    // base path stays, other parameters are ignored, and the code is percent-decoded, so abc%2Bdef
    // gives abc+def. An empty code, a missing scheme or a scheme other than http and https gives
    // no link.
    const Case cases[] = {
        {"http://127.0.0.1:8787/?signin=Q2hh", "http://127.0.0.1:8787", "Q2hh"},
        {"https://ops.example.com?signin=abc%2Bdef&x=1", "https://ops.example.com", "abc+def"},
        {"  https://ops.example.com/base/?signin=abc  ", "https://ops.example.com/base", "abc"},
        {"https://ops.example.com/?signin=", std::nullopt, ""},
        {"https://ops.example.com/?other=1", std::nullopt, ""},
        {"ftp://ops.example.com/?signin=abc", std::nullopt, ""},
        {"ops.example.com/?signin=abc", std::nullopt, ""},
        {"Q2hh", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::optional<SignInLink> link = Session::parseSignInLink(c.text);
        // Has to be an ASSERT: the lines below dereference c.server whenever a link was parsed, so
        // a wrongly accepted text must end the test here.
        ASSERT_EQ(link.has_value(), c.server.has_value());
        if (link) {
            EXPECT_EQ(link->server, *c.server);
            EXPECT_EQ(link->code, c.code);
        }
    }

    EXPECT_FALSE(Session::signInLinkIn({}));
    // A switch with nothing after the equals sign counts as no link, the same as an empty argument
    // list.
    EXPECT_FALSE(Session::signInLinkIn({"--verbose", "--signin="}));
    // The link may follow the switch, where it holds an equals sign of its own, or stand alone as
    // a plain argument, as in the next check.
    EXPECT_EQ(Session::signInLinkIn({"--verbose", "--signin=https://a.example.com/?signin=x"})->code, "x");
    EXPECT_EQ(Session::signInLinkIn({"https://b.example.com/?signin=y"})->server, "https://b.example.com");
}

namespace {

// A stub company server that knows one user with one password and one link code.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs inside the event loop while a test waits in finish(), so it sees the fixture as it
        // is at that moment, including a validToken changed halfway through a test.
        server.setHandler([this](const StubRequest& r) { return answer(r); });
        repo = openRepo();
    }

    // Another file name gives a second, independent store in the same directory. The clock
    // callback captures the fixture, so a Repo must not outlive it.
    std::unique_ptr<Repo> openRepo(const QString& file = QStringLiteral("brenvalda_ops.db"))
    {
        return std::make_unique<Repo>(RepoOptions{.path = dir->filePath(file), .wall = [this] { return clock.nowMillis(); }});
    }

    // Every session made here shares the secret store, network manager and clock, and differs only
    // in the Repo given. The options hold plain pointers to fixture members, so sessions have to
    // end before the fixture does.
    std::unique_ptr<Session> makeSession(Repo& store)
    {
        return std::make_unique<Session>(store, SessionOptions{.secrets = &secrets,
                                                               .network = network,
                                                               .clock = &clock,
                                                               .deviceName = "Test laptop"});
    }

    StubReply answer(const StubRequest& r)
    {
        // Requests without a body get an empty object instead of going through the parser. The
        // body is read before the route is chosen, so this matters for the session list and
        // unknown paths too.
        const JsonObject body = r.body.isEmpty() ? JsonObject{} : JsonText::parse(r.body).as_object();
        if (r.path() == "/api/login") {
            if (body.at("username").as_string() == "anna.pilot" && body.at("password").as_string() == "secret-1")
                return StubReply::json(200, R"({"token":"tok-anna","userId":"u-anna","username":"anna.pilot",)"
                                            R"("sessionId":"s1","mustChangePassword":false,"signedInByCode":false})");
            if (body.at("username").as_string() == "marco.pilot" && body.at("password").as_string() == "secret-2")
                return StubReply::json(200, R"({"token":"tok-marco","userId":"u-marco","username":"marco.pilot",)"
                                            R"("sessionId":"s2","mustChangePassword":false,"signedInByCode":false})");
            return StubReply::json(401, R"({"error":"Wrong user name or password"})");
        }
        if (r.path() == "/api/login/link") {
            // Signs in the same user as the password route but with a token of its own, so a test
            // can tell which route was taken. Any other code gets the 401.
            if (body.at("code").as_string() == "code-1")
                return StubReply::json(200, R"({"token":"tok-link","userId":"u-anna","signedInByCode":true})");
            return StubReply::json(401, R"({"error":"This sign-in link is no longer valid"})");
        }
        // Replies the same whatever the body says; tests that care what was asked look at the
        // recorded request.
        if (r.path() == "/api/login/email") return StubReply::json(200, R"({"minutes":15})");
        if (r.path() == "/api/logout") return StubReply::json(200, R"({"ok":true})");
        if (r.path() == "/api/me/sessions") {
            // The one route that checks the bearer token. Changing validToken makes it refuse a
            // session that has already signed in.
            if (r.headers.value("authorization") == "Bearer " + validToken) return StubReply::json(200, R"({"sessions":[]})");
            return StubReply::json(401, R"({"error":"Session expired, please sign in again"})");
        }
        return StubReply::json(404, R"({"error":"Not found"})");
    }

    void signInAnna(Session& session)
    {
        // The spaces around the name are deliberate: answer() compares exactly, so this succeeds
        // only if Session trims the name before sending it.
        auto done = finish(session.signIn(server.address(), " anna.pilot ", "secret-1"));
        // A failed ASSERT leaves only this helper; the calling test goes on and its own checks
        // then run without a sign-in.
        ASSERT_NO_THROW(done->get());
    }

    ManualClock clock;
    StubServer server;
    // Matches the token of Anna's password sign-in, so her session is accepted until a test
    // changes it. The login routes do not look at it.
    QByteArray validToken = "tok-anna";
    MemorySecretStore secrets;
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    // Declared last and therefore destroyed first, while the clock it reads and the directory
    // holding its file still exist.
    std::unique_ptr<Repo> repo;
};

} // namespace

TEST_F(SessionTest, PasswordSignInKeepsTheTokenInProtectedStorageOnly)
{
    auto session = makeSession(*repo);
    EXPECT_FALSE(session->client()) << "no client before a server is known";
    // Connected before the sign-in, since a spy records only signals sent after its creation.
    QSignalSpy changed(session.get(), &Session::changed);
    signInAnna(*session);

    EXPECT_EQ(session->serverAddress(), server.address());
    EXPECT_EQ(session->token(), "tok-anna");
    EXPECT_EQ(repo->userId(), "u-anna");
    EXPECT_TRUE(session->isSignedIn());
    EXPECT_FALSE(session->isExpired());
    EXPECT_TRUE(session->storageNotice().isEmpty());
    // At least one signal is required; how many a sign-in sends is left open.
    EXPECT_GE(changed.count(), 1);
    ASSERT_TRUE(session->client());
    EXPECT_EQ(session->client()->token(), "tok-anna");
    ASSERT_EQ(secrets.secrets().size(), 1);
    EXPECT_TRUE(secrets.secrets().begin().key().startsWith("session:" + server.address() + "|")) << "kept under the server and the store";
    EXPECT_TRUE(secrets.secrets().begin().value().contains("tok-anna"));
    EXPECT_TRUE(secrets.secrets().begin().value().contains("u-anna")) << "with the user it signs in";

    // Refers into the server's own list, which grows with each request, so it is read before
    // anything further is sent.
    const StubRequest& login = server.requests().last();
    // Compares the whole text, which fixes the fields and their order and shows the trimmed name.
    EXPECT_EQ(login.body, R"({"username":"anna.pilot","password":"secret-1","device":"Test laptop"})");
    EXPECT_FALSE(login.headers.contains("authorization"));

    // Pending writes must reach the disk first, or the searches below could pass merely because
    // nothing had been written yet.
    ASSERT_TRUE(repo->flush());
    session.reset();
    repo.reset();
    // SQLite may keep recent commits in the write-ahead log instead of the main file, so both are
    // searched.
    const QByteArray file = fileBytes(dir->filePath("brenvalda_ops.db")) + fileBytes(dir->filePath("brenvalda_ops.db-wal"));
    EXPECT_FALSE(file.contains("tok-anna")) << "the token never reaches the database";
    EXPECT_FALSE(file.contains("secret-1"));

    // A new start reads it back.
    repo = openRepo();
    auto again = makeSession(*repo);
    // Constructing a session does not load the token; it is there only after restore() has run.
    EXPECT_FALSE(again->token());
    finish(again->restore());
    EXPECT_EQ(again->token(), "tok-anna");
    EXPECT_EQ(again->client()->token(), "tok-anna");
}

// Two stores of one desktop account keep their sign-ins apart, and a store never comes back
// signed in as anybody but its own user.
TEST_F(SessionTest, EachStoreRestoresItsOwnSignInAndOnlyForItsOwnUser)
{
    // Both stores use the one secret store of the fixture, so only the entry keys can keep the two
    // sign-ins apart.
    std::unique_ptr<Repo> marcoStore = openRepo(QStringLiteral("marco.db"));
    {
        // The block ends both sessions, so the tokens checked in the next block can come only from
        // the secret store.
        auto anna = makeSession(*repo);
        signInAnna(*anna);
        auto marco = makeSession(*marcoStore);
        auto done = finish(marco->signIn(server.address(), "marco.pilot", "secret-2"));
        ASSERT_NO_THROW(done->get());
    }
    EXPECT_EQ(secrets.secrets().size(), 2) << "one entry per store";
    {
        auto anna = makeSession(*repo);
        finish(anna->restore());
        EXPECT_EQ(anna->token(), "tok-anna");
        auto marco = makeSession(*marcoStore);
        finish(marco->restore());
        EXPECT_EQ(marco->token(), "tok-marco");
    }

    // Anna's store holding an entry of another user (a copied store that signed in since) comes back signed out.
    const QString annaKey = [&] {
        // Looks the key up by its value, because the part after the separator is chosen by Session
        // and not known to the test.
        for (auto it = secrets.secrets().begin(); it != secrets.secrets().end(); ++it)
            if (it.value().contains("tok-anna")) return it.key();
        return QString();
    }();
    const QString marcoEntry = [&] {
        for (auto it = secrets.secrets().begin(); it != secrets.secrets().end(); ++it)
            if (it.value().contains("tok-marco")) return it.value();
        return QString();
    }();
    // The entry now under Anna's key names u-marco, while her store still records u-anna.
    // restore() must notice the mismatch and not take over the token.
    finish(secrets.write(annaKey, marcoEntry));
    auto anna = makeSession(*repo);
    finish(anna->restore());
    EXPECT_FALSE(anna->token());
    EXPECT_FALSE(anna->isSignedIn());
    EXPECT_EQ(repo->userId(), "u-anna") << "her data and changes stay for her next sign-in";

    // Nor does the server-wide entry of an older build sign anybody in.
    finish(secrets.remove(annaKey));
    // This key has no store part and the value is a bare token. Anna's own entry was removed just
    // before, so a token appearing now would have to come from here.
    finish(secrets.write("session:" + server.address(), "tok-marco"));
    auto older = makeSession(*repo);
    finish(older->restore());
    EXPECT_FALSE(older->token());
}

TEST_F(SessionTest, WithoutProtectedStorageTheTokenStaysInMemoryAndTheUserIsTold)
{
    // Set before the sign-in, so the token is never accepted by the storage and lives only in the
    // session object.
    secrets.setAvailable(false);
    auto session = makeSession(*repo);
    signInAnna(*session);
    EXPECT_EQ(session->token(), "tok-anna");
    EXPECT_EQ(session->storageNotice(), SessionTexts::noStorage);

    session.reset();
    auto again = makeSession(*repo);
    finish(again->restore());
    EXPECT_FALSE(again->token()) << "nothing was kept anywhere";
    EXPECT_FALSE(again->isSignedIn());
    EXPECT_EQ(again->storageNotice(), SessionTexts::noStorage);

    // Where the storage says why it kept nothing (a locked keyring), the notice says that.
    secrets.setAvailable(false, SecretTexts::lockedKeyring);
    auto locked = makeSession(*repo);
    signInAnna(*locked);
    EXPECT_EQ(locked->storageNotice(),
              "The keyring of this computer is locked: the sign-in is kept only until the program closes.");
}

TEST_F(SessionTest, RefusedSignInsChangeNothing)
{
    auto session = makeSession(*repo);
    // Four different failures follow: a wrong password and a used code, both answered with 401 by
    // the stub, then a text that is no link and a blank server address.
    auto wrong = finish(session->signIn(server.address(), "anna.pilot", "nope"));
    expectApiError(*wrong, 401, "Wrong user name or password");
    auto used = finish(session->signInWithLink(server.address() + "/?signin=old"));
    EXPECT_THROW(used->get(), ApiException);
    auto noLink = finish(session->signInWithLink("just text"));
    EXPECT_THROW(noLink->get(), ApiException);
    auto noServer = finish(session->signIn("  ", "anna.pilot", "secret-1"));
    EXPECT_THROW(noServer->get(), ApiException);

    // The first attempt named a working server, yet its address must not be kept either: it is
    // taken over only by a sign-in that succeeds.
    EXPECT_FALSE(session->serverAddress());
    EXPECT_FALSE(session->token());
    EXPECT_FALSE(session->isExpired()) << "a refused sign-in is no expired session";
    EXPECT_FALSE(repo->userId());
    EXPECT_TRUE(secrets.secrets().isEmpty());
}

TEST_F(SessionTest, PlainHttpToAnotherComputerIsRefusedBeforeAnythingIsSent)
{
    auto session = makeSession(*repo);
    // Covers an upper-case scheme, a private network address, a host name that merely begins with
    // localhost, and the all-zero address, none of which may pass as this computer.
    const QString refused[] = {"http://ops.example.com", "HTTP://ops.example.com:8080/", "http://10.0.0.5",
                               "http://localhost.example.com", "http://0.0.0.0:8787"};
    for (const QString& address : refused) {
        SCOPED_TRACE(address.toStdString());
        auto password = finish(session->signIn(address, "anna.pilot", "secret-1"));
        // Status 0 shows that the error did not come from an HTTP reply; a refusal by a server
        // would carry its own code, such as 401.
        expectApiError(*password, 0, SessionTexts::insecureServer);
        auto link = finish(session->signInWithLink(address + "/?signin=code-1"));
        expectApiError(*link, 0, SessionTexts::insecureServer);
        auto mail = finish(session->requestEmailLink(address, "anna.pilot"));
        expectApiError(*mail, 0, SessionTexts::insecureServer);
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(session->serverAddress());
    EXPECT_FALSE(session->token());
    EXPECT_FALSE(repo->userId());
    EXPECT_TRUE(secrets.secrets().isEmpty());

    // This computer may be asked over plain http (the stand-in server).
    const QString port = QString::number(QUrl(server.address()).port());
    // The form without a scheme must end up as http here, since the stub speaks nothing else. For
    // a remote host the missing scheme becomes https, as the pool test at the end shows.
    for (const QString& address : {"127.0.0.1:" + port, "http://127.0.0.1:" + port}) {
        SCOPED_TRACE(address.toStdString());
        auto signedIn = finish(session->signIn(address, "anna.pilot", "secret-1"));
        EXPECT_NO_THROW(signedIn->get());
        EXPECT_EQ(session->token(), "tok-anna");
    }
}

TEST_F(SessionTest, TheTokenGoesToNoOtherServerOverPlainHttp)
{
    auto session = makeSession(*repo);
    signInAnna(*session);
    session->setGroupServers({server.address(), "http://b.example.com", "https://c.example.com"});
    session->addServer("http://backup.example.com");
    session->addServer("http://127.0.0.1:1");
    // The two remote http addresses are dropped without an error, one from the group and one added
    // by hand. https and loopback addresses stay, and the session's own server is listed once
    // although the group names it too.
    EXPECT_EQ(session->serverPool()->urls(), (QStringList{server.address(), "https://c.example.com", "http://127.0.0.1:1"}));
}

TEST_F(SessionTest, SignsInByLinkAndAsksForEmailLinks)
{
    auto session = makeSession(*repo);
    auto linked = finish(session->signInWithLink(server.address() + "/?signin=code-1"));
    ASSERT_NO_THROW(linked->get());
    EXPECT_EQ(session->token(), "tok-link");
    EXPECT_TRUE(session->signedInByCode());
    // Also kept in the store, not just in the session; passwordChosen() then removes the entry
    // altogether instead of setting it to false.
    EXPECT_EQ(repo->metaBool("signedInByCode"), true);
    session->passwordChosen();
    EXPECT_FALSE(session->signedInByCode());
    EXPECT_FALSE(repo->meta("signedInByCode"));

    auto mailed = finish(session->requestEmailLink(server.address(), "anna@example.com"));
    // The result is the number of minutes from the stub's reply.
    EXPECT_EQ(mailed->get(), 15);
    // The same argument is sent as an email when it is a mail address and as a user name
    // otherwise, as the second request shows.
    EXPECT_EQ(server.requests().last().body, R"({"email":"anna@example.com"})");
    finish(session->requestEmailLink(server.address(), "anna.pilot"));
    EXPECT_EQ(server.requests().last().body, R"({"username":"anna.pilot"})");
}

TEST_F(SessionTest, ARefusedTokenMarksTheSessionExpired)
{
    auto session = makeSession(*repo);
    signInAnna(*session);
    // Proves that the token is accepted at first, so the later refusal can be due only to the
    // changed validToken.
    auto fine = finish(session->client()->getJson("/api/me/sessions"));
    EXPECT_NO_THROW(fine->get());
    EXPECT_FALSE(session->isExpired());

    validToken = "another";
    // Created after the sign-in, so the count of exactly one belongs to the refusal alone.
    QSignalSpy changed(session.get(), &Session::changed);
    auto refused = finish(session->client()->getJson("/api/me/sessions"));
    EXPECT_THROW(refused->get(), ApiException);
    EXPECT_TRUE(session->isExpired());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(repo->userId(), "u-anna") << "the user and the local data stay";

    // Signing in again clears the flag.
    signInAnna(*session);
    // Login hands out tok-anna again even though validToken still differs, so the flag is cleared
    // by the sign-in itself and not by a later accepted request.
    EXPECT_FALSE(session->isExpired());
}

TEST_F(SessionTest, LogoutForgetsTheTokenAndTellsTheServerWithTheOldOne)
{
    auto session = makeSession(*repo);
    signInAnna(*session);
    // Leaves one unsent change in the store, which the pending count after the logout must still
    // show.
    repo->patch("duty", "d1", {{"status", "open"}});
    auto out = finish(session->logout());
    ASSERT_NO_THROW(out->get());

    EXPECT_FALSE(session->token());
    EXPECT_FALSE(repo->userId());
    EXPECT_TRUE(secrets.secrets().isEmpty());
    ASSERT_TRUE(session->client()) << "the server stays known";
    EXPECT_FALSE(session->client()->token());
    EXPECT_EQ(repo->pendingCount(), 1) << "unsent changes stay";
    const StubRequest& logout = server.requests().last();
    EXPECT_EQ(logout.path(), "/api/logout");
    // The session has no token any more at this point, but the recorded request shows that the old
    // one was sent along.
    EXPECT_EQ(logout.headers.value("authorization"), "Bearer tok-anna");
}

TEST_F(SessionTest, ExtraServersAndTheGroupMakeThePool)
{
    auto session = makeSession(*repo);
    signInAnna(*session);
    // Spaces and the closing slash are removed and https is put in front, so the next call names
    // the same server and must not add a second entry.
    EXPECT_EQ(session->addServer(" backup.example.com/ "), "https://backup.example.com");
    session->addServer("https://backup.example.com");
    session->setGroupServers({server.address(), "https://b.example.com"});
    // The order is the session's own server, then the group, then servers added by hand, each
    // listed once.
    EXPECT_EQ(session->serverPool()->urls(),
              (QStringList{server.address(), "https://b.example.com", "https://backup.example.com"}));
    EXPECT_EQ(repo->metaText("extraServers"), R"(["https://backup.example.com"])");
    EXPECT_EQ(session->client()->timeoutMillis(), 75'000);

    // Kept for the next start, so that fail-over works before the first server answers.
    auto again = makeSession(*repo);
    // Neither restore() nor a sign-in has run on this session, so all three addresses come from
    // the store.
    EXPECT_EQ(again->serverPool()->urls().size(), 3);

    // Given without a scheme, it must still match the stored https form. Removing the last extra
    // server deletes the stored entry instead of leaving an empty list.
    session->removeServer("backup.example.com");
    EXPECT_EQ(session->extraServers(), QStringList{});
    EXPECT_FALSE(repo->meta("extraServers"));
}
