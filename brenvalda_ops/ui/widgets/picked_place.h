#pragma once

// A place picked on a map (the point, the registered place when one was taken, the names the
// place search gave) and one result of a place search.

#include "model/geo_point.h"

#include <QString>

#include <optional>

struct PickedPlace {
    GeoPoint point;
    std::optional<QString> siteId;
    QString name;
    QString address;
    QString city;
    QString country;
};

// One search result.
struct PlaceHit {
    QString name;
    QString display;
    QString kind; // "Place", "Base", "Landing site", "Coordinates"
    GeoPoint point;
    QString address;
    QString city;
    QString country;
};
