#pragma once

// The server calls of crew alarms: the alarms long poll and its acknowledgement, the tones the
// devices ring with, and raising, listing and stopping a duty's alarm.

#include "util/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>

class ApiClient;

namespace AlarmApi {

struct ToneFile {
    QByteArray bytes;
    QString ext;     // header "x-tone-ext", "wav" when absent
    QString version; // header "x-tone-version", "" when absent
};

constexpr std::int64_t toneDownloadMillis = 60'000;

// GET "/api/alarms/wait" with "after", "ringing" (ids joined by ",") and "timeout" = "25";
// 40 s at most.
QCoro::Task<JsonObject> waitAlarms(std::shared_ptr<ApiClient> client, std::int64_t cursor, QStringList ringing);
// POST "/api/alarms/<id>/ack" with {}.
QCoro::Task<JsonObject> ackAlarm(std::shared_ptr<ApiClient> client, QString alarmId);
// GET "/api/alarm-tones": the objects of "tones".
QCoro::Task<JsonArray> alarmTones(std::shared_ptr<ApiClient> client);
// GET "/api/alarm-tones/<id>", 60 s; ApiException for a status above 399.
QCoro::Task<ToneFile> downloadTone(std::shared_ptr<ApiClient> client, QString toneId);
// POST "/api/alarms" {"dutyId", "text", "stealth": true only for a stealth alarm}.
QCoro::Task<JsonObject> sendAlarm(std::shared_ptr<ApiClient> client, QString dutyId, QString text, bool stealth);
// GET "/api/alarms?dutyId=": "alarms" (newest first) and "listening".
QCoro::Task<JsonObject> dutyAlarms(std::shared_ptr<ApiClient> client, QString dutyId);
// POST "/api/alarms/<id>/cancel" with {}.
QCoro::Task<JsonObject> cancelAlarm(std::shared_ptr<ApiClient> client, QString alarmId);

} // namespace AlarmApi
