/*
 * Covers the planner's draft from reading to decision, along with the personal preferences.
 * DraftEntry::parse turns one field of the draft record into an entry, RosterDraft::current
 * gathers the entries from the store, and RosterDrafts accepts or discards them for everybody or
 * for one person. Decisions change the stored draft, so the tests fetch it again with
 * RosterDraft::current before looking at what is left. Accepting also writes rosters, which are
 * read back separately. The preference tests feed OperationalPrefs odd values and check which
 * default takes their place.
 */
#include "support/roster_fixture.h"
#include "roster/roster_planner.h"

#include <gtest/gtest.h>

TEST(RosterPlannerDraft, EntryParses)
{
    const Json value = JsonObject{{"people", JsonArray{"p1", "p2"}},
                                  {"team", JsonObject{{"captain", "p1"}, {"pilot", "p2"}}},
                                  {"phone", "p2"}};
    // The key is passed without the "e." prefix that it carries as a field of the draft record;
    // compare RosterDraft::entryKey below.
    const auto entry = DraftEntry::parse("act1|2024-06-01|night", value);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->activityId, "act1");
    EXPECT_EQ(entry->date, "2024-06-01");
    EXPECT_EQ(entry->shift, Shift::night);
    EXPECT_EQ(entry->people, (QStringList{"p1", "p2"}));
    // The "pilot" key is dropped from the team without failing the entry, and p2 still counts
    // among the people.
    EXPECT_EQ(entry->team, (QList<TeamMember>{{TeamSlot::captain, "p1"}}));
    EXPECT_EQ(entry->phone, "p2");
    EXPECT_EQ(entry->rosterId(), "roster:act1:2024-06-01:night");
}

