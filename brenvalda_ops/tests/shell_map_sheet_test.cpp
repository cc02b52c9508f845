// The bottom bar as a person uses it: the Map tab with its sheet of map pages, the More tab
// standing for what lies behind it; and the administration page frame.
#include "shell_test_support.h"
#include "ui/shell/admin_page.h"
#include "ui/shell/map_sheet.h"
#include "ui/shell/shell_view.h"
#include "ui/widgets/decorated_icon.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/tap_area.h"
#include "ui/theme/display_theme.h"
#include "support/screen_harness.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace Shell;
using UiTest::pump;

namespace {

// Fires the press timer's timeout by name instead of waiting for it, between a real press and
// release. The cast also turns a missing widget into null, so the assertion covers both a wrong id
// and a widget that is no TapArea.
void longPress(QWidget* widget)
{
    auto* area = qobject_cast<TapArea*>(widget);
    ASSERT_NE(area, nullptr);
    QTest::mousePress(area, Qt::LeftButton, {}, area->rect().center());
    // The accessor hands out a const timer, and invokeMethod needs a mutable object.
    QMetaObject::invokeMethod(const_cast<QTimer*>(&area->longPressTimer()), "timeout");
    QTest::mouseRelease(area, Qt::LeftButton, {}, area->rect().center());
    pump();
}

std::vector<SectionSpec> mapTable()
{
    std::vector<SectionSpec> t = ShellTest::table();
    // Needs at least five entries in the base table. The added page belongs to the map group, so
    // the sheet has two pages to put in order beside the Map section.
    t.insert(t.begin() + 5, ShellTest::spec("procedures", "Procedure Editor", Group::map));
    return t;
}

// Leaves building the shell to each test, because people, the signed-in user and stored
// preferences have to be in the store before the shell reads them. The window is destroyed before
// the store, and the shell with it.
class BarFixture : public ::testing::Test {
protected:
    ShellView* makeShell(std::vector<SectionSpec> table = mapTable())
    {
        // 700 is under the width of 760 at which the side bar takes over, so the shell shows its
        // tabs.
        window = UiTest::shownWindow(700, 720);
        shell = new ShellView(*store.repo, {.table = std::move(table)}, window.get());
        shell->resize(700, 720);
        shell->show();
        pump();
        return shell;
    }
    QWidget* tab(const char* id) const { return shell->findChild<QWidget*>(QStringLiteral("tab-") + QString::fromLatin1(id)); }
    // Reads the tab's dynamic property and needs the tab to exist, as do the icon and label
    // helpers below.
    bool selected(const char* id) const { return tab(id)->property("selected").toBool(); }
    QString tabIconName(const char* id) const { return tab(id)->findChild<DecoratedIcon*>()->icon(); }
    QString tabLabel(const char* id) const { return tab(id)->findChild<QLabel*>(QStringLiteral("nav-label"))->text(); }
    // Searched from the window and not from the shell, since the sheet is not looked for inside
    // the shell.
    QWidget* entry(const char* id) const { return window->findChild<QWidget*>(QStringLiteral("map-sub-") + QString::fromLatin1(id)); }
    QWidget* markOf(const char* id) const
    {
        QWidget* e = entry(id);
        return e ? e->findChild<QWidget*>(QStringLiteral("auto-tab")) : nullptr;
    }

    ShellTest::Store store;
    std::unique_ptr<QWidget> window;
    ShellView* shell = nullptr;
};

} // namespace

