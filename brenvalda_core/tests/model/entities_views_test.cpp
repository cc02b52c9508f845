/*
 * Checks the views that join several records or resolve clashes inside one: activities with their
 * base, rosters with people and guests, duties with their crew, and helicopters with their type.
 * Records go into the fixture's store as JSON, and Lookups gives back the joined view; some
 * rosters are read straight from the store. The expectations fix which entries are dropped, which
 * order the rest takes and which record wins. The helicopter tests also turn a result back into
 * stored entries and read it again, so reading and writing must agree.
 */
#include "support/entity_fixture.h"
#include "model/lookups.h"
#include "util/dates.h"

#include <gtest/gtest.h>

TEST(ActivityView, ShiftWindowAcrossMidnight)
{
    EntityFixture f;
    f.put("base", "b1", {{"name", "Bari"}, {"code", "bri"}});
    f.put("activity", "a1",
          {{"name", "HEMS"},
           {"baseId", "b1"},
           {"shifts", JsonArray{"night", "day", "night", "extra"}},
           {"shiftTimes", JsonObject{{"day", JsonObject{{"start", "7.30"}, {"end", "19:30"}}},
                                     {"night", JsonObject{{"start", "19:30"}, {"end", "0730"}}},
                                     {"x", "not a map"}}}});
    const auto a = Lookups::activity(f.store, QStringLiteral("a1"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->displayName(), "HEMS Bari");
    // The shifts come out in a fixed order, day before night, not as stored; the second "night"
    // and the "extra" are left out.
    EXPECT_EQ(a->shifts(), (QList<Shift>{Shift::day, Shift::night}));
    EXPECT_EQ(a->shiftTimes(Shift::day), (ShiftTimes{"07:30", "19:30"}));

    const ShiftWindow night = a->shiftWindow("2024-03-30", Shift::night);
    ASSERT_TRUE(night.start && night.end);
    EXPECT_EQ(night.start->date(), QDate(2024, 3, 30));
    EXPECT_EQ(night.start->time(), QTime(19, 30));
    EXPECT_EQ(night.end->date(), QDate(2024, 3, 31)) << "the end is not after the start: next day";
    EXPECT_EQ(night.end->time(), QTime(7, 30));
    // On the clock 19:30 to 07:30 is twelve hours, but the hour from 02:00 to 03:00 on 31 March is
    // skipped. Adding a fixed number of hours to the start would therefore miss the end.
    EXPECT_EQ(night.start->secsTo(*night.end), 11 * 3600) << "the clocks go forward that night";

    const ShiftWindow day = a->shiftWindow("2024-03-30", Shift::day);
    EXPECT_EQ(day.end->date(), QDate(2024, 3, 30));
    // A date in another form gives a window with neither end, not a guess at the day.
    const ShiftWindow bad = a->shiftWindow("30/03/2024", Shift::day);
    EXPECT_FALSE(bad.start || bad.end);

    EXPECT_EQ(a->shiftWindowLabel(Shift::night), "19:30-07:30");
    // The prefix is the activity's name in small letters and the code of its base. The roles below
    // are the default crew, as the activity stores none.
    EXPECT_EQ(a->filePrefix(), "hems-bri");
    EXPECT_EQ(a->crewRoles(), (QList<CrewRole>{CrewRole::commander, CrewRole::copilot}));
}

TEST(ActivityView, ShiftTimesEditAndRoles)
{
    EntityFixture f;
    f.put("activity", "a1",
          {{"name", "Line"},
           {"operation", "Hems transfer"},
           {"roles", JsonArray{"doctor", "commander", "bogus"}},
           {"requiredRoles", JsonArray{"doctor"}},
           {"shiftTimes", JsonObject{{"day", JsonObject{{"start", "08:00"}, {"end", "18:00"}}}, {"x", 1}}}});
    const auto a = Lookups::activity(f.store, QStringLiteral("a1"));
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->base());
    EXPECT_EQ(a->displayName(), "Line");
    // The roles come out with the commander first although the doctor is stored first, and "bogus"
    // is dropped.
    EXPECT_EQ(a->crewRoles(), (QList<CrewRole>{CrewRole::commander, CrewRole::doctor}));
    EXPECT_EQ(a->requiredRoles(), (QList<CrewRole>{CrewRole::doctor}));
    // The name is only "Line", so the match comes from the operation, and without regard to
    // capitals.
    EXPECT_TRUE(a->ocReport()) << "the operation names hems";
    EXPECT_TRUE(a->hho());
    EXPECT_EQ(a->shiftWindowLabel(Shift::night), std::nullopt);

    // For each side a missing value leaves the stored time as it is, while unreadable or empty
    // text removes it. So "9" clears the start and 18:00 stays as the end.
    const JsonObject changed = a->withShiftTime(Shift::day, {.start = "9", .end = std::nullopt});
    EXPECT_EQ(JsonText::serializeStd(changed), R"({"day":{"end":"18:00"}})") << "an unreadable time clears its side";
    // The result is a new object and the activity is not touched: the day shift has its 08:00
    // start again, in spite of the change above. The entry "x", which is no shift, is not carried
    // over.
    const JsonObject night = a->withShiftTime(Shift::night, {.start = "21:00", .end = "6.00"});
    EXPECT_EQ(JsonText::serializeStd(night), R"({"day":{"start":"08:00","end":"18:00"},"night":{"start":"21:00","end":"06:00"}})");
    // With both sides cleared the shift itself goes, so no empty object is left behind.
    const JsonObject cleared = a->withShiftTime(Shift::day, {.start = "", .end = ""});
    EXPECT_EQ(JsonText::serializeStd(cleared), "{}");
}

