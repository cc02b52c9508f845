/*
 * Checks how a call's JSON is read and what follows from it for one user: whether the call is
 * offered, whether it is joined as a listener only, and whether the user may talk. Calls are
 * written as JSON literals and go through callInfoOf, so the rule tests also rest on the reading
 * that the first test pins.
 */
#include "comms/call_info.h"

#include <gtest/gtest.h>

namespace {

CallInfo callInfoOf(std::string_view json) { return CallInfo(JsonText::parse(json).as_object()); }

TEST(CallInfo, ReadsWrongShapesAsAbsent)
{
    const CallInfo call = callInfoOf(R"({"id": 7, "video": "true", "baseId": null, "speaker": 3, "answeredAt": null,
        "endedAt": "2024-05-01T08:00:00Z",
        "members": [{"device": "d1", "userId": "u1", "listen": true}, "d2", {"device": "d3"},
                    {"device": "d4", "userId": "u4", "listen": "yes"}, {"device": "d1", "userId": "u9"}],
        "ring": ["u2", 5, null, "u3"], "declined": "u2"})");
    EXPECT_EQ(call.id(), "");
    EXPECT_FALSE(call.video()) << "only the boolean true";
    EXPECT_FALSE(call.isBaseCall());
    EXPECT_FALSE(call.speaker());
    EXPECT_FALSE(call.answered());
    EXPECT_TRUE(call.ended());
    // The later d1 entry replaces the user, u1 by u9, but stays ahead of d4. The bare text d2 and
    // the d3 entry without a userId give nothing.
    const QList<QPair<QString, QString>> members{{"d1", "u9"}, {"d4", "u4"}};
    EXPECT_EQ(call.members(), members) << "entries without both texts skipped; a repeated device keeps its place";
    // Listeners are gathered entry by entry, so u1 stays one though d1 now belongs to u9; the text
    // "yes" is not the boolean true, so u4 is none.
    EXPECT_EQ(call.listeners(), QSet<QString>{"u1"});
    EXPECT_EQ(call.ring(), QStringList({"u2", "u3"}));
    EXPECT_TRUE(call.invited().isEmpty());
    EXPECT_TRUE(call.declined().isEmpty());
    EXPECT_TRUE(CallInfo().members().isEmpty());
}

TEST(CallRules, OffersTheFirstCallThatRingsOrInvitesTheUser)
{
    // The order matters: the first call that fits wins, so invitedBase is found before rings.
    const QList<CallInfo> calls{
        callInfoOf(R"({"id": "own", "by": "me", "ring": ["me"]})"),
        callInfoOf(R"({"id": "declined", "by": "a", "ring": ["me"], "declined": ["me"]})"),
        callInfoOf(R"({"id": "joined", "by": "a", "ring": ["me"], "members": [{"device": "other", "userId": "me"}]})"),
        callInfoOf(R"({"id": "invitedChat", "by": "a", "invited": ["me"]})"),
        callInfoOf(R"({"id": "invitedBase", "by": "a", "baseId": "b1", "invited": ["me"]})"),
        callInfoOf(R"({"id": "rings", "by": "a", "ring": ["me"]})"),
    };
    const CallInfo* offered = CallRules::incoming(calls, QString("me"), false);
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->id(), "invitedBase") << "own, declined, joined elsewhere and chat invitations are passed over";
    EXPECT_FALSE(CallRules::incoming(calls, QString("me"), true)) << "never while in a call";
    EXPECT_FALSE(CallRules::incoming(calls, std::nullopt, false));
    // The first four calls alone offer nothing, so each of them is passed over for its own sake
    // and not because a better one follows.
    EXPECT_FALSE(CallRules::incoming(calls.mid(0, 4), QString("me"), false));
}

TEST(CallRules, ListenOnlyAndMayTalk)
{
    struct Case {
        const char* call;
        const char* user;
        bool listenOnly;
        bool mayTalk;
    };
    // In a base call not yet answered, a rung user is no mere listener; answeredAt or a plain
    // invitation makes one. Another speaker silences the user, unless the user started the call.
    const Case cases[] = {
        {R"({"by": "a", "ring": ["me"]})", "me", false, true},
        {R"({"by": "a", "baseId": "b", "ring": ["me"]})", "me", false, true},
        {R"({"by": "a", "baseId": "b", "ring": ["me"], "answeredAt": "t"})", "me", true, true},
        {R"({"by": "a", "baseId": "b", "invited": ["me"]})", "me", true, true},
        {R"({"by": "a", "baseId": "b", "ring": ["me"], "speaker": "c"})", "me", false, false},
        {R"({"by": "me", "baseId": "b", "speaker": "c"})", "me", true, true},
        {R"({"by": "a", "baseId": "b", "speaker": "me"})", "me", true, true},
    };
    for (const Case& c : cases) {
        const CallInfo call = callInfoOf(c.call);
        EXPECT_EQ(CallRules::listenOnly(call, QString(c.user)), c.listenOnly) << c.call;
        EXPECT_EQ(CallRules::mayTalk(call, false, QString(c.user)), c.mayTalk) << c.call;
        EXPECT_FALSE(CallRules::mayTalk(call, true, QString(c.user))) << "a listener never talks: " << c.call;
    }
    EXPECT_FALSE(CallRules::mayTalk(std::nullopt, false, QString("me")));
}

} // namespace