TEST_F(BarFixture, TheMapSheetListsTheMapPagesAndALongPressChoosesWhatTheMapTabOpens)
{
    store.addPerson(QStringLiteral("u1"), {QStringLiteral("pilot")});
    store.repo->setUser(QStringLiteral("u1"));
    makeShell();
    shell->select(QStringLiteral("comms"));

    longPress(tab("map"));
    auto* sheet = window->findChild<MapSheet*>();
    ASSERT_NE(sheet, nullptr);
    // The Map section first, then the map pages by label.
    QStringList order;
    // The entries' labels share the prefix of the entries, so they are left out by name.
    // findChildren goes through children in their order in the parent, which makes the list an
    // order check and not only a check of presence.
    for (QWidget* w : sheet->findChildren<QWidget*>())
        if (w->objectName().startsWith(QLatin1String("map-sub-")) && w->objectName() != QLatin1String("map-sub-label"))
            order << w->objectName();
    EXPECT_EQ(order, (QStringList{"map-sub-map", "map-sub-places", "map-sub-procedures"}));
    // isVisibleTo asks whether the mark would show if its entry did, so the answer does not hang
    // on the state of the sheet around it.
    EXPECT_TRUE(markOf("map")->isVisibleTo(entry("map"))) << "no preference: the Map section itself";
    EXPECT_FALSE(markOf("places")->isVisibleTo(entry("places")));

    // A long press keeps the sheet open and moves the AUTO mark at once.
    longPress(entry("places"));
    EXPECT_NE(window->findChild<MapSheet*>(), nullptr);
    EXPECT_TRUE(markOf("places")->isVisibleTo(entry("places")));
    EXPECT_FALSE(markOf("map")->isVisibleTo(entry("map")));
    // Stored per user as a map from group to section id, here for the user u1.
    EXPECT_EQ(store.repo->metaText(QStringLiteral("nav.preferred.u1")), QStringLiteral("{\"map\":\"places\"}"));
    EXPECT_EQ(MessageBar::of(shell)->text(), QStringLiteral("Map opens Places"));

    // A shellMapSheetTap on an entry closes the sheet and opens it.
    UiTest::clickOn(entry("procedures"));
    EXPECT_EQ(window->findChild<MapSheet*>(), nullptr);
    EXPECT_EQ(shell->currentId(), QStringLiteral("procedures"));
    // On a map page the Map tab is selected but keeps its plain icon; More is not selected.
    EXPECT_TRUE(selected("map"));
    EXPECT_EQ(tabIconName("map"), QStringLiteral("circle"));
    EXPECT_FALSE(selected("more"));
    EXPECT_EQ(tabLabel("more"), QStringLiteral("More"));

    // The Map tab now opens the chosen page.
    shell->select(QStringLiteral("today"));
    // Procedures was the page opened last, but the tab goes to Places: a tap in the sheet opens a
    // page without changing the preference.
    UiTest::clickOn(tab("map"));
    EXPECT_EQ(shell->currentId(), QStringLiteral("places"));

    // Dismissing the sheet changes nothing.
    longPress(tab("map"));
    auto* open = window->findChild<BottomSheet*>();
    ASSERT_NE(open, nullptr);
    QTest::keyClick(open, Qt::Key_Escape);
    pump();
    EXPECT_EQ(window->findChild<MapSheet*>(), nullptr);
    EXPECT_EQ(shell->currentId(), QStringLiteral("places"));
}

TEST_F(BarFixture, AMapPreferenceTheUserCanNoLongerOpenFallsBackToTheMapSection)
{
    store.addPerson(QStringLiteral("u1"), {QStringLiteral("pilot")});
    store.repo->setUser(QStringLiteral("u1"));
    // Names a section that is not in the table. It is stored before the shell is made, so the
    // shell starts out with it.
    store.repo->setMeta(QStringLiteral("nav.preferred.u1"), QStringLiteral("{\"map\":\"gone\"}"));
    makeShell();
    UiTest::clickOn(tab("map"));
    EXPECT_EQ(shell->currentId(), QStringLiteral("map"));
    EXPECT_TRUE(selected("map"));
    EXPECT_EQ(tabIconName("map"), QStringLiteral("check_circle")) << "the Map section itself shows its selected icon";
}

TEST_F(BarFixture, WithoutMapPagesTheMapTabOnlySelectsTheMap)
{
    std::vector<SectionSpec> table;
    // The Map section itself is not in Group::map, so it survives this filter and its tab still
    // has something to open.
    for (const SectionSpec& s : ShellTest::table())
        if (s.group != Group::map) table.push_back(s);
    makeShell(table);
    longPress(tab("map"));
    EXPECT_EQ(window->findChild<MapSheet*>(), nullptr);
    EXPECT_EQ(window->findChild<BottomSheet*>(), nullptr);
    UiTest::clickOn(tab("map"));
    EXPECT_EQ(shell->currentId(), QStringLiteral("map"));
}

