#pragma once

// The signed-in person's current duty: among the person's open duties (dated today or on the
// date twelve hours ago, neither closed nor finished, the person in a crew seat) the first
// whose roster lists the person, else the first. A night duty so stays current until noon.

#include "model/duty.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

namespace CurrentDuty {

QList<Duty> openDuties(const RecordLookup& lookup, const QString& personId, const QDateTime& now);
std::optional<Duty> of(const RecordLookup& lookup, const QString& personId, const QDateTime& now);

} // namespace CurrentDuty
