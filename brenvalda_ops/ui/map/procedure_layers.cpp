/*
 * Keeps the list of procedures for the followed helicopter type and turns it into map layers and
 * 3D data. procedures() is the way in for both: it calls refresh(), which rebuilds the list when
 * the store's revision or the type has changed, and then filters by the phase shown. The phase is
 * worked out at each call and is no part of the refresh key, so a take-off switches the map
 * without rebuilding the list.
 */
#include "ui/map/procedure_layers.h"

#include "model/duty.h"
#include "duty/duty_helicopter.h"
#include "services/app_services.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "ui/procedures/procedure_helicopter.h"
#include "ui/map/terrain3d_bridge.h"
#include "model/procedures.h"
#include "util/dates.h"
#include "ui/widgets/page_openers.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

namespace {

// Without a user there is no duty, and the type is then chosen without one.
std::optional<Duty> procLayersCurrentDuty(Repo& repo, const QDateTime& now)
{
    const auto user = repo.userId();
    if (!user) return std::nullopt;
    return DutyHelicopter::currentDutyOf(*user, repo, toLocal(now));
}

} // namespace

MapProcedureLayers* MapProcedureLayers::of(QWidget* screen, Repo& repo)
{
    // Looks at direct children only, so each screen has its own; when one is found, the repo
    // passed in is not used.
    if (auto* found = screen->findChild<MapProcedureLayers*>(QString(), Qt::FindDirectChildrenOnly)) return found;
    return new MapProcedureLayers(screen, repo);
}

MapProcedureLayers::MapProcedureLayers(QWidget* screen, Repo& repo)
    : QObject(screen), screen_(screen), repo_(repo), list_(std::make_shared<MapProcedureList>())
{
}

bool MapProcedureLayers::airborne() const
{
    const AppServices* services = AppScope::of(screen_);
    // Without services or a flight recorder the answer is false, so automatic mode shows
    // departures.
    const auto* recorder = services ? qobject_cast<const FlightRecorder*>(services->flightRecorder()) : nullptr;
    return recorder && recorder->airborne();
}

ProcedureShow MapProcedureLayers::shown() const
{
    if (mode_ == ProcedureMode::arrival || (mode_ == ProcedureMode::automatic && airborne())) return ProcedureShow::arrival;
    return ProcedureShow::departure;
}

void MapProcedureLayers::refresh(const QDateTime& now)
{
    const std::optional<QString> type = ProcedureHelicopter::effective(repo_, procLayersCurrentDuty(repo_, now));
    const std::pair<std::uint64_t, std::optional<QString>> key{repo_.revision(), type};
    if (key_ == key) return;
    key_ = key;
    ++refreshes_;
    // A new list replaces the old one instead of changing it, so tap handlers that hold the old
    // one are unaffected.
    list_ = std::make_shared<const MapProcedureList>(proceduresOnMapForType(repo_, type));
    // The 3D key holds no type, so a new type with as many procedures would otherwise keep the old
    // data.
    procedures3d_.reset();
    // Not waited for; a run already going keeps going alone.
    ProcedureOffline::prefetch(repo_);
}

QList<Procedure> MapProcedureLayers::procedures(const QDateTime& now)
{
    refresh(now);
    return proceduresForShow(list_->procedures, shown());
}

QList<MapLayer> MapProcedureLayers::layers(double zoom, const QDateTime& now)
{
    const QList<Procedure> shownNow = procedures(now);
    const QPointer<QWidget> screen(screen_);
    Repo& repo = repo_;
    const std::shared_ptr<const MapProcedureList> keep = list_;
    // The handler may outlive the screen, hence the guarded pointer, but it holds the store by
    // reference, so the store must outlive the layers. It never reads keep; capturing it only
    // keeps the list alive.
    return procedureLayers(zoom, shownNow, [screen, &repo, keep](const Procedure& p) {
        if (screen && pageOpeners().procedure) pageOpeners().procedure(screen, repo, p);
    });
}

const std::optional<JsonObject>& MapProcedureLayers::procedures3d(const QDateTime& now)
{
    // Comes first because it runs refresh(), which may clear the 3D data tested below.
    const QList<Procedure> list = procedures(now);
    const QString key = QString::number(repo_.revision()) + QLatin1Char('|')
                        + (shown() == ProcedureShow::arrival ? QStringLiteral("arrival") : QStringLiteral("departure"))
                        + QLatin1Char('|') + QString::number(list.size());
    if (key != key3d_) {
        key3d_ = key;
        procedures3d_.reset();
    }
    if (!procedures3d_) procedures3d_ = Terrain3d::slimProcedures(procedureGeoJson(list));
    return procedures3d_;
}

void MapProcedureLayers::open(const QString& id)
{
    // Searches the store's procedures, not just the phase shown, so a tap still works after the
    // phase has changed.
    for (const Procedure& p : ProcedureLookups::procedures(repo_))
        if (p.id() == id) {
            if (pageOpeners().procedure) pageOpeners().procedure(screen_, repo_, p);
            return;
        }
}
