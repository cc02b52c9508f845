/*
 * Pins how the stored record of one day is read as people's states and aircraft maintenance, and
 * how the same data decides who is still free. Field names carry the meaning through a prefix:
 * "p." entries are about a person, "h." entries about a helicopter. The free list builds on the
 * other parts tested here, because a person is offered for a category only if their roles or
 * stored list put them in it and no shift, team roster, day state or wish for a day off takes
 * them. Tests that need records put them into the store of their own RosterFixture, so nothing
 * carries over from one test to the next.
 */
#include "roster/unassigned_people.h"
#include "roster/roster_category.h"
#include "support/roster_fixture.h"
#include "roster/roster_planner.h"

#include <gtest/gtest.h>

TEST(RosterDayStatus, ReadsStatesAndMaintenance)
{
    RosterFixture f;
    // One record mixes person, maintenance and "s." entries. The "s.a" value must not leak into
    // a's state or into the maintenance list, so the prefixes have to be kept apart when fields
    // are scanned.
    const SyncRecord& rec = f.put("dayStatus", Ids::dayStatus("2024-05-01"),
                                  {{"date", "2024-05-01"},
                                   {"p.a", "off"},
                                   {"p.b", "Off"},
                                   {"p.c", "standby"},
                                   {"p.d", "off"},
                                   {"p.e", 1},
                                   {"h.H1", true},
                                   {"h.H2", "true"},
                                   {"h.H3", false},
                                   {"s.a", "hotel-1"}});
    const DayStatus day(rec);
    EXPECT_EQ(day.of("a"), DayState::off);
    EXPECT_EQ(day.of("b"), std::nullopt) << "keys compare exactly: the label is no state";
    // The value is the number 1, and a value that is not text reads as no state, the same as for a
    // person without an entry.
    EXPECT_EQ(day.of("e"), std::nullopt);
    EXPECT_EQ(day.of("nobody"), std::nullopt);
    // b stores "Off" and is missing here too, so the list and the single reading follow the same
    // exact match.
    EXPECT_EQ(day.peopleIn(DayState::off), (QStringList{"a", "d"}));
    EXPECT_EQ(day.peopleIn(DayState::standby), (QStringList{"c"}));
    EXPECT_TRUE(day.peopleIn(DayState::travelling).isEmpty());
    EXPECT_TRUE(day.inMaintenance("H1"));
    EXPECT_FALSE(day.inMaintenance("H2")) << "the text true is not the value true";
    EXPECT_FALSE(day.inMaintenance("H3"));
    EXPECT_EQ(day.maintenance(), (QStringList{"H1"}));
    EXPECT_EQ(day.day(), "2024-05-01");

    // Removal leaves the record findable, so a returned day does not prove that the day is live.
    // What tells the difference is that its states and maintenance all read as empty.
    f.store.remove("dayStatus", rec.id);
    const auto deleted = DayStatusLookups::dayStatus(f.store, "2024-05-01");
    ASSERT_TRUE(deleted) << "a deleted day record is still returned";
    EXPECT_EQ(deleted->of("a"), std::nullopt);
    EXPECT_TRUE(deleted->peopleIn(DayState::off).isEmpty());
    EXPECT_TRUE(deleted->maintenance().isEmpty());
    EXPECT_FALSE(deleted->inMaintenance("H1"));
}

TEST(RosterDayStatus, LookupNeedsTypeAndDayFallsBackToId)
{
    RosterFixture f;
    // The id is right but the type is "roster", and the lookup must not accept it on the id alone.
    f.put("roster", Ids::dayStatus("2024-05-02"), {{"p.a", "off"}});
    EXPECT_FALSE(DayStatusLookups::dayStatus(f.store, "2024-05-02"));
    // No "date" field is stored, so the day has to come out of the id.
    f.put("dayStatus", Ids::dayStatus("2024-05-03"), {{"p.a", "travelling"}});
    EXPECT_EQ(DayStatusLookups::dayStatus(f.store, "2024-05-03")->day(), "2024-05-03");
    EXPECT_FALSE(DayStatusLookups::dayStatus(f.store, "2024-05-04"));
}

