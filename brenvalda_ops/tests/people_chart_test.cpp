// The organisation chart of the people screen: its layout to both sides of the company's box,
// where each person sits, the fit of the view, moving a person by a drop with its undo, the
// branch menu, and the skills filter that marks the people who hold the chosen skills.
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "skills/skills.h"
#include "store_test_support.h"
#include "ui/people/people_chart.h"
#include "ui/people/people_skills.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"
#include "ui/widgets/tap_area.h"

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A null parent or an order of 0 leaves its key out of the object, so the company node is stored
// with no parent at all rather than an empty one.
JsonObject chartNodeJson(const char* id, const char* name, const char* parent, int order = 0)
{
    JsonObject o{{"id", id}, {"name", name}, {"icon", "groups"}};
    if (parent) o["parent"] = parent;
    if (order) o["order"] = order;
    return o;
}

// The first shown top-level widget of that object name.
QWidget* peopleChartShown(const char* name)
{
    // Hidden top-level widgets are in this list too. Without the visibility check, a menu or
    // dialog that is closed but not yet deleted could be found in place of the new one.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name)) return w;
    return nullptr;
}

// Gives each test its own database with four people and a window holding a page stack. A test
// patches further records first, then calls showChart() and looks up widgets by object name. After
// anything that may change the chart it calls settle() and looks them up again.
class PeopleChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTestDir();
        repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath(QStringLiteral("chart.db"))});
        // The roles decide where people sit while they have no chartNode: the two pilots in
        // "captains", the secretary in "operations", and Nina, without a role, in "company".
        // Several tests count on these places.
        repo->patch("user", "u-pia", {{"firstName", "Pia"}, {"lastName", "Rossi"}, {"roles", JsonArray{"pilot"}}});
        repo->patch("user", "u-ugo", {{"firstName", "Ugo"}, {"lastName", "Bassi"}, {"roles", JsonArray{"pilot"}}});
        repo->patch("user", "u-sec", {{"firstName", "Sara"}, {"lastName", "Conti"}, {"roles", JsonArray{"secretary"}}});
        repo->patch("user", "u-new", {{"firstName", "Nina"}, {"lastName", "Neri"}, {"roles", JsonArray{}}});
        window = UiTest::shownWindow(1000, 700);
        // The window is the parent and deletes the stack, so the plain pointer must not be deleted
        // here. A child added to a window already on screen stays hidden until it is shown itself.
        stack = new PageStack(window.get());
        stack->resize(window->size());
        stack->show();
    }

    void settle()
    {
        // Several rounds instead of one, so that work queued while one round runs gets its turn in
        // a later one.
        for (int i = 0; i < 10; ++i) UiTest::pump(1);
    }

    PeopleChart* showChart(const QString& viewer, PeopleChartOptions options = {})
    {
        // The user is set before the chart is built, since what the chart allows depends on the
        // viewer: the secretary can drop people, a pilot cannot.
        repo->setUser(viewer);
        // A test that passes its own openPerson keeps it; otherwise the ids of tapped people
        // gather in "opened".
        if (!options.openPerson) options.openPerson = [this](const QString& id) { opened << id; };
        auto* chart = new PeopleChart(*repo, std::move(options));
        stack->setRoot(chart);
        settle();
        return chart;
    }

    // Sends a drag of the person from that branch over the box and drops it; whether the box
    // took the drag.
    bool dropOn(PeopleChart* chart, const QString& personId, const QString& from, const QString& to)
    {
        QWidget* box = chart->box(to);
        if (!box) return false;
        // The events keep a bare pointer to this data, so it has to outlive both of them.
        std::unique_ptr<QMimeData> data(peopleChartPayload(personId, from));
        const QPoint at(20, 20);
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        // A refused drag ends here and no drop is sent, just as Qt delivers none to a widget that
        // did not accept the enter. False therefore means no such box, a refused enter or a
        // refused drop.
        if (!enter.isAccepted()) return false;
        EXPECT_TRUE(box->property("tinted").toBool());
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
        // The drop may redraw the chart, so the box pointer is not used after this; callers ask
        // the chart for the box again.
        settle();
        return drop.isAccepted();
    }

    // Members are destroyed in reverse order: the window with its chart goes first, then the repo
    // the chart refers to, then the directory that holds the database file. Keep this order when
    // adding members.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Repo> repo;
    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;
    QStringList opened;
};

} // namespace

