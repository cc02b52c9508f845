#pragma once

// The C.G. envelope as a chart, and the table of points behind it. Both are plain controls:
// the table hands every change of its list to its changed action (or refuses it with a
// message when its check says so), the chart only draws what it is given.

#include "ui/admin/envelope_values.h"

#include <QWidget>

#include <functional>
#include <optional>

struct PointTableOptions {
    QStringList columns;
    QList<JsonArray> points;
    std::function<void(const QList<JsonArray>&)> changed;
    QString addLabel = QStringLiteral("Add point");
    // Why the new list may not replace the old one; empty to take it.
    std::function<QString(const QList<JsonArray>& before, const QList<JsonArray>& after)> check = {};
    // Object-name prefix of the table's controls.
    QString key = {};
};

class PointTable : public QWidget {
    Q_OBJECT
public:
    explicit PointTable(PointTableOptions options, QWidget* parent = nullptr);

    // A copy with the value at (point, column) replaced (0 when the text is no number),
    // sorted by the first value.
    static QList<JsonArray> withValue(const QList<JsonArray>& points, int point, int column, const QString& text);
    // A point of zeros for an empty table, else the last point with its first value + 100.
    static QList<JsonArray> withAdded(const QList<JsonArray>& points, int columns);

    // Hands the list over, or shows why it cannot be taken.
    void offer(const QList<JsonArray>& after);

private:
    void removeAt(int index);

    PointTableOptions options_;
};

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
