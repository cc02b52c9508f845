// The check-in desk's rules: where the passengers of a leg sit, who is on a leg, the leg's load,
// the change sets sent for a passenger and the cargo list of a flight.
#include "line/terminal_desk.h"
#include "support/line_fixture.h"

#include <gtest/gtest.h>

namespace {

// The label is the id in capitals. A lower preference is the better seat, and the exit flag is off
// unless given, so a plain seat is open to restricted passengers.
MbStation terminalDeskSeat(const QString& id, int preference, bool nearExit = false)
{
    MbStation s;
    s.id = id;
    s.label = id.toUpper();
    s.preference = preference;
    s.nearExit = nearExit;
    return s;
}

// Four cabin seats: the two best ones by the doors, then two away from them; a stretcher.
MbDefinition terminalDeskCabin()
{
    MbDefinition d;
    d.model = QStringLiteral("H1");
    MbRow front{QStringLiteral("Front"), 3.0, {terminalDeskSeat("s1", 1, true), terminalDeskSeat("s2", 2, true)}};
    MbRow rear{QStringLiteral("Rear"), 4.0, {terminalDeskSeat("s3", 3), terminalDeskSeat("s4", 4)}};
    // The stretcher shares the rear row with s3 and s4 so that the plans below can show it is not
    // handed out: with five adults and four seats the fifth stays unseated although the stretcher
    // is free.
    MbStation stretcher;
    stretcher.id = QStringLiteral("str");
    stretcher.kind = MbStationKind::stretcher;
    rear.stations.append(stretcher);
    d.rows = {front, rear};
    return d;
}

SeatNeed need(const char* id, PaxCategory c = PaxCategory::adult, std::optional<QString> with = std::nullopt,
              std::optional<QString> seat = std::nullopt, bool special = false)
{
    // The special flag is the last parameter here but the third member of SeatNeed, which is
    // filled by position. Keep this order in step with the struct.
    return SeatNeed{QString::fromLatin1(id), c, special, std::move(with), std::move(seat)};
}

// Without an end stop the passenger stays on to the last leg; the stop range is read as "from"
// included and "to" excluded.
ManifestPax pax(const char* id, int from = 0, std::optional<int> to = std::nullopt)
{
    ManifestPax p;
    p.id = QString::fromLatin1(id);
    p.fromStop = from;
    p.toStop = to;
    return p;
}

} // namespace

