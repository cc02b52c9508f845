#pragma once

#include <QString>

// A new random record id: a version-4 UUID from the system's secure random source, in
// lower-case hexadecimal groups 8-4-4-4-12 (36 characters).
QString newId();

// Composite record ids. Every other id is a newId(), bare or after a type prefix.
namespace Ids {

// The single shared record (id and type) of the company-wide settings.
inline const QString settings = QStringLiteral("settings");
// The built-in administrator account, left out of people lists.
inline const QString builtInAdmin = QStringLiteral("user-admin");

// "duty:" + activity id + ":" + date + ":" + shift key.
QString duty(const QString& activityId, const QString& date, const QString& shiftKey);
// duty() for n up to 1, else that + "#" + n.
QString dutyN(const QString& activityId, const QString& date, const QString& shiftKey, int n);
// "duty:" + activity id + ":" + date + ":" + the last ":"-separated part of the roster id.
QString extraDuty(const QString& activityId, const QString& date, const QString& rosterId);
// "roster:" + activity id + ":" + ISO day + ":" + shift key.
QString roster(const QString& activityId, const QString& isoDay, const QString& shiftKey);
// "roster:" + activity id + ":" + date + ":x-" + key.
QString extraRoster(const QString& activityId, const QString& date, const QString& key);
// "dayStatus:" + key (an ISO day).
QString dayStatus(const QString& key);
// "form:" + form type or scope + ":" + key.
QString scopedForm(const QString& type, const QString& key);
// "doc:" + key.
QString document(const QString& key);

} // namespace Ids
