/*
 * Decides when the camera moves by itself, and where to. A build queues the first fit and a check
 * of the duty; a fleet answer runs the jump to a helicopter and the same check at once. Two flags
 * share out the first move: fitted_ says that it was claimed, jumped_ that another move has
 * replaced it. The last duty id and whether the duty helicopter was airborne are kept, so that a
 * move follows a change and not every poll.
 */
#include "ui/map/map_frame_state.h"

#include "duty/duty_helicopter.h"
#include "model/base_places.h"
#include "model/lookups.h"
#include "planning/italy_regions.h"
#include "services/repo.h"
#include "ui/map/map_fleet_state.h"
#include "ui/map/map_focus_state.h"
#include "ui/map/map_host.h"
#include "ui/widgets/map_view.h"
#include "util/dates.h"

#include <algorithm>

MapFrameState::MapFrameState(Repo& repo, MapHost& host, MapView& view, std::optional<QString> focusHelicopterId,
                             std::function<std::optional<Subject>()> subject, QObject* parent)
    : QObject(parent), repo_(repo), host_(host), view_(view), subject_(std::move(subject)),
      pendingFocusId_(std::move(focusHelicopterId))
{
}

void MapFrameState::takeFirstMove()
{
    // The first flag keeps later builds from queueing the fit, the second stops one that is queued
    // already.
    fitted_ = true;
    jumped_ = true;
}

void MapFrameState::built(const QList<GeoPoint>& all, bool fleetPolled)
{
    // The first fit waits for the fleet's first answer, so that it takes the aircraft in too.
    if (!fitted_ && host_.mapReady() && fleetPolled && !all.isEmpty()) {
        // Claimed before the call is queued, so that a second build in the meantime does not queue
        // another fit.
        fitted_ = true;
        QMetaObject::invokeMethod(this, [this, all] {
            if (jumped_) return;
            if (const std::optional<Subject> s = subject_()) {
                host_.fitAll(s->points, s->maxZoom);
                return;
            }
            const QList<GeoPoint> frame = dutyFrame();
            if (!frame.isEmpty()) {
                frameDutyId_ = currentDutyId();
                frameDutyKnown_ = true;
                host_.fitAll(frame, 9);
            } else {
                host_.fitAll(all, 10);
            }
        }, Qt::QueuedConnection);
    }
    // Queued behind the fit, so it finds the duty id the fit has just recorded and does not frame
    // the same region twice.
    QMetaObject::invokeMethod(this, [this] { checkDutyFrame(); }, Qt::QueuedConnection);
}

void MapFrameState::fleetAnswered()
{
    autoFocus();
    checkDutyFrame();
}

std::optional<QString> MapFrameState::currentDutyId() const
{
    const auto user = repo_.userId();
    if (!user) return std::nullopt;
    const auto duty = DutyHelicopter::currentDutyOf(*user, repo_, toLocal(host_.clockNow()));
    if (!duty) return std::nullopt;
    return duty->id();
}

QList<GeoPoint> MapFrameState::dutyFrame() const
{
    const auto user = repo_.userId();
    if (!user) return {};
    const auto duty = DutyHelicopter::currentDutyOf(*user, repo_, toLocal(host_.clockNow()));
    if (!duty) return {};
    // Stays null when the base has no place or no region is found for it; all the regions'
    // outlines are framed then.
    const ItalyRegion* region = nullptr;
    if (const auto base = Lookups::base(repo_, duty->baseId()))
        if (const auto place = BasePlaces::of(*base)) region = ItalyRegions::of(*place);
    QList<GeoPoint> points;
    if (region) {
        for (const QList<GeoPoint>& ring : region->outlines()) points.append(ring);
    } else {
        for (const ItalyRegion& r : ItalyRegions::table())
            for (const QList<GeoPoint>& ring : r.outlines()) points.append(ring);
    }
    return points;
}

void MapFrameState::checkDutyFrame()
{
    if (!host_.mapReady()) return;
    const std::optional<QString> id = currentDutyId();
    // The first check just records the duty. After that, A to B fits B's region, A to none moves
    // nothing, and none to A fits again.
    const bool changed = frameDutyKnown_ && id != frameDutyId_;
    frameDutyId_ = id;
    frameDutyKnown_ = true;
    if (changed && id) {
        const QList<GeoPoint> frame = dutyFrame();
        if (!frame.isEmpty()) host_.fitAll(frame, 9);
    }
}

void MapFrameState::autoFocus()
{
    if (!host_.mapReady()) return;
    const std::optional<FleetPositions>& positions = MapFleetState::sharedPositions(repo_);
    const auto helicopterOf = [&](const QString& id) -> std::optional<Helicopter> {
        for (const Helicopter& h : Lookups::helicopters(repo_))
            if (h.id() == id) return h;
        return std::nullopt;
    };
    std::optional<QString> target;
    if (pendingFocusId_ && !pendingFocusId_->isEmpty())
        if (const auto h = helicopterOf(*pendingFocusId_); h && positions && positions->fixOf(h->registration()))
            target = pendingFocusId_;
    bool airborne = false;
    const std::optional<QString> dutyHeliId = host_.shown().dutyHelicopterId;
    if (dutyHeliId && positions)
        if (const auto h = helicopterOf(*dutyHeliId))
            if (const AircraftFix* fix = positions->fixOf(h->registration()))
                airborne = positions->isLive(h->registration()) && !fix->onGround && fix->speedKt.value_or(0) > 40;
    // Only the change to airborne counts, and a duty helicopter already flying at the first check
    // counts as one, since the flag starts false. A helicopter asked for goes before it.
    if (airborne && !dutyHeliAirborne_ && !target) target = dutyHeliId;
    dutyHeliAirborne_ = airborne;
    if (!target) return;
    std::optional<GeoPoint> point;
    // A requested jump is the map's first camera move: no first fit after it.
    takeFirstMove();
    for (const Craft& c : host_.crafts())
        if (c.helicopter.id() == *target && c.fix) point = c.fix->point();
    if (!point) return;
    // The request is given up here and not before, so one whose aircraft had no fix in the last
    // build is tried again at the next answer.
    pendingFocusId_ = QString();
    host_.focus().set(target);
    host_.moveMap(*point, std::max(view_.zoom(), 12.0));
}
