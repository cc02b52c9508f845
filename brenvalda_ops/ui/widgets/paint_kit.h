#pragma once

// Small helpers of the painted views: colours at an opacity, one colour laid over another,
// and fonts of a size in logical pixels (fractions allowed) and a weight.

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;

// The colour with its alpha replaced.
QColor withOpacity(QColor colour, double opacity);
// top drawn over bottom.
QColor blendOver(const QColor& top, const QColor& bottom);
// base at a size of logical pixels (9.5 and the like) and a weight of 100 to 900.
QFont sizedFont(QFont base, double pixels, int weight = 400);
// A pill (corners of radius 20, or round ends when lower) filled and bordered 1 wide, inside rect.
void paintPill(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border);
