#pragma once

#include "comms/comms.h"
#include "crew/duty_roster.h"
#include "model/activity.h"
#include "model/duty.h"
#include "model/field_changes.h"
#include "model/record_lookup.h"
#include "model/roster.h"
#include "model/shift.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Writes one record: record type, record id and field changes (a null value clears a field);
// the same arguments as RecordLookup::patch.
using PatchFunction = std::function<void(const QString& type, const QString& id, const FieldChanges& changes)>;

// Turning a roster shift into a duty record: ids, start and planned end, crew, helicopter.
//
// Starting an assigned shift runs ensureDuty (ensureExtraDuty for an extra roster), finishes
// the earlierOpen duties of the activity together with their openMissionsOf, fills the crew
// from the roster (patched only when not empty) and seats the starting person. Times are
// local times of the company's zone.
namespace DutyStart {

// The start of the roster's shift: the activity's shift window (not for extra rosters), an
// extra roster's own "start", else the settings' dayStartHour or nightStartHour; nullopt
// when the roster's date does not read.
std::optional<QDateTime> startTime(const RecordLookup& lookup, const Roster& roster);
// The end of the activity's shift window, else nightStartHour of the date for a day duty
// and dayStartHour of the next day for a night duty; nullopt when the date does not read.
std::optional<QDateTime> plannedEnd(const RecordLookup& lookup, const Duty& duty);
// Ids::extraDuty for an extra roster, else Ids::duty.
QString dutyIdOf(const Roster& roster);

// The duty field changes that put the roster's helicopter, people and guests on the duty;
// people and guests already on it are left alone. Writes nothing.
FieldChanges crewFromRoster(const RecordLookup& lookup, const Roster& roster, const Activity& activity,
                            const Duty& duty, const QDateTime& now = QDateTime::currentDateTimeUtc());
// The open mission messages that the duty has taken.
QList<ChatMessage> openMissionsOf(const RecordLookup& lookup, const Duty& duty);
// The open, live, regular duties of the same activity that lie before the duty (an earlier
// date, or the day shift of the same date before its night); none for an extra duty.
QList<Duty> earlierOpen(const RecordLookup& lookup, const Duty& duty);

// The id of the shift's latest live duty; a first duty is patched in when there is none.
QString ensureDuty(const RecordLookup& lookup, const PatchFunction& patch, const Activity& activity,
                   const QString& date, Shift shift);
// The id of the extra roster's duty, patched in when missing or deleted.
QString ensureExtraDuty(const RecordLookup& lookup, const PatchFunction& patch, const Activity& activity,
                        const QString& date, const Roster& extra);
// Patches a further duty of the shift, numbered after the highest live one, and gives its id.
QString startNewDuty(const RecordLookup& lookup, const PatchFunction& patch, const Activity& activity,
                     const QString& date, Shift shift);
// The fields of a new duty; with an extra roster its shift is day and it carries "extraId"
// and "extraName".
FieldChanges newDutyValues(const RecordLookup& lookup, const Activity& activity, const QString& date, Shift shift,
                           const std::optional<Roster>& extra = std::nullopt);
// The helicopter of the activity's newest duty that still names a live helicopter, else the
// first helicopter of the activity's base.
std::optional<QString> defaultHelicopter(const RecordLookup& lookup, const Activity& activity);

} // namespace DutyStart

// The numbers of an activity's duties on one date: the number shown is the 1-based position
// in DutyNumbers::of.
namespace DutyNumbers {

// The live duties of the activity and date by start time, then sequence number. A duty
// whose date does not read counts as dated on the local day of now.
QList<Duty> of(const RecordLookup& lookup, const QString& activityId, const QString& date,
               const QDateTime& now = QDateTime::currentDateTime());
// The date's regular duties of the shift by sequence number.
QList<Duty> ofShift(const RecordLookup& lookup, const QString& activityId, const QString& date, Shift shift);
std::optional<Duty> latestOfShift(const RecordLookup& lookup, const QString& activityId, const QString& date, Shift shift);
// "Duty " + number + " " + the shift key, or "Duty " + number + " extra".
QString label(const Duty& duty, int number);

} // namespace DutyNumbers
