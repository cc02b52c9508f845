/*
 * Derives a blob's id from its bytes and checks the form of an id.
 */
#include "sync/blob_id.h"

#include <QCryptographicHash>

namespace BlobId {

QString of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool isValid(const QString& id)
{
    // SHA-256 gives 32 bytes, written as two digits each.
    if (id.size() != 64) return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f'))) return false;
    }
    return true;
}

} // namespace BlobId
