// The home grid as a person sees it: the blocks of the sections they may open, tiles sized to
// the window, a tap opening the section; and pictures of it in every display look.
#include "shell_test_support.h"
#include "ui/shell/fit_label.h"
#include "ui/shell/home_grid.h"
#include "ui/shell/shell_view.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/hud.h"
#include "ui_test_support.h"

#include <QImage>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>

using namespace Shell;
using UiTest::pump;

namespace {

// Builds a bare section by hand, so the block tests need no person, rights or navigation table.
// The page is left out because `homeBlocks` is checked here only on group, label and the primary
// flag.
Section section(const char* id, const char* label, Group group, bool primary = false)
{
    Section s;
    s.id = QString::fromLatin1(id);
    s.label = QString::fromLatin1(label);
    s.icon = QStringLiteral("circle");
    s.group = group;
    s.primary = primary;
    return s;
}

// Keeps the blocks' order, so comparing the result with an expected list checks the order as well
// as which blocks exist.
QStringList heads(const std::vector<HomeBlock>& blocks)
{
    QStringList out;
    for (const HomeBlock& b : blocks) out << b.head;
    return out;
}

// The real navigation table, every section with a page of its own.
std::vector<SectionSpec> fullTable()
{
    std::vector<SectionSpec> table = navigationTable();
    // The page factory is replaced for each section, while id, group, rights and the rest stay as
    // the real table has them. The id is captured by value: the lambda outlives both the loop
    // variable and this local table.
    for (SectionSpec& s : table)
        s.page = [id = s.id](const ShellContext&) {
            auto* page = new QWidget;
            // The object name carries the section's id, so a test can tell which section's page
            // was really opened, such as "page-roster".
            page->setObjectName(QStringLiteral("page-") + id);
            return page;
        };
    return table;
}

// Reads the ids off the widgets themselves, at any depth below the grid. A tile needs both the
// "home-" prefix and a valid `sectionIndex` property, since the prefix alone could match another
// widget. Dropping the five characters of the prefix turns "home-roster" into "roster". Duplicates
// are kept, so the size of the list is the number of tiles.
QStringList tileIds(const QWidget* home)
{
    QStringList out;
    for (const QWidget* w : home->findChildren<QWidget*>())
        if (w->objectName().startsWith(QLatin1String("home-")) && w->property("sectionIndex").isValid())
            out << w->objectName().mid(5);
    return out;
}

} // namespace

TEST(HomeLayout, ColumnsAndTileSizesFollowTheWindow)
{
    // The widths all follow one sum: the window less 32, less 10 between neighbouring columns,
    // divided by the columns. For 1000 and 8 columns that is (1000 - 32 - 70) / 8 = 112.25.
    // `blocks` holds the number of tiles in each block.
    struct Case { double w, h; std::vector<int> blocks; int columns; double tileW, tileH; };
    const Case cases[] = {
        // 978 / 118 is 8 columns; plenty of height: tiles as tall as 0.95 of their width.
        {1000, 4000, {7, 3}, 8, 112.25, 0.95 * 112.25},
        // 3 columns are raised to 4.
        {400, 4000, {7}, 4, 84.5, 0.95 * 84.5},
        // Above 8 columns stays 8.
        {2000, 4000, {7}, 8, (2000 - 32 - 70) / 8.0, 0.95 * (2000 - 32 - 70) / 8.0},
        // Many blocks on a short window: no lower than 46, the page scrolls.
        {1000, 300, {7, 3, 4, 2, 5, 6}, 8, 112.25, 46},
        // In between: the height shared out, (348 - 56 - 16 - 2 x 38 - (2 - 2) x 10) / 2.
        {1000, 348, {7, 3}, 8, 112.25, (348 - 56 - 16 - 76) / 2.0},
        // No rows: square tiles.
        {1000, 720, {}, 8, 112.25, 112.25},
        // Very narrow: 0.95 of the width is below 46, the tile keeps 46.
        {200, 4000, {3}, 4, (200 - 32 - 30) / 4.0, 46},
    };
    for (const Case& c : cases) {
        // The rows behind the heights come from `c.blocks`: {7, 3} at 8 columns is one row per
        // block, two in all. With height 348 that leaves 200 px, so 100 a row, which lies between
        // the floor of 46 and the ceiling of 0.95 x 112.25, about 106.6.
        const HomeLayout l = homeLayout(c.w, c.h, c.blocks);
        EXPECT_EQ(l.columns, c.columns) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(l.tileWidth, c.tileW) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(l.tileHeight, c.tileH) << c.w << "x" << c.h;
    }
    // Each block starts on a row of its own: at 8 columns 9 tiles take two rows, 8 fill one
    // exactly, and a single tile still takes one.
    EXPECT_EQ(homeLayout(1000, 720, {9, 8, 1}).rows, 2 + 1 + 1);
}

