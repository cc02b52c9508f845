#pragma once

// The webcams of the map: the panel of image tiles (a column beside the map or a strip along
// its foot) with the note that says why nothing shows, and the refresh that asks the company
// server for the webcams around the map view.

#include "model/geo_point.h"
#include "ui/map/weather_service.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace WebcamTexts {
// The note of the panel, the first that applies; empty for none.
QString note(bool needsKey, const std::optional<QString>& error, bool loading, int count);
// Place and distance joined by " · ", the empty one left out.
QString detail(const Webcam& cam);
QString distance(double km);
// Only web addresses are fetched or opened: a reply must not reach files or other handlers.
bool isWebAddress(const QString& address);
} // namespace WebcamTexts

struct WebcamPanelOptions {
    // Fetches a still image and answers it (a null image when it failed) to the callback.
    std::function<void(QWidget* context, const QUrl& address, std::function<void(QImage)> done)> fetchImage = {};
    // Opens a webcam's page in the browser.
    std::function<bool(const QUrl&)> openUrl = {};
};

class WebcamPanel : public QWidget {
    Q_OBJECT
public:
    WebcamPanel(QList<Webcam> webcams, bool needsKey, std::optional<QString> error, bool loading, bool horizontal,
                WebcamPanelOptions options = {}, QWidget* parent = nullptr);

    QString note() const { return note_; }

private:
    QWidget* tile(const Webcam& cam, std::optional<int> width);

    WebcamPanelOptions options_;
    QString note_;
};

// The webcams the map screen shows and their refresh: on while the panel is shown, a request
// when switched on and 900 ms after the camera rests, answers dropped once switched off.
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
};
