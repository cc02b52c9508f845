#pragma once

// The webcams of the map: the panel of image tiles (a column beside the map or a strip along
// its foot) with the note that says why nothing shows.

#include "model/geo_point.h"
#include "ui/map/weather_service.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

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

