/*
 * Works out what can be drawn of a recorded flight and shows it on a map whose height follows the
 * window. FlightTrackPlan::of reads the records once into plain points, events and sites, and
 * layers turns these into map layers. The map's constructor sets a first camera position, and the
 * show and resize handlers call fit once there is a real size to fit to. A press on the map sets
 * moved_, which ends the fitting. With an empty plan there is a text instead of a view, so view_
 * stays null and the handlers check for it.
 */
#include "ui/flight/flight_track_map.h"

#include "flight/flight_merge.h"
#include "ui/flight/flight_detail_sections.h"
#include "ui/widgets/map_layers.h"
#include "ui/widgets/map_projection.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QLabel>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QShowEvent>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QList<GeoPoint> trackMapPoints(const FlightLog& log)
{
    QList<GeoPoint> out;
    for (const TrackPoint& p : log.track()) out.push_back(p.point());
    return out;
}

} // namespace

FlightTrackPlan FlightTrackPlan::of(const RecordLookup& lookup, const FlightLog& flight)
{
    FlightTrackPlan plan;
    plan.own = trackMapPoints(flight);
    const FlightMerge group = FlightMerge::of(lookup, flight);
    // The flight itself is left out here, as its points are already in own and would be drawn
    // twice.
    for (const FlightLog& member : group.recordings())
        if (member.id() != flight.id()) plan.others.push_back({member.id(), trackMapPoints(member)});
    for (FlightEvent e : allFlightEvents) {
        // A block event without a time of its own has no badge, even where the engine event has a place.
        if (!flight.recorded(e)) continue;
        if (const std::optional<TrackPoint> at = flight.place(e)) plan.events.push_back({e, at->point()});
    }
    // The sites are not added to all: a matched site alone leaves the plan empty, and its circle
    // does not widen the box the camera is fitted to.
    plan.all = plan.own;
    for (const Other& o : plan.others) plan.all += o.points;
    for (const EventPlace& p : plan.events) plan.all.push_back(p.place);
    QSet<QString> seen;
    for (FlightEvent e : allFlightEvents) {
        const std::optional<LandingSite> site = LandingSiteLookups::landingSite(lookup, flight.siteId(e));
        // A site without a point is dropped here, and layers relies on that when it dereferences
        // site.point(). Take-off and landing at the same site give one circle.
        if (!site || !site->point() || seen.contains(site->id())) continue;
        seen.insert(site->id());
        plan.sites.push_back(*site);
    }
    return plan;
}

// Compares exactly: three points at 46.5, 7.2 are one spot, while a difference of 0.0001 degrees
// makes a box to fit. The empty list must return before minmax_element, whose end iterators may
// not be dereferenced.
bool FlightTrackPlan::singleSpot() const
{
    if (all.size() == 1) return true;
    if (all.isEmpty()) return false;
    const auto [minLat, maxLat] = std::minmax_element(all.begin(), all.end(), [](const GeoPoint& a, const GeoPoint& b) { return a.lat < b.lat; });
    const auto [minLon, maxLon] = std::minmax_element(all.begin(), all.end(), [](const GeoPoint& a, const GeoPoint& b) { return a.lon < b.lon; });
    return minLat->lat == maxLat->lat && minLon->lon == maxLon->lon;
}

bool FlightTrackPlan::hasLines() const
{
    if (own.size() > 1) return true;
    return std::any_of(others.begin(), others.end(), [](const Other& o) { return o.points.size() > 1; });
}

QString flightTrackSymbol(FlightEvent event)
{
    switch (event) {
    case FlightEvent::engineOn: return QStringLiteral("power_settings_new");
    case FlightEvent::blockOff: return QStringLiteral("logout");
    case FlightEvent::takeoff: return QStringLiteral("flight_takeoff");
    case FlightEvent::landing: return QStringLiteral("flight_land");
    case FlightEvent::blockOn: return QStringLiteral("login");
    case FlightEvent::engineOff: return QStringLiteral("power_off");
    }
    return {};
}

QList<MapLayer> FlightTrackPlan::layers(const QColor& primary, const QColor& surface, const QColor& good) const
{
    QList<MapLayer> out;
    if (!sites.empty()) {
        MapLayer layer{.key = QStringLiteral("track-sites")};
        QColor fill = primary;
        fill.setAlphaF(0.12);
        QColor border = primary;
        border.setAlphaF(0.6);
        for (const LandingSite& site : sites)
            layer.circles.push_back(MapCircle{.centre = *site.point(), .radiusMetres = site.radius(), .fill = fill, .border = border, .borderWidth = 1});
        out.push_back(layer);
    }
    if (hasLines()) {
        MapLayer layer{.key = QStringLiteral("track-lines")};
        // The colour follows the place in the group, not the number of lines drawn: if the second
        // of three others has a single point, the first and third still get colours 1 and 3.
        for (std::size_t i = 0; i < others.size(); ++i)
            if (others[i].points.size() > 1)
                layer.lines.push_back(MapPolyline{.points = others[i].points, .colour = flightTrackColour(int(i) + 1, primary), .width = 2.5});
        if (own.size() > 1) layer.lines.push_back(MapPolyline{.points = own, .colour = primary, .width = 3});
        out.push_back(layer);
    }
    if (!events.empty()) {
        MapLayer layer{.key = QStringLiteral("track-events")};
        for (const EventPlace& p : events) {
            MapMarker m;
            m.point = p.place;
            m.size = {30, 30};
            m.key = QStringLiteral("track-event-") + key(p.event);
            m.passThrough = true;
            // Captures copies, since the map paints long after this loop and the plan's event may
            // be gone. In a 30 by 30 box the circle is inset by 1 so that its 2 wide pen stays
            // inside, and the 16 wide icon runs from 7 to 23.
            m.paint = [surface, good, symbol = flightTrackSymbol(p.event)](QPainter& painter, const QRectF& box) {
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(QPen(good, 2));
                painter.setBrush(surface);
                painter.drawEllipse(box.adjusted(1, 1, -1, -1));
                const QRectF icon(box.center() - QPointF(8, 8), QSizeF(16, 16));
                paintMaterialIcon(painter, icon, symbol, good);
                painter.restore();
            };
            layer.markers.push_back(m);
        }
        out.push_back(layer);
    }
    return out;
}

