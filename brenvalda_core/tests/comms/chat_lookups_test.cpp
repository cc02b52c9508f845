/*
 * Checks the chat list, its unread counts, the readers of a message and the mission lookups
 * against a small store with one base, one activity and a few people. The tests write records and
 * ask the lookups again after changes, so the answers must follow the store. Chats carry ids such
 * as base:b1 or dm:ann|me, and a chatRead record holds one user's marks per chat: c. for read up
 * to a time, h. for hidden up to a time. The expected lists fix the order as well as the content.
 */
#include "comms/comms_lookups.h"
#include "comms/mission_of_duty.h"
#include "model/packed_fields.h"
#include "support/duty_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct ChatListFixture : DutyFixture {
    QDateTime now = localTime(2024, 5, 2, 10);

    ChatListFixture()
    {
        put("base", "b1", {{"name", "Bari"}});
        put("activity", "a1", {{"baseId", "b1"}});
        person("me", {"pilot"});
        person("ann", {"nurse"}, {{"firstName", "Ann"}});
        // This seat makes me part of the crew of b1 on the day of now, so the base chat is listed
        // even with no messages, as "Base Bari=0".
        duty("d1", "a1", "2024-05-02", "day", {{"baseId", "b1"}, {"crew.commander", seat("me")}});
    }
    // Writes a message, or changes the given fields of one that exists. A null at leaves the field
    // out: a new message is then untimed, but an existing one keeps its time, which takes an
    // explicit null put on the record to clear.
    void msg(const QString& id, const char* chat, const char* from, const char* at, JsonObject more = {})
    {
        more["chatId"] = chat;
        more["from"] = from;
        if (at) more["at"] = at;
        put("chatMessage", id, more);
    }
    // Gives "title=unread" for each chat in the order listed, so one comparison covers names,
    // counts and order.
    QStringList titles(const std::optional<QString>& reader = std::nullopt)
    {
        QStringList out;
        for (const ChatInfo& c : CommsLookups::chatsOf(store, Person(*store.get("me")), now, reader))
            out.append(QString("%1=%2").arg(c.title).arg(c.unread));
        return out;
    }
};

} // namespace

TEST(ChatListTest, HidingReadingAndUnreadCounts)
{
    ChatListFixture f;
    f.msg("m1", "base:b1", "ann", "2024-05-02T07:00:00Z");
    f.msg("m2", "base:b1", "ann", "2024-05-02T08:00:00Z");
    f.msg("m3", "base:b1", "me", "2024-05-02T08:30:00Z");
    f.msg("m4", "base:b1", "ann", nullptr);
    // A removed message does not count as unread, yet it still keeps its direct chat in the list,
    // as "Ann ann=0".
    f.msg("m5", "dm:ann|me", "ann", "2024-05-02T06:00:00Z", {{"_deleted", true}});
    f.msg("m6", "dm:ghost|me", "ghost", "2024-05-02T05:00:00Z");
    f.msg("m7", "dm:ann|ghost", "ann", "2024-05-02T05:00:00Z");
    // The base chat's last message (m4) has no time, so it trails the timed direct chats.
    EXPECT_EQ(f.titles(), (QStringList{"Ann ann=0", "Former colleague=1", "Base Bari=3", "Brenvalda=0"}))
        << "no read record: everything from others is unread, a removed message never";

    // The hiding mark equals the time of m6, and a message at the mark counts as hidden. That
    // empties the chat with ghost, so it leaves the list.
    f.put("chatRead", "chatRead:me", {{"c.base:b1", "2024-05-02T07:00:00Z"}, {"h.dm:ghost|me", "2024-05-02T05:00:00Z"}});
    EXPECT_EQ(f.titles(), (QStringList{"Ann ann=0", "Base Bari=1", "Brenvalda=0"}))
        << "read at 07:00 counts only m2 (m4 has no time); the hidden direct chat leaves";

    // The mark at 09:00 lies after m1, m2 and m3, so only m4, which has no time to compare, is
    // left.
    f.put("chatRead", "chatRead:me", {{"h.base:b1", "2024-05-02T09:00:00Z"}});
    const QList<ChatMessage> left = CommsLookups::messagesOf(f.store, "base:b1", "me");
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.front().id(), "m4") << "an untimed message is never hidden";

    // Giving m4 the very time of the mark hides it as well; m8, one second later, is past the mark
    // and brings the chat back with one unread.
    f.msg("m4", "base:b1", "ann", "2024-05-02T09:00:00Z");
    EXPECT_FALSE(f.titles().join(",").contains("Base Bari")) << "hidden and empty leaves the list, even for its crew";
    f.msg("m8", "base:b1", "ann", "2024-05-02T09:00:01Z");
    EXPECT_TRUE(f.titles().join(",").contains("Base Bari=1"));
}

