#pragma once

// The map's objects as GeoJSON features, the form the 3D page and the flight replay take them
// in: points, lines and areas with their kind, colour, label and style.

#include "model/geo_point.h"
#include "util/json.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

struct TaskPoint;

struct MapFeature {
    QString kind;
    QString id{};
    std::optional<GeoPoint> point{};
    QList<GeoPoint> line{};
    QList<GeoPoint> polygon{};
    QColor color;
    QString label{};
    double r = 0;
    std::optional<QColor> ring{};
    double width = 0;
    bool dash = false;
    double h = 0;

    JsonObject toJson() const;
    // "#rrggbb" in lower case; the alpha is dropped.
    static QString hex(const QColor& colour);
};

// Only features with a point, a line of two points or more, or an area of three corners or more.
JsonObject mapFeatureCollection(const QList<MapFeature>& features);

// The route being planned: its line (two points or more), then one feature per point labelled
// "<n> <name>", or the name alone for a fly-over point.
QList<MapFeature> planFeatures(const QList<TaskPoint>& points);
