/*
 * Checks what is still open for travel: the tasks of a trip, the queue that mixes trips with
 * travelling days nobody has entered a trip for, and the sign that tells the desk or a traveller
 * that something is new. Much of this rests on the stamp and the author stored with each field.
 * The tests therefore move the fixture's now between writes, and the order of writes and clock
 * steps has to stay as it is.
 */
#include "support/entity_fixture.h"
#include "model/person.h"
#include "support/travel_fixture.h"
#include "travel/travel_queue.h"

#include <gtest/gtest.h>

namespace {

// A file entry on a booking is what counts as its uploaded ticket.
const JsonObject ticket{{"blob", "blob-1"}};

// Without a file the key is left out, not set to an empty list.
JsonObject booking(const char* means, bool withFile)
{
    JsonObject b{{"id", means}, {"means", means}};
    if (withFile) b["files"] = JsonArray{ticket};
    return b;
}

QStringList labels(const QList<TravelTask>& tasks)
{
    QStringList out;
    for (const TravelTask t : tasks) out.append(label(t));
    return out;
}

// Shows how status, means, bookings and allowance together decide the tasks, and the order they
// come in.
TEST(TravelTasks, FollowStateBookingsHotelAndAllowance)
{
    TravelFixture f;
    // A pilot has a built-in allowance preset and a technician has none. The allowance task
    // appears only for roles with a preset, so both kinds are needed.
    f.user("pilot", {"pilot"});
    f.user("tech", {"technician"});
    struct Case {
        const char* name;
        JsonObject fields;
        QStringList tasks;
    };
    // A proposal hides all other tasks until it is answered, and a denied trip has none. A hotel
    // booking satisfies the hotel but not the transport, and it wants a ticket like a train does;
    // a car needs neither booking nor ticket. An allowance of 0 counts as set, while "lots" does
    // not.
    const Case cases[] = {
        {"proposal with bookings", {{"status", "proposed"}, {"bookings", JsonArray{booking("train", false)}}},
         {"Answer the proposal"}},
        {"denied", {{"status", "denied"}}, {}},
        {"own car, allowance set", {{"status", "accepted"}, {"means", "own_car"}, {"allowance", 150}}, {}},
        {"company car", {{"means", "company_car"}, {"allowance", 0}}, {}},
        {"train without booking", {{"status", "accepted"}, {"means", "train"}, {"allowance", 150}}, {"Book the transport"}},
        {"hotel booking only", {{"needsHotel", true}, {"allowance", 1}, {"bookings", JsonArray{booking("hotel", false)}}},
         {"Book the transport", "Upload the ticket"}},
        {"needs a hotel", {{"needsHotel", true}, {"allowance", 1}, {"bookings", JsonArray{booking("plane", true)}}},
         {"Book a hotel"}},
        {"car booking needs no ticket", {{"allowance", 1}, {"bookings", JsonArray{booking("own_car", false)}}}, {}},
        {"pilot without allowance", {{"bookings", JsonArray{booking("plane", true)}}}, {"Set the allowance"}},
        {"allowance text that is no number", {{"allowance", "lots"}, {"bookings", JsonArray{booking("bus", true)}}},
         {"Set the allowance"}},
        {"everything open", {{"needsHotel", true}, {"bookings", JsonArray{booking("hotel", false)}}},
         {"Book the transport", "Upload the ticket", "Set the allowance"}},
    };
    int i = 0;
    for (const Case& c : cases) {
        JsonObject fields = c.fields;
        fields["userId"] = "pilot";
        // A new id per case, since saving under the same id would mix in the fields of the case
        // before.
        const Trip trip(f.trip(QStringLiteral("trip:%1").arg(++i), fields));
        EXPECT_EQ(labels(TravelQueue::travelTasks(f.store, trip)), c.tasks) << c.name;
    }

    // No preset for the role, or no traveller record: never the allowance task.
    EXPECT_TRUE(TravelQueue::travelTasks(f.store, Trip(f.trip("trip:tech", {{"userId", "tech"}, {"means", "own_car"}}))).isEmpty());
    EXPECT_TRUE(TravelQueue::travelTasks(f.store, Trip(f.trip("trip:nobody", {{"userId", "ghost"}, {"means", "own_car"}}))).isEmpty());
}

// Builds trips on both sides of March 2025 and days marked by hand, most of them there to be left
// out for one particular reason.
struct QueueFixture : TravelFixture {
    QueueFixture()
    {
        user("u1", {"technician"}, "Bea");
        user("u2", {"technician"}, "Al");
        // Entered in this order: the stamps say so.
        now += 1000;
        trip("trip:late-entered-early", {{"userId", "u1"}, {"date", "2025-03-05"}, {"means", "train"}});
        now += 1000;
        trip("trip:early-entered-late", {{"userId", "u2"}, {"date", "2025-03-02"}, {"status", "proposed"}});
        now += 1000;
        // Ends the day before the range and is dropped, while the next trip reaches its first day
        // and is kept.
        trip("trip:ended", {{"userId", "u1"}, {"date", "2025-02-20"}, {"endDate", "2025-02-28"}, {"means", "bus"}});
        trip("trip:covers-first", {{"userId", "u1"}, {"date", "2025-02-27"}, {"endDate", "2025-03-01"}, {"means", "bus"}});
        // Leaves after the last day asked for and is still listed: the range does not hide open
        // work on later trips.
        trip("trip:after-last", {{"userId", "u2"}, {"date", "2025-04-20"}, {"means", "plane"}});
        // Nothing is left to do here, so it is not in the queue, yet it still covers u2's
        // travelling day on the 3rd.
        trip("trip:done", {{"userId", "u2"}, {"date", "2025-03-03"}, {"means", "own_car"}});
        trip("trip:undated", {{"userId", "u2"}, {"means", "plane"}});
        // A denied trip covers no day, so u2 on the 4th still shows up as travelling without a
        // trip.
        trip("trip:denied", {{"userId", "u2"}, {"date", "2025-03-04"}, {"status", "denied"}});
        // Travelling by hand: u1 on the 3rd (no trip), u2 on the 3rd (covered by trip:done).
        put("dayStatus", "dayStatus:2025-03-03", {{"date", "2025-03-03"}, {"p.u1", "travelling"}, {"p.u2", "travelling"}});
        put("dayStatus", "dayStatus:2025-03-04", {{"p.u2", "travelling"}, {"p.u1", "travelling"}, {"p.ghost", "travelling"}});
        put("dayStatus", "dayStatus:2025-03-09", {{"p.u1", "standby"}});
        // Unlike later trips, a marked day after the range is left out.
        put("dayStatus", "dayStatus:2025-04-01", {{"p.u1", "travelling"}});
        put("dayStatus", "dayStatus:2025-03-06", {{"p.u1", "travelling"}, {"_deleted", true}});
    }

