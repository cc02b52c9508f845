#include "ui/widgets/live_swap.h"
#include "ui/widgets/tick_branch.h"
#include "ui/widgets/tick_tree.h"
#include "ui/widgets/todo_grid.h"
#include "ui/widgets/todo_tile.h"
#include "ui_test_support.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// The label is the id in capitals and the child list is empty, so leaf("a", true) is an enabled,
// ticked node "a" shown as "A".
TickNode leaf(const char* id, bool ticked, bool enabled = true) { return {id, QString(id).toUpper(), {}, ticked, enabled}; }

QStringList tickTreeIdsOf(const QList<TickNode>& nodes)
{
    QStringList ids;
    for (const auto& n : nodes) ids << n.id;
    return ids;
}

// An owner that keeps the ticked leaves and gives the tree new nodes after each change.
struct Rights {
    // Ids of the ticked leaves; roots() reads every tick from here, so a change shows only once it
    // is stored in this set.
    QSet<QString> ticked;
    QSet<QString> locked;
    // One entry per report, in order: the ids the tree named and whether they were switched on or
    // off.
    QList<std::pair<QStringList, bool>> changes;
    // Set after construction, because the tree's constructor already needs onChanged(); it must be
    // set before the first report, which dereferences it.
    TickTree* tree = nullptr;

    QList<TickNode> roots() const
    {
        // The false here does not make the branch unticked: its state comes from its three
        // children.
        TickNode pages{"pages", "Pages", {}, false, true};
        for (const char* id : {"roster", "mx", "fuel"})
            pages.children.append({id, QString(id), {}, ticked.contains(id), !locked.contains(id)});
        pages.children.last().note = QStringLiteral("added");
        // "admin" has no children and ignores the locked set, so it can be tapped in every test
        // using these roots.
        return {pages, {"admin", "Administration", {}, ticked.contains("admin"), true}};
    }
    // The callback captures this, so the Rights object must not move or die while the tree can
    // still report.
    TickChange onChanged()
    {
        return [this](const QList<TickNode>& leaves, bool on) {
            changes.append({tickTreeIdsOf(leaves), on});
            for (const auto& l : leaves) {
                if (on) ticked.insert(l.id);
                else ticked.remove(l.id);
            }
            // Runs inside the tree's own report, after the set is updated; in the other order the
            // new nodes would show the old ticks.
            tree->setRoots(roots());
        };
    }
};

} // namespace

TEST(TickNodeState, BranchesTakeTheirStateFromTheirLeaves)
{
    // Nested on purpose: the leaves come depth first as a, d, e, ticked true, false, true, which
    // makes the whole branch partial.
    TickNode branch{"b", "B", {leaf("a", true), {"c", "C", {leaf("d", false), leaf("e", true)}}}};
    EXPECT_EQ(tickTreeIdsOf(branch.leaves()), (QStringList{"a", "d", "e"}));
    EXPECT_EQ(branch.state(), Qt::PartiallyChecked);
    branch.ticked = false; // a branch's own flag is not read
    // Ticks d, the only unticked leaf, so the outer branch turns fully checked through the inner
    // one.
    branch.children[1].children[0].ticked = true;
    EXPECT_EQ(branch.state(), Qt::Checked);
    EXPECT_EQ(leaf("x", false).state(), Qt::Unchecked);
}

