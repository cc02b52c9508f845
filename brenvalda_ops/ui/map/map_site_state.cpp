/*
 * Keeps the landing-site choices of the map, builds the pin layer from them and answers taps on or
 * near a pin. The setters change the field, store it in the Repo and ask the host for a rebuild.
 * layers() notes the zoom band it drew, and bandChanged() compares against that note. Taps on a
 * pin go to a pick or to the tasking plan, and options() offers a menu for one site.
 */
#include "ui/map/map_site_state.h"

#include "model/landing_site.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/procedures.h"
#include "services/repo.h"
#include "ui/landing_sites/landing_site_editor.h"
#include "ui/landing_sites/landing_site_sheet.h"
#include "ui/map/landing_site_layer.h"
#include "ui/map/map_host.h"
#include "ui/map/map_pick_state.h"
#include "ui/map/point_menu.h"
#include "ui/map/tasking_plan.h"
#include "ui/widgets/map_view.h"
#include "ui/widgets/page_openers.h"

#include <QPointer>

#include <algorithm>

MapSiteState::MapSiteState(Repo& repo, MapHost& host, MapView& view, TaskingPlan& plan, QObject* parent)
    : QObject(parent), repo_(repo), host_(host), view_(view), plan_(plan)
{
    if (auto hidden = repo_.metaText(QStringLiteral("map.landingSites.hiddenKinds"))) hiddenKinds_ = SiteKindFilters::parse(*hidden);
    // With nothing stored the comparison with false does not hold, so the sites stay shown; only a
    // stored false hides them.
    if (repo_.metaBool(QStringLiteral("map.landingSites")) == false) shown_ = false;
}

void MapSiteState::setShown(bool on)
{
    shown_ = on;
    host_.scheduleRebuild();
    repo_.setMeta(QStringLiteral("map.landingSites"), on);
}

void MapSiteState::setHiddenKinds(QList<LandingSiteKind> kinds)
{
    // kinds has been moved from after this line, so the text to store is formatted from the field.
    hiddenKinds_ = std::move(kinds);
    repo_.setMeta(QStringLiteral("map.landingSites.hiddenKinds"), SiteKindFilters::format(hiddenKinds_));
    host_.scheduleRebuild();
}

bool MapSiteState::bandChanged(double zoom, bool picking)
{
    const int band = LandingSiteLayer::zoomBand(zoom);
    // While no pins are drawn band_ is left alone, and layers() sets it at the next drawing. A
    // true result also stores the new band, so a second call at the same zoom returns false.
    if (band == band_ || !(shown_ || picking)) return false;
    band_ = band;
    return true;
}

// Does not look at shown_, so the caller decides whether the layer is wanted. A served pick goes
// before an active plan; with neither, onPick stays unset. The plan and options callbacks hold
// this object directly and must not be called after it is gone.
QList<MapLayer> MapSiteState::layers()
{
    const double zoom = view_.zoom();
    band_ = LandingSiteLayer::zoomBand(zoom);
    LandingSiteLayer::Inputs inputs{.sites = LandingSiteLayer::mapSites(repo_), .hidden = hiddenKinds_};
    if (MapPickState* pick = host_.servedPick()) {
        // A pick labels every site and takes the tapped one as the place.
        inputs.alwaysLabel = true;
        inputs.pickedId = pick->siteId();
        // The callback may outlast the pick, hence the QPointer. A site without a point cannot be
        // picked.
        inputs.onPick = [pick = QPointer<MapPickState>(pick)](const LandingSite& site) {
            if (const auto at = site.point(); at && pick) pick->pickSite(site.id(), site.routeName(), *at);
        };
    } else if (plan_.active())
        // While a route is planned a tap on a site lands there (not twice in a row).
        inputs.onPick = [this](const LandingSite& site) { plan_.add(TaskPoint::site(site)); };
    inputs.onOptions = [this](const LandingSite& site, QPoint global) { options(site, global); };
    return LandingSiteLayer::layers(inputs, zoom);
}

