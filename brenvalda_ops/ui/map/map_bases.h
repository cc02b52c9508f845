#pragma once

// Bases on the operational map: their buildings as rotated rectangles around the base, the
// colours of the building kinds, and which building lies under a map point.

#include "model/base.h"
#include "model/field_changes.h"
#include "model/geo_point.h"
#include "model/kinds.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

struct SiteBuilding {
    QString id; // "main" for the base's own building
    QString name;
    BuildingKind kind = BuildingKind::other;
    GeoPoint centre;
    double rotation = 0; // degrees, clockwise on the map
    double length = 40;  // metres, west-east at rotation 0
    double width = 24;   // metres
    QString scanId;
};

struct BasePlace {
    GeoPoint point;
    Base base;
};

namespace MapBases {

// The main building from the base's "bld…" fields (the fallback position when "bldLat" or
// "bldLon" is absent), then the added ones of "buildings" in stored order; entries without a
// text id or numeric "lat" and "lon" are skipped.
QList<SiteBuilding> buildingsOf(const Base& base, const GeoPoint& fallback);

// The four corners of a building's footprint.
QList<GeoPoint> baseFootprint(const GeoPoint& centre, double length, double rotation, double width);

QColor buildingColour(BuildingKind kind, bool edited = false);

struct BuildingHit {
    Base base;
    SiteBuilding building;
};
// The first building of the bases whose footprint holds the point (even-odd rule).
std::optional<BuildingHit> buildingAt(const GeoPoint& point, const QList<BasePlace>& places);

// The edit steps of a placed building: rotation kept in [0, 360), length 8…200 m, width 8…120 m.
double turned(double rotation, double step);
double lengthened(double length, double step);
double widened(double width, double step);

// The base fields that store a building: the six "bld…" fields for the main one, else the
// whole list "buildings" with the building in its place (appended when its id is new);
// positions to 5 decimals, rotation modulo 360.
FieldChanges savedBuilding(const Base& base, const SiteBuilding& building);

} // namespace MapBases
