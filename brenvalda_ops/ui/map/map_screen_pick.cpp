// The map screen's side of picking: a question of MapPick served with its banner, pin and
// taps, unless a mission edit takes the map's input first.
#include "ui/map/map_screen.h"

#include "services/app_services.h"
#include "services/session.h"
#include "ui/map/lid_presets.h"
#include "ui/map/map_edit_state.h"
#include "ui/map/map_pick_state.h"
#include "ui/map/tasking_plan.h"
#include "ui/map/whats_here_host.h"
#include "ui/widgets/map_view.h"
#include "ui/shared/map/place_search.h"

#include <algorithm>

void MapScreen::startPick()
{
    // Points added without a LID take the one the presets give for them.
    plan_->setLidResolver([this](const TaskPoint& point, const std::optional<TaskPoint>& previous) {
        return withPresetLid(repo_, point, previous);
    });
    pick_ = new MapPickState(
        repo_, *this,
        [this]() -> MapPickState::Feed {
            AppServices* services = AppScope::of(this);
            return services ? placeFeedOf(services->session().client()) : MapPickState::Feed{};
        },
        clock(), this);
    connect(pick_, &MapPickState::changed, this, &MapScreen::scheduleRebuild);
    connect(pick_, &MapPickState::startAt, this, [this](GeoPoint point) {
        here_->close();
        // The question's start is the map's first camera move.
        frame_->takeFirstMove();
        QMetaObject::invokeMethod(this, [this, point] {
            if (mapReady_) moveMap(point, std::max(view_->zoom(), 12.0));
        }, Qt::QueuedConnection);
    });
    // A map made for a question already pending goes to its start once it can.
    connect(view_, &MapView::ready, this, [this] {
        if (pick_->served() && pick_->point() && !pick_->siteId()) moveMap(*pick_->point(), std::max(view_->zoom(), 12.0));
    });
    pick_->adopt();
}

MapPickState* MapScreen::servedPick() const { return pick_ && pick_->served() && !(edit_ && edit_->served()) ? pick_ : nullptr; }
