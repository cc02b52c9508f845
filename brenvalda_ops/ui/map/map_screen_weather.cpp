// The map screen's weather: the row at the top left, the overlay of the weather service over the
// 2D map or the 3D view, and the middle button's drags that reach the overlay's page.
#include "ui/map/map_screen.h"

#include "ui/map/map_3d.h"
#include "ui/map/map_overlays.h"
#include "ui/widgets/map_view.h"
#include "ui/map/terrain3d_view.h"
#include "ui/map/weather_views.h"
#include "ui/map/weather_web.h"
#include "ui/map/webcams.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include <cmath>

namespace {

// The overlay's opacity at steps 1, 2 and 3.
double mapWeatherOpacity(int step) { return step == 1 ? 0.85 : step == 2 ? 0.55 : 0.3; }

// Passes the middle button's drags over the map on to the overlay; the map handles them too.
class MapWeatherPointer : public QObject {
public:
    // The overlay is asked for at each event and not stored, because it is deleted and made again
    // while this filter stays installed.
    MapWeatherPointer(std::function<WindyOverlay*()> overlay, QObject* parent) : QObject(parent), overlay_(std::move(overlay)) {}

protected:
    // Returns false on every path, so the watched view still receives the event. Moves and
    // releases are forwarded only after a press has started a drag.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
        WindyOverlay* overlay = overlay_();
        // The cast is valid because only press, move and release events get this far, and they are
        // mouse events.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!overlay || mouse->pointingDevice()->type() != QInputDevice::DeviceType::Mouse) return false;
        // Going through the global position makes the same filter serve the map and the 3D view,
        // whatever the place of the watched widget.
        const QPointF at = overlay->mapFromGlobal(mouse->globalPosition());
        if (type == QEvent::MouseButtonPress) {
            // Only the middle button alone starts a drag in the page.
            if (mouse->buttons() != Qt::MiddleButton) return false;
            dragging_ = true;
            overlay->forward(QStringLiteral("down"), at);
        } else if (dragging_ && type == QEvent::MouseMove) {
            overlay->forward(QStringLiteral("move"), at);
        } else if (dragging_ && mouse->button() == Qt::MiddleButton) {
            // The drag ends when the middle button itself goes up. Another button pressed and
            // released meanwhile does not end it.
            overlay->forward(QStringLiteral("up"), at);
            dragging_ = false;
        }
        (void)watched;
        return false;
    }

private:
    std::function<WindyOverlay*()> overlay_;
    bool dragging_ = false;
};

} // namespace

// Null while the overlay is off; the pointer clears itself when the widget is deleted.
WindyOverlay* MapScreen::weatherOverlay() const { return overlay_.data(); }

