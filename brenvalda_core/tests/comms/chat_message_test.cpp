/*
 * Checks how chat ids are built and taken apart, and how a stored chat message is read, shown as a
 * one-line preview and sorted. Messages go through the store of an EntityFixture and are wrapped
 * as ChatMessage, so the tests see the same loosely typed fields that a synced record may carry.
 * Malformed values are expected to fall back to a default and not to fail.
 */
#include "comms/comms.h"
#include "support/entity_fixture.h"

#include <gtest/gtest.h>

namespace {

// Stores the fields under the message's own record type and wraps the result. Reusing an id within
// one fixture would address the same record, so callers give each message its own.
ChatMessage chatMsg(EntityFixture& f, const QString& id, JsonObject fields)
{
    return ChatMessage(f.put(ChatMessage::recordType, id, fields));
}

} // namespace

TEST(ChatIdsTest, DirectAndNamedChatIds)
{
    // The two ids are sorted, so both persons arrive at the same chat id whoever starts the chat.
    EXPECT_EQ(ChatIds::direct("b", "a"), "dm:a|b");
    struct Case {
        const char* id;
        std::optional<std::pair<QString, QString>> people;
    };
    // Exactly two non-empty ids must follow the "dm:" prefix. Reading does not sort: "dm:b|a"
    // gives b, then a.
    const Case cases[] = {
        {"dm:a|b|c", std::nullopt},
        {"dm:|b", std::nullopt},
        {"dm:a", std::nullopt},
        {"dm:b|a", std::pair<QString, QString>("b", "a")},
        {"base:b|a", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ChatIds::directPeople(c.id), c.people) << c.id;

    // A bare prefix names no base. For alpine chats the rest is itself a full chat id, "region:1"
    // with its prefix.
    EXPECT_EQ(ChatIds::baseOf("base:"), std::nullopt);
    EXPECT_EQ(ChatIds::baseOf("base:b1"), "b1");
    EXPECT_EQ(ChatIds::alpineOf("alpine:"), std::nullopt);
    EXPECT_EQ(ChatIds::alpineOf("alpine:region:1"), "region:1");
    EXPECT_TRUE(ChatIds::isCompany("company:brenvalda"));
    // The company id is compared exactly, so one trailing blank already makes it another chat.
    EXPECT_FALSE(ChatIds::isCompany("company:brenvalda "));
    EXPECT_TRUE(ChatIds::isRegion("region:x"));
    EXPECT_EQ(ChatRead::joinKey(ChatIds::base("b1")), "j.base:b1");
}

TEST(ChatMessageTest, KindsAndFieldsReadWithDefaults)
{
    EntityFixture f;
    EXPECT_EQ(chatMsg(f, "m1", {{"text", "hi"}}).kind(), ChatKind::text);
    // Kinds are case-sensitive, and one that is not known reads as text.
    EXPECT_EQ(chatMsg(f, "m2", {{"kind", "Mission"}}).kind(), ChatKind::text);
    EXPECT_EQ(chatMsg(f, "m3", {{"kind", "call"}}).kind(), ChatKind::call);
    // One record with many odd values: a numeric chatId becomes text, and the number among the
    // recipients is dropped. The duty id inside takenBy wins over the outer "d0", while the
    // helicopter, absent from takenBy, falls back to the outer "h0".
    const ChatMessage m = chatMsg(f, "m4", {{"chatId", 42}, {"kind", "mission"}, {"closedAt", "not a time"},
                                            {"mission", {{"baseId", "b1"}}}, {"takenBy", {{"dutyId", "d1"}}},
                                            {"dutyId", "d0"}, {"helicopterId", "h0"},
                                            {"recipients", {"u1", 7, "u2", "u3"}}, {"read.u2", "2024-05-01T10:00:00Z"}});
    EXPECT_EQ(m.chatId(), "42");
    EXPECT_TRUE(m.isOpenMission()) << "an unreadable closedAt counts as open";
    EXPECT_EQ(m.dutyId(), "d1");
    EXPECT_EQ(m.helicopterId(), "h0");
    EXPECT_EQ(m.recipients(), (QStringList{"u1", "u2", "u3"}));
    EXPECT_EQ(m.readers(), QStringList{"u2"});
    EXPECT_EQ(m.call(), JsonObject());
}

TEST(ChatMessageTest, FormatDurationRoundsHalvesUpAndKeepsMinutesUnbounded)
{
    // Rounding is to whole seconds before the split: 59500 ms becomes 60 s and so 1:00, and
    // 3725000 ms is 3725 s, or 62 minutes and 5 seconds, with no hours part.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0:00"}, {1500, "0:02"}, {1499, "0:01"}, {59500, "1:00"}, {3725000, "62:05"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(ChatMessage::formatDuration(ms), text) << ms;
}

TEST(ChatMessageTest, PreviewOfEveryKind)
{
    EntityFixture f;
    f.put("base", "b1", {{"name", "Bari"}});
    struct Case {
        JsonObject fields;
        const char* preview;
    };
    // Removal is checked before the kind, so a deleted call or mission shows nothing of its
    // content. An unknown base just adds no name, but a baseId that is not text makes the whole
    // sheet unreadable and leaves only the prefix. Latitude 100 is out of range, which drops the
    // position together with its label. Durations may also be texts with a decimal comma.
    const Case cases[] = {
        {{{"kind", "call"}, {"call", {{"missed", true}}}}, "Missed call"},
        {{{"kind", "call"}, {"call", {{"missed", true}, {"video", true}}}}, "Missed video call"},
        {{{"kind", "call"}, {"call", {{"durationMs", 65000}}}}, "Call 1:05"},
        // A length no whole number holds reads as none.
        {{{"kind", "call"}, {"call", {{"durationMs", 1.3e51}}}}, "Call 0:00"},
        {{{"kind", "call"}, {"call", {{"durationMs", "65000,4"}}}}, "Call 1:05"},
        {{{"kind", "call"}, {"call", {{"video", true}}}}, "Video call 0:00"},
        {{{"kind", "call"}}, "Call 0:00"},
        {{{"kind", "call"}, {"_deleted", true}}, "Message removed"},
        {{{"kind", "mission"}, {"_deleted", true}, {"mission", {{"baseId", "b1"}}}}, "Message removed"},
        {{{"kind", "mission"}, {"mission", {{"baseId", "b1"}, {"type", "Cardiac"}, {"priority", "red"}, {"patients", 1}}}},
         "OC mission: Cardiac · Red · 1 patient Bari"},
        {{{"kind", "mission"}, {"mission", {{"baseId", "nobase"}}}}, "OC mission: Mission"},
        {{{"kind", "mission"}, {"mission", {{"baseId", 3}}}}, "OC mission:"},
        {{{"kind", "position"}, {"position", {{"lat", 1}, {"lon", 2}, {"label", "Hut"}}}}, "Position: Hut"},
        {{{"kind", "position"}, {"position", {{"lat", 100}, {"lon", 2}, {"label", "Hut"}}}}, "Position"},
        {{{"kind", "voice"}, {"voiceMs", "1500,4"}}, "Voice message 0:02"},
        {{{"kind", "image"}, {"text", "look"}}, "Photo: look"},
        {{{"kind", "image"}}, "Photo"},
        {{{"kind", "text"}}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new id for each case, p0, p1 and so on, keeps the fields of one case out of the next.
        const ChatMessage m = chatMsg(f, QString("p%1").arg(n++), c.fields);
        // The expected texts contain a middle dot outside ASCII, hence the explicit UTF-8
        // conversion.
        EXPECT_EQ(m.preview(f.store), QString::fromUtf8(c.preview)) << JsonText::serializeStd(c.fields);
    }
}

TEST(ChatMessageTest, ByTimeOrdersTimedFirstAndTiesById)
{
    EntityFixture f;
    // 12:00+02:00 is the same instant as 10:00Z, so y and z tie and their ids decide. The
    // unreadable time of c and the missing time of a count alike and go last, again by id.
    QList<ChatMessage> list{
        chatMsg(f, "z", {{"at", "2024-05-01T10:00:00Z"}}),
        chatMsg(f, "c", {{"at", "bad"}}),
        chatMsg(f, "y", {{"at", "2024-05-01T12:00:00+02:00"}}),
        chatMsg(f, "a", {}),
        chatMsg(f, "x", {{"at", "2024-05-01T09:00:00Z"}}),
    };
    std::sort(list.begin(), list.end(), ChatMessage::byTime);
    QStringList ids;
    for (const ChatMessage& m : list) ids.append(m.id());
    EXPECT_EQ(ids, (QStringList{"x", "y", "z", "a", "c"}));
}
