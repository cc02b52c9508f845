/*
 * Checks how roster events are identified, named, coloured, found and attended. An event's kind is
 * a plain word such as "meeting" or a prefix with an id such as "label:l1", and that text also
 * becomes part of the record id. Names and colours come from the record or setting the id part
 * points to, with a fixed word and colour when nothing usable is found. Group selectors have the
 * same prefix form and are tested against a person on a given day. Attendance then joins the
 * people named on the event with those its groups bring in.
 */
#include "roster/roster_events.h"
#include "support/roster_fixture.h"

#include <gtest/gtest.h>

using namespace RosterEventLookups;

TEST(RosterEventsKind, BuildAndSplit)
{
    EXPECT_EQ(RosterEventKind::aircraft("ac1"), "aircraft:ac1");
    EXPECT_EQ(RosterEventKind::simulator("any"), "sim:any");
    EXPECT_EQ(RosterEventKind::label("l1"), "label:l1");
    EXPECT_EQ(RosterEventKind::courseId("course:crm"), "crm");
    // The prefix has to match up to and including the colon, so "courses:" is not taken for
    // "course:".
    EXPECT_EQ(RosterEventKind::courseId("courses:crm"), std::nullopt);
    // An empty id after the right prefix is still a match and gives empty text; no value at all
    // means another kind, as for "meeting" below.
    EXPECT_EQ(RosterEventKind::labelId("label:"), "");
    EXPECT_EQ(RosterEventKind::simulatorId("sim:s1"), "s1");
    EXPECT_EQ(RosterEventKind::aircraftId("meeting"), std::nullopt);
    EXPECT_TRUE(RosterEventKind::isHangar("sim:any"));
    EXPECT_TRUE(RosterEventKind::isHangar("aircraft:x"));
    // The word sim counts only as the prefix, not as the id of a course.
    EXPECT_FALSE(RosterEventKind::isHangar("course:sim"));
    // The kind may hold a colon itself, so the id has four parts here. Code that splits it at the
    // first colon after "rosterEvent" would cut the kind short.
    EXPECT_EQ(RosterEvent::id("sim:any", "2024-05-01"), "rosterEvent:sim:any:2024-05-01");
}

TEST(RosterEventsNames, NamesAndColoursByKind)
{
    RosterFixture f;
    f.put("settings", "settings", {{"courses", JsonArray{JsonObject{{"id", "winch"}, {"name", "Winch course"}}}}});
    // The number 4278190335 is 0xff0000ff, the colour expected below. The name is trimmed before
    // it is shown.
    f.put("rosterLabel", RosterLabel::recordId("l1"), {{"name", "  Open day "}, {"color", 4278190335}});
    // The colour is accepted as decimal text as well: "4278255360" is 0xff00ff00. A removed label
    // goes on naming and colouring its events and merely stops being offered, whereas the deleted
    // l3 falls back to the defaults.
    f.put("rosterLabel", RosterLabel::recordId("l2"), {{"name", "Old"}, {"color", "4278255360"}, {"removed", true}});
    f.put("rosterLabel", RosterLabel::recordId("l3"), {{"name", "Gone"}, {"color", 1}, {"_deleted", true}});
    // A blank name and a colour that is no number each fall back on their own default.
    f.put("rosterLabel", RosterLabel::recordId("l4"), {{"name", " "}, {"color", "blue"}});
    f.put("simulator", "s1", {{"name", "FFS Level D"}});
    f.put("simulator", "s2", {{"model", "AW139"}, {"_deleted", true}});
    f.put("aircraft", "ac1", {{"registration", "I-ABCD"}, {"model", "AW169"}});

    struct Case {
        const char* kind;
        const char* name;
        quint32 color;
    };
    // Two fallbacks differ: a known prefix with an unknown id keeps the word and colour of its
    // kind, as "course:nvis" does, while an unknown prefix such as "courses:" ends up as a plain
    // "Event".
    const Case cases[] = {
        {"meeting", "Standardization meeting", 0xff3949ab},
        {"course:winch", "Winch course", 0xff00897b},
        {"course:nvis", "Course", 0xff00897b},
        {"courses:winch", "Event", 0xff3949ab},
        {"label:l1", "Open day", 0xff0000ff},
        {"label:l2", "Old", 0xff00ff00},
        {"label:l3", "Label", RosterLabel::defaultColor},
        {"label:l4", "Label", RosterLabel::defaultColor},
        {"label:", "Label", RosterLabel::defaultColor},
        {"sim:any", "Simulator", 0xff5e35b1},
        {"sim:s1", "FFS Level D", 0xff5e35b1},
        {"sim:s2", "Simulator", 0xff5e35b1},
        {"aircraft:ac1", "I-ABCD (AW169)", 0xff0277bd},
        {"aircraft:none", "Aircraft", 0xff0277bd},
        {"party", "Event", 0xff3949ab},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eventName(f.store, c.kind), c.name) << c.kind;
        EXPECT_EQ(eventColor(f.store, c.kind), c.color) << c.kind;
    }
    // l4 is offered in spite of its blank name.
    EXPECT_EQ(viewIds(rosterLabels(f.store)), (QStringList{"rosterLabel:l4", "rosterLabel:l1"}))
        << "removed and deleted labels are not offered; sorted by lower-cased name";
}

