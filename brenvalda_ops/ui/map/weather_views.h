#pragma once

// The weather pickers, the layer sheet and the opening of the weather
// service's page: inside the program where the host has a web engine (WindyPage, and the
// overlay over the map), else in the system browser.

#include "model/geo_point.h"
#include "ui/map/weather_service.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>

class QComboBox;
class QUrl;
class Repo;
class WebViewFactory;

namespace WindyViews {

// The web engine of the store's weather page and overlay: set at start-up where the host has
// one (tests set their own); none: both go to the browser.
void setWebViews(const Repo& store, WebViewFactory* views);
WebViewFactory* webViews(const Repo& store);
// Whether the embedded overlay runs here: where there is a web engine.
bool canOverlay(const Repo& store);
// Opens the store's Windy::at in the system browser, through the store's link opener.
bool open(const Repo& store, const GeoPoint& point, double zoom);
// Hands an address to the system browser.
bool launch(const Repo& store, const QUrl& address);
// The weather page at the store's Windy::at inside the program (the browser without a web
// engine); completes when the page is closed.
QCoro::Task<> show(QWidget* context, const Repo& store, const GeoPoint& point, double zoom);

// The layer's icon.
QString icon(WindyLayer layer);

// The layer sheet: the level drop-down of windy and one row per layer; the picked layer, none
// when dismissed.
QCoro::Task<std::optional<WindyLayer>> showLayers(QWidget* context, Windy& windy, WindyLayer current, bool overlayOn);

} // namespace WindyViews

// The two drop-downs bound to windy's layer and level (keys "windy-layer", "windy-level").
class WindyPickers : public QWidget {
    Q_OBJECT

public:
    explicit WindyPickers(Windy& windy, QWidget* parent = nullptr);

private:
    void follow();
    Windy& windy_;
    QComboBox* layer_;
    QComboBox* level_;
};

