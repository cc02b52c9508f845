/*
 * Checks how typed text becomes a date, a time or a number, and then two places where a refusal is
 * shown. Each reader returns an empty optional for text it refuses, and the matching problem
 * function returns a message for the same text; a blank date or number is no problem. The number
 * dialog keeps its task open until the value fits its rule or the user cancels. A FieldMessage
 * must not shift the button below it while the mouse is down.
 */
#include "ui/widgets/dialogs.h"
#include "ui/widgets/field_check.h"
#include "ui_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(FieldCheck, DatesAreRealCalendarDays)
{
    struct Case { const char* typed; QDate day; };
    // An empty second member marks text that must be refused. Day comes before month: "1/5/2024"
    // is 1 May. Eight bare digits may be read either way round: "12031990" is 12 March 1990, since
    // month 19 rules out the year 1203, and "19900312" starts with the year, since month 90 rules
    // out day 19. "29022023" fails both ways, as 29 February 2023 and as month 20 of 2902.
    for (const Case& c : {Case{"2024-05-01", QDate(2024, 5, 1)}, Case{" 01/05/2024 ", QDate(2024, 5, 1)}, Case{"1/5/2024", QDate(2024, 5, 1)},
                          Case{"2024-02-29", QDate(2024, 2, 29)}, Case{"2026-02-31xyz", {}}, Case{"2026-02-31", {}},
                          Case{"2023-02-29", {}}, Case{"2024-13-01", {}}, Case{"01-05-2024", QDate(2024, 5, 1)},
                          Case{"31.12.1999", QDate(1999, 12, 31)}, Case{"01/05-2024", {}}, Case{"yesterday", {}},
                          // Without separators, where only one reading is a real day.
                          Case{"12031990", QDate(1990, 3, 12)}, Case{"19900312", QDate(1990, 3, 12)}, Case{"29022023", {}},
                          Case{"12345678", {}}, Case{"1203199", {}}, Case{"120319901", {}}}) {
        SCOPED_TRACE(c.typed);
        const auto read = FieldCheck::readDate(QString::fromLatin1(c.typed));
        EXPECT_EQ(read.value_or(QDate()), c.day);
        EXPECT_EQ(FieldCheck::dateProblem(QString::fromLatin1(c.typed)).has_value(), !c.day.isValid());
    }
    EXPECT_FALSE(FieldCheck::dateProblem(QStringLiteral("  "))) << "an emptied field is no problem";
}

