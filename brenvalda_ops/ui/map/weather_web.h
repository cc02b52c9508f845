#pragma once

// The weather service inside the program's windows: its full page (WindyPage) and the
// see-through overlay of its embeddable map over the operational map (WindyOverlay), both in
// the host's web engine as outside pages (no channel to the program, web addresses only).

#include "services/platform/plugin_registry.h"
#include "ui/widgets/map_projection.h"
#include "ui/map/weather_service.h"

#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>

// The page "Windy": the service's page once loaded, a spinner before; the action "Open in the
// browser". Without a web engine, or when the page cannot start, the address goes to the
// system browser and the page closes.
class WindyPage : public QWidget {
    Q_OBJECT

public:
    WindyPage(QUrl address, QWidget* parent = nullptr);
    ~WindyPage() override;
    bool ready() const { return ready_; }
    const QUrl& address() const { return address_; }

private:
    void start();

    QUrl address_;
    QWidget* body_ = nullptr;
    std::unique_ptr<WebViewFactory::WebPage> page_;
    bool ready_ = false;
};

// The service's embeddable map over the map (key "windy-overlay"): laid out at one and a half
// times the space given, scaled and moved with the map camera from the page's anchor, turned by
// the bearing, at the given opacity; it takes no pointer events itself (the map passes the middle
// button's drags in through forward()).
class WindyOverlay : public QWidget {
    Q_OBJECT

public:
    // How long the camera rests before the page follows it.
    static constexpr int followMillis = 700;

    explicit WindyOverlay(WebViewFactory* views, QWidget* parent = nullptr);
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

    WebViewFactory* views_;
    std::unique_ptr<WebViewFactory::WebPage> page_;
    WindyOverlayState state_;
    QTimer follow_;
    double opacity_ = 0.85;
    double bearing_ = 0;
    bool failed_ = false;
    class QLabel* notice_ = nullptr;
};
