#pragma once

// The bodies of the statistics screen: the key figures, the mission mix, the rankings, the
// crew table, destinations, fuel uplifts and the footnote. Each only reads one FlightStats.

#include "ui/flight/stats_charts.h"

#include <QFrame>

#include <functional>

class Repo;

namespace StatsPanels {

struct Kpi {
    QString icon;
    QString label;
    QString value;
    QString unit;
    QString sub;
    std::optional<QColor> colour;
    bool highlighted = false;
};
// The ten key figures in their order.
QList<Kpi> kpisOf(const FlightStats& stats, const QColor& primary, const QColor& warn);
// Tiles per row for a content width.
int kpiColumns(int contentWidth);

QWidget* kpis(const FlightStats& stats, int contentWidth);
QWidget* mix(const FlightStats& stats, const StatsKindColours& kinds);
QWidget* ranking(const QList<StatsBucket>& buckets, const StatsKindColours& kinds, std::function<void(const StatsBucket&)> onTap,
                 const std::optional<QString>& selectedKey);
QWidget* destinations(const FlightStats& stats);
QWidget* fuel(const FlightStats& stats, const Repo& repo);
QWidget* footnote(const FlightStats& stats);
// The crew table's width decides its layout: columns from 640 on.
QWidget* crew(Repo& repo, const QList<PersonStats>& people, bool showAll, std::function<void()> toggle, int width);

// The note of a panel with nothing to show.
QWidget* empty(const QString& text);
// A coloured square and a text.
QWidget* legend(const QColor& colour, const QString& text);
// A thin bar: value against maximum.
QWidget* miniBar(int value, int maximum);
// The footnote's lines.
QStringList footnoteLines(const FlightStats& stats);

} // namespace StatsPanels
