/*
 * Declares a chart widget that keeps its own steps, colours and selection from construction. It
 * has no setters, so new data or another selection needs a new widget.
 */
#pragma once

// The flight-time timeline stacked by kind of activity; a tap reads one step.

#include "operations/flight_stats.h"
#include "ui/flight/stats_charts.h"

#include <QWidget>

#include <functional>
#include <optional>

class StatsTimelinePlot : public QWidget {
    Q_OBJECT
public:
    StatsTimelinePlot(QList<StatsBucket> steps, StatsKindColours kinds, std::optional<int> selected,
                      std::function<void(std::optional<int>)> onSelect, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QList<StatsBucket> steps_;
    StatsKindColours kinds_;
    std::optional<int> selected_;
    // May be empty; receives none when a click clears the selection.
    std::function<void(std::optional<int>)> onSelect_;
};
