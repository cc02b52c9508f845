#pragma once

// The meta keys of the store and the row helpers that the files of Repo's implementation share.

#include "services/repo.h"
#include "util/json.h"

namespace RepoRows {

inline const QString kUserType = QStringLiteral("user");
inline const QString kMetaNode = QStringLiteral("nodeId");
inline const QString kMetaClock = QStringLiteral("clock");
inline const QString kMetaUser = QStringLiteral("userId");
inline const QString kMetaSeq = QStringLiteral("seq");
inline const QString kMetaDataSetId = QStringLiteral("dataId");
inline const QString kMetaRestoreId = QStringLiteral("restoreId");
inline const QString kMetaOffset = QStringLiteral("clockOffset");
inline const QString kMetaRefused = QStringLiteral("refusedPatches");
inline const QString kDefaultBlobType = QStringLiteral("application/octet-stream");
inline const QString kBlobType = QStringLiteral("blob");

inline QByteArray jsonBytes(const Json& value) { return JsonText::serialize(value); }

// The record's whole row, with its packed fields; the row replaces its field rows.
inline void putRecordRow(QHash<QString, QSet<QString>>& fieldRows, StoreChange& change, const SyncRecord& record, QByteArray packed)
{
    if (fieldRows.remove(record.id)) change.push_back(StoreOp::DropRecordFields{record.id});
    change.push_back(StoreOp::PutRecord{record.id, record.type, record.seq, std::move(packed)});
}

} // namespace RepoRows
