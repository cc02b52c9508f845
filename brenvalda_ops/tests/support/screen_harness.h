#pragma once

// A screen as a person meets it in a test: shown in a window of its own on a page stack (as the
// shell gives it), its controls found by object name, clicked and typed into with input events,
// and waits that end in a bounded time. A control that is missing fails the test where it is
// asked for; nothing here hangs the run or takes the whole test program down.
//
//   struct MyScreenTest : MyStoreFixture, UiTest::ScreenHarness {};
//   show(new MyScreen(&repo));
//   click("my-save");
//   EXPECT_EQ(text("my-title"), "Saved");
//   ASSERT_TRUE(waitForText("my-status", "Sent"));

#include "services/section_memory.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/zoom_pan_view.h"
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <source_location>
#include <vector>

namespace UiTest {

// The shown top-level widget (a dialog, a sheet) of that name and type, or nullptr.
template <typename T = QWidget>
T* shownTop(const QString& name)
{
    pump();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            if (auto* t = qobject_cast<T*>(w)) return t;
    return nullptr;
}

// Whether the widget still exists: one held across a wait may have been built anew since it was
// found, and is then a test failure instead of a crash of the whole test program.
inline bool alive(const QWidget* widget) { return QApplication::allWidgets().contains(const_cast<QWidget*>(widget)); }

// A press and release of the left button in the middle of the widget, then what it queued. A
// control that is missing fails the test at the line that asked for the click.
inline void clickOn(QWidget* widget, std::source_location asked = std::source_location::current())
{
    if (!widget) {
        ADD_FAILURE_AT(asked.file_name(), asked.line()) << "nothing to click";
        return;
    }
    if (!alive(widget)) {
        ADD_FAILURE_AT(asked.file_name(), asked.line()) << "the control to click was deleted since it was found";
        return;
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    pump();
}

// Gives the editor the keyboard focus as a click into it does: keys reach the active window
// only, so its window is made the active one first where it is not (after a dialog, say).
// False when the editor went meanwhile.
[[nodiscard]] inline bool focusForTyping(QWidget* editor)
{
    editor->setFocus();
    if (editor->hasFocus()) return true;
    const QPointer<QWidget> alive(editor);
    editor->activateWindow();
    (void)waitUntil([&] { return !alive || alive->window()->isActiveWindow(); }, 2000);
    if (alive) alive->setFocus();
    return alive;
}

// Replaces what the line or text box holds by typing, and stays in it: in a dialog, Enter would
// press its default button.
inline void typeKeys(QWidget* editor, const QString& text)
{
    ASSERT_NE(editor, nullptr) << "nothing to type into";
    ASSERT_TRUE(focusForTyping(editor)) << "the field went as its window was made the active one";
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) plain->selectAll();
    else if (auto* rich = qobject_cast<QTextEdit*>(editor)) rich->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            QTest::keyClick(editor, char(c.unicode()));
        } else {
            // A key the test keyboard has no code for ("€", "ü") arrives as its text alone.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &press);
            QApplication::sendEvent(editor, &release);
        }
    }
    pump();
}

// Replaces what the field, line or text box holds by typing, then leaves it as a person does:
// a field commits, a line takes Enter.
inline void typeInto(QWidget* widget, const QString& text)
{
    ASSERT_NE(widget, nullptr) << "nothing to type into";
    auto* field = qobject_cast<AutoField*>(widget);
    QWidget* editor = field ? field->editor() : widget;
    ASSERT_NE(editor, nullptr);
    const QPointer<QWidget> typed(editor);
    const std::string name = widget->objectName().toStdString();
    typeKeys(editor, text);
    // A page that builds the field anew while it is typed into takes the typing away.
    ASSERT_TRUE(typed) << "the field " << name << " was replaced while typed into";
    if (field) field->commit();
    else if (qobject_cast<QLineEdit*>(editor)) QTest::keyClick(editor, Qt::Key_Return);
    pump();
}

// Types into the field's line as a person at a keyboard does: select all, erase, the text, then
// Enter to leave it.
inline void typeIntoField(AutoField* field, const QString& text, const QString& what = {})
{
    ASSERT_NE(field, nullptr) << "no field " << what.toStdString();
    auto* edit = qobject_cast<QLineEdit*>(field->editor());
    ASSERT_NE(edit, nullptr) << "no line in " << what.toStdString();
    ASSERT_TRUE(focusForTyping(edit)) << "the field " << what.toStdString() << " went as its window was made the active one";
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    pump();
}

