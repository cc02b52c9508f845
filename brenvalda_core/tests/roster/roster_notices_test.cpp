/*
 * Verifies how changed roster records are turned into lines for the people concerned, and those
 * lines into the fields of a notification. The comparison takes pairs of a staged record and the
 * shared record it replaces, with null for a new one, and works out per person what was added,
 * removed or changed. The store supplies the names of bases, activities and courses. Lines are
 * grouped by person, then put into one notification that has a title, a body and the days touched.
 * A course task has a notification of its own, built from the course's settings.
 */
#include "roster/roster_events.h"
#include "support/roster_fixture.h"
#include "roster/roster_notices.h"

#include <gtest/gtest.h>

#include <deque>

using RosterNotices::rosterChangesByPerson;

namespace {

// Staged copies live beside the shared records, as in the store while staging runs.
struct Staging : RosterFixture {
    // A deque: pointers to earlier staged copies stay valid.
    std::deque<SyncRecord> staged;

    // Builds the complete state after a change: a field not passed in is absent and is not taken
    // over from the shared record. The returned pointer belongs to this fixture and must not
    // outlive it.
    const SyncRecord* after(const QString& type, const QString& id, const JsonObject& fields)
    {
        // The record takes its id before its type, the reverse of this method. Both arguments are
        // texts, so a swap would still compile.
        SyncRecord rec(id, type);
        for (const auto& m : fields)
            rec.setField(toQString(std::string_view(m.key())), FieldValue{m.value(), QStringLiteral("x"), std::nullopt});
        // The deque keeps a copy, so the pointer has to be to that copy; rec itself ends with this
        // call.
        staged.push_back(rec);
        return &staged.back();
    }
};

// Flattens the result while keeping the order of people and of their lines, so the tests check
// both.
QStringList linesOf(const QList<PersonRosterChanges>& changes)
{
    QStringList out;
    for (const PersonRosterChanges& p : changes)
        for (const RosterChangeLine& l : p.lines) out.append(p.personId + u' ' + l.date + u' ' + l.text);
    return out;
}

// Works on its own copy of the fields, which lets one base set such as shift be marked with
// different people.
JsonObject marks(JsonObject fields, std::initializer_list<const char*> people)
{
    for (const char* p : people) fields[std::string("p.") + p] = true;
    return fields;
}

} // namespace

TEST(RosterNoticesChanges, ShiftsAddedRemovedAndMoved)
{
    Staging s;
    s.put("base", "b1", {{"name", "North"}});
    s.put("activity", "act", {{"name", "Rescue"}, {"baseId", "b1"}});
    const JsonObject shift{{"activityId", "act"}, {"date", "2024-05-01"}, {"shift", "day"}};
    // Kept as the before side of the pairs below. Both people are on it, and each case compares a
    // different staged copy with it.
    const SyncRecord& live = s.put("roster", "roster:act:2024-05-01:day", marks(shift, {"a", "b"}));

    // A new shift.
    const auto* fresh = s.after("roster", "roster:act:2024-05-02:night",
                                marks({{"activityId", "act"}, {"date", "2024-05-02"}, {"shift", "night"}}, {"a", "b"}));
    // The staged record comes first in a pair and the shared one second. With nothing to compare
    // against, all the marked people count as added.
    EXPECT_EQ(linesOf(rosterChangesByPerson({{fresh, nullptr}}, s.store)),
              (QStringList{"a 2024-05-02 Added to Rescue North, night shift", "b 2024-05-02 Added to Rescue North, night shift"}));

    // The shift deleted.
    JsonObject gone = marks(shift, {"a", "b"});
    // The person marks stay in the record. The deletion flag alone has to make it count as having
    // nobody on it, otherwise no one would be told.
    gone["_deleted"] = true;
    const auto* deleted = s.after("roster", live.id, gone);
    EXPECT_EQ(linesOf(rosterChangesByPerson({{deleted, &live}}, s.store)),
              (QStringList{"a 2024-05-01 Removed from Rescue North, day shift", "b 2024-05-01 Removed from Rescue North, day shift"}));

    // a moves from the shift of the 1st to the new one of the 2nd: both lines, by date.
    const auto* without = s.after("roster", live.id, marks(shift, {"b"}));
    const auto* with = s.after("roster", "roster:act:2024-05-02:night",
                               marks({{"activityId", "act"}, {"date", "2024-05-02"}, {"shift", "night"}}, {"a"}));
    // The new shift is passed first, yet the lines come out by date. b is on the old shift before
    // and after, so one person remains in the result.
    const auto moved = rosterChangesByPerson({{with, nullptr}, {without, &live}}, s.store);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(linesOf(moved), (QStringList{"a 2024-05-01 Removed from Rescue North, day shift",
                                           "a 2024-05-02 Added to Rescue North, night shift"}));

    // An extra duty without activity record; a record without date takes the shared one's.
    const auto* extra = s.after("roster", "roster:gone:2024-05-03:x-1",
                                marks({{"activityId", "gone"}, {"extra", true}, {"name", "Airshow"},
                                       {"start", "09:00"}, {"end", "12:00"}, {"date", "2024-05-03"}},
                                      {"c"}));
    // No shift field is stored, and the line still speaks of a day shift.
    const SyncRecord& dated = s.put("roster", "roster:act:2024-05-04:day", marks({{"activityId", "act"}, {"date", "2024-05-04"}}, {"d"}));
    // The staged copy names no people, which removes d, and has no date, so the line takes
    // 2024-05-04 from the shared record.
    const auto* undated = s.after("roster", dated.id, {{"activityId", "act"}});
    // With no activity record the text falls back to "A shift"; an extra duty adds its own name
    // and hours.
    EXPECT_EQ(linesOf(rosterChangesByPerson({{extra, nullptr}, {undated, &dated}}, s.store)),
              (QStringList{"c 2024-05-03 Added to A shift, Airshow 09:00–12:00", "d 2024-05-04 Removed from Rescue North, day shift"}));
}

