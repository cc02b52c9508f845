/*
 * Each call packs its arguments into a JSON body and posts it through the given client, with a
 * wait of 60 seconds for regenerate and 90 for refreshMeteo.
 */
#include "services/forms_api.h"

namespace FormsApi {

QCoro::Task<> regenerate(std::shared_ptr<ApiClient> client, QString formId)
{
    // Made before the call: GCC 12 cannot keep an initializer list inside a co_await operand.
    JsonObject body;
    body["formId"] = toJson(formId);
    const QString path = QStringLiteral("/api/documents/regenerate");
    const RequestOptions options{.waitMillis = regenerateMillis};
    // The answer itself is dropped; an exception from postJson goes on to whoever awaits the task.
    co_await client->postJson(path, std::move(body), options);
}

QCoro::Task<JsonObject> refreshMeteo(std::shared_ptr<ApiClient> client, QString dutyId)
{
    JsonObject body;
    body["dutyId"] = toJson(dutyId);
    body["force"] = true;
    const QString path = QStringLiteral("/api/meteo/refresh");
    const RequestOptions options{.waitMillis = meteoMillis};
    JsonObject answer = co_await client->postJson(path, std::move(body), options);
    co_return answer;
}

} // namespace FormsApi
