/*
 * Checks which shifts run at a given moment, which duties are active then, which of them counts as
 * a user's own, and how mission messages are listed. Every time is passed in, built as local time,
 * so the results do not depend on when the tests run. The duty and message tests fill a fresh
 * store with one good record beside several that differ in a single point, which shows what each
 * filter leaves out.
 */
#include "comms/comms.h"
#include "support/duty_fixture.h"

#include <gtest/gtest.h>

TEST(CommsRulesShifts, ShiftsRunningAtAMoment)
{
    const QString today = QStringLiteral("2024-05-02");
    const QString yesterday = QStringLiteral("2024-05-01");
    struct Case {
        int hour;
        int minute;
        QList<DatedShift> shifts;
    };
    // Shifts overlap, so a moment can belong to two. The day shift includes 06:00 and is over at
    // 21:00; the night shift is already running at 20:30 and still runs at 08:59 the next morning,
    // where it keeps the date on which it began. Today's shift is listed before yesterday's.
    const Case cases[] = {
        {20, 30, {{today, Shift::day}, {today, Shift::night}}},
        {21, 0, {{today, Shift::night}}},
        {8, 59, {{today, Shift::day}, {yesterday, Shift::night}}},
        {5, 59, {{yesterday, Shift::night}}},
        {6, 0, {{today, Shift::day}, {yesterday, Shift::night}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommsRules::shiftsAt(localTime(2024, 5, 2, c.hour, c.minute)), c.shifts) << c.hour << ":" << c.minute;
    EXPECT_EQ(CommsRules::shiftsAt(localTime(2024, 5, 2, 5, 0).toUTC()), (QList<DatedShift>{{yesterday, Shift::night}}))
        << "a UTC moment is read in local time";
}

TEST(CommsRulesDuties, ActiveDutiesAndTheActiveDutyOfAUser)
{
    DutyFixture f;
    f.duty("d-day", "a1", "2024-05-02", "day", {{"baseId", "b1"}, {"crew.nurse", seat("u1")}});
    f.put("duty", "d-noshift", {{"activityId", "a2"}, {"date", "2024-05-02"}, {"crew.nurse", seat("u1")}});
    f.duty("d-extra", "a1", "2024-05-02", "day", {{"extraId", ""}, {"crew.commander", seat("u2")}});
    f.duty("d-night", "a1", "2024-05-02", "night", {{"baseId", "b2"}, {"crew.commander", seat("u2")}});
    // The finishing time is unreadable, yet its presence is enough to end the duty, so this one
    // shows up in no result.
    f.duty("d-finished", "a1", "2024-05-02", "day", {{"finishedAt", "x"}});
    f.roster("a2", "2024-05-02", "day", {"u1"});

    // Runs the lookup and reduces the duties to their ids, which also checks their order.
    const auto ids = [&](const CommsRules::ActiveDutiesOptions& options) {
        QStringList out;
        for (const Duty& d : CommsRules::activeDuties(f.store, options)) out.append(d.id());
        return out;
    };
    const QDateTime noon = localTime(2024, 5, 2, 12);
    EXPECT_EQ(ids({.time = noon, .baseId = std::nullopt}), (QStringList{"d-day", "d-noshift"}))
        << "an absent shift reads as day; an empty extraId still marks an extra duty";
    // At 19:00 the day duty of b1 is running as well, so this result depends on the base filter
    // and on the night shift having begun.
    EXPECT_EQ(ids({.time = localTime(2024, 5, 2, 19), .baseId = QStringLiteral("b2")}), QStringList{"d-night"});
    // The user has a seat on both day duties. Only activity a2 has a roster that names him, and
    // that settles the choice.
    EXPECT_EQ(CommsRules::activeDutyOf("u1", f.store, noon)->id(), "d-noshift") << "the duty whose roster lists the user";
    // The other duty of this user is the night one, which is not running at noon.
    EXPECT_FALSE(CommsRules::activeDutyOf("u2", f.store, noon)) << "extra duties never count";
}

TEST(CommsLookupsMissions, MissionMessagesNewestFirst)
{
    DutyFixture f;
    f.put("chatMessage", "m-a", {{"kind", "mission"}, {"at", "2024-05-02T10:00:00Z"}});
    f.put("chatMessage", "m-b", {{"kind", "mission"}, {"at", "2024-05-02 12:00:00"}});
    f.put("chatMessage", "m-c", {{"kind", "mission"}, {"at", "2024-05-02T10:00:00Z"}});
    f.put("chatMessage", "m-untimed", {{"kind", "mission"}, {"at", "noon"}});
    f.put("chatMessage", "m-case", {{"kind", "Mission"}, {"at", "2024-05-02T11:00:00Z"}});
    f.put("chatMessage", "m-deleted", {{"kind", "mission"}, {"_deleted", true}});
    QStringList ids;
    for (const ChatMessage& m : CommsLookups::missions(f.store)) ids.append(m.id());
    EXPECT_EQ(ids, (QStringList{"m-untimed", "m-c", "m-b", "m-a"}))
        << "unreadable times first; a time without zone is local (12:00 is 10:00Z), equal times by id "
           "descending; an unknown kind is a text";
    // Looking a message up by its id still finds a deleted one with its kind intact, although the
    // list above leaves it out.
    EXPECT_EQ(CommsLookups::chatMessage(f.store, QStringLiteral("m-deleted"))->kind(), ChatKind::mission);
    EXPECT_FALSE(CommsLookups::chatMessage(f.store, std::nullopt));
    EXPECT_EQ(parseChatKind(std::nullopt), ChatKind::text);
}