// A window 600 high gives 270; one 900 high would give 405 and is held at 380.
int FlightTrackMap::heightFor(int windowHeight) { return std::min(maxHeight, int(std::lround(windowHeight * heightShare))); }

FlightTrackMap::FlightTrackMap(const RecordLookup& lookup, const FlightLog& flight, MapTileLayer* tiles, QWidget* parent)
    : QWidget(parent), plan_(FlightTrackPlan::of(lookup, flight))
{
    setObjectName(QStringLiteral("track-map"));
    const DisplayTheme& theme = displayThemeOf(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (plan_.empty()) {
        // The map has taken the tiles over, and without a view there is no other owner to delete
        // them.
        delete tiles;
        auto* none = new QLabel(QStringLiteral("No positions were recorded (no GPS on the device, or no permission)."), this);
        none->setObjectName(QStringLiteral("track-map-none"));
        none->setWordWrap(true);
        none->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
        layout->addWidget(none);
        return;
    }
    followWindowHeight();

    view_ = new MapView(this);
    view_->setObjectName(QStringLiteral("track-map-view"));
    view_->setBackground(theme.scheme.surface);
    if (tiles) {
        tiles->setParent(view_);
        view_->setTileLayers({tiles});
    }
    layout->addWidget(view_);
    const QList<GeoPoint>& all = plan_.all;
    if (plan_.singleSpot()) {
        // front() is valid in both branches because the empty plan has returned above.
        view_->moveTo(all.front(), startZoom);
    } else {
        double minLat = all.front().lat, maxLat = minLat, minLon = all.front().lon, maxLon = minLon;
        for (const GeoPoint& p : all) {
            minLat = std::min(minLat, p.lat);
            maxLat = std::max(maxLat, p.lat);
            minLon = std::min(minLon, p.lon);
            maxLon = std::max(maxLon, p.lon);
        }
        // The middle of the box, so latitudes from 46.0 to 46.4 centre on 46.2. This holds until
        // fit can choose a zoom for the real size.
        view_->moveTo({(minLat + maxLat) / 2, (minLon + maxLon) / 2}, startZoom);
    }
    view_->setLayers(plan_.layers(theme.scheme.primary, theme.scheme.surface, theme.look.ok));
    connect(view_, &MapView::pointerDown, this, [this] { moved_ = true; });
    // The tooltips of the badges: the event under the pointer.
    std::vector<FlightTrackPlan::EventPlace> events = plan_.events;
    MapView* view = view_;
    connect(view_, &MapView::hovered, this, [view, events](const GeoPoint& point) {
        const QPointF at = view->toScreen(point);
        QString tip;
        for (const FlightTrackPlan::EventPlace& p : events)
            if (QLineF(view->toScreen(p.place), at).length() <= 15) tip = label(p.event);
        view->setToolTip(tip);
    });
}

void FlightTrackMap::followWindowHeight()
{
    const QWidget* top = window();
    // As its own window the map would measure itself, so then the screen's height is used, or 800
    // without a screen.
    int windowHeight = top && top != this && top->height() > 0 ? top->height() : 0;
    if (windowHeight <= 0) windowHeight = screen() ? screen()->availableGeometry().height() : 800;
    setFixedHeight(heightFor(windowHeight));
}

void FlightTrackMap::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!view_) return;
    // The height is set again here because the widget may not have been in its final window when
    // it was constructed.
    followWindowHeight();
    fit();
}

void FlightTrackMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!view_ || event->size().isEmpty()) return;
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(event->size())), cornerRadius, cornerRadius);
    view_->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    // fit reads the view's size, so the view must have the new one before the call.
    view_->resize(event->size());
    fit();
}

// A single spot keeps startZoom, as a box without extent gives no zoom. The padding of 36 leaves
// room for half a badge, 15, at the edge, and maxFitZoom keeps a very short track from being
// enlarged without limit.
void FlightTrackMap::fit()
{
    // Fitted to the size the map is shown at, until the user takes the camera.
    if (!view_ || moved_ || plan_.singleSpot() || !isVisible() || view_->size().isEmpty()) return;
    view_->fitPoints(plan_.all, MapFitOptions{.insets = QMarginsF(fitPadding, fitPadding, fitPadding, fitPadding), .maxZoom = maxFitZoom});
}
