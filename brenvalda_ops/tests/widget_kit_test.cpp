/*
 * Drives the basic widgets through real or hand-made Qt events and checks what they report back.
 * Most tests follow one path: make a window, build the widget in it, send input, pump the event
 * loop where work is queued, then read the state. Results of sheets and dialogs arrive through a
 * ModalResult or a task, which is read once it is done. Timers are tested by their interval, by
 * zero delays or by firing them directly, so the tests do not wait out the real times.
 */
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/count_badge.h"
#include "ui/widgets/decorated_icon.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/rich_tooltip.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/status_chip.h"
#include "ui/widgets/tap_area.h"
#include "ui_test_support.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using UiTest::pump;

namespace {

template <typename T>
T* only(QWidget* root)
{
    const auto found = root->findChildren<T*>();
    return found.size() == 1 ? found.first() : nullptr;
}

// Pumps first, so that a dialog put up by queued work is there to be found. The lookup goes by
// type alone, so an earlier dialog must be gone from the window, and the result is null if there
// is none.
AskDialog* openDialog(QWidget* window)
{
    pump();
    return window->findChild<AskDialog*>();
}

} // namespace

TEST(MessageBar, ANewMessageReplacesTheShownOne)
{
    auto window = UiTest::shownWindow();
    auto* page = new QWidget(window.get());
    showMessage(page, QStringLiteral("Saved"));
    // The bar is looked up through the page that showed the message. The pointer is kept, because
    // the checks further down rely on the second message using this same bar.
    MessageBar* bar = MessageBar::of(page);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->text(), QStringLiteral("Saved"));
    EXPECT_FALSE(bar->isError());
    EXPECT_EQ(bar->hideTimer().interval(), 4000);

    showMessage(page, QStringLiteral("Could not save"), {.error = true, .duration = std::chrono::milliseconds(3000)});
    // Messages do not pile up: the old pointer now reads the new text, the error state and the new
    // time, and no second bar exists in the window.
    EXPECT_EQ(window->findChildren<MessageBar*>().size(), 1);
    EXPECT_EQ(bar->text(), QStringLiteral("Could not save"));
    EXPECT_TRUE(bar->isError());
    EXPECT_TRUE(bar->hideTimer().isActive());
    EXPECT_EQ(bar->hideTimer().interval(), 3000);
    // At the foot of the window, inside it.
    EXPECT_EQ(bar->geometry().bottom(), window->height() - 12 - 1);

    // It goes by itself once its time is up.
    showMessage(page, QStringLiteral("Short"), {.duration = std::chrono::milliseconds(0)});
    // A zero time runs out in the next pass of the event loop, so one pump shows the hiding
    // without a wait.
    pump();
    EXPECT_FALSE(bar->isVisible());
}

TEST(BottomSheet, ClosesWithAResultOrNoneWhenDismissed)
{
    auto window = UiTest::shownWindow();
    auto* content = new QPushButton(QStringLiteral("Pick me"));
    auto* sheet = new BottomSheet(window.get(), content, {});
    // The value passed to close travels as a QVariant into the ModalResult that open returns. The
    // connection has the sheet as its context, so it ends with the sheet.
    QObject::connect(content, &QPushButton::clicked, sheet, [sheet] { sheet->close(7); });
    ModalResult<QVariant> result = sheet->open();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_NE(window->findChild<QFrame*>(QStringLiteral("drag-handle")), nullptr);
    // Sized by its content, at the foot of the window.
    EXPECT_EQ(sheet->panel()->geometry().bottom(), window->height() - 1);
    // Small content must not stretch the panel; a lone button has to leave more than half of the
    // window free.
    EXPECT_LT(sheet->panel()->height(), window->height() / 2);
    QTest::mouseClick(content, Qt::LeftButton);
    // The result is there as soon as the click returns, without a pump. Only the removal of the
    // sheet waits for the event loop, which is why the pump comes after this check.
    ASSERT_TRUE(result.isDone());
    // Reads the result directly, without a coroutine, which is why isDone is asserted first.
    EXPECT_EQ((*result.await_resume()).toInt(), 7);
    pump();
    EXPECT_EQ(window->findChild<BottomSheet*>(), nullptr);

    // A tap on the scrim dismisses.
    auto* second = new BottomSheet(window.get(), new QLabel(QStringLiteral("x")), {});
    ModalResult<QVariant> dismissed = second->open();
    // The point (10, 10) is near the top of the sheet, far above the panel at its foot, so the
    // click lands on the scrim.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(dismissed.isDone());
    EXPECT_FALSE(dismissed.await_resume().has_value());
}

