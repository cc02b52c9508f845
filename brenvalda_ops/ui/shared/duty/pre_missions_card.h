#pragma once

// The pre-alerts of the operation centre: the crew's card for its base, shown while the duty has
// no active mission, and the centre's list of those of its bases. For information only; each
// leaves by itself when its mission arrives or is closed.

#include <QDateTime>
#include <QString>

#include <functional>

class PreMission;
class RecordLookup;
class QWidget;

namespace PreMissionsCard {
// The card, or nullptr when the base has no open pre-alert.
QWidget* build(const RecordLookup& lookup, const QString& baseId, const QDateTime& localNow = QDateTime::currentDateTime());
// The operation centre's card: the open pre-alerts of the bases it sends missions to, newest
// first, each with its base; nullptr when there is none.
QWidget* buildForCentre(const RecordLookup& lookup, const QStringList& baseIds,
                        const QDateTime& localNow = QDateTime::currentDateTime());
// The tile's line under the title: "<creator> · <time> · waiting for the mission".
QString byLine(const RecordLookup& lookup, const PreMission& pre, const QDateTime& localNow);
} // namespace PreMissionsCard
