// Safety: the safety office's records, feedback in one's own name, polls by people managers and
// votes by their voters; a poll reaches its audience, and so do its votes and the names of its
// voters once it shows them (people managers always get the names).

#include "rule_store.h"

namespace DevServer::Testing {
namespace WriteRulesSafetyTest {

// The polls differ in audience, in whether they show their voters and in whether they are hidden,
// so that a read case can turn on one of these at a time.
class SafetyRulesStore : public RuleStore {
public:
    SafetyRulesStore()
    {
        person("pia", {"pilot"});
        person("otto", {"pilot"});
        person("sara", {"safety_office"});
        person("olga", {"secretary"});
        person("cora", {"creator"});
        // Membership is a field named "p." plus the person's id. Otto is the only member, and pia
        // serves as the outsider with the same role.
        put("peopleGroup", "peopleGroup:board", {{"name", "Board"}, {"p.u-otto", true}});
        // Without "visibleTo" a poll is open to everybody. This one and "poll:secret" hold the
        // same voter and differ in "showVoters", which decides whether the names go out to the
        // audience.
        put("poll", "poll:all", {{"question", "Lunch?"}, {"showVoters", true}, {"voters", JsonObject{{"a", JsonArray{"u-otto"}}}}});
        put("poll", "poll:secret", {{"question", "New roster?"}, {"voters", JsonObject{{"a", JsonArray{"u-otto"}}}}});
        put("poll", "poll:creators", {{"question", "Which server?"}, {"visibleTo", JsonArray{"role:creator"}}, {"showVoters", true}});
        // An audience entry is a kind, a colon and a value. For a group the value is the whole
        // record id, hence "group:peopleGroup:board"; for a role it is the role's name, as in
        // "role:creator".
        put("poll", "poll:board", {{"question", "Budget?"}, {"visibleTo", JsonArray{"group:peopleGroup:board"}}});
        put("poll", "poll:hidden", {{"question", "Old"}, {"hidden", true}});
        // Otto is outside "visibleTo" but inside "votableBy", and the read test expects him to get
        // the poll: whoever may vote in it may also see it.
        put("poll", "poll:board-votes", {{"question", "Chair?"}, {"visibleTo", JsonArray{"role:creator"}},
                                         {"votableBy", JsonArray{"group:peopleGroup:board"}}});
        // A vote's id joins the poll's id and the voter's with "|", because poll ids contain
        // colons themselves. The fields repeat both parts.
        put("pollVote", "pollVote:poll:creators|u-cora", {{"pollId", "poll:creators"}, {"userId", "u-cora"}, {"choices", JsonArray{"a"}}}, "u-cora");
        put("pollVote", "pollVote:poll:all|u-otto", {{"pollId", "poll:all"}, {"userId", "u-otto"}, {"choices", JsonArray{"a"}}}, "u-otto");
    }
};

TEST(DevServerSafetyWriteRules, SafetyRecordsFeedbackPollsAndVotesKeepTheirWriters)
{
    SafetyRulesStore store;
    // Being allowed to write a type does not free its fields: sara may file reports but not under
    // pia's name, and olga may make polls but not set "tally". The two vote rows part the
    // conditions: the first fails on the name although the poll is open to pia, the second on the
    // audience although the vote is her own.
    expectWriteCases(store, {
        {"a pilot files a safety report", "pia", "occurrence", "occurrence:1", {{"title", "Bird strike"}},
         "only the safety office may change safety reports"},
        {"the safety office files one in another's name", "sara", "occurrence", "occurrence:1", {{"reportedBy", "u-pia"}},
         "\"reportedBy\" must name the signed-in user"},
        {"the safety office files one", "sara", "occurrence", "occurrence:1", {{"reportedBy", "u-sara"}, {"title", "Bird strike"}}, ""},
        {"a pilot edits the hazard register", "pia", "hazard", "hazard:1", {{"title", "Wires"}}, "only the safety office may change the hazard register"},
        {"an action done in another's name", "sara", "smsAction", "smsAction:1", {{"done", true}, {"doneBy", "u-pia"}},
         "\"doneBy\" must name the signed-in user"},
        {"feedback in another's name", "pia", "feedback", "feedback:1", {{"authorId", "u-otto"}, {"title", "Slow"}, {"status", "sent"}},
         "\"authorId\" must name the signed-in user"},
        {"a pilot makes a poll", "pia", "poll", "poll:new", {{"question", "Party?"}}, "only people managers may change polls"},
        {"a people manager makes one", "olga", "poll", "poll:new2", {{"question", "Party?"}}, ""},
        {"a people manager sets the counts", "olga", "poll", "poll:all", {{"tally", JsonObject{{"a", 99}}}}, "only the server counts \"tally\""},
        {"a vote in another's name", "pia", "pollVote", "pollVote:poll:all|u-otto", {{"pollId", "poll:all"}, {"userId", "u-otto"}},
         "only the person themself may write their votes"},
        {"a vote outside the poll's audience", "pia", "pollVote", "pollVote:poll:creators|u-pia",
         {{"pollId", "poll:creators"}, {"userId", "u-pia"}, {"choices", JsonArray{"a"}}}, "you may not vote in this poll"},
    });
}

TEST(DevServerSafetyReadRules, APollReachesItsAudienceAndItsVotesFollowIt)
{
    const SafetyRulesStore store;
    // People managers are served polls outside their audience, as olga is with "poll:creators".
    // Having voted earns no view of the names: otto is listed in the secret poll's "voters" and
    // still gets it without them. A vote follows its poll, so pia may read otto's vote where
    // voters are shown, but not cora's on the restricted poll, while cora reads her own.
    expectReadCases(store, {
        {"a poll for everybody", "pia", "poll:all", true},
        {"a poll for creators, to a pilot", "pia", "poll:creators", false},
        {"a poll for creators, to a creator", "cora", "poll:creators", true},
        {"a poll for creators, to a people manager", "olga", "poll:creators", true},
        {"a poll for a group, to its member", "otto", "poll:board", true},
        {"a poll for a group, to another", "pia", "poll:board", false},
        {"a hidden poll still reaches its audience, who hide it", "pia", "poll:hidden", true},
        {"a poll a group votes in, to its member", "otto", "poll:board-votes", true},
        {"a poll a group votes in, to another", "pia", "poll:board-votes", false},
        {"a secret poll, to its audience: without its voters", "pia", "poll:secret", true, {"voters"}},
        {"a secret poll, to one of its voters: still without them", "otto", "poll:secret", true, {"voters"}},
        {"a secret poll, to a people manager: with its voters", "olga", "poll:secret", true},
        {"a secret poll, to a creator: with its voters", "cora", "poll:secret", true},
        {"a poll that shows its voters, to its audience: with them", "pia", "poll:all", true},
        {"a vote on a poll that shows voters, to its audience", "pia", "pollVote:poll:all|u-otto", true},
        {"a vote on a restricted poll, to a pilot outside it", "pia", "pollVote:poll:creators|u-cora", false},
        {"a vote to its voter", "cora", "pollVote:poll:creators|u-cora", true},
    });
}

} // namespace WriteRulesSafetyTest
} // namespace DevServer::Testing