TEST(RosterEventsNames, GroupNames)
{
    RosterFixture f;
    f.put("base", "b1", {{"name", "Aosta"}});
    f.put("base", "b2", {{"order", 1}});
    // A base that exists without a name gives empty text, while a missing one gives "Base".
    // "skill:raf:b1" carries a base id inside the skill part, so what follows "skill:" must not be
    // cut at its colon before that base is resolved.
    const std::pair<const char*, const char*> cases[] = {
        {"all", "Everybody"},          {"cat:medical", "Medical"},       {"cat:pilots", "Group"},
        {"base:b1", "Aosta"},          {"base:b2", ""},                  {"base:b9", "Base"},
        {"role:alpine_rescuer", "Alpine rescuer"}, {"role", "Role"},     {"role:boss", "Role"},
        {"skill:hems", "HEMS"},        {"skill:raf:b1", "RAF Aosta"},    {"skill:x", "Skill"},
        {"team:x", "Group"},
    };
    for (const auto& [selector, name] : cases) EXPECT_EQ(eventGroupName(f.store, selector), name) << selector;
}

// Who attends an event: named people and people taken by group selectors.
TEST(RosterEventsAttendees, ByPersonAndGroup)
{
    const char* day = "2024-05-10";
    RosterFixture f;
    // Validity is judged on the event's day, 2024-05-10: this one runs until 2025, while the next
    // ended in January and keeps the nurse out of the skill group.
    const JsonObject nvisValid{{"taken", "2024-01-01"}, {"expires", "2025-01-01"}};
    const JsonObject nvisExpired{{"taken", "2023-01-01"}, {"expires", "2024-01-01"}};
    const Person pilot(f.person("pilot", "Anna", "Alti", {"pilot"}, {{"homeBaseId", "b1"}, {"skill.nvis", nvisValid}}));
    const Person nurse(f.person("nurse", "Bruno", "Bassi", {"nurse"}, {{"homeBaseId", "b2"}, {"skill.nvis", nvisExpired}}));
    const Person office(f.person("office", "Carla", "Conti", {"secretary"}));
    // He is a pilot at b1, yet the coc role keeps him out of every group tried below, "all"
    // included. The inactive pilot is left out in the same way.
    const Person coc(f.person("coc", "Dario", "Dori", {"coc", "pilot"}, {{"homeBaseId", "b1"}}));
    const Person inactive(f.person("off", "Elsa", "Erba", {"pilot"}, {{"active", false}, {"homeBaseId", "b1"}}));
    const Person noBase(f.person("nobase", "Fede", "Fini", {"technician"}));
    // A skill that "Expires soon" (critical) or is expiring still counts for its group.
    const Person soon(f.person("soon", "Hana", "Hofer", {"pilot"},
                                {{"homeBaseId", "b3"}, {"skill.nvis", JsonObject{{"taken", "2023-05-10"}, {"expires", "2024-06-10"}}}}));
    // This skill ends 102 days after the event and the one before it 31 days after; both are still
    // held on the day itself.
    const Person lapsing(f.person("lapsing", "Ivo", "Iori", {"pilot"},
                                   {{"homeBaseId", "b3"}, {"skill.nvis", JsonObject{{"taken", "2023-05-10"}, {"expires", "2024-08-20"}}}}));
    f.put("user", "gone", {{"firstName", "Gigi"}, {"_deleted", true}});
    f.put("base", "notAUser", {{"name", "x"}});

    struct Case {
        const char* selector;
        QStringList matched;
    };
    // "base:" with nothing after it selects the people without a home base, office and nobase.
    // "role" without an id and the unknown "everybody" match no one rather than all.
    const Case cases[] = {
        {"all", {"pilot", "nurse", "office", "nobase", "soon", "lapsing"}},
        {"cat:flightCrew", {"pilot", "soon", "lapsing"}},
        {"cat:office", {"office"}},
        {"base:b1", {"pilot"}},
        {"base:", {"office", "nobase"}},
        {"role:nurse", {"nurse"}},
        {"role", {}},
        {"skill:nvis", {"pilot", "soon", "lapsing"}},
        {"everybody", {}},
    };
    // The expected lists follow this order, so a person inserted here shifts them.
    const QList<Person> everyone{pilot, nurse, office, coc, inactive, noBase, soon, lapsing};
    for (const Case& c : cases) {
        QStringList matched;
        for (const Person& p : everyone)
            if (inEventGroup(f.store, p, c.selector, day)) matched.append(p.id());
        EXPECT_EQ(matched, c.matched) << c.selector;
    }

    // A group with nobody in it, a named deleted user, a named inactive one, a named record
    // that is no user and a person both named and in a group.
    const SyncRecord& event = f.put("rosterEvent", RosterEvent::id("meeting", day),
                                    {{"kind", "meeting"},
                                     {"date", day},
                                     {"groups", JsonArray{"role:tcm", "", 5, "cat:medical"}},
                                     {"p.gone", true},
                                     {"p.off", true},
                                     {"p.notAUser", true},
                                     {"p.nurse", true},
                                     {"p.office", false}});
    const RosterEvent ev(event);
    // The empty text and the number 5 are dropped from the stored list; the other selectors keep
    // their order.
    EXPECT_EQ(ev.groups(), (QStringList{"role:tcm", "cat:medical"}));
    // These are the ids marked true, with no check of who they are. The office entry is false and
    // does not count.
    EXPECT_EQ(ev.people(), (QStringList{"gone", "off", "notAUser", "nurse"}));
    // The nurse is both named and in cat:medical but appears once. Being named is enough for the
    // inactive and the deleted user, whom a group would not bring in, while the id that is no user
    // drops out here.
    EXPECT_EQ(viewIds(attendeesOf(f.store, ev)), (QStringList{"nurse", "off", "gone"}))
        << "by full name: Bruno Bassi, Elsa Erba, Gigi";
    EXPECT_TRUE(attends(f.store, ev, "gone"));
    // Unlike the list above, this check does not look the person up, so the two can disagree on an
    // id that belongs to no user.
    EXPECT_TRUE(attends(f.store, ev, "notAUser")) << "named on the event";
    EXPECT_FALSE(attends(f.store, ev, "office"));
    EXPECT_FALSE(attends(f.store, ev, "pilot"));
    // No names and no groups mean nobody, not everybody.
    EXPECT_TRUE(attendeesWith(f.store, {}, {}, day).isEmpty());
}