TEST(TickTree, TappingABranchTicksItsLeavesAndShowsTheMixedState)
{
    auto window = UiTest::shownWindow();
    Rights rights;
    rights.ticked = {"mx"};
    rights.tree = new TickTree(rights.roots(), rights.onChanged(), window.get());
    rights.tree->resize(400, 300);
    rights.tree->show();
    pump();

    TickBranch* pages = rights.tree->branch("pages");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->checkBox()->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(pages->isOpen()); // something ticked: unfolded
    EXPECT_EQ(pages->foldButton()->toolTip(), "Fold");
    EXPECT_EQ(rights.tree->branch("fuel")->rowText(), "fuel  added");
    EXPECT_EQ(rights.tree->branch("admin")->foldButton(), nullptr); // a leaf row

    QTest::mouseClick(pages->checkBox(), Qt::LeftButton);
    pump();
    ASSERT_EQ(rights.changes.size(), 1);
    // A mixed branch is switched on, and "mx" is left out of the report because it was already
    // ticked.
    EXPECT_EQ(rights.changes[0], std::make_pair(QStringList{"roster", "fuel"}, true));
    pages = rights.tree->branch("pages");
    EXPECT_EQ(pages->checkBox()->checkState(), Qt::Checked);

    // All ticked: a tap on the row unticks every enabled leaf.
    QTest::mouseClick(pages, Qt::LeftButton, {}, {200, 5});
    pump();
    EXPECT_EQ(rights.changes.last(), std::make_pair(QStringList{"roster", "mx", "fuel"}, false));
    EXPECT_EQ(rights.tree->branch("pages")->checkBox()->checkState(), Qt::Unchecked);

    // A leaf toggles alone.
    QTest::mouseClick(rights.tree->branch("admin")->checkBox(), Qt::LeftButton);
    pump();
    EXPECT_EQ(rights.changes.last(), std::make_pair(QStringList{"admin"}, true));
}

TEST(TickTree, LockedLeavesKeepABranchMixedAndFoldingStays)
{
    auto window = UiTest::shownWindow();
    Rights rights;
    rights.ticked = {"roster"};
    rights.locked = {"roster"};
    rights.tree = new TickTree(rights.roots(), rights.onChanged(), window.get());
    rights.tree->resize(400, 300);
    rights.tree->show();
    pump();

    rights.tree->branch("pages")->tap();
    pump();
    EXPECT_EQ(rights.changes.last(), std::make_pair(QStringList{"mx", "fuel"}, true));
    EXPECT_EQ(rights.tree->branch("pages")->checkBox()->checkState(), Qt::Checked);
    rights.tree->branch("pages")->tap();
    pump();
    EXPECT_EQ(rights.changes.last(), std::make_pair(QStringList{"mx", "fuel"}, false));
    // The locked "roster" keeps its tick while "mx" and "fuel" lose theirs, so one of three leaves
    // remains ticked.
    EXPECT_EQ(rights.tree->branch("pages")->checkBox()->checkState(), Qt::PartiallyChecked); // not unticked

    // Folded by hand, it stays folded over rebuilds.
    QTest::mouseClick(rights.tree->branch("pages")->foldButton(), Qt::LeftButton);
    EXPECT_FALSE(rights.tree->branch("pages")->isOpen());
    EXPECT_EQ(rights.tree->branch("pages")->foldButton()->toolTip(), "Open");
    // Any change makes the owner call setRoots. "roster" is still ticked, which would unfold a
    // branch left alone, so staying closed shows that the fold made by hand wins.
    rights.tree->branch("admin")->tap();
    pump();
    EXPECT_FALSE(rights.tree->branch("pages")->isOpen());

    // A branch without any enabled leaf cannot be tapped.
    TickTree locked({{"b", "B", {leaf("x", true, false), leaf("y", false, false)}}}, [&](const auto&, bool) {
        ADD_FAILURE() << "a locked branch reported a change";
    });
    EXPECT_FALSE(locked.branch("b")->canTap());
    EXPECT_FALSE(locked.branch("b")->checkBox()->isEnabled());
    // Calls tap() directly, past the disabled check box, so the row itself has to refuse; a report
    // would fail the test in the callback.
    locked.branch("b")->tap();
}

