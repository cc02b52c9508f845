#pragma once

// The check-in desk's calls of the booking service and the words a failed call is reported in.

#include "util/json.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <memory>

class ApiClient;

namespace TerminalApi {

QString flightPath(const QString& flightId, const char* tail);
QCoro::Task<JsonObject> passengers(std::shared_ptr<ApiClient> client, QString flightId);
// The change set with "travellerId" added.
QCoro::Task<JsonObject> terminalPassenger(std::shared_ptr<ApiClient> client, QString bookingId, QString travellerId, JsonObject changes);
QCoro::Task<JsonObject> addWalkIn(std::shared_ptr<ApiClient> client, QString flightId, JsonObject passenger);
QCoro::Task<JsonObject> removeWalkIn(std::shared_ptr<ApiClient> client, QString bookingId);
QCoro::Task<JsonObject> travellers(std::shared_ptr<ApiClient> client, QString flightId, QString q);
QCoro::Task<JsonObject> cancelFlight(std::shared_ptr<ApiClient> client, QString flightId, QString reason);
QCoro::Task<JsonObject> cancelMailDraft(std::shared_ptr<ApiClient> client, QString flightId);
QCoro::Task<JsonObject> sendCancelMail(std::shared_ptr<ApiClient> client, QString flightId, QString subject, QString text);

// The server's own message, else "Needs a connection to the server".
QString errorText(std::exception_ptr failure);

} // namespace TerminalApi
