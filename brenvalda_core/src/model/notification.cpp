/*
 * Turns notification records into typed values and back, and answers which ones a user should see.
 * notificationsOf does the lookup, the filtering and the sorting; the unread count and the
 * warnings are both derived from its result, so they follow the same rule about past days.
 */
#include "model/notification.h"

#include "model/ids.h"
#include "model/record_lookup.h"
#include "model/sort_keys.h"
#include "util/dates.h"

#include <algorithm>
#include <utility>

namespace {

// Every date of the notification reads as a day before today; false without dates, and a
// date that does not read keeps the notification.
bool onlyAboutPastDays(const AppNotification& n, const QDate& today)
{
    // all_of is true for an empty list, so without the first test a notification that names no
    // dates would be hidden.
    const QStringList dates = n.dates();
    return !dates.isEmpty() && std::all_of(dates.begin(), dates.end(), [&](const QString& d) {
        const auto day = tryParseIsoDay(d);
        return day && *day < today;
    });
}

} // namespace

NotificationKind AppNotification::kind() const
{
    const auto k = record().str("kind");
    return parseNotificationKind(k ? std::optional<QStringView>(*k) : std::nullopt);
}

std::optional<QDateTime> AppNotification::at() const
{
    const QDateTime t = QDateTime::fromString(text("at"), Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    return t;
}

QString AppNotification::newIdFor() { return QStringLiteral("notification:") + newId(); }

FieldChanges AppNotification::fields(const NotificationContent& c, const QDateTime& now)
{
    FieldChanges out;
    out.set(QStringLiteral("userId"), c.userId);
    out.set(QStringLiteral("kind"), key(c.kind));
    out.set(QStringLiteral("title"), c.title);
    if (!c.body.isEmpty()) out.set(QStringLiteral("body"), c.body);
    out.set(QStringLiteral("link"), c.link);
    if (c.recordId) out.set(QStringLiteral("recordId"), *c.recordId);
    if (c.by && !c.by->isEmpty()) out.set(QStringLiteral("by"), *c.by);
    if (!c.byName.isEmpty()) out.set(QStringLiteral("byName"), c.byName);
    if (!c.dates.isEmpty()) out.set(QStringLiteral("dates"), toJson(c.dates));
    // Written in the format at() parses, milliseconds included, so that notifications of the same
    // second still sort by time.
    out.set(QStringLiteral("at"), now.toUTC().toString(Qt::ISODateWithMs));
    return out;
}

QList<AppNotification> NotificationLookups::notificationsOf(const RecordLookup& lookup, const QString& userId,
                                                            const Options& options)
{
    QList<AppNotification> out;
    if (userId.isEmpty()) return out;
    const QDate today = options.today.value_or(localNow().date());
    static const RecordIndexSpec& byUser = RecordIndexSpec::field(AppNotification::recordType, QStringLiteral("userId"));
    for (const SyncRecord* rec : lookup.indexed(byUser, userId)) {
        // The owner is compared on the record itself, so the result doesn't rest on the index
        // alone.
        if (rec->isDeleted() || rec->str("userId") != userId) continue;
        AppNotification n(*rec);
        if (!onlyAboutPastDays(n, today)) out.append(n);
    }
    sortByKey(
        out,
        [](const AppNotification& n) {
            const auto at = n.at();
            // With greater, true goes before false, so a readable time outranks a missing one:
            // (true, 5000), (true, 1000), (false, 0). The flag keeps a missing time apart from a
            // real time of 0.
            return std::pair(at.has_value(), at ? at->toMSecsSinceEpoch() : qint64(0));
        },
        std::greater<>());
    return out;
}

int NotificationLookups::unreadNotifications(const RecordLookup& lookup, const QString& userId, const Options& options)
{
    const QList<AppNotification> all = notificationsOf(lookup, userId, options);
    return static_cast<int>(std::count_if(all.begin(), all.end(), [](const AppNotification& n) { return !n.read(); }));
}

QList<AppNotification> NotificationLookups::warningsOf(const RecordLookup& lookup, const QString& userId,
                                                       const Options& options)
{
    QList<AppNotification> out = notificationsOf(lookup, userId, options);
    // Removing entries keeps the newest-first order of the rest.
    out.removeIf([](const AppNotification& n) {
        const NotificationKind kind = n.kind();
        return n.read() || (kind != NotificationKind::overwrite && kind != NotificationKind::impossible);
    });
    return out;
}
