/*
 * Checks how the people of a duty are placed on a helicopter's stations, and how planned seats are
 * read from and written to the helicopter. CrewSeating::of() takes the duty, the station layout,
 * the model and the inputs, and first settles pic and sic. Stored choices, planned or default role
 * seats and the fill order then decide the rest, and whoever finds no place is listed as unseated.
 * The table test compares whole placements in order; the later tests look at single people and at
 * the seating field.
 */
#include "support/duty_fixture.h"
#include "model/lookups.h"
#include "duty/seating.h"

#include <gtest/gtest.h>

namespace {

// The label repeats the id. bl is the lateral arm that orders seats within a row, and a missing
// preference puts a station behind those that have one.
MbStation station(const char* id, MbStationKind kind = MbStationKind::seat, double bl = 0,
                  std::optional<int> preference = std::nullopt)
{
    MbStation s;
    s.id = QString::fromLatin1(id);
    s.label = s.id;
    s.kind = kind;
    s.bl = bl;
    s.preference = preference;
    return s;
}

// The arguments are excluded keys, patient numbers, planned seats by station, and stored choices
// by station.
SeatingInputs inputs(QSet<QString> excluded, QList<int> patients, SeatPlan plan = {}, StoredLoads stored = {})
{
    return SeatingInputs{std::move(excluded), std::move(patients), std::move(plan), std::move(stored)};
}

MbRow row(double arm, QList<MbStation> stations) { return MbRow{QString(), arm, std::move(stations)}; }

// Pilots' row in front, two cabin rows, a stretcher and an equipment place at the back.
MbDefinition cabin()
{
    // Rows are given out of order, as are S2 and S1, so the result depends on sorting by arm.
    // Three rows fill from the second: S3, S4, then S1 (-300) before S2 (300), then S5, and E1 at
    // the very end. The stretcher ST is not filled.
    MbDefinition d;
    d.rows = {row(3500, {station("S5"), station("E1", MbStationKind::equipment), station("ST", MbStationKind::stretcher)}),
              row(1500, {station("S2", MbStationKind::seat, 300), station("S1", MbStationKind::seat, -300)}),
              row(2500, {station("S3"), station("S4")})};
    return d;
}

// "station=key" for each placement, in placement order; then "-key" for each unseated.
QStringList placementsOf(const CrewSeating& seating)
{
    // The order of the seats is the order of placement, not of the cabin, so a changed sequence
    // fails a case even when everybody sits in the same place.
    QStringList out;
    for (const auto& [id, person] : seating.seats) out.append(id + u'=' + person.key);
    for (const SeatedPerson& p : seating.unseated) out.append(u'-' + p.key);
    return out;
}

} // namespace

