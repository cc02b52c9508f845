// Hoist cycles, cargo pieces and equipment presets kept on a duty.
#include "flight/cargo_items.h"
#include "flight/crew_weight.h"
#include "support/flight_plan_fixture.h"
#include "flight/hoist.h"
#include "model/lookups.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The extra members come in by value and "at" and "dir" are set after them, so the two named
// arguments win over members of the same name in extra.
JsonObject cycle(const char* at, const char* dir = "down", JsonObject extra = {})
{
    extra["at"] = at;
    extra["dir"] = dir;
    return extra;
}

QStringList keysOf(const QList<HoistCycle>& cycles)
{
    QStringList keys;
    for (const HoistCycle& c : cycles) keys.append(c.key);
    return keys;
}

} // namespace

TEST(HoistCyclesTest, LogOrderWithCyclesMovedByHand)
{
    FlightPlanFixture f;
    // Cycles a and b have no "ord" and are numbered from their place in the log, 1 and 2, while c
    // carries 1 by hand. The entry with an unreadable time and the null entry give no cycle, so
    // the indexes used below run from 0 to 2.
    f.duty("d1", "2024-05-01", {},
           {{"hoist.a", cycle("2024-05-01T10:00:00Z")},
            {"hoist.b", cycle("2024-05-01T10:05:00Z", "UP")},
            {"hoist.c", cycle("2024-05-01T10:10:00Z", "up", {{"ord", 1}})},
            {"hoist.bad", cycle("not a time")},
            {"hoist.gone", nullptr}});
    const Duty duty = *Lookups::duty(f.store, QStringLiteral("d1"));
    const QList<HoistCycle> cycles = HoistCycles::of(duty);
    EXPECT_EQ(keysOf(cycles), (QStringList{"a", "c", "b"})) << "numbers 1, 2, 1: the tie goes to the earlier time";
    EXPECT_TRUE(cycles[2].down) << "only the exact text up means up";
    EXPECT_FALSE(cycles[1].down);

    // Index 3 is one past the last of the three cycles, so there is nothing to move and the patch
    // is empty.
    EXPECT_TRUE(HoistCycles::reorder(duty, 3, 0).empty());
    // A target past the end is brought back to the last place: a leaves index 0 and lands behind
    // b.
    const FieldChanges moved = HoistCycles::reorder(duty, 0, 99);
    // The whole log is renumbered from 1, so c is in the patch although its number stays 1.
    // Writing a alone would leave b depending on a number taken from its place.
    ASSERT_EQ(moved.size(), 3u);
    QStringList order;
    for (const auto& [k, v] : moved) order.append(k + "=" + QString::number(v.as_object().at("ord").as_int64()));
    EXPECT_EQ(order, (QStringList{"hoist.c=1", "hoist.b=2", "hoist.a=3"}));

    // The list was read before the move and the patches were not stored, so index 1 is still c
    // with number 1. Writing it out adds the milliseconds to its time and leaves out the flight it
    // does not have.
    HoistCycle written = cycles[1];
    written.who = QStringLiteral("patient:0");
    EXPECT_EQ(JsonText::serialize(HoistCycles::patch("c", written).find(u"hoist.c")->as_object()),
              R"({"at":"2024-05-01T10:10:00.000Z","dir":"up","who":"patient:0","ord":1})");
    // Removal is a null under the cycle's key, the same form as "hoist.gone" above, which reads as
    // no cycle.
    EXPECT_EQ(*HoistCycles::remove("c").find(u"hoist.c"), Json());
}

