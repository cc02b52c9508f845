/*
 * Checks the room plan, its geometry helpers and the controller that edits it. A RoomPlan is not
 * changed in place: each edit returns a plan, and the one it was called on keeps its rooms.
 * RoomEditController builds on this by holding whole plans as its undo steps, calling a save
 * callback for each finished change and keeping the selection in line with the current plan. The
 * plan tests come first, and the controller tests use the same edits through it.
 */
#include "scan/room_edit_controller.h"
#include "scan/room_plan.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

ScanRoom planRoom(const QString& id, QList<PlanPoint> outline, double floorY = 0, double ceilingY = 2.7)
{
    return ScanRoom{id, id.toUpper(), std::move(outline), floorY, ceilingY};
}

// Corners run from (x0, z0) along x first; the tests below address them by index in this order.
QList<PlanPoint> rect(double x0, double z0, double x1, double z1) { return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}; }

void expectOutline(const QList<PlanPoint>& got, const QList<PlanPoint>& want)
{
    // Stops the helper before the loop could read past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].z, want[i].z, 1e-9) << i;
    }
}

TEST(RoomPlan, ReadingDropsUnusableRoomsAndWritingRoundsToMillimetres)
{
    // One unreadable corner drops the whole room "bad", while a third number in a corner is
    // ignored. Room "a" gives no ceiling and gets 2.7.
    const RoomPlanPtr plan = RoomPlan::fromJson(JsonText::parse(std::string_view(R"({"rooms":[
        {"id":"a","outline":[[0,0],[1,0],[1,1]]},
        {"id":"bad","outline":[[0,0],[1,0],"x"]},
        {"id":"c","name":"Hall","outline":[[1.23456,2.0004,9],[2,2],[2,3]],"ceilingY":2.70049}]})")));
    ASSERT_EQ(plan->rooms().size(), 2);
    EXPECT_EQ(plan->rooms()[0].id, "a");
    EXPECT_EQ(plan->rooms()[0].ceilingY, 2.7);
    const JsonObject written = plan->rooms()[1].toJson();
    EXPECT_EQ(JsonText::serializeStd(written.at("outline").as_array()[0]), JsonText::serializeStd(JsonArray{1.235, 2.0}));
    EXPECT_EQ(written.at("ceilingY").as_double(), 2.7);
    // Once in millimetres, a plan reads back as it was written.
    const RoomPlanPtr again = RoomPlan::fromJson(plan->toJson());
    EXPECT_EQ(again->rooms()[1].outline[0], (PlanPoint{1.235, 2.0}));
    // Rounding happens once: values already in whole millimetres are not moved by another round
    // trip.
    EXPECT_EQ(RoomPlan::fromJson(again->toJson())->rooms(), again->rooms());

    EXPECT_TRUE(RoomPlan::fromJson(JsonText::parse(std::string_view("[]")))->rooms().isEmpty());
    // A height of the wrong type fails the whole plan, unlike a bad outline, which costs just its
    // own room.
    EXPECT_THROW(RoomPlan::fromJson(JsonText::parse(std::string_view(
                     R"({"rooms":[{"id":"a","outline":[[0,0],[1,0],[1,1]],"floorY":"0"}]})"))),
                 RoomPlanFormatError);
}

TEST(RoomPlan, GeometryOfOutlines)
{
    EXPECT_DOUBLE_EQ(RoomGeometry::polygonArea(rect(0, 0, 4, 3)), 12);
    // Corners on one line enclose no area, so an area-weighted centre would divide by zero. The
    // result is the mean of the corners, (0 + 1 + 2) / 3 = 1.
    const PlanPoint line = RoomGeometry::centroid({{0, 0}, {1, 1}, {2, 2}});
    EXPECT_DOUBLE_EQ(line.x, 1);
    EXPECT_DOUBLE_EQ(line.z, 1);
    // Strict comparisons: the lower sides belong to the square, the upper ones do not.
    const QList<PlanPoint> square = rect(0, 0, 1, 1);
    EXPECT_TRUE(RoomGeometry::pointInPolygon(square, 0, 0.5));
    EXPECT_TRUE(RoomGeometry::pointInPolygon(square, 0.5, 0));
    EXPECT_FALSE(RoomGeometry::pointInPolygon(square, 1, 0.5));
    EXPECT_FALSE(RoomGeometry::pointInPolygon(square, 0.5, 1));
}

TEST(RoomPlan, RoomAtTakesTheSmallestThenTheEarlier)
{
    const RoomPlanPtr plan = RoomPlan::make({planRoom("big", rect(0, 0, 10, 10)), planRoom("small", rect(1, 1, 3, 3)),
                                             planRoom("twin", rect(1, 1, 3, 3))});
    // All three rooms cover this point, with areas of 100, 4 and 4; the tie between the last two
    // goes to the one listed first.
    EXPECT_EQ(plan->roomAt(2, 2)->id, "small");
    EXPECT_EQ(plan->roomAt(8, 8)->id, "big");
    EXPECT_EQ(plan->roomAt(20, 20), nullptr);
}

