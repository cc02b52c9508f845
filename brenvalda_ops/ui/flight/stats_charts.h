#pragma once

// The arithmetic and the labels of the statistics screen's drawn charts (the flight-time
// timeline, the mission-mix donut and take-offs by hour of day).

#include "operations/flight_stats.h"

#include <QColor>
#include <QList>
#include <QString>

#include <utility>

class QPainter;
class QRectF;

// The kinds of activity in ranked order with their colours; the order of every legend.
using StatsKindColours = QList<std::pair<QString, QColor>>;

namespace StatsChartMath {

// The top of the hour scale: the first of 1, 2, 4, 8, 10 times the power of ten at or under x
// that is at least x; 1 when x is 0 or less.
double niceMax(double hours);
// The step under x: left of the plot the first, right of it the last.
int indexAt(int steps, double x, double width);
// "2h" for whole hours, else the hours and minutes ("0:30").
QString gridLabel(double hours);

struct TimelineSlots {
    double slot = 0;
    double bar = 0;
    // Every labelEvery-th step is labelled.
    int labelEvery = 1;
};
TimelineSlots timelineSlots(int steps, double width);

// Start and sweep of each arc in radians, clockwise from the top; small gaps between two or more.
QList<std::pair<double, double>> donutArcs(const QList<double>& values);

// "Busiest hour 06:00 - 07:00 · 3 takeoffs"; empty without take-offs.
QString busiestHour(const QList<int>& hours);

// The caption of a selected timeline step: "Mar 2026: 12:30 h · 14 legs".
QString stepCaption(const StatsBucket& bucket);

} // namespace StatsChartMath

namespace StatsChartParts {

// A 9 pt label in the box, kept inside the chart at its edges.
void text(QPainter& p, const QString& text, const QColor& colour, const QRectF& box, Qt::Alignment align);

} // namespace StatsChartParts
