#include "ui/widgets/page_stack.h"

#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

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
        if (page && stack->indexOf(page) > 0) return page == stack->top() && stack->pop();
    }
    return false;
}

PageScaffold::PageScaffold(const QString& title, QWidget* body, QWidget* parent)
    : QWidget(parent), bar_(new QWidget(this)), back_(new QToolButton(bar_)), title_(new QLabel(title, bar_)),
      actions_(new QHBoxLayout), body_(body)
{
    setObjectName(QStringLiteral("page"));
    setWindowTitle(title);
    bar_->setObjectName(QStringLiteral("title-bar"));
    bar_->setAttribute(Qt::WA_StyledBackground);
    bar_->setFixedHeight(56);
    back_->setObjectName(QStringLiteral("page-back"));
    back_->setIcon(materialIcon(QStringLiteral("arrow_back")));
    back_->setIconSize(QSize(24, 24));
    back_->setToolTip(QStringLiteral("Back"));
    back_->hide();
    title_->setObjectName(QStringLiteral("page-title"));
    title_->setProperty("textStyle", QStringLiteral("titleLarge"));
    auto* barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(4, 0, 8, 0);
    barLayout->setSpacing(4);
    barLayout->addWidget(back_);
    barLayout->addSpacing(8);
    barLayout->addWidget(title_, 1);
    actions_->setSpacing(4);
    barLayout->addLayout(actions_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar_);
    body_->setParent(this);
    layout->addWidget(body_, 1);
    connect(back_, &QToolButton::clicked, this, [this] { popPage(this); });
}

void PageScaffold::setTitle(const QString& title)
{
    title_->setText(title);
    // What the window's title names while the page is in front.
    setWindowTitle(title);
}

void PageScaffold::addAction(QWidget* action)
{
    action->setParent(bar_);
    actions_->addWidget(action);
}

bool onPushedPage(const QWidget* widget)
{
    // The stack holds the page, which may hold the widget inside a wrapper of its own.
    for (const PageStack* stack = PageStack::of(widget); stack; stack = PageStack::of(stack->parentWidget()))
        if (stack->indexOf(stack->pageOf(widget)) > 0) return true;
    return false;
}

void PageScaffold::showEvent(QShowEvent* event)
{
    // Only a page above the root of its stack can go back.
    back_->setVisible(onPushedPage(this));
    QWidget::showEvent(event);
}

PageBackButton::PageBackButton(QWidget* row) : QToolButton(row)
{
    setObjectName(QStringLiteral("page-back"));
    setIcon(materialIcon(QStringLiteral("arrow_back")));
    setIconSize(QSize(24, 24));
    setToolTip(QStringLiteral("Back"));
    setAccessibleName(QStringLiteral("Back"));
    // Built into a row already on screen (a page rebuilding itself), it decides at once.
    setVisible(row->isVisible() && onPushedPage(this));
    row->installEventFilter(this);
    connect(this, &QToolButton::clicked, this, [this] { popPage(this); });
}

bool PageBackButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Show) setVisible(onPushedPage(this));
    return QToolButton::eventFilter(watched, event);
}