// Each case gives the needs, the stations already taken by the crew and the expected plan. One
// cabin serves them all, because planning does not change it.
TEST(TerminalSeatPlan, SeatsByPreferenceKeepingRestrictedPassengersFromTheExits)
{
    const MbDefinition cabin = terminalDeskCabin();
    struct Case {
        const char* what;
        QList<SeatNeed> needs;
        QSet<QString> taken;
        QList<std::pair<QString, QString>> seats;
        QStringList unseated;
        QStringList warnings;
    };
    // The expected seats stand in the order in which they are given out, not in the order of the
    // needs. For needs a and child c, the child is placed first and gets s3, the best seat away
    // from the doors; a follows with s1. An infant on a lap has no entry of its own, but its adult
    // then counts as restricted and moves ahead too. A warning names a restricted passenger who
    // ends up by a door, whether by hand, as c on s1, or because s3 and s4 are gone, as c3.
    const QList<Case> cases{
        {"adults fill by preference", {need("a"), need("b")}, {}, {{"a", "s1"}, {"b", "s2"}}, {}, {}},
        {"a child goes to the first seat away from the exits",
         {need("a"), need("c", PaxCategory::child)}, {}, {{"c", "s3"}, {"a", "s1"}}, {}, {}},
        {"the crew's seat is left out", {need("a")}, {"s1"}, {{"a", "s2"}}, {}, {}},
        {"a seat chosen by hand stays, even for a child by the door",
         {need("c", PaxCategory::child, {}, QStringLiteral("s1"))}, {}, {{"c", "s1"}}, {}, {"c"}},
        {"an infant sits on its adult's lap and makes the adult restricted",
         {need("a"), need("m"), need("i", PaxCategory::infant, QStringLiteral("m"))}, {},
         {{"m", "s3"}, {"a", "s1"}}, {}, {}},
        {"an infant without a named adult takes the first free lap",
         {need("a"), need("i", PaxCategory::infant)}, {}, {{"a", "s3"}}, {}, {}},
        {"an infant with no adult has no seat", {need("i", PaxCategory::infant)}, {}, {}, {"i"}, {}},
        {"restricted passengers take exit seats only when nothing else is free",
         {need("c1", PaxCategory::child), need("c2", PaxCategory::child), need("c3", PaxCategory::child, {}, {}, false)},
         {}, {{"c1", "s3"}, {"c2", "s4"}, {"c3", "s1"}}, {}, {"c3"}},
        {"five for four seats: the last is unseated",
         {need("a"), need("b"), need("c"), need("d"), need("e")}, {},
         {{"a", "s1"}, {"b", "s2"}, {"c", "s3"}, {"d", "s4"}}, {"e"}, {}},
        {"a special passenger is kept from the exits",
         {need("a"), need("s", PaxCategory::adult, {}, {}, true)}, {}, {{"s", "s3"}, {"a", "s1"}}, {}, {}},
        {"an infant whose adult already holds one goes to the next free adult",
         {need("a"), need("b"), need("i0", PaxCategory::infant, QStringLiteral("a")), need("i1", PaxCategory::infant, QStringLiteral("a"))},
         {}, {{"a", "s3"}, {"b", "s4"}}, {}, {}},
        {"with no free adult left the second infant has no seat",
         {need("a"), need("i0", PaxCategory::infant, QStringLiteral("a")), need("i1", PaxCategory::infant, QStringLiteral("a"))},
         {}, {{"a", "s3"}}, {"i1"}, {}},
        {"an infant named with a child sits with the first free adult",
         {need("c", PaxCategory::child), need("a"), need("i", PaxCategory::infant, QStringLiteral("c"))},
         {}, {{"c", "s3"}, {"a", "s4"}}, {}, {}},
        {"a seat asked for that the crew holds, or that is no seat, is ignored",
         {need("a", PaxCategory::adult, {}, QStringLiteral("s1")), need("b", PaxCategory::adult, {}, QStringLiteral("str"))},
         {"s1"}, {{"a", "s2"}, {"b", "s3"}}, {}, {}},
        {"infants whose adults found no seat follow the others, in infant order",
         {need("a"), need("b"), need("ia", PaxCategory::infant, QStringLiteral("a")), need("ib", PaxCategory::infant, QStringLiteral("b"))},
         {"s1", "s2", "s3", "s4"}, {}, {"a", "b", "ia", "ib"}, {}},
    };
    for (const Case& c : cases) {
        // The lists are compared with their order, so a change in who is placed first fails here
        // even when everyone keeps the same seat.
        const PaxSeatPlan plan = planSeats(c.needs, cabin, c.taken);
        EXPECT_EQ(plan.seats, c.seats) << c.what;
        EXPECT_EQ(plan.unseated, c.unseated) << c.what;
        EXPECT_EQ(plan.exitWarnings, c.warnings) << c.what;
    }

    // The infant's seat is its adult's; the adult's infant is found back.
    const PaxSeatPlan lap = planSeats({need("m"), need("i", PaxCategory::infant, QStringLiteral("m"))}, cabin, {});
    // The plan has no seat entry for the infant, so the lookup has to go through the adult: m is
    // restricted, gets s3, and i answers with s3 as well.
    EXPECT_EQ(lap.stationOf(QStringLiteral("i")), QStringLiteral("s3"));
    EXPECT_EQ(lap.infantOf(QStringLiteral("m")), QStringLiteral("i"));
    EXPECT_TRUE(lap.ok());

    // An adult holding an infant is seated before the others; with the cabin full, the infant
    // is unseated with its adult.
    const PaxSeatPlan crowded = planSeats({need("a"), need("b"), need("c"), need("d"), need("m"),
                                           need("i", PaxCategory::infant, QStringLiteral("m"))},
                                          cabin, {});
    // Five adults compete for four seats. m goes first because of the infant and takes s3, then a,
    // b and c take s1, s2 and s4, which leaves d. In plain list order m would have been the one
    // left over.
    EXPECT_EQ(crowded.unseated, QStringList{"d"});
    const PaxSeatPlan full = planSeats({need("m"), need("i", PaxCategory::infant, QStringLiteral("m"))}, cabin, {"s1", "s2", "s3", "s4"});
    EXPECT_EQ(full.unseated, (QStringList{"m", "i"}));
    EXPECT_FALSE(full.ok());
    // An infant whose adult has no seat must give an empty result, not a station.
    EXPECT_FALSE(full.stationOf(QStringLiteral("i")));

    // Equal preferences keep the order of the definition.
    MbDefinition even;
    // e0 has preference 4 and goes first; e2 and e1 tie at 5 and keep their listed order. Sorting
    // has to be stable, since a tie broken by id would put e1 before e2.
    even.rows = {MbRow{QStringLiteral("Cabin"), 3.0, {terminalDeskSeat("e2", 5), terminalDeskSeat("e1", 5), terminalDeskSeat("e0", 4)}}};
    EXPECT_EQ(planSeats({need("a"), need("b"), need("c")}, even, {}).seats,
              (QList<std::pair<QString, QString>>{{"a", "e0"}, {"b", "e2"}, {"c", "e1"}}));
}

