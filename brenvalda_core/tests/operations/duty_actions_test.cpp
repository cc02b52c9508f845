// The duty actions on a store: starting, finishing and reopening duties, the crew seats and
// the others on board, flights, legs and OFP breaks.
#include "model/lookups.h"
#include "operations/duty_actions.h"
#include "support/entity_fixture.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// A company of one base and one activity (day and night shifts, captain and co-pilot, the
// flight plan and the loadsheet as documents), a helicopter, a pilot rostered today, a second
// pilot, an office clerk and a creator; the clock stands where the test puts it.
struct DutyActionsFixture {
    // The default clock reads 09:30 on 1 May 2024, which falls between the two shift hours set
    // below, 8 and 20, and on the date of the one roster entry. A test that passes another start
    // has to allow for both.
    explicit DutyActionsFixture(QDateTime start = QDateTime(QDate(2024, 5, 1), QTime(9, 30)))
        : now(std::move(start)), repo({}, [this] { return now.toMSecsSinceEpoch(); })
    {
        // Each patch takes a type, an id and only the fields to set. The tests rely on this later,
        // when they patch one or two fields of a record and expect the rest to stand.
        repo.patch("settings", "settings", {{"dayStartHour", 8}, {"nightStartHour", 20}});
        repo.patch("base", "b-1", {{"name", "North"}});
        repo.patch("activity", "a-1",
                   {{"name", "HEMS"}, {"baseId", "b-1"}, {"active", true}, {"category", "hems"},
                    {"shifts", JsonArray{"day", "night"}}, {"roles", JsonArray{"commander", "copilot"}},
                    {"forms", JsonArray{"ofp", "loadsheet"}}});
        repo.patch("helicopter", "h-1", {{"registration", "I-ABCD"}, {"active", true}, {"baseId", "b-1"}});
        person("u-anna", "Anna", "Rossi", JsonArray{"pilot"});
        person("u-ben", "Ben", "Verdi", JsonArray{"pilot"});
        person("u-olga", "Olga", "Bianchi", JsonArray{"secretary"});
        person("u-cora", "Cora", "Neri", JsonArray{"creator"});
        // The roster entry carries each rostered person as a field of its own, here "p.u-anna",
        // instead of a list. Only Anna is on it, so Ben must never turn up in a seat unless a test
        // puts him there. Its helicopter is the one a started duty is expected to carry.
        repo.patch("roster", "roster:a-1:2024-05-01:day",
                   {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"p.u-anna", true}, {"helicopterId", "h-1"}});
    }

    void person(const QString& id, const QString& first, const QString& last, const JsonArray& roles)
    {
        repo.patch("user", id, {{"firstName", toJson(first)}, {"lastName", toJson(last)}, {"roles", roles}, {"active", true}});
    }
    // Writes from now on go under the person.
    void signIn(const QString& id) { repo.setAuthor(id); }
    // The returned object reads the time through the fixture, so moving f.now also moves the time
    // for actions made earlier. The fixture has to outlive it.
    DutyActions actions() { return DutyActions(repo, [this] { return now; }); }

    // Declared before repo because members are built in the order of declaration and the clock
    // given to repo reads this one. That clock and the one in actions() hold the fixture's
    // address, so the fixture has to stay where it was built and not be copied or moved.
    QDateTime now;
    MemoryLookup repo;
};

// Reads the duty from the store again at each call. The tests pass the result straight into the
// next action, so that each action starts from what the one before it wrote and not from a Duty
// read earlier.
Duty todayActionsDuty(DutyActionsFixture& f, const QString& id)
{
    const auto d = Lookups::duty(f.repo, id);
    EXPECT_TRUE(d) << id.toStdString();
    return *d;
}

} // namespace

