/*
 * Checks who is aboard which flight of a duty, from the stored boarding sets up to the finished
 * boarding list. A set is a "board." field of the duty that names a kind, a place and its members;
 * the place is a leg id, a numbered flight such as "flight:3", or "planned". Boarding and
 * BoardingMoves work out changes to these sets, and BoardingList merges legs, line bookings, duty
 * entries, patients and sets into one list per flight. None of the edits takes effect by itself: a
 * test patches the returned changes into the duty, then reads the duty and builds the list again.
 */
#include "model/lookups.h"
#include "flight/flight_log.h"
#include "support/qt_printers.h"
#include "support/duty_fixture.h"

#include "line/boarding.h"
#include "line/boarding_list.h"
#include "flight/flight_log.h"
#include "model/lookups.h"

#include <gtest/gtest.h>

namespace {

// One duty of a day with its flight form; legs are added in flight order.
struct BoardingFixture : DutyFixture {
    // Gives each added leg the next index, so the order of the leg() calls is the order of the
    // flights.
    int legs = 0;

    BoardingFixture(const char* date = "2024-06-10")
    {
        put("duty", "duty-1", {{"date", date}});
        put("form", "flight-1", {{"formType", "ofp"}, {"dutyId", "duty-1"}, {"createdAt", "2024-06-10T06:00:00Z"}});
    }

    // The fields come by value and are completed here. A flightId, dutyId or index passed in would
    // be overwritten.
    void leg(const QString& id, JsonObject fields = {})
    {
        fields["flightId"] = "flight-1";
        fields["dutyId"] = "duty-1";
        fields["index"] = legs++;
        put("leg", id, fields);
    }

    // Reads the store anew on each call, so a call made after apply() sees the patched duty.
    Duty duty() const { return *Lookups::duty(store, QStringLiteral("duty-1")); }
    // An empty optional means there is nothing to change and leaves the store alone.
    void apply(const std::optional<FieldChanges>& changes)
    {
        if (changes) store.patch(QStringLiteral("duty"), QStringLiteral("duty-1"), *changes);
    }
    // Gives an empty optional when the duty has no such set, so a test can also ask whether one
    // exists.
    std::optional<BoardingSet> set(const QString& id) const { return BoardingSet::fromJson(id, duty().record()["board." + id]); }
};

// 11:00 local time on the fixture's default day. The legs give bare clock times, so this is built
// in the same local zone and then turned into UTC, which keeps the cases valid in whatever zone
// the tests run.
const QDateTime boardingNow = QDateTime(QDate(2024, 6, 10), QTime(11, 0), localZone()).toUTC();

// The offset serves times after midnight, which belong to the day after the duty's date.
QString boardingLocalIso(int hour, int minute, int dayOffset = 0)
{
    return QDateTime(QDate(2024, 6, 10).addDays(dayOffset), QTime(hour, minute), localZone()).toUTC().toString(Qt::ISODateWithMs);
}

// Keeps the order of the people, so comparing keys checks the sorting as well as who is there.
QStringList boardingKeys(const QList<BoardPax>& people)
{
    QStringList out;
    for (const BoardPax& p : people) out.append(p.key);
    return out;
}

} // namespace

