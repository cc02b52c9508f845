/*
 * Shows a text popup for one widget by watching its events through an event filter and driving
 * three single-shot timers. Entering the target starts the show timer, a press swaps it for the
 * long-press timer, and both end in showNow, which builds or reuses the popup, places it and
 * starts the hide timer. hideNow stops all three, so a pending show does not outlast the pointer's
 * visit. The controller is a child of its target and is found again by object name, while its
 * popups are parentless windows that it deletes itself.
 */
#include "ui/widgets/rich_tooltip.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QWidget>

RichTooltip::RichTooltip(QWidget* target, const QString& text, TooltipOptions options)
    : QObject(target), target_(target), text_(text), options_(options)
{
    setObjectName(QStringLiteral("rich-tooltip-controller"));
    for (QTimer* t : {&showTimer_, &hideTimer_, &pressTimer_}) t->setSingleShot(true);
    showTimer_.setInterval(options.showAfter);
    hideTimer_.setInterval(options.showFor);
    pressTimer_.setInterval(options.longPressAfter);
    connect(&showTimer_, &QTimer::timeout, this, &RichTooltip::showNow);
    connect(&pressTimer_, &QTimer::timeout, this, &RichTooltip::showNow);
    connect(&hideTimer_, &QTimer::timeout, this, &RichTooltip::hideNow);
    target->installEventFilter(this);
}

RichTooltip::~RichTooltip()
{
    // Neither window has a parent to delete it. A label inside the frame dies with the frame,
    // which clears popup_, so the second delete then gets null.
    delete frame_.data();
    delete popup_.data();
}

RichTooltip* RichTooltip::attach(QWidget* target, const QString& text, TooltipOptions options)
{
    if (!target) return nullptr;
    // The old controller goes first: of() returns a single match by name, so two on one target
    // could not be told apart.
    delete of(target);
    target->setToolTip(QString()); // the plain tooltip would double it
    return new RichTooltip(target, text, options);
}

RichTooltip* RichTooltip::of(const QWidget* target)
{
    return target ? target->findChild<RichTooltip*>(QStringLiteral("rich-tooltip-controller"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void RichTooltip::setText(const QString& text)
{
    text_ = text;
    if (popup_) {
        popup_->setText(text);
        popup_->adjustSize();
    }
}

bool RichTooltip::isShown() const { return frame_ ? frame_->isVisible() : popup_ && popup_->isVisible(); }

void RichTooltip::showNow()
{
    if (text_.isEmpty() || !target_->isVisible()) return;
    if (!popup_) {
        // A tooltip never takes the click meant for what lies under it.
        popup_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
        popup_->setObjectName(QStringLiteral("rich-tooltip"));
        popup_->setWordWrap(true);
        popup_->setMaximumWidth(320);
        popup_->setMargin(8);
        popup_->setAutoFillBackground(true);
        popup_->setForegroundRole(QPalette::ToolTipText);
        popup_->setBackgroundRole(QPalette::ToolTipBase);
    }
    popup_->setText(text_);
    QWidget* window = popup_;
    if (leading_) {
        // A fresh leading view each time; the text label moves into the new frame.
        if (frame_) {
            // Taken out first, because deleting the frame would delete the label with it.
            popup_->setParent(nullptr);
            delete frame_.data();
        }
        auto* frame = new QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
        frame->setObjectName(QStringLiteral("rich-tooltip-frame"));
        frame->setAutoFillBackground(true);
        frame->setBackgroundRole(QPalette::ToolTipBase);
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(8);
        if (QWidget* lead = leading_()) row->addWidget(lead, 0, Qt::AlignVCenter);
        // Drops the tooltip window flags so that the label sits in the frame as an ordinary child;
        // the frame's layout supplies the margin instead.
        popup_->setWindowFlags(Qt::Widget);
        popup_->setMargin(0);
        row->addWidget(popup_, 1, Qt::AlignVCenter);
        frame_ = frame;
        window = frame;
    }
    popup_->adjustSize();
    window->adjustSize();
    // Centred below the target with a gap of 4: a target 100 wide and a window 160 wide give 50 -
    // 80 = -30, so the window starts 30 left of the target.
    QPoint at = target_->mapToGlobal(QPoint(target_->width() / 2 - window->width() / 2, target_->height() + 4));
    if (const QScreen* screen = target_->screen()) {
        const QRect area = screen->availableGeometry();
        // qMax keeps the upper bound from falling below the lower one when the window is wider
        // than the screen; it then starts at the left edge.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - window->width())));
        if (at.y() + window->height() > area.bottom()) at.setY(target_->mapToGlobal(QPoint(0, 0)).y() - window->height() - 4);
    }
    window->move(at);
    window->show();
    popup_->show();
    hideTimer_.start();
}

void RichTooltip::hideNow()
{
    showTimer_.stop();
    hideTimer_.stop();
    pressTimer_.stop();
    if (frame_) frame_->hide();
    else if (popup_) popup_->hide();
}

bool RichTooltip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != target_) return false;
    switch (event->type()) {
    case QEvent::Enter:
        if (options_.onHover) showTimer_.start();
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        hideNow();
        break;
    case QEvent::MouseButtonPress:
        showTimer_.stop();
        if (options_.longPress) pressTimer_.start();
        break;
    case QEvent::MouseButtonRelease:
        pressTimer_.stop();
        break;
    case QEvent::ToolTip:
        return true; // ours replaces the plain one
    default:
        break;
    }
    return false;
}
