/*
 * Decides which mission the map shows, sends the camera to it and builds its button, panel, pins,
 * menu and sheet. update() stores the active mission and passes its id to the focus; fit() turns a
 * mission into a waiting centre, and centreSoon() spends that centre in a queued call.
 * buildControls() works from the mission the last update() stored, and placeControls() then sizes
 * the panel. The pin and menu callbacks hold a QPointer, so they do nothing once this object is
 * gone.
 */
#include "ui/map/map_mission_state.h"

#include "duty/current_duty.h"
#include "model/lookups.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/ui_prefs.h"
#include "ui/comms/mission_card.h"
#include "ui/map/map_frame_state.h"
#include "ui/map/map_host.h"
#include "ui/map/mission_layer.h"
#include "ui/map/point_menu.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/map_view.h"

#include <QVBoxLayout>

#include <algorithm>

MapMissionState::MapMissionState(Repo& repo, MapHost& host, MapView& view, MapFrameState& frame, QObject* parent)
    : QObject(parent), repo_(repo), host_(host), frame_(frame), view_(view)
{
}

// The duty is looked up only when the signed-in user has a person record, and the missions set
// aside only when the host reaches the app services. Otherwise activeMission() gets no duty or an
// empty set.
std::optional<ChatMessage> MapMissionState::activeNow(const QDateTime& now) const
{
    const std::optional<QString> user = repo_.userId();
    // The recorder's current duty of the signed-in person, at the map's clock.
    std::optional<Duty> duty;
    if (user && Lookups::person(repo_, *user)) duty = CurrentDuty::of(repo_, *user, now);
    QSet<QString> setAside;
    if (AppServices* services = AppScope::of(host_.hostWidget())) setAside = services->uiPrefs().setAsideMissions();
    return MapMissionFocus::activeMission(repo_, duty, setAside, now);
}

void MapMissionState::update(const QDateTime& now)
{
    active_ = activeNow(now);
    if (focus_.seen(active_ ? std::optional(active_->id()) : std::nullopt)) fit(*active_);
    else if (centre_ && host_.mapReady()) centreSoon();
}

// The centre is stored even while the map is not ready, so that a later update() can send it. When
// centreOf() gives none, a centre still waiting is dropped.
void MapMissionState::fit(const ChatMessage& message)
{
    centre_ = MapMissionFocus::centreOf(message);
    if (centre_ && host_.mapReady()) centreSoon();
}

void MapMissionState::centreSoon()
{
    // Queued, so the camera moves from the event loop and not inside the running build. Things may
    // have changed by then, hence the second check; of several queued calls the first takes the
    // centre and the rest return.
    QMetaObject::invokeMethod(this, [this] {
        if (!host_.mapReady() || !centre_) return;
        const GeoPoint point = *centre_;
        centre_.reset();
        // The centre is already cleared here: leaving the focus before this call runs cancels the
        // move for good.
        if (!focus_.inFocus()) return;
        // The mission is where the user looks first: no first fit after it.
        frame_.skipFirstFit();
        host_.moveMap(point, 12);
    }, Qt::QueuedConnection);
}

void MapMissionState::toggle()
{
    if (focus_.toggle() && active_) fit(*active_);
    host_.scheduleRebuild();
}

void MapMissionState::buildControls()
{
    // Cleared before the early returns, so that without a panel placeControls() does nothing and
    // panelGeometry() is empty.
    box_ = nullptr;
    panel_ = nullptr;
    if (!active_) return;
    host_.addButton(QStringLiteral("map-mission-button"), QStringLiteral("flag"), QStringLiteral("Mission: show only the mission"),
                    focus_.inFocus(), [this] { toggle(); });
    if (!focus_.inFocus()) return;
    QWidget* screen = host_.hostWidget();
    auto* box = new QWidget(screen);
    box->setObjectName(QStringLiteral("map-mission-panel-box"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    panel_ = new MissionMapPanel(repo_, *active_, screen->window()->height(), box);
    column->addWidget(panel_);
    connect(panel_, &MissionMapPanel::toggled, this, [this] { placeControls(); });
    box_ = box;
    host_.addControl(box);
}

void MapMissionState::placeControls()
{
    if (!box_ || !panel_) return;
    const QWidget* screen = host_.hostWidget();
    const int left = 70, top = 66;
    const int width = host_.wide() ? 380 : std::max(0, screen->width() - left - 64);
    // At most 40% of the window and never past the screen's lower margin: a window 800 high with a
    // screen 700 high gives min(320, 622) = 320.
    const int most = std::min(int(screen->window()->height() * 0.4), std::max(0, screen->height() - top - 12));
    const int h = std::min(panel_->preferredHeight(width), most);
    box_->setGeometry(left, top, width, h);
}

QRect MapMissionState::panelGeometry() const { return box_ && !box_->isHidden() ? box_->geometry() : QRect(); }

QList<MapLayer> MapMissionState::layers(const QDateTime& now)
{
    QPointer<MapMissionState> self(this);
    MissionLayer::Inputs missions;
    missions.now = now;
    missions.onOptions = [self](const ChatMessage& message, QPoint global) {
        if (self) self->options(message, global);
    };
    for (const Craft& c : host_.crafts())
        if (c.fix && c.plottable(now)) missions.aircraft.insert(c.helicopter.id(), c.fix->point());
    return MissionLayer::layers(repo_, missions);
}

void MapMissionState::options(const ChatMessage& message, const QPoint& global)
{
    const auto mission = message.mission();
    if (!mission) return;
    QPointer<MapMissionState> self(this);
    QList<PointAction> actions;
    // Only the id is captured; show() looks the record up again, so a mission deleted while the
    // menu is open opens no sheet.
    actions.append({QStringLiteral("Mission details"), QStringLiteral("info_outline"),
                    [self, id = message.id()] {
                        if (self) self->show(id);
                    },
                    QStringLiteral("mission")});
    if (mission->position)
        actions.append({QStringLiteral("Zoom here"), QStringLiteral("zoom_in"),
                        [self, at = GeoPoint{mission->position->lat, mission->position->lon}] {
                            // Zooms in to 12 but never out: from 9 it goes to 12, at 15 it stays.
                            if (self) self->host_.moveMap(at, std::max(self->view_.zoom(), 12.0));
                        },
                        QStringLiteral("zoom")});
    PointMenu::show(host_.hostWidget(), global, mission->type.toUpper(), actions);
}

void MapMissionState::show(const QString& messageId)
{
    const SyncRecord* record = repo_.get(messageId);
    if (!record || record->isDeleted()) return;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 16);
    column->addWidget(new MissionCard(repo_, ChatMessage(*record), {.actions = true}, content));
    auto* sheet = new BottomSheet(host_.hostWidget(), content, {});
    sheet->setObjectName(QStringLiteral("map-mission-sheet"));
    sheet->open();
}