// Makes the row anew from the current state. On a narrow map an open search leaves only the button
// that closes it; otherwise the row holds the weather, layers and webcam buttons, with the focus
// button while the overlay is on and a search button when narrow.
void MapScreen::buildWeatherRow()
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("map-wx-row"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    // Set before the early return below, so that the row with only the close button is placed as
    // well.
    weatherRow_ = row;
    controls_.append(row);
    if (!wide_ && searchOpen_) {
        auto* close = new HudButton(QStringLiteral("map-search-button"), QStringLiteral("close"), QStringLiteral("Close the search"), row);
        connect(close, &QAbstractButton::clicked, this, [this] {
            searchOpen_ = false;
            scheduleRebuild();
        });
        h->addWidget(close);
        return;
    }
    const WindyLayer layer = Windy::instance().layer();
    const bool on = overlayStep_ > 0;
    const QString label = windyLabel(layer);
    // While on, the tooltip gives the opacity as a rounded percentage: 85, 55 or 30 for steps 1, 2
    // and 3.
    auto* weather = new HudButton(QStringLiteral("map-weather"), WindyViews::icon(layer),
                                  on ? label + QStringLiteral(" %1%: press for less, then off")
                                           .arg(std::lround(mapWeatherOpacity(overlayStep_) * 100))
                                     : label + QStringLiteral(" (Windy) over the map"),
                                  row);
    weather->setActive(on);
    connect(weather, &QAbstractButton::clicked, this, [this] {
        // Without an embedded web engine the service opens in the browser instead.
        if (!WindyViews::canOverlay()) {
            WindyViews::open(view_->centre(), view_->zoom());
            return;
        }
        // Each press goes one step on, 0, 1, 2, 3 and back to 0, so the overlay starts strong,
        // fades twice and then goes off.
        windyStep((overlayStep_ + 1) % 4);
    });
    h->addWidget(weather);
    auto* more = new HudButton(QStringLiteral("map-weather-more"), QStringLiteral("more_vert"),
                               QStringLiteral("Weather layers: wind, radar, rain, clouds ..."), row);
    connect(more, &QAbstractButton::clicked, this, [this] {
        QPointer<MapScreen> self(this);
        // The screen is passed as a parameter because a coroutine keeps its own copy of its
        // parameters, while captures would end with this temporary lambda.
        [](QPointer<MapScreen> screen) -> QCoro::Task<> {
            const std::optional<WindyLayer> picked =
                co_await WindyViews::showLayers(screen, Windy::instance().layer(), screen->overlayStep_ > 0);
            // The screen may have gone while the list was open, or nothing was picked.
            if (!screen || !picked) co_return;
            Windy::instance().setLayer(*picked);
            // Picking a layer also turns a switched-off overlay on at step 1. One already on keeps
            // its step and its opacity.
            if (screen->overlayStep_ == 0 && WindyViews::canOverlay()) screen->windyStep(1);
            else screen->scheduleRebuild();
        }(self);
    });
    h->addWidget(more);
    if (on) {
        auto* focus = new HudButton(QStringLiteral("map-windy-focus"), QStringLiteral("pan_tool"),
                                    overlayFocus_ ? QStringLiteral("Show the map controls again")
                                                  : QStringLiteral("Hide the map controls to use Windy. Hold the middle mouse button to "
                                                                   "use the cursor in Windy"),
                                    row);
        focus->setActive(overlayFocus_);
        connect(focus, &QAbstractButton::clicked, this, [this] {
            overlayFocus_ = !overlayFocus_;
            scheduleRebuild();
        });
        h->addWidget(focus);
    }
    h->addSpacing(4);
    auto* cams = new HudButton(QStringLiteral("map-webcams"), QStringLiteral("videocam"), QStringLiteral("Webcams of this area"), row);
    cams->setActive(webcams_->on());
    connect(cams, &QAbstractButton::clicked, this, [this] { webcams_->toggle(); });
    h->addWidget(cams);
    if (!wide_) {
        h->addSpacing(4);
        auto* search = new HudButton(QStringLiteral("map-search-button"), QStringLiteral("search"),
                                     QStringLiteral("Search streets, places, airports"), row);
        connect(search, &QAbstractButton::clicked, this, [this] {
            here_->loadAero();
            searchOpen_ = true;
            scheduleRebuild();
        });
        h->addWidget(search);
    }
}

// Runs after the row is built: it shrinks the row to its buttons and raises it above its siblings,
// the overlay included.
void MapScreen::placeWeatherRow()
{
    if (!weatherRow_) return;
    weatherRow_->adjustSize();
    weatherRow_->move(12, 12);
    weatherRow_->raise();
}

// The overlay follows the step at once, while the buttons wait for the scheduled rebuild to show
// it.
void MapScreen::windyStep(int step)
{
    overlayStep_ = step;
    // Off, the overlay gives the controls back.
    if (overlayStep_ == 0) overlayFocus_ = false;
    updateWeatherOverlay();
    scheduleRebuild();
}

// Brings the overlay in line with the step, the 3D mode and the map's readiness. It can be called
// again at any time: an existing overlay is kept and only updated.
void MapScreen::updateWeatherOverlay()
{
    const bool in3d = mode3d_ && mode3d_->on();
    // In 3D the overlay also waits for the map to be ready; in 2D it may be made earlier.
    const bool wanted = overlayStep_ > 0 && WindyViews::canOverlay() && (!in3d || mapReady_);
    if (!wanted) {
        // Deleting a null pointer does nothing, so this also serves when no overlay exists. The
        // cleared pointer makes the next call build a fresh one.
        delete overlay_.data();
        return;
    }
    // One filter serves every later overlay, so it is made and installed on the 2D map only once.
    if (!weatherPointer_) {
        weatherPointer_ = new MapWeatherPointer([this] { return overlay_.data(); }, this);
        view_->installEventFilter(weatherPointer_);
    }
    const bool fresh = !overlay_;
    if (fresh) {
        overlay_ = new WindyOverlay(WindyViews::webViews(), this);
        overlay_->setGeometry(rect());
        overlay_->show();
    }
    // Installing the same filter again on the same widget does not double its events, so this can
    // run at each call and also reaches a 3D view made since the last one.
    if (in3d && mode3d_->view()) mode3d_->view()->installEventFilter(weatherPointer_);
    // Above the map and the 3D view, below the controls (made after it).
    overlay_->raise();
    overlay_->setOpacity(mapWeatherOpacity(overlayStep_));
    // The 2D map hands over a bearing of 0, which also undoes the one left from 3D.
    overlay_->setBearing(in3d ? mode3d_->bearing() : 0);
    // A new overlay has had no camera yet, so it gets the present one here. An existing one is not
    // sent it again.
    if (fresh && mapReady_) overlay_->onCamera(view_->camera());
}