TEST(DutyActions, StartingFromTheRosterSeatsTheCrewAndFinishesEarlierDutiesOfTheActivity)
{
    DutyActionsFixture f;
    f.signIn("u-anna");
    DutyActions actions = f.actions();
    // Yesterday's night duty and today's night duty of the same activity, both left open.
    f.repo.patch("duty", "duty:a-1:2024-04-30:night", {{"activityId", "a-1"}, {"date", "2024-04-30"}, {"shift", "night"}});
    // This duty has the date of the one about to start but the shift after it. Finishing every
    // open duty up to that date would wrongly catch it, so the shift has to count in what is
    // earlier.
    f.repo.patch("duty", "duty:a-1:2024-05-01:night", {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "night"}});
    // The message belongs to yesterday's duty through dutyId alone. Finishing that duty has to
    // find it this way and stamp closedAt with the clock's time.
    f.repo.patch("chatMessage", "m-1", {{"kind", "mission"}, {"dutyId", "duty:a-1:2024-04-30:night"}, {"chatId", "x"}});

    const QList<Roster> assigned = actions.assignedRosters("2024-05-01", "u-anna");
    ASSERT_EQ(assigned.size(), 1);
    const QString id = actions.startAssigned(assigned.first(), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    // The duty's id is built from activity, date and shift: a-1, 2024-05-01 and day. Starting the
    // same roster twice therefore leads to the same duty and not to a second one.
    EXPECT_EQ(id, "duty:a-1:2024-05-01:day");
    const Duty duty = todayActionsDuty(f, id);
    EXPECT_TRUE(duty.includes("u-anna"));
    EXPECT_EQ(duty.helicopterId(), "h-1") << "the roster's helicopter";

    const Duty earlier = todayActionsDuty(f, "duty:a-1:2024-04-30:night");
    // A duty finished by the start of another one carries this fixed text where a duty finished by
    // a person carries the person's name.
    EXPECT_EQ(earlier.finishedBy(), "Next duty started");
    EXPECT_EQ(f.repo.get("m-1")->str("closedAt"), "2024-05-01T09:30:00.000Z") << "its open mission is closed";
    EXPECT_FALSE(todayActionsDuty(f, "duty:a-1:2024-05-01:night").isFinished()) << "a later duty is not finished";

    // Starting again changes no seat.
    actions.startAssigned(assigned.first(), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    // The count on the right comes from the Duty read before the second start, so the check
    // compares before with after instead of relying on a fixed number.
    EXPECT_EQ(todayActionsDuty(f, id).crew().size(), duty.crew().size());
}

TEST(DutyActions, SeatsGuestsAndOthersOnBoard)
{
    DutyActionsFixture f;
    DutyActions actions = f.actions();
    const QString id = actions.ensureDuty(*Lookups::activity(f.repo, QStringLiteral("a-1")), "2024-05-01", Shift::day);
    const Person anna = *Lookups::person(f.repo, QStringLiteral("u-anna"));

    actions.takeSeat(todayActionsDuty(f, id), CrewRole::commander, anna);
    actions.takeSeat(todayActionsDuty(f, id), CrewRole::copilot, anna);
    EXPECT_FALSE(todayActionsDuty(f, id).slot(CrewRole::commander)) << "taking a seat empties the other one";
    EXPECT_EQ(todayActionsDuty(f, id).slot(CrewRole::copilot)->userId, "u-anna");

    actions.setGuest(todayActionsDuty(f, id), CrewRole::commander, "Guest Pilot", 82.5);
    EXPECT_EQ(todayActionsDuty(f, id).slot(CrewRole::commander)->name, "Guest Pilot");
    actions.addOther(todayActionsDuty(f, id), CrewSlot{.userId = QStringLiteral("u-ben"), .function = QStringLiteral("Observer")});
    // Entries of two kinds stand side by side. This array replaces the whole "others" field, yet
    // Ben's entry survives it, so addOther must have stored him outside the array. The total is 2
    // from the array plus 1 for Ben.
    f.repo.patch("duty", id, {{"others", JsonArray{JsonObject{{"name", "Old one"}}, JsonObject{{"name", "Old two"}}}}});
    ASSERT_EQ(todayActionsDuty(f, id).otherEntries().size(), 3);

    // The index counts positions in the "others" array only, not in the joined list. The array
    // holds positions 0 and 1, so 2 is already past its end although otherEntries() returns three
    // entries.
    actions.removeOther(todayActionsDuty(f, id), "others[2]");
    EXPECT_EQ(todayActionsDuty(f, id).otherEntries().size(), 3) << "an index beyond the list writes nothing";
    // The minute sets the entry written next apart in time from the one addOther wrote; the checks
    // below expect it last.
    f.now = f.now.addSecs(60);
    // Changing an entry of the array takes it out of there and writes it as a field of its own.
    // "Old one" leaves position 0, "Old two" moves up to the front, and the total stays at 3. A
    // position such as "others[0]" therefore names another entry after the change.
    actions.setOtherFunction(todayActionsDuty(f, id), "others[0]", "Doctor");
    const QList<OtherEntry> after = todayActionsDuty(f, id).otherEntries();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.first().slot.name, "Old two") << "the older list is one shorter";
    EXPECT_TRUE(after.last().key.startsWith("other."));
    EXPECT_EQ(after.last().slot.function, "Doctor");

    // Removing all crew and undoing brings back every seat and entry.
    const DutyActions::CrewSnapshot snapshot = actions.clearCrew(todayActionsDuty(f, id));
    EXPECT_TRUE(todayActionsDuty(f, id).crew().isEmpty());
    EXPECT_TRUE(actions.clearCrew(todayActionsDuty(f, id)).isEmpty()) << "a second clear finds nothing";
    // Restoring takes the id and the snapshot, so no Duty read before the clearing is needed. Two
    // seats come back, the guest as commander and Anna as co-pilot.
    actions.restoreCrew(id, snapshot);
    EXPECT_EQ(todayActionsDuty(f, id).crew().size(), 2);
    EXPECT_EQ(todayActionsDuty(f, id).otherEntries().size(), 3);
}

