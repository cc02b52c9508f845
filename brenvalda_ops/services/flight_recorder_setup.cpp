/*
 * Builds the flight recorder and gives it its two ways to the server. Both ask the session for its
 * client at each call, so a sign-in or sign-out after the recorder was made counts from the next
 * request on, and both answer nullopt when there is no client. A tile's answer goes through
 * firstPackedTile, which checks the stated length before it cuts out the bytes.
 */
#include "services/flight_recorder_setup.h"

#include "services/api_client.h"
#include "services/app_services.h"
#include "services/session.h"

#include <QtEndian>

namespace FlightRecorderSetup {

FlightRecorder::FetchPositions fleetPositions(AppServices& services)
{
    Session* session = &services.session();
    return [session]() -> QCoro::Task<std::optional<FleetPositions>> {
        // The shared pointer keeps the client alive while the request is suspended, even if the
        // session lets go of it meanwhile.
        const std::shared_ptr<ApiClient> client = session->isSignedIn() ? session->client() : nullptr;
        if (!client) co_return std::nullopt;
        const JsonObject answer = co_await client->getJson(QStringLiteral("/api/positions"));
        co_return FleetPositions::fromJson(Json(answer));
    };
}

FlightRecorder::FetchTerrainTile terrainTiles(AppServices& services)
{
    Session* session = &services.session();
    return [session](int zoom, int column, int row) -> QCoro::Task<std::optional<QByteArray>> {
        const std::shared_ptr<ApiClient> client = session->isSignedIn() ? session->client() : nullptr;
        if (!client) co_return std::nullopt;
        JsonObject body;
        body["tiles"] = JsonArray{JsonArray{zoom, column, row}};
        RequestOptions request{.repeatable = true};
        const ApiResponse response = co_await client->send("POST", QStringLiteral("/api/maps/terrain/batch"), std::nullopt,
                                                           JsonText::serialize(Json(body)),
                                                           QStringLiteral("application/json"), std::move(request));
        if (response.status >= 400) co_return std::nullopt;
        co_return firstPackedTile(response.body);
    };
}

std::optional<QByteArray> firstPackedTile(const QByteArray& packed)
{
    if (packed.size() < 4) return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(packed.constData());
    // The length must fit in what follows the four-byte prefix: an 11-byte body may state at most
    // 7. The 64-bit cast keeps a length above 2 GiB from turning negative and passing the test.
    if (length == 0xFFFFFFFFu || length == 0 || static_cast<qint64>(length) > packed.size() - 4) return std::nullopt;
    return packed.mid(4, static_cast<qsizetype>(length));
}

FlightRecorder* make(AppServices& services)
{
    return new FlightRecorder(services.repo(), fleetPositions(services), terrainTiles(services),
                              {.sensors = services.makeSensors(), .clock = &services.clock(), .deviceName = {}});
}

} // namespace FlightRecorderSetup
