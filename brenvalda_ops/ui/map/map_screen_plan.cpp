// The map screen's side of route planning: the planning bar and its dialogs, the items of a
// helicopter's card about its tasking, and a preset route shown on the map.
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

TaskingBar* MapScreen::taskingBar() const { return taskingBar_; }

void MapScreen::showPresetRoute(const QString& routeId)
{
    routeId_ = routeId;
    scheduleRebuild();
    if (const auto route = PresetRouteLookups::presetRoute(*repo_, routeId_))
        if (const QList<GeoPoint> line = routeLine(*route); !line.isEmpty()) fitAll(line, 11);
}

QCoro::Task<> MapScreen::showRoute(QWidget* context, Repo* repo, QString routeId)
{
    auto* page = new PageScaffold(QStringLiteral("Route"), new MapScreen(*repo, {.active = true, .routeId = routeId}));
    page->setObjectName(QStringLiteral("map-route-page"));
    ModalResult<bool> closed;
    QObject::connect(page, &QObject::destroyed, [closed] { closed.complete(true); });
    if (!pushPage(context, page)) co_return;
    co_await closed;
}

void MapScreen::buildPlanControls()
{
    taskingBar_ = nullptr;
    routeBanner_ = nullptr;
    if (const auto route = PresetRouteLookups::presetRoute(*repo_, routeId_)) {
        routeBanner_ = new RouteBanner(*route, [this] {
            routeId_.reset();
            scheduleRebuild();
        }, this);
        controls_.append(routeBanner_);
    }
    if (!plan_->active()) return;
    // A "Fly to" shows the bar only while its helicopter is among the map's aircraft.
    std::optional<Helicopter> helicopter;
    if (const std::optional<QString>& id = plan_->helicopterId()) {
        for (const Craft& c : crafts_)
            if (c.helicopter.id() == *id) helicopter = c.helicopter;
        if (!helicopter) return;
    }
    QPointer<MapScreen> self(this);
    taskingBar_ = new TaskingBar(repo_, plan_, helicopter,
                                 {.choosePlace = [self]() -> QCoro::Task<std::optional<TaskPoint>> {
                                      if (!self) co_return std::nullopt;
                                      co_return co_await self->choosePlaceForPlan();
                                  },
                                  .send = [self] {
                                      if (self) self->sendPlan();
                                  },
                                  .load = [self]() -> QCoro::Task<> {
                                      if (self) co_await self->loadIntoPlan();
                                  },
                                  .now = [self] { return self ? self->now() : QDateTime::currentDateTimeUtc(); }},
                                 this);
    controls_.append(QPointer<QWidget>(taskingBar_.data()));
}

void MapScreen::placePlanControls()
{
    const int W = width(), H = height();
    if (routeBanner_) {
        const QSize hint = routeBanner_->sizeHint();
        const int w = std::min(hint.width(), std::max(0, W - 24));
        routeBanner_->setGeometry((W - w) / 2, wide_ ? 60 : 12, w, hint.height());
        routeBanner_->raise();
    }
    if (taskingBar_) {
        const int left = wide_ ? 70 : 8, right = wide_ ? 264 : 8, bottom = wide_ ? 34 : 24;
        const int height = taskingBar_->sizeHint().height();
        taskingBar_->setGeometry(left, H - bottom - height, std::max(0, W - left - right), height);
        taskingBar_->raise();
    }
}

QList<QWidget*> MapScreen::taskingExtra(const Craft& craft, QWidget* parent)
{
    QList<QWidget*> items;
    const QString heli = craft.helicopter.id();
    const QDateTime t = now();
    const auto person = Lookups::person(*repo_, repo_->userId());
    const bool mayTask = person && TaskingRules::canTask(*person);
    const std::optional<Tasking> current = TaskingLookups::activeTasking(*repo_, heli, t);
    if (current) {
        const bool mayClose = person && TaskingRules::canClose(*person, *current, *repo_, t);
        items << new TaskingSummary(repo_, *current, mayClose, mayTask, parent);
    }
    if (mayTask) {
        auto* flyTo = new QPushButton(current ? QStringLiteral("New fly to…") : QStringLiteral("Fly to…"), parent);
        flyTo->setObjectName(QStringLiteral("fly-to-") + heli);
        flyTo->setStyleSheet(mapActionStyle());
        flyTo->setIcon(materialIcon(QStringLiteral("near_me"), QColor(0x0A, 0x14, 0x24)));
        connect(flyTo, &QPushButton::clicked, this, [this, heli] {
            plan_->start(heli);
            setFocusId(std::nullopt);
        });
        items << flyTo;
    }
    return items;
}

QCoro::Task<std::optional<TaskPoint>> MapScreen::choosePlaceForPlan()
{
    QPointer<MapScreen> self(this);
    here_->loadAero();
    QPointer<AskDialog> dialog = new AskDialog(this, QStringLiteral("Add a place to the route"), QStringLiteral("Close"));
    dialog->setObjectName(QStringLiteral("plan-place-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaximumWidth(480);
    dialog->actionButton()->hide();
    ModalResult<PlaceHit> result;
    auto* box = new PlaceSearchBox(*repo_,
                                   {.hint = QStringLiteral("Search places, addresses, coordinates"), .autofocus = true,
                                    .recentWithoutFocus = true,
                                    .onPick = [dialog, result](const PlaceHit& hit) {
                                        result.complete(hit);
                                        if (dialog) dialog->accept();
                                    },
                                    .nearPoint = [self]() -> std::optional<GeoPoint> {
                                        if (!self) return std::nullopt;
                                        return self->view_->centre();
                                    },
                                    .aero = [self]() -> const MapAeroData* { return self ? self->here_->aero() : nullptr; },
                                    .clock = options_.clock});
    box->setObjectName(QStringLiteral("plan-place-search"));
    dialog->setBody(box);
    QObject::connect(dialog, &QDialog::finished, [result](int) { result.complete(std::nullopt); });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->open();
    const std::optional<PlaceHit> hit = co_await result;
    if (!self || !hit) co_return std::nullopt;
    const TaskPoint known = taskPointAt(*self->repo_, hit->point);
    if (!known.name.isEmpty()) co_return known;
    TaskPoint point{.lat = hit->point.lat, .lon = hit->point.lon};
    if (hit->kind != u"Coordinates") point.name = hit->name;
    co_return point;
}

void MapScreen::sendPlan()
{
    if (!plan_->helicopterId() || plan_->points().isEmpty()) return;
    const auto helicopter = Lookups::helicopter(*repo_, plan_->helicopterId());
    const QString registration = helicopter ? helicopter->registration() : QString();
    const qsizetype count = plan_->count();
    const std::optional<QDateTime> when = plan_->when();
    const bool anyTime = plan_->anyTime();
    sendTasking(*repo_, *plan_, now());
    showMessage(this, sentTaskingMessage(registration, count, when, when && anyTime));
    scheduleRebuild();
}

QCoro::Task<> MapScreen::loadIntoPlan()
{
    QPointer<MapScreen> self(this);
    const auto load = co_await showLoadFlightsWindow(this, repo_, airborne(), QStringLiteral("planned"));
    if (!self || !load || !plan_) co_return;
    if (load->tasking) plan_->edit(*load->tasking);
    else if (load->route) plan_->load(load->route->points());
}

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
