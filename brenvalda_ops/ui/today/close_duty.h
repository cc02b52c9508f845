#pragma once

// Closing the day's duty of an activity: the options, what the server's dry run would remove,
// an explicit confirmation, then the server's closing and one synchronisation, so that this
// device shows the closed day at once. The server decides who may close.

#include "model/activity.h"
#include "util/json.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class ApiClient;
class SyncService;

namespace CloseDuty {

// POST "/api/office/purge-day" with the closing flag, 90 s.
QCoro::Task<JsonObject> request(std::shared_ptr<ApiClient> client, QString date, QString activityId, bool dryRun,
                                bool keepDocuments);

// The lines of what goes, from the dry run's answer; empty when nothing but the mark changes.
QStringList removedLines(const JsonObject& answer);

// True when the server closed the day. Without a client nothing is shown and the answer is false.
QCoro::Task<bool> run(QPointer<QWidget> page, std::shared_ptr<ApiClient> client, SyncService* sync, Activity activity,
                      QString date);

} // namespace CloseDuty