// The text a person reads on the widget: a label's, a button's, a line's or a text box's.
inline QString shownText(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (auto* line = qobject_cast<const QLineEdit*>(widget)) return line->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(widget)) return rich->toPlainText();
    if (auto* field = qobject_cast<const AutoField*>(widget)) return field->committed();
    return {};
}

// The widget of that name under the root (a dialog, a card), after what is queued has run; a test
// failure when there is none.
template <typename T = QWidget>
T* findIn(const QWidget* root, const QString& name)
{
    pump();
    T* found = root ? root->findChild<T*>(name) : nullptr;
    EXPECT_NE(found, nullptr) << "no " << name.toStdString() << " in " << (root ? root->objectName().toStdString() : "nothing");
    return found;
}
inline void clickIn(QWidget* root, const QString& name) { clickOn(findIn<QWidget>(root, name)); }

// The first shown widget of that name under the root, after what is queued has run, or nullptr:
// a copy on a covered page, in a closed sheet or a hidden panel is passed over.
template <typename T = QWidget>
T* shownIn(const QWidget* root, const QString& name)
{
    pump();
    if (root)
        for (T* w : root->findChildren<T*>(name))
            if (w->isVisible()) return w;
    return nullptr;
}
// Presses the shown control of that name under the root, for names that hidden copies share (the
// pages of a tab row, a closed panel); a test failure at the asking line when none is shown.
inline void clickShown(const QWidget* root, const QString& name, std::source_location asked = std::source_location::current())
{
    QWidget* shown = shownIn<QWidget>(root, name);
    if (!shown) {
        ADD_FAILURE_AT(asked.file_name(), asked.line())
            << "no " << name.toStdString() << " shown in "
            << (!root ? "nothing" : root->objectName().isEmpty() ? root->metaObject()->className() : root->objectName().toStdString());
        return;
    }
    clickOn(shown, asked);
}

// The open dialog of that name over the window; a test failure when there is none.
inline QDialog* openDialog(const QWidget* window, const QString& name)
{
    pump();
    for (QDialog* d : window->findChildren<QDialog*>(name))
        if (d->isVisible()) return d;
    ADD_FAILURE() << "no open dialog " << name.toStdString();
    return nullptr;
}

// The widget alone in a shown window of its own that the caller keeps, for a test with several
// windows side by side.
inline std::unique_ptr<QWidget> windowWith(QWidget* widget, int width = 900, int height = 900)
{
    auto window = shownWindow(width, height);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    pump();
    return window;
}

// The shown window (a dialog, a sheet) of that name once it has opened, as it may from a queued
// call; a test failure when none came in time.
template <typename T = QDialog>
T* waitForShown(const QString& name, int maxMillis = 5000)
{
    T* found = nullptr;
    const bool came = waitUntil([&] { return (found = shownTop<T>(name)) != nullptr; }, maxMillis);
    EXPECT_TRUE(came) << "no " << name.toStdString() << " opened";
    return found;
}
// Presses the button of that name in the dialog of that name, once the dialog has opened.
inline void clickInShown(const QString& dialog, const QString& button, int maxMillis = 5000)
{
    QDialog* shown = waitForShown<QDialog>(dialog, maxMillis);
    ASSERT_NE(shown, nullptr);
    clickIn(shown, button);
}

// One screen in a window on a page stack. Derive a fixture from it (beside the store fixture),
// or hold one as a member.
class ScreenHarness {
public:
    // Shows the screen as the root page of a new window of that size (the window before goes).
    template <typename T>
    T* show(T* screen, int width = 1000, int height = 900)
    {
        window = shownWindow(width, height);
        SectionMemory::install(window.get(), &sections);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        stack = new PageStack;
        stack->setRoot(screen);
        layout->addWidget(stack);
        pump();
        return screen;
    }

    // The page on top of the stack: the screen, or what it opened over itself.
    QWidget* page() const { return stack ? stack->top() : window.get(); }
    // Where names are looked up: a dialog over the screen, or a window the test shows itself (the
    // whole application), while one is set; else the whole window where asked for (a sheet rises
    // over the page, not in it); else the top page.
    QWidget* root() const { return scope ? scope.data() : lookInWindow ? window.get() : page(); }
    void lookIn(QWidget* dialogOrWindow) { scope = dialogOrWindow; }
    bool lookInWindow = false;

