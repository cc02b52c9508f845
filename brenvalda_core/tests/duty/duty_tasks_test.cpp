/*
 * Checks the task lists kept as text fields on an activity and the ticks kept on a duty. A task's
 * role, phase and id are all encoded in its field key, so reading means parsing keys, and adding
 * or removing means returning a change for one key. Ticks are stored on the duty under person and
 * task id, apart from the task text, and the last two tests cover the phase boundaries and the
 * generated ids that keep tasks in order.
 */
#include "support/duty_fixture.h"
#include "duty/duty_tasks.h"

#include <gtest/gtest.h>

namespace {

// Joins role, phase and id, because an id alone is ambiguous: two tasks below share the id c.
QStringList idsOf(const QList<DutyTask>& tasks)
{
    QStringList out;
    for (const DutyTask& t : tasks) out.append(t.role + u'/' + key(t.phase) + u'/' + t.id);
    return out;
}

Activity taskActivity(DutyFixture& f)
{
    // A key needs the prefix, a role, a known phase and an id, and whatever follows the phase is
    // the id, dots included. Of the ten task-like fields, four hold a usable task.
    return Activity(f.put("activity", "a1",
                          {{"name", "HEMS"},
                           {"dutyTask.all.before", "two parts only"},
                           {"dutyTask.all.before.b", "Check phones"},
                           {"dutyTask.doctor.before.a.b", "Drug box"},
                           {"dutyTask.nurse.later.x", "no such phase"},
                           {"dutyTask.all.before.blank", "   "},
                           {"dutyTask.all.during.n", 4},
                           {"dutyTask.all.before.gone", nullptr},
                           {"dutyTask.tcm.after.c", "Refuel"},
                           {"dutyTask.doctor.before.c", " Oxygen "},
                           {"dutyTaskx.all.before.z", "other prefix"}}),
                    std::nullopt);
}

} // namespace

TEST(DutyTasksOf, ReadsTheTaskFieldsInIdOrder)
{
    DutyFixture f;
    const Activity activity = taskActivity(f);
    // Sorted by id across roles and phases: a.b, b, c, c. The two tasks with id c keep the order
    // in which the activity holds them.
    EXPECT_EQ(idsOf(DutyTasks::of(activity)),
              (QStringList{"doctor/before/a.b", "all/before/b", "tcm/after/c", "doctor/before/c"}))
        << "malformed keys, unknown phases, blank and non-text values are skipped; ids may hold dots";
    EXPECT_EQ(DutyTasks::of(activity).last().text, " Oxygen ") << "the stored text as it is";
    EXPECT_EQ(idsOf(DutyTasks::forRole(activity, CrewRole::doctor, DutyPhase::before)),
              (QStringList{"doctor/before/a.b", "all/before/b", "doctor/before/c"}))
        << "the everyone tasks and the doctor's, mixed in id order";
    EXPECT_EQ(idsOf(DutyTasks::forRole(activity, CrewRole::nurse, DutyPhase::before)), QStringList{"all/before/b"});
    // Takes the role as text and returns just that role's tasks, without mixing in those for
    // everyone. That is why the tcm list below is empty while all has a task in the same phase.
    EXPECT_EQ(idsOf(DutyTasks::own(activity, "all", DutyPhase::before)), QStringList{"all/before/b"});
    EXPECT_TRUE(DutyTasks::own(activity, "tcm", DutyPhase::before).isEmpty());
}