TEST_F(BarFixture, TheMoreTabStandsForWhatLiesBehindIt)
{
    std::vector<SectionSpec> table = mapTable();
    // Gets its own tab, so its badge must stay out of More's sum, while the travel section added
    // below lies behind More and lends it its dot.
    SectionSpec warned = ShellTest::spec("foryou", "Warning", Group::you, true, 4);
    warned.warn = [](const ShellContext&) { return true; };
    table.insert(table.begin() + 4, warned);
    SectionSpec dotted = ShellTest::spec("travel", "Travel", Group::crew);
    dotted.dot = [](const ShellContext&) { return true; };
    table.push_back(dotted);
    makeShell(table);

    // Home: no tab selected, More reads "More" and sums the badges behind it (3 + 1).
    shell->showHome();
    pump();
    for (const char* id : {"flight", "today", "map", "foryou", "comms", "more"}) EXPECT_FALSE(selected(id)) << id;
    EXPECT_EQ(tabLabel("more"), QStringLiteral("More"));
    EXPECT_EQ(tabIconName("more"), QStringLiteral("apps"));
    auto* moreIcon = tab("more")->findChild<DecoratedIcon*>();
    EXPECT_EQ(moreIcon->marks().badge, 4);
    EXPECT_TRUE(moreIcon->marks().dot);
    // A warning section is red in both states.
    const QColor red = QColor::fromRgba(0xFFFF4D4F);
    // (the colour is private to the icon; a picture tells)
    const auto iconIsRed = [&] {
        const QImage image = tab("foryou")->findChild<DecoratedIcon*>()->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Nearly opaque pixels only, which leaves out the soft edges of the drawing. With
                // red 255 and green 77 wanted, a pixel counts from red 248 up and with green from
                // 70 to 84; blue is not compared.
                if (c.alpha() > 200 && std::abs(c.red() - red.red()) < 8 && std::abs(c.green() - red.green()) < 8) return true;
            }
        return false;
    };
    EXPECT_TRUE(iconIsRed());
    UiTest::clickOn(tab("foryou"));
    EXPECT_TRUE(selected("foryou"));
    // Checked again after the tap because a selected tab may draw another icon, and the warning
    // colour has to win there too.
    EXPECT_TRUE(iconIsRed());

    // A section behind More: the More tab takes its selected icon and label.
    shell->select(QStringLiteral("ntc"));
    pump();
    EXPECT_TRUE(selected("more"));
    EXPECT_EQ(tabLabel("more"), QStringLiteral("NTC"));
    EXPECT_EQ(tabIconName("more"), QStringLiteral("check_circle"));
}

TEST_F(BarFixture, AllSectionsPrimaryLeavesNoMoreTab)
{
    std::vector<SectionSpec> table;
    // With only primary sections nothing is left to lie behind More, so looking up its tab gives
    // null.
    for (const SectionSpec& s : ShellTest::table())
        if (s.primary) table.push_back(s);
    makeShell(table);
    EXPECT_EQ(tab("more"), nullptr);
    for (const char* id : {"flight", "today", "map", "comms"}) EXPECT_NE(tab(id), nullptr) << id;
}

TEST(AdminPageFrame, TitleBarOverTheBody)
{
    auto* body = new QLabel(QStringLiteral("fleet"));
    body->setObjectName(QStringLiteral("admin-body"));
    AdminPage page(QStringLiteral("Hangar"), body);
    page.resize(600, 400);
    page.show();
    pump();
    auto* title = page.findChild<QLabel*>(QStringLiteral("page-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Hangar"));
    EXPECT_EQ(page.body(), body);
    // Nobody shows the body itself: it is visible only because the page took it in and was shown.
    EXPECT_TRUE(body->isVisible());
    EXPECT_GT(body->y(), page.titleBar()->y());
}