TEST(TerminalLegs, WhoIsOnALegAndWhatTheyWeigh)
{
    QList<ManifestPax> manifest{pax("whole"), pax("mid", 1, 3), pax("gone")};
    manifest[2].noShow = true;
    // Collects the ids on a leg in manifest order. The manifest is captured by reference, so the
    // lambda sees it as it is at the time of the call.
    const auto ids = [&](int leg) {
        QStringList out;
        for (const ManifestPax& p : TerminalDesk::legPassengers(manifest, leg)) out.append(p.id);
        return out;
    };
    // Leg n runs from stop n to stop n + 1. mid boards at stop 1 and leaves at stop 3, so it is on
    // legs 1 and 2 but no longer on leg 3. The no-show is on none of them.
    EXPECT_EQ(ids(0), QStringList{"whole"});
    EXPECT_EQ(ids(1), (QStringList{"whole", "mid"}));
    EXPECT_EQ(ids(2), (QStringList{"whole", "mid"}));
    EXPECT_EQ(ids(3), QStringList{"whole"});

    // On board counts the weighed mass over the booked one; bags; expected and cargo by leg.
    LineFixture fx;
    // The booked mass comes from expectedPax in the flight record, while the mass on board and the
    // bags come from the manifest. p2 and cargo-1 start at stop 1 and must not count on leg 0.
    const SyncRecord& rec = fx.flight("lineFlight:1",
                                 {{"expectedPax", JsonArray{JsonObject{{"s", "p1"}, {"kg", 90}}, JsonObject{{"s", "p2"}, {"kg", 35}, {"from", 1}}}},
                                  {"cargo", JsonArray{JsonObject{{"id", "cargo-1"}, {"kg", 12.5}, {"from", 1}},
                                                      JsonObject{{"id", "cargo-2"}, {"kg", 3}, {"kind", "medicine"}},
                                                      JsonObject{{"kg", 99}}}}});
    manifest[0].massKg = 106;
    // The weighed 88.4 replaces the 106 beside it. The bag's 12 kg are summed apart and do not
    // enter the mass on board.
    manifest[0].weighedKg = Number(88.4);
    manifest[0].bagKg = Number(12);
    manifest[1].massKg = 35;
    const LineFlight flight(rec);
    const TerminalDesk::LegLoad leg0 = TerminalDesk::legLoad(flight, manifest, 0);
    EXPECT_DOUBLE_EQ(leg0.booked, 90);
    EXPECT_DOUBLE_EQ(leg0.onBoard, 88.4);
    EXPECT_DOUBLE_EQ(leg0.bags, 12);
    EXPECT_DOUBLE_EQ(leg0.cargo, 3);
    const TerminalDesk::LegLoad leg1 = TerminalDesk::legLoad(flight, manifest, 1);
    // On leg 1 both bookings count, 90 + 35 = 125. On board are 88.4 weighed plus 35 for mid, who
    // has no weighed value, which makes 123.4; cargo is 12.5 + 3 = 15.5.
    EXPECT_DOUBLE_EQ(leg1.booked, 125);
    EXPECT_DOUBLE_EQ(leg1.onBoard, 123.4);
    EXPECT_DOUBLE_EQ(leg1.cargo, 15.5);
    // The limit is a difference of half a kilogram, itself included, on both sides. Comparing
    // rounded values would not do: 89.5 rounds up to 90 and would look equal to the booking.
    for (const auto& [onBoard, off] : {std::pair{89.6, false}, {89.5, true}, {90.4, false}, {90.5, true}, {90.0, false}})
        EXPECT_EQ((TerminalDesk::LegLoad{.booked = 90, .onBoard = onBoard}).offBooked(), off) << onBoard << " kg on board of 90 booked";
    EXPECT_EQ(LineFlightDesk::cargo(flight).size(), 2) << "an item without an id is skipped";

    // Counts always add up: checked in and no-show counts as a no-show.
    manifest[2].checkedIn = true;
    manifest[0].checkedIn = true;
    const TerminalDesk::Counts c = TerminalDesk::counts(manifest);
    // whole is checked in, mid is waiting, and gone carries both flags but counts once, as a
    // no-show. The three numbers add up to the three passengers.
    EXPECT_EQ(c.checkedIn, 1);
    EXPECT_EQ(c.noShow, 1);
    EXPECT_EQ(c.waiting, 1);
}

