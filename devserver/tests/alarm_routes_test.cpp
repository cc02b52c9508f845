// Raising, answering and stopping crew alarms: only the captain of a duty that runs now (or a
// people manager) alerts its crew, the alarm goes to the crew on its card, only they answer it.
#include "server_fixture.h"

#include "duty/alarm_tones.h"
#include "util/dates.h"

#include <QDateTime>
#include <QTimeZone>

namespace DevServer::Testing {
namespace {

// Drives the alarm and alarm tone routes over HTTP against a server that SetUp fills with three
// accounts, an activity and a running duty. Records do not go through a route: duty builds a field
// map, save wraps every value with alarmRoutesField into a "v"/"t" pair and stores the result
// under the database lock. The tests then send requests with the token of the account whose rights
// matter and compare status, error text and alarm JSON. SetUp has to sign in first and store act-1
// next, because duty puts Olga's id and that activity on its card.
JsonObject alarmRoutesField(Json value)
{
    JsonObject f;
    f["v"] = std::move(value);
    f["t"] = "00000lvmtqo00-00000-test";
    return f;
}

class DevServerAlarms : public ServerTest {
public:
    void SetUp() override
    {
        ServerTest::SetUp();
        olga = addUser("olga", "a fine password");
        ben = addUser("ben", "a fine password");
        // Mara's id is not kept: she is on no crew card, and only her token is used, for requests
        // that need a people manager.
        addUser("mara", "a fine password", {}, {"management"});
        olgaToken = signIn("olga", "a fine password");
        benToken = signIn("ben", "a fine password");
        maraToken = signIn("mara", "a fine password");
        // Both dates derive from startMillis, not from the machine's clock. The conversion to
        // local time comes before date(), since around midnight the UTC day and the local day
        // differ and the duty would land on the wrong one.
        today = isoDate(toLocal(QDateTime::fromMSecsSinceEpoch(startMillis, Qt::UTC)).date()).toStdString();
        yesterday = isoDate(toLocal(QDateTime::fromMSecsSinceEpoch(startMillis, Qt::UTC)).date().addDays(-1)).toStdString();
        save("act-1", "activity", {{"name", "HEMS"}});
        // The baseline that may be alerted: today, day shift, and Ben beside the captain. Without
        // the crew.tcm entry a raise would end in 409, as it does for duty-alone.
        duty("duty-run", today, "day", {{"crew.tcm", JsonObject{{"userId", std::string_view(ben)}}}});
    }

    // Writes straight into the store, so a test can set up states such as a finished or removed
    // duty without a request for each.
    void save(const std::string& id, const std::string& type, JsonObject values)
    {
        // Held until the method returns, so taking the sequence number and storing the record
        // happen under one lock.
        auto db = server->database().lock();
        JsonObject fields;
        // Each value gets its own wrapper, and a dotted key such as "crew.tcm" stays one flat
        // field instead of becoming a nested object.
        for (auto& [key, value] : values) fields[key] = alarmRoutesField(value);
        RecordStore::save(db, StoredRecord{id, type, RecordStore::takeSeq(db), std::move(fields)}, "test", startMillis);
    }

    // A duty with Olga as captain and the given further fields.
    void duty(const std::string& id, const std::string& date, const char* shift, JsonObject extra = {})
    {
        JsonObject fields{{"activityId", "act-1"},
                          {"date", std::string_view(date)},
                          {"shift", shift},
                          {"crew.commander", JsonObject{{"userId", std::string_view(olga)}}}};
        // Extras are assigned after the defaults, so an extra with the same key replaces the
        // default value.
        for (auto& [key, value] : extra) fields[key] = value;
        save(id, "duty", std::move(fields));
    }

    // Returns the answer unchecked, because callers examine refusals as well as successes.
    Answer raise(const std::string& dutyId, const std::string& token, bool stealth = false)
    {
        JsonObject body{{"dutyId", std::string_view(dutyId)}, {"text", "Crew to the helicopter"}};
        // Sent only when asked for, so an ordinary raise also covers the default, which a later
        // test reads back as false.
        if (stealth) body["stealth"] = true;
        return post("/api/alarms", body, token);
    }

