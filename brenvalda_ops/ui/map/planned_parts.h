#pragma once

// The colours and small labels shared by the planned flights' layers, list and card.

#include <QColor>
#include <QString>

class QLabel;
class QWidget;
class RecordLookup;
class Tasking;

namespace PlannedParts {

QColor text();
QColor muted();
// The planned flights' lilac at an opacity.
QColor lilac(double alpha = 1);
// The registration of the tasking's helicopter; empty when unknown.
QString registration(const RecordLookup& lookup, const Tasking& tasking);
// A transparent label in a colour, pixel size and weight.
QLabel* label(const QString& text, const QColor& colour, int pixels, bool bold, QWidget* parent);
// A transparent icon with an object name.
QLabel* icon(const QString& key, const QString& icon, const QColor& colour, int size, QWidget* parent);

} // namespace PlannedParts
