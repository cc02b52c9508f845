/*
 * Shows one panel over the map for the point last asked about, and a mark for the map to draw
 * there. The host's fields hold all that is known; rebuild() makes a new panel from them, so a
 * change goes into the fields first and rebuild() follows. show() builds the panel with nothing
 * looked up yet, then starts the aeronautical load and the place lookup, which run independently
 * and rebuild when they end.
 */
#include "ui/map/whats_here_host.h"
#include "ui/theme/map_look.h"

#include "services/api_client.h"
#include "services/app_services.h"
#include "services/session.h"
#include "ui/map/whats_here.h"
#include "ui/widgets/material_icon.h"

#include <QDebug>
#include <QEvent>
#include <QPainter>

WhatsHereHost::WhatsHereHost(QWidget* overlay, const RecordLookup& store, WhatsHereHostOptions options)
    : QObject(overlay), overlay_(overlay), store_(store), options_(std::move(options))
{
    overlay_->installEventFilter(this);
}

// ChildAdded arrives while the new child may still be under construction, so raising the panel is
// queued until control returns to the event loop. By then the panel may be gone, hence the second
// test of panel_.
bool WhatsHereHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == overlay_ && panel_) {
        // Controls the map makes later must not cover the panel.
        if (event->type() == QEvent::ChildAdded)
            QMetaObject::invokeMethod(this, [this] { if (panel_) panel_->raise(); }, Qt::QueuedConnection);
        else if (event->type() == QEvent::Resize)
            place();
    }
    return QObject::eventFilter(watched, event);
}

// A coroutine still waiting for its answer tests the token from life_ before it touches a member.
WhatsHereHost::~WhatsHereHost() { life_.end(); }

// A feed given in the options wins over the session's client. Without services the result is
// empty, which lookUp() takes as nothing to ask.
PlaceFeed WhatsHereHost::currentFeed() const
{
    if (options_.feed) return options_.feed();
    AppServices* services = AppScope::of(overlay_);
    return services ? placeFeedOf(services->session().client()) : PlaceFeed{};
}

// The old name and address are cleared and roadLoading_ set before rebuild(), so the first panel
// never shows the last point's address under the new point.
void WhatsHereHost::show(const GeoPoint& point, std::optional<QPointF> anchor, std::optional<double> groundMetres)
{
    point_ = point;
    anchor_ = anchor;
    ground_ = groundMetres;
    name_.reset();
    address_.clear();
    roadLoading_ = true;
    rebuild();
    loadAero();
    lookUp(point);
}

// aero_ is kept for the next point. A lookup still under way finds no point_ when it returns and
// drops its answer.
void WhatsHereHost::close()
{
    point_.reset();
    rebuild();
}

QCoro::Task<> WhatsHereHost::loadAero()
{
    // The flag is set before the first wait, so a second show() during a load starts no other one.
    if (aero_ || aeroLoading_) co_return;
    std::function<QCoro::Task<QByteArray>()> file = options_.aeroFile;
    if (!file) file = offlineAeroFile(AppScope::of(overlay_));
    if (!file) co_return;
    aeroLoading_ = true;
    rebuild();
    const LifeGuard::Token alive = life_.token();
    std::optional<MapAeroData> loaded;
    try {
        const QByteArray bytes = co_await file();
        const std::optional<Json> json = JsonText::tryParse(bytes.toStdString());
        if (!json || !json->is_object()) throw std::runtime_error("not a JSON object");
        loaded = MapAeroData::fromJson(json->as_object());
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Aero data: ") + QString::fromUtf8(e.what());
    }
    // The token is a local of the coroutine, so it can be read even when the host is gone; members
    // may be used only after this test.
    if (!*alive) co_return;
    if (loaded) aero_ = std::move(loaded);
    aeroLoading_ = false;
    rebuild();
}

// The point is taken by value because the coroutine outlives the caller's reference. Its
// coordinates are compared exactly with point_, which works because both are copies of the same
// numbers.
QCoro::Task<> WhatsHereHost::lookUp(GeoPoint point)
{
    const PlaceFeed feed = currentFeed();
    if (!feed) {
        roadLoading_ = false;
        rebuild();
        co_return;
    }
    const LifeGuard::Token alive = life_.token();
    std::optional<PlaceHit> hit;
    bool failed = false;
    try {
        hit = co_await reversePlace(feed, point);
    } catch (const std::exception&) {
        failed = true;
    }
    if (!*alive) co_return;
    // An answer for a point the panel has left is dropped.
    if (!point_ || point_->lat != point.lat || point_->lon != point.lon) co_return;
    if (!failed && hit) {
        if (!hit->name.isEmpty()) name_ = hit->name;
        // Empty parts are removed before joining, so an address "Main Street 4" without a city
        // gives just that, with no trailing comma.
        QStringList parts{hit->address, hit->city};
        parts.removeAll(QString());
        address_ = parts.join(QStringLiteral(", "));
    }
    roadLoading_ = false;
    rebuild();
}

MapLayer WhatsHereHost::markLayer() const
{
    MapLayer layer;
    layer.key = QStringLiteral("whats-here-mark");
    if (!point_) return layer;
    layer.markers << MapMarker{.point = *point_, .size = {28, 28}, .key = QStringLiteral("whats-here-mark"),
                               .paint = [](QPainter& p, const QRectF& box) {
                                   paintMaterialIcon(p, box, QStringLiteral("add_circle_outline"), MapLook::current().accent);
                               },
                               .passThrough = true};
    return layer;
}

// The old panel goes by deleteLater() because close() can be called from that panel's own onClose.
// The new one gets a plain pointer into aero_, which is filled once and stays in place as long as
// the host.
void WhatsHereHost::rebuild()
{
    if (panel_) panel_->deleteLater();
    panel_ = nullptr;
    if (point_) {
        panel_ = new WhatsHerePanel(store_,
                                    {.point = *point_, .onClose = [this] { close(); }, .onOpenCharts = options_.onOpenCharts,
                                     .aero = aero(), .aeroLoading = aeroLoading_, .groundMetres = ground_, .roadName = name_,
                                     .address = address_, .roadLoading = roadLoading_},
                                    overlay_);
        place();
        panel_->show();
        panel_->raise();
    }
    if (options_.changed) options_.changed();
}

// The panel goes 16 px right of the point, or left of it when that would pass the 12 px margin. On
// a map 1000 wide with a panel of 360, a point at 300 gives x = 316; one at 800 would end at 1176,
// so x = 424. The inner std::max keeps the upper bound of the clamp from falling below 12 on a
// very small map.
void WhatsHereHost::place()
{
    if (!panel_) return;
    const QSize area = overlay_->size();
    const int w = std::min(360, std::max(200, area.width() - 24));
    const int h = std::min(panel_->sizeHint().height() + 200, int(area.height() * 0.6));
    const QPointF at = anchor_.value_or(QPointF(area.width() / 2.0, area.height() / 2.0));
    // Beside the point, kept inside the map.
    int x = int(at.x()) + 16;
    if (x + w > area.width() - 12) x = int(at.x()) - 16 - w;
    x = std::clamp(x, 12, std::max(12, area.width() - 12 - w));
    const int y = std::clamp(int(at.y()) - h / 2, 12, std::max(12, area.height() - 12 - h));
    panel_->setGeometry(x, y, w, h);
}

