/*
 * Formats a moment in local time, with the day added unless both moments share a local date; no
 * time gives empty text.
 */
#include "ui/widgets/chat_time.h"

#include "util/dates.h"

QString chatTime(const std::optional<QDateTime>& time, const QDateTime& localNow)
{
    if (!time) return {};
    const QDateTime local = toLocal(*time);
    if (local.date() == toLocal(localNow).date()) return local.toString(QStringLiteral("HH:mm"));
    return local.toString(QStringLiteral("dd/MM HH:mm"));
}
