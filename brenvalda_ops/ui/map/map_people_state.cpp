/*
 * Supplies the map with travel, equipment and people layers, opens the menus of their pins, and
 * adds the matching buttons and the sharing banner. start() has to find the position service
 * before the user's own fix and the banner can appear; the other parts work without it. The
 * switches travelOn_ and gearOn_ are the shared state: a button flips one and asks the host for a
 * rebuild, in which the layers and controls are made again from the current values.
 */
#include "ui/map/map_people_state.h"

#include "flight/live_location.h"
#include "model/lookups.h"
#include "services/app_services.h"
#include "services/my_location/my_location.h"
#include "services/repo.h"
#include "ui/gear/gear_item_page.h"
#include "ui/map/map_host.h"
#include "ui/map/map_markers.h"
#include "ui/map/people_layers.h"
#include "ui/map/sharing_chip.h"
#include "ui/map/point_menu.h"
#include "ui/travel/trip_page.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/map_view.h"
#include "ui/widgets/page_stack.h"
#include "util/dates.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

MapPeopleState::MapPeopleState(Repo& repo, MapHost& host, MapView& view, MyLocation* location, QObject* parent)
    : QObject(parent), repo_(repo), host_(host), view_(view), given_(location)
{
}

// Can be called again: while no service is found it changes nothing, and once me_ is set it
// returns at once. So watch() runs a single time and is matched by the single unwatch() below.
void MapPeopleState::start()
{
    if (me_) return;
    me_ = given_;
    if (!me_)
        if (AppServices* services = AppScope::of(host_.hostWidget())) me_ = &MyLocation::of(*services);
    if (!me_) return;
    me_->watch();
    // The unwatch() lambda further down captures the service by value, because destroyed is
    // emitted when the members of this class are already gone.
    connect(me_, &MyLocation::changed, this, [this] { host_.scheduleRebuild(); });
    // The service outlives the map; a service gone first takes the connection with it.
    connect(this, &QObject::destroyed, me_, [me = me_] { me->unwatch(); });
}

// With both switches off the list is empty. The callbacks travel with the layers and may be called
// after this object has gone, so they hold a QPointer and do nothing then.
QList<MapLayer> MapPeopleState::travelGearLayers(const QDateTime& now, bool zoomedOut)
{
    QList<MapLayer> layers;
    const QString today = todayIso(now);
    QPointer<MapPeopleState> self(this);
    if (travelOn_)
        layers << MapPeople::travelLayers(repo_, today, [self](const Trip& trip, QPoint global) {
            if (self) self->tripOptions(trip, global);
        });
    if (gearOn_)
        layers << MapPeople::gearLayers(repo_, zoomedOut, today, [self](const MapPeople::GearGroup& group, QPoint global) {
            if (self) self->gearOptions(group, global);
        });
    return layers;
}

// Without a position service, ownFix and sharing keep their defaults and the colleagues are still
// drawn.
QList<MapLayer> MapPeopleState::peopleLayers(const QDateTime& now)
{
    QPointer<MapPeopleState> self(this);
    MapPeople::PeopleInputs inputs;
    inputs.now = now;
    inputs.me = repo_.userId().value_or(QString());
    if (me_) {
        inputs.ownFix = me_->lastFix();
        inputs.sharing = me_->sharing();
    }
    inputs.onOptions = [self](const LiveLocation& location, QPoint global) {
        if (self) self->personOptions(location, global);
    };
    inputs.sprites = &MapMarkers::Pictures::of(repo_).sprites();
    return MapPeople::peopleLayers(repo_, inputs);
}

// Details looks the location up again by user id when chosen, so the dialog shows the newest
// record, or a general sentence if there is none by then. "Zoom here" uses the position from the
// moment the menu opened, and is offered only if there was one.
void MapPeopleState::personOptions(const LiveLocation& location, const QPoint& global)
{
    const QString userId = location.userId();
    const QString name = MapPeople::colleagueName(repo_, userId);
    QPointer<MapPeopleState> self(this);
    QList<PointAction> actions;
    actions.append({QStringLiteral("Details"), QStringLiteral("info_outline"),
                    [self, name, userId] {
                        if (!self) return;
                        const auto now = LiveLocationLookups::liveLocation(self->repo_, userId);
                        auto* dialog = new AskDialog(self->host_.hostWidget(), name, QStringLiteral("OK"));
                        dialog->setObjectName(QStringLiteral("map-person-details"));
                        dialog->cancelButton()->hide();
                        auto* text = new QLabel(now ? MapPeople::colleagueDetails(*now) : QStringLiteral("Shares their location with the company."));
                        text->setObjectName(QStringLiteral("map-person-details-text"));
                        text->setWordWrap(true);
                        dialog->setBody(text);
                        connect(dialog->actionButton(), &QPushButton::clicked, dialog, &QDialog::accept);
                        // open() returns at once, so nobody waits here to delete the dialog; it
                        // has to delete itself on closing.
                        dialog->setAttribute(Qt::WA_DeleteOnClose);
                        dialog->open();
                    },
                    QStringLiteral("person")});
    if (const auto point = location.point())
        actions.append({QStringLiteral("Zoom here"), QStringLiteral("zoom_in"),
                        [self, at = *point] {
                            // Zooms in to at least 13 but never out: from 9 the map goes to 13, at
                            // 15 it stays at 15.
                            if (self) self->host_.moveMap(at, std::max(self->view_.zoom(), 13.0));
                        },
                        QStringLiteral("zoom")});
    PointMenu::show(host_.hostWidget(), global, name, actions);
}