TEST(DutyActions, LegsContinueTheLastLegAndOfpBreaksSplitAndJoinFlights)
{
    DutyActionsFixture f;
    DutyActions actions = f.actions();
    const QString id = actions.ensureDuty(*Lookups::activity(f.repo, QStringLiteral("a-1")), "2024-05-01", Shift::day);
    const QString flight = actions.newFlight(todayActionsDuty(f, id));
    QList<Leg> legs = Lookups::legsOf(f.repo, flight);
    // A new flight comes with its first leg, numbered from 1. With no leg before it there is no
    // place to continue from, so its departure is empty.
    ASSERT_EQ(legs.size(), 1);
    EXPECT_EQ(legs[0].index(), 1);
    EXPECT_TRUE(legs[0].from().isEmpty());

    struct Case {
        const char* name;
        JsonObject last; // fields set on the flight's last leg first
        // What the leg added after the patched one must hold.
        QString from, to, lid;
    } cases[] = {
        {"after A to B", {{"from", "A"}, {"to", "B"}, {"lid", "17"}}, "B", "A", "18"},
        {"after a leg with only a destination", {{"from", nullptr}, {"to", "C"}, {"lid", "A17"}}, "C", "", ""},
    };
    // The cases build on each other: the leg added in the first one is the leg patched in the
    // second. After A to B with 17 comes B to A with 18. The second case has no departure to
    // return to, so the destination stays empty, and "A17" is not a plain number, so nothing is
    // counted on from it.
    for (const Case& c : cases) {
        legs = Lookups::legsOf(f.repo, flight);
        // The null in the second case clears a departure that is really there: the leg was added
        // by the first case with "B" as its start.
        f.repo.patch("leg", legs.last().id(), FieldChanges::fromJson(c.last));
        const QString leg = actions.addLeg(todayActionsDuty(f, id), flight);
        const Leg added = *Lookups::leg(f.repo, leg);
        EXPECT_EQ(added.from(), c.from) << c.name;
        EXPECT_EQ(added.to(), c.to) << c.name;
        EXPECT_EQ(added.lid(), c.lid) << c.name;
        EXPECT_EQ(added.index(), legs.last().index() + 1) << c.name;
    }

    // Three legs: a break after the first moves the other two to a new flight.
    legs = Lookups::legsOf(f.repo, flight);
    ASSERT_EQ(legs.size(), 3);
    EXPECT_FALSE(actions.addOfpBreak(todayActionsDuty(f, id), legs.last())) << "no break after the last leg";
    // The clock goes from 09:30 to 09:40, so the flight made by the break gets a later createdAt
    // than the first flight.
    f.now = f.now.addSecs(600);
    const auto split = actions.addOfpBreak(todayActionsDuty(f, id), legs.first());
    ASSERT_TRUE(split);
    EXPECT_EQ(Lookups::legsOf(f.repo, *split).size(), 2);
    QList<FormRecord> flights = Lookups::flightsOf(f.repo, id);
    ASSERT_EQ(flights.size(), 2);
    EXPECT_EQ(flights.last().id(), *split);
    EXPECT_EQ(flights.last().record().str("createdAt"), "2024-05-01T09:40:00.000Z") << "the last flight splits at now";

    // A further break between the two flights lies halfway in time and keeps the order.
    const auto middle = actions.addOfpBreak(todayActionsDuty(f, id), Lookups::legsOf(f.repo, *split).first());
    ASSERT_TRUE(middle);
    flights = Lookups::flightsOf(f.repo, id);
    ASSERT_EQ(flights.size(), 3);
    // The flight that was split keeps its place and the new one follows it, although the clock has
    // not moved since the earlier break. Each of the three flights now holds one leg.
    EXPECT_EQ(flights[1].id(), *split);
    EXPECT_EQ(flights[2].id(), *middle);

    // A break is named by the flight that follows it. Removing it hands that flight's leg to the
    // flight before, so the first flight has two legs again and the later flight keeps its one.
    actions.removeOfpBreak(todayActionsDuty(f, id), *split);
    flights = Lookups::flightsOf(f.repo, id);
    ASSERT_EQ(flights.size(), 2);
    EXPECT_EQ(Lookups::legsOf(f.repo, flight).size(), 2);
    actions.removeOfpBreak(todayActionsDuty(f, id), flight);
    EXPECT_EQ(Lookups::flightsOf(f.repo, id).size(), 2) << "the first flight has nothing before it";
}

