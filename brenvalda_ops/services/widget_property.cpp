/*
 * Climbs from the widget through parentWidget() to the first valid value; a null widget yields an
 * invalid one.
 */
#include "services/widget_property.h"

#include <QWidget>

QVariant nearestWidgetProperty(const QWidget* widget, const char* name)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (QVariant value = w->property(name); value.isValid()) return value;
    return {};
}
