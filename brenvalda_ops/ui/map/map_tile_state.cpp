/*
 * Decides which tile layers the map draws and creates them from two sources, the server and the
 * offline packs. ensure() makes the day and night server layers once a fetch or a client is there;
 * openPacks() starts a coroutine that fills packTiles_ later. layersNow() picks from whatever
 * exists at that moment, so both end with a host rebuild when they have made layers.
 */
#include "ui/map/map_tile_state.h"

#include "services/api_client.h"
#include "services/app_services.h"
#include "services/offline_cache.h"
#include "services/offline_maps/offline_maps.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/map/map_host.h"
#include "ui/map/map_attribution.h"
#include "ui/map/map_overlays.h"
#include "ui/map/map_pack_layers.h"
#include "ui/map/vector_tile.h"
#include "ui/map/vector_tile_source.h"
#include "ui/widgets/map_view.h"

#include <QCoroTask>
#include <QDebug>
#include <QDesktopServices>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

// The night look of a raster tile: lightness turned over and tinted to the map's dark blue.
QImage mapNightTile(const QImage& tile)
{
    // ARGB32 holds one 32-bit value per pixel, not premultiplied, which the cast to QRgb relies
    // on. The tile passed in is left unchanged.
    QImage out = tile.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = row[x];
            const int grey = (qRed(p) * 30 + qGreen(p) * 59 + qBlue(p) * 11) / 100;
            const int v = 255 - grey;
            // White has grey 255 and v 0 and becomes the darkest colour, (10, 20, 36); black has v
            // 255 and becomes the lightest, (66, 96, 138). The grey weights add up to 100, so v
            // stays within 0 to 255 and no channel overflows.
            row[x] = qRgba(10 + v * 22 / 100, 20 + v * 30 / 100, 36 + v * 40 / 100, qAlpha(p));
        }
    }
    return out;
}

MapTileState::MapTileState(Repo& repo, MapHost& host, MapView& view, MapTileLayer::Fetch fetch, QObject* parent)
    : QObject(parent), repo_(repo), host_(host), view_(view), fetch_(std::move(fetch))
{
    attribution_ = new MapAttribution(host_.hostWidget());
    connect(attribution_, &MapAttribution::copyrightRequested, this,
            [] { QDesktopServices::openUrl(QUrl(QStringLiteral("https://www.openstreetmap.org/copyright"))); });
    // The offline base map, once chosen, holds only for the map on which it was chosen.
    if (repo_.metaBool(QStringLiteral("map.offlineVector")) == true) repo_.removeMeta(QStringLiteral("map.offlineVector"));
    // A stored style goes first. map.day is read only without one, and only a stored true counts;
    // otherwise style_ keeps its initial value.
    if (auto style = repo_.metaText(QStringLiteral("map.style"))) style_ = MapStyle::parse(*style);
    else if (repo_.metaBool(QStringLiteral("map.day")) == true) style_ = MapStyleMode::day;
}

MapTileState::~MapTileState() = default;

void MapTileState::setStyle(MapStyleMode mode)
{
    style_ = mode;
    host_.scheduleRebuild();
    repo_.setMeta(QStringLiteral("map.style"), MapStyle::key(mode));
}

void MapTileState::setOfflineVector(bool on)
{
    offlineVector_ = on;
    host_.scheduleRebuild();
    repo_.setMeta(QStringLiteral("map.offlineVector"), on);
}

void MapTileState::ensure()
{
    // Repeated calls are harmless: without a client the method returns with nothing made and can
    // be tried again later. Once made, the layers keep the fetch they were built with.
    if (dayTiles_) return;
    MapTileLayer::Fetch fetch = fetch_;
    if (!fetch) {
        AppServices* services = AppScope::of(host_.hostWidget());
        std::shared_ptr<ApiClient> client = services ? services->session().client() : nullptr;
        if (!client) return;
        fetch = ServerTiles::fetch(client, services->offlineCache());
    }
    online_ = true;
    dayTiles_ = std::make_unique<MapTileLayer>(fetch);
    nightTiles_ = std::make_unique<MapTileLayer>(fetch, MapTileOptions{.filter = mapNightTile});
    host_.scheduleRebuild();
}

MapTileLayer* MapTileState::layer(bool day) const { return day ? dayTiles_.get() : nightTiles_.get(); }

