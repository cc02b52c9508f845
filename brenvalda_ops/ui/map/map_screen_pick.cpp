// The map screen's side of picking: a question of MapPick served with its banner, pin and
// taps; a base pin picked as its landing site; and where a tap lands while planning.
#include "ui/map/map_screen.h"

#include "ui/map/map_site_state.h"

#include "flight/flight_log.h"
#include "model/base_places.h"
#include "model/landing_site.h"
#include "services/app_services.h"
#include "services/session.h"
#include "ui/map/landing_site_layer.h"
#include "ui/map/lid_presets.h"
#include "ui/map/map_pick_banner.h"
#include "ui/map/map_pick_state.h"
#include "ui/widgets/map_view.h"
#include "ui/shared/map/place_search.h"
#include "ui/map/tasking_plan.h"
#include "ui/map/whats_here_host.h"

#include <QLineF>

void MapScreen::startPick()
{
    // Points added without a LID take the one the presets give for them.
    plan_->setLidResolver([this](const TaskPoint& point, const std::optional<TaskPoint>& previous) {
        return withPresetLid(repo_, point, previous);
    });
    pick_ = new MapPickState(
        repo_, [this]() -> MapPickState::Feed {
            AppServices* services = AppScope::of(this);
            return services ? placeFeedOf(services->session().client()) : MapPickState::Feed{};
        },
        clock(), this);
    connect(pick_, &MapPickState::changed, this, &MapScreen::scheduleRebuild);
    connect(pick_, &MapPickState::startAt, this, [this](GeoPoint point) {
        here_->close();
        // The question's start is the map's first camera move.
        fitted_ = true;
        jumped_ = true;
        QMetaObject::invokeMethod(this, [this, point] {
            if (mapReady_) moveMap(point, std::max(view_->zoom(), 12.0));
        }, Qt::QueuedConnection);
    });
    // A map made for a question already pending goes to its start once it can.
    connect(view_, &MapView::ready, this, [this] {
        if (pick_->served() && pick_->point() && !pick_->siteId()) moveMap(*pick_->point(), std::max(view_->zoom(), 12.0));
    });
    pick_->adopt();
}

// A mission edit takes the map's input first; the pick waits for its end.
bool MapScreen::pickServed() const { return pick_ && pick_->served() && !editServed(); }

void MapScreen::pickBase(const BasePlace& place)
{
    const QString siteId = QStringLiteral("landingSite:base-") + place.base.id();
    if (const auto site = LandingSiteLookups::landingSite(repo_, siteId)) pick_->pickSite(site->id(), site->routeName(), place.point);
    else pick_->pickSite(siteId, place.base.name() + QStringLiteral(" base"), place.point);
}

void MapScreen::buildPickControls()
{
    pickBanner_ = nullptr;
    if (!pickServed()) return;
    pickBanner_ = new MapPickBanner(*pick_, this);
    controls_.append(pickBanner_);
}

void MapScreen::placePickControls()
{
    if (!pickBanner_) return;
    const int w = std::min(520, std::max(0, width() - 24));
    pickBanner_->setFixedWidth(w);
    pickBanner_->setGeometry((width() - w) / 2, 66, w, pickBanner_->sizeHint().height());
    pickBanner_->raise();
}

TaskPoint MapScreen::planTapPoint(const GeoPoint& point) const
{
    TaskPoint chosen{.lat = point.lat, .lon = point.lon};
    double best = 28;
    const QPointF tap = view_->toScreen(point);
    // Sites count only once they are drawn: the map laid out, zoom 9 and up, the layer on.
    if (mapReady_ && view_->zoom() >= 9 && sites_->shown()) {
        for (const LandingSite& site : LandingSiteLookups::landingSites(repo_)) {
            const std::optional<GeoPoint> at = site.point();
            if (!at || sites_->hiddenKinds().contains(site.kind())) continue;
            const double d = QLineF(tap, view_->toScreen(*at)).length();
            if (d < best) {
                best = d;
                chosen = TaskPoint::site(site);
            }
        }
    }
    for (const BasePlace& place : places_) {
        const double d = QLineF(tap, view_->toScreen(place.point)).length();
        if (d < best) {
            best = d;
            chosen = baseTaskPoint(place.base, place.point, nullptr);
        }
    }
    return chosen;
}
