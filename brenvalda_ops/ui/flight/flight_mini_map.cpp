/*
 * Draws a still thumbnail of a flight. The constructor chooses which recording to draw, collects
 * its track points and its takeoff and landing places in points_, and builds either a placeholder
 * or a map view with one layer on it. points_ decides between the two and also frames the view, so
 * it must be filled before fitView() runs. view_ stays null for the placeholder. The background
 * tiles are added at the first show, since they need the services of the surrounding window.
 */
#include "ui/flight/flight_mini_map.h"

#include "flight/flight_merge.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "services/session.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The recording drawn and its track: the given one first, then its merge partners, for the first
// track of two points.
struct FlightMiniMapTrack {
    FlightLog drawn;
    std::vector<TrackPoint> track;
};

// If the given recording has one track point and a merge partner has 300, the partner is drawn.
// When no candidate reaches two points the given recording is returned with whatever short track
// it has, so callers must still check the length.
FlightMiniMapTrack flightMiniMapTrack(const RecordLookup& lookup, const FlightLog& log)
{
    std::vector<FlightLog> candidates{log};
    const FlightMerge group = FlightMerge::of(lookup, log);
    // The given recording already stands first, so its own id is skipped in the group.
    for (const FlightLog& other : group.recordings())
        if (other.id() != log.id()) candidates.push_back(other);
    for (const FlightLog& c : candidates) {
        std::vector<TrackPoint> t = c.track();
        if (t.size() >= 2) return {c, std::move(t)};
    }
    return {candidates.front(), candidates.front().track()};
}

// A flight without any position: a framed "location off" mark.
QWidget* flightMiniMapEmpty(QWidget* parent, const DisplayTheme& theme, int side)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("mini-map-box"));
    box->setStyleSheet(QStringLiteral("#mini-map-box { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(theme.scheme.surfaceContainer.name(), theme.scheme.outline.name()));
    auto* centre = new QVBoxLayout(box);
    centre->setContentsMargins(0, 0, 0, 0);
    // The icon takes a third of the side but at least 12 pixels: a side of 96 gives 32, a side of
    // 30 gives 12 instead of 10.
    auto* icon = new IconLabel(QStringLiteral("location_off"), std::max(12, side / 3), theme.scheme.onSurfaceVariant, box);
    icon->setObjectName(QStringLiteral("mini-map-empty-icon"));
    centre->addWidget(icon, 0, Qt::AlignCenter);
    return box;
}

MapMarker flightMiniMapDot(const GeoPoint& at, const QColor& colour, const QString& key)
{
    MapMarker m;
    m.point = at;
    m.size = {12, 12};
    m.key = key;
    m.passThrough = true;
    // The painter function runs later, whenever the map paints, so it keeps its own copy of the
    // colour. The outline colour is asked for at paint time instead.
    m.paint = [colour](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ScreenColours::now().onFill, 1.5));
        p.setBrush(colour);
        // The inset of 0.75 is half the pen width of 1.5, which keeps the outline inside the 12 by
        // 12 box.
        p.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
    };
    return m;
}

// An arrow along the track, the way it flew, with a soft shadow.
MapMarker flightMiniMapArrow(const TrackArrow& a, const QColor& arrowColour)
{
    MapMarker m;
    m.point = a.at;
    m.size = {18, 18};
    m.key = QStringLiteral("arrow");
    m.passThrough = true;
    m.paint = [arrowColour, heading = a.heading](QPainter& p, const QRectF& box) {
        // Without save and restore the shift and rotation would carry over into whatever is
        // painted next.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(box.center());
        // The arrow is drawn around the origin with its tip at y = -7, which is up on the screen.
        // Qt rotates clockwise, so heading 0 points north and heading 90 points right, to the
        // east. The translation must come first for the arrow to turn about its own centre.
        p.rotate(heading);
        QPainterPath arrow;
        arrow.moveTo(0, -7);
        arrow.lineTo(6, 6);
        arrow.lineTo(0, 3);
        arrow.lineTo(-6, 6);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(ScreenColours::now().stage, 120 / 255.0));
        // The shadow goes down first, so the arrow covers all of it but the shifted edge. The
        // shift is in rotated coordinates and turns with the heading.
        p.drawPath(arrow.translated(0.8, 0.8));
        p.setBrush(arrowColour);
        p.drawPath(arrow);
        p.restore();
    };
    return m;
}

