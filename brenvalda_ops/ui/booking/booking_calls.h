#pragma once

// The office's calls of the booking service for one line flight and its bookings; the ids go
// into the paths URL-encoded. A refusal throws ApiException with the server's message.

#include "util/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ApiClient;
class QWidget;
class Session;

// Where a screen of the tab finds the server: the given session, else the window's services.
std::shared_ptr<ApiClient> bookingClient(const QWidget* where, Session* session);

namespace BookingCalls {

// After a call that changed a flight's bookings or check-ins: the device synchronises at once,
// so that the figures the server counts on the flight's record (seats, masses, expected and
// checked-in passengers) follow the answer instead of waiting for the next periodic run.
void fetchFigures(const QWidget* where);

QCoro::Task<JsonObject> book(std::shared_ptr<ApiClient> client, QString flightId, JsonObject booking);
QCoro::Task<JsonObject> cancelBooking(std::shared_ptr<ApiClient> client, QString bookingId);
QCoro::Task<JsonObject> checkIn(std::shared_ptr<ApiClient> client, QString bookingId, QString travellerId, bool checkedIn);

struct Document {
    QByteArray bytes;
    // Before any ";", trimmed.
    QString contentType;
};
QCoro::Task<Document> document(std::shared_ptr<ApiClient> client, QString documentId);
QCoro::Task<JsonObject> cancelledPassengers(std::shared_ptr<ApiClient> client);
QCoro::Task<JsonObject> resolve(std::shared_ptr<ApiClient> client, QString flightId, QString action, QStringList travellerIds,
                                std::optional<QString> toFlightId);
QCoro::Task<JsonObject> noticeMailDraft(std::shared_ptr<ApiClient> client, QString flightId, QStringList bookingIds, QString reason,
                                        std::optional<QString> toFlightId);
QCoro::Task<JsonObject> sendNoticeMail(std::shared_ptr<ApiClient> client, QString flightId, QStringList bookingIds, QString subject,
                                       QString text);

} // namespace BookingCalls
