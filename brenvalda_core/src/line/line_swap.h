#pragma once

#include "model/roster.h"

#include <QList>
#include <QString>

#include <optional>

// One helicopter change during a roster shift: from that local time on, that helicopter.
struct HeliTime {
    QString time;
    QString helicopterId;
    bool operator==(const HeliTime&) const = default;
};

// The helicopter of a shift at a time and the stamp of the field it was read from.
struct HeliAt {
    std::optional<QString> helicopterId;
    std::optional<QString> stamp;
    bool operator==(const HeliAt&) const = default;
};

namespace RosterHelicopterTimes {

// The entries of the map field "heliAt" whose key is two digits, ":" and two digits and whose
// value is a non-empty text, in stored order.
QList<HeliTime> helicopterTimes(const Roster& roster);
// At a local time "HH:MM": the change with the latest time not after it (text order) and the
// stamp of "heliAt"; before every change, the roster's own helicopter and the stamp of
// "helicopterId".
HeliAt helicopterAt(const Roster& roster, const QString& time);

} // namespace RosterHelicopterTimes