TEST(HoistCyclesTest, ANewCycleComesAfterEveryCycleTheDutyHolds)
{
    FlightPlanFixture f;
    f.duty("d1", "2024-05-01", {},
           {{"hoist.a", cycle("2024-05-01T10:00:00Z")},
            {"hoist.b", cycle("2024-05-01T10:05:00Z", "up", {{"ord", 7}})},
            {"hoist.c", cycle("2024-05-01T10:10:00Z")}});
    const Duty duty = *Lookups::duty(f.store, QStringLiteral("d1"));
    // Earlier in time than all of them, still last in the log.
    const QDateTime at(QDate(2024, 5, 1), QTime(9, 0), QTimeZone(3600));
    // The new number is one more than the highest in use, 7 + 1 = 8. The count of cycles plus one
    // would give 4 and put the new cycle before b.
    const HoistCycle added = HoistCycles::appended(duty, "n", false, at, QStringLiteral("ofp-1"));
    EXPECT_EQ(added.ord, 8);
    // QDateTime compares instants, so 09:00 at +01:00 equals 08:00 UTC here. That is why the time
    // spec needs its own check on the next line.
    EXPECT_EQ(added.at, at);
    EXPECT_EQ(added.at.timeSpec(), Qt::UTC);
    EXPECT_FALSE(added.down);
    EXPECT_EQ(added.flight, QStringLiteral("ofp-1"));
    EXPECT_FALSE(HoistCycles::appended(duty, "m", true, at, QString()).flight) << "an empty flight id names none";

    // The same log with the added cycle written through toJson: its number 8 has to survive the
    // round trip, since its time of 08:00 UTC alone would sort it first.
    f.duty("d2", "2024-05-01", {},
           {{"hoist.a", cycle("2024-05-01T10:00:00Z")},
            {"hoist.b", cycle("2024-05-01T10:05:00Z", "up", {{"ord", 7}})},
            {"hoist.c", cycle("2024-05-01T10:10:00Z")},
            {"hoist.n", added.toJson()}});
    EXPECT_EQ(keysOf(HoistCycles::of(*Lookups::duty(f.store, QStringLiteral("d2")))), (QStringList{"a", "c", "b", "n"}));

    f.duty("empty", "2024-05-01", {}, {});
    // With no cycle to count from, numbering starts at 1.
    EXPECT_EQ(HoistCycles::appended(*Lookups::duty(f.store, QStringLiteral("empty")), "x", true, at, {}).ord, 1);
}

TEST(HoistCyclesTest, TheSampleCyclesHoistThePatientTheRescuerOrTheFirstCrewMember)
{
    FlightPlanFixture f;
    // The commander comes first in this crew, so the rescuer expected below shows that the role is
    // looked for before the first crew member is taken.
    f.duty("rescue", "2024-05-01", {{CrewRole::commander, "p"}, {CrewRole::alpineRescuer, "r"}});
    f.duty("plain", "2024-05-01", {{CrewRole::tcm, "t"}});
    f.duty("empty", "2024-05-01", {});
    // The lookup result is dereferenced unchecked, so the id must be one of the duties stored
    // above.
    const auto duty = [&](const char* id) { return *Lookups::duty(f.store, QString::fromLatin1(id)); };
    // The flag asks for the patient and wins over the crew. Without it the choice goes from the
    // alpine rescuer to the first crew member, and for a duty with no crew to a fixed "other:"
    // text.
    EXPECT_EQ(HoistCycles::sampleWho(duty("rescue"), true), "patient:0");
    EXPECT_EQ(HoistCycles::sampleWho(duty("rescue"), false), key(CrewRole::alpineRescuer));
    EXPECT_EQ(HoistCycles::sampleWho(duty("plain"), false), key(CrewRole::tcm));
    EXPECT_EQ(HoistCycles::sampleWho(duty("empty"), false), "other:Test person");
}

