#pragma once

#include "services/platform/plugin_registry.h"
#include "ui/map/weather_service.h"
#include "ui/widgets/map_projection.h"

#include <QTimer>
#include <QWidget>

#include <memory>

// The service's embeddable map over the map (key "windy-overlay"): laid out at one and a half
// times the space given, scaled and moved with the map camera from the page's anchor, turned by
// the bearing, at the given opacity; it takes no pointer events itself (the map passes the middle
// button's drags in through forward()).
class WindyOverlay : public QWidget {
    Q_OBJECT

public:
    // How long the camera rests before the page follows it.
    static constexpr int followMillis = 700;

    // The page shows the layer and level chosen in windy and follows their changes.
    WindyOverlay(Windy& windy, WebViewFactory* views, QWidget* parent = nullptr);
    ~WindyOverlay() override;

    void setOpacity(double opacity);
    void setBearing(double degrees);
    // A camera of the map: the first one starts the page there.
    void onCamera(const MapCamera& camera);
    // The camera rested (the follow timer's end; tests call it at once).
    void settle();
    void forward(const QString& phase, const QPointF& position);

    bool loaded() const { return state_.loaded(); }
    // The page could not load: the view is hidden and the overlay says so in its place.
    bool failed() const { return failed_; }
    const WindyOverlayState& state() const { return state_; }
    // The view of the page; none until it started.
    QWidget* pageWidget() const;
    // The page's look for a fit, a bearing and an opacity, as a script.
    static QString fitScript(const WindyFit& fit, double bearingDegrees, double opacity, const QSizeF& page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void load(const GeoPoint& centre, int zoom);
    void applyFit();
    void loadEnded(bool ok);
    void placeNotice();

    Windy& windy_;
    WebViewFactory* views_;
    std::unique_ptr<WebViewFactory::WebPage> page_;
    WindyOverlayState state_;
    QTimer follow_;
    double opacity_ = 0.85;
    double bearing_ = 0;
    bool failed_ = false;
    class QLabel* notice_ = nullptr;
};