// Keeps only the id, since the trip reference need not outlive the menu.
void MapPeopleState::tripOptions(const Trip& trip, const QPoint& global)
{
    QPointer<MapPeopleState> self(this);
    PointMenu::show(host_.hostWidget(), global, MapPeople::tripTitle(repo_, trip),
                    {{QStringLiteral("Trip details"), QStringLiteral("info_outline"),
                      [self, id = trip.id()] {
                          if (self) pushPage(self->host_.hostWidget(), new TripPage(self->repo_, id));
                      },
                      QStringLiteral("trip")}});
}

// Lists at most gearMenuItems entries, while the title is made from the whole group, so it can
// cover more items than the menu offers.
void MapPeopleState::gearOptions(const MapPeople::GearGroup& group, const QPoint& global)
{
    QPointer<MapPeopleState> self(this);
    QList<PointAction> actions;
    for (qsizetype i = 0; i < group.items.size() && i < MapPeople::gearMenuItems; ++i) {
        const QString id = group.items[i].id();
        actions.append({MapPeople::gearItemLabel(repo_, group.items[i]), QStringLiteral("inventory_2"),
                        [self, id] {
                            if (self) pushPage(self->host_.hostWidget(), new GearItemPage(self->repo_, id));
                        },
                        QStringLiteral("gear-") + id});
    }
    PointMenu::show(host_.hostWidget(), global, MapPeople::gearTitle(repo_, group.items), actions);
}

// A switch that is on keeps its button even after the last trip is deleted; otherwise the user
// could not turn it off.
void MapPeopleState::addTravelButton()
{
    bool trips = travelOn_;
    if (!trips)
        for (const SyncRecord* r : repo_.ofType(QStringLiteral("trip")))
            if (r && !r->isDeleted()) trips = true;
    if (trips)
        host_.addButton(QStringLiteral("map-travel-button"), QStringLiteral("luggage"), QStringLiteral("Travel"), travelOn_, [this] {
            travelOn_ = !travelOn_;
            host_.scheduleRebuild();
        });
}

// The search stops at the first item with a place, and no place is looked up when the switch is
// already on.
void MapPeopleState::buildControls()
{
    bool gear = gearOn_;
    for (const GearItem& item : GearLookups::gearItems(repo_)) {
        if (gear) break;
        gear = GearLookups::gearPoint(repo_, item).has_value();
    }
    if (gear)
        host_.addButton(QStringLiteral("map-gear-button"), QStringLiteral("inventory_2"), QStringLiteral("Gear"), gearOn_, [this] {
            gearOn_ = !gearOn_;
            host_.scheduleRebuild();
        });
    // Forgets the earlier banner, so that placeControls has nothing to place once sharing has
    // ended.
    sharingChip_ = nullptr;
    if (me_ && me_->sharingUntil()) {
        sharingChip_ = new SharingChip(*me_, host_.hostWidget());
        host_.addControl(sharingChip_);
    }
}

// Call after buildControls and whenever the screen's size changes. The banner is centred with at
// least 12 free on each side. An empty taken meets nothing, so the banner stays at 66. If taken
// covers rows 60 to 139, bottom() is 139 and the banner starts at 148, leaving 8 rows free.
void MapPeopleState::placeControls(const QRect& taken)
{
    if (!sharingChip_) return;
    const QWidget* screen = host_.hostWidget();
    const QSize hint = sharingChip_->sizeHint();
    const int w = std::min(hint.width(), std::max(0, screen->width() - 24));
    QRect place((screen->width() - w) / 2, 66, w, hint.height());
    if (place.intersects(taken)) place.moveTop(taken.bottom() + 9);
    sharingChip_->setGeometry(place);
    sharingChip_->raise();
}