TEST(RosterEventsLookups, ByKindAndRange)
{
    RosterFixture f;
    f.put("rosterEvent", RosterEvent::id("meeting", "2024-05-01"), {{"kind", "meeting"}, {"date", "2024-05-01"}});
    f.put("rosterEvent", RosterEvent::id("sim:any", "2024-05-03"), {{"kind", "sim:any"}, {"date", "2024-05-03"}});
    f.put("rosterEvent", RosterEvent::id("sim:any", "2024-05-02"),
          {{"kind", "sim:any"}, {"date", "2024-05-02"}, {"_deleted", true}});
    // Its date reads as empty text, so the month range below misses it and the range from "" to ""
    // finds it.
    f.put("rosterEvent", "rosterEvent:nodate", {{"kind", "meeting"}});
    f.put("roster", RosterEvent::id("meeting", "2024-05-04"), {{"date", "2024-05-04"}});

    EXPECT_TRUE(rosterEvent(f.store, "meeting", "2024-05-01"));
    EXPECT_FALSE(rosterEvent(f.store, "sim:any", "2024-05-02")) << "deleted";
    EXPECT_FALSE(rosterEvent(f.store, "meeting", "2024-05-04")) << "another type";
    // Both ends belong to the range, so a single day can be asked for by giving it twice.
    EXPECT_EQ(viewIds(rosterEventsBetween(f.store, "2024-05-03", "2024-05-03")), (QStringList{"rosterEvent:sim:any:2024-05-03"}));
    // The 1st and the 3rd remain: the deleted event, the undated one and the record of type roster
    // are not counted.
    EXPECT_EQ(rosterEventsBetween(f.store, "2024-05-01", "2024-05-31").size(), 2);
    EXPECT_EQ(viewIds(rosterEventsBetween(f.store, "", "")), (QStringList{"rosterEvent:nodate"}));
    const FieldChanges keys = RosterEvent::keyFields("label:l1", "2024-05-09");
    EXPECT_EQ(*keys.find(u"kind"), Json("label:l1"));
    EXPECT_EQ(*keys.find(u"date"), Json("2024-05-09"));
}
