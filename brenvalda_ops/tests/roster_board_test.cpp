// The roster board as a person uses it: opened from the shell's table, sixty people over July,
// painted with the brush, dragged, resized and pinched with real pointer events, the resulting
// records, rule warnings, the locked past, and a picture per display look.
#include "roster/day_status.h"
#include "roster_board_fixture.h"
#include "ui/base/roster_overview.h"
#include "ui/base/roster_tab.h"
#include "ui/shell/nav_table.h"
#include "ui/theme/display_theme.h"
#include "ui_test_support.h"

#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace RosterBoardTest;

namespace {

struct Screen {
    Company company;
    std::unique_ptr<QWidget> window = UiTest::shownWindow(1280, 900);
    RosterOverview* board = nullptr;

    Screen()
    {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        board = new RosterOverview(company.repo.get(), RosterOverview::Options{.now = fixedNow}, window.get());
        layout->addWidget(board);
        UiTest::pump();
    }

    QWidget* viewport() const { return board->grid()->viewport(); }
    RosterBoardModel& model() const { return board->model(); }
    int dayIndex(int d) const { return model().indexOf(kFirst.addDays(d)); }
    int line(const char* activity) const
    {
        const auto& lines = model().lines();
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].isShift() && lines[i].activity->id() == QLatin1String(activity) && lines[i].shift == Shift::day) return i;
        return -1;
    }
    int avail(Avail a) const
    {
        const auto& lines = model().lines();
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].kind == BoardLine::Kind::avail && lines[i].avail == a) return i;
        return -1;
    }
    // The middle of a lane of a cell.
    QPoint at(int lineIndex, int d, int lane = 0, double x = -1) const
    {
        const double head = model().headHeight(lineIndex);
        return board->grid()->cellPoint(lineIndex, dayIndex(d), x < 0 ? model().dayWidth() / 2 : x, 2 + head + lane * 22 + 11);
    }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        static qint64 time = 1000;
        time += 20;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        UiTest::sendMouse(viewport(), type, p, time, type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
    }
    void stroke(const QList<QPoint>& points, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        mouse(QEvent::MouseButtonPress, points.first(), button, mods);
        for (qsizetype i = 1; i < points.size(); ++i) mouse(QEvent::MouseMove, points[i], button, mods);
        mouse(QEvent::MouseButtonRelease, points.last(), button, mods);
        UiTest::pump();
    }
    void startEditing()
    {
        auto* edit = board->findChild<QPushButton*>("roster-edit-start");
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        UiTest::pump();
        ASSERT_TRUE(company.repo->isStaging());
    }
};

} // namespace

TEST(RosterBoard, TheRosterSectionOpensTheBoard)
{
    Company company(false);
    const auto& table = Shell::navigationTable();
    const auto found = std::find_if(table.begin(), table.end(), [](const Shell::SectionSpec& s) { return s.id == QLatin1String("roster"); });
    ASSERT_NE(found, table.end());
    ASSERT_TRUE(found->page);
    std::unique_ptr<QWidget> page(found->page({.repo = company.repo.get(), .person = company.repo->me()}));
    auto* tab = qobject_cast<RosterTab*>(page.get());
    ASSERT_NE(tab, nullptr);
    EXPECT_NE(tab->board()->findChild<QWidget*>("roster-grid"), nullptr);
}

