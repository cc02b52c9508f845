/*
 * Keeps pages in a stacked widget, with index 0 as the root and the highest index as the page on
 * show. Push and pop work at that upper end and emit pagesChanged; the key and mouse handlers go
 * through pop and hand the event on when it removes nothing. The free functions find the stack by
 * walking up the parents from a widget.
 */
#include "ui/widgets/page_stack.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

PageStack::PageStack(QWidget* parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("page-stack"));
}

PageStack* PageStack::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* stack = qobject_cast<PageStack*>(const_cast<QWidget*>(w))) return stack;
    return nullptr;
}

QWidget* PageStack::pageOf(const QWidget* widget) const
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->parentWidget() == this && indexOf(const_cast<QWidget*>(w)) >= 0) return const_cast<QWidget*>(w);
    return nullptr;
}

void PageStack::setRoot(QWidget* root)
{
    while (count() > 0) {
        QWidget* w = widget(count() - 1);
        removeWidget(w);
        // A removed page is still a child of the stack until deleteLater takes effect, so it is
        // hidden to keep it from showing meanwhile.
        w->hide();
        w->deleteLater();
    }
    addWidget(root);
    setCurrentWidget(root);
    Q_EMIT pagesChanged();
}

void PageStack::push(QWidget* page)
{
    addWidget(page);
    setCurrentWidget(page);
    // The keys that leave the page reach the stack through the page; Tab goes on from there.
    if (page->focusPolicy() == Qt::NoFocus) page->setFocusPolicy(Qt::ClickFocus);
    page->setFocus(Qt::OtherFocusReason);
    Q_EMIT pagesChanged();
}

bool PageStack::pop()
{
    if (count() <= 1) return false;
    QWidget* page = widget(count() - 1);
    removeWidget(page);
    page->deleteLater();
    // With three pages, index 2 is removed and count() falls to 2, so index 1 comes on show.
    setCurrentIndex(count() - 1);
    Q_EMIT pagesChanged();
    return true;
}

void PageStack::keyPressEvent(QKeyEvent* event)
{
    const bool back = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back || event->matches(QKeySequence::Back);
    if (back && pop()) return event->accept();
    QStackedWidget::keyPressEvent(event);
}

void PageStack::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton && pop()) return event->accept();
    QStackedWidget::mousePressEvent(event);
}

void PageStack::popToRoot()
{
    while (pop()) {
    }
}

bool pushPage(const QWidget* from, QWidget* page)
{
    PageStack* stack = PageStack::of(from);
    // A widget beside the stack in the same window has no stack among its parents; it finds one by
    // the object name set in the constructor.
    if (!stack && from) stack = from->window()->findChild<PageStack*>(QStringLiteral("page-stack"));
    if (!stack) {
        delete page;
        return false;
    }
    stack->push(page);
    return true;
}

bool popPage(const QWidget* from)
{
    // The innermost stack in which from lies on a pushed page; the page must be on top.
    for (PageStack* stack = PageStack::of(from); stack; stack = PageStack::of(stack->parentWidget())) {
        QWidget* page = stack->pageOf(from);
        // Index 0 is the root: a widget there sends the loop on to a stack around this one.
        if (page && stack->indexOf(page) > 0) return page == stack->top() && stack->pop();
    }
    return false;
}

bool onPushedPage(const QWidget* widget)
{
    // The stack holds the page, which may hold the widget inside a wrapper of its own.
    for (const PageStack* stack = PageStack::of(widget); stack; stack = PageStack::of(stack->parentWidget()))
        if (stack->indexOf(stack->pageOf(widget)) > 0) return true;
    return false;
}
