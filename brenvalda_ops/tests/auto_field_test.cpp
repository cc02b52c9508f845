/*
 * Drives an auto-saving text field with simulated keys, focus moves and values from outside, and
 * checks what reaches the save callback, what stays on screen and which input time a save carries.
 * The fixture gives the fields a clock moved by hand and wraps their commits, so that a save is
 * recorded together with the time offered for it. The save timer is fired by hand instead of
 * waited for, so moving the clock alone saves nothing. Two tests without the fixture check the
 * wording and the marks of linked values.
 */
#include "ui/widgets/auto_field.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/rich_tooltip.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// Runs the save timer's time-out, as if 700 ms had passed.
void elapse(const QTimer& timer)
{
    // A failed ASSERT returns from this helper alone: the calling test runs on, with the time-out
    // not delivered.
    ASSERT_TRUE(timer.isActive());
    // QTimer's timeout is a private signal that code outside the class cannot emit, so it is
    // invoked by name through the meta-object, which needs a non-const object. This runs the
    // connected slots but does not by itself stop the timer.
    QMetaObject::invokeMethod(const_cast<QTimer*>(&timer), "timeout");
}

// One call of the save callback. The time is empty when the save ran outside inputAt, which is how
// the tests tell a save stamped with its typing from one that counts from the moment of saving.
struct Saved {
    QString text;
    std::optional<qint64> at;
};

class AutoFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = UiTest::shownWindow(400, 200);
        // Focus events depend on the window being active. The tests rely on the field losing the
        // focus, so this comes before any setFocus.
        QApplication::setActiveWindow(window.get());
        // The place the focus goes when a test leaves the field. The window owns it, as it does
        // the fields.
        other = new QLineEdit(window.get());
        other->setObjectName(QStringLiteral("other"));
        other->move(0, 150);
        other->show();
    }
    // The fields go with the window and commit what is left as they go: before the list dies.
    void TearDown() override { window.reset(); }

    // Builds a field on the fixture's clock and list. Clock and inputAt are overwritten whatever
    // the caller passes; the other options go through as given. The window owns the result until a
    // test deletes it.
    AutoField* make(const QString& value, AutoFieldOptions options = {})
    {
        options.clock = [this] { return clock; };
        // The time is set just while commit runs, so the save callback, called from inside it, can
        // copy it into the list. The reset keeps a later save without a typing time from
        // inheriting an old one.
        options.inputAt = [this](qint64 at, const std::function<void()>& commit) {
            inputTime = at;
            commit();
            inputTime.reset();
        };
        auto* field = new AutoField(value, [this](const QString& text) { saved.push_back({text, inputTime}); }, options,
                                    window.get());
        field->resize(300, 60);
        field->show();
        return field;
    }

    // Gives null for a field with several lines, whose editor is a QPlainTextEdit.
    QLineEdit* lineOf(AutoField* field) { return qobject_cast<QLineEdit*>(field->editor()); }

    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
    qint64 clock = 1'000'000;
    std::optional<qint64> inputTime;
    std::vector<Saved> saved;
};

} // namespace

// The keys fall at 1'000'000 and 1'000'400 and the timer fires at 1'001'100. The save must carry
// 1'000'400, the time of the last key, and not that of the save.
TEST_F(AutoFieldTest, SavesSevenHundredMillisecondsAfterTheLastKeystrokeWithTheTypingTime)
{
    AutoField* field = make(QStringLiteral("12"));
    QLineEdit* line = lineOf(field);
    line->setFocus();
    EXPECT_EQ(field->saveTimer().interval(), 700);

    QTest::keyClick(line, Qt::Key_3);
    clock += 400;
    QTest::keyClick(line, Qt::Key_4); // restarts the timer and notes the new time
    const qint64 lastKeystroke = clock;
    clock += 700;
    // The timer runs on real time and not on the test's clock, so 700 ms added there leave the
    // text changed but unsaved until elapse.
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(field->isChanged());
    elapse(field->saveTimer());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].text, QStringLiteral("1234"));
    EXPECT_EQ(saved[0].at, lastKeystroke);
    EXPECT_EQ(field->committed(), QStringLiteral("1234"));

    // Typing back to the committed text saves nothing.
    QTest::keyClick(line, Qt::Key_5);
    // The text is "1234" again, as committed. The timer is still running, which elapse insists on,
    // so this shows that its time-out compares the texts before saving.
    QTest::keyClick(line, Qt::Key_Backspace);
    elapse(field->saveTimer());
    EXPECT_EQ(saved.size(), 1u);
}

