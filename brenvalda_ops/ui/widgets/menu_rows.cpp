/*
 * Replaces the menu's own style sheet with one that sizes its rows.
 */
#include "ui/widgets/menu_rows.h"

#include <QMenu>

void useTouchMenuRows(QMenu* menu)
{
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0px 24px 0px 28px; }"));
}
