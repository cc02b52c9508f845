#pragma once

// What the places list is made of: landing sites, the company waypoints and routes of the
// shipped KML files, and the saved routes, tied together by name and distance. Plain values,
// no widgets, so the matching rules and the rows can be checked on their own.

#include "duty/tasking.h"
#include "model/field_changes.h"
#include "model/geo_point.h"
#include "model/landing_site.h"
#include "ui/map/kml/kml_assets.h"

#include <QList>
#include <QRgb>
#include <QString>

#include <array>

#include <optional>
#include <vector>

class RecordLookup;

enum class PlaceView { all, sites, waypoints, routes };
QString label(PlaceView view);
inline constexpr std::array allPlaceViews{PlaceView::all, PlaceView::sites, PlaceView::waypoints, PlaceView::routes};

namespace PlacesData {

// Lower case with every character but a-z and 0-9 removed.
QString norm(const QString& text);
// The landing site that stands for a named position: within 150 m whatever its name, or
// within 600 m when its name or code matches; the nearest wins, the first on a tie.
std::optional<LandingSite> siteNear(const QString& name, const GeoPoint& position, const std::vector<LandingSite>& sites);
std::optional<LandingSite> siteOfWaypoint(const CompanyWaypoint& waypoint, const std::vector<LandingSite>& sites);
const CompanyWaypoint* waypointByIdent(const std::vector<CompanyWaypoint>& waypoints, const QString& ident);
TaskPoint pointOfWaypoint(const CompanyWaypoint& waypoint, const std::vector<LandingSite>& sites);
// The saved route of a KML route: its two end points, no line in between.
FieldChanges kmlRouteFields(const KmlRoute& route, const std::vector<CompanyWaypoint>& waypoints,
                            const std::vector<LandingSite>& sites);
// "presetRoute:kml-" and 12 hex digits of the key's SHA-1: the same on every device.
QString kmlRouteId(const KmlRoute& route);

} // namespace PlacesData

// One chip under a row and what a tap on it does.
struct PlaceChip {
    enum class Action { none, hospital, showRoutes, showAll };
    QString label;
    QString icon;
    Action action = Action::none;
    QString ident; // for showRoutes and showAll
    QString id;    // the site's record id, for hospital
};

struct PlaceRow {
    enum class Tap { point, route };
    enum class Trailing { none, editDelete, saveKml };
    QString id;
    PlaceView category = PlaceView::all;
    QString title;
    QString subtitle;
    QString icon;
    QRgb colour = 0;
    Tap tap = Tap::point;
    GeoPoint point;
    QString recordId; // site or saved route
    QString kmlKey;
    QList<PlaceChip> chips;
    Trailing trailing = Trailing::none;
};

struct PlacesInput {
    std::vector<CompanyWaypoint> waypoints;
    std::vector<KmlRoute> kmlRoutes;
};

struct PlacesRows {
    QList<PlaceRow> rows;
    // The KML routes not saved yet, in loaded order.
    std::vector<KmlRoute> unsaved;
    bool canEdit = false;
};

namespace PlacesData {
// The signed-in person may task flights.
bool canEdit(const RecordLookup& lookup, const std::optional<QString>& userId);
// The rows of a view for a search text, in the list's order.
PlacesRows rows(const RecordLookup& lookup, const PlacesInput& input, PlaceView view, const QString& search, bool canEdit);
} // namespace PlacesData
