/*
 * Replays a recorded flight on the map with its bar, and swaps the replay's layers inside the last
 * build. Each build must call appendLayers() and then built() with the finished list, as later
 * changes edit that list in place.
 */
#include "ui/map/map_replay_state.h"

#include "flight/flight_log.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/map/flight_replay_bar.h"
#include "ui/map/flight_track_layer.h"
#include "ui/widgets/map_view.h"
#include "util/dates.h"

#include <QStringList>

#include <algorithm>

MapReplayState::MapReplayState(Repo& repo, const QString& flightLogId, const ServiceClock& clock, MapView& view,
                               QWidget* screen)
    : QObject(screen), screen_(screen), view_(view), replay_(FlightTrackReplay::of(repo, flightLogId, clock))
{
    // The registration and the flight's date, the parts that are missing left out.
    QStringList label;
    if (const std::optional<FlightLog>& log = replay_->log()) {
        if (const auto heli = Lookups::helicopter(repo, log->helicopterId()); heli && !heli->registration().isEmpty())
            label << heli->registration();
        if (const QString date = formDate(log->date()); !date.isEmpty()) label << date;
    }
    bar_ = new FlightReplayBar(*replay_, label.join(QStringLiteral("  ")), screen);
    bar_->show();
    connect(replay_.get(), &FlightTrackReplay::changed, this, &MapReplayState::replayChanged);
}

// Defined here because deleting the replay needs its full type, which the header only declares.
MapReplayState::~MapReplayState() = default;

FlightReplayBar* MapReplayState::bar() const { return bar_; }

void MapReplayState::appendLayers(QList<MapLayer>& layers)
{
    at_ = layers.size();
    layers.append(flightTrackLayers(screen_, *replay_));
    count_ = layers.size() - at_;
}

void MapReplayState::replayChanged()
{
    // Before the first build there is no list to edit; that build will draw the replay as it then
    // is.
    if (!built_) return;
    const QList<MapLayer> fresh = flightTrackLayers(screen_, *replay_);
    QList<MapLayer>& layers = *built_;
    // With at_ 3 and count_ 2, entries 3 and 4 go and the fresh layers take their place, so the
    // layers above keep their order. The count is then renewed, as the number of layers may
    // differ.
    layers.remove(at_, std::min(count_, layers.size() - at_));
    for (qsizetype i = 0; i < fresh.size(); ++i) layers.insert(at_ + i, fresh[i]);
    count_ = fresh.size();
    view_.setLayers(layers);
    Q_EMIT redrawn();
}

void MapReplayState::placeBar()
{
    if (!bar_) return;
    const int width = std::min(FlightReplayBar::maxWidth, std::max(0, screen_->width() - 24));
    bar_->setGeometry((screen_->width() - width) / 2, 104, width, bar_->sizeHint().height());
    bar_->raise();
}
