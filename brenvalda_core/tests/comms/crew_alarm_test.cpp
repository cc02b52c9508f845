/*
 * Checks the crew alarm: how it is read from JSON and written back, whom it reaches, and who may
 * send, stop or see it. The JSON tests work on the alarm alone, from raw text; the rights tests
 * store duties and persons in an EntityFixture and ask CrewAlarmRules. Seats on the duty supply
 * the recipients, and the alarm then sorts them into those who answered, those who could not be
 * reached and those still awaited.
 */
#include "comms/alarm.h"
#include "support/entity_fixture.h"
#include "model/duty.h"
#include "model/person.h"

#include <gtest/gtest.h>

namespace {

Json parse(const char* text) { return JsonText::parse(std::string_view(text)); }

TEST(CrewAlarmJson, RejectsObjectsWithoutTextId)
{
    // An alarm is identified by its id, so one that is missing, empty or not a text makes the
    // whole alarm unreadable, as does anything that is not an object.
    for (const char* text : {R"({})", R"({"id":""})", R"({"id":5})", R"([1])", R"("x")"})
        EXPECT_FALSE(CrewAlarm::fromJson(parse(text))) << text;
}

TEST(CrewAlarmJson, ReadsAndWritesBack)
{
    // Mixes good and bad values: the number among the recipients and the numeric entry in acks are
    // dropped without costing the rest, and seq 7.9 is cut to 7.
    const auto a = CrewAlarm::fromJson(parse(
        R"({"id":"a1","seq":7.9,"dutyId":"d","byId":"u1","byName":"Ann","recipients":["u1",4,"u2","u3","u4"],)"
        R"("acks":{"u2":"t1","u9":3},"unreachable":{"u3":"t2"},"text":12})"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->seq, 7);
    EXPECT_EQ(a->text, "") << "a value of another kind reads as absent";
    EXPECT_EQ(a->recipients, QStringList({"u1", "u2", "u3", "u4"}));
    EXPECT_EQ(a->acks.size(), 1);
    // The crew is the recipients without the sender u1.
    EXPECT_EQ(a->crew(), QStringList({"u2", "u3", "u4"}));
    // Of the crew u2, u3 and u4, the first has answered and the second is marked unreachable,
    // which leaves only u4 waiting.
    EXPECT_EQ(a->waiting(), QStringList({"u4"}));
    EXPECT_TRUE(a->ackedBy("u2"));
    EXPECT_FALSE(a->ackedBy("u3")) << "unreachable is not an answer";
    EXPECT_FALSE(a->cancelled());
    EXPECT_FALSE(a->stealth);
    // Whatever reading dropped stays dropped: the cleaned alarm must come back equal to itself.
    EXPECT_EQ(CrewAlarm::fromJson(a->toJson()), a);
    // A sequence no 64-bit number holds is none.
    for (const char* seq : {"1.3e51", "-1.3e51", "18446744073709551615"})
        EXPECT_EQ(CrewAlarm::fromJson(parse((std::string(R"({"id":"a3","seq":)") + seq + "}").c_str()))->seq, 0) << seq;

    // Quiet only when "stealth" is exactly true.
    for (const char* stealth : {R"("true")", "false", "1", "null", R"({"on":true})"})
        EXPECT_FALSE(CrewAlarm::fromJson(parse((std::string(R"({"id":"a2","stealth":)") + stealth + "}").c_str()))->stealth) << stealth;
    const auto plain = CrewAlarm::fromJson(parse(R"({"id":"a2","stealth":"true"})"));
    const JsonObject o = plain->toJson();
    // These three members are written only when they say something. The other 11 are always there,
    // even when empty.
    EXPECT_FALSE(o.contains("unreachable") || o.contains("cancelledAt") || o.contains("stealth"));
    EXPECT_EQ(o.size(), 11u);
    EXPECT_EQ(CrewAlarm::fromJson(o), plain);

    // The presence of a cancelling time is what makes an alarm cancelled; there is no separate
    // flag.
    const auto stopped = CrewAlarm::fromJson(parse(R"({"id":"a3","cancelledAt":"2026-01-01T10:00:00Z","stealth":true})"));
    EXPECT_TRUE(stopped->cancelled());
    EXPECT_TRUE(stopped->stealth);
    EXPECT_EQ(stopped->toJson().at("stealth"), Json(true));

    // Members in their fixed order, the optional ones last.
    const auto full = CrewAlarm::fromJson(parse(
        R"({"stealth":true,"cancelledAt":"2026-01-01T10:00:00Z","unreachable":{"u3":"t2"},"acks":{},"recipients":[],)"
        R"("at":"2026-01-01T09:00:00Z","byName":"Ann","byId":"u1","text":"x","baseId":"b","activityId":"a",)"
        R"("dutyId":"d","seq":1,"id":"a4"})"));
    ASSERT_TRUE(full);
    QStringList keys;
    for (const auto& member : full->toJson()) keys.append(QString::fromUtf8(member.key().data(), static_cast<qsizetype>(member.key().size())));
    EXPECT_EQ(keys, (QStringList{"id", "seq", "dutyId", "activityId", "baseId", "text", "byId", "byName", "at", "recipients",
                                 "acks", "unreachable", "cancelledAt", "stealth"}));
}

TEST(CrewAlarmRecipients, DistinctSeatUsersWithoutSender)
{
    EntityFixture f;
    // u1 holds two seats and must be alerted once. The nurse's seat has a name but no user id, so
    // there is nobody to send to.
    const SyncRecord& r = f.put("duty", "d1",
                                {{"crew.commander", JsonObject{{"userId", "u1"}}},
                                 {"crew.copilot", JsonObject{{"userId", "u2"}}},
                                 {"crew.doctor", JsonObject{{"userId", "u1"}}},
                                 {"crew.nurse", JsonObject{{"name", "Guest"}}}});
    const Duty duty(r);
    EXPECT_EQ(CrewAlarmRules::recipients(duty), QStringList({"u1", "u2"}));
    // With a sender given, that user is left out, since he need not be alerted by his own alarm.
    EXPECT_EQ(CrewAlarmRules::recipients(duty, QStringLiteral("u1")), QStringList({"u2"}));
}

// The commander seat and the people managers alert the crew; its sender and the people
// managers stop an alarm.
TEST(CrewAlarmRules, WhoSendsStopsAndSees)
{
    EntityFixture f;
    const Duty duty(f.put("duty", "d1", {{"crew.commander", JsonObject{{"userId", "u-anna"}}}, {"crew.copilot", JsonObject{{"userId", "u-ben"}}}}));
    // Stores a user with roles and with extra rights in accessAdd, which is how a pilot here
    // becomes a people manager.
    const auto person = [&](const char* id, JsonArray roles, JsonArray rights = {}) {
        return Person(f.put("user", QString::fromLatin1(id), {{"roles", roles}, {"accessAdd", rights}}));
    };
    struct Case {
        const char* name;
        Person person;
        bool sends;
        bool stopsAnnas;
        bool sees;
    } cases[] = {
        {"the commander", person("u-anna", {"pilot"}), true, true, true},
        {"the co-pilot", person("u-ben", {"copilot"}), false, false, true},
        {"a people manager without a seat", person("u-olga", {"pilot"}, {"fn.managePeople"}), true, true, true},
        {"a pilot of another duty", person("u-carl", {"pilot"}), false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CrewAlarmRules::canSend(c.person, duty), c.sends) << c.name;
        // canStop is given the id of the alarm's sender and not the duty, so Anna passes as
        // sender, while Ben fails although he sits on the same duty.
        EXPECT_EQ(CrewAlarmRules::canStop(c.person, QStringLiteral("u-anna")), c.stopsAnnas) << c.name;
        // Any seat on the duty is enough to see the alarm, but sending takes the commander's seat
        // or the manager's right.
        EXPECT_EQ(CrewAlarmRules::canSee(c.person, duty), c.sees) << c.name;
    }
}

} // namespace
