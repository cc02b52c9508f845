/*
 * Wraps the alarm endpoints as coroutines that build a path, query or body, await the client and
 * return its answer. Most answers pass through untouched; the two tone calls filter or repackage
 * theirs, and AlarmDevice uses them to fill its tone cache.
 */
#include "services/alarm_api.h"

#include "services/api_client.h"

#include <QUrl>

namespace AlarmApi {

namespace {

// The id is encoded, so "a/b" with "ack" gives "/api/alarms/a%2Fb/ack"; the action goes in as it
// is and must be a plain path word.
QString alarmApiPath(const QString& id, const char* action)
{
    return QStringLiteral("/api/alarms/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) + QLatin1Char('/') +
           QLatin1String(action);
}

} // namespace

QCoro::Task<JsonObject> waitAlarms(std::shared_ptr<ApiClient> client, std::int64_t cursor, QStringList ringing)
{
    ApiQuery query;
    query.push_back({QStringLiteral("after"), QString::number(cursor)});
    // Sent even when nothing rings, then with an empty value.
    query.push_back({QStringLiteral("ringing"), ringing.join(QLatin1Char(','))});
    co_return co_await client->longPoll(QStringLiteral("/api/alarms/wait"), query);
}

QCoro::Task<JsonObject> ackAlarm(std::shared_ptr<ApiClient> client, QString alarmId)
{
    co_return co_await client->postJson(alarmApiPath(alarmId, "ack"), JsonObject{});
}

QCoro::Task<JsonArray> alarmTones(std::shared_ptr<ApiClient> client)
{
    const JsonObject answer = co_await client->getJson(QStringLiteral("/api/alarm-tones"));
    JsonArray out;
    // Entries that aren't objects are dropped here, which lets AlarmDevice::cached call
    // as_object() on each without a check; a missing list gives an empty array.
    if (const Json* tones = answer.if_contains("tones"); tones && tones->is_array())
        for (const Json& tone : tones->as_array())
            if (tone.is_object()) out.push_back(tone);
    co_return out;
}

QCoro::Task<ToneFile> downloadTone(std::shared_ptr<ApiClient> client, QString toneId)
{
    RequestOptions options;
    options.waitMillis = toneDownloadMillis;
    const ApiResponse response = co_await client->getBytes(
        QStringLiteral("/api/alarm-tones/") + QString::fromLatin1(QUrl::toPercentEncoding(toneId)), {}, options);
    ToneFile file;
    file.bytes = response.body;
    const QByteArray ext = response.header("x-tone-ext");
    // The extension and version are passed on as received; AlarmDevice::cached vets both before
    // they enter the name of a saved file.
    file.ext = ext.isEmpty() ? QStringLiteral("wav") : QString::fromUtf8(ext);
    file.version = QString::fromUtf8(response.header("x-tone-version"));
    co_return file;
}

QCoro::Task<JsonObject> sendAlarm(std::shared_ptr<ApiClient> client, QString dutyId, QString text, bool stealth)
{
    JsonObject body;
    body["dutyId"] = toJson(dutyId);
    body["text"] = toJson(text);
    if (stealth) body["stealth"] = true;
    co_return co_await client->postJson(QStringLiteral("/api/alarms"), std::move(body));
}

QCoro::Task<JsonObject> dutyAlarms(std::shared_ptr<ApiClient> client, QString dutyId)
{
    ApiQuery query;
    query.push_back({QStringLiteral("dutyId"), dutyId});
    co_return co_await client->getJson(QStringLiteral("/api/alarms"), query);
}

QCoro::Task<JsonObject> cancelAlarm(std::shared_ptr<ApiClient> client, QString alarmId)
{
    co_return co_await client->postJson(alarmApiPath(alarmId, "cancel"), JsonObject{});
}

} // namespace AlarmApi
