/*
 * Checks how sessions begin and end over HTTP: by password, by one-time link, by mailed link, by
 * logging out and by deactivating the user. Users are created directly in the database, while
 * sign-ins and refusals go through the public calls, and a token counts as working when
 * "/api/me/sessions" answers 200. Link codes are cut out of the link or the mail text by linkIn
 * and codeOf and posted back by hand. Expiry is tested by moving the manual clock, so no test
 * waits.
 */
#include "server_fixture.h"

#include <QUrl>
#include <QUrlQuery>

namespace DevServer::Testing {
namespace {

// Takes the value of "signin" from the link's query; a link without it, or an empty text, gives an
// empty code.
std::string codeOf(const std::string& link)
{
    return QUrlQuery(QUrl(QString::fromStdString(link))).queryItemValue("signin").toStdString();
}

JsonObject codeBody(const std::string& code)
{
    JsonObject body;
    body["code"] = std::string_view(code);
    return body;
}

JsonObject loginBody(const std::string& username, const std::string& password)
{
    JsonObject body;
    body["username"] = std::string_view(username);
    body["password"] = std::string_view(password);
    return body;
}

std::string linkIn(const std::string& text)
{
    const std::size_t at = text.find("http://");
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
}

using DevServerSignIn = ServerTest;

// The name is typed with capitals and the answer carries it as stored, so the user name is matched
// without regard to case. The session's device comes from the "x-device-name" header that the
// fixture sends, its creation time from the manual clock, which has not moved.
TEST_F(DevServerSignIn, PasswordOpensASessionWithAToken)
{
    const std::string id = addUser("anna.pilot", "correct horse");
    const Answer answer = post("/api/login", loginBody("Anna.Pilot", "correct horse"));
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.json.at("userId").as_string(), id);
    EXPECT_EQ(answer.json.at("username").as_string(), "anna.pilot");
    EXPECT_EQ(answer.json.at("signedInByCode").as_bool(), false);
    const std::string token(answer.json.at("token").as_string());
    EXPECT_GE(token.size(), 43u);
    const Answer sessions = get("/api/me/sessions", token);
    ASSERT_EQ(sessions.status, 200);
    ASSERT_EQ(sessions.json.at("sessions").as_array().size(), 1u);
    const JsonObject& session = sessions.json.at("sessions").as_array()[0].as_object();
    EXPECT_EQ(session.at("device").as_string(), "Test device");
    EXPECT_TRUE(session.at("current").as_bool());
    EXPECT_EQ(session.at("created").as_string(), "2024-05-01T07:30:00.000Z");
}

// A wrong password, an unknown user and an account without a password get the same status and
// text, so the answer does not tell which names exist. Requests of the wrong shape get 400 and do
// name the problem.
TEST_F(DevServerSignIn, RefusedSignInsSayWhyAndOpenNothing)
{
    const std::string anna = addUser("anna.pilot", "correct horse");
    const std::string bert = addUser("bert.nopassword");
    struct Case {
        const char* body;
        int status;
        const char* error;
    } cases[] = {
        {R"({"username":"anna.pilot","password":"wrong horse"})", 401, "Wrong user name or password"},
        {R"({"username":"nobody","password":"correct horse"})", 401, "Wrong user name or password"},
        {R"({"username":"bert.nopassword","password":""})", 401, "Wrong user name or password"},
        {R"({"username":"anna.pilot"})", 400, "\"password\" is missing"},
        {R"({"username":5,"password":"x"})", 400, "\"username\" must be a text"},
        {R"({"username":"anna.pilot","password":"correct horse")", 400, "The request body is not valid JSON"},
        {R"(["anna.pilot","correct horse"])", 400, "The request body must be a JSON object"},
    };
    for (const Case& c : cases) {
        const Answer answer = post("/api/login", std::string(c.body));
        EXPECT_EQ(answer.status, c.status) << c.body;
        EXPECT_EQ(answer.error(), c.error) << c.body;
        EXPECT_EQ(answer.json.if_contains("token"), nullptr);
    }
    // The accounts are asked directly, since a session could have been opened without its token
    // showing in the answer.
    EXPECT_TRUE(server->accounts().sessions(anna).empty());
    EXPECT_TRUE(server->accounts().sessions(bert).empty());
}

TEST_F(DevServerSignIn, SignInLinkWorksOnceAndExpires)
{
    const std::string id = addUser("carla.nurse");
    const std::string link = server->signInLink(id);
    // Searching backwards from position 0 can match just at the start, so this asks whether the
    // link begins with the server's address.
    EXPECT_EQ(link.rfind(server->address() + "/?signin=", 0), 0u);

    const Answer first = post("/api/login/link", codeBody(codeOf(link)));
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.json.at("userId").as_string(), id);
    EXPECT_TRUE(first.json.at("signedInByCode").as_bool());

