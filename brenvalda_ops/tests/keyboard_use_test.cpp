// The wheel and the keyboard as the program installs them for every window: a wheel turn over
// a control without the focus scrolls the page and changes nothing; Tab leaves multi-line text;
// a field's own buttons are pressed from the field and never stand between two fields.
#include "ui/widgets/auto_field.h"
#include "ui/widgets/field_buttons.h"
#include "ui/widgets/keyboard_use.h"
#include "ui_test_support.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

namespace {

// A notch of the wheel over the widget's middle as the window system delivers it: passed on to
// the parents while nobody takes it.
void turnWheel(QWidget* over, int notches)
{
    const QPointF at = QPointF(over->rect().center());
    QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(over, &wheel);
    UiTest::pump(2);
}

} // namespace

TEST(KeyboardUse, AWheelTurnOverAControlWithoutTheFocusScrollsThePageAndChangesNothing)
{
    installKeyboardUse();
    auto window = UiTest::shownWindow(400, 300);
    QApplication::setActiveWindow(window.get());
    auto* scroll = new QScrollArea(window.get());
    scroll->setGeometry(0, 0, 400, 300);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* combo = new QComboBox;
    combo->addItems({"Not set", "1 Rare", "2 Unlikely", "3 Possible", "4 Occasional"});
    auto* editable = new QComboBox;
    editable->setEditable(true);
    editable->addItems({"North", "South", "West Lakes base"});
    auto* spin = new QSpinBox;
    auto* decimal = new QDoubleSpinBox;
    auto* date = new QDateEdit(QDate(2024, 5, 1));
    auto* slider = new QSlider(Qt::Horizontal);
    auto* elsewhere = new QLineEdit;
    // Each away from its ends, so that a turn either way changes it.
    combo->setCurrentIndex(2);
    editable->setCurrentIndex(1);
    spin->setValue(5);
    decimal->setValue(5);
    slider->setValue(50);
    for (QWidget* w : std::initializer_list<QWidget*>{elsewhere, combo, editable, spin, decimal, date, slider}) {
        column->addWidget(w);
        column->addSpacing(250);
    }
    scroll->setWidget(page);
    scroll->show();
    UiTest::pump();
    const auto valueOf = [&](QWidget* w) -> QVariant {
        if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentIndex();
        if (auto* s = qobject_cast<QSpinBox*>(w)) return s->value();
        if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) return d->value();
        if (auto* e = qobject_cast<QDateEdit*>(w)) return e->date();
        if (auto* s = qobject_cast<QSlider*>(w)) return s->value();
        return {};
    };
    struct Case {
        const char* name;
        QWidget* control;
        QWidget* over; // where the pointer is
    } cases[] = {
        {"drop-down", combo, combo},
        {"editable drop-down, over its text", editable, editable->lineEdit()},
        {"spin box", spin, spin},
        {"decimal spin box", decimal, decimal},
        {"date", date, date},
        {"slider", slider, slider},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        elsewhere->setFocus();
        scroll->ensureWidgetVisible(c.control, 0, 0);
        UiTest::pump();
        const QVariant before = valueOf(c.control);
        const int scrolled = scroll->verticalScrollBar()->value();
        turnWheel(c.over, 2);
        EXPECT_EQ(valueOf(c.control), before) << "the value the person did not focus stays";
        EXPECT_FALSE(c.control->hasFocus()) << "the wheel gives no focus";
        EXPECT_GT(scroll->verticalScrollBar()->value(), scrolled) << "the page scrolls instead";

        // With the focus the control takes the wheel.
        scroll->ensureWidgetVisible(c.control, 0, 0);
        c.control->setFocus();
        UiTest::pump();
        const int held = scroll->verticalScrollBar()->value();
        turnWheel(c.control, -1);
        EXPECT_NE(valueOf(c.control), before);
        EXPECT_EQ(scroll->verticalScrollBar()->value(), held);
    }
}

TEST(KeyboardUse, TabLeavesMultiLineTextForTheNextField)
{
    installKeyboardUse();
    auto window = UiTest::shownWindow(400, 300);
    QApplication::setActiveWindow(window.get());
    auto* column = new QVBoxLayout(window.get());
    auto* notes = new QPlainTextEdit;
    auto* rich = new QTextEdit;
    auto* next = new QLineEdit;
    column->addWidget(notes);
    column->addWidget(rich);
    column->addWidget(next);
    UiTest::pump();
    notes->setFocus();
    QTest::keyClicks(notes, "first");
    QTest::keyClick(notes, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), rich);
    QTest::keyClick(rich, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(notes->toPlainText(), "first") << "no tab typed";
    EXPECT_TRUE(rich->toPlainText().isEmpty());
}

// A time with its "now" button, a number with its −/+ and a linked field with its relink button:
// Tab goes field to field, and each field's key presses its own button.
TEST(KeyboardUse, AFieldsOwnButtonsAreNoTabStopsAndArePressedFromTheField)
{
    auto window = UiTest::shownWindow(500, 300);
    QApplication::setActiveWindow(window.get());
    auto* column = new QVBoxLayout(window.get());
    QStringList pressed;
    auto* now = new QToolButton;
    QObject::connect(now, &QToolButton::clicked, [&] { pressed << "now"; });
    auto* off = new AutoField({}, {}, {.label = "Block-off", .suffixView = now});
    auto* less = new QToolButton;
    auto* more = new QToolButton;
    QObject::connect(less, &QToolButton::clicked, [&] { pressed << "less"; });
    QObject::connect(more, &QToolButton::clicked, [&] { pressed << "more"; });
    auto* numberRow = new QWidget;
    auto* row = new QHBoxLayout(numberRow);
    auto* fuel = new AutoField({}, {}, {.label = "Fuel"});
    row->addWidget(less);
    row->addWidget(fuel);
    row->addWidget(more);
    FieldButtons::attach(less, fuel->editor(), FieldButtons::lessKey);
    FieldButtons::attach(more, fuel->editor(), FieldButtons::moreKey);
    auto* typedIn = new AutoField("Anna", {}, {.label = "Pilot in command", .relink = [&] { pressed << "relink"; }});
    auto* last = new QLineEdit;
    for (QWidget* w : std::initializer_list<QWidget*>{off, numberRow, typedIn, last}) column->addWidget(w);
    UiTest::pump();

    off->editor()->setFocus();
    QTest::keyClick(off->editor(), Qt::Key_F4);
    QTest::keyClick(off->editor(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), fuel->editor()) << "past the now button";
    QTest::keyClick(fuel->editor(), Qt::Key_Up);
    QTest::keyClick(fuel->editor(), Qt::Key_Down);
    QTest::keyClick(fuel->editor(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), typedIn->editor()) << "past the + button";
    QTest::keyClick(typedIn->editor(), Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(typedIn->editor(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), last) << "past the relink button";
    EXPECT_EQ(pressed, QStringList({"now", "more", "less", "relink"}));

    // A click on one leaves the focus in the field.
    typedIn->editor()->setFocus();
    auto* relink = typedIn->findChild<QToolButton*>("linked-relink");
    ASSERT_TRUE(relink);
    QTest::mouseClick(relink, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), typedIn->editor());

    // The linked look saying the same again keeps its button: a rebuild takes nothing from under the person.
    typedIn->setAutomatic(false);
    EXPECT_EQ(typedIn->findChild<QToolButton*>("linked-relink"), relink);
}
