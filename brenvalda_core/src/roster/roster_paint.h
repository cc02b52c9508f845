#pragma once

// What a brush stroke writes to the stored roster: who is on a shift, in which team slots,
// which guests, who carries the base phone, which helicopter flies it, and which helicopters
// are parked for maintenance. Every write is a patch of the lookup, so while roster editing is
// staged the same calls land in the staged copies.

#include "model/activity.h"
#include "model/record_lookup.h"
#include "model/roles.h"
#include "model/roster.h"
#include "model/shift.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// add paints in, remove paints out, phone gives the base phone.
enum class BrushMode { add, remove, phone };

inline constexpr std::array allBrushModes{BrushMode::add, BrushMode::remove, BrushMode::phone};

QString key(BrushMode mode);
std::optional<BrushMode> tryParseBrushMode(QStringView key);

namespace RosterPaint {

// A team slot to the person who fills it.
using TeamMap = QList<TeamMember>;
using GuestMap = QHash<QString, RosterGuest>;

// Puts people (guests as "guest:<id>") on the shift, takes them off, or gives the first the
// phone. A non-empty team replaces people by the persons of the slots the activity allows.
// Remove with no people and no team clears the shift.
void paintRoster(RecordLookup& lookup, const Activity& activity, const QString& date, Shift shift, BrushMode mode,
                 const QStringList& people, const TeamMap& team = {}, const GuestMap& guests = {});

// Removes the day states of the listed people on that day.
void clearDayStatus(RecordLookup& lookup, const QString& date, const QStringList& people);

// False only when the helicopter is in maintenance that day; nothing is written then.
bool paintHelicopter(RecordLookup& lookup, const Activity& activity, const QString& date, Shift shift, BrushMode mode,
                     const std::optional<QString>& helicopterId);

// Parks the helicopter for the day (taking it off that day's rosters) or releases it.
void paintMaintenance(RecordLookup& lookup, const QString& date, const QString& helicopterId, bool inMaintenance);

// The person's span on that activity and shift ran oldFrom..oldTo and is to run newFrom..newTo:
// days entering the span are painted in, days leaving it painted out.
void resizeRoster(RecordLookup& lookup, const Activity& activity, Shift shift, const QString& personId,
                  const QString& oldFrom, const QString& newFrom, const QString& newTo, const QString& oldTo);

} // namespace RosterPaint
