#pragma once

// The outside weather service's layers and levels, the addresses of its embeddable map and its
// public page, and the webcams near the map centre that the company server lists.

#include "model/geo_point.h"
#include "ui/widgets/map_projection.h"
#include "util/json.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <array>
#include <functional>
#include <optional>

class Repo;

enum class WindyLayer { wind, gust, rain, radar, clouds, satellite, temp, pressure, waves };
enum class WindyLevel { surface, h950, h925, h900, h850, h800, h700, h600, h500, h400, h300, h250, h200, h150 };

struct WindyLayerRow {
    WindyLayer value;
    const char* key;
    const char* label;
};
struct WindyLevelRow {
    WindyLevel value;
    const char* key;
    const char* label;
};
const std::array<WindyLayerRow, 9>& windyLayers();
const std::array<WindyLevelRow, 14>& windyLevels();
QString windyKey(WindyLayer layer);
QString windyKey(WindyLevel level);
QString windyLabel(WindyLayer layer);
QString windyLabel(WindyLevel level);

// The chosen layer and level, while the store lives (not stored: every run starts with wind at
// the surface).
class Windy : public QObject {
    Q_OBJECT

public:
    static Windy& of(const Repo& store);
    WindyLayer layer() const { return layer_; }
    WindyLevel level() const { return level_; }
    void setLayer(WindyLayer layer);
    void setLevel(WindyLevel level);

    // The hosts are settings; these are the defaults.
    QString embedHost = QStringLiteral("weather-map.example");
    QString pageAddress = QStringLiteral("https://weather-map.example/");

    // The embeddable map at a point and zoom (rounded, 3 … 11).
    QUrl embed(const GeoPoint& centre, double zoom) const;
    // The public page at a place (zoom rounded, 3 … 16).
    QUrl at(const GeoPoint& point, double zoom) const;
    // The service zoom for a map zoom: rounded down, 3 … 11.
    static int zoomFor(double mapZoom);

Q_SIGNALS:
    void chosenChanged();

private:
    WindyLayer layer_ = WindyLayer::wind;
    WindyLevel level_ = WindyLevel::surface;
};

struct Webcam {
    QString id;
    QString title;
    QString place;
    double km = 0;
    QString image;
    QString link;

    // The members of "webcams" of a "/api/webcams" reply.
    static QList<Webcam> listOf(const JsonObject& reply);
};

// The search radius of the webcams: centre to the north-east corner of the view, 5 … 250 km.
int webcamRadiusKm(const GeoPoint& centre, const GeoPoint& northEast);
inline QString webcamsErrorText(const QString& error) { return QStringLiteral("Webcams not available: ") + error; }

// The weather overlay's sums: the service's page is loaded at an anchor (a map centre and a
// whole zoom level) and then scaled and moved with the map until it is loaded again.
struct WindyFit {
    double scale = 1;
    QPointF offset;
};

class WindyOverlayState {
public:
    // Loads the service's embeddable map at a centre and whole zoom level.
    using Load = std::function<void(const GeoPoint& centre, int zoom)>;
    using Run = std::function<void(const QString& script)>;

    WindyOverlayState(Load load, Run run) : load_(std::move(load)), run_(std::move(run)) {}

    // scale 2^(camera zoom - anchor zoom); offset: where the anchor lies less the view's middle.
    static WindyFit fit(const MapCamera& camera, const QSizeF& view, const GeoPoint& anchor, int anchorZoom);
    // Synthetic pointer events in the page at a point ("down", "move", anything else: "up").
    static QString pointerScript(const QString& phase, const QPointF& page);
    // A point of the overlay (relative to its top left) in the page, which is 1.5 times as
    // large, turned by the map's bearing and fitted.
    static QPointF pagePoint(const QPointF& position, const QSizeF& overlay, double bearingDegrees, const WindyFit& fit);

    // A camera of the map: the first one anchors and loads; later ones wait for settle().
    // True when a settle is due (the owner restarts its 700 ms timer).
    bool onCamera(const MapCamera& camera, const QSizeF& view);
    // The camera stood still: loads again unless at the anchor's zoom level and within 4 pixels.
    void settle();
    // Another layer or level: the page again at the anchor.
    void reload();
    void setLoaded(bool loaded) { loaded_ = loaded; }
    bool loaded() const { return loaded_; }
    bool anchored() const { return anchor_.has_value(); }
    const std::optional<GeoPoint>& anchor() const { return anchor_; }
    int anchorZoom() const { return anchorZoom_; }
    WindyFit fit() const;
    void forward(const QString& phase, const QPointF& position, const QSizeF& overlay, double bearingDegrees);

private:
    void anchorAt(const MapCamera& camera);

    Load load_;
    Run run_;
    bool loaded_ = false;
    std::optional<GeoPoint> anchor_;
    int anchorZoom_ = 6;
    MapCamera camera_;
    QSizeF view_;
};
