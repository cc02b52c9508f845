// The narrow map's search row: a button of the weather row opens the place search across the
// top, and its close button gives the weather row back; the wide map keeps its search box.
#include "service_test_support.h"
#include "ui/map/map_screen.h"
#include "ui/widgets/map_tiles.h"
#include "ui_test_support.h"

#include "services/repo.h"
#include "store_test_support.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

// One map is taken through three states in order, and each step starts from the one before: row
// closed, row opened by the button, then the map widened.
TEST(MapSearchRow, TheNarrowMapOpensAndClosesItsSearchRow)
{
    const auto dir = makeTestDir();
    Repo repo(RepoOptions{.path = dir->path() + "/brenvalda_ops.db"});
    auto window = UiTest::shownWindow(700, 900);
    auto* map = new MapScreen(repo, {.loader = []() -> QCoro::Task<FleetPositions> { co_return FleetPositions{}; },
                                      .tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); }},
                              window.get());
    map->resize(700, 900);
    map->show();
    UiTest::pump(20);
    auto* search = map->findChild<QWidget*>(QStringLiteral("place-search"));
    ASSERT_NE(search, nullptr);
    EXPECT_FALSE(search->isVisible());
    // The button is looked up again at each use, because a click changes the row and a pointer
    // kept from before it might no longer be the button shown.
    const auto button = [&] { return map->findChild<QAbstractButton*>(QStringLiteral("map-search-button")); };
    ASSERT_NE(button(), nullptr);
    EXPECT_EQ(button()->toolTip(), QStringLiteral("Search streets, places, airports"));
    QTest::mouseClick(button(), Qt::LeftButton);
    UiTest::pump(20);
    EXPECT_TRUE(search->isVisible());
    // QRect::right() is x + width - 1, so on the 700 px map with a 12 px margin the last column of
    // the box is 700 - 12 - 1 = 687.
    EXPECT_EQ(search->geometry().right(), map->width() - 12 - 1) << "stretched to the right edge";
    ASSERT_NE(button(), nullptr);
    EXPECT_EQ(button()->toolTip(), QStringLiteral("Close the search"));
    EXPECT_LT(button()->mapTo(map, QPoint(button()->width(), 0)).x(), search->geometry().left());
    EXPECT_EQ(map->findChild<QAbstractButton*>(QStringLiteral("map-weather")), nullptr) << "the row holds the search instead";
    QTest::mouseClick(button(), Qt::LeftButton);
    UiTest::pump(20);
    EXPECT_FALSE(search->isVisible());
    EXPECT_NE(map->findChild<QAbstractButton*>(QStringLiteral("map-weather")), nullptr);

    // The search was closed just above, so its being visible here comes from the width alone and
    // not from an earlier click.
    map->resize(1280, 900);
    UiTest::pump(20);
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(button(), nullptr) << "the wide map shows its search box without a button";
}