    // Writes a row as the trip id, or as "day:" and the user, followed by the date, so one list
    // comparison covers content and order.
    QStringList rows(TravelQueueOrder order)
    {
        QStringList out;
        for (const TravelQueueItem& item : TravelQueue::travelQueue(store, "2025-03-01", "2025-03-31", {.order = order}))
            out.append((item.trip ? item.trip->id() : QStringLiteral("day:") + item.userId) + QStringLiteral("@") + item.date);
        return out;
    }
};

TEST(TravelQueueOrderTest, ByTravelDateAndByRequest)
{
    QueueFixture f;
    const QStringList byDate = f.rows(TravelQueueOrder::travelDate);
    // On the 4th u2 stands before u1 because people are sorted by name, Al before Bea, and not by
    // id.
    EXPECT_EQ(byDate, QStringList({"trip:covers-first@2025-02-27", "trip:early-entered-late@2025-03-02", "day:u1@2025-03-03",
                                   "day:u2@2025-03-04", "day:u1@2025-03-04", "trip:late-entered-early@2025-03-05",
                                   "trip:after-last@2025-04-20"}));
    // By request: trips by their first stamp, then days without a trip by date.
    const QStringList byRequest = f.rows(TravelQueueOrder::requested);
    EXPECT_EQ(byRequest.mid(0, 2), QStringList({"trip:late-entered-early@2025-03-05", "trip:early-entered-late@2025-03-02"}));
    // The four trips fill the first rows. The third and fourth were entered at the same time, so
    // their order is not checked.
    EXPECT_EQ(byRequest.mid(4), QStringList({"day:u1@2025-03-03", "day:u2@2025-03-04", "day:u1@2025-03-04"}));

    const auto items = TravelQueue::travelQueue(f.store, "2025-03-01", "2025-03-31");
    const auto day = std::find_if(items.begin(), items.end(), [](const TravelQueueItem& i) { return !i.trip; });
    ASSERT_NE(day, items.end());
    // A day without a trip has no request stamp, and its one task is to enter the details.
    EXPECT_TRUE(day->requested.isEmpty());
    EXPECT_EQ(day->tasks, QList<TravelTask>{TravelTask::details});
    EXPECT_FALSE(items.front().requested.isEmpty());
}

TEST(TravelDaysWithoutTripTest, ByDateThenNameKnownPeopleOnly)
{
    QueueFixture f;
    const QList<TravelDayWithoutTrip> expected{{"2025-03-03", "u1"}, {"2025-03-04", "u2"}, {"2025-03-04", "u1"}};
    EXPECT_EQ(TravelLookups::travelDaysWithoutTrip(f.store, "2025-03-01", "2025-03-31"), expected);
    // Both ends of the range are included, so a single day can be asked for. The unknown "ghost"
    // on that day is not listed.
    EXPECT_EQ(TravelLookups::travelDaysWithoutTrip(f.store, "2025-03-04", "2025-03-04").size(), 2);
    EXPECT_TRUE(TravelLookups::travelDaysWithoutTrip(f.store, "2025-03-05", "2025-03-31").isEmpty());
}

TEST(TravelAttentionTest, ProposalsForTheDeskChangesByOthersForTheTraveller)
{
    TravelFixture f;
    // The desk is known by a flag on the user and the manager by the role of secretary. Both are
    // told of proposals; the nurse is not.
    const Person desk(f.put("user", "desk", {{"travelDesk", true}}));
    const Person manager(f.user("boss", {"secretary"}));
    const Person crew(f.user("crew", {"pilot"}));
    const Person other(f.user("other", {"nurse"}));

    // Stands for the time the section was last opened. It is taken before the clock moves, so that
    // all writes below are newer.
    const qint64 opened = f.now;
    f.now += 5000;
    f.put("trip", "trip:own", {{"userId", "desk"}, {"status", "proposed"}}, QStringLiteral("desk"));
    EXPECT_FALSE(TravelLookups::travelAttention(f.store, desk, opened)) << "own proposal";

    // The traveller's own edits never ask for attention.
    f.put("trip", "trip:c", {{"userId", "crew"}, {"status", "proposed"}, {"notes", "x"}}, QStringLiteral("crew"));
    EXPECT_FALSE(TravelLookups::travelAttention(f.store, crew, opened));
    EXPECT_TRUE(TravelLookups::travelAttention(f.store, desk, opened)) << "a proposal of another person";
    EXPECT_TRUE(TravelLookups::travelAttention(f.store, manager, opened));
    EXPECT_FALSE(TravelLookups::travelAttention(f.store, other, opened));

    // The desk answers: the traveller is told until they open the section again.
    f.now += 5000;
    // The status now carries the desk's name and a new stamp, which makes it news for the
    // traveller. It also ends the proposal, so the desk has nothing to answer.
    f.put("trip", "trip:c", {{"status", "accepted"}, {"reviewNote", "ok"}}, QStringLiteral("desk"));
    const Trip answered(*f.store.get("trip:c"));
    EXPECT_EQ(answered.companyChangeMillis(), f.now);
    EXPECT_TRUE(TravelLookups::travelAttention(f.store, crew, opened));
    // A change at the very moment of opening counts as seen; it has to be later to be told.
    EXPECT_FALSE(TravelLookups::travelAttention(f.store, crew, f.now));
    EXPECT_FALSE(TravelLookups::travelAttention(f.store, desk, opened)) << "nothing left to answer";

    // Clearing a field counts; a field the traveller wrote last does not.
    f.now += 5000;
    f.put("trip", "trip:c", {{"costs", nullptr}}, QStringLiteral("desk"));
    f.now += 5000;
    f.put("trip", "trip:c", {{"allowance", 10}}, QStringLiteral("crew"));
    // The trip object was made before the last two writes and still sees them, so it reads the
    // stored record and not a snapshot. The newest write is the traveller's own allowance, so the
    // desk's clearing of costs, 5000 ms earlier, is the one reported.
    EXPECT_EQ(answered.companyChangeMillis(), f.now - 5000);
}

TEST(TripStamps, FirstStampAndMalformedStamps)
{
    TravelFixture f;
    const qint64 first = f.now;
    f.trip("trip:a", {{"userId", "u"}, {"date", "2025-01-01"}});
    f.now += 100;
    f.trip("trip:a", {{"status", "denied"}});
    const Trip trip(*f.store.get("trip:a"));
    // Writing the status later does not move the request time, because the earliest stamp of the
    // fields is used.
    EXPECT_EQ(trip.requestedMillis(), first);
    EXPECT_EQ(trip.companyChangeMillis(), first + 100) << "written without an author";

    SyncRecord odd("trip:odd", "trip");
    // The stamps are set directly, since the fixture would write well-formed ones. Of "zz" and
    // "nostamp" the one first in text order is returned as it is, and turning either into a time
    // gives 0 instead of an error.
    odd.setField("userId", {Json("u"), QStringLiteral("zz"), QStringLiteral("desk")});
    odd.setField("status", {Json("accepted"), QStringLiteral("nostamp"), QStringLiteral("desk")});
    f.store.put(odd);
    const Trip bad(*f.store.get("trip:odd"));
    EXPECT_EQ(bad.requestedStamp(), "nostamp");
    EXPECT_EQ(bad.requestedMillis(), 0);
    EXPECT_EQ(bad.companyChangeMillis(), 0);
    // A record without fields has no stamp to return, so the result is empty.
    f.store.put(SyncRecord("trip:empty", "trip"));
    EXPECT_EQ(Trip(*f.store.get("trip:empty")).requestedStamp(), "");
}

} // namespace