TEST(BoardingSets, KeysPlacesAndWrites)
{
    // Dots, dashes and brackets of the key become underscores, leaving the dot after "pseg" as the
    // only one in the field name.
    EXPECT_EQ(Boarding::segField("other.9f3c-1"), "pseg.other_9f3c_1");
    EXPECT_EQ(Boarding::segField("others[0]"), "pseg.others_0_");
    EXPECT_EQ(Boarding::flightNumber(QStringLiteral("flight:12")), 12);
    // Flights count from 1, so 0 is refused like text that is no number or another prefix.
    for (const char* place : {"flight:0", "flight:x", "plan:7"}) EXPECT_FALSE(Boarding::flightNumber(QString::fromLatin1(place))) << place;
    EXPECT_EQ(Boarding::newSetIdAt(1'718'000'000'123'457), QString::number(1'718'000'000'123'457LL, 36));
    // Whole microseconds of the clock: ids made within one millisecond differ.
    bool subMillisecond = false;
    // One reading may happen to fall on a whole millisecond, so several are tried. A clock that
    // counted only milliseconds would end in 000 all 50 times and fail.
    for (int i = 0; i < 50 && !subMillisecond; ++i) {
        bool ok = false;
        const qint64 micros = Boarding::newSetId().toLongLong(&ok, 36);
        ASSERT_TRUE(ok);
        subMillisecond = micros % 1000 != 0;
    }
    EXPECT_TRUE(subMillisecond);

    BoardingFixture f;
    // The empty destination is there to show up as "?" in the description.
    f.leg("leg-a", {{"from", "TN"}, {"to", ""}});
    // The three sets share one time, so only their ids can decide which is the latest. "s3" points
    // to a leg that doesn't exist.
    f.put("duty", "duty-1",
          {{"board.s1", BoardingSet{.id = "s1", .kind = BoardKind::embark, .legId = "flight:2", .members = {"other.a"}, .at = "2024-06-10T08:00:00.000Z"}.toJson()},
           {"board.s2", BoardingSet{.id = "s2", .kind = BoardKind::disembark, .legId = "leg-a", .members = {"other.a", "other.b", "other.c"}, .at = "2024-06-10T08:00:00.000Z"}.toJson()},
           {"board.s3", BoardingSet{.id = "s3", .kind = BoardKind::disembark, .legId = "gone", .members = {"other.b"}, .at = "2024-06-10T08:00:00.000Z"}.toJson()}});
    // The placeholder "flight:2" is described by its number, although the duty has only one leg so
    // far.
    EXPECT_EQ(Boarding::describe(f.store, f.duty(), "other.a"), "embarks on flight 2, leaves after TN → ?");
    EXPECT_EQ(Boarding::describe(f.store, f.duty(), "other.b"), "leaves after a flight") << "equal times: the greater id is the latest";
    EXPECT_EQ(Boarding::describe(f.store, f.duty(), "other.z"), "every flight");

    // Taking a member out rewrites the sets that keep others and deletes those left empty.
    const FieldChanges out = BoardingMoves::takeOut(f.duty(), "other.b");
    // "other.b" is in s2 and s3. The first keeps two members and is rewritten; the second held
    // nobody else, so its field is set to null.
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(BoardingSet::fromJson("s2", *out.find(u"board.s2"))->members, (QStringList{"other.a", "other.c"}));
    EXPECT_TRUE(out.find(u"board.s3")->is_null());
    // With a kind given, only sets of that kind are touched: "other.a" leaves s2 but stays in the
    // embark set s1.
    EXPECT_TRUE(BoardingMoves::takeOut(f.duty(), "other.a", BoardKind::disembark).contains(u"board.s2"));
    EXPECT_FALSE(BoardingMoves::takeOut(f.duty(), "other.a", BoardKind::disembark).contains(u"board.s1"));

    // One segment is no list of segments: the field goes.
    EXPECT_TRUE(Boarding::writeSegments("other.a", {{"leg-a", std::nullopt}}).find(u"pseg.other_a")->is_null());
    // Each segment is a first and a last place, and a missing one leaves that side open. These two
    // mean aboard up to leg-a and again from flight 3 on.
    f.apply(Boarding::writeSegments("other.a", {{std::nullopt, "leg-a"}, {"flight:3", std::nullopt}}));
    EXPECT_EQ(Boarding::segments(f.duty(), "other.a").size(), 2);
}