    std::string olga, ben, olgaToken, benToken, maraToken, today, yesterday;
};

TEST_F(DevServerAlarms, AnAlarmForACrewNotOnDutyIsRefused)
{
    // The duties written here each depart from duty-run in one thing, so a refusal can be traced
    // to that one difference.
    duty("duty-finished", today, "day",
         {{"crew.tcm", JsonObject{{"userId", std::string_view(ben)}}}, {"finishedAt", "2024-05-01T06:00:00.000Z"}});
    duty("duty-closed", today, "day", {{"crew.tcm", JsonObject{{"userId", std::string_view(ben)}}}, {"closedAt", "2024-05-01T06:00:00.000Z"}});
    duty("duty-yesterday", yesterday, "day", {{"crew.tcm", JsonObject{{"userId", std::string_view(ben)}}}});
    duty("duty-tonight", today, "night", {{"crew.tcm", JsonObject{{"userId", std::string_view(ben)}}}});
    duty("duty-alone", today, "day");
    // The record is still stored, with "_deleted" as an ordinary field, yet the expected answer is
    // the same 404 as for an id that was never saved.
    duty("duty-removed", today, "day", {{"crew.tcm", JsonObject{{"userId", std::string_view(ben)}}}, {"_deleted", true}});
    struct Case {
        const char* what;
        std::string dutyId;
        std::string token;
        int status;
        std::string error;
    };
    const std::string offDuty = "The crew of this duty is not on duty now";
    const std::vector<Case> cases{
        {"finished duty", "duty-finished", olgaToken, 409, offDuty},
        {"closed duty", "duty-closed", olgaToken, 409, offDuty},
        {"yesterday's day duty", "duty-yesterday", olgaToken, 409, offDuty},
        {"tonight's duty in the morning", "duty-tonight", olgaToken, 409, offDuty},
        {"nobody else on the card", "duty-alone", olgaToken, 409, "Nobody else is on the crew card"},
        {"removed duty", "duty-removed", olgaToken, 404, "no such duty"},
        {"unknown duty", "duty-none", olgaToken, 404, "no such duty"},
        {"a crew member is not the captain", "duty-run", benToken, 403,
         "only the duty's captain and people managers may alert its crew"},
    };
    for (const Case& c : cases) {
        const Answer answer = raise(c.dutyId, c.token);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        // The status alone would not do: 409 covers both a crew that is off duty and a card with
        // nobody else on it, and only the text separates them.
        EXPECT_EQ(answer.error(), c.error) << c.what;
    }
    EXPECT_TRUE(server->alarms().ofDuty("duty-finished").empty()) << "nothing was raised";

    // The running duty's captain and a people manager may.
    EXPECT_EQ(raise("duty-run", olgaToken).status, 200);
    // Mara is neither captain nor crew of this duty, so her success rests on her being a people
    // manager.
    EXPECT_EQ(raise("duty-run", maraToken, true).status, 200);
    // Raising again is accepted although the two earlier alarms of this duty were never cancelled.
    EXPECT_EQ(raise("duty-run", olgaToken).status, 200);
}

TEST_F(DevServerAlarms, TheCrewAnswersAndTheSenderSeesItWhileStrangersCannot)
{
    const Answer raised = raise("duty-run", olgaToken);
    ASSERT_EQ(raised.status, 200) << raised.body;
    const JsonObject& alarm = raised.json.at("alarm").as_object();
    const std::string id(alarm.at("id").as_string());
    // Olga is on the card as commander, so the card has two people and the alarm one recipient.
    EXPECT_EQ(alarm.at("recipients"), (JsonArray{Json(std::string_view(ben))})) << "without the sender";
    EXPECT_EQ(alarm.at("byId"), Json(std::string_view(olga)));
    EXPECT_EQ(alarm.at("byName"), Json("olga"));
    EXPECT_EQ(alarm.at("stealth"), Json(false));
    EXPECT_EQ(alarm.at("activityId"), Json("act-1"));

    const struct {
        const char* what;
        std::string path;
        std::string token;
        int status;
    } refused[] = {
        {"the sender answers her own alarm", "/api/alarms/" + id + "/ack", olgaToken, 403},
        {"an unknown alarm", "/api/alarms/nope/ack", benToken, 404},
        {"a crew member stops it", "/api/alarms/" + id + "/cancel", benToken, 403},
    };
    // These run before Ben's own answer: the refused attempts must leave the alarm open for his
    // ack to succeed afterwards.
    for (const auto& r : refused) EXPECT_EQ(post(r.path, JsonObject{}, r.token).status, r.status) << r.what;

    const Answer acked = post("/api/alarms/" + id + "/ack", JsonObject{}, benToken);
    ASSERT_EQ(acked.status, 200) << acked.body;
    // Acks are keyed by user id, so the check needs Ben's id and not his login name.
    EXPECT_TRUE(acked.json.at("alarm").at("acks").as_object().contains(ben));

    const Answer listed = get("/api/alarms?dutyId=duty-run", olgaToken);
    ASSERT_EQ(listed.status, 200) << listed.body;
    // Reads the ack back through the sender's list, which shows it was kept and not merely echoed
    // to Ben. Element 0 is the right one because this test raises a single alarm.
    EXPECT_EQ(listed.json.at("alarms").as_array().at(0).at("acks").as_object().count(ben), 1u);
    addUser("zeno", "a fine password");
    EXPECT_EQ(get("/api/alarms?dutyId=duty-run", signIn("zeno", "a fine password")).status, 403)
        << "neither crew nor people manager";

    // A device starting afresh hears only of alarms still ringing for its user.
    const Answer fresh = get("/api/alarms/wait?after=0&timeout=0", benToken);
    // Ben has acknowledged by now, so the alarm no longer rings for him although it is not
    // cancelled yet. After the cancel below, an empty list would not show that the ack alone
    // suffices.
    EXPECT_TRUE(fresh.json.at("alarms").as_array().empty()) << fresh.body;

    const Answer stopped = post("/api/alarms/" + id + "/cancel", JsonObject{}, olgaToken);
    ASSERT_EQ(stopped.status, 200);
    EXPECT_TRUE(stopped.json.at("alarm").at("cancelledAt").is_string());
}

// Every alarm request the devices make, as they make it, answered by the server: a missing
// route (404 "Not found") or one for another method (405) fails here.
TEST_F(DevServerAlarms, EveryAlarmRequestOfTheDevicesIsAnswered)
{
    // A real alarm is needed, since ack on an unknown id answers 404 and would look like a missing
    // route.
    const Answer raised = raise("duty-run", olgaToken);
    ASSERT_EQ(raised.status, 200) << raised.body;
    const std::string id(raised.json.at("alarm").at("id").as_string());
    const std::string sound = "RIFF....WAVEfmt a company sound";
    struct Call {
        const char* method;
        std::string path;
        std::string token;
    };
    // The order counts: the wait comes before the ack and the cancel, and tone2 is uploaded,
    // fetched, deleted and fetched again, so its last GET covers the return to the built-in sound.
    const std::vector<Call> calls{
        {"GET", "/api/alarms?dutyId=duty-run", olgaToken},
        {"GET", "/api/alarms/wait?after=0&ringing=" + id + "&timeout=0", benToken},
        {"POST", "/api/alarms/" + id + "/ack", benToken},
        {"POST", "/api/alarms/" + id + "/cancel", olgaToken},
        {"GET", "/api/alarm-tones", benToken},
        {"GET", "/api/alarm-tones/tone1", benToken},
        {"GET", "/api/alarm-tones/tone4", benToken},
        {"PUT", "/api/alarm-tones/tone2?file=horn.wav", maraToken},
        {"GET", "/api/alarm-tones/tone2", benToken},
        {"DELETE", "/api/alarm-tones/tone2", maraToken},
        {"GET", "/api/alarm-tones/tone2", benToken},
    };
    for (const Call& call : calls) {
        httplib::Client c = client();
        const httplib::Headers h = headers(call.token);
        const std::string method = call.method;
        // Whatever is not GET, POST or PUT goes out as DELETE, so a further method in the table
        // needs its own branch here.
        const httplib::Result result = method == "GET"    ? c.Get(call.path, h)
                                       : method == "POST" ? c.Post(call.path, h, "{}", "application/json")
                                       : method == "PUT"  ? c.Put(call.path, h, sound, "application/octet-stream")
                                                          : c.Delete(call.path, h);
        // An empty result means no HTTP answer arrived at all; it must be ruled out before result
        // is dereferenced.
        ASSERT_TRUE(result) << method << " " << call.path;
        EXPECT_EQ(result->status, 200) << method << " " << call.path << ": " << result->body;
    }
}

// A tone the company did not replace is served as the built-in sound under the version the
// list names, so a device caches it once instead of asking again at every start.
TEST_F(DevServerAlarms, ABuiltInToneIsServedAsItsOwnSoundUnderTheListedVersion)
{
    const Answer list = get("/api/alarm-tones", benToken);
    ASSERT_EQ(list.status, 200);
    for (const Json& entry : list.json.at("tones").as_array()) {
        const JsonObject& tone = entry.as_object();
        const std::string id(tone.at("id").as_string());
        // Uses the client directly because version and extension travel in response headers.
        httplib::Client c = client();
        const httplib::Result file = c.Get("/api/alarm-tones/" + id, headers(benToken));
        ASSERT_TRUE(file);
        ASSERT_EQ(file->status, 200) << id;
        EXPECT_EQ(file->body, AlarmTones::wav(QString::fromStdString(id)).toStdString()) << id;
        // The list holds the version as JSON and the header as text, so it is serialised first: a
        // number 3 compares as "3".
        EXPECT_EQ(file->get_header_value("x-tone-version"), JsonText::serializeStd(tone.at("version"))) << id;
        EXPECT_EQ(file->get_header_value("x-tone-ext"), std::string(tone.at("ext").as_string())) << id;
    }
    EXPECT_EQ(get("/api/alarm-tones/tone9", benToken).status, 404) << "no such tone";
    // Asks for a tone that exists, so the missing token is the only ground for refusal.
    EXPECT_EQ(get("/api/alarm-tones/tone1", "").status, 401);
}

} // namespace
} // namespace DevServer::Testing
