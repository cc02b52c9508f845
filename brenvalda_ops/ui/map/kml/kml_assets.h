#pragma once

// The company's KML files shipped with the program, read once per run, and what the map takes
// from them: the KML routes ("A ⇆ B [n ft]" lines) and the company waypoints.

#include "ui/map/kml/kml_reader.h"
#include "ui/theme/map_style_table.h"
#include "ui/widgets/map_layers.h"

#include "util/json.h"

#include <QColor>
#include <QFuture>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

struct KmlSource {
    QString id;
    KmlFile file;
};

struct KmlAssetRow {
    QString id;
    QString path; // in the resource bundle, e.g. ":/assets/kml/x.kml"
};

// The shipped files, in reading order.
const QList<KmlAssetRow>& kmlAssetTable();

// Reads a table of assets once and shares the result: every caller gets the same pending or
// finished read; an empty result is forgotten when it completes, so the next call tries again.
class KmlAssetLoader {
public:
    using Log = std::function<void(const QString& line)>;
    explicit KmlAssetLoader(QList<KmlAssetRow> table, Log log = {});

    QCoro::Task<std::vector<KmlSource>> load();
    int reads() const { return reads_; }

    // The program's loader over kmlAssetTable().
    static KmlAssetLoader& shared();

private:
    QCoro::Task<> readAll();

    QList<KmlAssetRow> table_;
    Log log_;
    std::optional<QFuture<std::vector<KmlSource>>> pending_;
    int reads_ = 0;
};

inline QCoro::Task<std::vector<KmlSource>> loadKmlAssets() { return KmlAssetLoader::shared().load(); }

struct KmlRoute {
    QString name;
    QString fromIdent;
    QString toIdent;
    std::optional<int> altFt;
    QList<GeoPoint> points;
    QString source;

    // source|name|lat,lon of the first point with four decimals.
    QString key() const;
};

// The routes of the sources, first of each key kept, sorted by name.
std::vector<KmlRoute> kmlRoutes(const std::vector<KmlSource>& sources);
// Trimmed, cut before the first blank, "(" or "[", upper-cased.
QString identOf(const QString& text);
// The routes as line features for the 3D view.
JsonObject kmlRoutesGeoJson(const std::vector<KmlRoute>& routes);
inline constexpr QRgb kmlRouteColor = MapStyleTable::kmlRoute;
// Two layers: the glowing lines ("kml-routes"), then from zoom 9 a label at each route's middle
// point ("kml-route-" + key).
inline constexpr double kmlRouteLabelsFromZoom = 9;
QList<MapLayer> kmlRouteLayers(const std::vector<KmlRoute>& routes);
// The name, and "  n ft" when the route has an altitude.
QString kmlRouteLabel(const KmlRoute& route);

struct CompanyWaypoint {
    QString name;
    GeoPoint point;
    QString folder;
    QString group; // source id|folder id
    QRgb color = 0;
};

// The named point placemarks of the sources, sorted by name in lower case.
std::vector<CompanyWaypoint> companyWaypoints(const std::vector<KmlSource>& sources);
inline constexpr QRgb companyWaypointDefaultColor = MapStyleTable::waypointDefault;
