// The map screen's side of mission focus: the active mission of every build, the centring on a
// mission, the mission button and the mission's panel.
#include "ui/map/map_screen.h"

#include "duty/current_duty.h"
#include "model/lookups.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/ui_prefs.h"
#include "ui/map/map_overlays.h"
#include "ui/widgets/map_view.h"

#include <QVBoxLayout>

#include <algorithm>

std::optional<ChatMessage> MapScreen::activeMissionNow(const QDateTime& now) const
{
    const std::optional<QString> user = repo_->userId();
    // The recorder's current duty of the signed-in person, at the map's clock.
    std::optional<Duty> duty;
    if (user && Lookups::person(*repo_, *user)) duty = CurrentDuty::of(*repo_, *user, now);
    QSet<QString> setAside;
    if (AppServices* services = AppScope::of(this)) setAside = services->uiPrefs().setAsideMissions();
    return MapMissionFocus::activeMission(*repo_, duty, setAside, now);
}

void MapScreen::updateMissionFocus(const QDateTime& now)
{
    activeMission_ = activeMissionNow(now);
    if (missionFocus_.seen(activeMission_ ? std::optional(activeMission_->id()) : std::nullopt)) fitMission(*activeMission_);
    // A centring asked for before the map was ready goes once it is.
    else if (missionCentre_ && mapReady_) centreOnMissionSoon();
}

void MapScreen::fitMission(const ChatMessage& message)
{
    missionCentre_ = MapMissionFocus::centreOf(message);
    if (missionCentre_ && mapReady_) centreOnMissionSoon();
}

void MapScreen::centreOnMissionSoon()
{
    QMetaObject::invokeMethod(this, [this] {
        if (!mapReady_ || !missionCentre_) return;
        const GeoPoint point = *missionCentre_;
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
    missionPanel_ = new MissionMapPanel(*repo_, *activeMission_, window()->height(), box);
    column->addWidget(missionPanel_);
    connect(missionPanel_, &MissionMapPanel::toggled, this, [this] { placeMissionControls(); });
    missionBox_ = box;
    controls_.append(box);
}

void MapScreen::placeMissionControls()
{
    if (!missionBox_ || !missionPanel_) return;
    const int left = 70, top = 66;
    const int width = wide_ ? 380 : std::max(0, this->width() - left - 64);
    const int most = std::min(int(window()->height() * 0.4), std::max(0, height() - top - 12));
    const int h = std::min(missionPanel_->preferredHeight(width), most);
    missionBox_->setGeometry(left, top, width, h);
}