TEST(TerminalChanges, TheChangeSetsOfTheDesk)
{
    ManifestPax p = pax("p");
    p.noShow = true;
    p.weighedKg = Number(80);
    p.docNumber = QStringLiteral("AB1");
    // The passenger has a document number but no type set, so the form supplies "CI". Fields
    // without a value are still sent, as null, and starting at stop 0 is sent as null too.
    TerminalDesk::CheckInForm form = TerminalDesk::CheckInForm::of(p);
    // Untouched: the stored values go back and a no-show becomes checked in.
    EXPECT_EQ(Json(form.changes()),
              JsonText::parse(std::string_view(R"({"weighedKg":80.0,"bagKg":null,"special":null,"specialNote":null,"fromStop":null,)"
                              R"("toStop":null,"gender":null,"docType":"CI","docNumber":"AB1","docExpiry":null,)"
                              R"("checkedIn":true,"noShow":null})")));
    // Typed numbers may have blanks around them and a decimal comma: " 82,5 " is read as 82.5.
    form.weighed = QStringLiteral(" 82,5 ");
    // Text that is no number gives null for the bag; it does not stop the rest of the form from
    // being sent.
    form.bag = QStringLiteral("heavy");
    form.special = false;
    form.note = QStringLiteral("wheelchair");
    // A number made of blanks counts as missing and takes the chosen type with it, so PASS is not
    // sent alone.
    form.docNumber = QStringLiteral("  ");
    form.docType = QStringLiteral("PASS");
    form.from = 1;
    form.to = 3;
    const JsonObject changed = form.changes();
    EXPECT_EQ(changed.at("weighedKg"), Json(82.5));
    EXPECT_TRUE(changed.at("bagKg").is_null());
    EXPECT_TRUE(changed.at("specialNote").is_null()) << "the switch is off";
    EXPECT_TRUE(changed.at("docType").is_null()) << "a type without a number";
    EXPECT_TRUE(changed.at("docNumber").is_null());
    EXPECT_EQ(changed.at("fromStop"), Json(1));
    EXPECT_EQ(changed.at("toStop"), Json(3));

    // Checking in also clears the no-show mark, so the two states do not stay set side by side.
    // Without a document number the set has no document keys, and what is stored about the
    // document is not touched.
    EXPECT_EQ(Json(TerminalDesk::checkIn()), JsonText::parse(std::string_view(R"({"checkedIn":true,"noShow":null})")));
    EXPECT_EQ(Json(TerminalDesk::checkIn(QStringLiteral(""))), JsonText::parse(std::string_view(R"({"checkedIn":true,"noShow":null})")));
    EXPECT_EQ(Json(TerminalDesk::checkIn(QStringLiteral("X9"))),
              JsonText::parse(std::string_view(R"({"checkedIn":true,"noShow":null,"docType":"CI","docNumber":"X9"})")));
    ManifestPax boarded = pax("b");
    // Boarding implies checking in, so both flags are set together. The way back clears the
    // boarded flag alone, and the passenger stays checked in.
    EXPECT_EQ(Json(TerminalDesk::boardingToggle(boarded)), JsonText::parse(std::string_view(R"({"boarded":true,"checkedIn":true})")));
    boarded.boarded = true;
    EXPECT_EQ(Json(TerminalDesk::boardingToggle(boarded)), JsonText::parse(std::string_view(R"({"boarded":null})")));

    // Who is asked for an ID.
    ManifestPax infant = pax("i");
    infant.category = PaxCategory::infant;
    ManifestPax scanned = pax("s");
    // One scanned document is enough to stop the question; an infant is not asked even without
    // one.
    scanned.documents = 1;
    EXPECT_TRUE(TerminalDesk::asksForId(pax("x")));
    EXPECT_FALSE(TerminalDesk::asksForId(infant));
    EXPECT_FALSE(TerminalDesk::asksForId(scanned));

    // Halves round away from zero: 82.5 shows as 83 and -0.5 as -1. Rounding halves to the even
    // number would show 82 instead.
    EXPECT_EQ(TerminalDesk::kg(82.5), QStringLiteral("83 kg"));
    EXPECT_EQ(TerminalDesk::kg(-0.5), QStringLiteral("-1 kg"));
}

