#pragma once

// Blobs are addressed by their content: the id is the lower-case hexadecimal SHA-256 of
// the bytes, so the same bytes always give the same id.

#include <QByteArray>
#include <QString>

namespace BlobId {

QString of(const QByteArray& bytes);
// 64 lower-case hexadecimal digits; ids from records are checked before they reach a path.
bool isValid(const QString& id);

} // namespace BlobId
