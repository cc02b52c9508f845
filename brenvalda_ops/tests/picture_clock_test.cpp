// The time of the looping pictures (the map's pulse, the attention dot): one wake-up a step of
// the picture, at the step's start, none while the widget is off the screen, and a step redraws
// only what it changes.
#include "service_test_support.h"
#include "ui/widgets/decorated_icon.h"
#include "ui/widgets/picture_clock.h"
#include "ui_test_support.h"

#include <QPaintEvent>
#include <QRegion>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

using UiTest::pump;

namespace {

// The regions a widget was asked to paint.
class PaintLog : public QObject {
public:
    // The filter sees the widget's events before the widget does. Qt drops a filter object that is
    // destroyed, so a log on the stack may go before its widget.
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Regions are united, so the bounding rectangle covers all repaints since the log was
            // attached.
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        // Returning false passes the event on, so the widget still paints itself.
        return false;
    }
};

struct ClockFixture : ::testing::Test {
    // Starts at 0 and moves only through advance, which makes the wake-up times below exact.
    ServiceTest::ManualClock clock{0};
    std::unique_ptr<QWidget> window = UiTest::shownWindow(200, 200);
    // Owned by the window through Qt's parent link.
    QWidget* shown = new QWidget(window.get());

    void SetUp() override
    {
        shown->setGeometry(10, 10, 50, 50);
        shown->show();
        // Lets the show events arrive, so the widget is on the screen before a test starts a clock
        // on it.
        pump();
    }
};

TEST_F(ClockFixture, WakesOnceAStepAtTheStepsStartsWithTheMiddleOfEachStep)
{
    PictureClock pulse(shown, 2400, &clock);
    pulse.setEvenSteps(30);
    QSignalSpy stepped(&pulse, &PictureClock::stepped);
    pulse.setRunning(true);
    // Step 0 covers 0 to 1/30 of the cycle, and the phase reported is its middle.
    EXPECT_DOUBLE_EQ(pulse.phase(), 0.5 / 30);
    // 2400 ms / 30 steps = 80 ms a step.
    ASSERT_EQ(clock.pendingDelays(), std::vector<std::int64_t>{80}) << "the next step begins 80 ms on";

    clock.advance(79);
    EXPECT_EQ(stepped.count(), 0);
    clock.advance(1);
    ASSERT_EQ(stepped.count(), 1);
    // The signal carries two phases: the middle of the step being left, then that of the step
    // being entered.
    EXPECT_DOUBLE_EQ(stepped.at(0).at(0).toDouble(), 0.5 / 30);
    EXPECT_DOUBLE_EQ(stepped.at(0).at(1).toDouble(), 1.5 / 30);
    // A whole cycle more: one wake-up a picture, and back where it started.
    clock.advance(2400);
    // One step at 80 ms and 30 more in the next 2400 ms. Time is then 2480, which is 80 ms into
    // the second cycle and so in step 1 again.
    EXPECT_EQ(stepped.count(), 31);
    EXPECT_EQ(pulse.step(), 1);
    EXPECT_EQ(clock.activeTimers(), 1);
}

TEST_F(ClockFixture, UnevenStepsWakeAtTheirOwnStarts)
{
    PictureClock clockOfDot(shown, 1000, &clock);
    // Given out of order and with two values outside 0 to 1: the clock sorts them, drops 1.5 and
    // -0.2, and adds the start at 0.
    clockOfDot.setSteps({0.5, 0.1, 0.9, 1.5, -0.2});
    ASSERT_EQ(clockOfDot.steps(), 4) << "0, 0.1, 0.5 and 0.9; the rest lie outside a cycle";
    clockOfDot.setRunning(true);
    std::vector<double> phases;
    std::vector<std::int64_t> at;
    QObject::connect(&clockOfDot, &PictureClock::stepped, [&](double, double to) {
        phases.push_back(to);
        // Read inside the slot, so this is the time of the wake-up itself and not the end of the
        // advance.
        at.push_back(clock.nowMillis());
    });
    clock.advance(1000);
    // The wake-up at 1000 is the start of the next cycle, where step 0 begins again.
    EXPECT_EQ(at, (std::vector<std::int64_t>{100, 500, 900, 1000}));
    ASSERT_EQ(phases.size(), 4u);
    // The step from 0.1 to 0.5 has its middle at 0.3; the last wake-up enters 0 to 0.1, with its
    // middle at 0.05.
    EXPECT_DOUBLE_EQ(phases[0], 0.3);
    EXPECT_DOUBLE_EQ(phases[3], 0.05);
}

