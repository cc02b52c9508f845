// The map screen's side of missions: the active mission of every build and its focus, the
// centring on a mission, the mission button, the mission's panel, the missions' layers and the
// menu and sheet of a mission.
#include "ui/map/map_screen.h"

#include "duty/current_duty.h"
#include "model/lookups.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/ui_prefs.h"
#include "ui/comms/mission_card.h"
#include "ui/map/map_overlays.h"
#include "ui/map/map_people_state.h"
#include "ui/map/mission_layer.h"
#include "ui/map/point_menu.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/map_view.h"

#include <QVBoxLayout>

#include <algorithm>

// Works out which mission concerns the signed-in person at a given time and keeps the camera, the
// mission button and the panel in step with it. updateMissionFocus stores the result in
// activeMission_ and may ask for a camera move, which waits in missionCentre_ until a queued call
// finds the map ready. The state in missionFocus_ decides whether the panel is built beside the
// button. buildMissionControls has to run before placeMissionControls, which sizes the box it
// made. The layers are built from the repository and not from activeMission_.
std::optional<ChatMessage> MapScreen::activeMissionNow(const QDateTime& now) const
{
    const std::optional<QString> user = repo_.userId();
    // The recorder's current duty of the signed-in person, at the map's clock.
    std::optional<Duty> duty;
    // The duty stays empty when nobody is signed in or the user id has no person; the mission is
    // still looked for, with no duty to go by.
    if (user && Lookups::person(repo_, *user)) duty = CurrentDuty::of(repo_, *user, now);
    QSet<QString> setAside;
    if (AppServices* services = AppScope::of(this)) setAside = services->uiPrefs().setAsideMissions();
    return MapMissionFocus::activeMission(repo_, duty, setAside, now);
}

// seen() is told of the absence of a mission as well, as an empty id. The true branch dereferences
// activeMission_, so seen() must answer false for an empty id.
void MapScreen::updateMissionFocus(const QDateTime& now)
{
    activeMission_ = activeMissionNow(now);
    if (missionFocus_.seen(activeMission_ ? std::optional(activeMission_->id()) : std::nullopt)) fitMission(*activeMission_);
    // A centring asked for before the map was ready goes once it is.
    else if (missionCentre_ && mapReady_) centreOnMissionSoon();
}

// With the map not ready the centre stays in missionCentre_ until a later updateMissionFocus finds
// it ready. An empty result of centreOf also overwrites an older wish.
void MapScreen::fitMission(const ChatMessage& message)
{
    missionCentre_ = MapMissionFocus::centreOf(message);
    if (missionCentre_ && mapReady_) centreOnMissionSoon();
}

// The conditions are tested again inside the queued call, because readiness, wish and focus can
// change before it runs. Several queued calls make one move: the first resets missionCentre_ and
// the others return.
void MapScreen::centreOnMissionSoon()
{
    QMetaObject::invokeMethod(this, [this] {
        if (!mapReady_ || !missionCentre_) return;
        const GeoPoint point = *missionCentre_;
        // Reset before the focus is tested, so a wish whose focus was switched off meanwhile is
        // dropped and cannot move the map later.
        missionCentre_.reset();
        if (!missionFocus_.inFocus()) return;
        // The mission is where the user looks first: no first fit after it.
        jumped_ = true;
        moveMap(point, 12);
    }, Qt::QueuedConnection);
}

void MapScreen::toggleMissionFocus()
{
    if (missionFocus_.toggle() && activeMission_) fitMission(*activeMission_);
    scheduleRebuild();
}

// Both pointers are cleared first, so that placeMissionControls finds nothing to place when there
// is no mission or the focus is off.
void MapScreen::buildMissionControls()
{
    missionBox_ = nullptr;
    missionPanel_ = nullptr;
    if (!activeMission_) return;
    addButton(QStringLiteral("map-mission-button"), QStringLiteral("flag"), QStringLiteral("Mission: show only the mission"),
              missionFocus_.inFocus(), [this] { toggleMissionFocus(); });
    if (!missionFocus_.inFocus()) return;
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("map-mission-panel-box"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    missionPanel_ = new MissionMapPanel(repo_, *activeMission_, window()->height(), box);
    column->addWidget(missionPanel_);
    connect(missionPanel_, &MissionMapPanel::toggled, this, [this] { placeMissionControls(); });
    missionBox_ = box;
    controls_.append(box);
}

// On a narrow screen 400 wide the box gets 400 - 70 - 64 = 266. In a window 800 high with a map
// 700 high the limit is min(320, 622) = 320, so a panel that prefers 500 is cut to 320.
void MapScreen::placeMissionControls()
{
    if (!missionBox_ || !missionPanel_) return;
    const int left = 70, top = 66;
    const int width = wide_ ? 380 : std::max(0, this->width() - left - 64);
    const int most = std::min(int(window()->height() * 0.4), std::max(0, height() - top - 12));
    const int h = std::min(missionPanel_->preferredHeight(width), most);
    missionBox_->setGeometry(left, top, width, h);
}

QList<MapLayer> MapScreen::peopleMissionLayersNow(const QDateTime& now, bool people)
{
    QPointer<MapScreen> self(this);
    QList<MapLayer> layers;
    if (people) layers = people_->peopleLayers(now);
    layers << editLayersNow();
    MissionLayer::Inputs missions;
    missions.now = now;
    missions.onOptions = [self](const ChatMessage& message, QPoint global) {
        if (self) self->missionOptions(message, global);
    };
    // Only aircraft with a fix that is plottable at this time lend their position to the missions,
    // keyed by the helicopter's id.
    for (const Craft& c : crafts_)
        if (c.fix && c.plottable(now)) missions.aircraft.insert(c.helicopter.id(), c.fix->point());
    layers << MissionLayer::layers(repo_, missions);
    return layers;
}

void MapScreen::missionOptions(const ChatMessage& message, const QPoint& global)
{
    const auto mission = message.mission();
    if (!mission) return;
    QPointer<MapScreen> self(this);
    QList<PointAction> actions;
    // The entry keeps the id and not the message: showMission reads the record again, so a mission
    // deleted while the menu is open does not open.
    actions.append({QStringLiteral("Mission details"), QStringLiteral("info_outline"),
                    [self, id = message.id()] {
                        if (self) self->showMission(id);
                    },
                    QStringLiteral("mission")});
    if (mission->position)
        actions.append({QStringLiteral("Zoom here"), QStringLiteral("zoom_in"),
                        [self, at = GeoPoint{mission->position->lat, mission->position->lon}] {
                            // Zooms in but not out: from 9 it goes to 12, at 15 it stays.
                            if (self) self->moveMap(at, std::max(self->view_->zoom(), 12.0));
                        },
                        QStringLiteral("zoom")});
    PointMenu::show(this, global, mission->type.toUpper(), actions);
}

void MapScreen::showMission(const QString& messageId)
{
    const SyncRecord* record = repo_.get(messageId);
    if (!record || record->isDeleted()) return;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 16);
    column->addWidget(new MissionCard(repo_, ChatMessage(*record), {.actions = true}, content));
    auto* sheet = new BottomSheet(this, content, {});
    sheet->setObjectName(QStringLiteral("map-mission-sheet"));
    sheet->open();
}
