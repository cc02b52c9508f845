#pragma once

// Small helpers of the painted views: colours at an opacity, one colour laid over another,
// and fonts of a size in logical pixels (fractions allowed) and a weight.

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

// The colour with its alpha replaced.
QColor withOpacity(QColor colour, double opacity);
// top drawn over bottom.
QColor blendOver(const QColor& top, const QColor& bottom);
// base at a size of logical pixels (9.5 and the like) and a weight of 100 to 900.
QFont sizedFont(QFont base, double pixels, int weight = 400);
// A pill (corners of radius 20, or round ends when lower) filled and bordered 1 wide, inside rect.
void paintPill(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border);

// A label's text drawn in rect as QPainter::drawText draws it, in the painter's pen and font.
// A painted label (a pill, a badge) goes through here so that the checks of the screens can
// measure it as they measure a label widget.
void paintLabel(QPainter& painter, const QRectF& rect, int flags, const QString& text);

namespace PaintedLabels {
struct Label {
    QPointer<QWidget> widget; // the widget painted on
    QRectF rect;              // in the widget's coordinates
    int flags = 0;
    QString text;
    QFont font;
    QColor colour;
};
// While set, each label painted on a widget is told to it; an empty function ends it.
void listen(std::function<void(const Label&)> listener);
} // namespace PaintedLabels
