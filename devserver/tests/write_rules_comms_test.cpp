// Communication: messages in one's own name, regions from the server alone, pre-alerts from the
// centre of the base's region; a direct chat's messages reach its two people only.

#include "rule_store.h"

namespace DevServer::Testing {
namespace WriteRulesCommsTest {

// A test builds its own store, so what it adds later with put stays out of the other tests. The
// person "pia" is the user "u-pia" inside the records, while the case tables name her by the short
// form.
class CommsRulesStore : public RuleStore {
public:
    CommsRulesStore()
    {
        put("base", "b-1", {{"name", "North"}});
        put("base", "b-2", {{"name", "South"}});
        // The region lists b-1 alone, and b-2 belongs to no region until a test adds one. The
        // pre-alert rows lean on this: the centre of region:north gets through for b-1 and is
        // refused for b-2.
        put("region", "region:north", {{"name", "North"}, {"baseIds", JsonArray{"b-1"}}});
        person("pia", {"pilot"});
        person("otto", {"pilot"});
        person("olga", {"secretary"});
        person("cora", {"creator"});
        person("ocn", {"coc"}, {{"cocRegion", "region:north"}, {"active", true}});
        // A direct chat's id holds both user ids, here in alphabetical order. Otto is named
        // nowhere else in this message, so his right to read it can come from the chat id alone.
        put("chatMessage", "chatMessage:dm", {{"chatId", "dm:u-otto|u-pia"}, {"kind", "text"}, {"from", "u-pia"}, {"text", "See you at 8"}}, "u-pia");
        put("chatMessage", "chatMessage:centre", {{"chatId", "dm:u-ocn|u-pia"}, {"kind", "text"}, {"from", "u-ocn"}, {"text", "Call us"}}, "u-ocn");
        put("chatMessage", "chatMessage:base", {{"chatId", "base:b-1"}, {"kind", "text"}, {"from", "u-pia"}, {"text", "Hangar open"}}, "u-pia");
    }
};

// Role alone does not settle a write. Even the creator is refused on regions and manuals, while
// the secretary, as people manager, may pre-alert b-2 with no region of her own.
TEST(DevServerCommsWriteRules, RegionsArriveFromTheServerAndPreAlertsFromTheCentreOfTheBase)
{
    CommsRulesStore store;
    // A row holds the case's name, the person, the record's kind and id, the patch and the
    // expected refusal. Some rows are wrong in one point, so that the text shows which rule spoke:
    // chatMessage:9 goes to Pia's own chat and fails on "from", chatMessage:11 has the right
    // "from" and fails as a call. chatMessage:dm is already stored as a text; its two rows patch
    // "kind" and "call" separately, so both fields must be guarded on a change too.
    expectWriteCases(store, {
        {"a creator adds a region", "cora", "region", "region:all", {{"baseIds", JsonArray{"b-1", "b-2"}}},
         "only the server writes operation-centre regions"},
        {"a pilot widens his region", "pia", "region", "region:north", {{"baseIds", JsonArray{"b-1", "b-2"}}},
         "only the server writes operation-centre regions"},
        {"the centre pre-alerts a base of its region", "ocn", "preMission", "preMission:1",
         {{"title", "Hiker"}, {"baseId", "b-1"}, {"createdBy", "u-ocn"}}, ""},
        {"the centre pre-alerts a base of another region", "ocn", "preMission", "preMission:2", {{"title", "Hiker"}, {"baseId", "b-2"}},
         "you may not send pre-alerts to this base"},
        {"a pre-alert in another's name", "ocn", "preMission", "preMission:3", {{"baseId", "b-1"}, {"createdBy", "u-olga"}},
         "\"createdBy\" must name the signed-in user"},
        {"a pilot pre-alerts himself", "pia", "preMission", "preMission:4", {{"baseId", "b-1"}}, "only the operation centre may send pre-alerts"},
        {"a people manager pre-alerts any base", "olga", "preMission", "preMission:5", {{"baseId", "b-2"}}, ""},
        {"a message in another's name", "pia", "chatMessage", "chatMessage:9",
         {{"chatId", "dm:u-otto|u-pia"}, {"kind", "text"}, {"from", "u-otto"}, {"text", "Otto says"}}, "\"from\" must name the signed-in user"},
        {"a message into another's direct chat", "pia", "chatMessage", "chatMessage:10",
         {{"chatId", "dm:u-olga|u-otto"}, {"kind", "text"}, {"text", "hi"}}, "you may not write in this chat"},
        {"a call recorded by a device", "pia", "chatMessage", "chatMessage:11",
         {{"chatId", "dm:u-otto|u-pia"}, {"kind", "call"}, {"from", "u-pia"}, {"call", JsonObject{{"durationMs", 3600000}}}},
         "only the server records calls"},
        {"a text turned into a call", "pia", "chatMessage", "chatMessage:dm", {{"kind", "call"}}, "only the server records calls"},
        {"a call map on a text", "pia", "chatMessage", "chatMessage:dm", {{"call", JsonObject{{"missed", true}}}},
         "only the server records calls"},
        {"another's chat marks", "pia", "chatRead", "chatRead:u-otto", {{"r.base:b-1", "2024-05-01T07:00:00.000Z"}},
         "only the person themself may write their chat marks"},
        {"a notification in another's name", "pia", "notification", "notification:1", {{"userId", "u-otto"}, {"by", "u-olga"}},
         "\"by\" must name the signed-in user"},
        {"a pilot changes the frequencies", "pia", "frequency", "frequency:1", {{"mhz", 123.45}},
         "only people managers may change the company frequencies"},
        {"a people manager changes the frequencies", "olga", "frequency", "frequency:1", {{"mhz", 123.45}}, ""},
        {"a pilot runs the phone fallback", "pia", "ocFallback", "ocFallback:run:1", {{"startedBy", "u-pia"}},
         "only the operation centre may run the phone fallback"},
        {"a creator edits a manual record", "cora", "manual", "manual:om-a", {{"version", 3}},
         "manuals are changed only through the server's manual requests"},
    });
}

// The region does not open a base chat by itself: b-1 is in region:north, yet ocn is refused until
// a join exists. The test takes that join through three states, absent, running and ended.
TEST(DevServerCommsWriteRules, ARegionalCentreWritesToABaseChatOnceItJoinedIt)
{
    CommsRulesStore store;
    const auto message = [](const char* chatId, std::optional<QString> behalf = std::nullopt) {
        FieldChanges m{{"chatId", chatId}, {"kind", "text"}, {"text", "Crew, call us back"}};
        // Without a behalf the field stays absent instead of being stored empty, as in a message
        // people send for themselves.
        if (behalf) m.set(QStringLiteral("onBehalfOf"), *behalf);
        return m;
    };
    // The join runs until 20 hours after the moment the patches are judged at.
    const QString until = QStringLiteral("2024-05-02T03:30:00.000Z");
    // Joining is a write to the centre's chatRead record, with "j." plus the chat id as key and
    // the end of the join as value. Olga may set it for ocn, even for b-2, which ocn's region does
    // not list. Managing people does not replace the join, though: her message for the centre is
    // refused before it.
    expectWriteCases(store, {
        {"the centre before joining", "ocn", "chatMessage", "chatMessage:20", message("base:b-1"), "you may not write in this chat"},
        {"a manager for the centre before its join", "olga", "chatMessage", "chatMessage:21", message("base:b-2", "u-ocn"),
         "you may not write in this chat"},
        {"the centre joins", "ocn", "chatRead", "chatRead:u-ocn", {{"j.base:b-1", toJson(until)}}, ""},
        {"a manager joins for the centre", "olga", "chatRead", "chatRead:u-ocn", {{"j.base:b-2", toJson(until)}}, ""},
    });
    // The next table needs both joins in the store, so they are put there directly instead of
    // relying on the accepted rows above.
    store.put("chatRead", "chatRead:u-ocn", {{"j.base:b-1", toJson(until)}, {"j.base:b-2", toJson(until)}}, "u-ocn");
    // Olga's message rests on the join of u-ocn, whom onBehalfOf names; she has no chatRead record
    // of her own. Otto has no join, roster or home base at b-2, so he stays out.
    expectWriteCases(store, {
        {"the centre after joining", "ocn", "chatMessage", "chatMessage:22", message("base:b-1"), ""},
        {"a manager for the centre after its join", "olga", "chatMessage", "chatMessage:23", message("base:b-2", "u-ocn"), ""},
        {"a pilot of neither crew", "otto", "chatMessage", "chatMessage:24", message("base:b-2"), "you may not write in this chat"},
    });
    // The running join ended at 03:30 on 2 May, 20 hours after the judging moment, which is
    // therefore 07:30 on 1 May. This one ended at 07:00, half an hour too early: a mark that is
    // still stored but past its end must count as no join.
    store.put("chatRead", "chatRead:u-ocn", {{"j.base:b-1", "2024-05-01T07:00:00.000Z"}}, "u-ocn");
    expectWriteCases(store, {{"the centre once its join ended", "ocn", "chatMessage", "chatMessage:25", message("base:b-1"),
                              "you may not write in this chat"}});
}

// The operation centre's missions carry patient data: they reach the office, the centre of the
// mission's base, its sender and recipients, the crews of that base when it was sent and its
// station, nobody else.
TEST(DevServerCommsReadRules, AMissionReachesTheCrewsAndStaffOfItsBaseItsCentreAndTheOffice)
{
    CommsRulesStore store;
    // With a region of his own that lists b-2, ocs is refused for having the wrong region, not for
    // having none.
    store.put("region", "region:south", {{"name", "South"}, {"baseIds", JsonArray{"b-2"}}});
    // Nils has North as his home base but no roster entry; his refusal shows that the home base
    // alone does not open a mission.
    store.person("nils", {"pilot"}, {{"homeBaseId", "b-1"}});
    store.person("lena", {"pilot"}, {{"homeBaseId", "b-2"}});
    store.person("rosa", {"pilot"}, {{"homeBaseId", "b-2"}});
    // Oscar has both the home base and a place on the roster that day, so his refusal can only
    // come from his role.
    store.person("oscar", {"other"}, {{"homeBaseId", "b-1"}});
    store.person("nobody", {}, {{"homeBaseId", "b-1"}});
    store.person("desk", {"station"}, {{"stationBaseId", "b-1"}});
    store.person("ocs", {"coc"}, {{"cocRegion", "region:south"}, {"active", true}});
    store.person("vito", {"pilot"}, {{"homeBaseId", "b-1"}});
    store.person("jo", {"pilot"}, {{"homeBaseId", "b-2"}});
    store.person("ed", {"pilot"}, {{"homeBaseId", "b-2"}});
    store.person("kai", {"pilot"}, {{"homeBaseId", "b-2"}});
    store.person("tom", {"pilot"});
    // Rosa, of the lake, is on North's roster the day of the mission; Vito only a week later.
    store.put("roster", "roster:a-1:2024-05-01:day",
              {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"p.u-rosa", true}, {"p.u-oscar", true}});
    store.put("roster", "roster:a-1:2024-05-08:day",
              {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-05-08"}, {"shift", "day"}, {"p.u-vito", true}});
    // Tom is on a roster of no base; Jo had joined North's chat until the evening, Ed until before the mission.
    store.put("roster", "roster:a-9:2024-05-01:day", {{"activityId", "a-9"}, {"date", "2024-05-01"}, {"shift", "day"}, {"p.u-tom", true}});
    // The mission is sent at 07:00. Jo's join ends thirteen hours after that and lets him read it;
    // Ed's, on the next line, ended one hour before.
    store.put("chatRead", "chatRead:u-jo", {{"j.base:b-1", "2024-05-01T20:00:00.000Z"}}, "u-jo");
    store.put("chatRead", "chatRead:u-ed", {{"j.base:b-1", "2024-05-01T06:00:00.000Z"}}, "u-ed");
    // Kai flies a duty of the lake, which took the mission.
    store.put("duty", "d-9", {{"activityId", "a-2"}, {"baseId", "b-2"}, {"date", "2024-05-01"}, {"crew.commander", JsonObject{{"userId", "u-kai"}}}});
    const JsonObject sheet{{"baseId", "b-1"}, {"what", "Suspected femur fracture"}, {"phone", "+39 333 000"}};
    // With no baseId in the sheet, the chat is the one place left that can name the mission's
    // base.
    const JsonObject sheetOfNoBase{{"what", "Chest pain"}, {"phone", "+39 333 001"}};
    // Takes "more" by value and sets the common fields on that copy, so a call passes just what
    // differs. The time is a parameter because rosters and joins count by the mission's day and
    // hour.
    const auto mission = [&](const char* id, const char* chatId, const JsonObject& missionSheet, const char* at, FieldChanges more = {}) {
        more.set(QStringLiteral("chatId"), QString::fromLatin1(chatId));
        more.set(QStringLiteral("kind"), QStringLiteral("mission"));
        more.set(QStringLiteral("from"), QStringLiteral("u-ocn"));
        more.set(QStringLiteral("at"), QString::fromLatin1(at));
        more.set(QStringLiteral("mission"), Json(missionSheet));
        store.put("chatMessage", QString::fromLatin1(id), more, "u-ocn");
    };
    // Pia has no home base, roster or join here, so the recipients list is her one way in.
    mission("chatMessage:mission", "region:north", sheet, "2024-05-01T07:00:00.000Z", {{"recipients", JsonArray{"u-pia"}}});
    mission("chatMessage:lastWeek", "region:north", sheet, "2024-04-24T07:00:00.000Z");
    // Neither this mission nor Tom's roster names a base. Two missing bases must not count as the
    // same one, or Tom would read it.
    mission("chatMessage:noBase", "region:north", sheetOfNoBase, "2024-05-01T07:00:00.000Z");
    // The same sheet without a base, but the chat is base:b-1, which is enough for Rosa's roster
    // at b-1 to count.
    mission("chatMessage:inBaseChat", "base:b-1", sheetOfNoBase, "2024-05-01T07:00:00.000Z");
    // Kai's duty d-9 is at b-2, so takenBy is what opens this mission to him; he is refused
    // chatMessage:mission, which has the same sheet and time.
    mission("chatMessage:taken", "region:north", sheet, "2024-05-01T07:00:00.000Z",
            {{"takenBy", JsonObject{{"userId", "u-kai"}, {"dutyId", "d-9"}}}});
    // The last value of a row tells whether the person may read the message. The final row is the
    // counterpart to Lena's refusal: a plain text in the chat of b-1 reaches her, so the limit
    // hangs on the kind "mission" and not on the chat.
    expectReadCases(store, {
        {"the office", "olga", "chatMessage:mission", true},
        {"its sender", "ocn", "chatMessage:mission", true},
        {"its recipient", "pia", "chatMessage:mission", true},
        {"a pilot of another base on its roster that day", "rosa", "chatMessage:mission", true},
        {"a pilot whose home base it is, off that day", "nils", "chatMessage:mission", false},
        {"a pilot on its roster only a week later", "vito", "chatMessage:mission", false},
        {"the station login of its base", "desk", "chatMessage:mission", true},
        {"a pilot of another base", "lena", "chatMessage:mission", false},
        {"the centre of another region", "ocs", "chatMessage:mission", false},
        {"a person of role other on its roster that day", "oscar", "chatMessage:mission", false},
        {"a person without a role whose home base it is", "nobody", "chatMessage:mission", false},
        {"a pilot of another base who had joined its chat", "jo", "chatMessage:mission", true},
        {"a pilot whose join of its chat ended before it", "ed", "chatMessage:mission", false},
        {"a pilot on its roster that day, of a mission a week before", "rosa", "chatMessage:lastWeek", false},
        {"the crew of another base's duty that took it", "kai", "chatMessage:taken", true},
        {"a pilot of another base, of a mission it did not take", "kai", "chatMessage:mission", false},
        {"a pilot rostered at no base, of a mission naming none", "tom", "chatMessage:noBase", false},
        {"a pilot on the base's roster, of a mission in its chat naming no base", "rosa", "chatMessage:inBaseChat", true},
        {"a plain message of the base chat to a pilot of another base", "lena", "chatMessage:base", true},
    });
}

TEST(DevServerCommsReadRules, ADirectChatsMessagesReachItsTwoPeopleAndTheCentresManagers)
{
    const CommsRulesStore store;
    // Olga is the third person to both direct chats, yet reads just the one with ocn in it: her
    // right depends on a centre taking part. Otto reads the chat of b-1 with no roster or home
    // base there, so reading a base chat is wider than writing in one.
    expectReadCases(store, {
        {"its sender", "pia", "chatMessage:dm", true},
        {"the other person of the chat", "otto", "chatMessage:dm", true},
        {"a third person", "olga", "chatMessage:dm", false},
        {"a creator", "cora", "chatMessage:dm", false},
        {"a people manager following a centre's chat", "olga", "chatMessage:centre", true},
        {"a pilot outside that chat", "otto", "chatMessage:centre", false},
        {"a base chat's message", "otto", "chatMessage:base", true},
    });
}

} // namespace WriteRulesCommsTest
} // namespace DevServer::Testing
