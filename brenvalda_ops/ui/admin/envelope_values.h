#pragma once

// Number input and output of the mass-and-balance editors, and the geometry of the envelope
// chart: value ranges widened around the points, the grid step and the place of a value pair.

#include "util/json.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace MbEdit {

// The typed text as a stored number: trimmed, blanks removed, "," read as "."; a whole
// number when it has no decimal part or exponent, else a real; none for anything else,
// non-finite values included.
std::optional<Json> parse(const QString& text);
std::optional<double> parseNumber(const QString& text);
// "" for none; whole values without decimals; else the shortest text that reads back the same.
QString fmt(const std::optional<double>& value);
QString fmt(const Json& value);
QString fmt(double value);
// A stored number (whole or real), none for anything else.
std::optional<double> number(const Json& value);

// The grid step of a span: the first of 1, 2, 2.5, 5 and 10 times a power of ten that is
// at least a fifth of the span.
double niceStep(double span);

// Stored point lists: elements that are lists of at least minValues numbers.
QList<JsonArray> points(const Json& value, int minValues);
JsonArray toJson(const QList<JsonArray>& points);

} // namespace MbEdit

// Where the envelope chart puts its values: horizontal C.G., vertical mass.
struct EnvelopeGeom {
    double xLo = 0;
    double xHi = 0;
    double yLo = 0;
    double yHi = 0;
    QRectF plot;

    // points: [mass, lower, upper]; the optional values widen the ranges as the chart shows them.
    static EnvelopeGeom of(const QList<JsonArray>& points, std::optional<double> emptyMass, std::optional<double> emptyCg,
                           std::optional<double> mtom, QSizeF size);
    QPointF at(double x, double y) const;
    // Grid values from the first multiple of the step not below the start to the end.
    QList<double> xLines() const;
    QList<double> yLines() const;
};