TEST(RosterDayStatus, FieldsForAPatch)
{
    // Two people give three changes, because the date is written along with them. A person without
    // a state is still written, as null, which takes the stored state away; leaving b out would
    // keep the old one.
    const FieldChanges changes =
        DayStatus::fields("2024-05-01", {{"a", DayState::standby}, {"b", std::nullopt}});
    ASSERT_EQ(changes.size(), 3u);
    auto it = changes.begin();
    EXPECT_EQ(it->first, "date");
    EXPECT_EQ(it->second, Json("2024-05-01"));
    ++it;
    EXPECT_EQ(it->first, "p.a");
    EXPECT_EQ(it->second, Json("standby"));
    ++it;
    EXPECT_EQ(it->first, "p.b");
    EXPECT_TRUE(it->second.is_null());
    EXPECT_EQ(key(DayState::travelling), "travelling");
    EXPECT_EQ(label(DayState::travelling), "Travelling");
    // Parsing takes the stored key and refuses the display label, so text shown to a user cannot
    // be fed back in as a state.
    EXPECT_EQ(tryParseDayState(u"standby"), DayState::standby);
    EXPECT_EQ(tryParseDayState(u"Standby"), std::nullopt);
}

// Who of a category is still free on a day.
TEST(RosterDayStatus, UnassignedOn)
{
    const char* day = "2024-05-01";
    RosterFixture f;
    f.put("activity", "act", {{"name", "HEMS"}});
    f.person("p-shift", "Anna", "Shift", {"pilot"});
    f.person("p-team", "Bea", "Team", {"pilot"});
    f.person("p-free", "Carla", "Free", {"copilot"});
    f.person("p-off", "Dino", "Off", {"pilot"});
    f.person("p-stateOther", "Ezio", "Other", {"pilot"});
    // Both kinds of wish, preferred and compulsory, keep a person out of the free list on the
    // named day. On the next day both people are offered again.
    f.person("p-prefer", "Fabio", "Prefer", {"pilot"}, {{"pref.preferOff", JsonArray{"2024-05-01"}}});
    f.person("p-must", "Gino", "Must", {"pilot"}, {{"pref.mustOff", JsonArray{"2024-05-01"}}});
    f.person("p-inactive", "Hugo", "Inactive", {"pilot"}, {{"active", false}});
    // The coc role wins over pilot here: such a person belongs to no category and is missing from
    // the lists even on a day without any duty.
    f.person("p-coc", "Ivo", "Coc", {"pilot", "coc"});
    f.person("p-nurse", "Lia", "Nurse", {"nurse"});
    f.person("p-noact", "Aldo", "Noact", {"pilot"});
    f.person("p-deleted", "Alba", "Deleted", {"pilot"});
    // The stored list replaces what the roles would give. A secretary would derive to office, yet
    // p-office is offered as flight crew.
    f.person("p-office", "Zoe", "Office", {"secretary"}, {{"rosterCategories", JsonArray{"flightCrew"}}});
    f.person("p-both", "Bea", "Both", {"pilot"}, {{"rosterCategories", JsonArray{"flightCrew", "medical"}}});

    f.shift("act", day, "day", {"p-shift"});
    // A shift with an empty activity id occupies nobody, so p-noact stays free although marked on
    // it. The deleted shift after it likewise does not hold p-deleted.
    f.put("roster", "roster::2024-05-01:day", {{"activityId", ""}, {"date", day}, {"p.p-noact", true}});
    f.put("roster", "roster:gone:2024-05-01:day",
          {{"activityId", "gone"}, {"date", day}, {"p.p-deleted", true}, {"_deleted", true}});
    f.put("teamRoster", "teamRoster:flightCrew:b1:2024-05-01",
          {{"category", "flightCrew"}, {"baseId", "b1"}, {"date", day}, {"p.p-team", true}});
    f.dayState(day, "p-off", "off");
    // The expected list relies on p-off's state still being there after this put, since neither he
    // nor p-stateOther may appear. Travelling blocks a person just as off does.
    f.put("dayStatus", Ids::dayStatus(day), {{"p.p-stateOther", "travelling"}});

    // By full name: "Alba Deleted" < "Aldo Noact" < "Bea Both" < "Carla Free" < "Zoe Office".
    EXPECT_EQ(viewIds(DayStatusLookups::unassignedOn(f.store, day, RosterCategory::flightCrew)),
              (QStringList{"p-deleted", "p-noact", "p-both", "p-free", "p-office"}));
    // p-both is stored in two categories and turns up in the list of either one.
    EXPECT_EQ(viewIds(DayStatusLookups::unassignedOn(f.store, day, RosterCategory::medical)), (QStringList{"p-both", "p-nurse"}));
    // Fourteen people exist; p-inactive, p-coc and p-nurse are not available flight crew, which
    // leaves 11. The shift, states and wishes of the day before have no effect.
    EXPECT_EQ(viewIds(DayStatusLookups::unassignedOn(f.store, "2024-05-02", RosterCategory::flightCrew)).size(), 11);
    // Of several categories: each person once, all by full name.
    EXPECT_EQ(viewIds(DayStatusLookups::UnassignedPeople(f.store).on(day, {RosterCategory::medical, RosterCategory::flightCrew})),
              (QStringList{"p-deleted", "p-noact", "p-both", "p-free", "p-nurse", "p-office"}));
}