TEST(FieldCheck, TimesAreHoursAndMinutesOfADay)
{
    struct Case { const char* typed; QTime time; };
    // QTime(0, 0) is a valid time and differs from the null QTime(), so "00:00" is accepted while
    // "24:00" is not. The hour may have one digit, the minutes need two.
    for (const Case& c : {Case{"11:05", QTime(11, 5)}, Case{"9:05", QTime(9, 5)}, Case{"00:00", QTime(0, 0)}, Case{"23:59", QTime(23, 59)},
                          Case{"24:00", {}}, Case{"25:99 xx", {}}, Case{"12:60", {}}, Case{"9:5", {}}, Case{"11.05", {}}, Case{"1105", {}}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(FieldCheck::readTime(QString::fromLatin1(c.typed)).value_or(QTime()), c.time);
        EXPECT_EQ(FieldCheck::timeProblem(QString::fromLatin1(c.typed)).has_value(), !c.time.isValid());
    }
}

TEST(FieldCheck, NumbersAreDigitsWithinTheirBounds)
{
    const NumberRule kg{.min = 30, .max = 300, .unit = QStringLiteral("kg")};
    struct Case { const char* typed; std::optional<double> value; };
    // Both bounds belong to the range. "1e2" would be 100 and "80 kg" would be 80, both within 30
    // to 300, yet they are refused for their letters; "74,5" shows that a decimal comma is read.
    for (const Case& c : {Case{"74", 74.0}, Case{" 74,5 ", 74.5}, Case{"30", 30.0}, Case{"300", 300.0}, Case{"9999", std::nullopt},
                          Case{"-40", std::nullopt}, Case{"abc", std::nullopt}, Case{"1e2", std::nullopt}, Case{"inf", std::nullopt},
                          Case{"80 kg", std::nullopt}, Case{"29.9", std::nullopt}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(FieldCheck::readNumber(QString::fromLatin1(c.typed), kg), c.value);
    }
    EXPECT_EQ(FieldCheck::numberProblem(QStringLiteral("9999"), kg), QStringLiteral("Use a number from 30 to 300 kg"));
    EXPECT_EQ(FieldCheck::numberProblem(QStringLiteral("abc"), kg), QStringLiteral("Not a number: use digits (from 30 to 300 kg)"));
    EXPECT_FALSE(FieldCheck::numberProblem(QString(), kg));
    const NumberRule gcs{.min = 3, .max = 15, .whole = true};
    EXPECT_FALSE(FieldCheck::readNumber(QStringLiteral("7,5"), gcs));
    EXPECT_EQ(FieldCheck::readNumber(QStringLiteral("7"), gcs), 7.0);
    EXPECT_EQ(FieldCheck::numberProblem(QStringLiteral("7,5"), gcs), QStringLiteral("Use a whole number from 3 to 15"));
}

TEST(FieldCheck, AskNumberWithARuleAnswersOnlyAUsableNumber)
{
    auto window = UiTest::shownWindow();
    const NumberRule kg{.min = 30, .max = 300, .unit = QStringLiteral("kg")};
    auto task = askNumber(window.get(), QStringLiteral("Weight of the day"), {.initial = 80.0, .rule = kg});
    UiTest::pump();
    auto* dialog = window->findChild<AskDialog*>();
    ASSERT_NE(dialog, nullptr);
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("ask-number-field"));
    auto* message = dialog->findChild<QLabel*>(QStringLiteral("ask-number-field-error"));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->isVisible());
    field->setText(QStringLiteral("9999"));
    // Return gives an answer just as the button does, but 9999 is over 300: the dialog stays open
    // and the task unfinished.
    QTest::keyClick(field, Qt::Key_Return);
    UiTest::pump();
    EXPECT_FALSE(task.isReady());
    EXPECT_TRUE(message->isVisible());
    // Typing again takes the message away until the next answer; "OK" stays where it was.
    const QPoint ok = dialog->actionButton()->mapTo(dialog, QPoint());
    QTest::keyClick(field, Qt::Key_Backspace);
    // Checked before the events are pumped: the keystroke itself hides the message. The button's
    // place is compared after the pump, when a new layout would have moved it.
    EXPECT_FALSE(message->isVisible());
    UiTest::pump();
    EXPECT_EQ(dialog->actionButton()->mapTo(dialog, QPoint()), ok) << "the button moved under the pointer";
    field->setText(QStringLiteral("82,5"));
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    UiTest::pump();
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(UiTest::awaitTask(task), std::optional<double>(82.5));

    auto cancelled = askNumber(window.get(), QStringLiteral("Weight of the day"), {.rule = kg});
    UiTest::pump();
    // The first dialog may still be a child of the window, so the open one is picked by
    // visibility; the reset makes the assertion below fail if there is none.
    dialog = nullptr;
    for (AskDialog* d : window->findChildren<AskDialog*>())
        if (d->isVisible()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(UiTest::awaitTask(cancelled), std::nullopt);
}

// A message that comes while the mouse is down (the press on a button below took the focus from
// the field) waits for the release: the click lands on the button it was aimed at.
TEST(FieldCheck, AMessageDoesNotMoveTheButtonUnderAClick)
{
    auto window = UiTest::shownWindow();
    auto* box = new QWidget(window.get());
    auto* column = new QVBoxLayout(box);
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("time"));
    column->addWidget(field);
    auto* message = new FieldMessage(field, box);
    // The message sits between field and button, so a line that opens up here pushes the button
    // down, which is the movement the test looks for.
    column->addWidget(message);
    auto* button = new QPushButton(QStringLiteral("Save"));
    column->addWidget(button);
    column->addStretch();
    box->resize(300, 200);
    box->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    QObject::connect(button, &QPushButton::pressed, [&] { message->showProblem(FieldCheck::timeProblem(QStringLiteral("25:00"))); });
    UiTest::pump();
    const QPoint before = button->pos();
    // Press and release are sent apart so that the state in between can be looked at. A
    // QPushButton emits clicked only when the release falls on it, so a button pushed away from
    // the pointer would leave clicks at 0.
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    UiTest::pump();
    EXPECT_EQ(button->pos(), before) << "the button moved while pressed";
    EXPECT_FALSE(message->isVisible());
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    UiTest::pump();
    EXPECT_EQ(clicks, 1) << "the click did not land";
    EXPECT_TRUE(message->isVisible()) << "the message came after the release";
    const QPoint shown = button->pos();
    message->showProblem(std::nullopt);
    UiTest::pump();
    EXPECT_FALSE(message->isVisible());
    EXPECT_EQ(button->pos(), shown) << "the line keeps its place once shown";
}