TEST(HomeBlocks, PrimaryFirstThenGroupsWithTheTintOfTheirPlace)
{
    // The mixed letter case is deliberate input. By plain character codes "Voting" would come
    // before "base" and "NTC" before "documents"; ignoring case turns both pairs round. "Flight"
    // and "Map" also carry a group, but being primary they must not show up under it.
    QList<Section> sections{section("flight", "Flight", Group::ops, true), section("map", "Map", Group::you, true),
                            section("places", "Places", Group::map),      section("voting", "Voting", Group::crew),
                            section("base", "base", Group::crew),         section("ntc", "NTC", Group::docs),
                            section("Documents", "documents", Group::docs), section("settings", "Settings", Group::system)};
    const std::vector<HomeBlock> blocks = homeBlocks(sections);
    EXPECT_EQ(heads(blocks), (QStringList{"PRIMARY", "MAP", "CREW", "DOCS", "SYSTEM"}));
    // Has to be fatal: the checks of the heads above let the test go on, and the lines below index
    // up to `blocks[4]`.
    ASSERT_GT(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].sub, QStringLiteral("Flying and the day's work"));
    // Items are positions in the list passed in, not in the block, so 0 and 1 are flight and map.
    EXPECT_EQ(blocks[0].items, (QList<int>{0, 1}));
    EXPECT_EQ(blocks[2].sub, QStringLiteral("Crew and bases"));
    EXPECT_EQ(blocks[2].items, (QList<int>{4, 3})) << "sorted by label ignoring case";
    EXPECT_EQ(blocks[3].items, (QList<int>{6, 5}));
    // The you and ops blocks are left out (their sections are primary); the others keep the
    // tint of their group's place: map green, crew primary, docs amber, system green.
    EXPECT_EQ(blocks[0].tint, HomeTint::cyan);
    // The tint goes by the group's place among all groups, not among the blocks shown. Crew is the
    // second group block here but the third group, so it is primary and not amber; docs is the
    // sixth, and 5 mod 4 = 1 gives amber.
    EXPECT_EQ(blocks[1].tint, HomeTint::green);
    EXPECT_EQ(blocks[2].tint, HomeTint::primary);
    EXPECT_EQ(blocks[3].tint, HomeTint::amber);
    EXPECT_EQ(blocks[4].tint, HomeTint::green);

    // Every group at its place: green, amber, primary, red, repeating.
    QList<Section> all;
    for (Group g : kGroups) all << section(qPrintable(key(g)), qPrintable(label(g)), g);
    QList<HomeTint> tints;
    for (const HomeBlock& b : homeBlocks(all)) tints << b.tint;
    EXPECT_EQ(heads(homeBlocks(all)), (QStringList{"MAP", "YOU", "CREW", "OPS", "MX", "DOCS", "ATO", "SAFETY", "SYSTEM"}));
    EXPECT_EQ(tints, (QList<HomeTint>{HomeTint::green, HomeTint::amber, HomeTint::primary, HomeTint::red, HomeTint::green,
                                      HomeTint::amber, HomeTint::primary, HomeTint::red, HomeTint::green}));
}

