#include "model/notification.h"

#include "model/ids.h"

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
    out.set(QStringLiteral("at"), now.toUTC().toString(Qt::ISODateWithMs));
    return out;
}