TEST(BottomSheet, DraggingTheHandleDownDismissesAShortDragSnapsBack)
{
    auto window = UiTest::shownWindow();
    auto* sheet = new BottomSheet(window.get(), new QLabel(QStringLiteral("content")), {});
    ModalResult<QVariant> result = sheet->open();
    QWidget* handle = window->findChild<QWidget*>(QStringLiteral("drag-handle-area"));
    ASSERT_NE(handle, nullptr);
    // Kept to compare with after the short drag, since the panel has to return to exactly this
    // position.
    const int restingY = sheet->panel()->y();

    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 10));
    // Built by hand to look like a real drag: a move has no button of its own but lists the left
    // button as held.
    QMouseEvent smallMove(QEvent::MouseMove, QPointF(10, 14), handle->mapToGlobal(QPointF(10, 14)), Qt::NoButton,
                          Qt::LeftButton, {});
    QApplication::sendEvent(handle, &smallMove);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 14));
    // Four pixels, from y 10 to y 14, are too few to dismiss, so the sheet stays open and its
    // result stays pending.
    EXPECT_FALSE(result.isDone());
    EXPECT_EQ(sheet->panel()->y(), restingY);

    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 10));
    // The release lies a whole panel height below the press, with no move sent in between. The
    // release position alone must therefore be enough to dismiss the sheet.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 10 + sheet->panel()->height()));
    ASSERT_TRUE(result.isDone());
    EXPECT_FALSE(result.await_resume().has_value());
}

TEST(BottomSheet, HeightIsCappedByTheWindow)
{
    auto window = UiTest::shownWindow(600, 400);
    auto* tall = new QWidget;
    tall->setMinimumHeight(2000);
    auto* sheet = new BottomSheet(window.get(), tall, {.maxHeightFraction = 0.8});
    sheet->open();
    // The content asks for 2000, but the cap is 0.8 of the window's 400, which gives 320.
    EXPECT_EQ(sheet->panel()->height(), 320);
    auto* big = new QWidget;
    big->setMinimumHeight(2000);
    auto* fullSheet = new BottomSheet(window.get(), big, {.fullHeight = true});
    fullSheet->open();
    // With fullHeight the panel takes all 400 of the window, and again no more, although the
    // content asks for 2000.
    EXPECT_EQ(fullSheet->panel()->height(), 400);
    // A sheet destroyed with its window completes with none.
    ModalResult<QVariant> orphan = sheet->open();
    // Destroying the window destroys its sheets too. The ModalResult outlives them and must still
    // complete, or whoever awaits it would wait for ever.
    window.reset();
    EXPECT_TRUE(orphan.isDone());
    EXPECT_FALSE(orphan.await_resume().has_value());
}

