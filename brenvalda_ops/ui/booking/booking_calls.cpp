/*
 * Wraps the booking requests to the server as coroutines that build a path and a body or query,
 * send it through the given client and return the answer. Callers get that client from
 * bookingClient. Parameters are taken by value because a coroutine may go on after its caller's
 * variables are gone. Requests about a flight take their path from TerminalApi, those about a
 * booking from the helper here.
 */
#include "ui/booking/booking_calls.h"

#include "services/api_client.h"
#include "services/session.h"
#include "services/app_services.h"
#include "services/sync_service.h"
#include "services/terminal_api.h"

#include <QUrl>

namespace {

// The id is percent-encoded so that it stays one path segment: "B/1" with "cancel" gives
// /api/booking/bookings/B%2F1/cancel.
QString bookingCallsBookingPath(const QString& bookingId, const char* tail)
{
    return QStringLiteral("/api/booking/bookings/") + QString::fromLatin1(QUrl::toPercentEncoding(bookingId)) + u'/' +
           QString::fromLatin1(tail);
}

JsonArray bookingCallsList(const QStringList& texts)
{
    JsonArray out;
    for (const QString& t : texts) out.push_back(toJson(t));
    return out;
}

} // namespace

// A session passed in wins over the one found through the widget. The result is null when neither
// exists, and the calls below use their client unchecked, so the caller has to handle that first.
std::shared_ptr<ApiClient> bookingClient(const QWidget* where, Session* session)
{
    if (session) return session->client();
    if (AppServices* services = AppScope::of(where)) return services->session().client();
    return nullptr;
}

// Only starts the sync service and returns no figures itself; without a widget or services it does
// nothing.
void BookingCalls::fetchFigures(const QWidget* where)
{
    if (AppServices* services = where ? AppScope::of(where) : nullptr) services->sync().kick();
}

QCoro::Task<JsonObject> BookingCalls::book(std::shared_ptr<ApiClient> client, QString flightId, JsonObject booking)
{
    const QString path = TerminalApi::flightPath(flightId, "book");
    co_return co_await client->postJson(path, std::move(booking));
}

QCoro::Task<JsonObject> BookingCalls::cancelBooking(std::shared_ptr<ApiClient> client, QString bookingId)
{
    const QString path = bookingCallsBookingPath(bookingId, "cancel");
    co_return co_await client->postJson(path, JsonObject{});
}

// One call serves both directions: checkedIn false takes the check-in back.
QCoro::Task<JsonObject> BookingCalls::checkIn(std::shared_ptr<ApiClient> client, QString bookingId, QString travellerId, bool checkedIn)
{
    const QString path = bookingCallsBookingPath(bookingId, "checkin");
    JsonObject body;
    body["travellerId"] = toJson(travellerId);
    body["checkedIn"] = checkedIn;
    co_return co_await client->postJson(path, std::move(body));
}

QCoro::Task<BookingCalls::Document> BookingCalls::document(std::shared_ptr<ApiClient> client, QString documentId)
{
    RequestOptions options;
    // Allows a minute for the whole document, given in milliseconds.
    options.waitMillis = 60'000;
    const QString path = QStringLiteral("/api/booking/documents/") + QString::fromLatin1(QUrl::toPercentEncoding(documentId));
    const ApiResponse answer = co_await client->getBytes(path, {}, options);
    Document out{answer.body, answer.contentType};
    co_return out;
}

QCoro::Task<JsonObject> BookingCalls::cancelledPassengers(std::shared_ptr<ApiClient> client)
{
    ApiQuery query;
    query.append({QStringLiteral("days"), QStringLiteral("7")});
    co_return co_await client->getJson(QStringLiteral("/api/booking/cancelled-passengers"), query);
}

QCoro::Task<JsonObject> BookingCalls::resolve(std::shared_ptr<ApiClient> client, QString flightId, QString action, QStringList travellerIds,
                                              std::optional<QString> toFlightId)
{
    const QString path = TerminalApi::flightPath(flightId, "resolve");
    JsonObject body;
    body["action"] = toJson(action);
    body["travellerIds"] = bookingCallsList(travellerIds);
    // The key is left out, not sent as null, when there is no other flight.
    if (toFlightId) body["toFlightId"] = toJson(*toFlightId);
    co_return co_await client->postJson(path, std::move(body));
}

QCoro::Task<JsonObject> BookingCalls::noticeMailDraft(std::shared_ptr<ApiClient> client, QString flightId, QStringList bookingIds,
                                                      QString reason, std::optional<QString> toFlightId)
{
    const QString path = TerminalApi::flightPath(flightId, "notice-mail");
    ApiQuery query;
    // The ids travel as one value, so "a" and "b" become "a,b"; an id must not contain a comma
    // itself.
    query.append({QStringLiteral("bookings"), bookingIds.join(u',')});
    if (toFlightId) query.append({QStringLiteral("to"), *toFlightId});
    query.append({QStringLiteral("reason"), reason});
    co_return co_await client->getJson(path, query);
}

// Uses the same path as the draft, but as a POST with the final subject and text, while the draft
// is read with a GET.
QCoro::Task<JsonObject> BookingCalls::sendNoticeMail(std::shared_ptr<ApiClient> client, QString flightId, QStringList bookingIds,
                                                     QString subject, QString text)
{
    RequestOptions options;
    // Three minutes, three times the wait for a document.
    options.waitMillis = 180'000;
    const QString path = TerminalApi::flightPath(flightId, "notice-mail");
    JsonObject body;
    body["bookingIds"] = bookingCallsList(bookingIds);
    body["subject"] = toJson(subject);
    body["text"] = toJson(text);
    co_return co_await client->postJson(path, std::move(body), options);
}
