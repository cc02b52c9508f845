#pragma once

// Positions as text in six notations, and reading a position back from what a user types.
// Pure arithmetic: nothing here throws on input; unusable text gives nullopt.

#include "model/geo_point.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

enum class GeoFormat { decimal, dms, ddm, utm, mgrs, gaussBoaga };

// The notations in display order.
const QList<GeoFormat>& allGeoFormats();
QString label(GeoFormat format);

struct UtmPosition {
    int zone = 0;   // 1 to 60
    QChar band;     // latitude band letter
    double easting = 0;  // false easting applied
    double northing = 0; // false northing applied in the south

    // "32T 514852 5034537"
    QString text() const;
};

struct GaussBoagaPosition {
    double easting = 0;
    double northing = 0;
    QString zone; // "Ovest" or "Est"
};

namespace GeoFormats {

QString format(const GeoPoint& point, GeoFormat format);
QList<std::pair<GeoFormat, QString>> all(const GeoPoint& point);
std::optional<GeoPoint> parse(const QString& text);

// Null outside latitudes -80 to 84.
std::optional<UtmPosition> utm(const GeoPoint& point);
std::optional<QString> mgrs(const GeoPoint& point);
// Roma 40 national grid; good to about 2 to 3 m because of the datum shift.
GaussBoagaPosition gaussBoaga(const GeoPoint& point);

// The inverse operations do not check that the result is a valid position.
GeoPoint fromUtm(int zone, bool north, double easting, double northing);
std::optional<GeoPoint> fromMgrs(const QString& text);
GeoPoint fromGaussBoaga(double easting, double northing);

} // namespace GeoFormats