class HomeFixture : public ::testing::Test {
protected:
    // Puts a new person with these roles into the shared store, makes them the user and shows a
    // home page for them. The returned shell is a child of `window`, so it lives only until the
    // next call replaces that window; a test must not keep the pointer across calls.
    ShellView* shellFor(const QStringList& roles, int width = 1280, FieldChanges extra = {})
    {
        // A fresh id per call keeps the roles and extra fields of an earlier case from mixing with
        // this one's.
        const QString id = QStringLiteral("u%1").arg(++people_);
        store.addPerson(id, roles, QStringLiteral("Anna"), extra);
        store.repo->setUser(id);
        window = UiTest::shownWindow(width, 720);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* shell = new ShellView(*store.repo, {.table = fullTable()}, window.get());
        layout->addWidget(shell);
        // Qt shows a widget added to the layout of an already visible window through a queued
        // call, so events must run before the shell is on screen at its laid-out size.
        pump();
        shell->showHome();
        pump();
        return shell;
    }

    // Declared before `window` so that it is destroyed after it: the shell inside the window is
    // built on this store's repo.
    ShellTest::Store store;
    std::unique_ptr<QWidget> window;
    int people_ = 0;
};

TEST_F(HomeFixture, ShowsOnlyTheSectionsOfThePersonsRights)
{
    struct Case {
        const char* who;
        QStringList roles;
        QStringList shown;
        QStringList hidden;
        FieldChanges extra = {};
    };
    // The last case differs from the first in its `accessRemove` field: a pilot sees the roster by
    // role, and taking away `page.roster` must hide that one tile while others such as people
    // stay.
    const Case cases[] = {
        {"captain", {"pilot"}, {"flight", "today", "roster", "sms", "documents", "logbook"},
         {"website", "stats", "backup", "server", "activity", "helicopters"}},
        {"office", {"secretary"}, {"documents", "website", "stats", "backup", "people"}, {"server", "helicopters"}},
        {"operation centre", {"coc"}, {"comms", "map", "settings"},
         {"flight", "today", "foryou", "roster", "sms", "documents", "people", "backup"}},
        {"creator", {"creator"}, {"server", "activity", "helicopters", "stats", "website", "backup"}, {}},
        {"captain without the roster", {"pilot"}, {"people"}, {"roster"},
         FieldChanges{{QStringLiteral("accessRemove"), toJson(QStringList{QStringLiteral("page.roster")})}}},
    };
    for (const Case& c : cases) {
        ShellView* shell = shellFor(c.roles, 1280, c.extra);
        auto* home = qobject_cast<HomeGrid*>(shell->page());
        ASSERT_NE(home, nullptr) << c.who;
        const QStringList ids = tileIds(home);
        for (const QString& id : c.shown) EXPECT_TRUE(ids.contains(id)) << c.who << ": " << id.toStdString();
        for (const QString& id : c.hidden) EXPECT_FALSE(ids.contains(id)) << c.who << ": " << id.toStdString();
        // Exactly the shell's sections, each once.
        EXPECT_EQ(ids.size(), shell->sections().size()) << c.who;
    }
}

TEST_F(HomeFixture, OnlyPrimarySectionsGiveOnlyThePrimaryBlock)
{
    ShellTest::Store own;
    own.addPerson(QStringLiteral("p"), {QStringLiteral("pilot")});
    own.repo->setUser(QStringLiteral("p"));
    std::vector<SectionSpec> table;
    // Filtering the table, not the rights, leaves the other groups with no section at all; such a
    // group must give no block, not an empty one under its head.
    for (const SectionSpec& s : fullTable())
        if (s.primary) table.push_back(s);
    window = UiTest::shownWindow(1000, 720);
    auto* shell = new ShellView(*own.repo, {.table = table}, window.get());
    shell->resize(1000, 720);
    pump();
    shell->showHome();
    pump();
    auto* home = qobject_cast<HomeGrid*>(shell->page());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(heads(home->blocks()), QStringList{QStringLiteral("PRIMARY")});
}