QList<MapTileLayer*> MapTileState::layersNow(bool day, bool woods) const
{
    QList<MapTileLayer*> out;
    MapTileLayer* offline = nullptr;
    // Null while the packs are still opening or if the style failed; the server layer then stands
    // in although the offline map is chosen. With neither, the list has no base layer.
    if (offlineVector_ && packTiles_) offline = day ? packTiles_->offlineDay.get() : packTiles_->offlineNight.get();
    if (offline) out << offline;
    else if (dayTiles_) out << layer(day);
    // The woods are drawn from zoom 12 on, once the map has a camera.
    if (woods && woodsOn_ && packTiles_ && packTiles_->woods && view_.isReady() && view_.zoom() >= 12) out << packTiles_->woods.get();
    return out;
}

void MapTileState::openPacks(AppServices& services)
{
    if (packTiles_) return;
    // Set before the coroutine starts, so a second call returns at once. The layers inside stay
    // null until the coroutine fills them.
    packTiles_ = std::make_unique<MapPackTiles>();
    // A coroutine copies its parameters into its frame, whereas captures would vanish with this
    // temporary lambda at the first suspension. The task is not awaited: self tells after the wait
    // whether this object still exists, and services must outlive the callbacks made here.
    [](QPointer<MapTileState> self, AppServices* services) -> QCoro::Task<> {
        PackManager* manager = co_await OfflineMaps::of(*services);
        if (!self || !manager || !self->packTiles_) co_return;
        const PackTileFetcher batch = OfflineMaps::batchFetcher(*services);
        PackVectorProvider::ServerBatch server = [batch](const TileId& t) -> QCoro::Task<QByteArray> {
            // A batch of one tile. As a local of the coroutine, keys lives on while the reply is
            // awaited.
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
        MapView* view = &self->view_;
        // The layers share one provider, but each has its own cache folder, so tiles cached for
        // one style are not taken for another. A changed tile only repaints the view, without a
        // rebuild.
        const auto layerOf = [&](std::shared_ptr<const VectorStyle> style, const QString& folder, qint64 bytes) {
            auto cache = std::make_shared<VectorTileCache>(root + folder, bytes);
            auto layer = std::make_unique<MapTileLayer>(MapPackLayers::vectorFetch(provider, style, cache), options);
            QObject::connect(layer.get(), &MapTileLayer::changed, view, [view] { view->update(); });
            return layer;
        };
        self->packTiles_->woods = layerOf(std::make_shared<const VectorStyle>(OfflineVectorStyles::woodsTheme()),
                                          QStringLiteral("woods-layer"), OfflineVectorStyles::woodsCacheBytes);
        for (const bool night : {false, true}) {
            // Each style is tried by itself: if the night one throws, offlineNight stays null and
            // the night map uses the server layer, while the day one is unaffected.
            try {
                auto style = std::make_shared<const VectorStyle>(OfflineVectorStyles::offlineTheme(night));
                (night ? self->packTiles_->offlineNight : self->packTiles_->offlineDay) =
                    layerOf(style, night ? QStringLiteral("offline-vector-layer-night") : QStringLiteral("offline-vector-layer"),
                            OfflineVectorStyles::offlineCacheBytes);
            } catch (const std::exception& e) {
                qDebug().noquote() << QStringLiteral("Offline map style: ") + QString::fromUtf8(e.what());
            }
        }
        self->host_.scheduleRebuild();
    }(this, &services);
}

void MapTileState::addWoodsButton()
{
    host_.addButton(QStringLiteral("map-woods-button"), QStringLiteral("park"), QStringLiteral("Woods (no landing), from zoom 12"),
                    woodsOn_, [this] {
                        // Kept in memory only; unlike the style, this choice is not written to the
                        // Repo.
                        woodsOn_ = !woodsOn_;
                        host_.scheduleRebuild();
                    });
}

void MapTileState::showSources(const QString& positionsAttribution) { attribution_->setSources(online_, positionsAttribution); }

void MapTileState::placeAttribution()
{
    const QWidget* screen = host_.hostWidget();
    // A screen of 400 by 800 gives x 12, y 776, width 376 and height 18. The place is worked out
    // from the present size, so it has to be set again after a resize; max keeps the width of a
    // very narrow screen from going negative.
    attribution_->setGeometry(12, screen->height() - 6 - 18, std::max(0, screen->width() - 24), 18);
    attribution_->raise();
}
