#include "ui/map/map_3d_pick.h"

#include "ui/map/map_pick_state.h"
#include "ui/map/map_screen.h"
#include "ui/map/procedure_layers.h"
#include "ui/map/terrain3d_bridge.h"

#include <QPointer>

void map3dProcedureInputs(MapScreen& screen, Terrain3dInputs& inputs)
{
    const bool picking = screen.pickServed();
    inputs.planning = inputs.planning || picking;
    inputs.procedures = std::nullopt;
    if (screen.proceduresOn() && !picking)
        inputs.procedures = MapProcedureLayers::of(&screen, screen.repo())->procedures3d(screen.clockNow());
}

void map3dPickEvents(MapScreen& screen, Terrain3dEvents& events)
{
    QPointer<MapScreen> self(&screen);
    const auto picked = [self](const GeoPoint& position) {
        if (!self || !self->pickServed()) return false;
        self->pickState()->tap(position);
        return true;
    };
    const auto point = [picked](std::function<void(GeoPoint, std::optional<double>, QPointF)> before) {
        return [picked, before](GeoPoint position, std::optional<double> ground, QPointF at) {
            if (!picked(position) && before) before(position, ground, at);
        };
    };
    events.onWhat = point(events.onWhat);
    events.onHere = point(events.onHere);
    events.onPlanTap = [picked, before = events.onPlanTap](GeoPoint position) {
        if (!picked(position) && before) before(position);
    };
    events.onTap = [self, before = events.onTap](QString kind, QString id, GeoPoint position) {
        if (self && kind == u"procedure") {
            MapProcedureLayers::of(self, self->repo())->open(id);
            return;
        }
        if (before) before(std::move(kind), std::move(id), position);
    };
}