TEST(PeopleChartLayout, BoxesGrowByRowsThenByLinesOfAvatars)
{
    // Up to six people the box grows by rows: 98 for one, 98 + 5 × 40 = 298 for six. The seventh
    // switches it to avatars and it shrinks to 146, which still does for ten; the eleventh starts
    // a new line, 146 + 44 = 190.
    const struct {
        int people;
        double height;
    } cases[] = {{0, 52}, {1, 98}, {6, 298}, {7, 146}, {10, 146}, {11, 190}};
    for (const auto& c : cases) EXPECT_EQ(PeopleChartLayout::boxHeight(c.people), c.height) << c.people << " people";
}

TEST_F(PeopleChartTest, FirstLevelBranchesGoRightThenToTheShorterSide)
{
    // All empty: right, left, right, left. A tall first branch keeps the next two on the left.
    const JsonArray even{chartNodeJson("company", "Co", nullptr), chartNodeJson("a", "A", "company", 1),
                         chartNodeJson("b", "B", "company", 2), chartNodeJson("c", "C", "company", 3),
                         chartNodeJson("d", "D", "company", 4)};
    repo->patch("settings", "settings", {{"peopleChart", even}});
    PeopleChartTree chart = PeopleChartLookups::peopleChart(*repo);
    // With nobody in them the boxes are equally high, so only the number of branches on each side
    // counts.
    PeopleChartLayout layout(chart, [](const QString&) { return QList<Person>(); });
    // A tie goes to the right: "a" finds both sides empty, "b" finds the right taller, "c" finds
    // them level again, and "d" is like "b".
    EXPECT_EQ(layout.boxes()["a"].side, 1);
    EXPECT_EQ(layout.boxes()["b"].side, -1);
    EXPECT_EQ(layout.boxes()["c"].side, 1);
    EXPECT_EQ(layout.boxes()["d"].side, -1);

    const JsonArray tall{chartNodeJson("company", "Co", nullptr), chartNodeJson("a", "A", "company", 1),
                         chartNodeJson("b", "B", "company", 2), chartNodeJson("c", "C", "company", 3)};
    repo->patch("settings", "settings", {{"peopleChart", tall}});
    chart = PeopleChartLookups::peopleChart(*repo);
    const std::optional<Person> pia = Lookups::person(*repo, "u-pia");
    // The layout needs just the number of people, so the same person six times will do. Six gives
    // the tallest box in rows, 298.
    const QList<Person> six(6, *pia);
    const PeopleChartLayout placed(chart, [&](const QString& id) { return id == u"a" ? six : QList<Person>(); });
    const auto& boxes = placed.boxes();
    EXPECT_EQ(boxes["a"].side, 1);
    EXPECT_EQ(boxes["b"].side, -1);
    EXPECT_EQ(boxes["c"].side, -1) << "the right side is already taller";
    // H = 298 + 18; the left pair is centred on it; everything moved 455 right and 60 down.
    EXPECT_EQ(boxes["company"].centre, QPointF(455, 218));
    EXPECT_EQ(boxes["a"].centre, QPointF(735, 218));
    // Each empty box on the left takes 52 + 18 = 70, the pair 140, so it starts (316 − 140) / 2 =
    // 88 down. The centre of "b" is 88 + 35 + 60 = 183, and "c" lies 70 lower.
    EXPECT_EQ(boxes["b"].centre, QPointF(175, 183));
    EXPECT_EQ(boxes["c"].centre, QPointF(175, 253));
    // Half a box away from the centre, the box being 230 wide and 298 high: 735 − 115 = 620 and
    // 218 − 149 = 69.
    EXPECT_EQ(boxes["a"].topLeft(), QPointF(620, 69));
    // The margin of 60 is on all four sides: the right box ends at 735 + 115 = 850, which makes
    // 910 wide, and 316 + 2 × 60 = 436 high.
    EXPECT_EQ(placed.size(), QSizeF(910, 436));
}