// Runs the same question three times in one window, once for each way to end it. Cancel and Escape
// must give the same false.
TEST(AskDialogs, ConfirmIsTrueOnlyForTheActionButton)
{
    auto window = UiTest::shownWindow();
    struct Case { const char* name; int how; bool expected; };
    // how: 0 action, 1 cancel, 2 Escape
    for (const Case& c : {Case{"action", 0, true}, Case{"cancel", 1, false}, Case{"escape", 2, false}}) {
        // The task is kept in a variable, as the answer only comes after the dialog has been found
        // and worked below.
        auto task = confirm(window.get(), QStringLiteral("Leave the mission?"), QStringLiteral("Your crew will see it."),
                            QStringLiteral("Leave"));
        AskDialog* dialog = openDialog(window.get());
        ASSERT_NE(dialog, nullptr) << c.name;
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialog-title"))->text(), QStringLiteral("Leave the mission?"));
        EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Leave"));
        EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
        if (c.how == 0) QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        if (c.how == 1) QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        if (c.how == 2) QTest::keyClick(dialog, Qt::Key_Escape);
        pump();
        // Readiness is asserted before the result is read, so a dialog that did not finish is
        // reported with the name of its case.
        ASSERT_TRUE(task.isReady()) << c.name;
        EXPECT_EQ(UiTest::awaitTask(task), c.expected) << c.name;
        // Lets the finished dialog be deleted. If it stayed, the next turn's lookup by type could
        // pick up the old dialog.
        pump();
        EXPECT_EQ(window->findChild<AskDialog*>(), nullptr) << c.name;
    }
}

TEST(AskDialogs, ConfirmDeleteTextsAndAHiddenContext)
{
    auto window = UiTest::shownWindow();
    auto task = confirmDelete(window.get(), QStringLiteral("this checklist"));
    AskDialog* dialog = openDialog(window.get());
    ASSERT_NE(dialog, nullptr);
    // The caller passes only the thing to remove; the question around it, the message and the
    // button text come from confirmDelete.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialog-title"))->text(), QStringLiteral("Remove this checklist?"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialog-message"))->text(), QStringLiteral("This cannot be undone here."));
    EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Remove"));
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    pump();
    EXPECT_TRUE(UiTest::awaitTask(task));

    // This widget is never shown, so there is nowhere to put a dialog. The task must be ready at
    // once, without a pump, and answer false, so that nothing gets removed unasked.
    QWidget hidden;
    auto gone = confirmDelete(&hidden, QStringLiteral("it"));
    EXPECT_TRUE(gone.isReady());
    EXPECT_FALSE(UiTest::awaitTask(gone));
}

TEST(AskDialogs, AskTextGivesTheTrimmedTextOnOkOrEnter)
{
    auto window = UiTest::shownWindow();
    auto task = askText(window.get(), QStringLiteral("Name"), {.initial = QStringLiteral("Ann"), .label = QStringLiteral("Guest")});
    AskDialog* dialog = openDialog(window.get());
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("ask-text-field"));
    // The initial text is in the field itself, while the label serves as its placeholder and shows
    // once the field is empty.
    EXPECT_EQ(field->text(), QStringLiteral("Ann"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Guest"));
    field->setText(QStringLiteral("  Ann Rossi  "));
    // Return in the field ends the dialog like the action button does. The blanks at both ends are
    // dropped, but the one between the two words stays.
    QTest::keyClick(field, Qt::Key_Return);
    pump();
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(UiTest::awaitTask(task), std::optional<QString>(QStringLiteral("Ann Rossi")));

    auto cancelled = askText(window.get(), QStringLiteral("Name"));
    QTest::mouseClick(openDialog(window.get())->cancelButton(), Qt::LeftButton);
    pump();
    // Cancelling gives no value at all, which the caller can tell apart from an entered text.
    EXPECT_EQ(UiTest::awaitTask(cancelled), std::nullopt);
}

TEST(AskDialogs, AskNumberReadsDecimalCommaAndRejectsJunk)
{
    auto window = UiTest::shownWindow();
    struct Case { const char* typed; std::optional<double> expected; };
    // The typed text is trimmed and a comma counts as the decimal point, so " 82,5 " gives 82.5.
    // The entry "inf" has its own case because Qt's number parsing accepts it, although it is no
    // usable number.
    for (const Case& c : {Case{" 82,5 ", 82.5}, Case{"90", 90.0}, Case{"eighty", std::nullopt}, Case{"", std::nullopt},
                          Case{"inf", std::nullopt}}) {
        auto task = askNumber(window.get(), QStringLiteral("Weight"), {.initial = 80.0});
        AskDialog* dialog = openDialog(window.get());
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("ask-number-field"));
        // The initial 80.0 appears without a decimal part.
        EXPECT_EQ(field->text(), QStringLiteral("80"));
        field->setText(QString::fromLatin1(c.typed));
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        pump();
        // Rejected input also closes the dialog through the action button, and the caller gets no
        // value instead of 0.
        EXPECT_EQ(UiTest::awaitTask(task), c.expected) << c.typed;
    }
}