TEST_F(AutoFieldTest, SavesOnFocusLossAndOnSubmitAndShowsTheCommittedText)
{
    // The transform is applied on committing and not while typing: "a" plus "bc " is trimmed and
    // put in capitals as "ABC", both in the save and in the field.
    AutoField* field = make(QStringLiteral("a"), {.transform = [](const QString& t) { return t.trimmed().toUpper(); }});
    QLineEdit* line = lineOf(field);
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("bc "));
    const qint64 typed = clock;
    // Puts 50 ms between typing and leaving, so the check on the time can tell the two apart.
    clock += 50;
    other->setFocus(); // the user moves on before the timer ends
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].text, QStringLiteral("ABC"));
    EXPECT_EQ(saved[0].at, typed);
    EXPECT_EQ(line->text(), QStringLiteral("ABC"));
    // A timer left running after the save on focus loss could commit a second time.
    EXPECT_FALSE(field->saveTimer().isActive());

    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("d"));
    // Return commits with the focus still in the field and the timer not yet fired: "ABC" plus "d"
    // gives "ABCD".
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].text, QStringLiteral("ABCD"));
}

TEST_F(AutoFieldTest, CommitsWhenTheFieldGoesAway)
{
    AutoField* field = make(QString());
    lineOf(field)->setFocus();
    QTest::keyClicks(lineOf(field), QStringLiteral("late"));
    // The save happens during destruction, so whatever the callback uses must outlive the field.
    // Deleting a child also takes it off its parent's list, so TearDown does not delete it again.
    delete field;
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].text, QStringLiteral("late"));
}

TEST_F(AutoFieldTest, OutsideValuesWaitForTheUserToFinish)
{
    AutoField* field = make(QStringLiteral("old"));
    QLineEdit* line = lineOf(field);

    // Neither changed nor focused: the new value shows at once.
    field->setValue(QStringLiteral("server"));
    EXPECT_EQ(line->text(), QStringLiteral("server"));

    // Focused without typing: nothing of the person's to keep, so it shows at once.
    line->setFocus();
    field->setValue(QStringLiteral("newer"));
    EXPECT_EQ(line->text(), QStringLiteral("newer"));
    EXPECT_FALSE(field->changedElsewhere());
    other->setFocus();
    EXPECT_EQ(line->text(), QStringLiteral("newer"));
    // Values taken over from outside count as committed, so leaving the field finds no difference
    // to save.
    EXPECT_TRUE(saved.empty());

    // Typing in progress wins over a value that arrives meanwhile.
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("!"));
    // The field holds "newer!" against a committed "newer", so this value is kept off the screen,
    // and the save on leaving puts the typed text in its place.
    field->setValue(QStringLiteral("remote"));
    EXPECT_EQ(line->text(), QStringLiteral("newer!"));
    other->setFocus();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].text, QStringLiteral("newer!"));
    EXPECT_EQ(line->text(), QStringLiteral("newer!"));
}

