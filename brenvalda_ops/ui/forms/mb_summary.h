#pragma once

// Whether a loadsheet's helicopter is within its limits: the warnings of the computation, the
// key masses and centres of gravity, and the C.G. envelopes with the C.G. at take-off and
// after each step of fuel burn. Only formats and draws what the computation gives.

#include "mb/mb_compute.h"
#include "mb/mb_definition.h"

#include <QPointF>
#include <QWidget>

class QLabel;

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

class MbSummary : public QWidget {
    Q_OBJECT
public:
    MbSummary(const MbDefinition& definition, const MbResult& result, bool sideBySide, QWidget* parent = nullptr);
    // The value text of a row by its label; empty when the row is not shown.
    QString value(const QString& label) const;
    bool isRed(const QString& label) const;
    QString statusText() const;

private:
    QWidget* banner(const MbResult& result);
    class QGridLayout* valueRows(const MbDefinition& definition, const MbResult& result, QWidget* values);
    QWidget* cgBlock(const MbDefinition& definition, const MbResult& result, const QString& title, bool lateral, bool sideBySide);
    QHash<QString, QLabel*> values_;
    QLabel* status_ = nullptr;
};