TEST_F(PeopleChartTest, EveryPersonSitsInOneBranchOfTheStoredOrBuiltInChart)
{
    // This chartNode names a branch the chart does not have, so the copilot role decides. For Ada
    // below, an existing chartNode wins over her pilot role.
    repo->patch("user", "u-gone", {{"firstName", "Gino"}, {"lastName", "Verdi"}, {"roles", JsonArray{"copilot"}}, {"chartNode", "removed"}});
    repo->patch("user", "u-hand", {{"firstName", "Ada"}, {"lastName", "Alfa"}, {"roles", JsonArray{"pilot"}}, {"chartNode", "pilots"}});
    // No chart has been stored at this point, so this is the built-in one.
    PeopleChartTree chart = PeopleChartLookups::peopleChart(*repo);
    QHash<QString, QList<Person>> groups = peopleChartGroups(*repo, chart, {});
    // Captures "groups" by reference, so after the reassignment below it reads the filtered
    // groups.
    auto ids = [&](const char* node) {
        QStringList out;
        for (const Person& p : groups.value(QString::fromLatin1(node))) out << p.id();
        return out;
    };
    EXPECT_EQ(ids("captains"), (QStringList{"u-ugo", "u-pia"})) << "by last name";
    EXPECT_EQ(ids("copilots"), QStringList{"u-gone"}) << "a removed branch gives the role's branch";
    EXPECT_EQ(ids("pilots"), QStringList{"u-hand"});
    EXPECT_EQ(ids("operations"), QStringList{"u-sec"});
    EXPECT_EQ(ids("company"), QStringList{"u-new"}) << "no role with a branch";

    // The search text matches part of a name in any case: "ROSS" finds Rossi, while Ugo drops out
    // of the same branch.
    groups = peopleChartGroups(*repo, chart, QStringLiteral("ROSS"));
    EXPECT_EQ(ids("captains"), QStringList{"u-pia"});
    EXPECT_TRUE(ids("company").isEmpty());

    // A stored chart without the company root still has it; a branch cut off from the root
    // gets no box, and its people are not shown.
    repo->patch("settings", "settings", {{"peopleChart", JsonArray{chartNodeJson("x", "Island", "nowhere"), chartNodeJson("y", "Y", "company")}}});
    repo->patch("user", "u-pia", {{"chartNode", "x"}});
    chart = PeopleChartLookups::peopleChart(*repo);
    EXPECT_EQ(chart.nodes().first().id, "company");
    const PeopleChartLayout layout(chart, [&](const QString& id) { return peopleChartGroups(*repo, chart, {}).value(id); });
    EXPECT_TRUE(layout.boxes().contains("y"));
    EXPECT_FALSE(layout.boxes().contains("x"));
}

TEST(PeopleChartFitTest, ScalesWithinHalfAndOneAndCentresWhatFits)
{
    // Where the scaled chart fits, it is centred: in the first case (1000 − 500) / 2 = 250 and
    // (1000 − 400) / 2 = 300. Where it does not, the root goes to the middle: in the second, 50 −
    // 300 × 0.5 = −100 and 50 − 500 × 0.5 = −200. The axes are settled separately: in the third,
    // 500 overflows a width of 490, but the height of 200 fits, which gives (1000 − 200) / 2 =
    // 400.
    const struct {
        const char* name;
        QSizeF viewport, chart;
        QPointF root;
        double scale;
        QPointF offset;
    } cases[] = {
        {"a small chart is not enlarged", {1000, 1000}, {500, 400}, {250, 200}, 1, {250, 300}},
        {"a huge chart stops at half, the root in the middle", {100, 100}, {1000, 1000}, {300, 500}, 0.5, {-100, -200}},
        {"in between", {490, 1000}, {1000, 400}, {500, 200}, 0.5, {-5, 400}},
        {"just below one", {1000, 1000}, {1000, 500}, {500, 250}, 0.98, {10, 255}},
    };
    for (const auto& c : cases) {
        const PeopleChartFit fit = peopleChartFit(c.viewport, c.chart, c.root);
        // Compared with a tolerance because 0.98 has no exact binary form.
        EXPECT_NEAR(fit.scale, c.scale, 1e-9) << c.name;
        EXPECT_NEAR(fit.offset.x(), c.offset.x(), 1e-9) << c.name;
        EXPECT_NEAR(fit.offset.y(), c.offset.y(), 1e-9) << c.name;
    }
}