TEST(DutyTasksTicks, PerPersonAndPhase)
{
    DutyFixture f;
    const Activity activity = taskActivity(f);
    const SyncRecord& duty = f.duty("d1", "a1", "2024-05-02", "day");

    // A tick belongs to one person on one duty: the card toggles it with doneKey.
    const auto toggle = [&](const QString& person, const QString& task) {
        // The current state is read from the stored duty on every call, so calling twice restores
        // the unticked state. Clearing writes null instead of false.
        const bool done = DutyTasks::isDone(Duty(duty), person, task);
        f.store.patch("duty", duty.id, {{DutyTasks::doneKey(person, task), done ? Json(nullptr) : Json(true)}});
    };
    toggle("doc", "a.b");
    // The nurse ticks the shared task b. The doctor sees the same task and must still find it
    // open.
    toggle("nurse", "b");
    EXPECT_EQ(DutyTasks::doneKey("doc", "a.b"), "taskDone.doc.a.b");
    EXPECT_TRUE(duty.flag("taskDone.doc.a.b"));

    struct Tick {
        const char* person;
        CrewRole role;
        DutyPhase phase;
        QList<bool> done;
    };
    // The ticks follow the order of forRole: for the doctor a.b is done, b and c are not. The tcm
    // has no task during duty, since the only field for that phase holds a number.
    const Tick ticks[] = {
        {"doc", CrewRole::doctor, DutyPhase::before, {true, false, false}},
        {"nurse", CrewRole::nurse, DutyPhase::before, {true}},
        {"tcm", CrewRole::tcm, DutyPhase::after, {false}},
        {"tcm", CrewRole::tcm, DutyPhase::during, {}},
    };
    for (const Tick& t : ticks) {
        QList<bool> done;
        for (const DutyTask& task : DutyTasks::forRole(activity, t.role, t.phase))
            done.append(DutyTasks::isDone(Duty(duty), t.person, task.id));
        EXPECT_EQ(done, t.done) << t.person << " " << key(t.phase).toStdString();
    }

    toggle("doc", "a.b");
    EXPECT_TRUE(duty["taskDone.doc.a.b"].is_null()) << "the second toggle clears the tick";
    EXPECT_FALSE(DutyTasks::isDone(Duty(duty), "doc", "a.b"));
    f.store.patch("duty", duty.id, {{"taskDone.doc.c", "true"}});
    EXPECT_FALSE(DutyTasks::isDone(Duty(duty), "doc", "c")) << "only the boolean true is a tick";
}

TEST(DutyTasksPhase, BoundariesBelongToTheNextPhase)
{
    const QDateTime start = localTime(2024, 5, 2, 8);
    const QDateTime end = localTime(2024, 5, 2, 20);
    // The moment in question is the middle argument, between the end and the start of the duty.
    // One second before the start is still before; the start itself is during.
    EXPECT_EQ(DutyTasks::phaseAt(end, start.addSecs(-1), start), DutyPhase::before);
    EXPECT_EQ(DutyTasks::phaseAt(end, start, start), DutyPhase::during);
    EXPECT_EQ(DutyTasks::phaseAt(end, end.addSecs(-1), start), DutyPhase::during);
    EXPECT_EQ(DutyTasks::phaseAt(end, end, start), DutyPhase::after);
    EXPECT_EQ(label(DutyPhase::after), "After duty");
}

TEST(DutyTasksEdit, AddTrimsAndRemoveClears)
{
    EXPECT_EQ(DutyTasks::newIdAt(0), "000000000000");
    EXPECT_EQ(DutyTasks::newIdAt(1714636800000000), "00gvsd9s3y80") << "base 36, padded to 12";
    // 35 gives a last digit z and 36 gives 10. Without the padding z would sort after 10; with
    // twelve digits the text order matches the numeric order.
    EXPECT_LT(DutyTasks::newIdAt(35), DutyTasks::newIdAt(36)) << "ids sort by time";

    const FieldChanges added = DutyTasks::add("all", DutyPhase::during, "  Log the fuel  ");
    ASSERT_EQ(added.size(), 1u);
    const auto& [k, v] = *added.begin();
    EXPECT_TRUE(k.startsWith("dutyTask.all.during.")) << k.toStdString();
    // The generated id is checked by its length alone, as its value is not fixed by the test.
    EXPECT_EQ(k.size(), QStringLiteral("dutyTask.all.during.").size() + 12);
    EXPECT_EQ(v, Json("Log the fuel"));

    // The key is rebuilt from role, phase and id, so the text plays no part. The null it is set to
    // is a value the reader skips, as with the field gone above.
    const FieldChanges removed = DutyTasks::remove(DutyTask{"a.b", "Drug box", "doctor", DutyPhase::before});
    EXPECT_EQ(removed.begin()->first, "dutyTask.doctor.before.a.b");
    EXPECT_TRUE(removed.begin()->second.is_null());
}