TEST(AutomaticBoarding, PassengersAndPatientsFollowTheRecordedTimes)
{
    struct Case {
        const char* what;
        QList<JsonObject> legs;
        // Added at, local hour and minute on the duty's day; none: an entry without "at".
        std::optional<std::pair<int, int>> paxAdded;
        // When the patient was recovered, as a UTC timestamp. Without it the patient is still put
        // on a flight in the air, but does not wait for a later one.
        std::optional<QString> recovered;
        // Expected embark place of the passenger and of the patient ("" for none).
        QString paxOn;
        QString patientOn;
        // "planned" when the patient is expected to wait for a flight that has not started,
        // otherwise empty.
        QString patientWaits;
    };
    // In the midnight case, block-on at 00:20 is earlier than block-off at 23:40, so it belongs to
    // the 11th. The recovery at 00:10 on the 11th then falls before the end of leg-1 and the
    // patient goes onto it. Left on the 10th, that leg would seem over long before the recovery.
    const QList<Case> cases{
        {"added after the last landing, boarded on the flight in the air",
         {{{"blockOff", "10:00"}, {"blockOn", "10:35"}}, {{"blockOff", "10:50"}}}, std::pair{10, 40}, std::nullopt, "leg-2", "leg-2", ""},
        {"added before the landing: no set, and so on every flight",
         {{{"blockOff", "10:00"}, {"blockOn", "10:35"}}, {{"takeoff", "10:50"}}}, std::pair{10, 30}, std::nullopt, "", "leg-2", ""},
        {"nothing in the air: nobody embarked, patients without recovery wait for nothing",
         {{{"blockOff", "10:00"}, {"blockOn", "10:35"}}, {}}, std::pair{10, 40}, std::nullopt, "", "", ""},
        {"recovered after the first leg ended: onto the second, which has taken off",
         {{{"blockOff", "09:30"}, {"blockOn", "10:00"}}, {{"takeoff", "10:30"}}}, std::nullopt, boardingLocalIso(10, 20), "", "leg-2", ""},
        {"recovered after the first leg ended, the second not started: waits for the next flight",
         {{{"blockOff", "09:30"}, {"blockOn", "10:00"}}, {}}, std::nullopt, boardingLocalIso(10, 20), "", "", "planned"},
        {"a leg over midnight ends the next day",
         {{{"blockOff", "23:40"}, {"blockOn", "00:20"}}, {{"blockOff", "00:50"}}}, std::nullopt, boardingLocalIso(0, 10, 1), "", "leg-1", ""},
        // The landing of a night duty's previous leg is on the next day too: an entry of the
        // evening was made before it and is not embarked automatically.
        {"night duty: the last landing after midnight",
         {{{"blockOff", "23:40"}, {"blockOn", "00:20"}}, {{"blockOff", "00:50"}}}, std::pair{23, 50}, std::nullopt, "", "leg-2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardingFixture f;
        for (int i = 0; i < c.legs.size(); ++i) f.leg(QStringLiteral("leg-%1").arg(i + 1), c.legs[i]);
        JsonObject pax{{"name", "Guest"}, {"function", "Passenger"}};
        // An entry without "at" cannot be compared with the last landing. The rows with no time
        // therefore expect no embark set for the passenger, even with a flight in the air.
        if (c.paxAdded) pax["at"] = toJson(boardingLocalIso(c.paxAdded->first, c.paxAdded->second));
        f.put("duty", "duty-1", {{"other.g", pax}});
        JsonObject patient{{"dutyId", "duty-1"}, {"missionId", "m"}, {"patientNo", 1}};
        if (c.recovered) patient["recoveredAt"] = toJson(*c.recovered);
        f.put("medicalSummary", "ms1", patient);

        f.apply(Boarding::autoPatch(f.store, f.duty(), boardingNow));
        const auto paxOn = Boarding::latest(f.duty(), "other.g", BoardKind::embark);
        // "?" stands for a set without a leg, so that it can't pass for having no set, which gives
        // an empty string.
        EXPECT_EQ(paxOn ? paxOn->legId.value_or("?") : QString(), c.paxOn);
        const auto patientOn = Boarding::latest(f.duty(), "patient:ms1", BoardKind::embark);
        const QString place = patientOn ? patientOn->legId.value_or("?") : QString();
        // The same set yields either a leg or "planned". Splitting it over two expectations makes
        // each row state both that the patient is aboard and that they are not waiting, or the
        // reverse.
        EXPECT_EQ(place == u"planned" ? QString() : place, c.patientOn);
        EXPECT_EQ(place == u"planned" ? place : QString(), c.patientWaits);
        // A patient put on a flight also gets a set for leaving it, on the same leg. Its id is
        // built from the leg and the patient key, with the colon turned into an underscore.
        if (!c.patientOn.isEmpty()) {
            const auto off = Boarding::latest(f.duty(), "patient:ms1", BoardKind::disembark);
            ASSERT_TRUE(off);
            EXPECT_EQ(off->id, "auto-off-" + c.patientOn + "-patient_ms1");
            EXPECT_EQ(off->legId, c.patientOn);
        }
        if (!c.patientWaits.isEmpty()) {
            // The flight without times is already there as a leg: the waiting set moves onto it.
            EXPECT_TRUE(f.set("mv-patient_ms1"));
            // The move is only inspected and not applied, so the second run below still meets the
            // set on "planned".
            const auto moved = BoardingMoves::plannedPatch(f.store, f.duty(), boardingNow);
            ASSERT_TRUE(moved);
            EXPECT_EQ(BoardingSet::fromJson("x", *moved->find(u"board.mv-patient_ms1"))->legId, "leg-2");
        }
        // The sets written by the first run must be recognised as already there, otherwise each
        // run would change the duty again.
        EXPECT_FALSE(Boarding::autoPatch(f.store, f.duty(), boardingNow)) << "a second run changes nothing";
    }
}

TEST(AutomaticBoarding, AWaitingPatientMovesOntoTheNextFlightOnceItExists)
{
    // The unreadable date leaves the duty without a day. Automatic sets need one, while moving a
    // waiting patient works without it, as the patch further down shows.
    BoardingFixture f("not a date");
    f.leg("leg-1", {{"blockOff", "09:30"}, {"blockOn", "10:00"}});
    f.put("medicalSummary", "ms1", {{"dutyId", "duty-1"}, {"missionId", "m"}, {"patientNo", 1}});
    f.put("duty", "duty-1", {{"board.mv-patient_ms1", BoardingSet{.id = "mv-patient_ms1", .kind = BoardKind::embark, .legId = "planned", .members = {"patient:ms1"}, .at = "2024-06-10T08:00:00.000Z"}.toJson()}});
    EXPECT_FALSE(Boarding::autoPatch(f.store, f.duty(), boardingNow)) << "no duty day, no automatic sets";
    // The only leg has already ended, so there is no flight to move onto.
    EXPECT_FALSE(BoardingMoves::plannedPatch(f.store, f.duty(), boardingNow));
    // Has no times at all, which makes it the next flight but not one in the air.
    f.leg("leg-2");
    f.apply(BoardingMoves::plannedPatch(f.store, f.duty(), boardingNow));
    EXPECT_EQ(f.set("mv-patient_ms1")->legId, "leg-2");
    // Only the place of the set changes. Its time stays the original one, not the moment of the
    // move.
    EXPECT_EQ(f.set("mv-patient_ms1")->at, "2024-06-10T08:00:00.000Z");
    EXPECT_EQ(f.set("auto-off-leg-2-patient_ms1")->members, QStringList{"patient:ms1"});
    // After the move the set names a real leg, so nothing is left waiting.
    EXPECT_FALSE(BoardingMoves::plannedPatch(f.store, f.duty(), boardingNow));
    EXPECT_EQ(BoardingMoves::nextFlight(f.store, f.duty())->id(), "leg-2");
    EXPECT_FALSE(BoardingMoves::inFlightLeg(f.store, f.duty()));
}

namespace {

// A line flight A → B → C → D flown by the duty as its three legs, with a full cabin of
// booked passengers of every category.
struct BoardingLineFixture : BoardingFixture {
    BoardingLineFixture()
    {
        // The three legs are in three states: the first has ended, the second is in the air
        // because it has no block-on, and the third has not started.
        leg("leg-1", {{"from", "A"}, {"to", "B"}, {"blockOff", "08:00"}, {"blockOn", "08:20"}});
        leg("leg-2", {{"from", "B"}, {"to", "C"}, {"blockOff", "08:40"}});
        leg("leg-3", {{"from", "C"}, {"to", "D"}});
        // Ties the legs to the line flight, which names this tasking. The order of the ids matches
        // the stops of the line.
        put("tasking", "tasking-1", {{"legIds", JsonArray{"leg-1", "leg-2", "leg-3"}}});
        // "from" and "to" count stops from 0 for A, and a missing one means the start or the end
        // of the line. So p3 with "to" 1 leaves at B, p5 with "from" 2 boards at C, and p6 flies
        // only from B to C.
        put("lineFlight", "lineFlight:1",
            {{"departAt", "2024-06-10T06:00:00.000Z"},
             {"taskingId", "tasking-1"},
             {"expectedPax", JsonArray{JsonObject{{"s", "p1"}, {"kg", 80}, {"bag", 10}},
                                       JsonObject{{"s", "p2"}, {"c", "child"}, {"kg", 35}, {"from", 1}},
                                       JsonObject{{"s", "p3"}, {"kg", 70}, {"to", 1}},
                                       JsonObject{{"s", "p4"}, {"c", "infant"}, {"kg", 9}, {"with", "p1"}},
                                       JsonObject{{"s", "p5"}, {"kg", 75}, {"from", 2}},
                                       JsonObject{{"s", "p6"}, {"kg", 65}, {"from", 1}, {"to", 2}}}}});
        put("user", "u1", {{"firstName", "Gina"}, {"lastName", "Bassi"}, {"weight", 60}});
    }
};

} // namespace

TEST(BoardingList, LinePassengersJoinAndLeaveAlongAMultiStopLine)
{
    BoardingLineFixture f;
    // The duty saw p5 board one stop early and p6 not at all; a woman travels with it from
    // the second flight, and a patient from the start.
    f.put("duty", "duty-1", {{"lpax.lineFlight:1.p5", JsonObject{{"from", 1}}},
                             {"lpax.lineFlight:1.p6", JsonObject{{"off", true}}},
                             {"other.w", JsonObject{{"userId", "u1"}, {"function", "Passenger"}, {"generic", "female"}}},
                             {"other.t", JsonObject{{"name", "Technician"}, {"function", "Technician"}}},
                             {"board.mv-other_w", BoardingSet{.id = "mv-other_w", .kind = BoardKind::embark, .legId = "leg-2", .members = {"other.w"}, .at = "2024-06-10T06:00:00.000Z"}.toJson()}});
    // Age and sex are what give this patient the code CH/F below, and the 30 kg go into the weight
    // of the flight.
    f.put("medicalSummary", "ms1", {{"dutyId", "duty-1"}, {"missionId", "m"}, {"patientNo", 1}, {"ageYears", 8}, {"sex", "F"}, {"weightKg", 30}});
    const BoardList list = BoardingList::of(f.store, f.duty());
    ASSERT_EQ(list.flights.size(), 3);

    // Keys of booked passengers join the line flight's id and the passenger's id, since "p1" alone
    // is only known within its booking.
    const QString l = "line:lineFlight:1:";
    struct Expect {
        QStringList onBoard, boarding, leaving, offBoard;
        QString from, to;
    };
    // People come in the order booked passengers, duty entries, patients. The technician "other.t"
    // is in none of the lists. p6 is listed as off board only on the second flight, the one sector
    // that was booked.
    const Expect expected[] = {
        {{l + "p1", l + "p3", l + "p4", "patient:ms1"}, {l + "p1", l + "p3", l + "p4"}, {l + "p3"}, {}, "A", "B"},
        {{l + "p1", l + "p2", l + "p4", l + "p5", "other.w", "patient:ms1"}, {l + "p2", l + "p5", "other.w"}, {}, {l + "p6"}, "B", "C"},
        {{l + "p1", l + "p2", l + "p4", l + "p5", "other.w", "patient:ms1"}, {}, {l + "p1", l + "p2", l + "p4", l + "p5", "other.w", "patient:ms1"}, {}, "C", "D"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const BoardFlight& flight = list.flights[i];
        EXPECT_EQ(flight.sector, i);
        EXPECT_EQ(flight.sectors, 3);
        EXPECT_EQ(boardingKeys(flight.onBoard), expected[i].onBoard);
        EXPECT_EQ(boardingKeys(flight.boarding()), expected[i].boarding);
        EXPECT_EQ(boardingKeys(flight.leaving()), expected[i].leaving);
        EXPECT_EQ(boardingKeys(flight.offBoard), expected[i].offBoard);
        EXPECT_EQ(flight.from, expected[i].from);
        EXPECT_EQ(flight.to, expected[i].to);
    }
    const BoardFlight& second = list.flights[1];
    QStringList codes, names;
    // Collected in the order of onBoard, so codes[3] is p5 and codes[4] the woman.
    for (const BoardPax& p : second.onBoard) {
        codes.append(p.code());
        names.append(p.name);
    }
    EXPECT_EQ(codes, (QStringList{"AD", "CH", "INF", "AD", "AD/F", "CH/F"}));
    // The booking holds no names, so they are made from the number in the id: "p4" becomes
    // "Passenger 4".
    EXPECT_EQ(names.mid(0, 4), (QStringList{"Passenger 1", "Passenger 2", "Passenger 4", "Passenger 5"}));
    EXPECT_EQ(names[5], "Patient 1");
    // Adds up to 289. The 10 kg of baggage booked for p1 are not part of it.
    EXPECT_EQ(second.kg(), 80 + 35 + 9 + 75 + 60 + 30);
    // Index 3 is p5, whose first stop the duty moved from 2 to 1.
    EXPECT_TRUE(second.onBoard[3].changed);
    EXPECT_EQ(second.onBoard[0].source, BoardSource::booked);
    EXPECT_EQ(list.current()->id, "leg-2") << "the flight in the air";
    EXPECT_TRUE(list.waiting.isEmpty());
}

TEST(BoardingList, EditsOfTheListBecomeDutyChanges)
{
    BoardingLineFixture f;
    f.put("duty", "duty-1", {{"other.w", JsonObject{{"name", "Wanda"}, {"function", "Passenger"}}}});
    const QDateTime now = boardingNow;
    BoardList list = BoardingList::of(f.store, f.duty());
    // Returns a copy, so the person stays usable after the list is rebuilt. A missing key is
    // reported as a failure, and the test goes on with an empty person.
    const auto find = [](const BoardFlight& flight, const QString& key) {
        for (const BoardPax& p : flight.onBoard)
            if (p.key == key) return p;
        ADD_FAILURE() << key.toStdString();
        return BoardPax{};
    };
    // Nobody set anything: aboard every flight, boarding nowhere, leaving after the last.
    EXPECT_EQ(boardingKeys(list.flights[2].leaving()).contains("other.w"), true);
    EXPECT_FALSE(find(list.flights[0], "other.w").boards);

    // Line passenger p1 leaves after the second flight instead of the third.
    const BoardPax p1 = find(list.flights[0], "line:lineFlight:1:p1");
    // The second flight has index 1 and ends at stop 2, so "to" becomes 2. "from" is not written,
    // as the boarding stop still follows the booking.
    f.apply(BoardingList::leaveAt(list, f.duty(), p1, list.flights[1], now));
    EXPECT_EQ(f.duty().record()["lpax.lineFlight:1.p1"], Json(JsonObject{{"to", 2}}));
    // The list is a snapshot of the duty, so it is built again after each change that later steps
    // rely on.
    list = BoardingList::of(f.store, f.duty());
    EXPECT_TRUE(find(list.flights[1], "line:lineFlight:1:p1").leaves);
    // Back to the booking.
    f.apply(BoardingList::automatic(find(list.flights[0], "line:lineFlight:1:p1")));
    EXPECT_FALSE(f.duty().record().has("lpax.lineFlight:1.p1"));

    // The woman leaves after the first flight, then is moved to board at the third: she then
    // also leaves there.
    list = BoardingList::of(f.store, f.duty());
    // A duty passenger has no booking to override, so this edit is kept in boarding sets, whose
    // ids start with "mv-" for boarding and "mvoff-" for leaving.
    f.apply(BoardingList::leaveAt(list, f.duty(), find(list.flights[0], "other.w"), list.flights[0], now));
    list = BoardingList::of(f.store, f.duty());
    EXPECT_EQ(boardingKeys(list.flights[1].onBoard).contains("other.w"), false);
    // She is looked up in the first flight because she is aboard only there now. The extra second
    // makes the new sets later than the ones just written, and the latest set is the one that
    // counts.
    f.apply(BoardingList::boardAt(list, f.duty(), find(list.flights[0], "other.w"), list.flights[2], now.addSecs(1)));
    list = BoardingList::of(f.store, f.duty());
    EXPECT_FALSE(boardingKeys(list.flights[0].onBoard).contains("other.w"));
    EXPECT_TRUE(find(list.flights[2], "other.w").boards);
    EXPECT_TRUE(find(list.flights[2], "other.w").leaves);

    // Marking a line passenger off keeps the stops; the duty passenger's entry goes with its sets.
    f.put("duty", "duty-1", {{"lpax.lineFlight:1.p3", JsonObject{{"from", 0}}}});
    list = BoardingList::of(f.store, f.duty());
    const BoardPax p3 = find(list.flights[0], "line:lineFlight:1:p3");
    // "off" is added beside the "from" already stored, so the stops are still there if the
    // passenger is taken aboard again.
    EXPECT_EQ(*BoardingList::notOnBoard(f.duty(), p3)->find(u"lpax.lineFlight:1.p3"), Json(JsonObject{{"from", 0}, {"off", true}}));
    // Removes the entry together with both of its sets, since sets left behind would name somebody
    // who is no longer in the duty.
    const FieldChanges gone = *BoardingList::notOnBoard(f.duty(), find(list.flights[2], "other.w"));
    EXPECT_TRUE(gone.find(u"other.w")->is_null());
    EXPECT_TRUE(gone.find(u"board.mv-other_w")->is_null());
    EXPECT_TRUE(gone.find(u"board.mvoff-other_w")->is_null());
}

TEST(BoardingList, PlaceholdersHoldPeopleUntilTheirFlightExists)
{
    BoardingFixture f;
    // No legs, no planned blocks: only placeholder boardings wait.
    f.put("duty", "duty-1", {{"other.a", JsonObject{{"name", "A"}}},
                             {"other.b", JsonObject{{"name", "B"}, {"function", "Passenger"}}},
                             {"board.mv-other_b", BoardingSet{.id = "mv-other_b", .kind = BoardKind::embark, .legId = "flight:3", .members = {"other.b"}, .at = "x"}.toJson()}});
    // With no flights at all, only people with a boarding placeholder are waiting. "other.a" has
    // no set and so is not listed.
    BoardList list = BoardingList::of(f.store, f.duty());
    EXPECT_TRUE(list.flights.isEmpty());
    EXPECT_FALSE(list.current());
    EXPECT_EQ(boardingKeys(list.waiting), QStringList{"other.b"});

    f.leg("leg-1", {{"blockOff", "08:00"}, {"blockOn", "08:30"}});
    f.leg("leg-2", {{"blockOff", "09:00"}, {"blockOn", "09:30"}});
    list = BoardingList::of(f.store, f.duty());
    // The number is counted over the legs that exist, and with two of them "flight:3" still
    // matches none.
    EXPECT_EQ(boardingKeys(list.waiting), QStringList{"other.b"}) << "flight:3 of two flights";
    EXPECT_EQ(boardingKeys(list.flights[0].onBoard), QStringList{"other.a"});
    EXPECT_EQ(list.current()->id, "leg-2") << "all flown: the last";
    // Being the third leg is enough for "flight:3" to point to it; the stored set is not rewritten
    // for this.
    f.leg("leg-3");
    list = BoardingList::of(f.store, f.duty());
    EXPECT_TRUE(list.waiting.isEmpty());
    EXPECT_EQ(boardingKeys(list.flights[2].boarding()), QStringList{"other.b"});

    // Adding a passenger boards and leaves at the given place.
    const FieldChanges added = BoardingList::addAt(CrewSlot{.name = "Child", .function = "Passenger"}, "leg-3", "leg-3", "n1",
                                                   GenericPax::child, boardingNow);
    f.apply(added);
    // Gives a null pointer unless the field holds an object, so it is checked before it is read.
    const auto* entry = f.duty().record()["other.n1"].if_object();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->at("generic"), Json("child"));
    EXPECT_EQ(entry->at("at"), Json(toJson(FlightTime::isoUtc(boardingNow))));
    list = BoardingList::of(f.store, f.duty());
    // Entries are in the order they were added ("at", else the field's stamp).
    EXPECT_EQ(boardingKeys(list.flights[2].onBoard), (QStringList{"other.n1", "other.a", "other.b"}));
    EXPECT_EQ(list.flights[2].onBoard[0].code(), "CH");
    // The child and "other.b" both board at the third flight, which leaves only the person without
    // sets on the second.
    EXPECT_EQ(boardingKeys(list.flights[1].onBoard), QStringList{"other.a"});
}