void MapSiteState::options(const LandingSite& site, const QPoint& global)
{
    QPointer<MapSiteState> self(this);
    const QString id = site.id();
    // Each entry reads the site again: the menu may stay open while the store changes.
    const auto withSite = [self, id](std::function<void(MapSiteState*, const LandingSite&)> act) {
        // Does nothing when this object is gone or the site is no longer in the store. Only the id
        // is kept, as the site reference need not outlive options().
        return [self, id, act] {
            if (!self) return;
            if (const auto s = LandingSiteLookups::landingSite(self->repo_, id)) act(self, *s);
        };
    };
    QList<PointAction> actions;
    actions.append({QStringLiteral("Details"), QStringLiteral("info_outline"), withSite([](MapSiteState* sites, const LandingSite& s) {
                        const std::vector<LandingSite> all = LandingSiteLookups::landingSites(sites->repo_);
                        showLandingSite(sites->host_.hostWidget(), sites->repo_, s, overlappingSites(s, all));
                    }),
                    QStringLiteral("details")});
    // The entry keeps the procedure's id and looks it up again at the tap; it does nothing if no
    // procedure opener is set.
    for (const Procedure& p : ProcedureLookups::procedures(repo_)) {
        if (p.siteId() != id) continue;
        const QString label = p.kind() == ProcedureKind::siteCard ? QStringLiteral("Approach vision") : p.label();
        actions.append({label, QStringLiteral("flight_land"),
                        [self, pid = p.id()] {
                            if (!self) return;
                            const auto proc = ProcedureLookups::procedure(self->repo_, pid);
                            if (proc && pageOpeners().procedure) pageOpeners().procedure(self->host_.hostWidget(), self->repo_, *proc);
                        },
                        QStringLiteral("procedure-") + p.id()});
    }
    if (LandingSiteRules::canManage(repo_.signedInPerson()))
        actions.append({QStringLiteral("Edit"), QStringLiteral("edit_outlined"),
                        withSite([](MapSiteState* sites, const LandingSite& s) { editLandingSite(sites->host_.hostWidget(), sites->repo_, s); }),
                        QStringLiteral("edit")});
    // The zoom never goes down: from 10 the map goes to 13, from 15 it stays at 15.
    actions.append({QStringLiteral("Zoom here"), QStringLiteral("zoom_in"), withSite([](MapSiteState* sites, const LandingSite& s) {
                        sites->host_.moveMap(*s.point(), std::max(sites->view_.zoom(), 13.0));
                    }),
                    QStringLiteral("zoom")});
    PointMenu::show(host_.hostWidget(), global, site.displayName(), actions);
}

TaskPoint MapSiteState::planTapPoint(const GeoPoint& point) const
{
    TaskPoint chosen{.lat = point.lat, .lon = point.lon};
    // Starts as the reach in pixels and shrinks to the nearest distance so far. The test is
    // strict, so a pin exactly 28 px away is out, and a site at 12 px keeps its place against a
    // base at 12 px but loses to one at 11.
    double best = 28;
    const QPointF tap = view_.toScreen(point);
    // Sites count only once they are drawn: the map laid out, zoom 9 and up, the layer on.
    if (host_.mapReady() && view_.zoom() >= 9 && shown_) {
        for (const LandingSite& site : LandingSiteLookups::landingSites(repo_)) {
            const std::optional<GeoPoint> at = site.point();
            if (!at || hiddenKinds_.contains(site.kind())) continue;
            const double d = QLineF(tap, view_.toScreen(*at)).length();
            if (d < best) {
                best = d;
                chosen = TaskPoint::site(site);
            }
        }
    }
    // Bases are tried at every zoom, even with the site layer off, against the best distance the
    // sites left.
    for (const BasePlace& place : host_.basePlaces()) {
        const double d = QLineF(tap, view_.toScreen(place.point)).length();
        if (d < best) {
            best = d;
            chosen = baseTaskPoint(place.base, place.point, nullptr);
        }
    }
    return chosen;
}