MapLayer flightMiniMapLayer(const std::vector<TrackPoint>& track, const std::optional<TrackPoint>& up, const std::optional<TrackPoint>& down,
                            const DisplayTheme& theme)
{
    MapLayer layer;
    layer.key = QStringLiteral("flight");
    // A line needs two points. The dots below do not depend on it, so a flight with just a takeoff
    // place still gets its mark.
    if (track.size() >= 2) {
        MapPolyline line;
        for (const TrackPoint& p : track) line.points.push_back(p.point());
        line.colour = theme.scheme.primary;
        line.width = 2.5;
        layer.lines.push_back(line);
    }
    if (up) layer.markers.push_back(flightMiniMapDot(up->point(), theme.look.ok, QStringLiteral("takeoff")));
    if (down) layer.markers.push_back(flightMiniMapDot(down->point(), theme.look.warn, QStringLiteral("landing")));
    for (const TrackArrow& a : TrackArrows::of(track)) layer.markers.push_back(flightMiniMapArrow(a, theme.scheme.onSurface));
    return layer;
}

} // namespace

FlightMiniMap::FlightMiniMap(const RecordLookup& lookup, const FlightLog& log, int side, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const DisplayTheme& theme = displayThemeOf(parent);

    const FlightMiniMapTrack found = flightMiniMapTrack(lookup, log);
    const FlightLog& drawn = found.drawn;
    const std::vector<TrackPoint>& track = found.track;
    drawnId_ = drawn.id();
    // The track may come from a partner that lacks a takeoff or landing place; the given recording
    // then fills the gap.
    const auto placeOf = [&](FlightEvent e) { return drawn.place(e) ? drawn.place(e) : log.place(e); };
    const std::optional<TrackPoint> up = placeOf(FlightEvent::takeoff), down = placeOf(FlightEvent::landing);
    for (const TrackPoint& p : track) points_.push_back(p.point());
    // The two places join the track points so that the frame includes their dots even where they
    // lie beyond the track.
    if (up) points_.push_back(up->point());
    if (down) points_.push_back(down->point());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Returning here leaves view_ null, which showEvent() checks, and keeps fitView() from ever
    // seeing an empty list.
    if (points_.isEmpty()) {
        setObjectName(QStringLiteral("mini-map-empty-") + log.id());
        layout->addWidget(flightMiniMapEmpty(this, theme, side));
        return;
    }
    setObjectName(QStringLiteral("mini-map-") + log.id());
    view_ = new MapView(this);
    view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    view_->setBackground(theme.scheme.surface);
    // The layout would set a size only later, and fitView() needs the real one now.
    view_->resize(side, side);
    // The rounded corners of the picture.
    QPainterPath corners;
    corners.addRoundedRect(QRectF(0, 0, side, side), 12, 12);
    view_->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    layout->addWidget(view_);
    fitView();
    view_->setLayers({flightMiniMapLayer(track, up, down, theme)});
}

// The view over all the points, or close on the one spot they share.
void FlightMiniMap::fitView()
{
    // Requires at least one point, because the limits start from the first.
    double minLat = points_.front().lat, maxLat = minLat, minLon = points_.front().lon, maxLon = minLon;
    for (const GeoPoint& p : points_) {
        minLat = std::min(minLat, p.lat);
        maxLat = std::max(maxLat, p.lat);
        minLon = std::min(minLon, p.lon);
        maxLon = std::max(maxLon, p.lon);
    }
    // Points that all share one position have no extent to fit, so three fixes on the same pad are
    // treated like a single one and shown at a fixed zoom.
    singleSpot_ = points_.size() == 1 || (minLat == maxLat && minLon == maxLon);
    if (singleSpot_) {
        view_->moveTo(points_.front(), 13);
    } else {
        // Centres on the middle of the limits, for example latitude 41 for 40 to 42. The fit then
        // leaves 14 pixels on each side for dots and arrows and zooms in no further than 15, so a
        // short hop keeps some surroundings.
        view_->moveTo({(minLat + maxLat) / 2, (minLon + maxLon) / 2}, 13);
        view_->fitPoints(points_, MapFitOptions{.insets = QMarginsF(14, 14, 14, 14), .maxZoom = 15});
    }
}

void FlightMiniMap::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The server's tiles, once the picture lives in a window that knows the server (rows are
    // often built before they have a parent).
    if (!view_ || tilesTried_) return;
    // Set before the client is looked up, so one attempt is made and hiding and showing the
    // picture again adds no second layer.
    tilesTried_ = true;
    AppServices* services = AppScope::of(this);
    const std::shared_ptr<ApiClient> client = services ? services->session().client() : nullptr;
    if (!client) return;
    tiles_ = new MapTileLayer(ServerTiles::fetch(client, services->offlineCache()), {}, view_);
    view_->setTileLayers({tiles_});
}
