#pragma once

// Where the helicopters of the fuel menu stand: one ring up to twelve, two rings beyond, the
// first straight above the centre and the others clockwise; and the fit of the picture into
// its view, never enlarged.

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <optional>

class Helicopter;
class RecordLookup;

struct FuelRadialGeometry {
    int count = 0;
    QList<double> radii;
    QSizeF area;
    QPointF centre;

    static FuelRadialGeometry of(int count);
    QPointF at(int index) const;
    double outer() const { return radii.isEmpty() ? 0 : radii.last(); }
};

struct FuelRadialFit {
    double scale = 1;
    QPointF offset;

    static FuelRadialFit of(const QSizeF& viewport, const QSizeF& area);
};

// The fuel level ring of a helicopter.
enum class FuelLevelBand { unknown, low, middle, good };

namespace FuelRadial {
// The capacity from the fuel arm table of the helicopter's configuration: the mass of its
// last row by mass; none without one.
std::optional<double> capacity(const RecordLookup& lookup, const Helicopter& helicopter);
// Fuel left over capacity within 0 … 1; none without both or with no capacity.
std::optional<double> level(std::optional<double> fuelLeft, std::optional<double> capacity);
// Below 0.3 low, below 0.5 middle, else good.
FuelLevelBand band(std::optional<double> level);
} // namespace FuelRadial