TEST(CrewSeatingOf, PlacementTable)
{
    struct Case {
        const char* why;
        JsonObject duty;
        QString model;
        SeatingInputs inputs;
        MbDefinition definition;
        QStringList expected;
    };
    const JsonObject crew{{"crew.commander", seat("cdr")}, {"crew.copilot", seat("cop")}, {"crew.tcm", seat("tcm")},
                          {"crew.doctor", seat("doc")},    {"crew.nurse", seat("nur")}};
    // The acting keys carry the person's key after "acting.". Here the copilot acts as commander
    // and takes pic, so the commander loses it and goes to the cabin; no one is left for sic.
    JsonObject explicitActing = crew;
    explicitActing["acting.cop"] = "commander";
    explicitActing["acting.doc"] = "anything";
    // Both people now act as copilot, the commander by this entry and the copilot by role. The
    // explicit entry wins, and pic stays empty.
    JsonObject twoCopilots{{"crew.commander", seat("cdr")}, {"crew.copilot", seat("cop")}, {"acting.cdr", "copilot"}};
    // Extra people are seated by their "at" time, not by key: c at 07:00, a at 08:00, b at 09:00.
    // The results name them by entry key, as in "other.a", whether they have a user id or a plain
    // name.
    JsonObject withOthers{{"crew.commander", seat("cdr")},
                          {"other.b", JsonObject{{"userId", "late"}, {"at", "2024-05-02T09:00:00Z"}}},
                          {"other.a", JsonObject{{"name", "Guest"}, {"at", "2024-05-02T08:00:00Z"}}},
                          {"other.c", JsonObject{{"userId", "gone"}, {"at", "2024-05-02T07:00:00Z"}}}};
    MbDefinition twoRows;
    // With two rows the front one fills first, so A1 at 1500 comes before B1 at 2500 despite being
    // listed last.
    twoRows.rows = {row(2500, {station("B1")}), row(1500, {station("A1")})};
    MbDefinition preferences;
    // One row with the preferences out of order and PX without one; it fills P1, P2, PX.
    preferences.rows = {row(1000, {station("P2", MbStationKind::seat, 0, 2), station("PX"), station("P1", MbStationKind::seat, 0, 1)})};

    // On the 169 the default seats are S2 for tcm, S3 for doctor and S1 for nurse. Planning tcm on
    // S1 takes the nurse's default away, and she moves to S4, the next free seat after S3. With
    // stored choices, "nobody" keeps S4 blocked, the doctor stored on pic does not displace the
    // commander, and S1 finds the doctor by role, which leaves S2 for tcm.
    const Case cases[] = {
        {"169 model: role seats by default, the rest in fill order (second row first, then by lateral arm)",
         crew, "AW-169", {}, cabin(),
         {"pic=cdr", "sic=cop", "S2=tcm", "S3=doc", "S1=nur"}},
        {"lower case with no dash is the same model", crew, "aw169", {}, cabin(),
         {"pic=cdr", "sic=cop", "S2=tcm", "S3=doc", "S1=nur"}},
        {"other models have no default seats", crew, "AW139", {}, cabin(),
         {"pic=cdr", "sic=cop", "S3=tcm", "S4=doc", "S1=nur"}},
        {"explicit acting commander wins pic; the commander sits later; a bad acting value is ignored",
         explicitActing, "AW169", {}, cabin(),
         {"pic=cop", "S2=tcm", "S3=doc", "S1=nur", "S4=cdr"}},
        {"of two acting copilots the explicit one wins sic", twoCopilots, "AW139", {}, cabin(),
         {"sic=cdr", "S3=cop"}},
        {"a plan seat for tcm on S1 drops the default nurse seat", crew, "AW169",
         inputs({}, {}, {{"S1", CrewRole::tcm}}), cabin(),
         {"pic=cdr", "sic=cop", "S1=tcm", "S3=doc", "S4=nur"}},
        {"stored loads stay; a station naming nobody stays reserved and empty", crew, "AW139",
         inputs({}, {}, {},
                {{"S3", SeatChoice{.patient = std::nullopt, .role = std::nullopt, .userId = "nur"}},
                 {"S4", SeatChoice{.patient = std::nullopt, .role = std::nullopt, .userId = "nobody"}},
                 {"pic", SeatChoice{.patient = std::nullopt, .role = std::nullopt, .userId = "doc"}},
                 {"S1", SeatChoice{.patient = std::nullopt, .role = CrewRole::doctor, .userId = std::nullopt}}}),
         cabin(),
         {"pic=cdr", "sic=cop", "S3=nur", "S1=doc", "S2=tcm"}},
        {"patients after the crew slots, before other entries; excluded entries stay off",
         withOthers, "AW139", inputs({"other.c"}, {2}), twoRows,
         {"pic=cdr", "A1=patient:2", "B1=other.a", "-other.b"}},
        {"a stored patient number is kept on its station", withOthers, "AW139",
         inputs({}, {1, 2}, {}, {{"B1", SeatChoice{.patient = 2, .role = std::nullopt, .userId = std::nullopt}}}),
         twoRows,
         {"pic=cdr", "B1=patient:2", "A1=patient:1", "-other.c", "-other.a", "-other.b"}},
        {"with two rows the order stays by arm", withOthers, "AW139", inputs({"other.a", "other.b"}, {}), twoRows,
         {"pic=cdr", "A1=other.c"}},
        {"preferences first, then seats without one", withOthers, "AW139", {}, preferences,
         {"pic=cdr", "P1=other.c", "P2=other.a", "PX=other.b"}},
        {"surplus goes to equipment stations, then unseated; stretchers stay empty", withOthers, "AW139",
         inputs({}, {1, 2, 3}), cabin(),
         {"pic=cdr", "S3=patient:1", "S4=patient:2", "S1=patient:3", "S2=other.c", "S5=other.a", "E1=other.b"}},
        {"no rows, no stations: only the pilots are placed", crew, "AW169", {}, MbDefinition{},
         {"pic=cdr", "sic=cop", "-tcm", "-doc", "-nur"}},
    };
    for (const Case& c : cases) {
        // A new store for each case keeps one duty's people out of the next. No person records are
        // needed, as the keys come from the duty's own entries.
        DutyFixture f;
        const SyncRecord& duty = f.duty("d1", "a1", "2024-05-02", "day", c.duty);
        EXPECT_EQ(placementsOf(CrewSeating::of(Duty(duty), c.definition, f.store, c.model, c.inputs)), c.expected) << c.why;
    }
}