TEST(RoomPlan, CornerEditsKeepThreeCornersAndLeaveThePlanItWorksOn)
{
    const RoomPlanPtr plan = RoomPlan::make({planRoom("t", {{0, 0}, {1, 0}, {0, 1}}), planRoom("s", rect(0, 0, 2, 2))});
    // A triangle cannot lose a corner, so the request leaves it as it is, while the square below
    // goes from four to three.
    EXPECT_EQ(plan->removePoint("t", 0)->room("t")->outline.size(), 3);
    EXPECT_EQ(plan->removePoint("s", 0)->room("s")->outline.size(), 3);
    // After the last corner comes the first again, so the new one is halfway between (0, 2) and
    // (0, 0), and it is added at the end.
    const RoomPlanPtr inserted = plan->insertPointAfter("s", 3);
    EXPECT_EQ(inserted->room("s")->outline.back(), (PlanPoint{0, 1}));
    EXPECT_EQ(plan->movePoint("s", 9, 5, 5)->room("s")->outline, plan->room("s")->outline);
    EXPECT_EQ(plan->translate("s", 1, -1)->room("s")->outline.front(), (PlanPoint{1, -1}));
    EXPECT_EQ(plan->room("s")->outline.size(), 4);
    // Even an unknown room gives a new plan object here, whereas merge returns the same one when
    // it has nothing to do.
    EXPECT_NE(plan->translate("nobody", 1, 1), plan);
}

TEST(RoomPlan, AddRectangleTakesTheFirstFreeNumber)
{
    const RoomPlanPtr plan = RoomPlan::make({planRoom("r1", rect(0, 0, 1, 1)), planRoom("r3", rect(0, 0, 1, 1))});
    const ScanRoom added = plan->addRectangle(10, 20)->rooms().back();
    EXPECT_EQ(added.id, "r2");
    EXPECT_EQ(added.name, "Room 2");
    // A rectangle of 4 by 3 centred on the given point: 10 ± 2 and 20 ± 1.5.
    EXPECT_EQ(added.outline, (QList<PlanPoint>{{8, 18.5}, {12, 18.5}, {12, 21.5}, {8, 21.5}}));
    EXPECT_EQ(added.floorY, 0);
    EXPECT_EQ(added.ceilingY, 2.7);
}

TEST(RoomPlan, HeightsNeedHalfAMetreAndNamesAreTrimmed)
{
    const RoomPlanPtr plan = RoomPlan::make({planRoom("a", rect(0, 0, 1, 1))});
    // A height of 0.4 is refused as a whole, so the floor stays at 0 too.
    EXPECT_EQ(plan->setHeights("a", 2.5, 2.9)->room("a")->floorY, 0);
    const ScanRoom* low = plan->setHeights("a", 0, 0.5)->room("a");
    EXPECT_EQ(low->ceilingY, 0.5);
    // An empty optional leaves that height alone, so just the ceiling is changed.
    EXPECT_EQ(plan->setHeights("a", std::nullopt, 3.2)->room("a")->ceilingY, 3.2);
    EXPECT_EQ(plan->rename("a", "  Kitchen ")->room("a")->name, "Kitchen");
}