TEST_F(PeopleChartTest, ATapOpensThePersonAndAPeopleManagerMovesThemByADrop)
{
    PeopleChart* chart = showChart(QStringLiteral("u-sec"));
    auto* pia = chart->canvas()->findChild<TapArea*>(QStringLiteral("chart-person-u-pia"));
    ASSERT_TRUE(pia);
    Q_EMIT pia->tapped();
    EXPECT_EQ(opened, QStringList{"u-pia"});
    auto* count = chart->canvas()->findChild<QLabel*>(QStringLiteral("chart-count-captains"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), "2");
    EXPECT_FALSE(chart->canvas()->findChild<QLabel*>(QStringLiteral("chart-count-copilots"))) << "no pill on an empty box";
    EXPECT_TRUE(chart->findChild<QLabel*>(QStringLiteral("people-chart-hint"))->text().contains(u"right-click a branch"));

    EXPECT_FALSE(dropOn(chart, "u-pia", "captains", "captains")) << "back onto its own box";
    EXPECT_FALSE(chart->box("captains")->property("tinted").toBool());
    // The refused drag has written nothing: Pia still has no chartNode and sits in "captains"
    // through her role.
    EXPECT_FALSE(repo->get("u-pia")->str(u"chartNode"));

    ASSERT_TRUE(dropOn(chart, "u-pia", "captains", "medics"));
    EXPECT_EQ(repo->get("u-pia")->str(u"chartNode"), QStringLiteral("medics"));
    auto* message = window->findChild<QLabel*>(QStringLiteral("message-text"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), "Pia Rossi moved to Medics");
    // The tile is looked up afresh after the move, and its grandparent has to be the new box.
    EXPECT_TRUE(chart->canvas()->findChild<TapArea*>(QStringLiteral("chart-person-u-pia"))->parentWidget()->parentWidget() ==
                chart->box("medics"));
    auto* undo = window->findChild<QPushButton*>(QStringLiteral("message-action"));
    ASSERT_TRUE(undo);
    undo->click();
    settle();
    const SyncRecord* record = repo->get("u-pia");
    // Undo leaves the field in the record with a null value, and null lets the role decide again.
    // The field must be there before the next line reads through it.
    ASSERT_TRUE(record->field(u"chartNode"));
    EXPECT_TRUE(record->field(u"chartNode")->v.is_null()) << "back to the role's branch";

    // A pilot sees the chart but moves nobody.
    PeopleChart* seen = showChart(QStringLiteral("u-pia"));
    EXPECT_FALSE(seen->box("medics")->acceptDrops());
    EXPECT_FALSE(seen->findChild<QLabel*>(QStringLiteral("people-chart-hint"))->text().contains(u"right-click"));
}

