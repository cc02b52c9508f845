/*
 * Loads the shipped routes without holding up the constructor, turns them into layers for the host
 * to draw, and stores the button's switch in the repo, where the next construction reads it.
 */
#include "ui/map/map_kml_state.h"

#include "services/repo.h"
#include "ui/map/kml/kml_assets.h"
#include "ui/map/map_host.h"

#include <QCoroTask>

MapKmlState::MapKmlState(Repo& repo, MapHost& host, QObject* parent) : QObject(parent), repo_(repo), host_(host)
{
    if (repo_.metaBool(QStringLiteral("map.routesOn")) == true) shown_ = true;
    // The shipped routes arrive after the first frame; a map closed meanwhile takes nothing.
    [](MapKmlState* self, LifeGuard::Token alive) -> QCoro::Task<> {
        // self and the token are parameters because the coroutine keeps those, while captures
        // would go with the temporary lambda.
        const std::vector<KmlSource> sources = co_await loadKmlAssets();
        if (!*alive) co_return;
        const std::vector<KmlRoute> routes = kmlRoutes(sources);
        self->layers_ = routes.empty() ? QList<MapLayer>{} : kmlRouteLayers(routes);
        self->host_.scheduleRebuild();
    }(this, life_.token());
}

// Marks the token dead, which the loading checks before it touches this object.
MapKmlState::~MapKmlState() { life_.end(); }

void MapKmlState::addButton()
{
    host_.addButton(QStringLiteral("map-routes-button"), QStringLiteral("route"),
                    shown_ ? QStringLiteral("Hide the routes") : QStringLiteral("Show the routes"), shown_, [this] {
                        shown_ = !shown_;
                        repo_.setMeta(QStringLiteral("map.routesOn"), shown_);
                        host_.scheduleRebuild();
                    });
}
