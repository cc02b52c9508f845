/*
 * Turns landing sites, company waypoints, saved routes and KML routes into the rows of one places
 * list. Matching comes first: a waypoint close to a landing site is taken to be that site, so the
 * two share a row, and a KML route whose key is on a saved record is dropped. rows() then counts
 * routes per ident, filters by view and search text, has the rowParts helpers make the rows, and
 * sorts them. The same matching serves kmlRouteFields(), which turns a KML route into the fields
 * of a saved one.
 */
#include "ui/places/places_data.h"

#include "duty/preset_route.h"
#include "flight/flight_log.h"
#include "model/kinds.h"
#include "model/lookups.h"
#include "model/person.h"
#include "ui/theme/screen_colours.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

#include <algorithm>

QString label(PlaceView view)
{
    switch (view) {
    case PlaceView::all: return QStringLiteral("All");
    case PlaceView::sites: return QStringLiteral("Landing sites");
    case PlaceView::waypoints: return QStringLiteral("Waypoints");
    case PlaceView::routes: return QStringLiteral("Routes");
    }
    return {};
}

namespace {

TaskPoint placesBarePoint(const GeoPoint& at, const QString& name)
{
    return {.lat = at.lat, .lon = at.lon, .name = name, .siteId = std::nullopt, .lid = QString(), .via = false};
}

// Tries the named company waypoint first, which may in turn lead to a landing site. Only an ident
// that no waypoint carries falls back to the route's own coordinates, named by the ident.
TaskPoint placesEndPoint(const QString& ident, const GeoPoint& fallback, const std::vector<CompanyWaypoint>& waypoints,
                         const std::vector<LandingSite>& sites)
{
    if (const CompanyWaypoint* w = PlacesData::waypointByIdent(waypoints, ident)) return PlacesData::pointOfWaypoint(*w, sites);
    return placesBarePoint(fallback, ident);
}

} // namespace

namespace PlacesData {

// Reduces a name to lower-case a-z and digits so that spelling differences do not matter: "St.
// Moritz-2" becomes "stmoritz2". Accented letters are dropped, not replaced, and a name without
// any kept character becomes empty.
QString norm(const QString& text)
{
    QString out;
    for (const QChar c : text.toLower())
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) out.append(c);
    return out;
}

// Two limits apply: up to 150 m the position alone is enough, and from there to 600 m the name or
// code must match too. Among those that pass, the nearest wins whether or not its name matched, so
// an unnamed match at 100 m beats a named one at 400 m. Sites without a position are passed over.
std::optional<LandingSite> siteNear(const QString& name, const GeoPoint& position, const std::vector<LandingSite>& sites)
{
    const QString n = norm(name);
    const QString i = norm(identOf(name));
    std::optional<LandingSite> best;
    double bestDistance = 0;
    for (const LandingSite& site : sites) {
        const std::optional<GeoPoint> at = site.point();
        if (!at) continue;
        const double d = distanceMetres(position, *at);
        if (d > 600) continue;
        bool matches = false;
        for (const QString& key : {norm(site.name()), norm(site.code())}) {
            // Keys under three characters are skipped, as they would be found inside too many
            // names. Containment counts both ways, so "Ospedale Careggi" matches a site called
            // "Careggi".
            if (key.size() < 3) continue;
            // An empty name is contained in every key: only a real name matches by containment.
            if (key == i || (!n.isEmpty() && (n.contains(key) || key.contains(n)))) matches = true;
        }
        if (d > 150 && !matches) continue;
        // The comparison is strict, so of two sites equally far away the earlier one stays.
        if (!best || d < bestDistance) {
            best = site;
            bestDistance = d;
        }
    }
    return best;
}

std::optional<LandingSite> siteOfWaypoint(const CompanyWaypoint& waypoint, const std::vector<LandingSite>& sites)
{
    return siteNear(waypoint.name, waypoint.point, sites);
}