TEST(RosterNoticesChanges, TeamRostersEventsAndDayStates)
{
    Staging s;
    s.put("base", "b1", {{"name", "North"}});
    s.put("settings", "settings",
          {{"courses", JsonArray{JsonObject{{"id", "winch"}, {"name", "Winch"}}, JsonObject{{"id", "web"}, {"name", "Web SMS"}}}},
           {"courseInfo.winch", JsonObject{{"mode", "inPerson"}, {"location", "Hangar 2"}}},
           {"courseInfo.web", JsonObject{{"mode", "selfPaced"}, {"link", "https://learn.example"}}}});

    const auto* team = s.after("teamRoster", "teamRoster:x:b1:2024-05-01",
                               marks({{"category", "kitchen"}, {"baseId", "b1"}, {"date", "2024-05-01"}}, {"a"}));
    const auto* medical = s.after("teamRoster", "teamRoster:medical:b9:2024-05-01",
                                  marks({{"category", "medical"}, {"baseId", "b9"}, {"date", "2024-05-01"}}, {"b"}));
    // An unknown category is worded as Office. A base that cannot be found leaves its name empty,
    // and the comma and space stay.
    EXPECT_EQ(linesOf(rosterChangesByPerson({{team, nullptr}, {medical, nullptr}}, s.store)),
              (QStringList{"a 2024-05-01 Added to Office, North", "b 2024-05-01 Added to Medical, "}));

    const SyncRecord& course = s.put("rosterEvent", RosterEvent::id("course:winch", "2024-05-02"),
                                     marks({{"kind", "course:winch"}, {"date", "2024-05-02"}, {"time", "09:00"}}, {"a"}));
    const auto* courseAfter = s.after("rosterEvent", course.id,
                                      marks({{"kind", "course:winch"}, {"date", "2024-05-02"}, {"time", "09:00"}}, {"b"}));
    // Someone added gets the time, form and place of the course, while someone removed gets the
    // name alone. The added person is listed ahead of the removed one.
    EXPECT_EQ(linesOf(rosterChangesByPerson({{courseAfter, &course}}, s.store)),
              (QStringList{"b 2024-05-02 Added to Winch\n  At 09:00\n  In person\n  Where: Hangar 2",
                           "a 2024-05-02 Removed from Winch"}));
    const auto* online = s.after("rosterEvent", RosterEvent::id("course:web", "2024-05-03"),
                                 marks({{"kind", "course:web"}, {"date", "2024-05-03"}, {"time", "09:00"}}, {"c"}));
    const auto* meeting = s.after("rosterEvent", RosterEvent::id("meeting", "2024-05-03"),
                                  marks({{"kind", "meeting"}, {"date", "2024-05-03"}, {"time", "09:00"}}, {"c"}));
    // For a self-paced course the day is a deadline, so the stored 09:00 is not shown. The meeting
    // has a time as well, but its line leaves it out. With equal dates the lines keep the order of
    // the records.
    EXPECT_EQ(linesOf(rosterChangesByPerson({{online, nullptr}, {meeting, nullptr}}, s.store)),
              (QStringList{"c 2024-05-03 Added to Web SMS\n  Do it online by 03/05/2024\n  Online, self-paced\n"
                           "  Link: https://learn.example",
                           "c 2024-05-03 Added to Standardization meeting"}));

    // The shared state that the next two comparisons start from: one with edits, one with the
    // whole day deleted.
    const SyncRecord& day = s.put("dayStatus", "dayStatus:2024-05-04",
                                  {{"date", "2024-05-04"}, {"p.a", "off"}, {"p.b", "standby"}, {"p.c", "travelling"}});
    const auto* dayAfter = s.after("dayStatus", day.id,
                                   {{"date", "2024-05-04"}, {"p.a", "standby"}, {"p.b", nullptr}, {"p.c", "travelling"},
                                    {"p.d", "off"}, {"h.H1", true}, {"s.a", "hotel"}});
    // Going from off to standby gives one line with the new state, not a removal and an addition.
    // A null is a state taken away, and c is unchanged and gets no line. The "h." and "s." entries
    // concern no person's state and add nothing.
    EXPECT_EQ(linesOf(rosterChangesByPerson({{dayAfter, &day}}, s.store)),
              (QStringList{"a 2024-05-04 Standby", "b 2024-05-04 No longer standby", "d 2024-05-04 Off"}));
    JsonObject deleted{{"date", "2024-05-04"}, {"p.a", "off"}, {"_deleted", true}};
    // The deleted record still says off for a, but a deleted day has no states, so all three
    // people lose theirs.
    EXPECT_EQ(linesOf(rosterChangesByPerson({{s.after("dayStatus", day.id, deleted), &day}}, s.store)),
              (QStringList{"a 2024-05-04 No longer off", "b 2024-05-04 No longer standby", "c 2024-05-04 No longer travelling"}));
    // People marked on a record of another type cause no lines.
    EXPECT_TRUE(rosterChangesByPerson({{s.after("duty", "duty:x", marks({{"date", "2024-05-04"}}, {"a"})), nullptr}}, s.store).isEmpty());
}

