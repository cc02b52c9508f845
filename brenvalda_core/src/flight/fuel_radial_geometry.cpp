#include "flight/fuel_radial_geometry.h"

#include "mb/mb_definition.h"
#include "model/helicopter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

FuelRadialGeometry FuelRadialGeometry::of(int count)
{
    FuelRadialGeometry g;
    g.count = count;
    const int rings = count <= 12 ? 1 : 2;
    const double r1 = std::max(160.0, (double(count) / rings) * 116.0 / (2 * std::numbers::pi));
    g.radii = {r1};
    if (rings == 2) g.radii.append(r1 + 96);
    const double h = g.outer() + 38 + 50;
    g.area = QSizeF(std::max(2 * h, 380.0), 2 * h);
    g.centre = QPointF(g.area.width() / 2, h);
    return g;
}

QPointF FuelRadialGeometry::at(int index) const
{
    const double theta = 2 * std::numbers::pi * index / std::max(1, count) - std::numbers::pi / 2;
    const double r = radii.size() == 2 && index % 2 == 1 ? radii[1] : radii.value(0);
    return centre + QPointF(r * std::cos(theta), r * std::sin(theta));
}

FuelRadialFit FuelRadialFit::of(const QSizeF& viewport, const QSizeF& area)
{
    FuelRadialFit f;
    if (area.width() <= 0 || area.height() <= 0) return f;
    f.scale = std::min(1.0, 0.98 * std::min(viewport.width() / area.width(), viewport.height() / area.height()));
    f.offset = QPointF((viewport.width() - area.width() * f.scale) / 2,
                       std::clamp((viewport.height() - area.height() * f.scale) / 2, 0.0, 8.0));
    return f;
}

namespace FuelRadial {

std::optional<double> capacity(const RecordLookup&, const Helicopter& helicopter)
{
    const auto config = helicopter.config();
    if (!config) return std::nullopt;
    const auto definition = definitionOf(*config, helicopter.model());
    if (!definition || definition->fuelArmTable.isEmpty()) return std::nullopt;
    double last = definition->fuelArmTable.first().first;
    for (const auto& row : definition->fuelArmTable) last = std::max(last, row.first);
    return last;
}

std::optional<double> level(std::optional<double> fuelLeft, std::optional<double> capacity)
{
    if (!fuelLeft || !capacity || *capacity <= 0) return std::nullopt;
    return std::clamp(*fuelLeft / *capacity, 0.0, 1.0);
}

FuelLevelBand band(std::optional<double> level)
{
    if (!level) return FuelLevelBand::unknown;
    if (*level < 0.3) return FuelLevelBand::low;
    if (*level < 0.5) return FuelLevelBand::middle;
    return FuelLevelBand::good;
}

} // namespace FuelRadial