// Another device writes the field the person is typing in: their text stays on screen, the
// field names the other device's latest value, and leaving saves the text as a later write (stamped
// then, not at the typing), also when it was typed back to what was saved before; Esc takes the
// other value instead.
TEST_F(AutoFieldTest, AnotherDevicesValueOverTheTypingIsToldAndTheTextIsSavedOnLeaving)
{
    struct Case {
        const char* name;
        std::function<void(AutoField*, QLineEdit*)> before; // what the person does before the value comes
        std::function<void(AutoField*, QLineEdit*)> after;  // and after it, before leaving
        QStringList saves;                                   // what reaches the store, in order
        QString shown;                                       // in the field once left
    } cases[] = {
        {"typing goes on", [](AutoField*, QLineEdit* l) { QTest::keyClicks(l, "!"); }, {}, {"old!"}, "old!"},
        {"saved at the pause, then left untouched",
         [this](AutoField* f, QLineEdit* l) {
             // Two saves of "old!" are expected: one at the pause and one on leaving. The second
             // repeats the text because "theirs" reached the store in between and would otherwise
             // stand.
             QTest::keyClicks(l, "!");
             elapse(f->saveTimer());
             f->setValue(QStringLiteral("old!")); // the store's answer to the save
         },
         {}, {"old!", "old!"}, "old!"},
        {"typed back to the saved value",
         [](AutoField*, QLineEdit* l) {
             // The text equals "old" again, yet the field counts as typed in: once "theirs" has
             // come, leaving writes "old" over it.
             QTest::keyClicks(l, "!");
             QTest::keyClick(l, Qt::Key_Backspace);
         },
         {}, {"old"}, "old"},
        {"the pause while told saves nothing yet",
         [](AutoField*, QLineEdit* l) { QTest::keyClicks(l, "!"); },
         [this](AutoField* f, QLineEdit* l) {
             QTest::keyClicks(l, "?");
             // The timer still runs and fires while another device's value is waiting, but its
             // time-out must hold the save back. Leaving then saves "old!?" once.
             elapse(f->saveTimer());
             EXPECT_TRUE(saved.empty()) << "held until the person leaves";
         },
         {"old!?"}, "old!?"},
        {"Esc takes the other value",
         [](AutoField*, QLineEdit* l) { QTest::keyClicks(l, "!"); },
         [](AutoField*, QLineEdit* l) { QTest::keyClick(l, Qt::Key_Escape); }, {}, "theirs"},
        {"the link takes it too",
         [](AutoField*, QLineEdit* l) { QTest::keyClicks(l, "!"); },
         [](AutoField* f, QLineEdit*) { Q_EMIT f->helperLabel()->linkActivated(QStringLiteral("take")); }, {}, "theirs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saved.clear();
        AutoField* field = make(QStringLiteral("old"));
        QLineEdit* line = lineOf(field);
        line->setFocus();
        // Puts the cursor behind "old", so that the typed characters land at the end.
        QTest::keyClick(line, Qt::Key_End);
        c.before(field, line);
        const QString typed = line->text();
        // Two values in a row show that the later one replaces the earlier in what the field
        // reports.
        field->setValue(QStringLiteral("first"));
        field->setValue(QStringLiteral("theirs"));
        EXPECT_EQ(line->text(), typed) << "the text stays";
        EXPECT_EQ(field->changedElsewhere(), QStringLiteral("theirs"));
        EXPECT_TRUE(field->helperLabel()->isVisibleTo(window.get()));
        EXPECT_TRUE(field->helperLabel()->text().contains(QStringLiteral("“theirs”"))) << "the latest value";
        EXPECT_FALSE(field->helperLabel()->text().contains(QStringLiteral("first")));
        // Parts the saves made before the outside value from those on leaving; the ones on leaving
        // must carry no typing time.
        const std::size_t savedBefore = saved.size();
        // Several cases leave this step empty, and calling an empty std::function throws.
        if (c.after) c.after(field, line);
        other->setFocus();
        QStringList texts;
        for (const Saved& s : saved) texts << s.text;
        EXPECT_EQ(texts, c.saves) << "saved before the value came: " << savedBefore;
        // The other device may have written after the last keystroke: leaving is the later write.
        if (saved.size() > savedBefore) EXPECT_FALSE(saved.back().at) << "stamped at the typing, not on leaving";
        EXPECT_EQ(line->text(), c.shown);
        EXPECT_FALSE(field->changedElsewhere());
        EXPECT_FALSE(field->helperLabel()->isVisibleTo(window.get()));
        // Deleting commits what is left, so it comes after the checks. It also leaves the next
        // case with a single field writing to the list.
        delete field;
    }

    // The store's own form of what the field saved ("12,5" kept as 12.50) is no other device's.
    saved.clear();
    AutoField* amount = make(QString());
    lineOf(amount)->setFocus();
    QTest::keyClicks(lineOf(amount), QStringLiteral("12,5"));
    elapse(amount->saveTimer());
    // This is the first value to arrive after the save, so it is taken as the answer to "12,5" and
    // shown. In the table's second case the store had already answered with "old!", and the next
    // value counted as another device's.
    amount->setValue(QStringLiteral("12.50"));
    EXPECT_FALSE(amount->changedElsewhere());
    EXPECT_EQ(lineOf(amount)->text(), QStringLiteral("12.50"));
    other->setFocus();
    EXPECT_EQ(saved.size(), 1u) << "nothing saved again";

    // A value that is what the person typed is no news.
    saved.clear();
    AutoField* field = make(QStringLiteral("old"));
    lineOf(field)->setFocus();
    QTest::keyClicks(lineOf(field), QStringLiteral("er"));
    // "old" plus "er" is the very value that arrives, so the typed text stops being a change and
    // leaving has nothing to save.
    field->setValue(QStringLiteral("older"));
    EXPECT_FALSE(field->changedElsewhere());
    other->setFocus();
    EXPECT_TRUE(saved.empty()) << "the store holds it already";
}

TEST_F(AutoFieldTest, MultiLineFieldAndInputFilter)
{
    AutoField* notes = make(QString(), {.lines = 4});
    auto* multi = qobject_cast<QPlainTextEdit*>(notes->editor());
    ASSERT_NE(multi, nullptr);
    // Asks for at least two lines of height although four were requested, so the test does not
    // depend on the exact size.
    EXPECT_GE(multi->minimumHeight(), 2 * multi->fontMetrics().lineSpacing());
    multi->setFocus();
    QTest::keyClicks(multi, QStringLiteral("line"));
    elapse(notes->saveTimer());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].text, QStringLiteral("line"));

    // The keys arrive one at a time and the filter drops whatever is not a digit: "1a2-3" leaves
    // "123".
    AutoField* digits = make(QString(), {.inputFilter = [](const QString& t) {
        QString out;
        for (QChar c : t)
            if (c.isDigit()) out += c;
        return out;
    }});
    lineOf(digits)->setFocus();
    QTest::keyClicks(lineOf(digits), QStringLiteral("1a2-3"));
    EXPECT_EQ(lineOf(digits)->text(), QStringLiteral("123"));
}

