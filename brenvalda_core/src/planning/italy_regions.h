#pragma once

// Which of Italy's twenty regions a position lies in, from a table of simplified outlines.

#include "model/geo_point.h"

#include <QList>
#include <QString>

struct ItalyRegion {
    int number = 0; // 1 to 20, the national statistics numbering
    QString name;
    // Closed rings, one per island; each a flat list alternating latitude and longitude.
    QList<QList<double>> rings;

    QList<QList<GeoPoint>> outlines() const;
    bool contains(const GeoPoint& point) const;
};

namespace ItalyRegions {

// The built-in table, in number order.
const QList<ItalyRegion>& table();

// The region of a point: the first containing it, else the one with the nearest outline
// vertex within 8 km; null when none. The overloads taking a table serve other tables.
const ItalyRegion* of(const GeoPoint& point);
const ItalyRegion* of(const GeoPoint& point, const QList<ItalyRegion>& regions);
// The distinct regions of the points, by number.
QList<const ItalyRegion*> containing(const QList<GeoPoint>& points);
QList<const ItalyRegion*> containing(const QList<GeoPoint>& points, const QList<ItalyRegion>& regions);

} // namespace ItalyRegions
