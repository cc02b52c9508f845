#pragma once

// The centre-of-gravity chart of a loadsheet: the longitudinal envelope of the configuration
// with one marker per fuel-burn step. The geometry derives both axis ranges from the envelope
// and the steps; chart coordinates start at the bottom-left corner of the box, y upwards.

#include "mb/mb_compute.h"
#include "mb/mb_definition.h"

#include <QColor>
#include <QList>
#include <QRectF>

class QPainter;

class CgChartGeom
{
public:
    static constexpr double boxWidth = 180;
    static constexpr double boxHeight = 222;
    static constexpr double w = 142;
    static constexpr double h = 194;
    static constexpr double left = 30;
    static constexpr double bottom = 22;

    CgChartGeom(MbDefinition definition, MbResult result);

    double cgLo() const { return cgLo_; }
    double cgHi() const { return cgHi_; }
    double mLo() const { return mLo_; }
    double mHi() const { return mHi_; }
    const QList<MbLimit>& envelope() const { return envelope_; }

    double px(double cg) const { return (cg - cgLo_) / (cgHi_ - cgLo_) * w + left; }
    double py(double mass) const { return (mass - mLo_) / (mHi_ - mLo_) * h + bottom; }
    QList<double> cgTicks() const;
    QList<double> massTicks() const;

    // Draws the envelope outline and the step markers into the box (page coordinates, y
    // downwards); nothing at all without envelope points.
    void paint(QPainter& painter, const QRectF& box) const;

    // The marker colour of a step: three greens for take-off and the next two, then oranges.
    static QColor stepColor(qsizetype index);

private:
    MbDefinition definition_;
    MbResult result_;
    double cgLo_ = 0;
    double cgHi_ = 0;
    double mLo_ = 0;
    double mHi_ = 0;
    QList<MbLimit> envelope_;
};
