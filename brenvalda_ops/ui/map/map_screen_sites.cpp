// The map screen's side of the landing sites: their layer, the kinds hidden and a site's menu.
#include "ui/map/map_screen.h"

#include "flight/flight_log.h"
#include "model/access.h"
#include "model/landing_site.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/procedures.h"
#include "services/repo.h"
#include "ui/landing_sites/landing_site_editor.h"
#include "ui/landing_sites/landing_site_sheet.h"
#include "ui/map/landing_site_layer.h"
#include "ui/map/map_pick_state.h"
#include "ui/widgets/map_view.h"
#include "ui/map/point_menu.h"
#include "ui/map/tasking_plan.h"
#include "ui/widgets/page_openers.h"

// Supplies the landing sites' layer and answers taps on it. A new choice of hidden kinds is kept
// in hiddenKinds_, stored in the repository's meta data and followed by a rebuild; siteLayersNow
// reads it together with the zoom. The state of the pick and the plan decides there what a tap on
// a site does. The menu of a site looks things up again by id when an entry is chosen.
void MapScreen::setHiddenKinds(QList<LandingSiteKind> kinds)
{
    hiddenKinds_ = std::move(kinds);
    // Formatted from the member, since kinds has already been moved from.
    repo_.setMeta(QStringLiteral("map.landingSites.hiddenKinds"), SiteKindFilters::format(hiddenKinds_));
    scheduleRebuild();
}

// A served pick comes before an active plan, so a tap during a pick does not add to the route.
// With neither, onPick stays unset and only the options callback is given.
QList<MapLayer> MapScreen::siteLayersNow()
{
    const double zoom = view_->zoom();
    // Remembers the zoom band that these layers were built for.
    siteBand_ = LandingSiteLayer::zoomBand(zoom);
    LandingSiteLayer::Inputs inputs{.sites = LandingSiteLayer::mapSites(repo_), .hidden = hiddenKinds_};
    if (pickServed()) {
        // A pick labels every site and takes the tapped one as the place.
        inputs.alwaysLabel = true;
        inputs.pickedId = pick_->siteId();
        inputs.onPick = [this](const LandingSite& site) {
            // A site without a point cannot answer the question, so a tap on it changes nothing.
            if (const auto at = site.point()) pick_->pickSite(site.id(), site.routeName(), *at);
        };
    } else if (plan_->active())
        // While a route is planned a tap on a site lands there (not twice in a row).
        inputs.onPick = [this](const LandingSite& site) { plan_->add(TaskPoint::site(site)); };
    inputs.onOptions = [this](const LandingSite& site, QPoint global) { siteOptions(site, global); };
    return LandingSiteLayer::layers(inputs, zoom);
}

void MapScreen::siteOptions(const LandingSite& site, const QPoint& global)
{
    QPointer<MapScreen> self(this);
    const QString id = site.id();
    // Each entry reads the site again: the menu may stay open while the store changes.
    const auto withSite = [self, id](std::function<void(MapScreen*, const LandingSite&)> act) {
        return [self, id, act] {
            if (!self) return;
            // A site that has left the store since the menu opened is not found, and the entry
            // does nothing.
            if (const auto s = LandingSiteLookups::landingSite(self->repo_, id)) act(self, *s);
        };
    };
    QList<PointAction> actions;
    actions.append({QStringLiteral("Details"), QStringLiteral("info_outline"), withSite([](MapScreen* map, const LandingSite& s) {
                        // All sites are read at the click, so the overlaps shown are those of the
                        // current store.
                        const std::vector<LandingSite> all = LandingSiteLookups::landingSites(map->repo_);
                        showLandingSite(map, map->repo_, s, overlappingSites(s, all));
                    }),
                    QStringLiteral("details")});
    // Each procedure of this site gets an entry of its own. The key carries the procedure's id, so
    // two entries with the same label still differ.
    for (const Procedure& p : ProcedureLookups::procedures(repo_)) {
        if (p.siteId() != id) continue;
        const QString label = p.kind() == ProcedureKind::siteCard ? QStringLiteral("Approach vision") : p.label();
        actions.append({label, QStringLiteral("flight_land"),
                        [self, pid = p.id()] {
                            if (!self) return;
                            const auto proc = ProcedureLookups::procedure(self->repo_, pid);
                            // The page is opened through a registered function; without one, or
                            // when the procedure is gone, the click has no effect.
                            if (proc && pageOpeners().procedure) pageOpeners().procedure(self, self->repo_, *proc);
                        },
                        QStringLiteral("procedure-") + p.id()});
    }
    const auto person = Lookups::person(repo_, repo_.userId());
    if (person && PersonAccess::can(person->record(), Access::managePeople))
        actions.append({QStringLiteral("Edit"), QStringLiteral("edit_outlined"),
                        withSite([](MapScreen* map, const LandingSite& s) { editLandingSite(map, map->repo_, s); }), QStringLiteral("edit")});
    actions.append({QStringLiteral("Zoom here"), QStringLiteral("zoom_in"), withSite([](MapScreen* map, const LandingSite& s) {
                        // At least zoom 13, while a closer view keeps its own: 11 becomes 13, 15
                        // stays 15.
                        map->moveMap(*s.point(), std::max(map->view_->zoom(), 13.0));
                    }),
                    QStringLiteral("zoom")});
    PointMenu::show(this, global, site.displayName(), actions);
}
