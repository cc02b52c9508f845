/*
 * Reads the bundled KML files and turns them into what the maps draw. Callers await
 * KmlAssetLoader::load(), which starts one read and lets later callers share its future. The
 * sources then go through kmlRoutes() and companyWaypoints(), which walk the folders' placemarks,
 * and the routes go on to kmlRoutesGeoJson() or kmlRouteLayers(). A route's key() ties these steps
 * together: it filters out duplicates and names the label markers.
 */
#include "ui/map/kml/kml_assets.h"

#include "services/store_state.h"
#include "ui/theme/map_look.h"
#include "ui/widgets/paint_kit.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QPainter>
#include <QFile>
#include <QPromise>
#include <QRegularExpression>

#include <qcorofuture.h>
#include <qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <set>

const QList<KmlAssetRow>& kmlAssetTable()
{
    // The ids must differ, because companyWaypoints() builds its group keys from them. The order
    // decides between equal names, as both sorts below are stable.
    static const QList<KmlAssetRow> table{
        {QStringLiteral("campania"), QStringLiteral(":/assets/kml/vud_campania_hems.kml")},
        {QStringLiteral("sicilia"), QStringLiteral(":/assets/kml/vud_sicilia_hems.kml")},
        {QStringLiteral("generale"), QStringLiteral(":/assets/kml/vud_generale.kml")},
        {QStringLiteral("sentiero"), QStringLiteral(":/assets/kml/sentiero_degli_dei.kml")},
    };
    return table;
}

KmlAssetLoader::KmlAssetLoader(QList<KmlAssetRow> table, Log log) : table_(std::move(table)), log_(std::move(log))
{
    // Calling an empty std::function throws, so load() relies on log_ being set here.
    if (!log_) log_ = [](const QString& line) { qDebug().noquote() << line; };
}

namespace {

// The shipped routes are read once while the application runs.
struct ShippedKmlLoader {
    // KmlAssetLoader has no default constructor; this wrapper has one and binds the loader to the
    // shipped table.
    KmlAssetLoader loader{kmlAssetTable()};
};

} // namespace

KmlAssetLoader& KmlAssetLoader::shared() { return AppState::of<ShippedKmlLoader>().loader; }

QCoro::Task<std::vector<KmlSource>> KmlAssetLoader::load()
{
    if (!pending_) {
        // Shared with the reading coroutine, which keeps the promise alive until it has finished,
        // after this call's own copy is gone.
        auto promise = std::make_shared<QPromise<std::vector<KmlSource>>>();
        pending_ = promise->future();
        promise->start();
        // Counts reads started, not calls; a new try after an empty result counts again.
        ++reads_;
        // Detached: the read belongs to the loader, not to the first caller.
        [](KmlAssetLoader* self, std::shared_ptr<QPromise<std::vector<KmlSource>>> p) -> QCoro::Task<> {
            std::vector<KmlSource> out;
            const QList<KmlAssetRow> table = self->table_;
            for (const KmlAssetRow& row : table) {
                // Caught per file, so one that can't be opened or parsed is logged and left out
                // while the others still load.
                try {
                    QFile file(row.path);
                    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
                    const QByteArray bytes = file.readAll();
                    out.push_back({row.id, parseKmlBytes(bytes, row.id)});
                } catch (const KmlException& e) {
                    self->log_(QStringLiteral("KML ") + row.path + QStringLiteral(" not loaded: ") + e.text());
                } catch (const std::exception& e) {
                    self->log_(QStringLiteral("KML ") + row.path + QStringLiteral(" not loaded: ") + QString::fromUtf8(e.what()));
                }
                // One turn of the event loop between files keeps the screen responsive.
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            }
            // Checked before out is moved from, and cleared before finish() wakes the waiters, so
            // a caller reacting to an empty result can start a new read. A partial result counts
            // as success and is kept.
            if (out.empty()) self->pending_.reset();
            p->addResult(std::move(out));
            p->finish();
        }(this, promise);
    }
    // A copy, because an empty read resets pending_ while callers are still waiting.
    const QFuture<std::vector<KmlSource>> future = *pending_;
    co_await future;
    // Copied out rather than taken, as other callers read the same future.
    std::vector<KmlSource> result = future.result();
    co_return result;
}