TEST_F(HomeFixture, TilesFitTheWindowAndATapOpensTheSection)
{
    ShellView* shell = shellFor({QStringLiteral("pilot")}, 1000);
    auto* home = qobject_cast<HomeGrid*>(shell->page());
    ASSERT_NE(home, nullptr);
    // The side bar takes its part of the 1000: the grid lays out for the width it has.
    const HomeLayout expected = homeLayout(home->width(), home->height(), [&] {
        // The expected layout comes from the same function the HomeLayout test pins to numbers,
        // fed with the grid's real size and blocks. What is checked here is that the widgets
        // follow it.
        std::vector<int> sizes;
        for (const HomeBlock& b : home->blocks()) sizes.push_back(static_cast<int>(b.items.size()));
        return sizes;
    }());
    EXPECT_EQ(home->layoutNow().columns, expected.columns);
    QWidget* roster = home->findChild<QWidget*>(QStringLiteral("home-roster"));
    ASSERT_NE(roster, nullptr);
    // Widgets have whole pixels while the layout can ask for a fraction such as 112.25, hence the
    // tolerance of one.
    EXPECT_LE(std::abs(roster->width() - expected.tileWidth), 1.0);
    EXPECT_LE(std::abs(roster->height() - expected.tileHeight), 1.0);

    // A narrower window gives fewer, narrower tiles.
    window->resize(560, 720);
    pump();
    // Asked for again after the resize, since `home` would dangle if the shell had built its page
    // anew.
    auto* narrow = qobject_cast<HomeGrid*>(shell->page());
    ASSERT_NE(narrow, nullptr);
    // Holds whatever width the navigation takes: even the full 560 gives (560 - 22) / 118, which
    // is 4 whole columns, and fewer are raised to 4.
    EXPECT_EQ(narrow->layoutNow().columns, 4);

    QWidget* tile = narrow->findChild<QWidget*>(QStringLiteral("home-roster"));
    ASSERT_NE(tile, nullptr);
    narrow->scrollArea()->ensureWidgetVisible(tile);
    pump();
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    pump();
    EXPECT_EQ(shell->currentId(), QStringLiteral("roster"));
    ASSERT_NE(shell->page(), nullptr);
    // The name set in `fullTable` shows that the section's own page was built, which the current
    // id alone would not prove.
    EXPECT_EQ(shell->page()->objectName(), QStringLiteral("page-roster"));
}

TEST(HomeTile, LongLabelsShrinkToTheTile)
{
    QFont f;
    f.setPixelSize(13);
    FitLabel label(QStringLiteral("A label far too long for a small tile"), f, Qt::white);
    label.resize(60, 20);
    // Only shrinking is wanted: with room to spare the scale must stop at exactly 1 and not grow
    // the text.
    EXPECT_LT(label.scale(), 1.0);
    label.resize(2000, 20);
    EXPECT_DOUBLE_EQ(label.scale(), 1.0);
}

TEST_F(HomeFixture, PicturesInEveryLook)
{
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        applyDisplayTheme(look);
        Hud::use(buildDisplayTheme(look)); // as the root application does at every build
        for (int width : {1280, 700}) {
            ShellView* shell = shellFor({QStringLiteral("creator")}, width);
            auto* home = qobject_cast<HomeGrid*>(shell->page());
            ASSERT_NE(home, nullptr);
            pump();
            const QImage image = window->grab().toImage();
            ASSERT_FALSE(image.isNull());
            // The page stands on the look's surface, and a tile shows its own surface.
            const DisplayTheme& theme = buildDisplayTheme(look);
            // A point just inside the grid's bottom right corner, meant to hit bare page and not a
            // tile, and mapped to the window because the picture is of the whole window.
            const QPoint corner = home->mapTo(window.get(), QPoint(home->width() - 4, home->height() - 4));
            // The picture is in device pixels, the point in logical ones: at a ratio of 2, (100,
            // 50) is pixel (200, 100).
            const QColor background = image.pixelColor(corner * image.devicePixelRatio());
            EXPECT_LE(std::abs(background.red() - theme.scheme.surface.red()), 12) << key(look).toStdString();
            const QWidget* tile = home->findChild<QWidget*>(QStringLiteral("home-settings"));
            ASSERT_NE(tile, nullptr);
            EXPECT_TRUE(tile->isVisible());
            // Look and width are both in the name, so none of the six pictures overwrites another.
            const QString path = UiTest::screenshotDir() + QStringLiteral("/home-%1-%2.png").arg(key(look)).arg(width);
            EXPECT_TRUE(image.save(path)) << path.toStdString();
        }
    }
    // The look and the Hud are set through free functions, outside the fixture, so night is put
    // back for whatever test runs next in the same process.
    applyDisplayTheme(ResolvedDisplay::night);
    Hud::use(buildDisplayTheme(ResolvedDisplay::night));
}