    const Answer again = post("/api/login/link", codeBody(codeOf(link)));
    EXPECT_EQ(again.status, 401);
    EXPECT_EQ(again.error(), "This sign-in link is no longer valid");

    // The link lasts 60'000 ms and the clock moves by exactly that: at its limit a link has
    // already expired.
    const std::string late = server->signInLink(id, 60'000);
    clock.advance(60'000);
    EXPECT_EQ(post("/api/login/link", codeBody(codeOf(late))).status, 401);
    EXPECT_EQ(post("/api/login/link", codeBody("made-up-code")).status, 401);
    // One session is left from four attempts, the one the first use of the link opened.
    EXPECT_EQ(server->accounts().sessions(id).size(), 1u);
}

// One request names a known user, the other an address nobody has. Both answers must be equal byte
// for byte, and the single mail in the outbox is the one place where the difference shows.
TEST_F(DevServerSignIn, MailedLinkReachesOnlyKnownAddressesAndTellsNobodyWhich)
{
    const std::string id = addUser("dora.doctor", std::nullopt, "dora@example.com");
    JsonObject known;
    known["username"] = "dora.doctor";
    JsonObject unknown;
    unknown["email"] = "nobody@example.com";
    const Answer a = post("/api/login/email", known);
    const Answer b = post("/api/login/email", unknown);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, b.body);
    EXPECT_EQ(a.json.at("minutes").as_int64(), 15);

    const std::vector<Mail> mail = server->mail().sent();
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_EQ(mail[0].to, "dora@example.com");
    EXPECT_EQ(post("/api/login/link", codeBody(codeOf(linkIn(mail[0].text)))).json.at("userId").as_string(), id);

    // A mailed link lasts 15 minutes.
    post("/api/login/email", known);
    // Exactly the 15 minutes the answer promised, 900'000 ms. The link is read from the last mail
    // because the first one's was used up above.
    clock.advance(15 * 60'000);
    EXPECT_EQ(post("/api/login/link", codeBody(codeOf(linkIn(server->mail().sent().back().text)))).status, 401);
}

// The account starts without a password, so the session opened by link may set the first one with
// no old password to give. From then on a missing old password is answered with 400 and a wrong
// one with 403.
TEST_F(DevServerSignIn, LinkSessionChoosesAPasswordWithoutTheOldOne)
{
    const std::string id = addUser("emil.tcm");
    const Answer linked = post("/api/login/link", codeBody(codeOf(server->signInLink(id))));
    const std::string token(linked.json.at("token").as_string());

    JsonObject tooShort;
    tooShort["newPassword"] = "short";
    const Answer refused = post("/api/password", tooShort, token);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.error(), "The new password must have at least 8 characters");

    JsonObject chosen;
    chosen["newPassword"] = "a fine password";
    EXPECT_EQ(post("/api/password", chosen, token).status, 200);
    const std::string second = signIn("emil.tcm", "a fine password");
    ASSERT_FALSE(second.empty());

    // Once chosen, the old password is needed, in this session and in a password session.
    JsonObject next;
    next["newPassword"] = "another password";
    EXPECT_EQ(post("/api/password", next, token).status, 400);
    EXPECT_EQ(post("/api/password", next, second).status, 400);
    next["oldPassword"] = "not the password";
    const Answer wrongOld = post("/api/password", next, second);
    EXPECT_EQ(wrongOld.status, 403);
    EXPECT_EQ(wrongOld.error(), "The old password is wrong");
    next["oldPassword"] = "a fine password";
    EXPECT_EQ(post("/api/password", next, second).status, 200);
    EXPECT_FALSE(signIn("emil.tcm", "another password").empty());
}

TEST_F(DevServerSignIn, InactiveOrDeletedUserIsRefused)
{
    addUser("fritz.gone", "a fine password");
    const std::string token = signIn("fritz.gone", "a fine password");
    ASSERT_EQ(get("/api/me/sessions", token).status, 200);
    {
        // The block gives the database back before the next request, which the server handles on
        // another thread and which needs it too.
        auto db = server->database().lock();
        StoredRecord user = *RecordStore::load(db, "u-fritz.gone");
        // Just the user record changes; the account and its password stay as they were. The token
        // given out earlier must stop working all the same, so the record is looked at on each of
        // these requests.
        user.fields["active"] = JsonText::parse(std::string_view(R"({"v":false,"t":"00000lvmtqo01-00000-test"})"));
        RecordStore::save(db, user, "test", startMillis);
    }
    EXPECT_EQ(get("/api/me/sessions", token).status, 401);
    EXPECT_EQ(post("/api/login", loginBody("fritz.gone", "a fine password")).status, 401);
}

using DevServerSessions = ServerTest;

TEST_F(DevServerSessions, RefusedTokensGet401)
{
    addUser("gina.coc", "a fine password");
    const std::string token = signIn("gina.coc", "a fine password");
    const Answer none = get("/api/me/sessions");
    EXPECT_EQ(none.status, 401);
    EXPECT_EQ(none.error(), "Not signed in");
    // A token made longer, one far too short, one far too long and one without its first
    // character. All get the same text, which differs from the one for sending no token.
    for (const std::string& bad : {token + "x", std::string("x"), std::string(500, 'a'), token.substr(1)}) {
        const Answer refused = get("/api/me/sessions", bad);
        EXPECT_EQ(refused.status, 401);
        EXPECT_EQ(refused.error(), "Session expired, please sign in again");
    }
}

TEST_F(DevServerSessions, EndingSessionsRefusesTheirTokens)
{
    addUser("hans.tech", "a fine password");
    const std::string laptop = signIn("hans.tech", "a fine password");
    const std::string phone = signIn("hans.tech", "a fine password");
    const std::string tablet = signIn("hans.tech", "a fine password");
    addUser("other.user", "a fine password");
    const std::string other = signIn("other.user", "a fine password");

    const Answer listed = get("/api/me/sessions", laptop);
    ASSERT_EQ(listed.json.at("sessions").as_array().size(), 3u);
    // The order of the list is not relied on: the first session that is not the asking one is
    // taken, which may be the phone's or the tablet's.
    std::string phoneId;
    for (const Json& s : listed.json.at("sessions").as_array())
        if (!s.at("current").as_bool() && phoneId.empty()) phoneId = std::string(s.at("id").as_string());

    // Another user cannot end it, nor can a malformed id reach the database.
    EXPECT_EQ(post("/api/me/sessions/" + phoneId + "/logout", std::string("{}"), other).status, 404);
    EXPECT_EQ(post("/api/me/sessions/x'%20OR%201=1/logout", std::string("{}"), laptop).status, 404);

    const Answer one = post("/api/me/sessions/" + phoneId + "/logout", std::string("{}"), laptop);
    EXPECT_EQ(one.status, 200);
    // As either of the two may have been ended, the test counts the tokens that still work: one of
    // two.
    const int stillIn = (get("/api/me/sessions", phone).status == 200) + (get("/api/me/sessions", tablet).status == 200);
    EXPECT_EQ(stillIn, 1);

    const Answer others = post("/api/me/sessions/logout-others", std::string("{}"), laptop);
    // Three sessions less the one ended above leave the laptop's and one more, so one is ended and
    // the asking session stays.
    EXPECT_EQ(others.json.at("ended").as_int64(), 1);
    EXPECT_EQ(get("/api/me/sessions", phone).status, 401);
    EXPECT_EQ(get("/api/me/sessions", tablet).status, 401);
    EXPECT_EQ(get("/api/me/sessions", other).status, 200);

    EXPECT_EQ(post("/api/logout", std::string("{}"), laptop).status, 200);
    EXPECT_EQ(get("/api/me/sessions", laptop).status, 401);
    // The token is dead by now, yet logging out again succeeds, so a client may repeat the call
    // after a lost answer.
    EXPECT_EQ(post("/api/logout", std::string("{}"), laptop).status, 200);
}

} // namespace
} // namespace DevServer::Testing
