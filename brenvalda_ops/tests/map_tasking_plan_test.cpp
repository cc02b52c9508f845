// The route plan of the map: its operations on a short route (insert, move, undo, the best
// insertion point), the LIDs it asks for, the pick target, and the tasking record a send writes.
#include "shell_test_support.h"
#include "ui/map/tasking_plan.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The LID stays empty, so a plan with a LID resolver will ask about such a point; tests that need
// a fixed LID add one through withLid.
TaskPoint mapPlanPoint(const char* name, double lat, double lon)
{
    return TaskPoint{.lat = lat, .lon = lon, .name = QString::fromLatin1(name)};
}

// Joining the names in route order lets one string comparison check both the order and the number
// of points.
QString mapPlanNames(const TaskingPlan& plan)
{
    QStringList names;
    for (const TaskPoint& p : plan.points()) names << p.name;
    return names.join(QLatin1Char(','));
}

// A, B, C along a parallel, 0.1 degree apart.
const TaskPoint mapA = mapPlanPoint("A", 45.0, 9.0);
const TaskPoint mapB = mapPlanPoint("B", 45.0, 9.1);
const TaskPoint mapC = mapPlanPoint("C", 45.0, 9.2);

} // namespace

// Each case runs on a fresh A, B, C route, so no operation sees the result of another. The route
// and the number of change notifications are both checked, because an operation that is ignored
// must also stay silent.
TEST(MapTaskingPlan, OperationsOnARoute)
{
    struct Case {
        const char* what;
        std::function<void(TaskingPlan&)> op;
        const char* route;
        int notifications;
    };
    // X lies away from A, B and C, so it can't be dropped as a repeat of the last point's
    // position. The lambdas hold it by reference, so it has to be declared before the cases and
    // outlive them.
    const TaskPoint x = mapPlanPoint("X", 44.0, 8.0);
    // The target of a move is the point's index in the resulting route: moving 0 to 2 turns A,B,C
    // into B,C,A. A target or insert index out of range is clamped, as with 9 or -4, while a
    // source index out of range makes the call do nothing.
    const std::vector<Case> cases{
        {"move first to last", [](TaskingPlan& p) { p.move(0, 2); }, "B,C,A", 1},
        {"move last to first", [](TaskingPlan& p) { p.move(2, 0); }, "C,A,B", 1},
        {"move past the end lands last", [](TaskingPlan& p) { p.move(1, 9); }, "A,C,B", 1},
        {"move from outside is ignored", [](TaskingPlan& p) { p.move(3, 0); }, "A,B,C", 0},
        {"move from a negative index is ignored", [](TaskingPlan& p) { p.move(-1, 0); }, "A,B,C", 0},
        {"insert in the middle", [&](TaskingPlan& p) { p.insert(1, x); }, "A,X,B,C", 1},
        {"insert before the start is clamped", [&](TaskingPlan& p) { p.insert(-4, x); }, "X,A,B,C", 1},
        {"insert past the end is clamped", [&](TaskingPlan& p) { p.insert(99, x); }, "A,B,C,X", 1},
        {"undo removes the last point", [](TaskingPlan& p) { p.undo(); }, "A,B", 1},
        {"remove outside is ignored", [](TaskingPlan& p) { p.removeAt(3); }, "A,B,C", 0},
        {"add at the last point's position is ignored", [](TaskingPlan& p) { p.add(mapPlanPoint("C2", 45.0, 9.2)); }, "A,B,C", 0},
        {"add at an earlier point's position is kept", [](TaskingPlan& p) { p.add(mapPlanPoint("A2", 45.0, 9.0)); }, "A,B,C,A2", 1},
        {"destination replaces the last of three", [&](TaskingPlan& p) { p.setDestination(x); }, "A,B,X", 1},
        {"departure replaces the first", [&](TaskingPlan& p) { p.setDeparture(x); }, "X,B,C", 1},
        {"a LID outside is ignored", [](TaskingPlan& p) { p.setLid(5, QStringLiteral("12")); }, "A,B,C", 0},
    };
    for (const Case& c : cases) {
        TaskingPlan plan;
        plan.start(QStringLiteral("h-1"));
        plan.replaceWith({mapA, mapB, mapC});
        // The spy is attached after start and replaceWith, so the notifications of the setup
        // aren't counted and the expected number belongs to the operation alone.
        QSignalSpy spy(&plan, &TaskingPlan::changed);
        c.op(plan);
        EXPECT_EQ(mapPlanNames(plan), QString::fromLatin1(c.route)) << c.what;
        EXPECT_EQ(spy.count(), c.notifications) << c.what;
    }
}