TEST(RoomPlan, MergingTwoRooms)
{
    struct Case {
        const char* what;
        QList<PlanPoint> a, b, joined;
    };
    // Overlapping or touching rooms become their exact union, and a gap of a metre is filled in.
    // The last pair is joined by the convex hull of both, which here has six corners.
    const Case cases[] = {
        {"sharing a wall", rect(-2, -1.5, 2, 1.5), rect(2, -1.5, 6, 1.5), {{-2, -1.5}, {6, -1.5}, {6, 1.5}, {-2, 1.5}}},
        {"overlapping into an L", rect(0, 0, 4, 3), rect(3, 2, 6, 6),
         {{0, 0}, {4, 0}, {4, 2}, {6, 2}, {6, 6}, {3, 6}, {3, 3}, {0, 3}}},
        {"a metre apart", rect(0, 0, 4, 3), rect(5, 0, 9, 3), {{0, 0}, {9, 0}, {9, 3}, {0, 3}}},
        // Far beyond any building: no grid of that size is made.
        {"thousands of kilometres apart", rect(0, 0, 4, 3), rect(2e6, 2e6, 2e6 + 4, 2e6 + 3),
         {{0, 0}, {4, 0}, {2e6 + 4, 2e6}, {2e6 + 4, 2e6 + 3}, {2e6, 2e6 + 3}, {0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Room "x" takes no part and stays at index 0. The joined room takes the place, id and
        // name of "a", with the lower floor (0.1) and the higher ceiling (3.0) of the two.
        const RoomPlanPtr plan = RoomPlan::make({planRoom("x", {{50, 50}, {51, 50}, {51, 51}}), planRoom("a", c.a, 0.2, 2.5),
                                                 planRoom("b", c.b, 0.1, 3.0)});
        const RoomPlanPtr merged = plan->merge("a", "b");
        ASSERT_EQ(merged->rooms().size(), 2);
        const ScanRoom& joined = merged->rooms()[1];
        EXPECT_EQ(joined.id, "a");
        EXPECT_EQ(joined.name, "A");
        EXPECT_EQ(joined.floorY, 0.1);
        EXPECT_EQ(joined.ceilingY, 3.0);
        // The same ring, whichever corner it starts at.
        QList<PlanPoint> got = joined.outline;
        const auto start = std::find_if(got.begin(), got.end(), [&](const PlanPoint& p) {
            return std::abs(p.x - c.joined[0].x) < 1e-9 && std::abs(p.z - c.joined[0].z) < 1e-9;
        });
        ASSERT_NE(start, got.end());
        std::rotate(got.begin(), start, got.end());
        // If the second corner differs, the ring runs the other way round. Reversing all but the
        // first turns A D C B into A B C D and keeps the start.
        if (got.size() > 1 && std::abs(got[1].x - c.joined[1].x) + std::abs(got[1].z - c.joined[1].z) > 1e-9)
            std::reverse(got.begin() + 1, got.end());
        expectOutline(got, c.joined);
    }
    const RoomPlanPtr plan = RoomPlan::make({planRoom("a", rect(0, 0, 1, 1))});
    EXPECT_EQ(plan->merge("a", "a"), plan);
    EXPECT_EQ(plan->merge("a", "nobody"), plan);
}

TEST(RoomEditController, UndoRedoAndTheirLimits)
{
    int saves = 0, notes = 0;
    RoomEditController c([&] { ++saves; });
    c.addListener([&] { ++notes; });
    c.reset(RoomPlan::make({planRoom("a", rect(0, 0, 1, 1))}));
    // Resetting leaves no history, so this undo does nothing and saves nothing.
    c.undo();
    EXPECT_FALSE(c.canUndo());
    EXPECT_FALSE(c.canRedo());
    EXPECT_EQ(saves, 0);

    const RoomPlanPtr first = c.plan();
    // One change more than the history holds. The oldest step is dropped, so after 100 undos the
    // room is still shifted by 1 and the first plan is out of reach.
    for (int i = 0; i < 101; ++i) c.apply(c.plan()->translate("a", 1, 0));
    int undone = 0;
    while (c.canUndo()) {
        c.undo();
        ++undone;
    }
    EXPECT_EQ(undone, 100);
    EXPECT_NE(c.plan(), first);
    // Undoing saves as well: 101 changes and 100 undos.
    EXPECT_EQ(saves, 201);
    // A new change after undoing discards the steps that could have been redone.
    c.apply(c.plan()->translate("a", 1, 0));
    EXPECT_FALSE(c.canRedo());
    EXPECT_GT(notes, 0);
}

TEST(RoomEditController, SelectionFollowsThePlan)
{
    int saves = 0, notes = 0;
    RoomEditController c([&] { ++saves; });
    c.addListener([&] { ++notes; });
    c.addRoom(0, 0);
    EXPECT_EQ(c.selectedId(), "r1");
    c.rename("Hall");
    c.undo(); // the rename: the room stays, so does the selection
    EXPECT_EQ(c.selectedId(), "r1");
    c.undo(); // the addition: the room is gone
    EXPECT_FALSE(c.selectedId());

    const int before = notes;
    // Nothing was selected already, so listeners are not called again.
    c.select(std::nullopt);
    EXPECT_EQ(notes, before);

    saves = 0;
    // Without a selection none of these five calls makes a change, and so the undone addition can
    // still be redone below.
    c.deleteSelected();
    c.mergeSelectedWith("r1");
    c.setHeights(0, 3);
    c.rename("x");
    c.removeCorner(0);
    EXPECT_EQ(saves, 0);

    c.redo();
    c.select(QStringLiteral("r1"));
    saves = 0;
    // Merging a room with itself returns the same plan, which does not count as a change.
    c.mergeSelectedWith("r1");
    EXPECT_EQ(saves, 0);
    c.setHeights(2, 2.3); // refused by the plan, still one change
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(c.canUndo());
}

TEST(RoomEditController, ADragIsOneStep)
{
    int saves = 0;
    RoomEditController c([&] { ++saves; });
    c.reset(RoomPlan::make({planRoom("a", rect(0, 0, 2, 2))}));
    const RoomPlanPtr before = c.plan();
    // Between beginChange and endChange, update replaces the plan without saving. The corner is
    // inserted at index 1 and then moved twice, yet there is one save and one undo step.
    c.beginChange();
    c.update(c.plan()->insertPointAfter("a", 0));
    c.update(c.plan()->movePoint("a", 1, 1, -1));
    c.update(c.plan()->movePoint("a", 1, 1, -2));
    c.endChange();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(c.plan()->room("a")->outline.size(), 5);
    c.undo();
    // Undo brings back the very plan object held before the drag, not a rebuilt copy.
    EXPECT_EQ(c.plan(), before);
}

} // namespace
