#pragma once

// Every change the Duty tab makes to a day's duty, its crew, its documents, its flights and
// legs. The operations read through the store and write only through patch and remove, so
// that each change is stamped and synchronised like any other; "now" comes from the clock
// the actions are made with.

#include "forms/duty_lists.h"
#include "model/activity.h"
#include "model/duty.h"
#include "model/form_record.h"
#include "model/leg.h"
#include "model/person.h"
#include "model/roster.h"
#include "model/shift.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class FormContext;
class FormType;
class RecordLookup;

// The patches that merge one recorded flight into another.
namespace LogMerge {
// For the recording merged away, given the one it goes into.
FieldChanges marker(const QString& intoId);
// For the recording that stays: the landing and engine-off values of the one merged away.
FieldChanges intoFirst(const SyncRecord& mergedAway);
} // namespace LogMerge

class DutyActions
{
public:
    using Clock = std::function<QDateTime()>;
    explicit DutyActions(RecordLookup& repo, Clock clock = {});

    // Starting a duty.
    QList<Roster> assignedRosters(const QString& date, const QString& personId) const;
    QString startAssigned(const Roster& roster, const Person& person);
    QString ensureDuty(const Activity& activity, const QString& date, Shift shift);
    QString ensureExtraDuty(const Activity& activity, const QString& date, const Roster& extra);
    void finishEarlier(const QString& dutyId);
    QString startNext(const Activity& activity, const Duty& finished);

    // Finishing and reopening.
    void finish(const Duty& duty, const Person& person);
    void reopenFinished(const Duty& duty);
    void reopenFresh(const Duty& duty, const Activity& activity);
    void deleteDuty(const Duty& duty);

    // Documents.
    QString startPeriod(const Activity& activity, const Duty& duty, const QString& formTypeId);
    std::optional<QString> addDocument(const Duty& duty, const FormType& form);
    // The ticks of every open check; the signatures are made by the signing operation after them.
    void tickOpen(const QList<OpenChecks>& checks);
    // A sample duty's paperwork done in one go (DutyTesting): the period forms it lacks started,
    // then every open check ticked and every signature marked. Writes nothing and answers false
    // unless the person may run it.
    bool completeTestDuty(const Duty& duty, const Person& person);

    // Crew seats and others on board.
    QList<Person> rosterMissing(const Duty& duty) const;
    void takeSeat(const Duty& duty, CrewRole role, const Person& person);
    int fillFromRoster(const Duty& duty, const Activity& activity);
    // The removed "crew." and "other." fields with their former values.
    using CrewSnapshot = QList<std::pair<QString, Json>>;
    CrewSnapshot clearCrew(const Duty& duty);
    void restoreCrew(const QString& dutyId, const CrewSnapshot& snapshot);
    void clearSeat(const Duty& duty, CrewRole role);
    void setGuest(const Duty& duty, CrewRole role, const QString& name, std::optional<double> weight);
    void setSeatWeight(const Duty& duty, CrewRole role, std::optional<double> kg);
    void addOther(const Duty& duty, const CrewSlot& slot);
    void removeOther(const Duty& duty, const QString& key);
    void setOtherFunction(const Duty& duty, const QString& key, const QString& function);
    void changeProfileWeight(const QString& personId, double kg);

    // Flights and legs.
    QString newFlight(const Duty& duty);
    QString addLeg(const Duty& duty, const QString& flightId);
    QString addFlightLeg(const Duty& duty);
    std::optional<QString> addOfpBreak(const Duty& duty, const Leg& leg);
    void removeOfpBreak(const Duty& duty, const QString& flightId);
    void mergeLegs(const Leg& first, const Leg& second);
    // The first recording takes over the end of the second, which is marked merged into it.
    void mergeLogs(const QString& firstId, const QString& secondId);
    // The recording goes, with the legs of its whole merge group.
    void deleteRecordedFlight(const QString& flightLogId);
    int flownLegs(const Duty& duty) const;

    QDateTime now() const;

private:
    std::optional<Duty> fresh(const QString& dutyId) const;
    QString stamp() const;
    RecordLookup& repo_;
    Clock clock_;
};