TEST(MapTaskingPlan, ShortRoutesAndIdlePlans)
{
    // The plan hasn't been started here, so add, undo and load must leave it inactive.
    // setDestination is different: it starts planning by itself.
    TaskingPlan plan;
    QSignalSpy spy(&plan, &TaskingPlan::changed);
    plan.add(mapA);
    plan.undo();
    plan.load({mapA, mapB});
    EXPECT_EQ(spy.count(), 0) << "an idle plan takes no point and tells nobody";
    EXPECT_FALSE(plan.active());

    plan.setDestination(mapA);
    EXPECT_TRUE(plan.planning()) << "setting a destination starts free planning";
    EXPECT_EQ(mapPlanNames(plan), QStringLiteral("A"));
    plan.setDestination(mapB);
    EXPECT_EQ(mapPlanNames(plan), QStringLiteral("A,B")) << "with one point the destination is appended";

    plan.stop();
    // Clearing the spy drops the earlier signals. The single one expected below comes from start,
    // so undo with no points must add none.
    spy.clear();
    plan.start(QStringLiteral("h-1"));
    plan.undo();
    EXPECT_EQ(spy.count(), 1) << "undo on an empty route is silent";

    // Both ways of starting leave the plan active; planning() tells them apart. Free planning has
    // no helicopter id, whereas start turns planning off even when the id it gets is empty.
    plan.startPlanning();
    EXPECT_TRUE(plan.active());
    EXPECT_FALSE(plan.helicopterId());
    plan.start(QString());
    EXPECT_TRUE(plan.active()) << "an empty helicopter id still makes a \"Fly to\"";
    EXPECT_FALSE(plan.planning());
}