TEST(RosterNoticesNotification, RosterAndCourseTexts)
{
    RosterFixture f;
    const Person editor(f.person("boss", "Ada", "Rossi", {"secretary"}));
    // A fixed time in UTC, so the stamp checked below does not depend on the machine's time zone.
    const QDateTime at(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC);

    const FieldChanges many = RosterNotices::rosterNotification(
        "u1", {{"2024-05-02", "Added to Rescue North, day shift"}, {"2024-05-01", "Standby"}, {"2024-05-02", "Off"}},
        editor, at);
    // Three lines fall on two different days, and the title counts the days.
    EXPECT_EQ(*many.find(u"title"), Json("Your roster changed on 2 days"));
    // The body keeps the lines in the order given and writes the day before the month; it does not
    // sort them.
    EXPECT_EQ(*many.find(u"body"),
              Json("02/05/2024 · Added to Rescue North, day shift\n01/05/2024 · Standby\n02/05/2024 · Off"));
    EXPECT_EQ(*many.find(u"kind"), Json("roster"));
    EXPECT_EQ(*many.find(u"link"), Json("roster"));
    EXPECT_EQ(*many.find(u"userId"), Json("u1"));
    EXPECT_EQ(*many.find(u"by"), Json("boss"));
    EXPECT_EQ(*many.find(u"byName"), Json("Ada Rossi"));
    // Unlike the body, the list of days is sorted and names 2024-05-02 once although two lines
    // have it.
    EXPECT_EQ(*many.find(u"dates"), (Json(JsonArray{"2024-05-01", "2024-05-02"})));
    EXPECT_EQ(*many.find(u"at"), Json("2024-05-01T08:30:00.000Z"));

    const FieldChanges one = RosterNotices::rosterNotification("u1", {{"2024-05-01", "Standby"}}, std::nullopt, at);
    // A single day is named in the title instead of being counted.
    EXPECT_EQ(*one.find(u"title"), Json("Your roster changed on 01/05/2024"));
    // Without an editor the fields are left out altogether, not written as null or empty text.
    EXPECT_FALSE(one.contains(u"by"));
    EXPECT_FALSE(one.contains(u"byName"));

    f.put("settings", "settings",
          {{"courses", JsonArray{JsonObject{{"id", "winch"}, {"name", "Winch"}}}},
           {"courseInfo.winch", JsonObject{{"mode", "online"}, {"minutes", 90}, {"link", "https://learn.example"}}}});
    const FieldChanges course = RosterNotices::courseTaskNotification("u2", "winch", f.store, editor, "2024-06-30", at);
    EXPECT_EQ(*course.find(u"title"), Json("New course for you: Winch"));
    // The due date leads, followed by the form, the length and the link. The 90 minutes are shown
    // as 1 h 30 min.
    EXPECT_EQ(*course.find(u"body"), Json("Due by 30/06/2024\nOnline\nDuration: 1 h 30 min\nLink: https://learn.example"));
    EXPECT_EQ(*course.find(u"kind"), Json("course"));
    EXPECT_EQ(*course.find(u"link"), Json("courses"));
    EXPECT_FALSE(course.contains(u"dates"));
    const FieldChanges unknown = RosterNotices::courseTaskNotification("u2", "nope", f.store, std::nullopt, std::nullopt, at);
    EXPECT_EQ(*unknown.find(u"title"), Json("New course for you: Course"));
    // An unknown course still gives a notification: its name falls back to "Course", its form to
    // "In person", and with no due date, length or link those lines are dropped.
    EXPECT_EQ(*unknown.find(u"body"), Json("In person"));
}
