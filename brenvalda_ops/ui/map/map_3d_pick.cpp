/*
 * Adds the map's pick and procedures to the inputs and tap handlers of the 3D view. Each wrapped
 * handler keeps the one set before it and passes on what it does not take itself, so the earlier
 * handlers must be in place first.
 */
#include "ui/map/map_3d_pick.h"

#include "ui/map/map_host.h"
#include "ui/map/map_pick_state.h"
#include "ui/map/procedure_layers.h"
#include "ui/map/terrain3d_bridge.h"

#include <QPointer>
#include <QWidget>

void map3dProcedureInputs(MapHost& host, Repo& repo, Terrain3dInputs& inputs)
{
    const bool picking = host.servedPick() != nullptr;
    // Only ever switches planning on: a true set by the caller survives when no pick is served.
    inputs.planning = inputs.planning || picking;
    inputs.procedures = std::nullopt;
    if (host.shown().procedures && !picking)
        inputs.procedures = MapProcedureLayers::of(host.hostWidget(), repo)->procedures3d(host.clockNow());
}

void map3dPickEvents(MapHost& host, Repo& repo, Terrain3dEvents& events)
{
    // The host is the widget; the handlers outlive neither.
    QPointer<QWidget> self(host.hostWidget());
    MapHost* screen = &host;
    const auto picked = [self, screen](const GeoPoint& position) {
        // The pick is looked up at each tap, since one may begin or end after the wrapping. self
        // is tested first because screen is a plain pointer that does not notice the widget's
        // destruction.
        MapPickState* pick = self ? screen->servedPick() : nullptr;
        if (!pick) return false;
        pick->tap(position);
        return true;
    };
    const auto point = [picked](std::function<void(GeoPoint, std::optional<double>, QPointF)> before) {
        return [picked, before](GeoPoint position, std::optional<double> ground, QPointF at) {
            if (!picked(position) && before) before(position, ground, at);
        };
    };
    events.onWhat = point(events.onWhat);
    events.onHere = point(events.onHere);
    // The capture copies the old handler before the assignment replaces it.
    events.onPlanTap = [picked, before = events.onPlanTap](GeoPoint position) {
        if (!picked(position) && before) before(position);
    };
    events.onTap = [self, repo = &repo, before = events.onTap](QString kind, QString id, GeoPoint position) {
        if (self && kind == u"procedure") {
            MapProcedureLayers::of(self, *repo)->open(id);
            return;
        }
        if (before) before(std::move(kind), std::move(id), position);
    };
}
