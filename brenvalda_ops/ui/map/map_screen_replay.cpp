// The map screen's side of a recorded flight: the replay it owns, its layers redrawn alone on
// every change of the replay, the bar at the top, and the page that shows one flight.
#include "ui/map/map_screen.h"

#include "flight/flight_log.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/map/flight_track_layer.h"
#include "ui/map/terrain3d_view.h"
#include "ui/map/map_3d.h"
#include "ui/widgets/map_view.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_stack.h"
#include "util/dates.h"

QCoro::Task<> MapScreen::showFlight(QWidget* context, Repo* repo, QString flightLogId, QString title)
{
    auto* page = new PageScaffold(title, new MapScreen(*repo, {.active = true, .flightLogId = flightLogId}));
    page->setObjectName(QStringLiteral("map-flight-page"));
    ModalResult<bool> closed;
    QObject::connect(page, &QObject::destroyed, [closed] { closed.complete(true); });
    if (!pushPage(context, page)) co_return;
    co_await closed;
}

FlightReplayBar* MapScreen::replayBar() const { return replayBar_; }

void MapScreen::startReplay()
{
    if (!options_.flightLogId) return;
    replay_ = FlightTrackReplay::of(*repo_, *options_.flightLogId, clock());
    // The registration and the flight's date, the parts that are missing left out.
    QStringList label;
    if (const std::optional<FlightLog>& log = replay_->log()) {
        if (const auto heli = Lookups::helicopter(*repo_, log->helicopterId()); heli && !heli->registration().isEmpty())
            label << heli->registration();
        if (const QString date = formDate(log->date()); !date.isEmpty()) label << date;
    }
    replayBar_ = new FlightReplayBar(*replay_, label.join(QStringLiteral("  ")), this);
    replayBar_->show();
    connect(replay_.get(), &FlightTrackReplay::changed, this, &MapScreen::replayChanged);
}

QList<MapLayer> MapScreen::replayLayersNow()
{
    return replay_ ? flightTrackLayers(this, *replay_) : QList<MapLayer>{};
}

void MapScreen::replayChanged()
{
    // Only the replay's own layers are made again; the rest of the map stays as built.
    if (builtLayers_.isEmpty() && builds_ == 0) return;
    const QList<MapLayer> fresh = replayLayersNow();
    QList<MapLayer> layers = builtLayers_;
    layers.remove(replayAt_, std::min(replayCount_, layers.size() - replayAt_));
    for (qsizetype i = 0; i < fresh.size(); ++i) layers.insert(replayAt_ + i, fresh[i]);
    replayCount_ = fresh.size();
    builtLayers_ = layers;
    view_->setLayers(std::move(layers));
    if (mode3d_) mode3d_->refresh();
}

void MapScreen::placeReplayControls()
{
    if (!replayBar_) return;
    const int width = std::min(FlightReplayBar::maxWidth, std::max(0, this->width() - 24));
    replayBar_->setGeometry((this->width() - width) / 2, 104, width, replayBar_->sizeHint().height());
    replayBar_->raise();
}