TEST(HoistCyclesTest, WhoLabels)
{
    FlightPlanFixture f;
    f.person("doc", "Anna", "Rossi");
    // The doctor is linked to a stored person, while the nurse has just a name typed on the duty.
    // Both ways have to give a name in the labels.
    f.duty("d1", "2024-05-01", {{CrewRole::doctor, "doc"}}, {{"crew.nurse", JsonObject{{"name", "Guest Nurse"}}}});
    const Duty duty = *Lookups::duty(f.store, QStringLiteral("d1"));
    // Patient numbers are stored from 0 and shown from 1, and an unreadable number leaves the bare
    // word. A role nobody holds shows its label without a name, and an unknown key is shown as it
    // stands.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {std::nullopt, ""},
        {"patient:0", "Patient 1"},
        {"patient:x", "Patient"},
        {"other:Dog handler", "Dog handler"},
        {"doctor", "Doctor: Anna Rossi"},
        {"nurse", "Nurse: Guest Nurse"},
        {"tcm", "HEMS technical crew"},
        {"somebody", "somebody"},
    };
    for (const auto& [who, text] : cases) EXPECT_EQ(HoistCycles::whoLabel(f.store, duty, who), text) << who.value_or("none").toStdString();
}

TEST(HoistCyclesTest, AlpineCountsAndTheCyclesOfAFlight)
{
    FlightPlanFixture f;
    f.flight("f1", "d1", "2024-05-01T08:00:00.000Z");
    f.flight("f2", "d1", "2024-05-01T09:00:00.000Z");
    // Cycle c names a flight that does not exist and d names none. Both are expected under f2, the
    // later of the two flights, which starts at 09:00, before either cycle.
    f.duty("d1", "2024-05-01", {},
           {{"hoist.a", cycle("2024-05-01T10:00:00Z", "down", {{"who", "patient:0"}, {"flight", "f1"}})},
            {"hoist.b", cycle("2024-05-01T10:02:00Z", "up", {{"who", "patient:0"}, {"flight", "f1"}})},
            {"hoist.c", cycle("2024-05-01T10:04:00Z", "down", {{"who", "alpine_rescuer"}, {"flight", "gone"}})},
            {"hoist.d", cycle("2024-05-01T10:06:00Z", "down", {{"who", "other:dog"}})},
            {"hoist.e", cycle("2024-05-01T10:08:00Z", "up", {{"flight", "f1"}})}});
    f.put("medicalSummary", "medsum:d1:1", {{"dutyId", "d1"}, {"patientNo", 1}, {"sex", "F"}, {"weightKg", 60}, {"overrideKg", 65}});
    f.put("medicalSummary", "medsum:d1:2", {{"dutyId", "d1"}, {"patientNo", 2}});
    const Duty duty = *Lookups::duty(f.store, QStringLiteral("d1"));
    const QList<FormRecord> flights = Lookups::flightsOf(f.store, QStringLiteral("d1"));

    // Cycles d and e are missing from the counts: one hoists an "other:" person and one has
    // nobody. A direction with no cycle is still written as 0, as for the rescuer's "up".
    const auto counts = HoistCycles::alpineCounts(duty, flights);
    ASSERT_TRUE(counts);
    EXPECT_EQ(JsonText::serialize(*counts),
              R"({"f1":{"patient:0":{"down":1,"up":1}},"f2":{"alpine_rescuer":{"down":1,"up":0}}})");
    // Without flights there is nothing to count under, so the result is absent and not an empty
    // object.
    EXPECT_FALSE(HoistCycles::alpineCounts(duty, {}));

    const auto patients = HoistCycles::alpinePatients(f.store, duty);
    ASSERT_TRUE(patients);
    // The second patient has neither sex nor weight but still takes up an entry, so index 1 goes
    // on meaning patient number 2.
    ASSERT_EQ(patients->size(), 2);
    // The override of 65 wins over the weight of 60, and the stored letter is written out as a
    // word.
    EXPECT_EQ(JsonText::serialize((*patients)[0]), R"({"sex":"Female","weight":65})");
    EXPECT_TRUE((*patients)[1].empty());

    EXPECT_EQ(keysOf(HoistOfFlight::ofFlight(f.store, duty, "f1")), (QStringList{"a", "b", "e"}))
        << "cycles without a person still belong to their flight";
    EXPECT_EQ(keysOf(HoistOfFlight::ofFlight(f.store, duty, "f2")), (QStringList{"c", "d"}));
}

