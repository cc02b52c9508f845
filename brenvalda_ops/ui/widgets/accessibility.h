#pragma once

// What screen readers hear of the program's own controls. Tap areas (tiles, entries, the
// navigation's tabs) are buttons, or tabs with a selected state where they choose a page; their
// name is their accessible name, else the texts they show. Icon buttons always carry a name, a
// tooltip and a stable key, made through one helper; one made without it is named by its tooltip.

#include <QAccessible>
#include <QColor>
#include <QString>

class QAbstractButton;
class QToolButton;
class QWidget;

// Installs the accessible interfaces of the program's widgets and the naming of icon buttons by
// their tooltips; once, on the application.
void installAccessibility();

// The role a tap area reports (a button unless said otherwise), and whether it reports a
// selected state and which.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);
void setAccessibleSelected(QWidget* widget, bool selected);

struct IconButtonOptions {
    int iconSize = 0; // the style's size when 0
    bool checkable = false;
    QColor colour = {};     // the icon's; the look's text colour when not valid
    bool autoRaise = false; // no frame until the pointer is over it
};

// A button that shows only an icon: objectName is its key, label its tooltip and its name.
QToolButton* iconButton(const QString& objectName, const QString& icon, const QString& label,
                        QWidget* parent = nullptr, IconButtonOptions options = {});
// Names an icon-only button made elsewhere the same way.
void nameIconButton(QAbstractButton* button, const QString& objectName, const QString& label);
