#pragma once

#include "model/geo_point.h"
#include "ui/map/weather_service.h"
#include "util/json.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>

class QRect;
class QTimer;
class QWidget;

// The webcams the map screen shows, their panel and their refresh: on while the panel is shown,
// a request when switched on and 900 ms after the camera rests, answers dropped once switched
// off.
class MapWebcams : public QObject {
    Q_OBJECT
public:
    static constexpr int restMillis = 900;
    using Feed = std::function<QCoro::Task<JsonObject>(QList<std::pair<QString, QString>> query)>;

    struct Inputs {
        // Whether the map is ready and shown.
        std::function<bool()> shown;
        // The camera centre and the north-east corner of the view.
        std::function<std::pair<GeoPoint, GeoPoint>()> view;
        // GET "/api/webcams" of the signed-in server client; empty while nobody is signed in.
        std::function<Feed()> feed;
    };

    explicit MapWebcams(Inputs inputs, QObject* parent = nullptr);

    bool on() const { return on_; }
    const QList<Webcam>& webcams() const { return webcams_; }
    // The server answered and its webcam service is not set up.
    bool needsKey() const { return answered_ && !setup_; }
    const std::optional<QString>& error() const { return error_; }
    bool loading() const { return loading_; }

    void toggle();
    // The camera moved: a refresh once it has rested.
    void cameraMoved();
    QCoro::Task<> refresh();

    // The panel while on: a column when wide, a row at the foot otherwise; nullptr when off.
    QWidget* buildPanel(bool wide, QWidget* parent);
    // Wide, in the right column from top down; narrow, above the foot of the area.
    void placePanel(const QRect& area, bool wide, int top);

    // "lat", "lon" with 3 decimals and the radius in km.
    static QList<std::pair<QString, QString>> query(const GeoPoint& centre, const GeoPoint& northEast);

Q_SIGNALS:
    void changed();

private:
    Inputs inputs_;
    QTimer* timer_;
    bool on_ = false;
    QList<Webcam> webcams_;
    bool setup_ = false;
    bool answered_ = false;
    std::optional<QString> error_;
    bool loading_ = false;
    QPointer<QWidget> panel_;
};