// The badge's count, taken from an index of the messages by chat and time, is the sum of the
// list's as messages come, move, change their time, sender or removal and as the marks move;
// times in other zones and with milliseconds compare as instants. Direct chats with someone who
// is no user of the store count as the list counts them.
TEST(ChatListTest, UnreadCountIsWhatTheListSums)
{
    ChatListFixture f;
    f.msg("m1", "base:b1", "ann", "2024-05-02T07:00:00Z");
    f.msg("m2", "base:b1", "ann", "2024-05-02T09:00:00.001+02:00");
    f.msg("m3", "base:b1", "me", "2024-05-02T08:30:00Z");
    f.msg("m4", "base:b1", "ann", nullptr);
    f.msg("m5", "dm:ann|me", "ann", "2024-05-02T06:00:00.250Z");
    f.msg("m6", "company:brenvalda", "ann", "2024-05-02T06:00:00Z");
    const Person me(*f.store.get("me"));
    // The steps run in order on one store, so each count builds on those before. With no marks m1,
    // m2, m4, m5 and m6 count, giving 5; m3 is my own. The mark 09:00+02:00 is 07:00Z: it covers
    // m1 and, like any read mark, the untimed m4, leaving 3. Hiding spares an untimed message, so
    // m1 still counts in the hidden company chat until a read mark, even an early one, brings the
    // count to 0.
    const struct {
        const char* what;
        std::function<void()> step;
        int unread;
    } steps[] = {
        {"no marks: all from others", [] {}, 5},
        {"read to the instant of m1", [&] { f.put("chatRead", "chatRead:me", {{"c.base:b1", "2024-05-02T09:00:00+02:00"}}); }, 3},
        {"read a millisecond before m2", [&] { f.put("chatRead", "chatRead:me", {{"c.base:b1", "2024-05-02T07:00:00.000Z"}}); }, 3},
        {"read to m2", [&] { f.put("chatRead", "chatRead:me", {{"c.base:b1", "2024-05-02T07:00:00.001Z"}}); }, 2},
        {"m1 moves after the mark", [&] { f.msg("m1", "base:b1", "ann", "2024-05-02T11:00:00Z"); }, 3},
        {"m1 turns out to be mine", [&] { f.msg("m1", "base:b1", "me", "2024-05-02T11:00:00Z"); }, 2},
        {"m1 moves to the company chat", [&] { f.msg("m1", "company:brenvalda", "ann", "2024-05-02T11:00:00Z"); }, 3},
        {"m1 loses its time", [&] { f.put("chatMessage", "m1", {{"at", nullptr}}); }, 3},
        {"m6 removed", [&] { f.put("chatMessage", "m6", {{"_deleted", true}}); }, 2},
        {"the direct chat hidden past m5", [&] { f.put("chatRead", "chatRead:me", {{"h.dm:ann|me", "2024-05-02T06:00:00.250Z"}}); }, 1},
        {"the company chat hidden", [&] { f.put("chatRead", "chatRead:me", {{"h.company:brenvalda", "2024-05-02T12:00:00Z"}}); }, 1},
        {"the company chat read after hiding", [&] { f.put("chatRead", "chatRead:me", {{"c.company:brenvalda", "2024-05-02T05:00:00Z"}}); }, 0},
        {"a new message in the direct chat", [&] { f.msg("m7", "dm:ann|me", "ann", "2024-05-02T12:00:00Z"); }, 1},
        {"a former colleague, no user of the store, writes", [&] { f.msg("m8", "dm:ghost|me", "ghost", "2024-05-02T12:00:00Z"); }, 2},
        {"a direct chat named the other way round", [&] { f.msg("m9", "dm:me|ann", "ann", "2024-05-02T12:00:00Z"); }, 3},
        {"both removed", [&] {
             f.put("chatMessage", "m8", {{"_deleted", true}});
             f.put("chatMessage", "m9", {{"_deleted", true}});
         }, 1},
        {"a note in the chat with myself", [&] { f.msg("m10", "dm:me|me", "me", "2024-05-02T12:00:00Z"); }, 1},
        {"ann's user removed", [&] { f.put("user", "ann", {{"_deleted", true}}); }, 1},
        {"ann writes again", [&] { f.msg("m11", "dm:ann|me", "ann", "2024-05-02T12:30:00Z"); }, 2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        int listed = 0;
        for (const ChatInfo& c : CommsLookups::chatsOf(f.store, me, f.now)) listed += c.unread;
        // This comparison alone would pass if both sides were wrong in the same way, so the count
        // worked out by hand is checked too.
        EXPECT_EQ(CommsLookups::unreadCount(f.store, me, f.now), listed);
        EXPECT_EQ(listed, s.unread);
    }
}

TEST(ChatListTest, UntimedRegionEntriesLeadAndOthersTrail)
{
    ChatListFixture f;
    f.put("region", "region:p", {{"name", "Puglia"}, {"baseIds", JsonArray{"b1"}}});
    f.roster("a1", "2024-05-02", "day", {"me"}, {{"baseId", "b1"}});
    f.msg("m1", "base:b1", "ann", "2024-05-02T07:00:00Z");
    f.msg("m2", "alpine:region:p", "ann", "2024-05-02T08:00:00Z");
    // The OC entry and the company chat both have no messages, yet the region's entry leads and
    // the company's trails. Between them the newest message decides: 08:00 before 07:00.
    EXPECT_EQ(f.titles(), (QStringList{"OC Puglia=0", "Alpine Puglia=1", "Base Bari=1", "Brenvalda=0"}));
}

TEST(ChatReadersTest, NeverTheSenderNorWhomItWasSentFor)
{
    ChatListFixture f;
    f.person("boss", {"secretary"});
    f.person("coc", {"coc"});
    f.msg("m1", "base:b1", "boss", "2024-05-02T07:00:00Z", {{"onBehalfOf", "coc"}});
    f.msg("dm", "dm:ann|coc", "ann", "2024-05-02T07:00:00Z");
    // All four users get marks for both chats that reach the messages, so whoever is missing from
    // the readers is left out by the rule and not for want of a mark.
    for (const char* user : {"boss", "coc", "me", "ann"})
        f.put("chatRead", QString("chatRead:") + user,
              {{"c.base:b1", user == QString("me") ? "2024-05-02T07:00:00Z" : "2024-05-02T08:00:00Z"},
               {"c.dm:ann|coc", "2024-05-02T07:30:00Z"}});
    // A read record with no user after the colon: its mark is late enough to cover m1, but it must
    // not add a third reader.
    f.put("chatRead", "chatRead:", {{"c.base:b1", "2024-05-02T08:00:00Z"}});
    const auto readers = CommsLookups::readersOf(f.store, ChatMessage(*f.store.get("m1")));
    ASSERT_EQ(readers.size(), 2);
    EXPECT_EQ(readers[0].second, "me") << "a read time equal to the message counts, earliest first";
    EXPECT_EQ(readers[1].second, "ann");
    // me has a mark for this chat too, but neither belongs to it nor manages, so it is not among
    // the readers; ann is the sender.
    QStringList dm;
    for (const auto& r : CommsLookups::readersOf(f.store, ChatMessage(*f.store.get("dm")))) dm.append(r.second);
    EXPECT_EQ(dm, (QStringList{"boss", "coc"})) << "a manager following an active centre user counts";
}

TEST(OpenMissionsTest, TheWindowAndClosedMissions)
{
    ChatListFixture f;
    const QDateTime now(QDate(2024, 5, 2), QTime(12, 0), Qt::UTC);
    const auto mission = [&](const char* id, const char* at, JsonObject more = {}) {
        more["kind"] = "mission";
        more["recipients"] = JsonArray{"me"};
        if (at) more["at"] = at;
        f.put("chatMessage", id, more);
    };
    // Exactly 24 hours before now is already too old for an open mission; 23 hours and 59 minutes
    // is not.
    mission("old", "2024-05-01T12:00:00Z");
    mission("fresh", "2024-05-01T12:01:00Z");
    mission("untimed", nullptr);
    mission("closed", "2024-05-02T11:00:00Z", {{"closedAt", "2024-05-02T11:30:00Z"}});
    mission("read", "2024-05-02T11:00:00Z", {{"read.me", "2024-05-02T11:05:00Z"}});
    QStringList open;
    for (const ChatMessage& m : OpenMissions::openMissions(f.store, now)) open.append(m.id());
    // The untimed mission leads, then newest first. Having been read does not close a mission.
    EXPECT_EQ(open, (QStringList{"untimed", "read", "fresh"}));
    QStringList unread;
    for (const ChatMessage& m : CommsLookups::unreadMissions(f.store, Person(*f.store.get("me")))) unread.append(m.id());
    // Unread missions have no age limit, so old is in. They run oldest first with the untimed one
    // last, the reverse of the open ones.
    EXPECT_EQ(unread, (QStringList{"old", "fresh", "untimed"}));
    EXPECT_EQ(CommsLookups::missions(f.store).size(), 5);
}

// Messages held packed, as a store loads them and a synchronisation brings them, are filed
// under the missions' indexes from the fields those read, without being unpacked: a message a
// lookup passes over stays packed.
TEST(OpenMissionsTest, PackedMessagesAreFiledFromTheFieldsRead)
{
    const QDateTime now(QDate(2024, 5, 2), QTime(12, 0), Qt::UTC);
    const auto filled = [](ChatListFixture& f) {
        const auto packed = [&](const char* id, JsonObject fields) {
            fields["kind"] = "mission";
            fields["recipients"] = JsonArray{"me", "ann"};
            fields["at"] = "2024-05-02T11:00:00Z";
            JsonObject stamped;
            // Each field is wrapped with its value under v and a stamp under t, the form
            // recordFromJson takes. The record goes straight into the store, not through the
            // fixture's put.
            for (const auto& [key, value] : fields) stamped[key] = JsonObject{{"v", value}, {"t", "00000lvmtqo00-00000-test"}};
            f.store.put(PackedFields::recordFromJson(JsonObject{{"id", id}, {"type", "chatMessage"}, {"f", stamped}}));
        };
        packed("open", {{"takenBy", JsonObject{{"userId", "me"}, {"dutyId", "d1"}}}});
        packed("readByMe", {{"read.me", "2024-05-02T11:05:00Z"}, {"dutyId", "d2"}});
        packed("closed", {{"closedAt", "2024-05-02T11:30:00Z"}, {"dutyId", "d3"}});
        packed("removed", {{"_deleted", true}});
        // Without this check the later ones would prove nothing: they only tell that a record is
        // still packed if it was so at the start.
        for (const char* id : {"open", "readByMe", "closed", "removed"}) EXPECT_TRUE(f.store.get(id)->fields().isPacked()) << id;
    };
    const auto stillPacked = [](const ChatListFixture& f, QStringList ids) {
        ids.removeIf([&](const QString& id) { return !f.store.get(id)->fields().isPacked(); });
        return ids;
    };
    {
        ChatListFixture f;
        filled(f);
        const auto unreadOf = [&](const char* person) {
            QStringList out;
            for (const ChatMessage& m : CommsLookups::unreadMissions(f.store, Person(*f.store.get(person)))) out.append(m.id());
            return out;
        };
        EXPECT_EQ(unreadOf("me"), QStringList{"open"});
        // Checked before the lookup for ann, since that one returns readByMe and so may read more
        // of it.
        EXPECT_EQ(stillPacked(f, {"readByMe", "closed", "removed"}), (QStringList{"readByMe", "closed", "removed"}));
        EXPECT_EQ(unreadOf("ann"), (QStringList{"open", "readByMe"})) << "read by another recipient only";
    }
    {
        // A fresh store, because the lookups above may have unpacked records and this block tests
        // another lookup.
        ChatListFixture f;
        filled(f);
        // open has no dutyId of its own; it is found through the one inside takenBy.
        const std::optional<ChatMessage> ofDuty = MissionOfDuty::currentMissionOf(f.store, "d1", now);
        EXPECT_EQ(ofDuty ? ofDuty->id() : QString(), "open") << "taken for the duty";
        EXPECT_EQ(stillPacked(f, {"readByMe", "closed", "removed"}), (QStringList{"readByMe", "closed", "removed"}));
        EXPECT_TRUE(MissionOfDuty::currentMissionOf(f.store, "d2", now)) << "by its own duty";
        EXPECT_FALSE(MissionOfDuty::currentMissionOf(f.store, "d3", now)) << "closed";
    }
}

TEST(ChatListTest, ListsFollowMessagesWhoseChatKindOrRecipientsChange)
{
    ChatListFixture f;
    f.msg("m1", "dm:ann|me", "ann", "2024-05-02T07:00:00Z");
    f.msg("m2", "dm:ann|me", "ann", "2024-05-02T07:30:00Z");
    EXPECT_EQ(f.titles(), (QStringList{"Ann ann=2", "Base Bari=0", "Brenvalda=0"}));
    // Only the chat id changes here; the sender and time stay, so m1 has to leave the direct
    // chat's count and join the base's: 2 and 0 become 1 and 1.
    f.put("chatMessage", "m1", {{"chatId", "base:b1"}});
    EXPECT_EQ(f.titles(), (QStringList{"Ann ann=1", "Base Bari=1", "Brenvalda=0"}));
    f.put("chatMessage", "m2", {{"chatId", "base:b1"}});
    EXPECT_EQ(f.titles(), (QStringList{"Base Bari=2", "Brenvalda=0"})) << "a direct chat without messages leaves";
    QStringList base;
    for (const ChatMessage& m : CommsLookups::messagesOf(f.store, "base:b1", "me")) base.append(m.id());
    EXPECT_EQ(base, (QStringList{"m1", "m2"}));

    // A message that becomes a mission, and one whose recipients change.
    const Person me(*f.store.get("me"));
    const auto ids = [](const QList<ChatMessage>& messages) {
        QStringList out;
        for (const ChatMessage& m : messages) out.append(m.id());
        return out;
    };
    f.put("chatMessage", "m3", {{"recipients", JsonArray{"me"}}, {"at", "2024-05-02T08:00:00Z"}});
    EXPECT_TRUE(CommsLookups::unreadMissions(f.store, me).isEmpty()) << "a text message is no mission";
    // The recipients from the put before stay in place, so the new kind alone must bring m3 into
    // both mission lists.
    f.put("chatMessage", "m3", {{"kind", "mission"}});
    EXPECT_EQ(ids(CommsLookups::unreadMissions(f.store, me)), QStringList{"m3"});
    EXPECT_EQ(ids(CommsLookups::missions(f.store)), QStringList{"m3"});
    f.put("chatMessage", "m3", {{"read.me", "2024-05-02T08:05:00Z"}});
    EXPECT_TRUE(CommsLookups::unreadMissions(f.store, me).isEmpty()) << "read";
    f.put("chatMessage", "m3", {{"read.me", nullptr}});
    EXPECT_EQ(ids(CommsLookups::unreadMissions(f.store, me)), QStringList{"m3"}) << "its read mark cleared";
    // The new list replaces the old one whole, so the mission is no longer unread for me although
    // no read mark was set.
    f.put("chatMessage", "m3", {{"recipients", JsonArray{"ann"}}});
    EXPECT_TRUE(CommsLookups::unreadMissions(f.store, me).isEmpty());
    f.put("chatMessage", "m3", {{"kind", "calling"}});
    EXPECT_TRUE(CommsLookups::missions(f.store).isEmpty()) << "an unknown kind reads as text";
}