// The wanted ident is put in upper case before the comparison. The first match wins. The result
// points into the given vector, so it is valid only while that vector lives unchanged; nullptr
// means no match.
const CompanyWaypoint* waypointByIdent(const std::vector<CompanyWaypoint>& waypoints, const QString& ident)
{
    const QString wanted = ident.toUpper();
    for (const CompanyWaypoint& w : waypoints)
        if (identOf(w.name) == wanted) return &w;
    return nullptr;
}

TaskPoint pointOfWaypoint(const CompanyWaypoint& waypoint, const std::vector<LandingSite>& sites)
{
    if (const std::optional<LandingSite> site = siteOfWaypoint(waypoint, sites)) return TaskPoint::site(*site);
    return placesBarePoint(waypoint.point, identOf(waypoint.name));
}

FieldChanges kmlRouteFields(const KmlRoute& route, const std::vector<CompanyWaypoint>& waypoints, const std::vector<LandingSite>& sites)
{
    // A route without points gives a default position for both ends. It is used only where the
    // ident leads to no company waypoint.
    const GeoPoint first = route.points.isEmpty() ? GeoPoint{} : route.points.first();
    const GeoPoint last = route.points.isEmpty() ? GeoPoint{} : route.points.last();
    const TaskPoint from = placesEndPoint(route.fromIdent, first, waypoints, sites);
    const TaskPoint to = placesEndPoint(route.toIdent, last, waypoints, sites);
    // The note records where the route came from, with the altitude if there is one, as in "KML:
    // north · 2500 ft".
    QString note = QStringLiteral("KML: ") + route.source;
    if (route.altFt) note += QStringLiteral(" · ") + QString::number(*route.altFt) + QStringLiteral(" ft");
    FieldChanges out = PresetRoute::fields(route.name.trimmed(), {from, to}, {.note = note});
    out.set(QStringLiteral("source"), QStringLiteral("kml"));
    // rows() reads this key back to tell that the KML route has been saved. Without it the route
    // would be listed twice.
    out.set(QStringLiteral("kmlKey"), route.key());
    return out;
}

