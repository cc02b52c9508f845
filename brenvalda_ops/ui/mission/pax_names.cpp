/*
 * Fetches the booking manifest of a line flight and keeps it paired with the flight's load, so
 * that a passenger can be looked up by load key. Cache::fetch stores the pairs under the flight
 * id, with the stamp taken when the request began, and emits updated; Cache::manifest only reads
 * what is stored. A flight has at most one request running.
 */
#include "ui/mission/pax_names.h"

#include "line/boarding_list.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/api_client.h"
#include "ui/booking/booking_format.h"
#include "ui/widgets/server_call.h"
#include "util/json.h"

#include <QCoroTask>

namespace {

QString paxNamesRaw(const Json& value)
{
    return value.is_null() ? QStringLiteral("null") : QString::fromUtf8(JsonText::serialize(value));
}

} // namespace

namespace PaxNames {

// Joins the booking time, the check-in state and the checked-in load with bars. A value that isn't
// text goes in as raw JSON, so a null one reads "null" and still compares equal next time.
QString stamp(const LineFlight& flight)
{
    const Json& booked = flight.record()["bookedUpdatedAt"];
    const QString bookedText = jsonText(booked).value_or(paxNamesRaw(booked));
    return bookedText + QLatin1Char('|') +
           (LineFlightTerminal::hasTerminalData(flight) ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('|') +
           paxNamesRaw(flight.record()["terminalPax"]);
}

QHash<QString, ManifestPax> pair(const QList<ManifestPax>& manifest, const LineFlight& flight)
{
    const bool terminal = LineFlightTerminal::hasTerminalData(flight);
    QList<ManifestPax> kept;
    for (const ManifestPax& p : manifest)
        if (terminal ? !p.noShow : !p.walkIn) kept.append(p);
    const QList<LoadPax> load =
        terminal ? LineFlightTerminal::terminalPax(flight).value_or(QList<LoadPax>()) : LineFlightTerminal::expectedPax(flight);
    QHash<QString, ManifestPax> out;
    // Each place is checked by itself: place 0 must hold "p1". If the second load passenger has
    // another key or category, only that one is left out and the third can still pair as "p3".
    for (qsizetype i = 0; i < kept.size() && i < load.size(); ++i)
        if (load[i].key == QStringLiteral("p%1").arg(i + 1) && load[i].category == kept[i].category) out.insert(load[i].key, kept[i]);
    return out;
}

Cache::Cache(ClientSource client, QObject* parent) : QObject(parent), client_(std::move(client)) {}

Cache::~Cache() { life_.end(); }

void Cache::fetch(const RecordLookup& lookup, const std::optional<QString>& userId, const LineFlight& flight)
{
    const std::optional<Person> me = Lookups::person(lookup, userId);
    if (!me) return;
    std::shared_ptr<ApiClient> client = client_ ? client_() : nullptr;
    if (!client || !BookingRules::canSeePassengers(*me, flight, lookup)) return;
    const QString id = flight.id();
    const QString now = stamp(flight);
    if (running_.contains(id)) return;
    if (const auto it = names_.constFind(id); it != names_.constEnd() && it->stamp == now) return;
    running_.insert(id);
    // The lambda captures nothing and takes its data as parameters: those live in the coroutine's
    // frame, while captures would die with the temporary lambda.
    [](Cache* self, LifeGuard::Token alive, std::shared_ptr<ApiClient> client, LineFlight flight, QString stamp) -> QCoro::Task<> {
        // On a failure rows keep the list's own names; the next build asks again.
        const auto steps = [&]() -> QCoro::Task<QHash<QString, ManifestPax>> {
            const BookingManifest answer = co_await BookingManifest::fetch(client, flight.id());
            co_return pair(answer.passengers, flight);
        };
        CallResult<QHash<QString, ManifestPax>> paired = co_await tryCall(steps);
        // The cache may have been destroyed during the wait, so the token is read before self is
        // touched.
        if (!*alive) co_return;
        // The running mark goes before the failure check, or a failed flight could never be asked
        // for again.
        self->running_.remove(flight.id());
        if (!paired) co_return;
        self->names_.insert(flight.id(), Names{stamp, std::move(*paired)});
        Q_EMIT self->updated();
    }(this, life_.token(), std::move(client), flight, now);
}

std::optional<ManifestPax> Cache::manifest(const BoardPax& pax) const
{
    if (!pax.isLinePax() || !pax.lineFlight || !pax.bookedPax) return std::nullopt;
    const auto names = names_.constFind(pax.lineFlight->id());
    if (names == names_.constEnd()) return std::nullopt;
    const auto it = names->byPax.constFind(pax.bookedPax->key);
    if (it == names->byPax.constEnd()) return std::nullopt;
    return *it;
}

} // namespace PaxNames
