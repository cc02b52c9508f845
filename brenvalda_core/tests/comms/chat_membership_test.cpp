/*
 * Runs the chat and mission rights rules against a small in-memory cast of bases, regions,
 * persons, duties and rosters, and compares their answers with tables of expected results. Each
 * test builds a fresh fixture, adds the records its case needs, reads persons back from the store
 * and hands them to CommsRules or CommsLookups together with that store. Rules that depend on time
 * get the moment as an argument, so the results follow the fixture's dates and not the clock of
 * the machine. Records therefore have to be put into the store before the rule that reads them is
 * called.
 */
#include "comms/coc_person.h"
#include "comms/comms_lookups.h"
#include "comms/comms_rules.h"
#include "model/base.h"
#include "support/duty_fixture.h"

#include <gtest/gtest.h>

namespace {

// Two bases of one region, a crew on duty at b1, a people manager, centre users of the region
// and of all regions, and a crew member rostered tomorrow at b2.
struct ChatMembershipFixture : DutyFixture {
    // Ten in the morning local time lies inside the day shift of duty d1 and one day before the
    // roster of "later". Moving it changes who counts as on duty in most tests below.
    QDateTime now = localTime(2024, 5, 2, 10);

    ChatMembershipFixture()
    {
        // The blanks around the name matter: italianRegionOf must still read this base as
        // "puglia", which works only if the name is trimmed before it is looked up.
        put("base", "b1", {{"name", " Bari "}});
        put("base", "b2", {{"name", "Lecce"}});
        // No region lists b3, so it serves as the base outside every region, for which no centre
        // is responsible by region.
        put("base", "b3", {{"name", "Trento"}});
        put("region", "region:p", {{"name", "Puglia"}, {"baseIds", JsonArray{"b1", "b2"}}});
        person("crew", {"pilot"});
        person("nurse", {"nurse"});
        person("later", {"pilot"});
        person("boss", {"secretary"});
        // Has the manager's role but is inactive, so each refusal for this person shows that the
        // role alone gives no rights.
        person("oldboss", {"secretary"}, {{"active", false}});
        person("coc", {"coc"}, {{"cocRegion", "region:p"}});
        person("cocall", {"coc"}, {{"cocRegion", "all"}});
        person("outsider", {"pilot"});
        put("activity", "a1", {{"baseId", "b1"}});
        put("activity", "a2", {{"baseId", "b2"}});
        // The two crew members hold seats on the duty but stand in no roster, which separates
        // rights that come from a seat from those that come from a roster.
        duty("d1", "a1", "2024-05-02", "day",
             {{"baseId", "b1"}, {"helicopterId", "h1"}, {"crew.commander", seat("crew")}, {"crew.nurse", seat("nurse")}});
        // Dated the day after now: this person gains chat membership from a coming roster, yet has
        // no active duty at the tested moment.
        roster("a2", "2024-05-03", "day", {"later"}, {{"baseId", "b2"}});
    }
    Person who(const char* id) const { return Person(*store.get(id)); }
    // Stores a mission message in the chat of region:p. Kind and chatId are overwritten whatever
    // the caller passes, while the mission object is filled in with base b1 only when the caller
    // gives none.
    ChatMessage mission(const char* id, JsonObject more)
    {
        more["kind"] = "mission";
        more["chatId"] = "region:p";
        if (!more.contains("mission")) more["mission"] = JsonObject{{"baseId", "b1"}};
        return ChatMessage(put("chatMessage", id, more));
    }
};

} // namespace

