/*
 * Checks the weight wheel first through its static start value, then inside the dialog
 * askWeightWheel opens. Each dialog run starts the task, pumps the event loop, works the buttons
 * and pumps again before reading the result. The three runs share one window, so each dialog must
 * be finished before the next is looked up by type.
 */
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/weight_wheel.h"
#include "ui_test_support.h"

#include <QCoro/QCoroTask>

#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using UiTest::pump;

TEST(WeightWheel, StartsOnTheRoundedWeightWithinItsRange)
{
    // Without an earlier weight the wheel starts on 80. Otherwise the value is rounded and held
    // within 0 to 300: 72.5 gives 73 and 412.6 gives 300.
    EXPECT_EQ(WeightWheel::startValue(std::nullopt), 80);
    EXPECT_EQ(WeightWheel::startValue(72.5), 73);
    EXPECT_EQ(WeightWheel::startValue(-4), 0);
    EXPECT_EQ(WeightWheel::startValue(412.6), 300);
    EXPECT_EQ(WeightWheel::startValue(-0.5), 0);
}

TEST(WeightWheel, OkGivesTheTurnedValueAndCancelNothing)
{
    applyDisplayTheme(ResolvedDisplay::day);
    auto window = UiTest::shownWindow(500, 500);
    auto task = askWeightWheel(window.get(), 72.5, "Weight of patient 1");
    pump();
    auto* dialog = window->findChild<AskDialog*>();
    ASSERT_NE(dialog, nullptr);
    auto* wheel = dialog->findChild<WeightWheel*>("weight-wheel");
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->value(), 73);
    EXPECT_EQ(wheel->size(), QSize(160, 180));

    // Dragged up by a little more than two entries: it stops on the nearest.
    QTest::mousePress(wheel, Qt::LeftButton, {}, {80, 120});
    QTest::mouseMove(wheel, {80, 70});
    QTest::mouseMove(wheel, {80, 30});
    QTest::mouseRelease(wheel, Qt::LeftButton, {}, {80, 30});
    // The drag went from y 120 to y 30, so 90 pixels upwards add two entries to 73.
    EXPECT_EQ(wheel->value(), 75);
    QTest::keyClick(wheel, Qt::Key_Up);
    EXPECT_EQ(wheel->value(), 74);
    // An angle delta of -240 is two notches of 120, which takes 74 to 76.
    QWheelEvent notch(QPointF(80, 90), wheel->mapToGlobal(QPointF(80, 90)), {}, {0, -240}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(wheel, &notch);
    EXPECT_EQ(wheel->value(), 76);
    EXPECT_TRUE(dialog->grab().save(UiTest::screenshotDir() + "/weight-wheel.png"));
    dialog->actionButton()->click();
    pump();
    EXPECT_EQ(UiTest::awaitTask(task), 76);

    auto untouched = askWeightWheel(window.get(), std::nullopt, "Weight of patient 2");
    pump();
    window->findChild<AskDialog*>()->actionButton()->click();
    pump();
    EXPECT_EQ(UiTest::awaitTask(untouched), 80);

    auto cancelled = askWeightWheel(window.get(), 60, "Weight of patient 3");
    pump();
    window->findChild<AskDialog*>()->cancelButton()->click();
    pump();
    EXPECT_EQ(UiTest::awaitTask(cancelled), std::nullopt);
}