TEST(DutyCargoTest, PiecesHoldsAndPlaces)
{
    FlightPlanFixture f;
    f.duty("d1", "2024-05-01", {},
           {{"cargo.a", JsonObject{{"desc", "Stretcher"}, {"kg", 12}, {"hold", "rear"}, {"at", "2024-05-01T10:00:00Z"}}},
            {"cargo.b", JsonObject{{"desc", "Bag"}, {"kg", "12"}, {"hold", "rear"}}},
            {"cargo.c", JsonObject{{"kg", 3.5}, {"hold", "rear"}, {"place", "seat-3"}, {"at", "2024-05-01T09:00:00Z"}}},
            {"cargo.d", JsonObject{{"kg", 1}, {"hold", "middle"}, {"at", "2024-05-01T11:00:00Z"}}}});
    const Duty duty = *Lookups::duty(f.store, QStringLiteral("d1"));
    // Pieces come in time order, not key order: c at 09:00, a at 10:00, d at 11:00.
    const QList<CargoLine> items = DutyCargo::cargoItems(duty);
    ASSERT_EQ(items.size(), 3) << "a mass written as text is no piece";
    EXPECT_EQ(items[0].key, "cargo.c");
    EXPECT_EQ(items[1].key, "cargo.a");
    EXPECT_EQ(items[2].hold, CargoHold::front) << "an unknown hold reads as front";
    EXPECT_EQ(DutyCargo::cargoKg(duty, CargoHold::rear), 12.0) << "the piece on a seat is not in the hold";
    EXPECT_EQ(DutyCargo::cargoKg(duty, CargoHold::front), 1.0);

    // Moving a piece to a hold clears its place, otherwise it would still count as lying on the
    // seat and stay out of the hold's mass.
    const CargoLine back = items[0].movedTo(CargoHold::rear);
    EXPECT_EQ(back.place, std::nullopt);
    EXPECT_EQ(back.kg, 3.5);
    // The put changes the two named fields and keeps the others, so a is still there: 12 + 3.5 =
    // 15.5 kg in the rear.
    f.put("duty", "d1", {{"cargo.c", back.toJson()}, {"cargo.d", nullptr}});
    const Duty after = *Lookups::duty(f.store, QStringLiteral("d1"));
    EXPECT_EQ(DutyCargo::cargoKg(after, CargoHold::rear), 15.5);
    EXPECT_EQ(DutyCargo::cargoKg(after, CargoHold::front), std::nullopt) << "none in the hold is none, not 0";
}

TEST(DutyCargoTest, EquipmentPresetsBecomeCargo)
{
    FlightPlanFixture f;
    f.put("activity", "a1",
          {{"hemsEquipment", JsonArray{JsonObject{{"name", " Medical bag "}, {"kg", 8}, {"hold", "rear"}},
                                       JsonObject{{"name", ""}, {"kg", 3}},
                                       JsonObject{{"name", "Oxygen"}, {"kg", "heavy"}}}}});
    const Activity activity = *Lookups::activity(f.store, QStringLiteral("a1"));
    // The list keeps the unnamed preset, so positions match the stored array. Names are trimmed,
    // and a mass that is not a number reads as 0.
    const QList<EquipmentPreset> presets = ActivityEquipment::presets(activity);
    ASSERT_EQ(presets.size(), 3);
    EXPECT_EQ(presets[0], (EquipmentPreset{"Medical bag", 8, CargoHold::rear}));
    EXPECT_EQ(presets[2].kg, 0);

    const QDateTime now(QDate(2024, 5, 1), QTime(7, 0), Qt::UTC);
    const FieldChanges fields = ActivityEquipment::cargoFields(activity, now);
    QStringList keys;
    for (const auto& [k, v] : fields) keys.append(k);
    // The key carries the preset's position in the list. The unnamed one at position 1 is left out
    // and the next keeps number 2, and a mass of 0 does not keep a preset from becoming cargo.
    EXPECT_EQ(keys, (QStringList{"cargo.preset-0", "cargo.preset-2"}));
    EXPECT_EQ(JsonText::serialize(*fields.find(u"cargo.preset-0")),
              R"({"desc":"Medical bag","kg":8,"hold":"rear","at":"2024-05-01T07:00:00.000Z"})");
}