// Blank sources get a fixed text and others are trimmed. In these cases a source starting with a
// capital stays as it is and one in small letters gets "From " in front, except "linked to leg 2".
// "fromage" shows that merely beginning with the letters "from" does not count as having the word.
TEST(LinkedLook, SourceTextTable)
{
    struct Case { const char* source; const char* shown; };
    const Case cases[] = {
        {"", "Filled in automatically"},
        {"   ", "Filled in automatically"},
        {"technical log", "From technical log"},
        {"  From the duty  ", "From the duty"},
        {"FROM duty", "FROM duty"},
        {"Nearest base", "Nearest base"},
        {"linked to leg 2", "linked to leg 2"},
        {"Linkedin", "Linkedin"},
        {"fromage", "From fromage"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkedLook::sourceText(QString::fromUtf8(c.source)), QString::fromUtf8(c.shown)) << c.source;
}

TEST(LinkedLook, HelperAndMarksOfAutomaticAndTypedValues)
{
    // "Typed in" needs a false first and a true second argument. It is joined to the helper text
    // with a dot, and stands without one when that text is empty.
    EXPECT_EQ(LinkedLook::helper(true, true, QStringLiteral("kg")), QStringLiteral("kg"));
    EXPECT_EQ(LinkedLook::helper(false, true, {}), QStringLiteral("Typed in"));
    EXPECT_EQ(LinkedLook::helper(false, true, QStringLiteral("kg")), QStringLiteral("Typed in · kg"));
    EXPECT_EQ(LinkedLook::helper(false, false, QStringLiteral("kg")), QStringLiteral("kg"));

    auto window = UiTest::shownWindow();
    bool relinked = false;
    auto* automatic = new AutoField(QStringLiteral("320"), nullptr,
                                    {.helperText = QStringLiteral("Fuel on board"), .automatic = true,
                                     .automaticSource = QStringLiteral("technical log"), .relink = [&] { relinked = true; }},
                                    window.get());
    QWidget* bolt = automatic->findChild<QWidget*>(QStringLiteral("linked-bolt"));
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(RichTooltip::of(bolt)->text(), QStringLiteral("From technical log"));
    // The bolt and the relink button exclude each other: an automatic value has the bolt, a typed
    // one the button.
    EXPECT_EQ(automatic->findChild<QToolButton*>(QStringLiteral("linked-relink")), nullptr);
    EXPECT_EQ(automatic->helperLabel()->text(), QStringLiteral("Fuel on board"));

    automatic->setAutomatic(false);
    auto* relink = automatic->findChild<QToolButton*>(QStringLiteral("linked-relink"));
    ASSERT_NE(relink, nullptr);
    EXPECT_EQ(relink->toolTip(), QStringLiteral("Back to automatic value"));
    EXPECT_EQ(automatic->helperLabel()->text(), QStringLiteral("Typed in · Fuel on board"));
    relink->click();
    EXPECT_TRUE(relinked);
    // A widget released with deleteLater stays a child until the event loop runs, so the bolts are
    // counted after a pump. The click brought none back: the callback given here just sets a flag
    // and does not make the value automatic again.
    pump();
    EXPECT_EQ(automatic->findChildren<QWidget*>(QStringLiteral("linked-bolt")).size(), 0);
}