TEST_F(PeopleChartTest, TheBranchMenuAddsRenamesAndRemovesBranches)
{
    PeopleChart* chart = showChart(QStringLiteral("u-sec"));
    // Opens the menu of a branch and returns it with the texts of its entries. The menu is null
    // when none is shown. Close it and settle before the next call, or the search by name may find
    // the old one.
    auto menuItems = [&](const char* node) {
        chart->openBranchMenu(QString::fromLatin1(node), window->mapToGlobal(QPoint(50, 50)));
        settle();
        auto* menu = qobject_cast<QMenu*>(peopleChartShown("chart-branch-menu"));
        QStringList items;
        if (menu)
            for (QAction* a : menu->actions()) items << a->text();
        return std::pair{menu, items};
    };
    auto [rootMenu, rootItems] = menuItems("company");
    EXPECT_EQ(rootItems, QStringList{"Add a branch below"});
    rootMenu->close();
    settle();

    auto [menu, items] = menuItems("crew");
    EXPECT_EQ(items, (QStringList{"Add a branch below", "Rename", "Remove the branch"}));
    // Entries are triggered by position, in the order just checked: 0 adds, 1 renames, 2 removes.
    // The call has to return while the name dialog is still open, or the test could never fill it
    // in.
    menu->actions()[0]->trigger();
    menu->close();
    settle();
    auto* ask = qobject_cast<QDialog*>(peopleChartShown("chart-name-dialog"));
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->windowTitle(), "New branch below Crew");
    // The spaces around the name are typed on purpose; the stored name must come out without them.
    QTest::keyClicks(ask->findChild<QLineEdit*>(QStringLiteral("chart-name")), QStringLiteral("  Dispatchers "));
    ask->findChild<QPushButton*>(QStringLiteral("chart-name-save"))->click();
    settle();
    PeopleChartTree stored = PeopleChartLookups::peopleChart(*repo);
    const QList<ChartNode> crew = stored.childrenOf(QStringLiteral("crew"));
    // Five built-in branches and the new one, which takes order 6 and so comes last.
    ASSERT_EQ(crew.size(), 6);
    const ChartNode added = crew.last();
    EXPECT_EQ(added.name, "Dispatchers");
    EXPECT_TRUE(added.id.startsWith(u"n-"));
    EXPECT_EQ(added.order, 6);
    EXPECT_TRUE(chart->box(added.id)) << "the chart redraws with it";

    // Removing "Pilots": its two branches move up to "Crew", keeping their order values.
    auto [pilotsMenu, pilotsItems] = menuItems("pilots");
    pilotsMenu->actions()[2]->trigger();
    pilotsMenu->close();
    settle();
    // Removing asks for confirmation first, and the chart changes once the action button is
    // pressed.
    auto* confirmDialog = qobject_cast<QDialog*>(peopleChartShown("ask-dialog"));
    ASSERT_TRUE(confirmDialog);
    confirmDialog->findChild<QPushButton*>(QStringLiteral("dialog-action"))->click();
    settle();
    stored = PeopleChartLookups::peopleChart(*repo);
    EXPECT_FALSE(stored.node(QStringLiteral("pilots")));
    EXPECT_EQ(stored.node(QStringLiteral("captains"))->parent, QStringLiteral("crew"));
    EXPECT_EQ(stored.node(QStringLiteral("copilots"))->order, 2);

    // A rename left without a name writes nothing.
    auto [renameMenu, renameItems] = menuItems("crew");
    renameMenu->actions()[1]->trigger();
    renameMenu->close();
    settle();
    auto* rename = qobject_cast<QDialog*>(peopleChartShown("chart-name-dialog"));
    ASSERT_TRUE(rename);
    EXPECT_EQ(rename->findChild<QLineEdit*>(QStringLiteral("chart-name"))->text(), "Crew");
    rename->findChild<QLineEdit*>(QStringLiteral("chart-name"))->clear();
    rename->findChild<QPushButton*>(QStringLiteral("chart-name-save"))->click();
    settle();
    EXPECT_EQ(PeopleChartLookups::peopleChart(*repo).node(QStringLiteral("crew"))->name, "Crew");
}

TEST(PeopleSkillsTest, NotesGroupsAndHeldSkills)
{
    EXPECT_EQ(PeopleSkills::skillsNote(1, 1), "Has the skill");
    EXPECT_EQ(PeopleSkills::skillsNote(2, 3), "2 of 3 skills");
    EXPECT_EQ(PeopleSkills::skillsNote(1, 2), "1 of 2 skills");

    // Three cases in one tree: "a" two levels below its root, "alone" with nothing below it, and
    // "c" hanging from a loop.
    const SkillTree tree({SkillNode{.id = "top", .name = "Top"}, SkillNode{.id = "mid", .name = "Mid", .parent = "top"},
                          SkillNode{.id = "a", .name = "A", .parent = "mid"}, SkillNode{.id = "alone", .name = "Alone"},
                          SkillNode{.id = "b", .name = "B", .parent = "top"},
                          // A loop of parent links: the walk stops where it closes.
                          SkillNode{.id = "l1", .name = "L1", .parent = "l2"}, SkillNode{.id = "l2", .name = "L2", .parent = "l1"},
                          SkillNode{.id = "c", .name = "C", .parent = "l1"}});
    EXPECT_EQ(PeopleSkills::rootOf(tree, "a"), "top");
    // An id that is not in the tree is its own root.
    EXPECT_EQ(PeopleSkills::rootOf(tree, "unknown"), "unknown");
    // Either member of the loop will do as the root; what matters is that the walk ends.
    const QString loopRoot = PeopleSkills::rootOf(tree, "c");
    EXPECT_TRUE(loopRoot == u"l1" || loopRoot == u"l2");
    const auto groups = PeopleSkills::skillGroups(tree);
    // One group for "top" and one for the loop. "alone" has no skills below it and gives no group,
    // and "mid" is missing from its group because it is a parent, not a skill at the end of a
    // branch.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0], (std::pair<QString, QStringList>{"top", {"a", "b"}})) << "a top-level skill is never offered";
    EXPECT_EQ(groups[1].second, QStringList{"c"});
    EXPECT_TRUE(PeopleSkills::skillGroups(SkillTree({SkillNode{.id = "x", .name = "X"}})).isEmpty());
}