QString kmlRouteId(const KmlRoute& route)
{
    // The id depends on the key alone, so the same KML route gets the same record id each time.
    // The first 12 hex digits of the hash are kept, which is 48 bits.
    const QByteArray digest = QCryptographicHash::hash(route.key().toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("presetRoute:kml-") + QString::fromLatin1(digest.left(12));
}

// False when the id is missing or belongs to no known person.
bool canEdit(const RecordLookup& lookup, const std::optional<QString>& userId)
{
    const std::optional<Person> person = Lookups::person(lookup, userId);
    return person && TaskingRules::canTask(*person);
}

namespace rowParts {

// How many saved and unsaved routes start or end at each ident.
QHash<QString, int> routeCounts(const QList<PresetRoute>& saved, const std::vector<KmlRoute>& unsaved)
{
    // Saved points and KML ends both pass through identOf(), so that routes of either kind add up
    // under one ident.
    QHash<QString, int> routeCount;
    for (const PresetRoute& r : saved)
        for (const TaskPoint& p : r.points()) ++routeCount[identOf(p.routeName())];
    for (const KmlRoute& r : unsaved) {
        ++routeCount[identOf(r.fromIdent)];
        ++routeCount[identOf(r.toIdent)];
    }
    return routeCount;
}

std::optional<PlaceChip> routesChip(const QHash<QString, int>& routeCount, const QString& ident)
{
    // value() gives 0 for an ident that was never counted, and such a place gets no chip.
    const int n = routeCount.value(ident);
    if (n <= 0) return std::nullopt;
    return PlaceChip{QString::number(n) + QStringLiteral(" routes"), QStringLiteral("route"), PlaceChip::Action::showRoutes, ident, {}};
}

// A landing site, with its hospital chip, the company waypoint it stands for and its routes.
PlaceRow siteRow(const LandingSite& site, bool isWaypoint, bool mayEdit, const QHash<QString, int>& routeCount)
{
    PlaceRow row;
    row.id = QStringLiteral("place-site-") + site.id();
    row.category = PlaceView::sites;
    row.title = site.displayName();
    row.subtitle = QStringLiteral("Landing site · ") + label(parseLandingSiteKind(site.record().str("kind")));
    row.icon = QStringLiteral("place");
    row.colour = ScreenColours::now().placesSite.rgba();
    row.point = *site.point();
    row.recordId = site.id();
    // An unmarked site still gets a chip, reading "Hospital?" with an empty box, so that an editor
    // has something to tap. For others the chip only informs.
    const bool hospital = site.record().flag("hospital");
    row.chips.append({hospital ? QStringLiteral("Hospital") : QStringLiteral("Hospital?"),
                      hospital ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"),
                      mayEdit ? PlaceChip::Action::hospital : PlaceChip::Action::none, {}, site.id()});
    if (isWaypoint) row.chips.append({QStringLiteral("Company waypoint"), QStringLiteral("push_pin"), PlaceChip::Action::none, {}, {}});
    // The code is preferred for the route count, and the name serves when the site has none.
    const QString ident = identOf(site.code().isEmpty() ? site.name() : site.code());
    if (const auto chip = routesChip(routeCount, ident)) row.chips.append(*chip);
    return row;
}

// A company waypoint that stands for no landing site.
PlaceRow waypointRow(const CompanyWaypoint& w, const QHash<QString, int>& routeCount)
{
    PlaceRow row;
    // A waypoint has no record id, so group and name together make the row's id and recordId stays
    // unset.
    row.id = QStringLiteral("place-wp-") + w.group + u'-' + w.name;
    row.category = PlaceView::waypoints;
    row.title = w.name;
    row.subtitle = QStringLiteral("Company waypoint · ") + w.folder;
    row.icon = QStringLiteral("push_pin");
    row.colour = w.color ? w.color : companyWaypointDefaultColor;
    row.point = w.point;
    if (const auto chip = routesChip(routeCount, identOf(w.name))) row.chips.append(*chip);
    return row;
}

// A saved route with chips for its two ends.
PlaceRow savedRouteRow(const PresetRoute& r, bool mayEdit)
{
    PlaceRow row;
    row.id = QStringLiteral("place-route-") + r.id();
    row.category = PlaceView::routes;
    row.title = r.name();
    row.subtitle = r.label();
    if (r.record().str("source").value_or(QString()) == u"kml") row.subtitle += QStringLiteral("  ·  from KML");
    row.icon = QStringLiteral("route");
    row.colour = ScreenColours::now().placesRoute.rgba();
    row.tap = PlaceRow::Tap::route;
    row.recordId = r.id();
    const QList<TaskPoint> points = r.points();
    if (!points.isEmpty()) {
        // A route of one point gets one chip, not the same place twice. Points between the ends
        // get none.
        QList<TaskPoint> ends{points.first()};
        if (points.size() >= 2) ends.append(points.last());
        for (const TaskPoint& p : ends)
            row.chips.append({p.routeName(), QStringLiteral("place"), PlaceChip::Action::showAll, identOf(p.routeName()), {}});
    }
    if (mayEdit) row.trailing = PlaceRow::Trailing::editDelete;
    return row;
}

// A route of the KML files not saved yet.
PlaceRow kmlRouteRow(const KmlRoute& r, bool mayEdit)
{
    PlaceRow row;
    row.id = QStringLiteral("place-kml-route-") + r.key();
    row.category = PlaceView::routes;
    row.title = r.name;
    row.subtitle = QStringLiteral("KML route");
    if (r.altFt) row.subtitle += QStringLiteral(" · ") + QString::number(*r.altFt) + QStringLiteral(" ft");
    row.subtitle += QStringLiteral(" · ") + r.source;
    row.icon = QStringLiteral("polyline");
    row.colour = ScreenColours::now().placesRoute.rgba();
    // Half the count, rounded down, picks the middle point: index 2 of five points, and index 1 of
    // two. A route without points leaves the row's position unset.
    if (!r.points.isEmpty()) row.point = r.points[r.points.size() / 2];
    row.kmlKey = r.key();
    for (const QString& ident : {r.fromIdent, r.toIdent})
        row.chips.append({ident, QStringLiteral("place"), PlaceChip::Action::showAll, ident, {}});
    if (mayEdit) row.trailing = PlaceRow::Trailing::saveKml;
    return row;
}

} // namespace rowParts

// The order of the steps matters: unsaved routes are found first because the counts need them, and
// sites are matched before any row is made. The list of unsaved routes depends on neither view nor
// search.
PlacesRows rows(const RecordLookup& lookup, const PlacesInput& input, PlaceView view, const QString& search, bool mayEdit)
{
    PlacesRows out;
    out.canEdit = mayEdit;
    const std::vector<LandingSite> sites = LandingSiteLookups::landingSites(lookup);
    const QList<PresetRoute> saved = PresetRouteLookups::presetRoutes(lookup);

    QSet<QString> savedKeys;
    for (const PresetRoute& r : saved)
        if (const std::optional<QString> key = r.record().str("kmlKey")) savedKeys.insert(*key);
    for (const KmlRoute& r : input.kmlRoutes)
        if (!savedKeys.contains(r.key())) out.unsaved.push_back(r);

    // The site each company waypoint stands for.
    std::vector<std::optional<LandingSite>> siteOf;
    // siteOf runs parallel to the waypoints, one entry each and empty where no site fits, so both
    // are read by the same index below. matched holds the ids of the sites that stand for a
    // waypoint.
    QSet<QString> matched;
    for (const CompanyWaypoint& w : input.waypoints) {
        siteOf.push_back(siteNear(w.name, w.point, sites));
        if (siteOf.back()) matched.insert(siteOf.back()->id());
    }
    const QHash<QString, int> routeCount = rowParts::routeCounts(saved, out.unsaved);

    const QString query = search.trimmed().toLower();
    const auto passes = [&query](const QString& text) { return query.isEmpty() || text.toLower().contains(query); };

    if (view == PlaceView::all || view == PlaceView::sites || view == PlaceView::waypoints) {
        for (const LandingSite& site : sites) {
            // The waypoint view also lists sites that stand for a waypoint, since those waypoints
            // get no row of their own.
            if (view == PlaceView::waypoints && !matched.contains(site.id())) continue;
            if (!passes(site.name() + u' ' + site.code())) continue;
            out.rows.append(rowParts::siteRow(site, matched.contains(site.id()), mayEdit, routeCount));
        }
    }
    if (view == PlaceView::all || view == PlaceView::waypoints) {
        for (std::size_t i = 0; i < input.waypoints.size(); ++i) {
            const CompanyWaypoint& w = input.waypoints[i];
            // Already covered by its landing site's row; a second row would show the same place
            // twice.
            if (siteOf[i]) continue;
            if (!passes(w.name + u' ' + w.folder)) continue;
            out.rows.append(rowParts::waypointRow(w, routeCount));
        }
    }
    if (view == PlaceView::all || view == PlaceView::routes) {
        for (const PresetRoute& r : saved)
            if (passes(r.name() + u' ' + r.label())) out.rows.append(rowParts::savedRouteRow(r, mayEdit));
        for (const KmlRoute& r : out.unsaved)
            if (passes(r.name + u' ' + r.source)) out.rows.append(rowParts::kmlRouteRow(r, mayEdit));
    }
    const bool byCategory = view == PlaceView::all;
    // In the full view rows are grouped by category in the order of the enum, then by title
    // without regard to case; a single view sorts by title alone. The stable sort keeps rows with
    // equal titles in the order they were added.
    std::stable_sort(out.rows.begin(), out.rows.end(), [byCategory](const PlaceRow& a, const PlaceRow& b) {
        if (byCategory && a.category != b.category) return int(a.category) < int(b.category);
        return a.title.toLower() < b.title.toLower();
    });
    return out;
}

} // namespace PlacesData
