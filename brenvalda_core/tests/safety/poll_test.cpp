/*
 * Pins the life cycle of a poll, who may see it and vote, and how its stored data is read. State
 * depends on the time passed in, so the tests use fixed moments instead of the clock. Audience
 * keys name a role or a group and are resolved against the store, which also holds the votes that
 * decide whether a poll is still unvoted. Malformed options and counts are dropped rather than
 * reported.
 */
#include "safety/poll.h"
#include "support/entity_fixture.h"

#include <gtest/gtest.h>

namespace {

// Gives noon UTC on a day of May 2024 by default, matching the stamps in the records, so a
// boundary can be hit exactly.
QDateTime pollAt(int day, int hour = 12) { return QDateTime(QDate(2024, 5, day), QTime(hour, 0), Qt::UTC); }

} // namespace

TEST(PollStateTest, EndsAndStates)
{
    EntityFixture f;
    struct Case {
        const char* name;
        JsonObject fields;
        QDateTime now;
        PollState state;
    };
    const Case cases[] = {
        {"no start, no end", {}, pollAt(1), PollState::open},
        {"before its start", {{"startAt", "2024-05-02T12:00:00Z"}}, pollAt(1), PollState::upcoming},
        {"end equal to now", {{"endAt", "2024-05-01T12:00:00Z"}}, pollAt(1), PollState::closed},
        {"closed in the future counts at once", {{"closedAt", "2024-05-09T12:00:00Z"}}, pollAt(1), PollState::closed},
        {"seven days after the end", {{"endAt", "2024-05-01T12:00:00Z"}}, pollAt(8), PollState::archived},
        {"just before seven days", {{"endAt", "2024-05-01T12:00:00Z"}}, pollAt(8).addMSecs(-1), PollState::closed},
        {"empty end", {{"endAt", ""}}, pollAt(1), PollState::open},
        // Stamps of devices that keep microseconds: the date-time type alone would round them away.
        {"end a microsecond after now", {{"endAt", "2024-05-01T12:00:00.000001Z"}}, pollAt(1), PollState::open},
        {"a microsecond before seven days", {{"endAt", "2024-05-01T12:00:00.000001Z"}}, pollAt(8), PollState::closed},
        {"start a microsecond after now", {{"startAt", "2024-05-01T12:00:00.000001Z"}}, pollAt(1), PollState::upcoming},
    };
    // Each case gets its own poll id, so fields of one row cannot carry over into the next.
    int n = 0;
    for (const Case& c : cases)
        EXPECT_EQ(Poll(f.put("poll", QString("poll:%1").arg(++n), c.fields)).state(c.now), c.state) << c.name;

    // The earlier of the two stamps ends a poll: here the end on 1 May beats the closing on 2 May,
    // and below the closing on 2 May beats the end on 5 May.
    const Poll lateClose(f.put("poll", "poll:a", {{"endAt", "2024-05-01T12:00:00Z"}, {"closedAt", "2024-05-02T12:00:00Z"}}));
    EXPECT_EQ(lateClose.endedAt(pollAt(3)), pollAt(1));
    const Poll earlyClose(f.put("poll", "poll:b", {{"endAt", "2024-05-05T12:00:00Z"}, {"closedAt", "2024-05-02T12:00:00Z"}}));
    EXPECT_EQ(earlyClose.endedAt(pollAt(3)), pollAt(2));
}

TEST(PollAudienceTest, KeysLabelsAndRights)
{
    EntityFixture f;
    const Person nurse(f.put("user", "u1", {{"roles", JsonArray{"nurse"}}}));
    const Person boss(f.put("user", "u2", {{"roles", JsonArray{"secretary"}}}));
    f.put("peopleGroup", "g1", {{"name", "Hoist team"}, {"p.u1", true}});
    f.put("peopleGroup", "g2", {{"name", "Old"}, {"_deleted", true}, {"p.u1", true}});
    struct Case {
        const char* key;
        bool includesNurse;
        const char* label;
    };
    // An audience key that cannot be named is shown as it stands, such as "role:doctor". Group g2
    // still lists u1 but is deleted, so it includes nobody and gets a fixed label.
    const Case cases[] = {
        {"role:nurse", true, "Nurses"},          {"role:doctor", false, "role:doctor"},
        {"group:g1", true, "Hoist team"},        {"group:g2", false, "Removed group"},
        {"role:creator", false, "Creators"},     {"other", false, "other"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PollAudience::includes({c.key}, nurse, f.store), c.includesNurse) << c.key;
        EXPECT_EQ(PollAudience::label(c.key, f.store), c.label) << c.key;
    }
    EXPECT_EQ(PollAudience::describe({}, f.store), "Everybody");
    EXPECT_EQ(PollAudience::choices(f.store).size(), 14);

    // Hidden and votable are separate: the nurse may vote through her role yet does not see the
    // poll as visible, while the secretary does.
    const Poll hidden(f.put("poll", "poll:h", {{"question", "Q"}, {"hidden", true}, {"votableBy", JsonArray{"role:nurse"}}}));
    EXPECT_FALSE(hidden.visibleFor(nurse, f.store));
    EXPECT_TRUE(hidden.canVote(nurse, f.store));
    EXPECT_TRUE(hidden.visibleFor(boss, f.store));
    EXPECT_EQ(PollLookups::unvotedPolls(f.store, nurse, pollAt(1)).size(), 1);
    f.put("pollVote", PollVote::idFor("poll:h", "u1"), {{"choices", JsonArray{}}});
    EXPECT_EQ(PollLookups::unvotedPolls(f.store, nurse, pollAt(1)).size(), 1) << "an empty vote is no vote";
    // The vote id is built from poll and person, so this replaces the empty vote above instead of
    // adding a second one.
    f.put("pollVote", PollVote::idFor("poll:h", "u1"), {{"choices", JsonArray{"a"}}});
    EXPECT_TRUE(PollLookups::unvotedPolls(f.store, nurse, pollAt(1)).isEmpty());
}

TEST(PollTest, OptionsAndServerCounts)
{
    EntityFixture f;
    // Options need a non-empty text id, so 3 and "" are dropped. The number 5 becomes the text
    // "5", and an empty image counts as none. In the counts, "x", the voter 4 and the non-list 1
    // are skipped.
    const Poll p(f.put("poll", "poll:1",
                       {{"options", JsonArray{JsonObject{{"id", 3}}, JsonObject{{"id", ""}}, JsonObject{{"id", "a"}, {"text", 5}},
                                              JsonObject{{"id", "b"}, {"image", ""}}}},
                        {"tally", JsonObject{{"a", 2}, {"b", "x"}}},
                        {"voters", JsonObject{{"a", JsonArray{"u1", 4}}, {"b", 1}}}}));
    EXPECT_EQ(p.options(), (QList<PollOption>{{"a", "5", std::nullopt}, {"b", "", std::nullopt}}));
    EXPECT_EQ(p.tally(), (QList<std::pair<QString, qint64>>{{"a", 2}}));
    EXPECT_EQ(p.voters(), (QList<std::pair<QString, QStringList>>{{"a", {"u1"}}}));
    // The count is not worked out from the voter lists: u1 is listed under a, yet it stays 0.
    EXPECT_EQ(p.voterCount(), 0);
    // Poll ids contain a colon themselves, so the bar separates poll from person. With nothing
    // after the bar there is no valid pair.
    EXPECT_EQ(PollVote::partsOf("pollVote:poll:1|u-1"), (std::pair<QString, QString>("poll:1", "u-1")));
    EXPECT_EQ(PollVote::partsOf("pollVote:poll:1|"), std::nullopt);
}
