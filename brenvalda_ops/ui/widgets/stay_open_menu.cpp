/*
 * Catches mouse releases and select keys on checkable entries and triggers the action directly,
 * bypassing the QMenu handling that would close the menu.
 */
#include "ui/widgets/stay_open_menu.h"

#include <QKeyEvent>
#include <QMouseEvent>

void StayOpenMenu::mouseReleaseEvent(QMouseEvent* event)
{
    QAction* action = actionAt(event->position().toPoint());
    if (action && action->isCheckable()) {
        // A disabled check entry does nothing, but its event is still consumed, so the menu stays
        // open.
        if (action->isEnabled()) action->trigger();
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

void StayOpenMenu::keyPressEvent(QKeyEvent* event)
{
    QAction* action = activeAction();
    const bool select = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (select && action && action->isCheckable()) {
        if (action->isEnabled()) action->trigger();
        event->accept();
        return;
    }
    QMenu::keyPressEvent(event);
}
