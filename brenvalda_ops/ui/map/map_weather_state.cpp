/*
 * Keeps the weather overlay and its button row in step with one number, step_, which runs from 0
 * (off) to 3 (faintest). Presses in the row end in setStep(), which calls update() to create,
 * restyle or delete the overlay and then asks the host for a rebuild, so that icons, tooltips and
 * optional buttons are made afresh from the new state. An event filter on the map, and on the 3D
 * view when there is one, copies middle-button drags to the overlay. The overlay and the row are
 * held in QPointers because both are children of the host's widget and can be destroyed from
 * outside.
 */
#include "ui/map/map_weather_state.h"

#include "ui/map/map_3d.h"
#include "ui/map/map_host.h"
#include "ui/map/map_overlays.h"
#include "ui/widgets/map_view.h"
#include "ui/map/terrain3d_view.h"
#include "ui/map/weather_views.h"
#include "ui/map/windy_overlay.h"
#include "ui/map/map_webcams.h"
#include "ui/map/whats_here_host.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QMouseEvent>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// The overlay's opacity at steps 1, 2 and 3.
double mapWeatherOpacity(int step) { return step == 1 ? 0.85 : step == 2 ? 0.55 : 0.3; }

// Passes the middle button's drags over the map on to the overlay; the map handles them too.
class MapWeatherPointer : public QObject {
public:
    // Takes a function instead of a pointer because the overlay is deleted and remade while this
    // filter stays installed; each event asks for the current one.
    MapWeatherPointer(std::function<WindyOverlay*()> overlay, QObject* parent) : QObject(parent), overlay_(std::move(overlay)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // The type test has to come before the cast below: only these three types are sure to be a
        // QMouseEvent here.
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
        WindyOverlay* overlay = overlay_();
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Mouse events synthesised from touch carry the touch device, so they stop here and a
        // finger never drags in the page.
        if (!overlay || mouse->pointingDevice()->type() != QInputDevice::DeviceType::Mouse) return false;
        // Goes through global coordinates because the watched widget may be the map or the 3D
        // view, each with its own origin.
        const QPointF at = overlay->mapFromGlobal(mouse->globalPosition());
        if (type == QEvent::MouseButtonPress) {
            // Only the middle button alone starts a drag in the page.
            if (mouse->buttons() != Qt::MiddleButton) return false;
            dragging_ = true;
            overlay->forward(QStringLiteral("down"), at);
        } else if (dragging_ && type == QEvent::MouseMove) {
            overlay->forward(QStringLiteral("move"), at);
        } else if (dragging_ && mouse->button() == Qt::MiddleButton) {
            // On a release, button() is the one let go. Letting go of the left button during a
            // middle drag therefore doesn't end it.
            overlay->forward(QStringLiteral("up"), at);
            dragging_ = false;
        }
        (void)watched;
        // Returning false leaves the event to the watched widget, so the map still gets its own
        // press, move and release.
        return false;
    }

private:
    std::function<WindyOverlay*()> overlay_;
    bool dragging_ = false;
};

} // namespace

MapWeatherState::MapWeatherState(const Repo& store, MapHost& host, MapView& view, Map3dMode& mode3d, MapWebcams& webcams,
                                 WhatsHereHost& here, QObject* parent)
    : QObject(parent), store_(store), host_(host), view_(view), mode3d_(mode3d), webcams_(webcams), here_(here)
{
}

WindyOverlay* MapWeatherState::overlay() const { return overlay_.data(); }

void MapWeatherState::closeSearch()
{
    if (!searchOpen_) return;
    searchOpen_ = false;
    host_.scheduleRebuild();
}

void MapWeatherState::resized()
{
    if (overlay_) overlay_->setGeometry(host_.hostWidget()->rect());
}

void MapWeatherState::cameraMoved()
{
    if (overlay_) overlay_->onCamera(view_.camera());
}

