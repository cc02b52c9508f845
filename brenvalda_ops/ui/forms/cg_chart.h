#pragma once

// A C.G. envelope of a loadsheet's helicopter with the C.G. at take-off and after each step of
// fuel burn. Only draws what the computation gives.

#include "mb/mb_compute.h"
#include "mb/mb_definition.h"

#include <QList>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QWidget>

class QPaintEvent;

// The axes of one chart on a canvas of a given size; no envelope, no chart.
struct CgChartAxes {
    bool empty = true;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    double w = 0, h = 0;
    // The arm of every vertical grid line.
    QList<double> armLines;
    QList<double> massLines;

    static CgChartAxes of(const MbDefinition& definition, const MbResult& result, bool lateral, QSizeF canvas);
    QPointF at(double arm, double mass) const;
};

class CgChart : public QWidget {
    Q_OBJECT
public:
    CgChart(MbDefinition definition, MbResult result, bool lateral, QWidget* parent = nullptr);
    bool lateral() const { return lateral_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(width / 0.82); }
    QSize sizeHint() const override { return {240, heightForWidth(240)}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    MbDefinition definition_;
    MbResult result_;
    bool lateral_;
};