TEST(RichTooltip, ShowsAfterItsDelayHidesAfterItsTimeAndOnLeave)
{
    auto window = UiTest::shownWindow();
    auto* target = new QLabel(QStringLiteral("bolt"), window.get());
    target->show();
    RichTooltip* tip = RichTooltip::attach(target, QStringLiteral("From the technical log"));
    // These are the default delays; the second tooltip further down replaces them with its own.
    EXPECT_EQ(tip->showTimer().interval(), 300);
    EXPECT_EQ(tip->hideTimer().interval(), 3000);

    // Enter and Leave are sent straight to the label, so the test does not depend on where the
    // real pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(tip->showTimer().isActive());
    // Entering only starts the show timer; nothing may appear before it has run out.
    EXPECT_FALSE(tip->isShown());
    tip->showNow(); // what the timer does when it runs out
    EXPECT_TRUE(tip->isShown());
    EXPECT_EQ(tip->popup()->text(), QStringLiteral("From the technical log"));
    EXPECT_TRUE(tip->hideTimer().isActive());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(target, &leave);
    EXPECT_FALSE(tip->isShown());
    // Leaving does more than hide the popup: with the show timer stopped, the tooltip cannot come
    // back after the pointer has gone.
    EXPECT_FALSE(tip->showTimer().isActive());

    // Long press shows it too; zero delays let the event loop drive the whole cycle.
    RichTooltip* quick = RichTooltip::attach(target, QStringLiteral("Hold"),
                                             {.showAfter = std::chrono::milliseconds(0), .showFor = std::chrono::hours(1),
                                              .longPressAfter = std::chrono::milliseconds(0)});
    // Attaching again to the same widget makes the new tooltip the one that is found for it.
    EXPECT_EQ(RichTooltip::of(target), quick);
    QTest::mousePress(target, Qt::LeftButton);
    pump();
    // The button is still down here. The zero press delay has run out during the pump, while the
    // hour of showing keeps the tooltip from hiding again in the same pump.
    EXPECT_TRUE(quick->isShown());
    QTest::mouseRelease(target, Qt::LeftButton);
}

// The ring shows where the keyboard put the focus, not where Qt moved it on because the
// focused control went away under a click (a page closed by its own button).
TEST(TapArea, ShowsItsFocusRingOnlyWhenTheKeyboardMovedTheFocus)
{
    auto window = UiTest::shownWindow();
    auto* area = new TapArea(window.get());
    area->setGeometry(0, 0, 100, 40);
    auto* button = new QPushButton(QStringLiteral("Read"), window.get());
    button->setGeometry(0, 60, 100, 40);
    area->show();
    button->show();
    window->activateWindow();
    UiTest::pump();
    // The two cases differ only in the last input before the focus moves, so that input alone must
    // decide about the ring.
    const struct {
        const char* name;
        bool byKey;
    } cases[] = {{"after a click", false}, {"after a key", true}};
    for (const auto& c : cases) {
        // Gives the button the focus in the same way in both cases, and takes it away from the
        // area again in the second turn.
        button->setFocus(Qt::MouseFocusReason);
        // Shift is a key press that does not trigger the button, so it counts as use of the
        // keyboard without any side effect.
        if (c.byKey) QTest::keyClick(button, Qt::Key_Shift);
        else QTest::mouseClick(button, Qt::LeftButton);
        // Qt gives this reason too when it moves the focus on by itself. It is the same in both
        // cases, so the area cannot judge by the reason alone.
        area->setFocus(Qt::TabFocusReason);
        UiTest::pump();
        EXPECT_TRUE(area->hasFocus()) << c.name;
        EXPECT_EQ(area->showsFocus(), c.byKey) << c.name;
    }
}