TEST(RosterPlannerDraft, EntriesThatDoNotParse)
{
    struct Case {
        const char* name;
        const char* key;
        Json value;
        bool parses;
    };
    // A member of the wrong type rejects the whole entry, while a missing or null member just
    // counts as not set. The key must have exactly three parts.
    const Case cases[] = {
        {"two parts", "act1|2024-06-01", JsonObject{}, false},
        {"four parts", "a|b|c|d", JsonObject{}, false},
        {"list value", "act1|2024-06-01|day", JsonArray{"p1"}, false},
        {"people no list", "act1|2024-06-01|day", JsonObject{{"people", "p1"}}, false},
        {"team no map", "act1|2024-06-01|day", JsonObject{{"team", JsonArray{}}}, false},
        {"phone no text", "act1|2024-06-01|day", JsonObject{{"phone", 3}}, false},
        {"empty map", "act1|2024-06-01|day", JsonObject{}, true},
        {"null members", "act1|2024-06-01|day", JsonObject{{"people", nullptr}, {"phone", nullptr}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(DraftEntry::parse(c.key, c.value).has_value(), c.parses) << c.name;

    // Dereferences the parse result directly, which works because an unknown shift name does not
    // reject the entry. Just the exact lower-case "night" gives the night shift; other text falls
    // back to day.
    const auto shiftOf = [](const char* text) {
        return DraftEntry::parse(QStringLiteral("a|2024-06-01|") + text, JsonObject{})->shift;
    };
    EXPECT_EQ(shiftOf("Night"), Shift::day);
    EXPECT_EQ(shiftOf("x"), Shift::day);
    EXPECT_EQ(shiftOf("night"), Shift::night);
    const auto noPeople = DraftEntry::parse("a|2024-06-01|day", JsonObject{{"team", JsonObject{{"nurse", 7}}}});
    EXPECT_TRUE(noPeople->people.isEmpty());
    EXPECT_TRUE(noPeople->team.isEmpty()) << "a slot whose value is no text is dropped";
    EXPECT_EQ(noPeople->phone, std::nullopt);
}

TEST(RosterPlannerDraft, EntriesByDateThenActivity)
{
    RosterFixture f;
    f.put("rosterDraft", RosterDraft::currentId,
          {{"from", "2024-06-01"},
           {"to", "2024-06-30"},
           {"e.a|2024-06-02|day", JsonObject{{"people", JsonArray{"p1"}}}},
           {"e.b|2024-06-01|night", JsonObject{{"people", JsonArray{"p2"}}}},
           {"e.a|2024-06-01|day", JsonObject{}},
           {"e.broken", JsonObject{}},
           {"e.c|2024-06-01|day", nullptr},
           {"gaps", JsonArray{"a 2024-06-03 day: captain", 5}}});
    const auto draft = RosterDraft::current(f.store);
    ASSERT_TRUE(draft);
    QStringList keys;
    for (const DraftEntry& e : draft->entries()) keys.append(e.activityId + u' ' + e.date);
    // Five "e." fields are stored and three become entries: "e.broken" lacks the three key parts
    // and the one for c is null. The empty map for a on the 1st does count. Date sorts before
    // activity, so b on the 1st comes ahead of a on the 2nd.
    EXPECT_EQ(keys, (QStringList{"a 2024-06-01", "b 2024-06-01", "a 2024-06-02"}));
    // The number 5 in the stored list is skipped and does not spoil the text beside it.
    EXPECT_EQ(draft->gaps(), (QStringList{"a 2024-06-03 day: captain"}));
    EXPECT_EQ(draft->from(), "2024-06-01");
    EXPECT_EQ(draft->to(), "2024-06-30");
    EXPECT_EQ(RosterDraft::entryKey("a", "2024-06-02", Shift::day), "e.a|2024-06-02|day");
    EXPECT_EQ(draft->entry("b", "2024-06-01", Shift::night)->people, (QStringList{"p2"}));
    EXPECT_FALSE(draft->entry("b", "2024-06-01", Shift::day));
    EXPECT_FALSE(draft->entry("c", "2024-06-01", Shift::day));

    // Patching a field to null takes the entry away. The dates, the gaps and "e.broken" are still
    // in the record, so it is the entries that parse that decide whether there is a draft.
    f.store.patch("rosterDraft", RosterDraft::currentId,
                  {{"e.a|2024-06-02|day", nullptr}, {"e.b|2024-06-01|night", nullptr}, {"e.a|2024-06-01|day", nullptr}});
    EXPECT_FALSE(RosterDraft::current(f.store)) << "a draft with nothing left to decide is no draft";
}

TEST(RosterPlannerPrefs, ReadWithDefaults)
{
    RosterFixture f;
    const Person none(f.put("user", "u0", {{"firstName", "A"}}));
    const OperationalPrefs empty(none);
    EXPECT_TRUE(empty.mustOff().isEmpty());
    EXPECT_TRUE(empty.weekdaysOff().isEmpty());
    EXPECT_EQ(empty.primaryBase(), std::nullopt);
    EXPECT_FALSE(empty.switchBases());
    EXPECT_EQ(empty.maxConsecutive(), 6);
    EXPECT_EQ(empty.shift(), std::nullopt);
    EXPECT_EQ(empty.notes(), "");

    const Person p(f.put("user", "u1",
                         {{"pref.mustOff", JsonArray{"2024-06-01", 3, "2024-06-02"}},
                          {"pref.preferOn", JsonArray{"2024-06-09"}},
                          {"pref.weekdaysOff", JsonArray{1, "2", 7.0}},
                          {"pref.primaryBase", "b1"},
                          {"pref.secondaryBase", ""},
                          {"pref.switchBases", "true"},
                          {"pref.maxConsecutive", "5,0"},
                          {"pref.shift", "night"},
                          {"pref.notes", "No Sundays"}}));
    const OperationalPrefs prefs(p);
    EXPECT_EQ(prefs.mustOff(), (QSet<QString>{"2024-06-01", "2024-06-02"}));
    EXPECT_EQ(prefs.preferOn(), (QSet<QString>{"2024-06-09"}));
    // The text "2" is left out, while 7.0 is taken as the whole number 7.
    EXPECT_EQ(prefs.weekdaysOff(), (QSet<int>{1, 7}));
    EXPECT_EQ(prefs.primaryBase(), "b1");
    // An empty text is read as no base, the same as a missing field.
    EXPECT_EQ(prefs.secondaryBase(), std::nullopt);
    EXPECT_FALSE(prefs.switchBases()) << "only true counts";
    // Stored as the text "5,0": a decimal comma is understood. Text that is no number, like "many"
    // below, gives the default of 6.
    EXPECT_EQ(prefs.maxConsecutive(), 5);
    EXPECT_EQ(prefs.shift(), Shift::night);
    EXPECT_EQ(prefs.notes(), "No Sundays");

    const Person odd(f.put("user", "u2", {{"pref.maxConsecutive", "many"}, {"pref.shift", "Day"}}));
    EXPECT_EQ(OperationalPrefs(odd).maxConsecutive(), 6);
    // Unlike a draft key, where an unknown shift name becomes day, a preference that does not
    // match exactly means no preference.
    EXPECT_EQ(OperationalPrefs(odd).shift(), std::nullopt);
}

namespace {
// Two HEMS shifts proposed on the 1st (one to a person already on the line shift that day) and
// one on the 2nd.
struct DraftDecisionFixture : RosterFixture {
    DraftDecisionFixture()
    {
        put("activity", "hems", {{"baseId", "b1"}, {"name", "HEMS"}, {"category", "hems"}});
        put("activity", "line", {{"baseId", "b1"}, {"name", "Line"}, {"category", "line"}});
        shift("line", "2024-06-01", "day", {"busy"});
        // No activity "gone" is stored above, so its entry stands for an activity that has been
        // removed. On the 1st, busy is captain's copilot and phone holder at once, which shows
        // what happens to both when he cannot be placed.
        put("rosterDraft", RosterDraft::currentId,
            {{"from", "2024-06-01"},
             {"to", "2024-06-02"},
             {"e.hems|2024-06-01|day",
              JsonObject{{"people", JsonArray{"p1", "busy"}}, {"team", JsonObject{{"captain", "p1"}, {"copilot", "busy"}}}, {"phone", "busy"}}},
             {"e.hems|2024-06-02|day", JsonObject{{"people", JsonArray{"p1", "p2"}}, {"team", JsonObject{{"captain", "p2"}}}, {"phone", "p2"}}},
             {"e.gone|2024-06-02|day", JsonObject{{"people", JsonArray{"p3"}}}}});
    }
    // Needs a draft that still has entries, since the result of current() is dereferenced
    // unchecked. Once everything is decided, ask RosterDraft::current instead.
    QList<DraftEntry> entries() const { return RosterDraft::current(store)->entries(); }
    const SyncRecord* roster(const char* date) const { return store.get(Ids::roster("hems", date, "day")); }
};
} // namespace

TEST(RosterPlannerDraft, AcceptingPlacesFreePeopleAndEmptiesTheDraft)
{
    DraftDecisionFixture f;
    // pil already holds the captain slot of the 2nd; the draft's captain there must not replace him.
    // The draft proposes him there too: being on that very roster does not make him busy.
    f.shift("hems", "2024-06-02", "day", {"pil"}, {{"team.captain", "pil"}});
    // This put merges into the stored draft: the entries for the 1st and for "gone" survive it,
    // and the assertions below count on both.
    f.put("rosterDraft", RosterDraft::currentId,
          {{"e.hems|2024-06-02|day", JsonObject{{"people", JsonArray{"p1", "p2", "pil"}}, {"team", JsonObject{{"captain", "p2"}}}, {"phone", "p2"}}}});
    // One placement on the 1st (p1) and three on the 2nd (p1, p2 and pil) make 4. pil is counted
    // although he was on that roster before.
    EXPECT_EQ(RosterDrafts::acceptDraft(f.store, f.entries()), 4)
        << "busy is on the line shift, pil is on the roster he is proposed for, the removed activity is skipped";

    const Roster first(*f.roster("2024-06-01"));
    EXPECT_EQ(first.people(), QStringList{"p1"});
    EXPECT_EQ(first.team(), (QList<TeamMember>{{TeamSlot::captain, "p1"}}));
    // The phone does not fall to p1 instead, although painting people does give it to the first
    // one.
    EXPECT_FALSE(first.phoneUserId()) << "the phone holder was not placed";
    const Roster second(*f.roster("2024-06-02"));
    // Kept in a variable so that begin() and end() belong to the same list. The comparison is made
    // on sets because the order of people is not part of what is tested.
    const QStringList placed = second.people();
    EXPECT_EQ(QSet<QString>(placed.begin(), placed.end()), (QSet<QString>{"pil", "p1", "p2"}));
    EXPECT_EQ(second.team(), (QList<TeamMember>{{TeamSlot::captain, "pil"}})) << "a held slot stays";
    EXPECT_EQ(second.phoneUserId(), "p2");

    const auto left = RosterDraft::current(f.store);
    ASSERT_TRUE(left);
    // Accepting used up the entry of the 1st as well, although busy was not placed; he is not kept
    // back in the draft. An entry without an activity is left alone.
    ASSERT_EQ(left->entries().size(), 1);
    EXPECT_EQ(left->entries()[0].activityId, "gone");
}

TEST(RosterPlannerDraft, DecidingForOnePersonKeepsTheOthers)
{
    DraftDecisionFixture f;
    // p1 is proposed on both days, but with a person given nobody else is placed, so the count is
    // 1 and p1 stays in the draft.
    EXPECT_EQ(RosterDrafts::acceptDraft(f.store, f.entries(), QStringLiteral("p2")), 1);
    EXPECT_EQ(Roster(*f.roster("2024-06-02")).people(), QStringList{"p2"});
    const auto after = RosterDraft::current(f.store);
    const auto second = after->entry("hems", "2024-06-02", Shift::day);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->people, QStringList{"p1"});
    EXPECT_TRUE(second->team.isEmpty()) << "p2's slot leaves with p2";
    EXPECT_FALSE(second->phone);

    // Works on the entries read after the acceptance, not on the fixture's first ones, so that
    // p2's decided part is not brought into play again.
    RosterDrafts::discardDraft(f.store, after->entries(), QStringLiteral("busy"));
    const auto first = RosterDraft::current(f.store)->entry("hems", "2024-06-01", Shift::day);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->people, QStringList{"p1"});
    // busy takes his copilot slot with him, as p2 did with the captain slot above.
    EXPECT_EQ(first->team, (QList<TeamMember>{{TeamSlot::captain, "p1"}}));

    // Without a person the entries go as a whole, including the one for the removed activity that
    // accepting leaves behind.
    RosterDrafts::discardDraft(f.store, RosterDraft::current(f.store)->entries());
    EXPECT_FALSE(RosterDraft::current(f.store)) << "nothing left to review";
    EXPECT_FALSE(f.roster("2024-06-01")) << "discarding writes no roster";
}
