// Raising, answering and stopping crew alarms: only the captain of a duty that runs now (or a
// people manager) alerts its crew, the alarm goes to the crew on its card, only they answer it.
#include "server_fixture.h"

#include "util/dates.h"

#include <QDateTime>
#include <QTimeZone>

namespace DevServer::Testing {
namespace {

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
        addUser("mara", "a fine password", {}, {"management"});
        olgaToken = signIn("olga", "a fine password");
        benToken = signIn("ben", "a fine password");
        maraToken = signIn("mara", "a fine password");
        today = isoDate(toLocal(QDateTime::fromMSecsSinceEpoch(startMillis, Qt::UTC)).date()).toStdString();
        yesterday = isoDate(toLocal(QDateTime::fromMSecsSinceEpoch(startMillis, Qt::UTC)).date().addDays(-1)).toStdString();
        save("act-1", "activity", {{"name", "HEMS"}});
        duty("duty-run", today, "day", {{"crew.tcm", JsonObject{{"userId", std::string_view(ben)}}}});
    }

    void save(const std::string& id, const std::string& type, JsonObject values)
    {
        auto db = server->database().lock();
        JsonObject fields;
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
        for (auto& [key, value] : extra) fields[key] = value;
        save(id, "duty", std::move(fields));
    }

    Answer raise(const std::string& dutyId, const std::string& token, bool stealth = false)
    {
        JsonObject body{{"dutyId", std::string_view(dutyId)}, {"text", "Crew to the helicopter"}};
        if (stealth) body["stealth"] = true;
        return post("/api/alarms", body, token);
    }

    std::string olga, ben, olgaToken, benToken, maraToken, today, yesterday;
};

TEST_F(DevServerAlarms, AnAlarmForACrewNotOnDutyIsRefused)
{
    duty("duty-finished", today, "day",
         {{"crew.tcm", JsonObject{{"userId", std::string_view(ben)}}}, {"finishedAt", "2024-05-01T06:00:00.000Z"}});
    duty("duty-closed", today, "day", {{"crew.tcm", JsonObject{{"userId", std::string_view(ben)}}}, {"closedAt", "2024-05-01T06:00:00.000Z"}});
    duty("duty-yesterday", yesterday, "day", {{"crew.tcm", JsonObject{{"userId", std::string_view(ben)}}}});
    duty("duty-tonight", today, "night", {{"crew.tcm", JsonObject{{"userId", std::string_view(ben)}}}});
    duty("duty-alone", today, "day");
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
        EXPECT_EQ(answer.error(), c.error) << c.what;
    }
    EXPECT_TRUE(server->alarms().ofDuty("duty-finished").empty()) << "nothing was raised";

    // The running duty's captain and a people manager may.
    EXPECT_EQ(raise("duty-run", olgaToken).status, 200);
    EXPECT_EQ(raise("duty-run", maraToken, true).status, 200);
    EXPECT_EQ(raise("duty-run", olgaToken).status, 200);
}

TEST_F(DevServerAlarms, TheCrewAnswersAndTheSenderSeesItWhileStrangersCannot)
{
    const Answer raised = raise("duty-run", olgaToken);
    ASSERT_EQ(raised.status, 200) << raised.body;
    const JsonObject& alarm = raised.json.at("alarm").as_object();
    const std::string id(alarm.at("id").as_string());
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
    for (const auto& r : refused) EXPECT_EQ(post(r.path, JsonObject{}, r.token).status, r.status) << r.what;

    const Answer acked = post("/api/alarms/" + id + "/ack", JsonObject{}, benToken);
    ASSERT_EQ(acked.status, 200) << acked.body;
    EXPECT_TRUE(acked.json.at("alarm").at("acks").as_object().contains(ben));

    const Answer listed = get("/api/alarms?dutyId=duty-run", olgaToken);
    ASSERT_EQ(listed.status, 200) << listed.body;
    EXPECT_EQ(listed.json.at("alarms").as_array().at(0).at("acks").as_object().count(ben), 1u);
    addUser("zeno", "a fine password");
    EXPECT_EQ(get("/api/alarms?dutyId=duty-run", signIn("zeno", "a fine password")).status, 403)
        << "neither crew nor people manager";

    // A device starting afresh hears only of alarms still ringing for its user.
    const Answer fresh = get("/api/alarms/wait?after=0&timeout=0", benToken);
    EXPECT_TRUE(fresh.json.at("alarms").as_array().empty()) << fresh.body;

    const Answer stopped = post("/api/alarms/" + id + "/cancel", JsonObject{}, olgaToken);
    ASSERT_EQ(stopped.status, 200);
    EXPECT_TRUE(stopped.json.at("alarm").at("cancelledAt").is_string());
}

} // namespace
} // namespace DevServer::Testing
