/*
 * Shows a mission on a small map that keeps itself framed. The controller's change signal, a
 * minute timer and the show event lead to a refresh, which picks the tiles, replaces the layers
 * and queues one camera fit for the next turn of the event loop; a resize fits directly. Without
 * tiles the constructor leaves only a label and no map, so the methods test the map pointer before
 * using it. The map itself ignores the mouse, and a transparent button over it passes clicks to
 * the edit callback.
 */
#include "ui/mission/mission_map_view.h"

#include "services/app_services.h"
#include "services/repo.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/map_view.h"
#include "ui/mission/mission_map_controller.h"
#include "ui/mission/mission_map_layers.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The stack inside the rounded box: map, tap area, badge.
class MissionPreviewBox : public QWidget {
public:
    using QWidget::QWidget;
    // Called with the new rectangle on each resize. The children have no layout, so this is what
    // gives them their geometry.
    std::function<void(const QRect&)> onResize;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (onResize) onResize(rect());
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        // The mask cuts the child widgets to the rounded corners too, which a style sheet on the
        // box would not do. It depends on the size and is therefore rebuilt on each resize.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

} // namespace

MissionMapView::MissionMapView(MissionMapController& controller, MissionMapViewOptions options, QWidget* parent)
    : QWidget(parent), controller_(&controller), options_(std::move(options)), focusSeen_(controller.focusTick())
{
    setObjectName(QStringLiteral("mission-map"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    const QWidget* scope = options_.scope ? options_.scope : parent;
    tiles_ = MissionTiles::forWidget(scope, options_.tileFetch);
    // Returning here leaves the map null, the timer stopped and the controller's signal
    // unconnected, so the view stays a plain label for its whole life.
    if (!tiles_) {
        // Tiles need the server; the scope may only be known once the view is in its window.
        auto* none = new QLabel(QStringLiteral("The map needs the server"));
        none->setObjectName(QStringLiteral("mission-map-none"));
        none->setAlignment(Qt::AlignCenter);
        none->setFixedHeight(80);
        none->setStyleSheet(QStringLiteral("background: palette(alternate-base); border-radius: 12px;"));
        v->addWidget(none);
        return;
    }
    auto* box = new MissionPreviewBox;
    box->setFixedHeight(options_.height);
    map_ = new MapView(box);
    map_->setAttribute(Qt::WA_TransparentForMouseEvents);
    map_->setBackground(ScreenColours::now().mapBlank);
    map_->setFlingEnabled(false);
    tap_ = new QPushButton(box);
    tap_->setObjectName(QStringLiteral("mission-map-tap"));
    tap_->setFlat(true);
    tap_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    connect(tap_, &QPushButton::clicked, this, [this] {
        if (options_.onEdit) options_.onEdit();
    });
    auto* badge = new QLabel(box);
    badge->setObjectName(QStringLiteral("mission-map-expand"));
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->setText(QStringLiteral("Edit on the map"));
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 3px 8px;")
                             .arg(cssColour(withOpacity(ScreenColours::now().panel, 200 / 255.0)), cssColour(ScreenColours::now().onFill)));
    badge_ = badge;
    // Set once map, button and badge exist, because it uses all three. The badge is raised last so
    // that the button does not cover it, and the camera is fitted again because the visible area
    // has changed.
    box->onResize = [this](const QRect& r) {
        map_->setGeometry(r);
        tap_->setGeometry(r);
        badge_->adjustSize();
        badge_->move(r.width() - badge_->width() - 6, 6);
        badge_->raise();
        fit();
    };
    v->addWidget(box);

    // Initial camera: the first point, at 13 for one point, else 7.
    const QList<GeoPoint> points = pointsOf(controller);
    // With no points the size is 0, so the fixed place is shown at 7. Otherwise the first point is
    // the mission position when there is one, since pointsOf puts it first.
    map_->moveTo(points.isEmpty() ? GeoPoint{41.4, 14.8} : points.front(), points.size() == 1 ? 13 : 7);

    if (AppServices* services = AppScope::of(scope))
        if (const std::optional<QString> style = services->repo().metaText(QStringLiteral("map.style")))
            style_ = MapStyle::parse(*style);
    styleTimer_.setInterval(60'000);
    // Only the automatic style depends on the time, so a fixed day or night style skips the
    // minute's work.
    connect(&styleTimer_, &QTimer::timeout, this, [this] {
        if (style_ == MapStyleMode::automatic) refresh();
    });
    styleTimer_.start();
    connect(&controller, &MissionMapController::changed, this, &MissionMapView::changed);
    refresh();
}

void MissionMapView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (map_) refresh();
}

QList<GeoPoint> MissionMapView::pointsOf(const MissionMapController& controller)
{
    QList<GeoPoint> points;
    if (const auto& p = controller.position()) points.append({p->lat, p->lon});
    for (const MapMark& m : controller.marks()) {
        points.append({m.lat, m.lon});
        if (m.endLat && m.endLon) points.append({*m.endLat, *m.endLon});
        if (m.kind == u"area") {
            // Four edge points let the fit take in the circle and not just its centre. They also
            // set the count that fit() looks at: a lone area with a radius gives five points and
            // is framed by its extent, while a radius of 0 gives one.
            const double r = m.radiusM.value_or(100);
            if (r > 0)
                for (double bearing : {0.0, 90.0, 180.0, 270.0}) points.append(MissionGeodesy::destination({m.lat, m.lon}, r, bearing));
        }
    }
    return points;
}

void MissionMapView::changed()
{
    if (!map_ || !controller_) return;
    // The tick tells a new request to centre from other changes, so each is handled once. It
    // counts as seen even if the map is not ready, and the zoom is kept.
    if (controller_->focusTick() != focusSeen_ && controller_->focus()) {
        focusSeen_ = controller_->focusTick();
        if (map_->isReady()) map_->moveTo(*controller_->focus(), map_->zoom());
    }
    refresh();
}

void MissionMapView::refresh()
{
    if (!map_ || !controller_) return;
    GeoPoint reference{41.4, 15.5};
    // Day or night is judged at the place on view; until the map is ready the mission position
    // stands in, and failing that a fixed point.
    if (map_->isReady()) reference = map_->centre();
    else if (const auto& p = controller_->position()) reference = {p->lat, p->lon};
    const QDateTime now = options_.clock ? options_.clock() : QDateTime::currentDateTime();
    day_ = mapIsDay(style_, reference, now);
    map_->setTileLayers({day_ ? tiles_.day.get() : tiles_.night.get()});
    QList<MapLayer> layers = markLayers(controller_->marks());
    MapLayer pin{.key = QStringLiteral("mission-pin")};
    if (const auto& p = controller_->position())
        pin.markers.append({.point = {p->lat, p->lon}, .size = {40, 40}, .alignment = Qt::AlignBottom | Qt::AlignHCenter,
                            .key = QStringLiteral("mission-pin"), .paint = [](QPainter& painter, const QRectF& box) {
                                paintMaterialIcon(painter, box, QStringLiteral("place"), ScreenColours::now().emphasis);
                            }});
    layers.append(pin);
    map_->setLayers(layers);
    // Several changes in one turn of the event loop each rebuild the layers but share one fit. The
    // flag is cleared before fitting so that a later refresh can queue the next.
    if (fitQueued_) return;
    fitQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        fitQueued_ = false;
        fit();
    });
}

void MissionMapView::fit()
{
    if (!map_ || !controller_ || !map_->isReady()) return;
    const QList<GeoPoint> points = pointsOf(*controller_);
    if (points.isEmpty()) return;
    // A single point has no extent to fit, so it gets a fixed zoom.
    if (points.size() == 1) {
        map_->moveTo(points.front(), 13);
        return;
    }
    // The insets leave 148 of the default 220 px of height for the points, keeping icons off the
    // edge. The upper limit stops points a few metres apart from zooming in beyond 16.
    map_->fitPoints(points, {.insets = {36, 36, 36, 36}, .minZoom = 0, .maxZoom = 16});
}