QString KmlRoute::key() const
{
    // A route without points gets the default GeoPoint's coordinates. A start of 40.12346, 14.5
    // ends the key with "40.1235,14.5000"; routes of one source and name that differ only further
    // along share a key.
    const GeoPoint first = points.isEmpty() ? GeoPoint{} : points.front();
    return source + u'|' + name + u'|' + QString::number(first.lat, 'f', 4) + u',' + QString::number(first.lon, 'f', 4);
}

QString identOf(const QString& text)
{
    static const QRegularExpression cut(QStringLiteral("[\\s(\\[]"));
    QString t = text.trimmed();
    const qsizetype at = t.indexOf(cut);
    // A text that starts with a bracket, such as "(H) Alfa", is cut at 0 and gives an empty ident.
    if (at >= 0) t.truncate(at);
    return t.toUpper();
}

std::vector<KmlRoute> kmlRoutes(const std::vector<KmlSource>& sources)
{
    // "Alfa ⇆ Bravo [1500 ft]" gives "Alfa", "Bravo" and "1500". A bracket of another form, such
    // as "[about 1500 ft]", doesn't fit the optional group and stays in the second name.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(.+?)\\s*\u21C6\\s*(.+?)\\s*(?:\\[\\s*(\\d+)\\s*ft\\s*\\])?\\s*$"));
    std::vector<KmlRoute> out;
    std::set<QString> seen;
    for (const KmlSource& source : sources)
        for (const KmlFolder* folder : source.file.root.all())
            for (const KmlPlacemark& placemark : folder->placemarks) {
                const QRegularExpressionMatch m = pattern.match(placemark.name);
                if (!m.hasMatch()) continue;
                // A placemark with several lines gives several routes of the same name, told apart
                // in the key by their first point.
                for (const KmlGeometry& part : placemark.parts()) {
                    const auto* line = std::get_if<KmlLine>(&part);
                    if (!line || line->points.size() < 2) continue;
                    KmlRoute route;
                    route.name = m.captured(1) + QStringLiteral(" \u21C6 ") + m.captured(2);
                    route.fromIdent = identOf(m.captured(1));
                    route.toIdent = identOf(m.captured(2));
                    if (m.hasCaptured(3)) {
                        bool ok = false;
                        const int alt = m.captured(3).toInt(&ok);
                        // Digits too large for an int leave the route without an altitude but keep
                        // it.
                        if (ok) route.altFt = alt;
                    }
                    for (const KmlPos& p : line->points) route.points << p.latLng();
                    route.source = source.file.name;
                    // Needs source, name and points to be set already, as key() reads all three.
                    if (!seen.insert(route.key()).second) continue;
                    out.push_back(std::move(route));
                }
            }
    std::stable_sort(out.begin(), out.end(), [](const KmlRoute& a, const KmlRoute& b) { return a.name < b.name; });
    return out;
}

JsonObject kmlRoutesGeoJson(const std::vector<KmlRoute>& routes)
{
    const QString color = QColor::fromRgba(kmlRouteColor).name(QColor::HexRgb);
    JsonArray features;
    for (const KmlRoute& route : routes) {
        JsonArray coordinates;
        // GeoJSON puts the longitude first.
        for (const GeoPoint& p : route.points) coordinates.push_back(JsonArray{p.lon, p.lat});
        JsonObject properties{{"kind", "kmlRoute"}, {"name", toJson(route.name)}, {"color", toJson(color)}, {"width", 3}};
        // Feet to metres, 1500 ft gives 457.2; without an altitude the property is absent.
        if (route.altFt) properties["altM"] = *route.altFt * 0.3048;
        features.push_back(JsonObject{{"type", "Feature"},
                                      {"properties", std::move(properties)},
                                      {"geometry", JsonObject{{"type", "LineString"}, {"coordinates", std::move(coordinates)}}}});
    }
    return JsonObject{{"type", "FeatureCollection"}, {"features", std::move(features)}};
}

