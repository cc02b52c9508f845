// The map screen's side of people, travel, equipment and missions: their layers, the menus of
// their pins, the Gear switch and the banner while the own position is shared.
#include "ui/map/map_screen.h"

#include "flight/live_location.h"
#include "model/lookups.h"
#include "services/app_services.h"
#include "services/my_location/my_location.h"
#include "services/repo.h"
#include "ui/comms/mission_card.h"
#include "ui/gear/gear_item_page.h"
#include "ui/map/map_overlays.h"
#include "ui/widgets/map_view.h"
#include "ui/map/mission_layer.h"
#include "ui/map/people_layers.h"
#include "ui/map/point_menu.h"
#include "ui/travel/trip_view.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/page_stack.h"
#include "util/dates.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

void MapScreen::startPeople()
{
    if (me_) return;
    me_ = options_.myLocation;
    if (!me_)
        if (AppServices* services = AppScope::of(this)) me_ = &MyLocation::of(*services);
    if (!me_) return;
    me_->watch();
    connect(me_, &MyLocation::changed, this, &MapScreen::scheduleRebuild);
    // The service outlives the screen; a service gone first takes the connection with it.
    connect(this, &QObject::destroyed, me_, [me = me_] { me->unwatch(); });
}

QList<MapLayer> MapScreen::travelGearLayersNow(const QDateTime& now)
{
    QList<MapLayer> layers;
    const QString today = todayIso(now);
    QPointer<MapScreen> self(this);
    if (travelOn_)
        layers << MapPeople::travelLayers(*repo_, today, [self](const Trip& trip, QPoint global) {
            if (self) self->tripOptions(trip, global);
        });
    if (gearOn_)
        layers << MapPeople::gearLayers(*repo_, zoomBelow8_, today, [self](const MapPeople::GearGroup& group, QPoint global) {
            if (self) self->gearOptions(group, global);
        });
    return layers;
}

QList<MapLayer> MapScreen::peopleMissionLayersNow(const QDateTime& now, bool people)
{
    QPointer<MapScreen> self(this);
    QList<MapLayer> layers;
    if (people) {
        MapPeople::PeopleInputs inputs;
        inputs.now = now;
        inputs.me = repo_->userId().value_or(QString());
        if (me_) {
            inputs.ownFix = me_->lastFix();
            inputs.sharing = me_->sharing();
        }
        inputs.onOptions = [self](const LiveLocation& location, QPoint global) {
            if (self) self->personOptions(location, global);
        };
        layers = MapPeople::peopleLayers(*repo_, inputs);
    }
    layers << editLayersNow();
    MissionLayer::Inputs missions;
    missions.now = now;
    missions.onOptions = [self](const ChatMessage& message, QPoint global) {
        if (self) self->missionOptions(message, global);
    };
    for (const Craft& c : crafts_)
        if (c.fix && c.plottable(now)) missions.aircraft.insert(c.helicopter.id(), c.fix->point());
    layers << MissionLayer::layers(*repo_, missions);
    return layers;
}

void MapScreen::personOptions(const LiveLocation& location, const QPoint& global)
{
    const QString userId = location.userId();
    const QString name = MapPeople::colleagueName(*repo_, userId);
    QPointer<MapScreen> self(this);
    QList<PointAction> actions;
    actions.append({QStringLiteral("Details"), QStringLiteral("info_outline"),
                    [self, name, userId] {
                        if (!self) return;
                        const auto now = LiveLocationLookups::liveLocation(*self->repo_, userId);
                        auto* dialog = new AskDialog(self, name, QStringLiteral("OK"));
                        dialog->setObjectName(QStringLiteral("map-person-details"));
                        dialog->cancelButton()->hide();
                        auto* text = new QLabel(now ? MapPeople::colleagueDetails(*now) : QStringLiteral("Shares their location with the company."));
                        text->setObjectName(QStringLiteral("map-person-details-text"));
                        text->setWordWrap(true);
                        dialog->setBody(text);
                        connect(dialog->actionButton(), &QPushButton::clicked, dialog, &QDialog::accept);
                        dialog->setAttribute(Qt::WA_DeleteOnClose);
                        dialog->open();
                    },
                    QStringLiteral("person")});
    if (const auto point = location.point())
        actions.append({QStringLiteral("Zoom here"), QStringLiteral("zoom_in"),
                        [self, at = *point] {
                            if (self) self->moveMap(at, std::max(self->view_->zoom(), 13.0));
                        },
                        QStringLiteral("zoom")});
    PointMenu::show(this, global, name, actions);
}