TEST_F(ClockFixture, NothingWakesWhileTheWidgetIsHiddenMinimisedOrStopped)
{
    PictureClock pulse(shown, 2400, &clock);
    pulse.setEvenSteps(30);
    QSignalSpy stepped(&pulse, &PictureClock::stepped);
    pulse.setRunning(true);
    ASSERT_TRUE(pulse.ticking());

    struct Case {
        const char* what;
        // back must undo away completely, since the cases run one after another on the same
        // widget, window and clock.
        std::function<void()> away, back;
    };
    const std::vector<Case> cases{
        {"the widget hidden", [&] { shown->hide(); }, [&] { shown->show(); }},
        {"its window hidden", [&] { window->hide(); }, [&] { window->show(); }},
        {"its window minimised", [&] { window->setWindowState(Qt::WindowMinimized); },
         [&] { window->setWindowState(Qt::WindowNoState); }},
        {"the clock stopped", [&] { pulse.setRunning(false); }, [&] { pulse.setRunning(true); }},
    };
    for (const Case& c : cases) {
        c.away();
        // Hiding and minimising reach the clock through events, so they are delivered before it is
        // checked.
        pump();
        EXPECT_FALSE(pulse.ticking()) << c.what;
        EXPECT_EQ(clock.activeTimers(), 0) << c.what;
        const int before = int(stepped.count());
        // More than two cycles; a clock still running would have stepped 62 times.
        clock.advance(5000);
        EXPECT_EQ(stepped.count(), before) << c.what;
        c.back();
        pump();
        EXPECT_TRUE(pulse.ticking()) << c.what;
        EXPECT_EQ(clock.activeTimers(), 1) << c.what;
        // Back on the screen it goes on from the step of now.
        clock.advance(80);
        // 80 ms is a full step, so wherever in the cycle the clock resumes, the start of a step
        // falls within it.
        EXPECT_GT(stepped.count(), before) << c.what;
    }
}

TEST(DecoratedIconDot, AStepOfTheDotRedrawsTheDotAlone)
{
    auto window = UiTest::shownWindow(200, 200);
    auto* icon = new DecoratedIcon(QStringLiteral("chat"), 24, Qt::white, {.dot = true}, window.get());
    icon->move(20, 20);
    icon->show();
    pump();
    // Attached after the first pump, so the icon's first full paint is not in the log.
    PaintLog log(icon);
    ASSERT_NE(icon->pulse(), nullptr);
    // The step is sent by hand, so the test need not wait for real time. pulse() hands out a const
    // pointer, hence the cast.
    Q_EMIT const_cast<PictureClock*>(icon->pulse())->stepped(0.1, 0.2);
    pump();
    ASSERT_GT(log.paints, 0);
    // Rounded outwards to whole pixels; the check then allows one more pixel on each side.
    const QRect dot = icon->dotRect().toAlignedRect();
    EXPECT_TRUE(dot.adjusted(-1, -1, 1, 1).contains(log.painted.boundingRect()))
        << log.painted.boundingRect().x() << "," << log.painted.boundingRect().y() << " "
        << log.painted.boundingRect().width() << "x" << log.painted.boundingRect().height();

    // The dot's pictures: steps up and back, each a small change of opacity, about 12 a second.
    const std::vector<double>& steps = DecoratedIcon::dotSteps();
    ASSERT_EQ(steps.size(), 33u);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const double from = DecoratedIcon::dotOpacity((steps[i - 1] + steps[i]) / 2);
        // Opacity is compared at the middles of neighbouring steps, the phases a PictureClock
        // reports. The last step has no successor, so it ends at 1.0, the end of the cycle.
        const double to = DecoratedIcon::dotOpacity((steps[i] + (i + 1 < steps.size() ? steps[i + 1] : 1.0)) / 2);
        EXPECT_LT(std::abs(to - from), 0.06) << i;
    }
}

} // namespace
