/*
 * Turns a place picked on the map into one patch of a simulator record. pick runs the whole path:
 * it asks for the place, loads the offline aeronautical data, finds the nearest airport, builds
 * the patch and writes it. It waits twice on the way, so it tests the Repo after each wait and
 * reads the simulator afresh before writing. noteCoordinates stands apart and works on coordinates
 * that are already stored.
 */
#include "ui/admin/simulator_place.h"

#include "flight/flight_log.h"
#include "model/hangar.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "ui/map/pick_on_map.h"
#include "ui/shared/map/place_search.h"
#include "util/json.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>

#include <cmath>

namespace {

// Six decimals are about 0.1 metre of latitude: 45.72701249 becomes 45.727012.
double simulatorPlaceRound6(double v) { return std::round(v * 1e6) / 1e6; }

// The aeronautical data kept for offline use; none without it, without a message.
QCoro::Task<std::optional<MapAeroData>> simulatorPlaceAero(QPointer<QWidget> context)
{
    const std::function<QCoro::Task<QByteArray>()> file = offlineAeroFile(context ? AppScope::of(context) : nullptr);
    if (!file) co_return std::nullopt;
    try {
        const QByteArray bytes = co_await file();
        const std::optional<Json> json = JsonText::tryParse(bytes.toStdString());
        // Unreadable JSON, JSON that is not an object and a thrown exception all end in none, so
        // pick goes on with the built-in airports.
        if (!json || !json->is_object()) co_return std::nullopt;
        co_return MapAeroData::fromJson(json->as_object());
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

} // namespace

std::optional<QString> SimulatorPlace::nearestIcao(const GeoPoint& point, const MapAeroData* aero)
{
    static const QRegularExpression fourCapitals(QStringLiteral("^[A-Z]{4}$"));
    if (aero)
        for (const MapAeroData::Near& near : aero->airportsNear(point, 100)) {
            const MapAeroAirport& a = near.airport;
            // An airport without an ICAO code is tried by its ident, which must pass the same
            // four-letter test. The first match in the order of airportsNear is taken.
            const QString code = a.icao.isEmpty() ? a.ident : a.icao;
            if (fourCapitals.match(code).hasMatch() && a.type.endsWith(u"_airport") && a.type != u"small_airport") return code;
        }
    std::optional<QString> best;
    // The limit doubles as the first distance to beat, so an airport at exactly 100000 metres is
    // not taken, and with none nearer the result stays empty. On a tie the earlier entry stays.
    double bestMetres = 100000;
    for (const AirportPoint& a : BuiltInAirports::all()) {
        const double d = distanceMetres(point, a.point);
        if (d < bestMetres) {
            bestMetres = d;
            best = a.icao;
        }
    }
    return best;
}

FieldChanges SimulatorPlace::patchFor(const Simulator& simulator, const PickedPlace& place, const std::optional<QString>& icao)
{
    FieldChanges out{{QStringLiteral("lat"), Json(simulatorPlaceRound6(place.point.lat))}, {QStringLiteral("lon"), Json(simulatorPlaceRound6(place.point.lon))}};
    // An empty part of the place is left out of the patch, so the field keeps what it holds and is
    // not blanked.
    if (!place.address.isEmpty()) out.set(QStringLiteral("address"), place.address);
    if (!place.city.isEmpty()) out.set(QStringLiteral("city"), place.city);
    if (!place.country.isEmpty()) out.set(QStringLiteral("country"), place.country);
    // The picked name fills the training centre only when none is entered, and not when it merely
    // repeats the address.
    if (simulator.trainingCentre().isEmpty() && !place.name.isEmpty() && place.name != place.address) out.set(QStringLiteral("operator"), place.name);
    if (icao) out.set(QStringLiteral("icao"), *icao);
    return out;
}

QCoro::Task<> SimulatorPlace::pick(QWidget* context, Repo& store, QString simulatorId)
{
    QPointer<QWidget> from(context);
    QPointer<Repo> repo(&store);
    if (!repo) co_return;
    const auto before = HangarLookups::simulator(*repo, simulatorId);
    if (!before) co_return;
    const std::optional<PickedPlace> place = co_await MapPick::place(from, *repo, QStringLiteral("Where is the simulator?"), before->position());
    if (!place || !repo) co_return;
    const std::optional<MapAeroData> aero = co_await simulatorPlaceAero(from);
    if (!repo) co_return;
    // The record may have changed or gone while the map was open. patchFor must judge the training
    // centre as it is now, not as it was in before.
    const auto now = HangarLookups::simulator(*repo, simulatorId);
    if (!now) co_return;
    repo->patch(Simulator::recordType, simulatorId, patchFor(*now, *place, nearestIcao(place->point, aero ? &*aero : nullptr)));
}

void SimulatorPlace::noteCoordinates(Repo& store, const QString& simulatorId)
{
    const SyncRecord* rec = store.get(simulatorId);
    if (!rec || rec->type != Simulator::recordType) return;
    const std::optional<double> lat = rec->real("lat"), lon = rec->real("lon");
    if (lat && lon) SearchHistory::noteCoordinates(store, QStringLiteral("simulator"), *lat, *lon, QDateTime::currentMSecsSinceEpoch());
}