std::vector<CompanyWaypoint> companyWaypoints(const std::vector<KmlSource>& sources)
{
    std::vector<CompanyWaypoint> out;
    for (const KmlSource& source : sources)
        for (const KmlFolder* folder : source.file.root.all())
            for (const KmlPlacemark& placemark : folder->placemarks)
                for (const KmlGeometry& part : placemark.parts()) {
                    const auto* point = std::get_if<KmlPoint>(&part);
                    if (!point || placemark.name.trimmed().isEmpty()) continue;
                    // The colour from the icon's href wins over the style's icon colour, and the
                    // default is the last resort.
                    const QRgb color = placemark.style.hrefColor().value_or(
                        placemark.style.iconColor.value_or(companyWaypointDefaultColor));
                    out.push_back({placemark.name.trimmed(), point->pos.latLng(), folder->name,
                                   source.id + u'|' + folder->id, color});
                }
    std::stable_sort(out.begin(), out.end(),
                     [](const CompanyWaypoint& a, const CompanyWaypoint& b) { return a.name.toLower() < b.name.toLower(); });
    return out;
}

QString kmlRouteLabel(const KmlRoute& route)
{
    return route.altFt ? route.name + QStringLiteral("  %1 ft").arg(*route.altFt) : route.name;
}

QList<MapLayer> kmlRouteLayers(const std::vector<KmlRoute>& routes)
{
    const QColor colour = QColor::fromRgba(kmlRouteColor);
    QColor halo = colour;
    halo.setAlphaF(0.22f);
    MapLayer lines;
    lines.key = QStringLiteral("kml-routes");
    // Every halo first, so that where routes cross no halo covers a line.
    for (const KmlRoute& route : routes) lines.lines << MapPolyline{route.points, halo, 9};
    for (const KmlRoute& route : routes) lines.lines << MapPolyline{route.points, colour, 2.6};

    MapLayer names;
    names.key = QStringLiteral("kml-route-names");
    names.minZoom = kmlRouteLabelsFromZoom;
    for (const KmlRoute& route : routes) {
        if (route.points.isEmpty()) continue;
        MapMarker label;
        // The middle by number of points, not by distance: five points give index 2.
        label.point = route.points.at(route.points.size() / 2);
        label.size = QSizeF(170, 20);
        label.key = QStringLiteral("kml-route-") + route.key();
        label.passThrough = true;
        // Text and colour are captured by value because painting happens after this function has
        // returned.
        label.paint = [text = kmlRouteLabel(route), colour](QPainter& p, const QRectF& space) {
            QFont font = p.font();
            font.setPointSizeF(9.5);
            font.setWeight(QFont::Bold);
            const QFontMetricsF metrics(font);
            // The 14 is the padding of both sides together. A text 100 wide gets a box of 114; one
            // of 300 is shortened to fit 156 in a space of 170.
            const QString shown = metrics.elidedText(text, Qt::ElideRight, space.width() - 14);
            const double w = std::min(space.width(), metrics.horizontalAdvance(shown) + 14);
            const QRectF box(space.center().x() - w / 2, space.top(), w, space.height());
            QColor border = colour;
            border.setAlphaF(0.7f);
            p.setPen(QPen(border, 0.8));
            // The look is read at each painting, so the label follows a change of it.
            p.setBrush(mapAlpha(MapLook::current().glass, int(0.85 * 255)));
            // Inset by half the 0.8 pen, which keeps the border inside the box.
            p.drawRoundedRect(box.adjusted(0.4, 0.4, -0.4, -0.4), 6, 6);
            p.setFont(font);
            p.setPen(colour);
            paintLabel(p, box, Qt::AlignCenter, shown);
        };
        names.markers << label;
    }
    return {lines, names};
}