TEST(TapArea, TellsATapFromALongPressByTheHoldOrTheEventsTimes)
{
    auto window = UiTest::shownWindow();
    auto* area = new TapArea(window.get());
    area->setGeometry(0, 0, 100, 40);
    area->show();
    int taps = 0, longPresses = 0;
    QObject::connect(area, &TapArea::tapped, [&] { ++taps; });
    QObject::connect(area, &TapArea::longPressed, [&] { ++longPresses; });
    // This limit of 500 ms is what the case table below is built around.
    EXPECT_EQ(area->longPressTimer().interval(), 500);

    struct Case {
        const char* name;
        qint64 heldMillis;
        QPointF releasedAt;
        int taps, longPresses;
    };
    const QPointF inside(50, 20), outside(150, 20);
    // A hold of 499 ms is still a tap and 500 ms is a long press. Letting go outside cancels a tap
    // but not a long press that has already lasted long enough. A negative hold, from a release
    // stamped earlier than its press, counts as a short one.
    const Case cases[] = {
        {"a quick tap", 40, inside, 1, 0},
        {"just short of a long press", 499, inside, 1, 0},
        {"held as long as a long press", 500, inside, 0, 1},
        {"a long press let go elsewhere", 900, outside, 0, 1},
        {"a tap let go elsewhere", 40, outside, 0, 0},
        {"a release stamped before the press", -300, inside, 1, 0},
    };
    for (const Case& c : cases) {
        taps = longPresses = 0;
        // The hold exists only in the time stamps: for the second case they are 10,000 and 10,499.
        // Both events are sent back to back, so the timer has no time to fire and the stamps must
        // decide.
        UiTest::sendMouse(area, QEvent::MouseButtonPress, inside, 10'000, Qt::LeftButton, Qt::LeftButton);
        UiTest::sendMouse(area, QEvent::MouseButtonRelease, c.releasedAt, 10'000 + c.heldMillis);
        EXPECT_EQ(taps, c.taps) << c.name;
        EXPECT_EQ(longPresses, c.longPresses) << c.name;
    }

    // Held: the long press comes while the button is down, and the release adds nothing.
    taps = longPresses = 0;
    UiTest::sendMouse(area, QEvent::MouseButtonPress, inside, 20'000, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(area->longPressTimer().isActive());
    // Fires the timer's signal by name instead of waiting 500 ms, since timeout is a private
    // signal that other code cannot emit. The cast is needed because the accessor gives a const
    // timer.
    QMetaObject::invokeMethod(const_cast<QTimer*>(&area->longPressTimer()), "timeout");
    EXPECT_EQ(longPresses, 1);
    // By its stamps this release comes only 40 ms after the press and would be a tap. The long
    // press has already been reported, so neither counter may move.
    UiTest::sendMouse(area, QEvent::MouseButtonRelease, inside, 20'040);
    EXPECT_EQ(longPresses, 1);
    EXPECT_EQ(taps, 0);

    // The right button is no tap; the keyboard taps unless the area takes no tap.
    UiTest::sendMouse(area, QEvent::MouseButtonPress, inside, 30'000, Qt::RightButton, Qt::RightButton);
    UiTest::sendMouse(area, QEvent::MouseButtonRelease, inside, 30'040, Qt::RightButton);
    EXPECT_EQ(taps, 0);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key event goes straight to the area, so this check does not depend on which widget has
    // the focus.
    QApplication::sendEvent(area, &enter);
    EXPECT_EQ(taps, 1);
    area->setTappable(false);
    QApplication::sendEvent(area, &enter);
    // The count stays at the 1 from the earlier key press, since an area that is not tappable
    // ignores the same event.
    EXPECT_EQ(taps, 1);

    // An area that offers nothing on a long press takes a slow click as a tap.
    auto* plain = new TapArea(window.get());
    plain->setGeometry(0, 50, 100, 40);
    plain->show();
    int plainTaps = 0;
    // Only tapped is connected here. With nobody listening for longPressed, neither the fired
    // timer nor the 900 ms hold may swallow the click.
    QObject::connect(plain, &TapArea::tapped, [&] { ++plainTaps; });
    UiTest::sendMouse(plain, QEvent::MouseButtonPress, inside, 40'000, Qt::LeftButton, Qt::LeftButton);
    QMetaObject::invokeMethod(const_cast<QTimer*>(&plain->longPressTimer()), "timeout");
    UiTest::sendMouse(plain, QEvent::MouseButtonRelease, inside, 40'900);
    EXPECT_EQ(plainTaps, 1);
}

TEST(Badges, CountsDotsAndTheRedGlow)
{
    EXPECT_EQ(CountBadge::countText(3), QStringLiteral("3"));
    // The badge text stops at two digits; 100 becomes 99+ so that the badge stays narrow.
    EXPECT_EQ(CountBadge::countText(100), QStringLiteral("99+"));

    DecoratedIcon plain(QStringLiteral("chat"), 24, Qt::white, {});
    // An icon without the flash mark has no glow object at all, so callers have to check for null
    // before they use it.
    EXPECT_EQ(plain.glow(), nullptr);
    DecoratedIcon flashing(QStringLiteral("backup"), 24, Qt::white, {.flash = true});
    ASSERT_NE(flashing.glow(), nullptr);
    EXPECT_TRUE(flashing.glow()->running());
    EXPECT_EQ(flashing.glow()->cycleMillis(), 1800); // 900 ms out and 900 ms back
    flashing.setMarks({});
    // Taking the mark away stops the animation but keeps the object, which is why it can still be
    // asked here.
    EXPECT_FALSE(flashing.glow()->running());

    // The two ends of the glow: opacity, spread and blur all grow from the start of the swell to
    // its peak.
    const GlowLook low = GlowLook::at(0), high = GlowLook::at(1);
    EXPECT_DOUBLE_EQ(low.opacity, 0.35);
    EXPECT_DOUBLE_EQ(high.opacity, 0.90);
    EXPECT_DOUBLE_EQ(low.spread, 1);
    EXPECT_DOUBLE_EQ(high.spread, 4);
    EXPECT_DOUBLE_EQ(low.blur, 4);
    EXPECT_DOUBLE_EQ(high.blur, 14);

    // The attention dot is green above the icon's top-right corner and pulses while it shows.
    DecoratedIcon dotted(QStringLiteral("luggage"), 24, Qt::white, {.dot = true});
    dotted.resize(dotted.sizeHint());
    const QImage img = dotted.grab().toImage();
    // The sum gives the pixel (31, 10), counted from the top-left corner of the grabbed widget
    // with its 24 pixel icon.
    const QColor atDot = img.pixelColor(8 + 24 + 4 - 5, 8 - 3 + 5);
    // The dot's opacity changes with the pulse, so the test asks for a clear lead of green over
    // red instead of an exact colour.
    EXPECT_GT(atDot.green(), atDot.red() + 40) << atDot.name(QColor::HexArgb).toStdString();
    ASSERT_NE(dotted.pulse(), nullptr);
    EXPECT_TRUE(dotted.pulse()->running());
    EXPECT_EQ(dotted.pulse()->cycleMillis(), 2800) << "1400 ms up and 1400 ms back";
    // The opacity rises in a straight line from 0.25 to 1 over the first half of the cycle and
    // falls back over the second. At 0.25 it is half way up: 0.25 + 0.75 / 2 = 0.625, and the same
    // again at 0.75.
    for (const auto& [t, opacity] : {std::pair{0.0, 0.25}, std::pair{0.25, 0.625}, std::pair{0.5, 1.0}, std::pair{0.75, 0.625}})
        EXPECT_NEAR(DecoratedIcon::dotOpacity(t), opacity, 1e-9) << t;
    dotted.setMarks({});
    EXPECT_FALSE(dotted.pulse()->running()) << "no dot, no pulse";
    EXPECT_EQ(plain.pulse(), nullptr);
}

TEST(PageStack, PushedPagesCoverTheRootAndGoBack)
{
    auto window = UiTest::shownWindow();
    auto* stack = new PageStack(window.get());
    stack->resize(window->size());
    auto* root = new QLabel(QStringLiteral("root"));
    stack->setRoot(root);
    stack->show();
    // The root is never popped; with nothing above it, pop reports false.
    EXPECT_FALSE(stack->pop());

    auto* page = new PageScaffold(QStringLiteral("Details"), new QLabel(QStringLiteral("body")));
    // The push starts from a widget inside the stack, not from the stack itself, so any page can
    // open another without being handed the stack.
    ASSERT_TRUE(pushPage(root, page));
    pump();
    EXPECT_EQ(stack->top(), page);
    EXPECT_TRUE(page->backButton()->isVisible());
    // Turns null when the page is deleted. The plain pointer must not be used after the click,
    // because going back also destroys the page.
    QPointer<QWidget> watch(page);
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    pump();
    EXPECT_EQ(stack->top(), root);
    EXPECT_TRUE(watch.isNull());

    // A root scaffold has no way back; a push from outside any stack is refused.
    auto* lone = new QWidget;
    EXPECT_FALSE(pushPage(nullptr, lone));
}

TEST(PageBody, CentresAColumnOfLimitedWidth)
{
    auto window = UiTest::shownWindow(1400, 600);
    // The limit for the column is 900, and the margins are 12 on each side.
    auto* body = new PageBody({new QLabel(QStringLiteral("one")), new QLabel(QStringLiteral("two"))}, 900, {12, 12, 12, 12},
                              window.get());
    body->resize(window->size());
    body->show();
    pump();
    QWidget* column = body->column();
    EXPECT_EQ(column->width(), 900);
    const int left = column->mapTo(body, QPoint(0, 0)).x();
    // The spare 500 pixels are split evenly, so the column starts near 250. The tolerance of 6
    // leaves room for small shifts of the layout.
    EXPECT_NEAR(left, (1400 - 900) / 2, 6);
    body->resize(500, 600);
    pump();
    // Below the limit the column follows the window: 500 less the two margins of 12 is 476. It may
    // be up to 10 narrower, but never wider, or it would run into the margins.
    EXPECT_LE(column->width(), 500 - 24);
    EXPECT_GE(column->width(), 500 - 24 - 10);
}

TEST(SectionCard, PlainCollapsibleAndUnderACollapsedSectionsMarker)
{
    auto window = UiTest::shownWindow();
    auto* plain = new SectionCard(QStringLiteral("Crew"), {.subtitle = QStringLiteral("Who flies")}, window.get());
    plain->addWidget(new QLabel(QStringLiteral("PIC")));
    plain->show();
    // A card that was not asked to fold is simply open, and its header is no switch.
    EXPECT_FALSE(plain->isCollapsible());
    EXPECT_TRUE(plain->isOpen());

    auto* folding = new SectionCard(QStringLiteral("Cargo"), {.collapsible = true}, window.get());
    auto* inside = new QLabel(QStringLiteral("box"));
    folding->addWidget(inside);
    folding->show();
    EXPECT_TRUE(folding->isCollapsible());
    // A collapsible card starts closed, and what was added to it is hidden until its header is
    // clicked.
    EXPECT_FALSE(folding->isOpen());
    EXPECT_FALSE(inside->isVisible());
    QTest::mouseClick(folding->header(), Qt::LeftButton);
    EXPECT_TRUE(folding->isOpen());
    EXPECT_TRUE(inside->isVisible());

    auto* page = new QWidget(window.get());
    // The mark is set on the page before the card is made under it. The card has no options of its
    // own, so being collapsible and closed can come only from the marked parent.
    markCollapsedSections(page);
    auto* marked = new SectionCard(QStringLiteral("Seats"), {}, page);
    page->show();
    EXPECT_TRUE(marked->isCollapsible());
    EXPECT_FALSE(marked->isOpen());
}

// What a program remembers of opened sections is in section_memory_test.
TEST(CollapsibleSection, StartsAsAskedAndFixedClosedNeverOpens)
{
    auto window = UiTest::shownWindow();
    auto* closed = new CollapsibleSection(QStringLiteral("fuel"), QStringLiteral("Fuel"), {}, window.get());
    closed->show();
    // Without options a section starts closed, and a click on its header opens it.
    EXPECT_FALSE(closed->isOpen());
    QTest::mouseClick(closed->header(), Qt::LeftButton);
    EXPECT_TRUE(closed->isOpen());
    auto* fresh = new CollapsibleSection(QStringLiteral("notes"), QStringLiteral("Notes"), {.initiallyOpen = true}, window.get());
    EXPECT_TRUE(fresh->isOpen());

    auto* locked = new CollapsibleSection(QStringLiteral("mel"), QStringLiteral("MEL"),
                                          {.warning = QStringLiteral("No MEL data"), .initiallyOpen = true, .fixedClosed = true},
                                          window.get());
    locked->show();
    // fixedClosed wins over initiallyOpen, and the click below cannot open the section either.
    EXPECT_FALSE(locked->isOpen());
    QTest::mouseClick(locked->header(), Qt::LeftButton);
    EXPECT_FALSE(locked->isOpen());
    // With nothing to open, the arrow is hidden. The warning stays reachable as the tooltip of its
    // mark, so the user can still learn why the section is shut.
    EXPECT_FALSE(locked->findChild<QWidget*>(QStringLiteral("section-arrow"))->isVisible());
    EXPECT_EQ(locked->findChild<QWidget*>(QStringLiteral("section-warning"))->toolTip(), QStringLiteral("No MEL data"));
}

TEST(EmptyHintAndStatusChip, ShowWhatTheyAreGiven)
{
    auto window = UiTest::shownWindow();
    // The action is optional: null leaves the hint without any button, while the second hint below
    // shows the one it was given.
    auto* hint = new EmptyHint(QStringLiteral("inbox"), QStringLiteral("Nothing to do"), nullptr, window.get());
    EXPECT_EQ(hint->text(), QStringLiteral("Nothing to do"));
    EXPECT_EQ(hint->findChildren<QPushButton*>().size(), 0);
    auto* withAction = new EmptyHint(QStringLiteral("inbox"), QStringLiteral("None"), new QPushButton(QStringLiteral("Add")),
                                     window.get());
    EXPECT_EQ(withAction->findChildren<QPushButton*>().size(), 1);

    StatusChip bare(Qt::red, QStringLiteral("Missing data"));
    StatusChip iconic(Qt::red, QStringLiteral("Missing data"), QStringLiteral("error_outline"));
    // Both chips have the same text and colour, so the difference of 18 comes from the icon alone:
    // 14 for the icon and 4 for the gap after it.
    EXPECT_EQ(iconic.sizeHint().width() - bare.sizeHint().width(), 14 + 4); // no leading space without icon
}