// The index is where the new point would be inserted: 0 puts it before the first point and the
// route's size appends it. The expected values fit the smallest detour. For longitude 9.3 with A
// at 9.0 and B at 9.1, appending adds 0.2 degrees, going first adds 0.3 and going between adds
// 0.4, so the answer is 2.
TEST(MapTaskingPlan, BestInsertIndex)
{
    struct Case {
        const char* what;
        QList<TaskPoint> route;
        GeoPoint point;
        qsizetype index;
    };
    const std::vector<Case> cases{
        {"empty route appends", {}, {45, 9}, 0},
        {"one point appends", {mapA}, {46, 9}, 1},
        {"near the middle of A-B goes between", {mapA, mapB}, {45.01, 9.05}, 1},
        {"beyond B on the line appends", {mapA, mapB}, {45.0, 9.3}, 2},
        {"before A becomes the departure", {mapA, mapB}, {45.0, 8.9}, 0},
        {"near B-C in a three-point route", {mapA, mapB, mapC}, {45.01, 9.15}, 2},
        {"on the first segment of three", {mapA, mapB, mapC}, {45.0, 9.05}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(TaskingPlan::bestInsertIndex(c.route, c.point), c.index) << c.what;
}

TEST(MapTaskingPlan, LidsComeFromTheResolverWithThePreviousPoint)
{
    TaskingPlan plan;
    QStringList seen;
    // Each call is logged as the point's name, then the name of the point before it, or a dash
    // when there is none.
    plan.setLidResolver([&](const TaskPoint& p, const std::optional<TaskPoint>& previous) {
        seen << p.name + QLatin1Char('<') + (previous ? previous->name : QStringLiteral("-"));
        return p.withLid(QStringLiteral("L") + p.name);
    });
    plan.start(QStringLiteral("h-1"));
    plan.add(mapA);
    // B brings its own LID, so the resolver isn't called. Inserting C at 1 then gives A,C,B, and
    // the destination D replaces B, which makes C its previous point. B's LID 7 leaves the route
    // with it.
    plan.add(mapB.withLid(QStringLiteral("7")));
    plan.insert(1, mapC);
    plan.setDestination(mapPlanPoint("D", 46, 9));
    EXPECT_EQ(seen, (QStringList{"A<-", "C<A", "D<C"})) << "a point with a LID is not asked about; the destination follows the second-to-last";
    QStringList lids;
    for (const TaskPoint& p : plan.points()) lids << p.lid;
    EXPECT_EQ(lids, (QStringList{"LA", "LC", "LD"}));

    // A LID set by hand is trimmed and replaces the resolver's LA. Setting an empty one leaves the
    // point without a LID; the resolver doesn't fill it in again.
    plan.setLid(0, QStringLiteral("  12 "));
    EXPECT_EQ(plan.points()[0].lid, QStringLiteral("12"));
    plan.setLid(0, QString());
    EXPECT_EQ(plan.points()[0].lid, QString());
}

TEST(MapTaskingPlan, PickTargetsTakeOnePoint)
{
    TaskingPlan plan;
    plan.start(QStringLiteral("h-1"));
    plan.pick(QStringLiteral("point"));
    plan.pick(QStringLiteral("point"));
    EXPECT_FALSE(plan.picking()) << "picking the same target again clears it";
    plan.pick(QStringLiteral("point"));
    plan.planPoint(mapA);
    EXPECT_FALSE(plan.picking()) << "one point per pick";
    // With no pick target set the point is still appended, giving A,B. The departure pick that
    // follows then replaces A with C instead of adding a third point.
    plan.planPoint(mapB);
    plan.pick(QStringLiteral("departure"));
    plan.planPoint(mapC);
    EXPECT_EQ(mapPlanNames(plan), QStringLiteral("C,B"));
    EXPECT_FALSE(plan.picking());
}

TEST(MapTaskingPlan, SendWritesANewTaskingWithItsSender)
{
    ShellTest::Store store;
    store.addPerson(QStringLiteral("u-olga"), {QStringLiteral("coc")}, QStringLiteral("Olga"));
    // The sender is read from the repo's current user, so the user has to be set before the send.
    store.repo->setUser(QStringLiteral("u-olga"));
    TaskingPlan plan;
    plan.start(QStringLiteral("h-1"));
    plan.add(mapA);
    plan.add(mapB.withLid(QStringLiteral("12")));
    const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-01T10:30:00.000Z"), Qt::ISODateWithMs);
    const SentTasking sent = sendTasking(*store.repo, plan, now);
    EXPECT_TRUE(sent.id.startsWith(QStringLiteral("tasking:")));
    EXPECT_FALSE(plan.active()) << "sending ends the plan";
    const SyncRecord* record = store.repo->get(sent.id);
    ASSERT_NE(record, nullptr);
    const Tasking tasking(*record);
    EXPECT_EQ(tasking.helicopterId(), QStringLiteral("h-1"));
    EXPECT_EQ(tasking.points().size(), 2);
    EXPECT_EQ(tasking.points()[1].lid, QStringLiteral("12"));
    EXPECT_EQ(tasking.status(), TaskingStatus::active);
    EXPECT_FALSE(tasking.plannedAt());
    // For a flight without a planned time the field is absent from the record, not stored as
    // false.
    EXPECT_FALSE(record->has(u"anyTime"));
    EXPECT_EQ(tasking.sentBy(), QStringLiteral("u-olga"));
    EXPECT_EQ(tasking.sentAt(), now);
}

TEST(MapTaskingPlan, AnyTimeFlightsAndEditsOfTheirTime)
{
    ShellTest::Store store;
    store.repo->setUser(QStringLiteral("u-olga"));
    TaskingPlan plan;
    plan.start(QStringLiteral("h-1"));
    plan.add(mapA);
    // The time of 15:40 is there to be discarded: an any-time flight keeps only the day, so the
    // stored value is 00:00 on 3 May in the local zone.
    const QDateTime chosen(QDate(2024, 5, 3), QTime(15, 40), localZone());
    plan.setWhen(chosen, true);
    const QString id = sendTasking(*store.repo, plan, chosen.addDays(-2)).id;
    const Tasking planned(*store.repo->get(id));
    EXPECT_EQ(planned.plannedAt(), QDateTime(QDate(2024, 5, 3), QTime(0, 0), localZone())) << "an any-time flight keeps the day's local midnight";
    EXPECT_TRUE(planned.anyTime());

    // Editing it and removing the time clears both fields and keeps the rest.
    plan.edit(planned);
    // Keeping the id of the tasking under edit is what makes the next send update that record, so
    // isNew is false, instead of creating a second one.
    EXPECT_EQ(plan.editingTaskingId(), id);
    EXPECT_TRUE(plan.anyTime());
    plan.add(mapC);
    plan.setWhen(std::nullopt);
    EXPECT_FALSE(sendTasking(*store.repo, plan, chosen).isNew);
    // The record is fetched again after the second send, since the earlier Tasking was built from
    // its state before the edit.
    const SyncRecord* edited = store.repo->get(id);
    EXPECT_FALSE(Tasking(*edited).plannedAt());
    EXPECT_FALSE(Tasking(*edited).anyTime());
    EXPECT_EQ(Tasking(*edited).points().size(), 2);
    EXPECT_EQ(Tasking(*edited).helicopterId(), QStringLiteral("h-1"));
    EXPECT_EQ(Tasking(*edited).status(), TaskingStatus::active);

    // This plan has a point but no helicopter, so the exception can only come from the missing
    // helicopter and not from an empty route.
    TaskingPlan free;
    free.startPlanning();
    free.add(mapA);
    EXPECT_THROW(sendTasking(*store.repo, free, chosen), std::invalid_argument) << "a tasking needs a helicopter";
}

TEST(MapTaskingPlan, LabelsAndMessages)
{
    // In these cases a true second flag or a false first one gives "Save" whatever the count.
    // Otherwise the third flag chooses "Plan" over "Send", and the number is left out for a single
    // point.
    EXPECT_EQ(taskingSendLabel(true, false, false, 1), QStringLiteral("Send"));
    EXPECT_EQ(taskingSendLabel(true, false, false, 3), QStringLiteral("Send 3 points"));
    EXPECT_EQ(taskingSendLabel(true, false, true, 2), QStringLiteral("Plan 2 points"));
    EXPECT_EQ(taskingSendLabel(true, true, false, 1), QStringLiteral("Save"));
    EXPECT_EQ(taskingSendLabel(false, false, true, 0), QStringLiteral("Save"));

    EXPECT_EQ(sentTaskingMessage(QStringLiteral("I-BRVA"), 1, std::nullopt, false), QStringLiteral("Fly to sent to I-BRVA"));
    EXPECT_EQ(sentTaskingMessage(QStringLiteral("I-BRVA"), 3, std::nullopt, false), QStringLiteral("Route of 3 points sent to I-BRVA"));
    // Once a time is given the message names the day and no longer the number of points. The
    // any-time flag replaces the clock time, so 09:05 must not appear in the last message.
    const QDateTime at(QDate(2024, 5, 3), QTime(9, 5), localZone());
    EXPECT_EQ(sentTaskingMessage(QStringLiteral("I-BRVA"), 2, at, false),
              QStringLiteral("Flight of I-BRVA planned for 03/05/2024 09:05 (Flight tab, Preplanned flights)"));
    EXPECT_EQ(sentTaskingMessage(QStringLiteral("I-BRVA"), 2, at, true),
              QStringLiteral("Flight of I-BRVA planned for 03/05/2024 (any time) (Flight tab, Preplanned flights)"));
}
