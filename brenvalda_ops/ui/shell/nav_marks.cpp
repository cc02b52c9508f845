/*
 * Creates tab icons with their marks and puts the same marks into words.
 */
#include "ui/shell/nav_marks.h"

#include "ui/widgets/decorated_icon.h"

#include <QStringList>

namespace Shell {

QString marksDescription(int badge, bool dot, bool flash)
{
    QStringList words;
    // A badge of 0 or less is left out; dot and flash share one phrase, so 3 with both reads "3
    // waiting, needs attention".
    if (badge > 0) words << QString::number(badge) + QStringLiteral(" waiting");
    if (dot || flash) words << QStringLiteral("needs attention");
    return words.join(QStringLiteral(", "));
}

DecoratedIcon* tabIcon(const QString& icon, int badge, bool dot, bool flash, int size, QWidget* parent)
{
    return new DecoratedIcon(icon, size, {}, {.badge = badge, .dot = dot, .flash = flash}, parent);
}

} // namespace Shell
