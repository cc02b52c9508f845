#pragma once

// The server calls of the documents tab.

#include "forms/day_purge.h"
#include "services/api_client.h"

#include <QCoroTask>

#include <memory>

namespace DocumentsApi {

inline constexpr std::int64_t purgeMillis = 90'000;

// POST "/api/office/purge-day"; ApiException when the server refuses.
QCoro::Task<PurgeSummary> purgeDay(std::shared_ptr<ApiClient> client, PurgeRequest request);
// GET "/api/files?path=<folder>": the entries of "files" that are maps.
QCoro::Task<QList<JsonObject>> listFiles(std::shared_ptr<ApiClient> client, QString folder);
// "/api/files/" and each segment of the path encoded as one URI component: the file's address
// for reading, and for the office's upload and removal.
QString filePath(const QString& folderPath, const QString& name);

} // namespace DocumentsApi