TEST(CrewWeightTest, TypedWeightsAndTheProfile)
{
    FlightPlanFixture f;
    f.put("user", "anna", {{"firstName", "Anna"}, {"lastName", "Rossi"}, {"weight", 80}});
    const auto seat = [](JsonObject map) { return *CrewSlot::fromJson(map); };

    const Linked<double> same = CrewWeight::of(f.store, seat({{"userId", "anna"}, {"weight", 80}}));
    EXPECT_EQ(same.linked, 80.0);
    EXPECT_EQ(same.override, std::nullopt) << "a typed weight equal to the profile follows the profile";
    EXPECT_EQ(same.source, "Anna Rossi's profile");
    // A typed 92 differs from the profile's 80, so it counts as an override and is the weight
    // used.
    EXPECT_EQ(CrewWeight::kg(f.store, seat({{"userId", "anna"}, {"weight", 92}})), 92.0);
    // A guest has no user id and so no profile to follow: the typed weight is the override and the
    // source text is empty.
    const Linked<double> guest = CrewWeight::of(f.store, seat({{"name", "Guest"}, {"weight", 70}}));
    EXPECT_EQ(guest.override, 70.0);
    EXPECT_EQ(guest.source, "");
    EXPECT_EQ(CrewWeight::kg(f.store, seat({{"name", "Nobody"}})), std::nullopt);

    // Typing the profile's own 80 drops the stored 92, so the seat follows the profile again.
    // Typing 85 is kept because it differs.
    EXPECT_EQ(CrewWeight::withTyped(f.store, seat({{"userId", "anna"}, {"weight", 92}}), 80.0).weight, std::nullopt);
    EXPECT_EQ(CrewWeight::withTyped(f.store, seat({{"userId", "anna"}}), 85.0).weight, Number(85));
    EXPECT_EQ(CrewWeight::withTyped(f.store, seat({{"name", "Guest"}}), std::nullopt).weight, std::nullopt);
}

TEST(CrewWeightTest, ProfileChangeClearsTheOldTypedCopies)
{
    FlightPlanFixture f;
    // The same 80 is typed for two different users and one user has two typed weights. Both the
    // user and the weight have to match before a copy is cleared.
    f.duty("d1", "2024-05-01", {},
           {{"crew.commander", JsonObject{{"userId", "anna"}, {"weight", 80}}},
            {"other.x", JsonObject{{"userId", "anna"}, {"weight", 92}, {"at", "1"}}},
            {"crew.doctor", JsonObject{{"userId", "bruno"}, {"weight", 80}}}});
    // This copy is stored as 80.0, and it has to match the whole number 80 passed below.
    f.duty("d2", "2023-01-01", {}, {{"archivedFrom", "d0"}, {"crew.copilot", JsonObject{{"userId", "anna"}, {"weight", 80.0}, {"function", "pilot"}}}});
    f.duty("d3", "2024-05-02", {}, {{"crew.copilot", JsonObject{{"userId", "anna"}}}});
    const QHash<QString, FieldChanges> patches = CrewWeight::followPatches(f.store, "anna", 80);
    ASSERT_EQ(patches.size(), 2) << "archived duties too; a duty without a typed copy needs nothing";
    // The patch holds the complete slot without its weight. The other members must be carried
    // over, like "function" in the archived duty, because the slot is replaced as one value.
    EXPECT_EQ(JsonText::serialize(*patches["d1"].find(u"crew.commander")), R"({"userId":"anna"})");
    EXPECT_FALSE(patches["d1"].contains(u"other.x")) << "another typed weight stays";
    EXPECT_EQ(JsonText::serialize(*patches["d2"].find(u"crew.copilot")), R"({"userId":"anna","function":"pilot"})");
    // With no weight given there is no copy to match, so no duty is patched.
    EXPECT_TRUE(CrewWeight::followPatches(f.store, "anna", std::nullopt).isEmpty());
}
