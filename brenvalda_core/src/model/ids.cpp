/*
 * Builds record ids of two sorts: newId draws a random one, while the Ids functions join their
 * parts with ":" and so give the same id for the same parts. The parts are inserted unchanged,
 * without a check for empty text or a ":" inside them.
 */
#include "model/ids.h"

#include <QRandomGenerator>

QString newId()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    unsigned char bytes[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) bytes[i * 4 + j] = static_cast<unsigned char>(words[i] >> (8 * j));
    // The high half of byte 6 becomes the version digit 4 (0xAB turns into 0x4B), and the top bits
    // of byte 8 become 10, so its first digit is 8, 9, a or b.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);

    static constexpr char hex[] = "0123456789abcdef";
    QString out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.append(QLatin1Char('-'));
        out.append(QLatin1Char(hex[bytes[i] >> 4]));
        out.append(QLatin1Char(hex[bytes[i] & 0x0F]));
    }
    return out;
}

namespace Ids {

QString duty(const QString& activityId, const QString& date, const QString& shiftKey)
{
    return QStringLiteral("duty:") + activityId + u':' + date + u':' + shiftKey;
}

QString dutyN(const QString& activityId, const QString& date, const QString& shiftKey, int n)
{
    // The first duty keeps the plain id, so dutyN with n = 1 finds the record named by duty(); n =
    // 2 appends "#2".
    const QString base = duty(activityId, date, shiftKey);
    return n <= 1 ? base : base + u'#' + QString::number(n);
}

QString extraDuty(const QString& activityId, const QString& date, const QString& rosterId)
{
    // For an id from extraRoster the last part is "x-" and the key: "roster:A:D:x-7" leads to
    // "duty:A:D:x-7". A roster id without ":" is used whole.
    const QString last = rosterId.section(QLatin1Char(':'), -1);
    return QStringLiteral("duty:") + activityId + u':' + date + u':' + last;
}

QString roster(const QString& activityId, const QString& isoDay, const QString& shiftKey)
{
    return QStringLiteral("roster:") + activityId + u':' + isoDay + u':' + shiftKey;
}

QString extraRoster(const QString& activityId, const QString& date, const QString& key)
{
    return QStringLiteral("roster:") + activityId + u':' + date + QStringLiteral(":x-") + key;
}

QString dayStatus(const QString& key) { return QStringLiteral("dayStatus:") + key; }

QString scopedForm(const QString& type, const QString& key) { return QStringLiteral("form:") + type + u':' + key; }

QString document(const QString& key) { return QStringLiteral("doc:") + key; }

} // namespace Ids
