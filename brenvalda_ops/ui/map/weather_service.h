#pragma once

// The outside weather service's layers and levels, the addresses of its embeddable map and its
// public page, and the webcams near the map centre that the company server lists.

#include "model/geo_point.h"
#include "util/json.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <array>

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

// The chosen layer and level, for the whole run (not stored: every run starts with wind at
// the surface).
class Windy : public QObject {
    Q_OBJECT

public:
    static Windy& instance();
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