TEST(CrewSeatingOf, PeopleCarryKeysWeightsAndRoles)
{
    DutyFixture f;
    f.person("cdr", {"pilot"}, {{"weight", 80}});
    // The weight entered on the duty, "92,5" with a decimal comma, must win over the 80 of the
    // person's record and read as 92.5.
    const SyncRecord& duty = f.duty("d1", "a1", "2024-05-02", "day",
                                    {{"crew.commander", JsonObject{{"userId", "cdr"}, {"weight", "92,5"}}},
                                     {"crew.nurse", JsonObject{{"name", "Ada"}}},
                                     {"acting.Ada", "doctor"},
                                     {"other.x", JsonObject{{"userId", "cdr-friend"}, {"weight", 70}, {"at", "t"}}},
                                     {"acting.cdr-friend", "copilot"}});
    const CrewSeating seating = CrewSeating::of(Duty(duty), cabin(), f.store, "AW169", {});
    // at() returns a pointer that is null for an empty station, so each one is asserted before it
    // is used.
    const SeatedPerson* pic = seating.at("pic");
    ASSERT_TRUE(pic);
    // No acting entry exists for cdr, so the acting role falls back to the crew role.
    EXPECT_EQ(*pic, (SeatedPerson{.patient = std::nullopt, .key = "cdr", .userId = "cdr", .name = std::nullopt,
                                  .weight = 92.5, .role = CrewRole::commander, .acting = CrewRole::commander}));
    ASSERT_TRUE(seating.at("sic"));
    // The acting entry is found by the user id cdr-friend, while the placement shows the entry key
    // other.x. Such a person has an acting role but no crew role.
    EXPECT_EQ(seating.at("sic")->key, "other.x") << "an other entry can act as copilot";
    EXPECT_FALSE(seating.at("sic")->role);
    ASSERT_TRUE(seating.at("S3")) << "the nurse acting as doctor takes the doctor's seat";
    // A crew member without a user id goes by name, so "Ada" is both the seat's key and the end of
    // "acting.Ada".
    EXPECT_EQ(seating.at("S3")->key, "Ada");
    EXPECT_EQ(CrewSeating::actingKey("u1"), "acting.u1");
}

TEST(HelicopterSeatPlans, ReadAndWriteTheSeatingField)
{
    DutyFixture f;
    // The field nests activity, configuration and station, with a role at the end. Entries of the
    // wrong kind are mixed in at each level to show what reading and writing do with them.
    const SyncRecord& rec = f.put(
        "helicopter", "h1",
        {{"seating", JsonObject{{"act", JsonObject{{"cfg", JsonObject{{"S2", "tcm"}, {"S1", "pilot"}, {"S3", 4}, {"S4", "nurse"}}},
                                                   {"bad", "no map"}}},
                                {"other", "no map"}}}});
    const Helicopter heli(rec, std::nullopt);
    EXPECT_EQ(HelicopterSeating::seatingFor(heli, "act", "cfg"),
              (SeatPlan{{"S2", CrewRole::tcm}, {"S4", CrewRole::nurse}}))
        << "entries that name no crew role are dropped";
    // An entry that is no map and an unknown activity both read as an empty plan.
    EXPECT_TRUE(HelicopterSeating::seatingFor(heli, "act", "bad").isEmpty());
    EXPECT_TRUE(HelicopterSeating::seatingFor(heli, "none", "cfg").isEmpty());

    // Writing returns the whole field with one configuration added. Inside the same activity the
    // stored entries stay as they are, even S1 and S3, which reading drops; "other" at the
    // activity level is removed.
    EXPECT_EQ(HelicopterSeating::seatingWith(heli, "act", "cfg2", {{"S1", CrewRole::alpineRescuer}}),
              (JsonObject{{"act", JsonObject{{"cfg", JsonObject{{"S2", "tcm"}, {"S1", "pilot"}, {"S3", 4}, {"S4", "nurse"}}},
                                             {"bad", "no map"},
                                             {"cfg2", JsonObject{{"S1", "alpine_rescuer"}}}}}}))
        << "other activity entries that are no maps are dropped";

    // The patch replaces the whole seating field, so "bad" is gone and cfg is the last
    // configuration. heli was made before the patch and must see the new value for the next line
    // to hold, so it may not work on an old copy of the record.
    f.store.patch("helicopter", "h1", {{"seating", JsonObject{{"act", JsonObject{{"cfg", JsonObject{{"S2", "tcm"}}}}}}}});
    EXPECT_EQ(HelicopterSeating::seatingWith(heli, "act", "cfg", {}), JsonObject{})
        << "an empty plan for the only configuration removes the activity";
}
