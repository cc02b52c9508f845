#pragma once

#include "model/entity.h"
#include "model/field_changes.h"
#include "model/kinds.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>

class RecordLookup;

// What a new notification says; see AppNotification::fields.
struct NotificationContent {
    QString userId;
    NotificationKind kind = NotificationKind::other;
    QString title;
    QString body;
    QString link;
    std::optional<QString> recordId;
    std::optional<QString> by;
    QString byName;
    QStringList dates;
};

// A notification to one user (record type "notification").
class AppNotification : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("notification");

    // The recipient.
    QString userId() const { return text("userId"); }
    NotificationKind kind() const;
    QString title() const { return text("title"); }
    QString body() const { return text("body"); }
    QString byName() const { return text("byName"); }
    // The page the notification leads to (field "link").
    QString tab() const { return text("link"); }
    std::optional<QString> recordId() const { return nonEmpty("recordId"); }
    QStringList dates() const { return record().strings("dates"); }
    // "read" holds a time.
    bool read() const { return !text("read").isEmpty(); }
    // "at" parsed.
    std::optional<QDateTime> at() const;

    // A new notification id: "notification:" + newId.
    static QString newIdFor();
    // The fields of a new notification: userId, kind, title, body (only when not empty),
    // link, recordId and by (only when given), byName and dates (only when not empty), and at
    // (now in UTC, ISO 8601).
    static FieldChanges fields(const NotificationContent& content, const QDateTime& now = QDateTime::currentDateTimeUtc());
};

namespace NotificationLookups {

struct Options {
    // The day before which a date is past; today's local date when absent.
    std::optional<QDate> today;
};
// The user's notifications that are not deleted and not only about past days (every entry of
// "dates" an ISO day before today), newest first by "at"; those without a readable "at" last.
QList<AppNotification> notificationsOf(const RecordLookup& lookup, const QString& userId, const Options& options = {});
// How many of notificationsOf are unread.
int unreadNotifications(const RecordLookup& lookup, const QString& userId, const Options& options = {});
// The unread ones of notificationsOf of kind overwrite or impossible.
QList<AppNotification> warningsOf(const RecordLookup& lookup, const QString& userId, const Options& options = {});

} // namespace NotificationLookups
