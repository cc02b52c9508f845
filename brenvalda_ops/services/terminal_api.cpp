/*
 * Turns each desk action into one HTTP call through the given ApiClient and hands the server's
 * JSON object back as it came. The coroutines take the client and their arguments by value, so
 * these live in the coroutine frame until the answer is there, even if the caller's own copies are
 * gone. Nothing is caught on the way: a failure reaches the awaiting caller, who can pass it to
 * errorText for a text to show.
 */
#include "services/terminal_api.h"

#include "services/api_client.h"
#include "services/api_exception.h"

#include <QUrl>

// The id is percent-encoded so that it stays one path segment: "A/1" with the tail "cancel" gives
// "/api/booking/flights/A%2F1/cancel". The tail goes in unencoded, so pass plain path text.
QString TerminalApi::flightPath(const QString& flightId, const char* tail)
{
    return QStringLiteral("/api/booking/flights/") + QString::fromLatin1(QUrl::toPercentEncoding(flightId)) + QLatin1Char('/')
           + QString::fromLatin1(tail);
}

QCoro::Task<JsonObject> TerminalApi::passengers(std::shared_ptr<ApiClient> client, QString flightId)
{
    const QString path = flightPath(flightId, "passengers");
    co_return co_await client->getJson(path);
}

QCoro::Task<JsonObject> TerminalApi::terminalPassenger(std::shared_ptr<ApiClient> client, QString bookingId, QString travellerId,
                                                       JsonObject changes)
{
    // changes is the coroutine's own copy, so the caller's object does not gain the key.
    changes["travellerId"] = toJson(travellerId);
    const QString path = QStringLiteral("/api/booking/bookings/") + QString::fromLatin1(QUrl::toPercentEncoding(bookingId)) + QStringLiteral("/terminal");
    co_return co_await client->postJson(path, std::move(changes));
}

QCoro::Task<JsonObject> TerminalApi::addWalkIn(std::shared_ptr<ApiClient> client, QString flightId, JsonObject passenger)
{
    const QString path = flightPath(flightId, "walkins");
    co_return co_await client->postJson(path, std::move(passenger));
}

QCoro::Task<JsonObject> TerminalApi::removeWalkIn(std::shared_ptr<ApiClient> client, QString bookingId)
{
    const QString path = QStringLiteral("/api/booking/walkins/") + QString::fromLatin1(QUrl::toPercentEncoding(bookingId));
    co_return co_await client->deleteJson(path);
}

QCoro::Task<JsonObject> TerminalApi::travellers(std::shared_ptr<ApiClient> client, QString flightId, QString q)
{
    const QString path = flightPath(flightId, "travellers");
    ApiQuery query;
    // An empty q is still added to the query, not left out.
    query.append({QStringLiteral("q"), q});
    co_return co_await client->getJson(path, query);
}

QCoro::Task<JsonObject> TerminalApi::cancelFlight(std::shared_ptr<ApiClient> client, QString flightId, QString reason)
{
    const QString path = flightPath(flightId, "cancel");
    JsonObject body;
    body["reason"] = toJson(reason);
    co_return co_await client->postJson(path, body);
}

QCoro::Task<JsonObject> TerminalApi::cancelMailDraft(std::shared_ptr<ApiClient> client, QString flightId)
{
    const QString path = flightPath(flightId, "cancel-mail");
    co_return co_await client->getJson(path);
}

QCoro::Task<JsonObject> TerminalApi::sendCancelMail(std::shared_ptr<ApiClient> client, QString flightId, QString subject, QString text)
{
    RequestOptions options;
    // 180'000 ms are three minutes; the other calls here leave the options at their defaults.
    options.waitMillis = 180'000;
    const QString path = flightPath(flightId, "cancel-mail");
    JsonObject body;
    body["subject"] = toJson(subject);
    body["text"] = toJson(text);
    co_return co_await client->postJson(path, body, options);
}

QString TerminalApi::errorText(std::exception_ptr failure)
{
    try {
        // failure must hold an exception, as rethrowing a null pointer is undefined. What is not
        // an ApiException ends in the connection text below.
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        return e.message();
    } catch (...) {
    }
    return QStringLiteral("Needs a connection to the server");
}