TEST(RosterBoard, PaintDragResizeAndPinchWithThePointer)
{
    Screen s;
    ASSERT_EQ(s.model().lines().isEmpty(), false);
    EXPECT_EQ(s.board->findChild<QWidget*>("roster-brush-bar")->isVisible(), false) << "no brush before editing";
    s.startEditing();
    EXPECT_TRUE(s.board->findChild<QWidget*>("roster-brush-bar")->isVisible());

    // Paint pil20 over eight days of the line activity: 13th to 20th July.
    s.board->editor().people = {"pil20"};
    s.board->rebuild();
    const int a2 = s.line("a2");
    QList<QPoint> path;
    for (int d = 12; d <= 19; ++d) path.append(s.at(a2, d));
    s.stroke(path);
    for (int d = 12; d <= 19; ++d) EXPECT_EQ(s.company.peopleOn("a2", day(d)), QStringList{"pil20"}) << d;
    EXPECT_TRUE(s.company.peopleOn("a2", day(11)).isEmpty());
    EXPECT_TRUE(s.company.repo->isStaging());
    EXPECT_GE(s.company.repo->stagedCount(), 8);

    // Rule warnings appear on the painted days once the timer has run.
    s.board->flushRuleWarnings();
    EXPECT_FALSE(s.model().breaksOf("pil20", day(19)).isEmpty()) << "eighth day in a row";
    bool warned = false;
    for (const CellChip& chip : s.model().cachedCell(a2, s.dayIndex(19)).chips) warned |= chip.personId == "pil20" && !chip.breaks.isEmpty();
    EXPECT_TRUE(warned);
    auto* warnings = s.board->findChild<QToolButton*>("roster-rule-warnings");
    EXPECT_TRUE(warnings->isVisible());
    const qsizetype n = s.model().breaks().size();
    EXPECT_EQ(warnings->toolTip(), n == 1 ? QStringLiteral("1 rule warning this month") : QStringLiteral("%1 rule warnings this month").arg(n));
    EXPECT_EQ(warnings->text(), QString::number(n));

    // Brush off: drag pil20 from the 13th onto the off line of that day.
    s.board->editor().people.clear();
    s.board->rebuild();
    const int off = s.avail(Avail::off);
    s.stroke({s.at(a2, 12, 2), s.at(a2, 12, 2) + QPoint(6, 6), s.at(off, 12)});
    EXPECT_TRUE(s.company.peopleOn("a2", day(12)).isEmpty());
    EXPECT_EQ(DayStatusLookups::dayStatus(*s.company.repo, day(12))->of("pil20"), DayState::off);

    // Right-button drag of the run's end handle by 1.4 days: one more day.
    UiTest::pump();
    const QPoint end = s.at(a2, 19, 2, s.model().dayWidth() - 2);
    s.stroke({end, end + QPoint(static_cast<int>(1.4 * s.model().dayWidth()), 0)}, Qt::RightButton);
    EXPECT_EQ(s.company.peopleOn("a2", day(20)), QStringList{"pil20"});

    // A trackpad pinch widens the days and offers "Whole month".
    const double before = s.model().dayWidth();
    const QPointF mid = s.at(a2, 15);
    for (auto [type, value] : {std::pair{Qt::BeginNativeGesture, 0.0}, std::pair{Qt::ZoomNativeGesture, 0.2}, std::pair{Qt::EndNativeGesture, 0.0}}) {
        QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, mid, mid, s.viewport()->mapToGlobal(mid), value, {}, 1);
        QApplication::sendEvent(s.viewport(), &e);
    }
    UiTest::pump();
    EXPECT_NEAR(s.model().dayWidth(), before * 1.2, 0.01);
    EXPECT_TRUE(s.board->findChild<QPushButton*>("roster-whole-month")->isVisible());

    // Accept publishes the staged batch.
    QTest::mouseClick(s.board->findChild<QPushButton*>("roster-edit-accept"), Qt::LeftButton);
    UiTest::pump();
    EXPECT_FALSE(s.company.repo->isStaging());
    EXPECT_EQ(s.company.peopleOn("a2", day(20)), QStringList{"pil20"});
    EXPECT_TRUE(s.company.repo->hasPending(Ids::roster("a2", day(20), "day")));
}

TEST(RosterBoard, PastDaysFadeAndTheBackLimitHolds)
{
    Screen s;
    EXPECT_EQ(s.model().from(), kToday.addDays(-7)) << "nothing before the back limit is loaded";
    const int a1 = s.line("a1");
    // pil03 is captain from the 9th to the 12th: the 9th is past, the 11th is not.
    EXPECT_TRUE(s.model().cachedCell(a1, s.dayIndex(8)).past);
    EXPECT_FALSE(s.model().cachedCell(a1, s.dayIndex(10)).past);
    const QImage shot = s.viewport()->grab().toImage();
    const QColor surface = displayThemeOf(s.board).scheme.surface;
    const auto distance = [&](QPoint p) {
        const QColor c = shot.pixelColor(p * shot.devicePixelRatio());
        return std::abs(c.red() - surface.red()) + std::abs(c.green() - surface.green()) + std::abs(c.blue() - surface.blue());
    };
    const QPoint past = s.at(a1, 8, 0, 3) + QPoint(0, -6);
    const QPoint future = s.at(a1, 10, 0, 3) + QPoint(0, -6);
    EXPECT_LT(distance(past), distance(future)) << "the past chip is drawn faded";

    // Scrolled to the first day, the lock shows; unlocking adds 90 earlier days.
    s.board->grid()->horizontalScrollBar()->setValue(0);
    UiTest::pump();
    auto* lock = s.board->findChild<QToolButton*>("roster-back-lock");
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->isVisible());
    EXPECT_EQ(s.model().from(), kToday.addDays(-7)) << "scrolling to the edge does not pass the limit";
    QTest::mouseClick(lock, Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(s.model().from(), kToday.addDays(-97));
    EXPECT_FALSE(lock->isVisible());
}

TEST(RosterBoard, AScreenshotPerLook)
{
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        applyDisplayTheme(look);
        Screen s;
        s.startEditing();
        UiTest::pump();
        const QImage shot = s.window->grab().toImage();
        const QString path = UiTest::screenshotDir() + QStringLiteral("/roster-board-%1.png").arg(key(look));
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 7)
            for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 20) << key(look).toStdString();
        // The band of the first base heading, in the label column.
        const QImage grid = s.viewport()->grab().toImage();
        const QColor band = grid.pixelColor(QPoint(140, RosterBoardModel::kHeaderHeight + 20) * grid.devicePixelRatio());
        EXPECT_EQ(band.rgb(), displayThemeOf(s.board).scheme.secondaryContainer.rgb()) << key(look).toStdString();
    }
    applyDisplayTheme(ResolvedDisplay::night);
}