TEST(RosterView, GuestsTeamSlotsAndLabels)
{
    EntityFixture f;
    f.put("roster", "r1",
          {{"activityId", "a1"},
           {"shift", "night"},
           {"p.u1", true},
           {"p.u2", true},
           {"p.u3", false},
           {"team.captain", "u1"},
           {"team.medic", "u3"},
           {"team.nurse", "u2"},
           {"team.bogus", "u2"},
           {"g.g2", JsonObject{{"name", "Zoe Bianchi"}, {"weight", "61,5"}}},
           {"g.g1", JsonObject{{"name", "Carlo Maria Verdi"}, {"kind", "trainee"}}},
           {"g.g3", JsonObject{{"weight", 70}}},
           {"helicopterId", ""}});
    const Roster r(*f.store.get("r1"));
    // Each person is a field of their own, "p." and the id, and only the value true puts them on
    // the roster. u3 is stored as false, which also costs them the medic slot.
    EXPECT_EQ(r.people(), (QStringList{"u1", "u2"}));
    EXPECT_EQ(r.team(), (QList<TeamMember>{{TeamSlot::captain, "u1"}, {TeamSlot::nurse, "u2"}}))
        << "u3 is not rostered and bogus is no slot";
    EXPECT_EQ(r.slotOf("u2"), TeamSlot::nurse);
    EXPECT_EQ(r.slotOf("u3"), std::nullopt);
    EXPECT_EQ(r.helicopterId(), std::nullopt);
    EXPECT_EQ(r.shiftLabel(), "Night");

    // g3 has a weight but no name and is left out. The others come out with Carlo first although
    // Zoe was written first, and a guest without a kind is "other".
    const QList<RosterGuest> guests = r.guests();
    ASSERT_EQ(guests.size(), 2);
    EXPECT_EQ(guests[0].name, "Carlo Maria Verdi");
    EXPECT_EQ(guests[0].kind, "trainee");
    EXPECT_EQ(guests[1].kind, "other");
    EXPECT_EQ(guests[1].weight, Number(61.5));
    EXPECT_EQ(JsonText::serializeStd(guests[0].toJson()), R"({"name":"Carlo Maria Verdi","kind":"trainee"})");

    // A guest can be shown as a person through a record made for it. The id gets the prefix
    // "guest:", by which isGuestId knows it, and the last word of the name becomes the last name.
    const SyncRecord shown = guests[0].personRecord();
    const Person asPerson(shown);
    EXPECT_EQ(asPerson.id(), "guest:g1");
    EXPECT_TRUE(RosterGuest::isGuestId(asPerson.id()));
    EXPECT_EQ(asPerson.firstName(), "Carlo Maria");
    EXPECT_EQ(asPerson.lastName(), "Verdi");
    EXPECT_TRUE(asPerson.active());

    // The extra flag alone is enough here, with no shift stored. A blank name gives way to "Extra
    // duty" with the start and an open dash, as there is no end; r3 shows its trimmed name
    // instead.
    f.put("roster", "r2", {{"extra", true}, {"name", " "}, {"start", "14:00"}});
    EXPECT_EQ(Roster(*f.store.get("r2")).shiftLabel(), QStringLiteral("Extra duty 14:00\u2013"));
    f.put("roster", "r3", {{"extra", true}, {"name", " Transfer "}});
    EXPECT_EQ(Roster(*f.store.get("r3")).shiftLabel(), "Transfer");
    // The ids are sorted as text, so u10 comes before u2. The same people picked in another order
    // give the same key, and so count as one painted team.
    EXPECT_EQ(Roster::paintedTeamOf({"u2", "u10", "u1"}), "u1,u10,u2");
}

