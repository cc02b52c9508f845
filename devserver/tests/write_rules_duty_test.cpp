// A duty is changed by its crew, those who manage bases or people and the operation centre of
// its region; others who do crew work start duties, take a free seat, or finish a duty left
// open before theirs. Its legs and forms follow it.

#include "rule_store.h"

namespace DevServer::Testing {
namespace WriteRulesDutyTest {

// Expected for changes to a stored duty and to the legs and forms that hang on it. The tables
// compare against this text, so it has to follow the rule's wording.
const char* const notTheCrew =
    "only the crew of the duty, those who manage bases or people and the operation centre of its region may change it";

// Three duties of one activity at b-1, one running, one left open and one removed, with people who
// differ in their link to them. Otto is the control: a pilot on none of these duties or rosters.
class DutyRulesStore : public RuleStore {
public:
    DutyRulesStore()
    {
        put("base", "b-1", {{"name", "North"}});
        put("base", "b-2", {{"name", "South"}});
        put("activity", "a-1", {{"baseId", "b-1"}, {"name", "HEMS"}});
        put("region", "region:north", {{"name", "North"}, {"baseIds", JsonArray{"b-1"}}});
        put("region", "region:south", {{"name", "South"}, {"baseIds", JsonArray{"b-2"}}});
        person("pia", {"pilot"});
        person("otto", {"pilot"});
        person("ros", {"pilot"});
        person("nina", {"pilot"});
        // Bea is a pilot like Otto plus one added right, so where she passes and he fails,
        // fn.manageBases makes the difference.
        person("bea", {"pilot"}, {{"accessAdd", JsonArray{"fn.manageBases"}}});
        person("olga", {"secretary"});
        person("ocn", {"coc"}, {{"cocRegion", "region:north"}});
        person("ocs", {"coc"}, {{"cocRegion", "region:south"}});
        person("desk", {"station"}, {{"stationBaseId", "b-1"}});
        person("oscar", {"other"});
        person("nobody", {});
        // Today's day duty with Pia in command; Ros is on its roster, Nina on tonight's.
        put("duty", today, {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-05-01"}, {"shift", "day"},
                            {"crew.commander", JsonObject{{"userId", "u-pia"}}}});
        // Ros is on the roster but not in the duty's crew, which tests the roster as a link of its
        // own.
        put("roster", "roster:a-1:2024-05-01:day", {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"p.u-ros", true}});
        // Same activity and date as the day duty, but the later shift; this is what allows Nina to
        // finish the day duty.
        put("roster", "roster:a-1:2024-05-01:night",
            {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-05-01"}, {"shift", "night"}, {"p.u-nina", true}});
        // Yesterday's, left open.
        put("duty", yesterday, {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-04-30"}, {"shift", "day"},
                                {"crew.commander", JsonObject{{"userId", "u-ros"}}}});
        // Finished and then removed by its base's station.
        put("duty", removed, {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-04-29"}, {"shift", "day"},
                              {"crew.commander", JsonObject{{"userId", "u-pia"}}}, {"finishedAt", "2024-04-29T18:00:00.000Z"},
                              {"_deleted", true}});
        put("leg", "leg:1", {{"dutyId", toJson(today)}, {"from", "LIBF"}});
        // A leg names no crew, so the right to change it has to be looked up through dutyId, here
        // in a removed duty.
        put("leg", "leg:old", {{"dutyId", toJson(removed)}, {"from", "LIBF"}});
        put("form", "form:ofp:1", {{"dutyId", toJson(today)}, {"type", "ofp"}});
    }

    // These initialisers run before the constructor's body although they stand below it, so the
    // ids are ready when the body stores the duties. An id is made of activity, date and shift,
    // the same parts that end a roster's id.
    const QString today = QStringLiteral("duty:a-1:2024-05-01:day");
    const QString yesterday = QStringLiteral("duty:a-1:2024-04-30:day");
    const QString removed = QStringLiteral("duty:a-1:2024-04-29:day");
};

// Expected when somebody who does no crew work starts a duty, as opposed to notTheCrew, which
// answers changes to a duty already stored.
const char* const notACrew = "only the crews and those who edit the roster may change duties and flights";

TEST(DevServerDutyWriteRules, ADutyIsChangedByItsCrewTheManagersAndTheCentreOfItsRegion)
{
    DutyRulesStore store;
    const QString today = store.today;
    // One harmless change shared by many rows, so that the person is all that varies between them.
    const FieldChanges notes{{"notes", "Fuel at 80 %"}};
    // The copilot seat is free because the stored duty has just a commander. Taking it is allowed
    // as the whole change: with notes added, the same patch is refused. The rows must not build on
    // each other, since Otto, once kept as copilot, would pass as crew in the rows after it. Two
    // refusals hold even for people who may change the duty: Pia ticking a task under u-ros, and
    // Bea setting closedAt.
    expectWriteCases(store, {
        {"its commander", "pia", "duty", today, notes, ""},
        {"a pilot who is not on it", "otto", "duty", today, notes, notTheCrew},
        {"a pilot its roster lists", "ros", "duty", today, notes, ""},
        {"a base manager", "bea", "duty", today, notes, ""},
        {"the office", "olga", "duty", today, notes, ""},
        {"the operation centre of its region", "ocn", "duty", today, notes, ""},
        {"the operation centre of another region", "ocs", "duty", today, notes, notTheCrew},
        {"the station login of its base", "desk", "duty", today, notes, ""},
        {"a pilot takes the free copilot seat", "otto", "duty", today, {{"crew.copilot", JsonObject{{"userId", "u-otto"}}}}, ""},
        {"a pilot takes the commander's seat", "otto", "duty", today, {{"crew.commander", JsonObject{{"userId", "u-otto"}}}}, notTheCrew},
        {"a pilot takes a seat and changes the notes", "otto", "duty", today,
         {{"crew.copilot", JsonObject{{"userId", "u-otto"}}}, {"notes", "mine now"}}, notTheCrew},
        {"a pilot starts a duty of his own", "otto", "duty", "duty:a-1:2024-05-02:day", {{"activityId", "a-1"}, {"date", "2024-05-02"}}, ""},
        {"the centre of another region starts one", "ocs", "duty", "duty:a-1:2024-05-03:day",
         {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-05-03"}}, "only the crews and those who edit the roster may change duties and flights"},
        {"a pilot ticks another's task", "pia", "duty", today, {{"taskDone.u-ros.t1", true}}, "you may not tick duty tasks for another person"},
        {"a base manager closes the day by hand", "bea", "duty", today, {{"closedAt", "2024-05-01T20:00:00.000Z"}},
         "a duty is closed only through the closing of its day on the server"},
        // The role "other", or none, is no crew: no duty of one's own, no free seat.
        {"a person of role other starts a duty", "oscar", "duty", "duty:a-1:2024-05-04:day",
         {{"activityId", "a-1"}, {"date", "2024-05-04"}}, notACrew},
        {"a person of role other seats himself in a new duty", "oscar", "duty", "duty:a-1:2024-05-04:day",
         {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-05-04"}, {"crew.commander", JsonObject{{"userId", "u-oscar"}}}},
         notACrew},
        {"a person of role other takes the free copilot seat", "oscar", "duty", today,
         {{"crew.copilot", JsonObject{{"userId", "u-oscar"}}}}, notTheCrew},
        {"a person without a role starts a duty", "nobody", "duty", "duty:a-1:2024-05-04:day",
         {{"activityId", "a-1"}, {"date", "2024-05-04"}}, notACrew},
    });
}

// A removed duty keeps its rule: only those who could change it write it again or bring it back.
TEST(DevServerDutyWriteRules, ARemovedDutyIsBroughtBackOnlyByThoseWhoCouldChangeIt)
{
    DutyRulesStore store;
    const QString removed = store.removed;
    // Pilots may start duties and take free seats, so a removed duty treated as absent would let
    // Otto take it over as a new one. The crew stored in it still decides: Pia passes as its
    // commander, and Otto is refused even with the free copilot seat in the same patch. Its leg
    // follows the same rule.
    expectWriteCases(store, {
        {"a pilot who was not on it brings it back", "otto", "duty", removed, {{"_deleted", false}}, notTheCrew},
        {"a pilot who was not on it writes it while removed", "otto", "duty", removed, {{"notes", "mine"}}, notTheCrew},
        {"a pilot takes a seat in it", "otto", "duty", removed, {{"crew.copilot", JsonObject{{"userId", "u-otto"}}}, {"_deleted", false}},
         notTheCrew},
        {"the centre of another region brings it back", "ocs", "duty", removed, {{"_deleted", false}}, notTheCrew},
        {"a leg of it by a pilot who was not on it", "otto", "leg", "leg:old", {{"to", "LIPB"}}, notTheCrew},
        {"its commander brings it back", "pia", "duty", removed, {{"_deleted", false}}, ""},
        {"its base's station brings it back", "desk", "duty", removed, {{"_deleted", false}}, ""},
    });
}

// Starting a duty finishes the open duties of the activity before it, whoever sat in them.
TEST(DevServerDutyWriteRules, StartingALaterDutyFinishesAnEarlierOneLeftOpen)
{
    DutyRulesStore store;
    // Just the fields that finish a duty; the exception for people outside the crew covers no
    // others, as the last row shows by adding notes.
    const FieldChanges finish{{"finishedAt", "2024-05-01T07:30:00.000Z"}, {"finishedBy", "Next duty started"}};
    // Two ways lead to finishing another crew's duty. Yesterday's shift is long over, so Otto may
    // do it with no shift of his own; today's is still running, so it takes a later one, which
    // Nina has on the night roster and Otto lacks.
    expectWriteCases(store, {
        {"yesterday's duty, its shift long over", "otto", "duty", store.yesterday, finish, ""},
        {"today's duty by tonight's pilot", "nina", "duty", store.today, finish, ""},
        {"today's duty by a pilot with no later shift", "otto", "duty", store.today, finish, notTheCrew},
        {"yesterday's duty finished and renamed", "otto", "duty", store.yesterday,
         {{"finishedAt", "2024-05-01T07:30:00.000Z"}, {"notes", "x"}}, notTheCrew},
    });
}

TEST(DevServerDutyWriteRules, LegsAndFormsFollowTheirDuty)
{
    DutyRulesStore store;
    // Otto may add a leg to the duty of 2 May, which is not stored yet, so a leg need not wait for
    // its duty. Moving leg:1 to that same duty is refused, because the duty it leaves counts as
    // well. Pia's tasking fails although she commands today's duty: that duty names no helicopter.
    expectWriteCases(store, {
        {"the commander's leg", "pia", "leg", "leg:1", {{"to", "LIPB"}}, ""},
        {"a leg of a duty he is not on", "otto", "leg", "leg:1", {{"to", "LIPB"}}, notTheCrew},
        {"a leg moved onto his own duty", "otto", "leg", "leg:1", {{"dutyId", "duty:a-1:2024-05-02:day"}}, notTheCrew},
        {"a new leg of a duty not stored yet", "otto", "leg", "leg:2", {{"dutyId", "duty:a-1:2024-05-02:day"}}, ""},
        {"the commander's flight", "pia", "form", "form:ofp:1", {{"f.pax", 2}}, ""},
        {"a flight of a duty he is not on", "otto", "form", "form:ofp:1", {{"f.pax", 2}}, notTheCrew},
        {"a tasking sent by a pilot", "pia", "tasking", "tasking:1", {{"helicopterId", "h-1"}}, "you may not send taskings"},
    });
}

// The crew of a day plan the flights of their helicopter and file their flight plans, also
// after their shift; a flight the centre planned stays the centre's and the running crew's.
TEST(DevServerDutyWriteRules, TheCrewPlanTheirHelicoptersFlightsAndFileTheirFlightPlans)
{
    DutyRulesStore store;
    // Yesterday's duty flew h-3 with Ros in command; its shift is long over.
    store.put("duty", store.yesterday,
              {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-04-30"}, {"shift", "day"}, {"helicopterId", "h-3"},
               {"crew.commander", JsonObject{{"userId", "u-ros"}}}});
    // The two taskings differ in sentBy alone, so the sender decides why Ros may file one flight
    // plan and not the other.
    store.put("tasking", "tasking:ros", {{"helicopterId", "h-3"}, {"sentBy", "u-ros"}});
    store.put("tasking", "tasking:centre", {{"helicopterId", "h-3"}, {"sentBy", "u-olga"}});
    // Planned for 2 May, two days after the duty that links Ros to h-3: the link outlasts the
    // shift.
    const FieldChanges plan{{"helicopterId", "h-3"}, {"sentBy", "u-ros"}, {"plannedAt", "2024-05-02T08:00:00.000Z"}};
    const FieldChanges filed{{"aroSentAt", "2024-05-01T07:30:00.000Z"}, {"aroTo", "ARO Roma <aro@example.org>"}};
    // The answer for changing a stored tasking; a new one is refused with "you may not send
    // taskings" instead.
    const char* const notTheirs = "only the operations centre or the crew on duty may change this tasking";
    // Planning needs a duty with that helicopter: Ros passes for h-3 and fails for h-1, and Otto
    // fails for h-3. Having sent a tasking does not free all its fields either, since Ros may file
    // the plan of tasking:ros but not move it to h-1.
    expectWriteCases(store, {
        {"the commander plans a flight of her helicopter", "ros", "tasking", "tasking:new", plan, ""},
        {"she plans one of another helicopter", "ros", "tasking", "tasking:other", {{"helicopterId", "h-1"}, {"sentBy", "u-ros"}},
         "you may not send taskings"},
        {"a pilot of no duty with it plans one", "otto", "tasking", "tasking:otto", {{"helicopterId", "h-3"}, {"sentBy", "u-otto"}},
         "you may not send taskings"},
        {"she files the flight plan of her own planned flight", "ros", "tasking", "tasking:ros", filed, ""},
        {"she moves her planned flight onto another helicopter", "ros", "tasking", "tasking:ros", {{"helicopterId", "h-1"}}, notTheirs},
        {"she files one the centre planned", "ros", "tasking", "tasking:centre", filed, notTheirs},
        {"another pilot files hers", "otto", "tasking", "tasking:ros", filed, notTheirs},
    });
}

} // namespace WriteRulesDutyTest
} // namespace DevServer::Testing
