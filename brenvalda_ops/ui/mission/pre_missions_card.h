#pragma once

// The pre-alerts of the operation centre for a base, shown while the duty has no active
// mission: for information only; each leaves by itself when its mission arrives or is closed.

#include <QDateTime>
#include <QString>

#include <functional>

class PreMission;
class RecordLookup;
class QWidget;

namespace PreMissionsCard {
// The card, or nullptr when the base has no open pre-alert.
QWidget* build(const RecordLookup& lookup, const QString& baseId, const QDateTime& localNow = QDateTime::currentDateTime());
// The tile's line under the title: "<creator> · <time> · waiting for the mission".
QString byLine(const RecordLookup& lookup, const PreMission& pre, const QDateTime& localNow);
} // namespace PreMissionsCard