TEST(TerminalFlightFields, CargoRoundTripsAndTheHelicopterSwitchKeepsOtherLegs)
{
    // The empty text, the start at stop 0 and the missing end leave no keys in the JSON, and
    // reading it back must restore the same defaults for the items to be equal.
    CargoItem item{QStringLiteral("cargo-x"), 4.5, CargoKind::medicine, CargoHold::rear, QString(), 0, std::nullopt};
    EXPECT_EQ(Json(item.toJson()), JsonText::parse(std::string_view(R"({"id":"cargo-x","kg":4.5,"hold":"rear","kind":"medicine"})")));
    EXPECT_EQ(CargoItem::fromJson(Json(item.toJson())), item);
    EXPECT_TRUE(TerminalIds::cargo().startsWith(QStringLiteral("cargo-")));
    EXPECT_NE(TerminalIds::cargo(), TerminalIds::cargo());

    LineFixture fx;
    const SyncRecord& rec = fx.flight("lineFlight:1", {{"legHeli", JsonObject{{"2", "h-old"}}}});
    const LineFlight flight(rec);
    // Takes the value of the first change without looking at its field name; it suits switchLegs,
    // whose result holds the leg map.
    const auto mapOf = [](const FieldChanges& c) { return c.begin()->second; };
    // The arguments are the flight, its three legs, the leg to switch, the helicopter and whether
    // the whole flight changes. The new map replaces the stored one, so a switch of leg 1 has to
    // carry "2":"h-old" along. With the last argument true, legs 0, 1 and 2 all get h2.
    EXPECT_EQ(mapOf(TerminalDesk::switchLegs(flight, 3, 1, QStringLiteral("h2"), false)),
              JsonText::parse(std::string_view(R"({"2":"h-old","1":"h2"})")));
    EXPECT_EQ(mapOf(TerminalDesk::switchLegs(flight, 3, 1, QStringLiteral("h2"), true)),
              JsonText::parse(std::string_view(R"({"2":"h2","0":"h2","1":"h2"})")));

    // The tile's state: cancelled wins over closed; an empty terminal list is "Checking in".
    const SyncRecord& f2 = fx.flight("lineFlight:2", {{"status", "cancelled"}, {"terminalClosedAt", "2024-05-01T10:00:00Z"}});
    EXPECT_EQ(TerminalDesk::checkInState(LineFlight(f2)), TerminalDesk::CheckInState::cancelled);
    const SyncRecord& f3 = fx.flight("lineFlight:3", {{"status", "open"}, {"terminalPax", JsonArray{}}});
    EXPECT_EQ(TerminalDesk::checkInState(LineFlight(f3)), TerminalDesk::CheckInState::checkingIn);
    // Here the terminal list is absent, not empty, and that alone separates "not started" from
    // "checking in". Dropping an empty list when a flight is stored would change its state.
    const SyncRecord& f4 = fx.flight("lineFlight:4", {{"status", "open"}});
    EXPECT_EQ(TerminalDesk::checkInState(LineFlight(f4)), TerminalDesk::CheckInState::notStarted);
}

TEST(TerminalFlightFields, LoadPassengersWriteOnlyWhatIsSet)
{
    // Zero is treated differently at the two ends: "from":0 is the default and is left out, while
    // "to":0 is kept, because a missing "to" means no end stop. A missing category is read as
    // adult and then written out.
    const std::pair<const char*, const char*> cases[] = {
        // written back exactly as read
        {R"({"s":"p3","c":"infant","kg":10,"with":"p1"})", R"({"s":"p3","c":"infant","kg":10,"with":"p1"})"},
        {R"({"s":"p1","c":"adult","kg":80.5,"bag":12,"seat":"s2","special":true,"from":1,"to":2})",
         R"({"s":"p1","c":"adult","kg":80.5,"bag":12,"seat":"s2","special":true,"from":1,"to":2})"},
        // defaults left out, the category always written
        {R"({"s":"p2","kg":70,"bag":0,"from":0,"special":false})", R"({"s":"p2","c":"adult","kg":70})"},
        {R"({"s":"p4","c":"child","kg":35,"to":0})", R"({"s":"p4","c":"child","kg":35,"to":0})"},
    };
    for (const auto& [read, written] : cases) {
        const std::optional<LoadPax> pax = LoadPax::fromJson(JsonText::parse(std::string_view(read)));
        // Ends the test on an entry that cannot be read, since the lines after it dereference the
        // result.
        ASSERT_TRUE(pax) << read;
        EXPECT_EQ(Json(pax->toJson()), JsonText::parse(std::string_view(written))) << read;
        // Reading the written form again must give an equal passenger, which shows that the keys
        // left out carried nothing but defaults.
        EXPECT_EQ(LoadPax::fromJson(Json(pax->toJson())), pax) << read;
    }
}