void MapScreen::tripOptions(const Trip& trip, const QPoint& global)
{
    QPointer<MapScreen> self(this);
    PointMenu::show(this, global, MapPeople::tripTitle(*repo_, trip),
                    {{QStringLiteral("Trip details"), QStringLiteral("info_outline"),
                      [self, id = trip.id()] {
                          if (self) pushPage(self, new TripPage(self->repo_, id));
                      },
                      QStringLiteral("trip")}});
}

void MapScreen::gearOptions(const MapPeople::GearGroup& group, const QPoint& global)
{
    QPointer<MapScreen> self(this);
    QList<PointAction> actions;
    for (qsizetype i = 0; i < group.items.size() && i < MapPeople::gearMenuItems; ++i) {
        const QString id = group.items[i].id();
        actions.append({MapPeople::gearItemLabel(*repo_, group.items[i]), QStringLiteral("inventory_2"),
                        [self, id] {
                            if (self) pushPage(self, new GearItemPage(self->repo_, id));
                        },
                        QStringLiteral("gear-") + id});
    }
    PointMenu::show(this, global, MapPeople::gearTitle(*repo_, group.items), actions);
}

void MapScreen::missionOptions(const ChatMessage& message, const QPoint& global)
{
    const auto mission = message.mission();
    if (!mission) return;
    QPointer<MapScreen> self(this);
    QList<PointAction> actions;
    actions.append({QStringLiteral("Mission details"), QStringLiteral("info_outline"),
                    [self, id = message.id()] {
                        if (self) self->showMission(id);
                    },
                    QStringLiteral("mission")});
    if (mission->position)
        actions.append({QStringLiteral("Zoom here"), QStringLiteral("zoom_in"),
                        [self, at = GeoPoint{mission->position->lat, mission->position->lon}] {
                            if (self) self->moveMap(at, std::max(self->view_->zoom(), 12.0));
                        },
                        QStringLiteral("zoom")});
    PointMenu::show(this, global, mission->type.toUpper(), actions);
}

void MapScreen::showMission(const QString& messageId)
{
    const SyncRecord* record = repo_->get(messageId);
    if (!record || record->isDeleted()) return;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 16);
    column->addWidget(new MissionCard(*repo_, ChatMessage(*record), {.actions = true}, content));
    auto* sheet = new BottomSheet(this, content, {});
    sheet->setObjectName(QStringLiteral("map-mission-sheet"));
    sheet->open();
}

void MapScreen::buildPeopleControls()
{
    bool gear = gearOn_;
    for (const GearItem& item : GearLookups::gearItems(*repo_)) {
        if (gear) break;
        gear = GearLookups::gearPoint(*repo_, item).has_value();
    }
    if (gear)
        addButton(QStringLiteral("map-gear-button"), QStringLiteral("inventory_2"), QStringLiteral("Gear"), gearOn_, [this] {
            gearOn_ = !gearOn_;
            scheduleRebuild();
        });
    sharingChip_ = nullptr;
    if (me_ && me_->sharingUntil()) {
        sharingChip_ = new SharingChip(*me_, this);
        controls_.append(sharingChip_);
    }
}

void MapScreen::placePeopleControls()
{
    if (!sharingChip_) return;
    const QSize hint = sharingChip_->sizeHint();
    const int w = std::min(hint.width(), std::max(0, width() - 24));
    sharingChip_->setGeometry((width() - w) / 2, 66, w, hint.height());
    sharingChip_->raise();
}
