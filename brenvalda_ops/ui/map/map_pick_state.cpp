/*
 * Works out the answer to the question MapPick holds: first a point, then a name for it. A
 * question comes in through adopt(), the point from its start, a tap or a pin, and the answer
 * leaves through MapPick::finish(). The name may arrive later from a coroutine, so a reply is
 * measured against the current point_ and siteId_ before it counts. changed() tells the views that
 * the pick has moved on.
 */
#include "ui/map/map_pick_state.h"
#include "ui/theme/map_look.h"

#include "model/landing_site.h"
#include "services/repo.h"
#include "services/service_clock.h"
#include "ui/map/map_bases.h"
#include "ui/map/map_host.h"
#include "ui/map/map_pick_banner.h"
#include "ui/map/map_markers.h"
#include "ui/map/pick_on_map.h"
#include "ui/shared/map/place_search.h"
#include "ui/widgets/material_icon.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

MapPickState::MapPickState(Repo& repo, MapHost& host, std::function<Feed()> feed, const ServiceClock& clock, QObject* parent)
    : QObject(parent), repo_(repo), host_(host), pick_(&MapPick::of(repo)), feed_(std::move(feed)), timer_(clock.makeTimer())
{
    connect(timer_.get(), &ServiceTimer::timeout, this, [this] {
        if (point_) lookUp(*point_);
    });
    connect(pick_, &MapPick::changed, this, &MapPickState::adopt);
}

// A lookup may still be waiting for its reply; ending the token makes it leave before it touches
// this object.
MapPickState::~MapPickState() { life_.end(); }

void MapPickState::adopt()
{
    if (!pick_) return;
    const std::shared_ptr<MapPickRequest>& pending = pick_->request();
    // Compared by pointer, so a new request with the same title and start still resets the pick.
    if (pending == request_) return;
    timer_->stop();
    request_ = pending;
    point_ = request_ ? request_->start : std::nullopt;
    place_.reset();
    siteId_.reset();
    busy_ = false;
    if (request_ && point_) {
        Q_EMIT startAt(*point_);
        lookUp(*point_);
    }
    // Needed even after lookUp(), which returns without a signal when there is no feed.
    Q_EMIT changed();
}

void MapPickState::tap(const GeoPoint& point)
{
    if (!request_) return;
    point_ = point;
    // Cleared at once, so that use() within the delay gives the bare point and not the name of the
    // previous one.
    siteId_.reset();
    place_.reset();
    Q_EMIT changed();
    // Taps in quick succession cost one lookup, for the last point.
    timer_->start(lookupDelayMillis);
}

void MapPickState::pickSite(const QString& siteId, const QString& name, const GeoPoint& point)
{
    if (!request_) return;
    // A lookup still in its delay is called off here; the reply to one already sent is dropped
    // because siteId_ is set.
    timer_->stop();
    point_ = point;
    siteId_ = siteId;
    place_ = PickedPlace{point, siteId, name, {}, {}, {}};
    busy_ = false;
    Q_EMIT changed();
}

void MapPickState::use()
{
    if (!request_ || !point_) return;
    if (pick_) pick_->finish(place_ ? *place_ : PickedPlace{*point_, std::nullopt, {}, {}, {}, {}});
}

void MapPickState::cancel()
{
    if (pick_) pick_->finish(std::nullopt);
}

QCoro::Task<> MapPickState::lookUp(GeoPoint point)
{
    const Feed feed = feed_ ? feed_() : Feed{};
    if (!feed) co_return;
    // Taken before the wait, as the object may be gone afterwards and no member could be read to
    // find out.
    const LifeGuard::Token alive = life_.token();
    ++lookups_;
    busy_ = true;
    Q_EMIT changed();
    std::optional<PlaceHit> hit;
    bool answered = false;
    try {
        const PlaceFeed reverse = feed;
        hit = co_await reversePlace(reverse, point);
        answered = true;
    } catch (const std::exception&) {
        // The pick works without a name.
    }
    if (!*alive) co_return;
    // A reply for a point no longer picked, or after a site was picked, is dropped.
    if (answered && request_ && point_ && point_->lat == point.lat && point_->lon == point.lon && !siteId_) {
        if (hit) place_ = PickedPlace{point, std::nullopt, hit->name, hit->address, hit->city, hit->country};
        else place_.reset();
    }
    busy_ = false;
    Q_EMIT changed();
}

QString MapPickState::line(const std::optional<GeoPoint>& point, const std::optional<PickedPlace>& place, bool busy)
{
    if (!point) return QStringLiteral("Tap the map where it is");
    QString text = QString::number(point->lat, 'f', 5) + QStringLiteral(", ") + QString::number(point->lon, 'f', 5);
    if (busy) return text + QStringLiteral("  \u2026");
    if (place) {
        QStringList parts{place->name, place->address, place->city};
        // Empty parts go, so a place with a name and a city but no address gets no doubled comma.
        parts.removeAll(QString());
        if (!parts.isEmpty()) text += QStringLiteral("  \u00b7  ") + parts.join(QStringLiteral(", "));
    }
    return text;
}

std::optional<MapLayer> MapPickState::pinLayer() const
{
    if (!request_ || !point_) return std::nullopt;
    MapLayer layer;
    layer.key = QStringLiteral("map-pick");
    layer.markers.append({.point = *point_, .size = {44, 44}, .alignment = Qt::AlignBottom | Qt::AlignHCenter,
                          .key = QStringLiteral("map-pick-pin"),
                          .paint = [](QPainter& p, const QRectF& box) {
                              materialIcon(QStringLiteral("place"), MapLook::current().red).paint(&p, box.toRect());
                          },
                          .passThrough = true});
    return layer;
}


void MapPickState::pickBase(const BasePlace& place)
{
    // The site id is derived from the base id: base "x1" gives "landingSite:base-x1". It is passed
    // on even when no such site is found, so a late reply still cannot replace the base's name.
    const QString siteId = QStringLiteral("landingSite:base-") + place.base.id();
    if (const auto site = LandingSiteLookups::landingSite(repo_, siteId)) pickSite(site->id(), site->routeName(), place.point);
    else pickSite(siteId, place.base.name() + QStringLiteral(" base"), place.point);
}

void MapPickState::buildBanner(bool served)
{
    banner_ = nullptr;
    if (!served) return;
    banner_ = new MapPickBanner(*this, host_.hostWidget());
    host_.addControl(banner_);
}

void MapPickState::placeBanner()
{
    if (!banner_) return;
    const int width = host_.hostWidget()->width();
    // At most 520 wide, else 12 free on both sides: a host 1000 wide gives 520 at x 240, one 400
    // wide gives 376 at x 12.
    const int w = std::min(520, std::max(0, width - 24));
    banner_->setFixedWidth(w);
    banner_->setGeometry((width - w) / 2, 66, w, banner_->sizeHint().height());
    banner_->raise();
}