TEST_F(PeopleChartTest, ChosenSkillsMarkWhoHoldsThemAndFadeTheOthers)
{
    const auto holding = [](const char* taken, const char* expires) { return JsonObject{{"taken", taken}, {"expires", expires}}; };
    repo->patch("user", "u-pia", {{"skill.hems", holding("2020-01-01", "2030-01-01")}, {"skill.line", holding("2025-01-01", "2026-12-31")}});
    repo->patch("user", "u-ugo", {{"skill.hems", holding("2020-01-01", "2025-01-01")}}); // expired
    const std::optional<Person> pia = Lookups::person(*repo, "u-pia");
    const SkillTree tree = SkillLookups::skillTree(*repo);
    // The skill runs out 15 days after the day asked about, so it is critical but still valid.
    EXPECT_EQ(tree.status(*pia, "line", "2026-12-16"), SkillStatus::critical);
    EXPECT_EQ(PeopleSkills::skillsHeld(tree, *pia, {"hems", "line", "offshore"}, "2026-12-16"), 2) << "a critical one counts";
    EXPECT_EQ(PeopleSkills::skillsHeld(tree, *Lookups::person(*repo, "u-ugo"), {"hems"}, "2026-12-16"), 0) << "an expired one does not";

    // The day is passed in, so the result does not change with the real date.
    PeopleChart* chart = showChart(QStringLiteral("u-sec"), {.today = [] { return QStringLiteral("2026-12-16"); }});
    chart->setSkills({"hems", "line", "offshore"});
    settle();
    auto* piaTile = chart->canvas()->findChild<TapArea*>(QStringLiteral("chart-person-u-pia"));
    auto* ugoTile = chart->canvas()->findChild<TapArea*>(QStringLiteral("chart-person-u-ugo"));
    ASSERT_TRUE(piaTile && ugoTile);
    // Pia lacks "offshore", yet holding some of the chosen skills is enough to stay unfaded. Ugo's
    // one skill has expired, so he holds none of them.
    EXPECT_EQ(piaTile->toolTip(), "2 of 3 skills");
    EXPECT_FALSE(piaTile->property("faded").toBool());
    EXPECT_TRUE(ugoTile->property("faded").toBool()) << "faded, still in the chart";
    chart->setSkills({});
    settle();
    EXPECT_FALSE(chart->canvas()->findChild<TapArea*>(QStringLiteral("chart-person-u-ugo"))->property("faded").toBool());
}

TEST_F(PeopleChartTest, ThePickerKeepsTheSelectionOnCancelAndEmptiesItOnClear)
{
    repo->setUser(QStringLiteral("u-sec"));
    QList<QSet<QString>> changes;
    auto* button = new SkillsFilterButton(repo.get(), {"hems"}, [&](QSet<QString> s) { changes << s; });
    stack->setRoot(button);
    settle();
    EXPECT_EQ(button->text(), "Skills · 1");

    // Opens the picker, clicks one chip unless the name is empty, then presses the named button.
    // False means the picker did not open.
    const auto pick = [&](const char* chip, const char* press) {
        button->click();
        settle();
        QWidget* dialog = peopleChartShown("skills-picker");
        if (!dialog) return false;
        if (*chip) dialog->findChild<QPushButton*>(QStringLiteral("skill-chip-") + QLatin1String(chip))->click();
        dialog->findChild<QPushButton*>(QLatin1String(press))->click();
        settle();
        return true;
    };
    ASSERT_TRUE(pick("line", "skills-picker-cancel"));
    EXPECT_TRUE(changes.isEmpty()) << "cancelled";
    // The picker must start again from "hems" alone. Had the cancelled click on "line" been kept,
    // this second click would switch it off and leave just "hems".
    ASSERT_TRUE(pick("line", "skills-picker-show"));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0], (QSet<QString>{"hems", "line"}));
    // Clear reports the empty selection by itself, without a press on the show button.
    ASSERT_TRUE(pick("", "skills-picker-clear"));
    ASSERT_EQ(changes.size(), 2);
    EXPECT_TRUE(changes[1].isEmpty());
}
