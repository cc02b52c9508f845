/*
 * Lays out a page as a bar 56 high above a body that takes the remaining height. The bar holds a
 * back arrow, the title and, after it, a row of actions that addAction fills in the order of its
 * calls. The arrow starts hidden, and each show of the page decides again whether it appears; a
 * click on it pops the page.
 */
#include "ui/widgets/page_scaffold.h"

#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Wraps a finished body in a factory that ignores its parent argument; the other constructor then
// reparents the body.
PageScaffold::PageScaffold(const QString& title, QWidget* body, QWidget* parent)
    : PageScaffold(title, [body](QWidget*) { return body; }, parent)
{
}

PageScaffold::PageScaffold(const QString& title, const std::function<QWidget*(QWidget* parent)>& makeBody, QWidget* parent)
    : QWidget(parent), bar_(new QWidget(this)), back_(new QToolButton(bar_)), title_(new QLabel(title, bar_)),
      actions_(new QHBoxLayout), body_(nullptr)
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
    // makeBody must not return null, since its result is used at once. The bar is already laid out
    // by then.
    body_ = makeBody(this);
    if (body_->parentWidget() != this) body_->setParent(this);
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

void PageScaffold::showEvent(QShowEvent* event)
{
    // Only a page above the root of its stack can go back.
    back_->setVisible(onPushedPage(this));
    QWidget::showEvent(event);
}
