#pragma once

#include "model/entity.h"
#include "model/field_changes.h"
#include "model/kinds.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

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
