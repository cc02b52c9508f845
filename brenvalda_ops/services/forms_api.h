#pragma once

// The server calls of the form screens.

#include "services/api_client.h"

#include <QCoroTask>

#include <memory>

namespace FormsApi {

inline constexpr std::int64_t regenerateMillis = 60'000;
inline constexpr std::int64_t meteoMillis = 90'000;

// POST "/api/documents/regenerate": the server makes the form's PDF again.
QCoro::Task<> regenerate(std::shared_ptr<ApiClient> client, QString formId);
// POST "/api/meteo/refresh": the server fetches the duty's weather again.
QCoro::Task<JsonObject> refreshMeteo(std::shared_ptr<ApiClient> client, QString dutyId);

} // namespace FormsApi
