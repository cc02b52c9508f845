#pragma once

// The weather pickers, the layer sheet, the map's weather row and the opening of the weather
// service's page. The embedded overlay is not offered on this platform (the page opens in
// the system browser instead), and the weather page hands its address to the browser too:
// the program's web view shows only pages shipped with it.

#include "model/geo_point.h"
#include "ui/map/weather_service.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>

class QComboBox;
class QUrl;

namespace WindyViews {

// Whether the embedded overlay runs here: not on this platform.
bool canOverlay();
// Opens Windy::at in the system browser; the launcher can be set for tests.
bool open(const GeoPoint& point, double zoom);
// The weather page: here the system browser (see above); completes at once.
QCoro::Task<> show(QWidget* context, const GeoPoint& point, double zoom);
void setLauncherForTest(std::function<bool(const QUrl&)> launcher);

// The layer sheet: the level drop-down and one row per layer; the picked layer, none when
// dismissed.
QCoro::Task<std::optional<WindyLayer>> showLayers(QWidget* context, WindyLayer current, bool overlayOn);

} // namespace WindyViews

// The two drop-downs bound to the program's layer and level (keys "windy-layer", "windy-level").
class WindyPickers : public QWidget {
    Q_OBJECT

public:
    explicit WindyPickers(QWidget* parent = nullptr);

private:
    void follow();
    QComboBox* layer_;
    QComboBox* level_;
};

// The map row that opens the weather page at the map view (key "map-windy").
class WindyTile : public QWidget {
    Q_OBJECT

public:
    explicit WindyTile(std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(class QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
};