// Builds a new row from the present state on each call and points row_ at it; the buttons are not
// updated in place. A change that affects them therefore has to go through
// host_.scheduleRebuild().
void MapWeatherState::buildRow()
{
    auto* row = new QWidget(host_.hostWidget());
    row->setObjectName(QStringLiteral("map-wx-row"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    row_ = row;
    host_.addControl(row);
    // In the narrow layout an open search leaves just the close button here; the early return
    // skips the weather and webcam buttons.
    if (!host_.wide() && searchOpen_) {
        auto* close = new HudButton(QStringLiteral("map-search-button"), QStringLiteral("close"), QStringLiteral("Close the search"), row);
        connect(close, &QAbstractButton::clicked, this, [this] {
            searchOpen_ = false;
            host_.scheduleRebuild();
        });
        h->addWidget(close);
        return;
    }
    const WindyLayer layer = Windy::of(store_).layer();
    const bool on = step_ > 0;
    const QString label = windyLabel(layer);
    auto* weather = new HudButton(QStringLiteral("map-weather"), WindyViews::icon(layer),
                                  on ? label + QStringLiteral(" %1%: press for less, then off")
                                           .arg(std::lround(mapWeatherOpacity(step_) * 100))
                                     : label + QStringLiteral(" (Windy) over the map"),
                                  row);
    weather->setActive(on);
    connect(weather, &QAbstractButton::clicked, this, [this] {
        // Without an embedded web engine the service opens in the browser instead.
        if (!WindyViews::canOverlay(store_)) {
            WindyViews::open(store_, view_.centre(), view_.zoom());
            return;
        }
        // Cycles 0, 1, 2, 3 and back to 0: from step 3, (3 + 1) % 4 is 0, which turns the overlay
        // off.
        setStep((step_ + 1) % 4);
    });
    h->addWidget(weather);
    auto* more = new HudButton(QStringLiteral("map-weather-more"), QStringLiteral("more_vert"),
                               QStringLiteral("Weather layers: wind, radar, rain, clouds ..."), row);
    connect(more, &QAbstractButton::clicked, this, [this] {
        QPointer<MapWeatherState> self(this);
        // The lambda captures nothing and takes all it needs as parameters, because a coroutine's
        // frame copies its parameters but not the captures of a temporary lambda, which would be
        // gone after the co_await. The QPointer shows whether this object was destroyed while the
        // choice was open.
        [](QPointer<MapWeatherState> state, QWidget* screen, Windy& windy) -> QCoro::Task<> {
            const std::optional<WindyLayer> picked = co_await WindyViews::showLayers(screen, windy, windy.layer(), state->step_ > 0);
            // The state goes with its screen.
            if (!state || !picked) co_return;
            windy.setLayer(*picked);
            // Choosing a layer while the overlay is off turns it on at step 1, and setStep()
            // schedules the rebuild itself. Otherwise the step stays and only the row has to be
            // rebuilt for the new icon and label.
            if (state->step_ == 0 && WindyViews::canOverlay(state->store_)) state->setStep(1);
            else state->host_.scheduleRebuild();
        }(self, host_.hostWidget(), Windy::of(store_));
    });
    h->addWidget(more);
    if (on) {
        auto* focus = new HudButton(QStringLiteral("map-windy-focus"), QStringLiteral("pan_tool"),
                                    focus_ ? QStringLiteral("Show the map controls again")
                                           : QStringLiteral("Hide the map controls to use Windy. Hold the middle mouse button to "
                                                            "use the cursor in Windy"),
                                    row);
        focus->setActive(focus_);
        connect(focus, &QAbstractButton::clicked, this, [this] {
            focus_ = !focus_;
            host_.scheduleRebuild();
        });
        h->addWidget(focus);
    }
    h->addSpacing(4);
    auto* cams = new HudButton(QStringLiteral("map-webcams"), QStringLiteral("videocam"), QStringLiteral("Webcams of this area"), row);
    cams->setActive(webcams_.on());
    connect(cams, &QAbstractButton::clicked, this, [this] { webcams_.toggle(); });
    h->addWidget(cams);
    if (!host_.wide()) {
        h->addSpacing(4);
        auto* search = new HudButton(QStringLiteral("map-search-button"), QStringLiteral("search"),
                                     QStringLiteral("Search streets, places, airports"), row);
        connect(search, &QAbstractButton::clicked, this, [this] {
            here_.loadAero();
            searchOpen_ = true;
            host_.scheduleRebuild();
        });
        h->addWidget(search);
    }
}

void MapWeatherState::placeRow()
{
    if (!row_) return;
    row_->adjustSize();
    row_->move(12, 12);
    row_->raise();
}

// Expects 0 to 3 and doesn't clamp; mapWeatherOpacity() would treat anything else as step 3.
// focus_ is cleared before the rebuild is scheduled, so the next row is built from matching state.
void MapWeatherState::setStep(int step)
{
    step_ = step;
    // Off, the overlay gives the controls back.
    if (step_ == 0) focus_ = false;
    update();
    host_.scheduleRebuild();
}

// Can be called at any time and repeatedly: it compares what is wanted with what exists. In 3D the
// overlay also waits until the 2D view has been laid out, whereas in 2D it is made without that
// wait.
void MapWeatherState::update()
{
    const bool in3d = mode3d_.on();
    const bool wanted = step_ > 0 && WindyViews::canOverlay(store_) && (!in3d || view_.isReady());
    if (!wanted) {
        // Deleting through the QPointer also nulls it, so the next wanted update() counts as
        // fresh. With no overlay this deletes nullptr, which does nothing.
        delete overlay_.data();
        return;
    }
    // Made once and kept for the life of this object, even while the overlay is off; the filter
    // then finds no overlay and lets events pass.
    if (!pointer_) {
        pointer_ = new MapWeatherPointer([this] { return overlay_.data(); }, this);
        view_.installEventFilter(pointer_);
    }
    const bool fresh = !overlay_;
    if (fresh) {
        overlay_ = new WindyOverlay(Windy::of(store_), WindyViews::webViews(store_), host_.hostWidget());
        overlay_->setGeometry(host_.hostWidget()->rect());
        overlay_->show();
    }
    // Repeated on every update because the 3D view may have appeared since the last one. Qt
    // doesn't add the same filter twice to one object, so the repeats don't double the drags.
    if (in3d && mode3d_.view()) mode3d_.view()->installEventFilter(pointer_);
    // Above the map and the 3D view, below the controls (made after it).
    overlay_->raise();
    overlay_->setOpacity(mapWeatherOpacity(step_));
    overlay_->setBearing(in3d ? mode3d_.bearing() : 0);
    // A new overlay has missed the earlier camera changes and is given the present one here; later
    // ones reach it through cameraMoved().
    if (fresh && view_.isReady()) overlay_->onCamera(view_.camera());
}