TEST(DutyActions, FinishReopenAndStartAgainFromScratch)
{
    DutyActionsFixture f;
    f.signIn("u-anna");
    DutyActions actions = f.actions();
    const Activity activity = *Lookups::activity(f.repo, QStringLiteral("a-1"));
    const QString id = actions.ensureDuty(activity, "2024-05-01", Shift::day);
    const Person anna = *Lookups::person(f.repo, QStringLiteral("u-anna"));
    actions.takeSeat(todayActionsDuty(f, id), CrewRole::commander, anna);

    actions.finish(todayActionsDuty(f, id), anna);
    EXPECT_EQ(todayActionsDuty(f, id).finishedBy(), "Anna Rossi");
    actions.reopenFinished(todayActionsDuty(f, id));
    EXPECT_FALSE(todayActionsDuty(f, id).isFinished());
    EXPECT_EQ(todayActionsDuty(f, id).record().str("reopenedAt"), "2024-05-01T09:30:00.000Z");

    // Without flights no archived copy is written. The patient summaries of the day go, and
    // so does the duty's number within its shift.
    f.repo.patch("duty", id, {{"closedAt", "2024-05-01T18:00:00.000Z"}, {"seq", 2}});
    // Two summaries that differ in their duty: the first must go with the fresh start, the second
    // shows that the deletion looks at dutyId.
    f.repo.patch("medicalSummary", "ms-1", {{"dutyId", toJson(id)}, {"missionId", "m-1"}, {"patientNo", 1}});
    f.repo.patch("medicalSummary", "ms-other", {{"dutyId", "duty:other"}, {"missionId", "m-2"}, {"patientNo", 1}});
    actions.reopenFresh(todayActionsDuty(f, id), activity);
    EXPECT_FALSE(todayActionsDuty(f, id).isClosed());
    // Archived duties are counted too, so a copy written without need would make this 2.
    EXPECT_EQ(Lookups::duties(f.repo, {.includeArchived = true}).size(), 1);
    EXPECT_TRUE(f.repo.get("ms-1")->isDeleted());
    EXPECT_FALSE(f.repo.get("ms-other")->isDeleted()) << "another duty's summary stays";
    EXPECT_FALSE(f.repo.get(id)->has(u"seq")) << "the number within the shift starts over";

    // With a flight the crew and flight go to the copy.
    actions.takeSeat(todayActionsDuty(f, id), CrewRole::commander, anna);
    const QString flight = actions.newFlight(todayActionsDuty(f, id));
    // The duty is closed again because the fresh start above left it open.
    f.repo.patch("duty", id, {{"closedAt", "2024-05-01T18:00:00.000Z"}});
    actions.reopenFresh(todayActionsDuty(f, id), activity);
    const Duty fresh = todayActionsDuty(f, id);
    EXPECT_FALSE(fresh.isClosed());
    EXPECT_TRUE(Lookups::flightsOf(f.repo, id).isEmpty());
    // The test knows only how the copy's id begins, the duty's own id and "~", so it looks the
    // copy up by its archived state.
    QString archive;
    for (const Duty& d : Lookups::duties(f.repo, {.includeArchived = true}))
        if (d.isArchived()) archive = d.id();
    ASSERT_TRUE(archive.startsWith(id + "~"));
    EXPECT_EQ(todayActionsDuty(f, archive).slot(CrewRole::commander)->userId, "u-anna");
    // The flight moves to the copy under its own id; it is not duplicated.
    EXPECT_EQ(Lookups::flightsOf(f.repo, archive).first().id(), flight);
    // A leg holds the duty's id itself, besides belonging to a flight. Moving the flight alone
    // would leave its legs pointing at the fresh duty.
    EXPECT_EQ(Lookups::legsOf(f.repo, flight).first().dutyId(), archive);
    EXPECT_EQ(fresh.helicopterId(), "h-1") << "the roster fills it again";

    // Deleting keeps only the identity fields and the duty's number within its shift.
    f.repo.patch("duty", id, {{"seq", 2}});
    actions.deleteDuty(todayActionsDuty(f, id));
    const SyncRecord* gone = f.repo.get(id);
    EXPECT_TRUE(gone->isDeleted());
    EXPECT_EQ(gone->whole(u"seq"), 2);
    // A field emptied by the deletion can remain in the record with a null value, so nulls are
    // passed over. Whatever still has a value must be in the list, which includes the deletion
    // mark itself.
    for (const auto& field : gone->fields()) {
        if (!field.value.v.is_null()) {
            EXPECT_TRUE(QStringList({"activityId", "baseId", "date", "shift", "extraId", "extraName", "seq", "_deleted"}).contains(field.key))
                << field.key.toStdString();
        }
    }
}