TEST(DutyView, CrewAndAdditionalCrewInTheirOrder)
{
    EntityFixture f;
    SyncRecord duty("d1", "duty");
    // The fields are set with stamps chosen by hand, because the order of the additional crew can
    // depend on them.
    const auto field = [&](const char* key, Json v, const char* stamp) {
        duty.setField(QString::fromLatin1(key), FieldValue{std::move(v), QString::fromLatin1(stamp), {}});
    };
    const char* base = "0000000000000-00000-n";
    field("crew.commander", JsonObject{{"userId", "u1"}, {"weight", "80"}}, base);
    field("crew.doctor", JsonObject{{"name", "Dr Who"}}, base);
    // A blank name without a user id fills no seat, and neither does the plain text under the
    // copilot, so only two seats are left.
    field("crew.nurse", JsonObject{{"name", "  "}}, base);
    field("crew.copilot", "not a slot", base);
    field("others", JsonArray{JsonObject{{"userId", "u5"}}, "junk", JsonObject{{"name", "Walk-in"}}}, base);
    // Stamp-only entries sort by their stamp's time among the "at" times.
    const QString at2024 = Hlc{QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch(), 0, "n"}.pack();
    duty.setField("other.b", FieldValue{JsonObject{{"userId", "u7"}}, at2024, {}});
    field("other.a", JsonObject{{"userId", "u6"}, {"at", "2024-03-05T11:00:00.000Z"}}, base);
    field("other.c", JsonObject{{"userId", "u8"}, {"at", "2024-03-05T09:00:00.000Z"}}, base);
    field("other.d", JsonObject{{"userId", "u9"}, {"at", "2024-03-05T09:00:00.000Z"}}, base);
    field("other.l", JsonObject{{"userId", "u4"}, {"link", "x"}}, base);
    field("extraId", "", base);
    f.store.put(duty);

    const auto d = Lookups::duty(f.store, QStringLiteral("d1"));
    ASSERT_TRUE(d);
    const QList<CrewSeat> crew = d->crew();
    ASSERT_EQ(crew.size(), 2);
    EXPECT_EQ(crew[0].role, CrewRole::commander);
    EXPECT_EQ(crew[0].slot.weight, Number(80)) << "a weight in text is read";
    EXPECT_EQ(crew[1].role, CrewRole::doctor);
    EXPECT_EQ(JsonText::serializeStd(crew[0].slot.toJson()), R"({"userId":"u1","weight":80})");
    EXPECT_EQ(d->roleOf("u1"), CrewRole::commander);
    EXPECT_EQ(d->roleOf("u5"), std::nullopt);

    QStringList keys;
    for (const OtherEntry& e : d->otherEntries()) keys.append(e.key);
    // Entries of the list come first, and the skipped "junk" still counts, so the walk-in is
    // others[2]. Then come the single fields by time: c and d share 09:00 and go by key, b has
    // 10:00 from its stamp, and a has 11:00.
    EXPECT_EQ(keys, (QStringList{"others[0]", "others[2]", "other.c", "other.d", "other.b", "other.a"}));
    EXPECT_TRUE(d->includes("u9"));
    EXPECT_FALSE(d->includes("u4")) << "linked entries are not crew";
    EXPECT_TRUE(d->isExtra()) << "an empty extraId still marks an extra duty";
    EXPECT_EQ(d->label(), "Extra duty");
    EXPECT_EQ(d->seq(), 1);
}

