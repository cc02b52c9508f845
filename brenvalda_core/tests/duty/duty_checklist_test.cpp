/*
 * Checks the task checklist a person sees for a duty. The shift's window is worked out first, from
 * company hours or an extra shift's own times, and the current time against it gives the phase.
 * The tasks come from keys on the activity and are filtered by the person's role and by whether
 * they are on duty again the next day. Ticks live on the duty itself, under keys that hold the
 * person and the task. The tests share one fixture and add duties and rosters to it as they go.
 */
#include "duty/duty_checklist.h"
#include "model/lookups.h"
#include "support/duty_fixture.h"

#include <gtest/gtest.h>

namespace {

// A HEMS activity with tasks for everyone and for the commander in every phase, and for the
// doctor only after the duty; shift times are left unset so the company hours apply.
struct ChecklistFixture : DutyFixture {
    ChecklistFixture()
    {
        put("settings", "settings", {{"dayStartHour", 8}, {"nightStartHour", 20}});
        // Each key spells out role, phase and task id, so "dutyTask.commander.during.t2" is task
        // t2 for the commander during the duty.
        put("activity", "a-1",
            {{"name", "HEMS"},
             {"dutyTask.all.before.t1", "Check the phone"},
             {"dutyTask.commander.during.t2", "Fuel log"},
             {"dutyTask.commander.after.t3", "Hand over"},
             {"dutyTask.doctor.after.t4", "Restock drugs"}});
        person("u-cap", {"pilot"});
        person("u-doc", {"doctor"});
        person("u-cre", {"creator"});
        person("u-off", {"secretary"});
        duty("d-1", "a-1", "2024-05-10", "day", {{"crew.commander", seat("u-cap")}, {"crew.doctor", seat("u-doc")}});
    }
    // The record must exist, since the result of the lookup is dereferenced without a check.
    Person who(const char* id) const { return Person(*store.get(id)); }
    std::optional<DutyChecklist> of(const char* person, const char* duty, const QDateTime& now) const
    {
        return DutyChecklist::forDuty(store, who(person), dutyView(duty), now);
    }
    static QStringList ids(const QList<ChecklistTask>& tasks)
    {
        QStringList out;
        for (const ChecklistTask& t : tasks) out.append(t.id);
        return out;
    }
};

TEST(DutyChecklistWindow, CompanyHoursAndRosterTimesAcrossMidnight)
{
    ChecklistFixture f;
    f.duty("d-night", "a-1", "2024-05-10", "night", {});
    f.roster("a-1", "2024-05-10", "x-1", {}, {{"extra", true}, {"start", "22:00"}, {"end", "06:00"}});
    // Start and end are equal here, which is read as a full 24 hours and not as an empty shift.
    f.put("roster", "x-2", {{"activityId", "a-1"}, {"date", "2024-05-10"}, {"extra", true}, {"start", "08:00"}, {"end", "08:00"}});
    // The duty says "day", but the times of the extra shift it points to take precedence, giving
    // 22:00 to 06:00 the next day.
    f.duty("d-x1", "a-1", "2024-05-10", "day", {{"extraId", toJson(Ids::roster("a-1", "2024-05-10", "x-1"))}});
    f.duty("d-x2", "a-1", "2024-05-10", "day", {{"extraId", "x-2"}});
    const Activity a = *Lookups::activity(f.store, QStringLiteral("a-1"));
    const QDateTime now = localTime(2024, 5, 10, 9);
    struct Case {
        const char* duty;
        QDateTime start, end;
    } cases[] = {
        {"d-1", localTime(2024, 5, 10, 8), localTime(2024, 5, 10, 20)},
        {"d-night", localTime(2024, 5, 10, 20), localTime(2024, 5, 11, 8)},
        {"d-x1", localTime(2024, 5, 10, 22), localTime(2024, 5, 11, 6)},
        {"d-x2", localTime(2024, 5, 10, 8), localTime(2024, 5, 11, 8)},
    };
    for (const Case& c : cases) {
        const auto [start, end] = DutyChecklist::window(f.store, f.dutyView(c.duty), a, now);
        EXPECT_EQ(start, c.start) << c.duty;
        EXPECT_EQ(end, c.end) << c.duty;
    }
}

TEST(DutyChecklistForDuty, RolePhaseAndAfterTasksOnlyWithoutADutyTheNextDay)
{
    ChecklistFixture f;
    auto cap = f.of("u-cap", "d-1", localTime(2024, 5, 10, 7));
    ASSERT_TRUE(cap);
    EXPECT_EQ(cap->phase, DutyPhase::before);
    // The list holds the tasks of every phase, even though the duty has not begun. The doctor's t4
    // is left out for the captain.
    EXPECT_EQ(ChecklistFixture::ids(cap->all()), (QStringList{"t1", "t2", "t3"}));
    EXPECT_FALSE(cap->groups);
    EXPECT_EQ(f.of("u-cap", "d-1", localTime(2024, 5, 10, 12))->phase, DutyPhase::during);
    // The end is not part of the shift: at exactly 20:00 the phase is already after.
    EXPECT_EQ(f.of("u-cap", "d-1", localTime(2024, 5, 10, 20))->phase, DutyPhase::after);

    // Rostered again tomorrow on the same shift: no hand-over tonight.
    f.roster("a-1", "2024-05-11", "day", {"u-cap"});
    EXPECT_EQ(ChecklistFixture::ids(f.of("u-cap", "d-1", localTime(2024, 5, 10, 7))->all()), (QStringList{"t1", "t2"}));
    // ... but an extra duty always ends with them.
    f.duty("d-x", "a-1", "2024-05-10", "day", {{"extraId", "x-9"}, {"crew.commander", seat("u-cap")}});
    // This holds although the captain is still rostered for the next day, which removed t3 from
    // the normal duty just above.
    EXPECT_EQ(ChecklistFixture::ids(f.of("u-cap", "d-x", localTime(2024, 5, 10, 7))->all()), (QStringList{"t1", "t2", "t3"}));

    // Off the crew, or only after-tasks that do not apply: nothing.
    EXPECT_FALSE(f.of("u-off", "d-1", localTime(2024, 5, 10, 7)));
    f.roster("a-1", "2024-05-11", "day", {"u-doc"});
    EXPECT_EQ(ChecklistFixture::ids(f.of("u-doc", "d-1", localTime(2024, 5, 10, 7))->all()), (QStringList{"t1"}));
    f.put("activity", "a-1", {{"dutyTask.all.before.t1", nullptr}});
    // With no task left that applies to the doctor, the result is no checklist at all, not an
    // empty one.
    EXPECT_FALSE(f.of("u-doc", "d-1", localTime(2024, 5, 10, 7)));
}

TEST(DutyChecklistForDuty, ACreatorActingAsAllRolesGetsEveryoneFirstAndOneGroupPerRoleWithTasks)
{
    ChecklistFixture f;
    // The creator has no seat on this duty, yet gets a checklist, unlike the secretary in the test
    // above.
    const auto all = f.of("u-cre", "d-1", localTime(2024, 5, 10, 7));
    ASSERT_TRUE(all && all->groups);
    QStringList labels;
    for (const ChecklistGroup& g : *all->groups) labels.append(g.label);
    // Roles without tasks get no group. The commander's group is labelled Captain and the doctor's
    // Medic.
    EXPECT_EQ(labels, (QStringList{"Everyone", "Captain", "Medic"}));
    EXPECT_EQ(ChecklistFixture::ids(all->all()), (QStringList{"t1", "t2", "t3", "t4"}));
    // The tasks are held by phase, and index 2 is the phase after the duty; t3 and t4 come from
    // two different roles.
    EXPECT_EQ(ChecklistFixture::ids(all->tasks[2]), (QStringList{"t3", "t4"}));
}

TEST(DutyChecklistOf, OnlyOpenDutiesOfTheLastThreeDaysAndTicksPerPerson)
{
    ChecklistFixture f;
    // Four days before the 10th and therefore too old, while the duty of the 7th, three days back,
    // is still included.
    f.duty("d-old", "a-1", "2024-05-06", "day", {{"crew.commander", seat("u-cap")}});
    f.duty("d-3", "a-1", "2024-05-07", "day", {{"crew.commander", seat("u-cap")}});
    f.duty("d-fin", "a-1", "2024-05-10", "night", {{"crew.commander", seat("u-cap")}, {"finishedAt", "2024-05-11T06:00:00Z"}});
    f.duty("d-clo", "a-1", "2024-05-09", "day", {{"crew.commander", seat("u-cap")}, {"closedAt", "2024-05-09T20:00:00Z"}});
    QStringList duties;
    for (const DutyChecklist& c : DutyChecklist::of(f.store, f.who("u-cap"), localTime(2024, 5, 10, 9))) duties.append(c.duty.id());
    // Newest first. The finished and the closed duty are missing although both dates are recent
    // enough.
    EXPECT_EQ(duties, (QStringList{"d-1", "d-3"}));

    const Duty d = f.dutyView("d-1");
    // Toggling writes nothing; it returns the key and value for the caller to store, which the put
    // below does.
    auto [key, value] = DutyChecklist::toggle(d, "u-cap", "t1");
    EXPECT_EQ(key, "taskDone.u-cap.t1");
    EXPECT_EQ(value, Json(true));
    f.put("duty", "d-1", {{toStdView(key.toUtf8()), value}});
    EXPECT_TRUE(DutyChecklist::isDone(f.dutyView("d-1"), "u-cap", "t1"));
    EXPECT_FALSE(DutyChecklist::isDone(f.dutyView("d-1"), "u-doc", "t1"));
    // Once ticked, toggling gives null rather than false, so an unticked task has no value left on
    // the duty.
    EXPECT_TRUE(DutyChecklist::toggle(f.dutyView("d-1"), "u-cap", "t1").second.is_null());
}

} // namespace