TEST(DutyActions, MergingLegsOfTwoRecordingsMergesTheRecordingsAndDeletingOneTakesItsLegs)
{
    DutyActionsFixture f;
    DutyActions actions = f.actions();
    const QString id = actions.ensureDuty(*Lookups::activity(f.repo, QStringLiteral("a-1")), "2024-05-01", Shift::day);
    // The names with a dot, such as "t.takeoff", are plain field names and not nested objects, so
    // one of them can be patched or read without touching the others.
    auto recording = [&](const QString& logId, const char* takeoff, const char* landing) {
        f.repo.patch("flightLog", logId,
                     {{"helicopterId", "h-1"}, {"t.takeoff", takeoff}, {"t.landing", landing}, {"src.landing", JsonObject{{"kind", "gps"}}}});
    };
    recording("flightLog:1", "2024-05-01T08:00:00.000Z", "2024-05-01T08:30:00.000Z");
    recording("flightLog:2", "2024-05-01T08:31:00.000Z", "2024-05-01T09:00:00.000Z");
    const QString flight = actions.newFlight(todayActionsDuty(f, id));
    const QString first = Lookups::legsOf(f.repo, flight).first().id();
    const QString second = actions.addLeg(todayActionsDuty(f, id), flight);
    // The link from leg to recording is what lets a merge of legs reach the recordings. The leg
    // has times of day, while the recording has full timestamps.
    f.repo.patch("leg", first, {{"flightLogId", "flightLog:1"}, {"takeoff", "08:00"}, {"landing", "08:30"}});
    f.repo.patch("leg", second, {{"flightLogId", "flightLog:2"}, {"takeoff", "08:31"}, {"landing", "09:00"}});

    // The first argument stays and the second is merged into it. Recordings of 08:00 to 08:30 and
    // 08:31 to 09:00 become one of 08:00 to 09:00. The second recording is not checked as deleted
    // but as marked, with the id of the one it went into.
    actions.mergeLegs(*Lookups::leg(f.repo, first), *Lookups::leg(f.repo, second));
    EXPECT_TRUE(f.repo.get(second)->isDeleted());
    EXPECT_EQ(f.repo.get("flightLog:2")->str("mergedInto"), "flightLog:1");
    EXPECT_TRUE(f.repo.get("flightLog:2")->flag("noOfp"));
    EXPECT_EQ(f.repo.get("flightLog:1")->str("t.landing"), "2024-05-01T09:00:00.000Z") << "the stayer takes over the end";
    EXPECT_EQ(f.repo.get("flightLog:1")->str("t.takeoff"), "2024-05-01T08:00:00.000Z") << "but not the start";

    // A recording that opened its own flight takes that flight with its last leg.
    recording("flightLog:3", "2024-05-01T11:00:00.000Z", "2024-05-01T11:30:00.000Z");
    // This mark sets the recording apart from the two above: it says that the flight was opened
    // for it, which lets the flight go once its only leg is deleted.
    f.repo.patch("flightLog", "flightLog:3", {{"ofp", JsonObject{{"created", true}}}});
    const QString own = actions.newFlight(todayActionsDuty(f, id));
    const QString ownLeg = Lookups::legsOf(f.repo, own).first().id();
    f.repo.patch("leg", ownLeg, {{"flightLogId", "flightLog:3"}});
    actions.deleteRecordedFlight("flightLog:3");
    EXPECT_TRUE(f.repo.get(ownLeg)->isDeleted());
    EXPECT_TRUE(f.repo.get(own)->isDeleted());
    EXPECT_TRUE(f.repo.get("flightLog:3")->isDeleted());
    // This flight still holds the merged leg, which is linked to another recording.
    EXPECT_FALSE(f.repo.get(flight)->isDeleted()) << "another flight stays";
    EXPECT_FALSE(f.repo.get(first)->isDeleted());
}