TEST(HelicopterView, TypeConfigurationsOverridesAndKits)
{
    EntityFixture f;
    f.put("heliType", "t169",
          {{"name", "AW169"},
           {"burnFlight", 450},
           {"burnApu", 0},
           {"preferredConfig", "hems"},
           {"configs", JsonArray{JsonObject{{"id", "hems"}, {"name", "HEMS"}, {"mb", JsonObject{{"mtom", 4600}, {"emptyMass", 3000}}}},
                                 JsonObject{{"id", "pax"}, {"name", "Passengers"}, {"mb", JsonObject{{"mtom", 4600}}}},
                                 JsonObject{{"id", "sar"}, {"name", "SAR"}}, "junk"}}});
    f.put("helicopter", "h1",
          {{"registration", "I-ABCD"},
           {"typeId", "t169"},
           {"kits", JsonArray{"aw169-gw4800", "aw139-gw6800"}},
           {"configs", JsonArray{JsonObject{{"id", "sar"}, {"hidden", true}},
                                 JsonObject{{"id", "hems"}, {"name", ""}, {"mb", JsonObject{{"emptyMass", 3050}}}, {"estimate", true}},
                                 JsonObject{{"id", "own"}, {"name", "Cargo"}},
                                 JsonObject{{"id", "gone"}, {"hidden", true}}}}});
    // The helicopter's entries are laid over those of its type by id: sar is hidden, hems is
    // changed, own is added at the end, and "gone" hides something the type does not have, which
    // does nothing.
    const auto h = Lookups::helicopter(f.store, QStringLiteral("h1"));
    ASSERT_TRUE(h && h->type());
    EXPECT_EQ(h->model(), "AW169");
    EXPECT_EQ(h->label(), "I-ABCD (AW169)");
    EXPECT_EQ(h->regMarks(), "IABCD");
    EXPECT_EQ(h->type()->burnFlight(), 450);
    // A burn of 0 is read as not set.
    EXPECT_EQ(h->type()->burnApu(), std::nullopt);

    const QList<HeliConfig> configs = h->configs();
    QStringList ids;
    for (const HeliConfig& c : configs) ids.append(c.id);
    EXPECT_EQ(ids, (QStringList{"hems", "pax", "own"}));
    EXPECT_EQ(configs[0].name, "HEMS") << "an empty name keeps the type's";
    // The mass data is merged key by key: emptyMass becomes 3050 and mtom stays at the type's
    // 4600.
    EXPECT_EQ(JsonText::serializeStd(configs[0].mb), R"({"mtom":4600,"emptyMass":3050})");
    EXPECT_TRUE(configs[0].estimate);
    EXPECT_EQ(h->changedFromType("hems"), (QStringList{"emptyMass"}));
    EXPECT_TRUE(h->changedFromType("own").isEmpty());

    const auto inUse = h->config();
    ASSERT_TRUE(inUse);
    EXPECT_EQ(inUse->id, "hems") << "the type's preferred configuration";
    // Kits count only in the configuration asked for through config; the list from configs still
    // shows 4600. Code that needs the mass limit in use has to go through config.
    EXPECT_EQ(inUse->mb.at("mtom"), Json(4800)) << "the AW169 kit is applied, the AW139 kit is not";
    EXPECT_EQ(h->config(QStringLiteral("pax"))->id, "pax");
    EXPECT_EQ(h->configurationName(), "HEMS");

    // Keeping the configurations under the same type gives back entries that rebuild them.
    const JsonArray entries = Helicopter::entriesFor(configs, h->type());
    // Only what differs from the type is kept. sar is missing from the list and becomes a hidden
    // entry, hems keeps its changed mass and its estimate flag, pax equals the type and is not
    // written, and own is written in full.
    EXPECT_EQ(JsonText::serializeStd(entries),
              R"([{"id":"sar","hidden":true},{"id":"hems","estimate":true,"mb":{"emptyMass":3050}},)"
              R"({"id":"own","name":"Cargo","mb":{}}])");
    f.put("helicopter", "h2", {{"typeId", "t169"}, {"configs", entries}});
    const auto again = Lookups::helicopter(f.store, QStringLiteral("h2"));
    EXPECT_EQ(again->configs(), configs);
    EXPECT_TRUE(Helicopter::entriesFor(configs, std::nullopt).empty());
}

TEST(HelicopterView, WithoutTypeAndModels)
{
    EntityFixture f;
    f.put("helicopter", "h1", {{"registration", "I-XYZW"}, {"model", "EC135"}, {"configuration", ""}, {"mb", JsonObject{{"mtom", 2900}}}});
    const auto h = Lookups::helicopter(f.store, QStringLiteral("h1"));
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->type());
    EXPECT_EQ(h->label(), "I-XYZW (EC135)");
    // Without a type the helicopter's own mass data makes a single configuration, named "Standard"
    // because the stored name is empty. h2 below has no such data and gets no configuration.
    ASSERT_EQ(h->configs().size(), 1);
    EXPECT_EQ(h->configs()[0].id, "default");
    EXPECT_EQ(h->configs()[0].name, "Standard");
    f.put("helicopter", "h2", {{"registration", "I-NONE"}});
    EXPECT_TRUE(Lookups::helicopter(f.store, QStringLiteral("h2"))->configs().isEmpty());
    EXPECT_EQ(Lookups::helicopter(f.store, QStringLiteral("h2"))->label(), "I-NONE");

    // A model id decides before the name, so aw139 wins over the text AW169, and an unknown id
    // gives nothing instead of falling back to the name. The name is used only when there is no
    // id, and its hyphen does not matter.
    EXPECT_EQ(HeliModels::forType(std::nullopt, "AW-169")->id, "aw169");
    EXPECT_EQ(HeliModels::forType(QStringLiteral("aw139"), "AW169")->id, "aw139");
    EXPECT_EQ(HeliModels::forType(QStringLiteral("none"), "AW169"), std::nullopt);
    // The model is also found inside a longer text, here behind the maker's name.
    EXPECT_EQ(HeliKits::forModel("Leonardo AW-169").size(), 1);
}
