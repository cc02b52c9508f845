#pragma once

// The animated lines of the data-flow guide: a faint line with glowing dots that travel along
// each of its contours in step with the guide's pulse.

#include <QColor>
#include <QList>

class QPainter;
class QPainterPath;

// The distances along a contour of the given length where the dots sit at a phase (0 … 1);
// with twoWay each dot is followed by its twin running the other way.
QList<double> flowDotDistances(double length, double phase, int dots, bool twoWay);

// The path's contours (each starting at a move), curves kept.
QList<QPainterPath> flowContours(const QPainterPath& path);

// Strokes the path faintly and draws the dots of every contour; keeps no state between calls.
void paintFlow(QPainter& painter, const QPainterPath& path, const QColor& color, bool twoWay, double phase,
               int dots = 3, double width = 2);
