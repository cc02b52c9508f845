/*
 * Adds to the sentence as far as the file's data allow, comparing days in local time.
 */
#include "ui/widgets/offline_note.h"

#include "util/dates.h"

std::optional<QString> offlineNote(const CachedFile& file, const std::optional<QDateTime>& now)
{
    if (!file.offline) return std::nullopt;
    QString text = QStringLiteral("Offline - showing the copy on this device");
    if (!file.checkedAt.isValid()) return text;
    const QDateTime at = toLocal(file.checkedAt);
    const QDate today = (now ? toLocal(*now) : localNow()).date();
    // A check on 14 December at 10:30 reads "10:30" that day and "14/12 10:30" on another.
    const QString when = at.date() == today ? hhmm(at)
                                            : two(at.date().day()) + u'/' + two(at.date().month()) + u' ' + hhmm(at);
    return text + QStringLiteral(" (last updated ") + when + u')';
}