TEST(DutyActions, RemovingARecordingTakesItsLinkedLegsAndTheUnlinkedLegItNames)
{
    DutyActionsFixture f;
    DutyActions actions = f.actions();
    const QString id = actions.ensureDuty(*Lookups::activity(f.repo, QStringLiteral("a-1")), "2024-05-01", Shift::day);
    const QString flight = actions.newFlight(todayActionsDuty(f, id));
    const QString linked = Lookups::legsOf(f.repo, flight).first().id();
    const QString named = actions.addLeg(todayActionsDuty(f, id), flight);
    const QString other = actions.addLeg(todayActionsDuty(f, id), flight);
    const QString unlinked = actions.addLeg(todayActionsDuty(f, id), flight);
    // The recording points to this leg through legId while the leg does not point back. The four
    // legs differ only in such links, so each one checks a single rule of the deletion.
    f.repo.patch("flightLog", "flightLog:4", {{"helicopterId", "h-1"}, {"legId", toJson(named)}});
    f.repo.patch("leg", linked, {{"flightLogId", "flightLog:4"}});
    f.repo.patch("leg", named, {{"flightLogId", ""}});
    // No recording with this id exists in the store. The link alone is enough to keep the leg from
    // being taken.
    f.repo.patch("leg", other, {{"flightLogId", "flightLog:9"}});
    // A link cleared again is none.
    f.repo.patch("leg", unlinked, {{"flightLogId", "flightLog:4"}});
    // The link is set first and then cleared, so the field has a history in the record, unlike
    // that of a leg that never had a link. Only its present value may count.
    f.repo.patch("leg", unlinked, {{"flightLogId", nullptr}});

    actions.deleteRecordedFlight("flightLog:4");
    EXPECT_TRUE(f.repo.get(linked)->isDeleted());
    EXPECT_TRUE(f.repo.get(named)->isDeleted()) << "named by the recording, linked to none";
    EXPECT_FALSE(f.repo.get(other)->isDeleted()) << "linked to another recording";
    EXPECT_FALSE(f.repo.get(unlinked)->isDeleted()) << "its link was cleared and the recording does not name it";
    EXPECT_TRUE(f.repo.get("flightLog:4")->isDeleted());
}
