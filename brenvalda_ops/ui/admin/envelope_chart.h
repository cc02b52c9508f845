#pragma once

// The C.G. envelope as a chart of the points of its table (point_table.h): a plain control that
// only draws what it is given.

#include "ui/admin/envelope_values.h"

#include <QWidget>

#include <optional>

struct EnvelopeChartInputs {
    QString axisTitle;
    QList<JsonArray> points;
    std::optional<double> emptyMass;
    std::optional<double> emptyCg;
    std::optional<double> mtom;
};

class EnvelopeChart : public QWidget {
    Q_OBJECT
public:
    explicit EnvelopeChart(EnvelopeChartInputs inputs, QWidget* parent = nullptr);

    // Fewer than two points show the hint box instead of a drawing.
    bool drawsEnvelope() const { return inputs_.points.size() >= 2; }
    static QString tooFewText() { return QStringLiteral("Add at least two points to draw the envelope."); }
    void paintChart(class QPainter& painter, QSizeF size) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    EnvelopeChartInputs inputs_;
};
