#pragma once

// Pages "pushed as a new page": one stack per window; the root page stays at the bottom, pushed
// pages cover it and are released when popped. A pushed page is left by its back button, Esc,
// the back keys (Alt+Left, the keyboard's Back key) and the mouse's back button: the stack takes
// those that nothing inside the page used.

#include <QStackedWidget>

class PageStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget* parent = nullptr);

    // The stack a widget lives in (walking up), or nullptr.
    static PageStack* of(const QWidget* widget);
    // The page of this stack that holds widget (the widget itself or an ancestor), or nullptr.
    QWidget* pageOf(const QWidget* widget) const;

    void setRoot(QWidget* root);
    void push(QWidget* page);
    // Pops the top page (never the root); false when only the root is left.
    bool pop();
    // Pops every pushed page.
    void popToRoot();
    int depth() const { return count(); }
    bool canPop() const { return count() > 1; }
    QWidget* top() const { return currentWidget(); }

Q_SIGNALS:
    void pagesChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// Pushes page onto the stack of from's window; false (and the page released) when there is none.
bool pushPage(const QWidget* from, QWidget* page);
// Pops the page holding from when it is the top page of its stack.
bool popPage(const QWidget* from);

// True when the widget lies on a page above the root of its stack (or of a stack around it).
bool onPushedPage(const QWidget* widget);