TEST(RosterCategories, StoredOrDerived)
{
    struct Case {
        const char* name;
        JsonArray roles;
        Json stored;
        QList<RosterCategory> expected;
    };
    // A stored list, even an empty one, switches the derivation from roles off, while a stored
    // value that is no list is passed over. The expected order is not that of the roles:
    // technician before rescuer still gives medical before maintenance.
    const Case cases[] = {
        {"coc keeps none even with a stored list", {"coc"}, JsonArray{"office"}, {}},
        {"stored list skips unknown keys", {"pilot"}, JsonArray{"medical", "pilots", 3}, {RosterCategory::medical}},
        {"stored empty list", {"pilot"}, JsonArray{}, {}},
        {"stored text is ignored", {"pilot"}, Json("office"), {RosterCategory::flightCrew}},
        {"pilot and secretary", {"pilot", "secretary"}, Json(), {RosterCategory::office, RosterCategory::flightCrew}},
        {"rescuer and technician", {"technician", "alpine_rescuer"}, Json(),
         {RosterCategory::medical, RosterCategory::maintenance}},
        {"doctor", {"doctor"}, Json(), {RosterCategory::medical}},
        {"tcm", {"tcm"}, Json(), {RosterCategory::maintenance}},
        {"management and safety", {"management", "safety_office"}, Json(), {RosterCategory::office}},
        {"no roles", {}, Json(), {}},
    };
    for (const Case& c : cases) {
        // A new store for each case, because every case writes the same user id and must not see
        // the fields of the one before.
        RosterFixture f;
        JsonObject fields{{"roles", c.roles}};
        // A null here means that the field is absent, which must differ from an empty list: absent
        // derives from the roles, empty gives no category.
        if (!c.stored.is_null()) fields["rosterCategories"] = c.stored;
        const Person p(f.put("user", "u", fields));
        EXPECT_EQ(PersonRosterCategories::rosterCategories(p), c.expected) << c.name;
    }
}

TEST(RosterCategories, TeamRosters)
{
    RosterFixture f;
    const QString id = TeamRoster::id(RosterCategory::office, "b1", "2024-05-01");
    EXPECT_EQ(id, "teamRoster:office:b1:2024-05-01");
    // The date field names the 2nd while the id names the 1st. The mismatch shows which of the two
    // each lookup goes by. b is stored as false and so is not a member.
    JsonObject fields{{"category", "office"}, {"baseId", "b1"}, {"date", "2024-05-02"}, {"p.a", true},
                      {"p.b", false}, {"p.c", true}};
    f.put("teamRoster", id, fields);
    f.put("teamRoster", TeamRoster::id(RosterCategory::medical, "b1", "2024-05-02"),
          {{"category", "medical"}, {"date", "2024-05-02"}, {"p.d", true}, {"_deleted", true}});

    const auto byId = TeamRosterLookups::teamRoster(f.store, RosterCategory::office, "b1", "2024-05-01");
    ASSERT_TRUE(byId) << "found under the day of its id";
    EXPECT_EQ(byId->people(), (QStringList{"a", "c"}));
    EXPECT_EQ(byId->category(), RosterCategory::office);
    EXPECT_EQ(viewIds(TeamRosterLookups::teamRostersOn(f.store, "2024-05-02")), (QStringList{id}))
        << "found under the day of its field; the deleted one is skipped";
    EXPECT_TRUE(TeamRosterLookups::teamRostersOn(f.store, "2024-05-01").isEmpty());
    EXPECT_FALSE(TeamRosterLookups::teamRoster(f.store, RosterCategory::medical, "b1", "2024-05-02"));
    // The raw store still hands out the deleted record with p.d set to true, so reading its people
    // has to check the deletion itself.
    const SyncRecord* deleted = f.store.get(TeamRoster::id(RosterCategory::medical, "b1", "2024-05-02"));
    EXPECT_TRUE(TeamRoster(*deleted).people().isEmpty());

    const FieldChanges keys = TeamRoster::keyFields(RosterCategory::maintenance, "b2", "2024-06-01");
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(*keys.find(u"category"), Json("maintenance"));
    EXPECT_EQ(*keys.find(u"baseId"), Json("b2"));
    EXPECT_EQ(*keys.find(u"date"), Json("2024-06-01"));
}
