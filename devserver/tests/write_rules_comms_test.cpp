// Communication: messages in one's own name, regions from the server alone, pre-alerts from the
// centre of the base's region; a direct chat's messages reach its two people only.

#include "rule_store.h"

namespace DevServer::Testing {
namespace WriteRulesCommsTest {

class CommsRulesStore : public RuleStore {
public:
    CommsRulesStore()
    {
        put("base", "b-1", {{"name", "North"}});
        put("base", "b-2", {{"name", "South"}});
        put("region", "region:north", {{"name", "North"}, {"baseIds", JsonArray{"b-1"}}});
        person("pia", {"pilot"});
        person("otto", {"pilot"});
        person("olga", {"secretary"});
        person("cora", {"creator"});
        person("ocn", {"coc"}, {{"cocRegion", "region:north"}, {"active", true}});
        put("chatMessage", "chatMessage:dm", {{"chatId", "dm:u-otto|u-pia"}, {"kind", "text"}, {"from", "u-pia"}, {"text", "See you at 8"}}, "u-pia");
        put("chatMessage", "chatMessage:centre", {{"chatId", "dm:u-ocn|u-pia"}, {"kind", "text"}, {"from", "u-ocn"}, {"text", "Call us"}}, "u-ocn");
        put("chatMessage", "chatMessage:base", {{"chatId", "base:b-1"}, {"kind", "text"}, {"from", "u-pia"}, {"text", "Hangar open"}}, "u-pia");
    }
};

TEST(DevServerCommsWriteRules, RegionsArriveFromTheServerAndPreAlertsFromTheCentreOfTheBase)
{
    CommsRulesStore store;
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

TEST(DevServerCommsWriteRules, ARegionalCentreWritesToABaseChatOnceItJoinedIt)
{
    CommsRulesStore store;
    const auto message = [](const char* chatId, std::optional<QString> behalf = std::nullopt) {
        FieldChanges m{{"chatId", chatId}, {"kind", "text"}, {"text", "Crew, call us back"}};
        if (behalf) m.set(QStringLiteral("onBehalfOf"), *behalf);
        return m;
    };
    // The join runs until 20 hours after the moment the patches are judged at.
    const QString until = QStringLiteral("2024-05-02T03:30:00.000Z");
    expectWriteCases(store, {
        {"the centre before joining", "ocn", "chatMessage", "chatMessage:20", message("base:b-1"), "you may not write in this chat"},
        {"a manager for the centre before its join", "olga", "chatMessage", "chatMessage:21", message("base:b-2", "u-ocn"),
         "you may not write in this chat"},
        {"the centre joins", "ocn", "chatRead", "chatRead:u-ocn", {{"j.base:b-1", toJson(until)}}, ""},
        {"a manager joins for the centre", "olga", "chatRead", "chatRead:u-ocn", {{"j.base:b-2", toJson(until)}}, ""},
    });
    store.put("chatRead", "chatRead:u-ocn", {{"j.base:b-1", toJson(until)}, {"j.base:b-2", toJson(until)}}, "u-ocn");
    expectWriteCases(store, {
        {"the centre after joining", "ocn", "chatMessage", "chatMessage:22", message("base:b-1"), ""},
        {"a manager for the centre after its join", "olga", "chatMessage", "chatMessage:23", message("base:b-2", "u-ocn"), ""},
        {"a pilot of neither crew", "otto", "chatMessage", "chatMessage:24", message("base:b-2"), "you may not write in this chat"},
    });
    store.put("chatRead", "chatRead:u-ocn", {{"j.base:b-1", "2024-05-01T07:00:00.000Z"}}, "u-ocn");
    expectWriteCases(store, {{"the centre once its join ended", "ocn", "chatMessage", "chatMessage:25", message("base:b-1"),
                              "you may not write in this chat"}});
}

TEST(DevServerCommsReadRules, ADirectChatsMessagesReachItsTwoPeopleAndTheCentresManagers)
{
    const CommsRulesStore store;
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
