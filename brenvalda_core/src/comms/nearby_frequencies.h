#pragma once

// The aerodromes near a point that have radio frequencies, each with its frequencies in the
// order a pilot looks for them (ATIS, tower, ground, ... then anything else; then by MHz).
// AeroData reads the aerodrome file of the server ("/api/aero") as far as this needs.

#include "model/geo_point.h"
#include "util/json.h"

#include <QList>
#include <QString>

#include <optional>

struct AeroFrequency {
    QString type;
    QString description;
    double mhz = 0;
};

struct AeroAirport {
    QString ident;
    QString icao;
    QString name;
    QString type;
    GeoPoint position;
    QList<AeroFrequency> freqs;
};

struct AeroData {
    QList<AeroAirport> airports;
    // Entries without a readable position are skipped.
    static AeroData fromJson(const JsonObject& json);
    // Within km of the point (at most km × 1000 m), nearest first, with the distance in metres.
    QList<std::pair<const AeroAirport*, double>> airportsNear(const GeoPoint& point, double km) const;
};

struct AeroCluster {
    const AeroAirport* airport;
    double distanceM;
    QList<AeroFrequency> sortedFrequencies;
};

namespace NearbyFrequencies {
constexpr double radiusKm = 50;
constexpr int maxClusters = 6;
// 0 for "ATIS" to 11 for "RDO", upper-cased first; 12 for anything else.
int rank(const QString& type);
QList<AeroCluster> around(const AeroData& data, const GeoPoint& point);
} // namespace NearbyFrequencies