// A page rebuilt around its tree (a store change) makes a new tree: the folds the person set
// on the old one are carried into it, those left alone open or close by what they hold.
TEST(TickTree, APageBuiltAgainKeepsTheFoldsThePersonSet)
{
    auto window = UiTest::shownWindow();
    const QList<TickNode> roots{{"pages", "Pages", {leaf("roster", true), leaf("mx", false)}},
                                {"functions", "Functions", {leaf("logbooks", false), leaf("people", false)}},
                                {"other", "Other", {leaf("x", false)}}};
    // Both builds use the same roots and object names, so a difference in folds can only come from
    // the restored state.
    const auto build = [&] {
        auto* page = new QWidget(window.get());
        page->setObjectName(QStringLiteral("page"));
        auto* tree = new TickTree(roots, [](const auto&, bool) {}, page);
        tree->setObjectName(QStringLiteral("tree"));
        page->show();
        return std::make_pair(page, tree);
    };
    auto [page, tree] = build();
    pump();
    ASSERT_TRUE(tree->branch("pages")->isOpen());
    ASSERT_FALSE(tree->branch("functions")->isOpen());
    QTest::mouseClick(tree->branch("pages")->foldButton(), Qt::LeftButton);
    QTest::mouseClick(tree->branch("functions")->foldButton(), Qt::LeftButton);

    // Taken after both clicks and while the old page still exists, so it holds one branch closed
    // and one opened by hand.
    const LiveSwap::ViewState state = LiveSwap::capture(page);
    auto [next, rebuilt] = build();
    LiveSwap::restore(next, state);
    pump();
    // Both results are the reverse of a fresh build, where the ticked "roster" opens "pages" and
    // "functions" starts closed.
    EXPECT_FALSE(rebuilt->branch("pages")->isOpen());
    EXPECT_TRUE(rebuilt->branch("functions")->isOpen());
    EXPECT_TRUE(rebuilt->branch("logbooks")->isVisible()) << "the opened branch shows its leaves";
    EXPECT_FALSE(rebuilt->branch("roster")->isVisible());
    // Never clicked, so it follows its content: "x" is unticked and the branch stays closed.
    EXPECT_FALSE(rebuilt->branch("other")->isOpen());
    EXPECT_EQ(rebuilt->branch("functions")->foldButton()->toolTip(), "Fold");
    delete page;
}

TEST(TodoTile, GreenWhenDoneOrangeWithItsBadgeWhenOpen)
{
    auto window = UiTest::shownWindow();
    int taps = 0;
    auto* done = new TodoTile("flight_takeoff", "Technical log", true, {.onTap = [&] { ++taps; }});
    auto* open = new TodoTile("description", "Loadsheet", false, {.tooltip = std::nullopt, .badge = QStringLiteral("2")});
    auto* grid = new TodoGrid({done, open}, window.get());
    grid->resize(300, 200);
    grid->show();
    pump();
    EXPECT_EQ(done->colour(), QColor(0x3B, 0xE0, 0x7A));
    EXPECT_EQ(open->colour(), QColor(0xFF, 0x8A, 0x3D));
    EXPECT_EQ(done->size(), QSize(96, 86));
    EXPECT_EQ(open->x() - done->x(), 96 + 8);
    // Without a tooltip of its own, the tile shows its title.
    EXPECT_EQ(open->toolTip(), "Loadsheet");
    ASSERT_NE(open->badge(), nullptr);
    EXPECT_TRUE(open->badge()->isVisible());
    // Over the top right corner, 6 above and 4 beyond.
    EXPECT_EQ(open->badge()->geometry().top(), open->y() - 6);
    // QRect::right() is left + width - 1, so the added 1 gives the true outer edge: 100 pixels
    // from the left of a tile 96 wide.
    EXPECT_EQ(open->badge()->geometry().right() + 1, open->x() + 96 + 4);
    EXPECT_EQ(done->badge(), nullptr);
    QTest::mouseClick(done, Qt::LeftButton);
    QTest::mouseClick(open, Qt::LeftButton); // no action: nothing happens
    EXPECT_EQ(taps, 1);
}
