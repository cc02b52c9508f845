// The page of one preset route, the screen's planning bar (kept by its plan controller), and the
// tile layers drawn now with the offline packs behind two of them.
#include "ui/map/map_screen.h"

#include "duty/preset_route.h"
#include "duty/tasking.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/map_view.h"
#include "ui/map/place_search_box.h"
#include "ui/map/route_layer.h"
#include "ui/map/route_tools.h"
#include "ui/map/tasking_bar.h"
#include "ui/map/tasking_plan.h"
#include "ui/map/whats_here.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_stack.h"

#include "services/app_services.h"
#include "services/offline_cache.h"
#include "services/offline_maps/offline_maps.h"
#include "services/session.h"
#include "ui/map/map_pack_layers.h"
#include "ui/widgets/map_tiles.h"
#include "ui/map/pressure_centres.h"
#include "ui/map/vector_tile.h"
#include "ui/map/vector_tile_source.h"

#include <QDebug>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

TaskingBar* MapScreen::taskingBar() const { return planBar_->bar(); }

void MapScreen::showPresetRoute(const QString& routeId) { planBar_->showPresetRoute(routeId); }

const std::optional<QString>& MapScreen::routeId() const { return planBar_->routeId(); }

QCoro::Task<> MapScreen::showRoute(QWidget* context, Repo& repo, QString routeId)
{
    auto* page = new PageScaffold(QStringLiteral("Route"), new MapScreen(repo, {.active = true, .routeId = routeId}));
    page->setObjectName(QStringLiteral("map-route-page"));
    ModalResult<bool> closed;
    QObject::connect(page, &QObject::destroyed, [closed] { closed.complete(true); });
    if (!pushPage(context, page)) co_return;
    co_await closed;
}

QCoro::Task<std::optional<TaskPoint>> MapScreen::choosePlaceForPlan() { return planBar_->choosePlace(); }

void MapScreen::sendPlan() { planBar_->send(); }

QCoro::Task<> MapScreen::loadIntoPlan() { return planBar_->loadIntoPlan(); }

QList<MapTileLayer*> MapScreen::tileLayersNow() const
{
    QList<MapTileLayer*> out;
    MapTileLayer* offline = nullptr;
    if (offlineVector_ && packTiles_) offline = day_ ? packTiles_->offlineDay.get() : packTiles_->offlineNight.get();
    if (offline) out << offline;
    else if (dayTiles_) out << tileLayer();
    // The woods are drawn from zoom 12 on, once the map has a camera.
    if (woodsOn_ && !missionFocus_.inFocus() && packTiles_ && packTiles_->woods && mapReady_ && view_->zoom() >= 12) out << packTiles_->woods.get();
    return out;
}

void MapScreen::startPackLayers()
{
    AppServices* services = AppScope::of(this);
    if (!services) return;
    if (pressureOn_) PressureCentres::shared().refresh(now());
    if (packTiles_) return;
    packTiles_ = std::make_unique<MapPackTiles>();
    [](QPointer<MapScreen> self, AppServices* services) -> QCoro::Task<> {
        PackManager* manager = co_await OfflineMaps::of(*services);
        if (!self || !manager || !self->packTiles_) co_return;
        const PackTileFetcher batch = OfflineMaps::batchFetcher(*services);
        PackVectorProvider::ServerBatch server = [batch](const TileId& t) -> QCoro::Task<QByteArray> {
            const QList<PackTileKey> keys{PackTileKey{t.z, t.x, t.y}};
            const QByteArray reply = co_await batch(QStringLiteral("vector"), keys);
            co_return reply;
        };
        const std::function<bool()> online = [services] {
            return services->session().client() != nullptr && !services->offlineCache().isOffline();
        };
        auto provider = std::make_shared<const PackVectorProvider>(PackVectorProvider::fromPacks(manager), server, online);
        const QString root = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/vector_tiles/");
        const MapTileOptions options{.maxNativeZoom = PackVectorProvider::maxZoom};
        const auto layerOf = [&](std::shared_ptr<const VectorStyle> style, const QString& folder, qint64 bytes) {
            auto cache = std::make_shared<VectorTileCache>(root + folder, bytes);
            auto layer = std::make_unique<MapTileLayer>(MapPackLayers::vectorFetch(provider, style, cache), options);
            QObject::connect(layer.get(), &MapTileLayer::changed, self->view_, [view = self->view_] { view->update(); });
            return layer;
        };
        self->packTiles_->woods = layerOf(std::make_shared<const VectorStyle>(OfflineVectorStyles::woodsTheme()),
                                          QStringLiteral("woods-layer"), OfflineVectorStyles::woodsCacheBytes);
        for (const bool night : {false, true}) {
            try {
                auto style = std::make_shared<const VectorStyle>(OfflineVectorStyles::offlineTheme(night));
                (night ? self->packTiles_->offlineNight : self->packTiles_->offlineDay) =
                    layerOf(style, night ? QStringLiteral("offline-vector-layer-night") : QStringLiteral("offline-vector-layer"),
                            OfflineVectorStyles::offlineCacheBytes);
            } catch (const std::exception& e) {
                qDebug().noquote() << QStringLiteral("Offline map style: ") + QString::fromUtf8(e.what());
            }
        }
        self->scheduleRebuild();
    }(this, services);
}