    // The widget of that name on the top page (or under the given root), after what is queued
    // has run; a test failure when there is none.
    template <typename T = QWidget>
    T* find(const QString& name, const QWidget* in = nullptr) const
    {
        T* found = maybe<T>(name, in);
        EXPECT_NE(found, nullptr) << "no " << name.toStdString() << (in || scope ? " in the dialog" : " on the page");
        return found;
    }
    // The same without the failure, for what may or may not be there. What a zoom view shows
    // counts as on the page, though it lives in the view's scene, outside the page's children.
    template <typename T = QWidget>
    T* maybe(const QString& name, const QWidget* in = nullptr) const
    {
        pump();
        if (!in) in = root();
        if (!in) return nullptr;
        if (T* found = in->findChild<T*>(name)) return found;
        for (const ZoomPanView* view : in->findChildren<ZoomPanView*>()) {
            QWidget* drawn = view->child();
            if (!drawn) continue;
            if (auto* t = qobject_cast<T*>(drawn); t && drawn->objectName() == name) return t;
            if (T* found = drawn->findChild<T*>(name)) return found;
        }
        return nullptr;
    }
    bool has(const QString& name) const { return maybe<QWidget>(name) != nullptr; }
    // The shown one of that name, or nullptr, for a name that hidden copies share.
    template <typename T = QWidget>
    T* shown(const QString& name, const QWidget* in = nullptr) const
    {
        return shownIn<T>(in ? in : root(), name);
    }
    // The open dialog over the screen's window, of that name or any, or nullptr.
    template <typename T = QDialog>
    T* dialog(const QString& name = {}) const
    {
        pump();
        if (window)
            for (T* d : window->findChildren<T*>(name))
                if (d->isVisible()) return d;
        return nullptr;
    }

    template <typename T = QWidget>
    static T* findIn(const QWidget* root, const QString& name) { return UiTest::findIn<T>(root, name); }
    static void clickIn(QWidget* root, const QString& name) { UiTest::clickIn(root, name); }

    void click(const QString& name, const QWidget* in = nullptr) { clickOn(find<QWidget>(name, in)); }
    void clickShown(const QString& name, const QWidget* in = nullptr, std::source_location asked = std::source_location::current()) const
    {
        UiTest::clickShown(in ? in : root(), name, asked);
    }
    static void click(QWidget* widget, std::source_location asked = std::source_location::current()) { clickOn(widget, asked); }
    void type(const QString& name, const QString& text, const QWidget* in = nullptr) { typeInto(find<QWidget>(name, in), text); }
    static void type(QWidget* widget, const QString& text) { typeInto(widget, text); }
    // Types without leaving the line.
    void fill(const QString& name, const QString& text, const QWidget* in = nullptr) { typeKeys(find<QWidget>(name, in), text); }
    QString text(const QString& name, const QWidget* in = nullptr) const
    {
        const QWidget* w = find<QWidget>(name, in);
        return w ? shownText(w) : QString();
    }
    // The message bar's text over the page, empty when it shows none.
    QString message() const
    {
        MessageBar* bar = stack ? MessageBar::of(stack) : nullptr;
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    bool messageIsError() const
    {
        MessageBar* bar = stack ? MessageBar::of(stack) : nullptr;
        return bar && bar->isVisible() && bar->isError();
    }

    // Bounded waits by processing events: false when the state did not come in time.
    [[nodiscard]] static bool waitFor(const std::function<bool()>& condition, int maxMillis = 5000)
    {
        return waitUntil(condition, maxMillis);
    }
    [[nodiscard]] bool waitForText(const QString& name, const QString& expected, int maxMillis = 5000) const
    {
        return waitUntil(
            [&] {
                const QWidget* w = maybe<QWidget>(name);
                return w && shownText(w) == expected;
            },
            maxMillis);
    }

    // The harness is one program: a section opened stays open across its screens, and no further.
    SectionMemory sections;
    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;
    QPointer<QWidget> scope;
};

// A page stack with the screen as its root, in a new window that the list keeps to the end of
// the test (a test may hold several, one a device).
inline PageStack* shownStack(std::vector<std::unique_ptr<QWidget>>& windows, QWidget* root, int width = 900, int height = 1200)
{
    windows.push_back(shownWindow(width, height));
    auto* stack = new PageStack(windows.back().get());
    stack->resize(width, height);
    stack->setRoot(root);
    stack->show();
    pump();
    return stack;
}

// The widget of that name on the stack's top page, after what is queued has run, or nullptr.
template <typename T = QWidget>
T* onTop(PageStack* stack, const QString& name)
{
    pump();
    return stack->top()->findChild<T*>(name);
}

} // namespace UiTest
