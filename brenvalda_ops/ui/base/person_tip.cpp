/*
 * Wraps a widget and opens a floating card under it by pointer rest or touch. An event filter on
 * the child feeds two single-shot timers, one for resting and one for a long press, and both end
 * in showTip(); hideTip() stops both and closes the popup. The person is rebuilt from a stored
 * record whenever a card opens, so the tip does not depend on the caller's object.
 */
#include "ui/base/person_tip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>

QString PersonTip::labelOf(const Person& person, const QStringList& lines)
{
    return (QStringList{person.fullName()} + lines).join(QStringLiteral(" · "));
}

PersonTip::PersonTip(Repo& repo, const Person& person, QWidget* child, const QStringList& lines, TipTrigger trigger, QWidget* parent)
    : QWidget(parent), repo_(repo), record_(person.record()), child_(child), lines_(lines), trigger_(trigger)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    child_->setParent(this);
    layout->addWidget(child_);
    child_->setAccessibleName(label());
    child_->setAttribute(Qt::WA_Hover);
    child_->installEventFilter(this);
    rest_.setSingleShot(true);
    rest_.setInterval(kRestMs);
    connect(&rest_, &QTimer::timeout, this, &PersonTip::showTip);
    press_.setSingleShot(true);
    press_.setInterval(kLongPressMs);
    connect(&press_, &QTimer::timeout, this, &PersonTip::showTip);
}

PersonTip::~PersonTip() { hideTip(); }

void PersonTip::showTip()
{
    // popup_ is a QPointer and turns null once the closed popup has deleted itself, so one tip has
    // at most one card.
    if (popup_) return;
    popup_ = new PersonTipPopup(repo_, person(), lines_, this);
    popup_->showAt(child_->mapToGlobal(QPoint(0, child_->height())));
}

void PersonTip::hideTip()
{
    rest_.stop();
    press_.stop();
    if (popup_) popup_->close();
}

bool PersonTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != child_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter: rest_.start(); break;
    case QEvent::Leave:
    // A child hidden under the pointer closes its card here too, without waiting for a Leave.
    case QEvent::Hide: hideTip(); break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press ends the wait for the rest tip, and that wait starts again only at the next
        // Enter.
        rest_.stop();
        // Touch is recognised either by a mouse event synthesized from another source or by a
        // touch screen as the device. A real mouse button opens nothing here.
        const bool touch = mouse->source() != Qt::MouseEventNotSynthesized ||
                           (mouse->pointingDevice() && mouse->pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen);
        if (touch && trigger_ == TipTrigger::longPress) press_.start();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        press_.stop();
        const bool touch = mouse->source() != Qt::MouseEventNotSynthesized ||
                           (mouse->pointingDevice() && mouse->pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen);
        if (touch && trigger_ == TipTrigger::tap) showTip();
        break;
    }
    case QEvent::MouseMove:
        // A move without the left button held means the press is over, so the long press must not
        // fire.
        if (press_.isActive() && !(static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) press_.stop();
        break;
    default: break;
    }
    // Handled events are passed on as well, so the child still gets its own clicks.
    return QWidget::eventFilter(watched, event);
}