TEST(ChatMembershipTest, WhoBelongsToWhichChat)
{
    ChatMembershipFixture f;
    struct Case {
        const char* person;
        const char* chat;
        bool member;
    };
    // A seat on a running duty opens the base chat but not the region chat; a roster for the next
    // day opens the base, region and alpine chats. A regional centre belongs to its region's chats
    // but not to the chat of a base in it, whereas the centre for all regions and the manager
    // reach even b3. An unknown base or region has no members, not even a manager, and a direct
    // chat admits only the ids written in it.
    const Case cases[] = {
        {"crew", "base:b1", true},       {"crew", "base:b2", false},     {"crew", "region:p", false} /* on duty but not rostered */,
        {"later", "region:p", true},     {"later", "alpine:region:p", true},
        {"later", "base:b2", true},      {"outsider", "region:p", false}, {"outsider", "company:brenvalda", true},
        {"coc", "region:p", true},       {"coc", "alpine:region:p", true}, {"coc", "base:b1", false},
        {"cocall", "base:b3", true},     {"cocall", "region:p", true},   {"boss", "base:b3", true},
        {"oldboss", "base:b1", false},   {"oldboss", "region:p", false}, {"boss", "base:nobase", false},
        {"crew", "dm:crew|x", true},     {"boss", "dm:crew|x", false},   {"crew", "region:none", false},
        {"crew", "other:1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommsRules::isMember(c.chat, f.who(c.person), f.store, f.now), c.member) << c.person << " in " << c.chat;
}

TEST(ChatMembershipTest, JoiningABaseChatRunsUntilItsEnd)
{
    ChatMembershipFixture f;
    // Joining is a field on the person's own chatRead record: the key is "j." plus the chat id,
    // the value is the moment the join ends.
    f.put("chatRead", "chatRead:outsider", {{"j.base:b3", "2024-05-02T12:00:00Z"}});
    const QDateTime end = QDateTime(QDate(2024, 5, 2), QTime(12, 0), Qt::UTC);
    // The end is exclusive: at 11:59:59Z the person is still in the base, at 12:00:00Z no longer.
    EXPECT_TRUE(CommsRules::inBase(f.who("outsider"), "b3", f.store, end.addSecs(-1)));
    EXPECT_FALSE(CommsRules::inBase(f.who("outsider"), "b3", f.store, end));
    EXPECT_TRUE(CommsRules::listsBase(f.who("outsider"), "b3", f.store, end.addSecs(-1)));
    EXPECT_FALSE(CommsRules::listsBase(f.who("boss"), "b3", f.store, f.now)) << "a manager lists only bases he crews or joined";
}

TEST(ChatMembershipTest, ARegionalCentreThatJoinedABaseChatWritesThereAndListsItUntilTheJoinEnds)
{
    ChatMembershipFixture f;
    const QDateTime end = QDateTime(QDate(2024, 5, 2), QTime(12, 0), Qt::UTC);
    // Checked before the join is stored: b3 lies outside this centre's region, so the rights found
    // below can come only from the join.
    ASSERT_FALSE(CommsRules::canWrite("base:b3", f.who("coc"), f.store, f.now));
    f.put("chatRead", "chatRead:coc", {{"j.base:b3", "2024-05-02T12:00:00Z"}});
    const Person coc = f.who("coc");
    const Person boss = f.who("boss");
    const struct {
        const char* when;
        QDateTime at;
        bool member;
    } cases[] = {{"during the join", end.addSecs(-1), true}, {"when it ends", end, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(CommsRules::isMember("base:b3", coc, f.store, c.at), c.member) << c.when;
        EXPECT_EQ(CommsRules::canWrite("base:b3", coc, f.store, c.at), c.member) << c.when;
        // The last argument is the person the manager acts for. The manager is a member of base:b3
        // in his own right, so the refusal at the end of the join proves that the centre's
        // membership decides.
        EXPECT_EQ(CommsRules::canWrite("base:b3", boss, f.store, c.at, coc), c.member) << "a manager acting for it, " << c.when;
        EXPECT_EQ(CommsRules::listsBase(coc, "b3", f.store, c.at), c.member) << c.when;
        bool listed = false;
        // The chat list has to agree with listsBase at both moments, or a chat could be open but
        // not shown, or shown after the join has ended.
        for (const ChatInfo& chat : CommsLookups::chatsOf(f.store, coc, c.at))
            if (chat.chatId == "base:b3") listed = true;
        EXPECT_EQ(listed, c.member) << "in the chat list " << c.when;
    }
    // Base b1 belongs to this centre's own region, and still neither that nor the join of b3 makes
    // it a member there.
    EXPECT_FALSE(CommsRules::isMember("base:b1", coc, f.store, f.now)) << "only the joined base";
}

TEST(ChatMembershipTest, WritingRights)
{
    ChatMembershipFixture f;
    // Belonging to the company chat is not enough to write in it: that takes an active people
    // manager who speaks for himself, so the same manager is refused once he acts for a centre.
    EXPECT_TRUE(CommsRules::canWrite("company:brenvalda", f.who("boss"), f.store, f.now));
    EXPECT_FALSE(CommsRules::canWrite("company:brenvalda", f.who("oldboss"), f.store, f.now));
    EXPECT_FALSE(CommsRules::canWrite("company:brenvalda", f.who("crew"), f.store, f.now));
    EXPECT_FALSE(CommsRules::canWrite("company:brenvalda", f.who("boss"), f.store, f.now, f.who("coc")));
    EXPECT_TRUE(CommsRules::canWrite("region:p", f.who("boss"), f.store, f.now, f.who("coc")));
    EXPECT_FALSE(CommsRules::canWrite("base:b1", f.who("boss"), f.store, f.now, f.who("coc")))
        << "membership is judged for the centre user";
    // The centre itself is a member of this chat, but a crew member may not act for it, so both
    // the writer and the person written for are checked.
    EXPECT_FALSE(CommsRules::canWrite("region:p", f.who("crew"), f.store, f.now, f.who("coc")));
}

TEST(ChatMembershipTest, CrewOnDutyFallsBackToTheRunningRosters)
{
    ChatMembershipFixture f;
    // Duty d1 has filled seats, so the crew comes from them, commander before nurse.
    EXPECT_EQ(CommsRules::crewOnDuty("b1", f.store, f.now), (QStringList{"crew", "nurse"}));
    // A duty without a single seat filled, which makes crewOnDuty turn to the roster of the same
    // activity, day and shift.
    f.duty("d2", "a2", "2024-05-02", "day", {{"baseId", "b2"}});
    // "ghost" has no person record and "oldboss" is inactive. Both are dropped, and the remaining
    // two keep the order of the roster.
    f.roster("a2", "2024-05-02", "day", {"later", "ghost", "oldboss", "outsider"}, {{"baseId", "b2"}});
    EXPECT_EQ(CommsRules::crewOnDuty("b2", f.store, f.now), (QStringList{"later", "outsider"}));
    EXPECT_EQ(CommsRules::crewOnDuty("b3", f.store, f.now), QStringList());
}

TEST(MissionRightsTest, EditTakeCloseReopen)
{
    ChatMembershipFixture f;
    const auto m = [&](const char* id, JsonObject more) { return f.mission(id, std::move(more)); };
    const ChatMessage open = m("m-open", {{"from", "coc"}, {"recipients", JsonArray{"crew", "nurse"}}});
    // Passing its own mission object keeps the helper from filling in b1, so this mission has no
    // base and no region can be derived for it.
    const ChatMessage noBase = m("m-nobase", {{"from", "cocall"}, {"mission", JsonObject{{"type", "x"}}}});
    const ChatMessage taken = m("m-taken", {{"from", "coc"}, {"takenBy", JsonObject{{"userId", "later"}}}});
    // Taken through duty d1 and already closed: the duty id is what later lets the rest of that
    // crew reopen it.
    const ChatMessage byDuty = m("m-duty", {{"from", "coc"}, {"takenBy", JsonObject{{"userId", "crew"}, {"dutyId", "d1"}}},
                                            {"closedAt", "2024-05-02T09:00:00Z"}});
    const ChatMessage closedNoDuty =
        m("m-closed", {{"from", "coc"}, {"takenBy", JsonObject{{"userId", "later"}}}, {"closedAt", "2024-05-02T09:00:00Z"}});

    EXPECT_TRUE(CommsRules::canEditMission(f.who("coc"), open, f.store));
    // This centre did not send the mission. It may edit because its area takes in the region of
    // b1.
    EXPECT_TRUE(CommsRules::canEditMission(f.who("cocall"), open, f.store));
    EXPECT_FALSE(CommsRules::canEditMission(f.who("crew"), open, f.store));
    EXPECT_FALSE(CommsRules::canEditMission(f.who("coc"), noBase, f.store)) << "no base: the centre check fails";
    EXPECT_TRUE(CommsRules::canEditMission(f.who("cocall"), noBase, f.store)) << "its sender";
    EXPECT_FALSE(CommsRules::canEditMission(f.who("coc"), byDuty, f.store)) << "closed";

    EXPECT_TRUE(CommsRules::canTake(f.who("crew"), open, f.store, f.now)) << "active duty with a helicopter";
    // Rostered only for the next day, so there is no active duty to take the mission with at this
    // moment.
    EXPECT_FALSE(CommsRules::canTake(f.who("later"), open, f.store, f.now));
    // The manager has no seat on a duty and may take the mission all the same.
    EXPECT_TRUE(CommsRules::canTake(f.who("boss"), open, f.store, f.now));

    EXPECT_TRUE(CommsRules::canClose(f.who("nurse"), open, f.store)) << "a recipient of an untaken mission";
    EXPECT_FALSE(CommsRules::canClose(f.who("nurse"), taken, f.store)) << "once taken, only the taker's side";
    EXPECT_TRUE(CommsRules::canClose(f.who("later"), taken, f.store));
    // Neither a recipient nor the taker, and without a centre's or manager's role, so nothing
    // gives the right to close.
    EXPECT_FALSE(CommsRules::canClose(f.who("outsider"), open, f.store));

    EXPECT_TRUE(CommsRules::canReopen(f.who("nurse"), byDuty, f.store)) << "crew of the taking duty";
    EXPECT_FALSE(CommsRules::canReopen(f.who("later"), closedNoDuty, f.store)) << "a taker without a duty";
    // The centre can reopen even where the taker left no duty behind, so such a mission does not
    // stay closed for good.
    EXPECT_TRUE(CommsRules::canReopen(f.who("coc"), closedNoDuty, f.store));
    EXPECT_FALSE(CommsRules::canReopen(f.who("coc"), open, f.store)) << "not closed";
}

TEST(MissionRightsTest, TheSenderIsTheStampAuthorNotTheWrittenName)
{
    ChatMembershipFixture f;
    // The author has to be set before the put, because the stamp is made when the record is
    // written. It is cleared afterwards so that it does not carry over to later writes.
    f.store.setAuthor(QStringLiteral("outsider"));
    // The from field claims "crew" while the stamp says "outsider"; the base is b3, so no regional
    // centre gets a right through it.
    f.put("chatMessage", "m-forged", {{"kind", "mission"}, {"from", "crew"}, {"mission", {{"baseId", "b3"}}}});
    f.store.setAuthor(std::nullopt);
    const ChatMessage forged(*f.store.get("m-forged"));
    EXPECT_EQ(CommsRules::senderOf(forged), "outsider");
    EXPECT_FALSE(CommsRules::canEditMission(f.who("crew"), forged, f.store));
    EXPECT_TRUE(CommsRules::canEditMission(f.who("outsider"), forged, f.store));
    // Changing or removing the message: its stamped sender and the people managers.
    const std::pair<const char*, bool> changes[] = {{"outsider", true}, {"crew", false}, {"boss", true}, {"coc", false}};
    for (const auto& [who, may] : changes) EXPECT_EQ(CommsRules::canChangeMessage(f.who(who), forged), may) << who;
}

TEST(CommsRegionsTest, SuggestedOperationCentre)
{
    ChatMembershipFixture f;
    // This region has no name and shows as "Region". It shares order 1 with region:z yet comes
    // after "Abruzzo", so equal orders are not settled by id; Puglia, which has no order, comes
    // first.
    f.put("region", "region:a", {{"order", 1}});
    f.put("region", "region:z", {{"order", 1}, {"name", "Abruzzo"}});
    QStringList names;
    for (const CocRegion& r : CommsLookups::cocRegions(f.store)) names.append(r.displayName());
    EXPECT_EQ(names, (QStringList{"Puglia", "Abruzzo", "Region"}));
    EXPECT_EQ(CommsRules::regionOf("b2", f.store)->id(), "region:p");

    EXPECT_EQ(CommsRules::italianRegionOf(Base(*f.store.get("b1"))), "puglia");
    // The base name "Trento" leads to no region here, and the answer is an empty optional, not a
    // default.
    EXPECT_EQ(CommsRules::italianRegionOf(Base(*f.store.get("b3"))), std::nullopt);
    const Linked<Person> oc = CommsRules::defaultOc("b1", f.store);
    ASSERT_TRUE(oc.linked);
    EXPECT_EQ(oc.linked->id(), "coc") << "found through his region's name";
    EXPECT_EQ(oc.source, "region Puglia");
    // Although one centre covers all regions, it is not suggested for a base that no region lists;
    // the source text then stays empty.
    const Linked<Person> none = CommsRules::defaultOc("b3", f.store);
    EXPECT_FALSE(none.linked);
    EXPECT_EQ(none.source, "");
    // A centre named on the base itself is returned in override, apart from the linked suggestion.
    f.put("base", "b3", {{"defaultOc", "cocall"}});
    EXPECT_EQ(CommsRules::defaultOc("b3", f.store).override->id(), "cocall");
}
