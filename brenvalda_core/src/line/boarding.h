#pragma once

// Who travels on which leg of a mission duty besides its crew: boarding sets ("board." + id)
// and a person's travel segments ("pseg." + safe member key), kept in the duty record.

#include "flight/medical_sheet.h"
#include "model/duty.h"
#include "model/field_changes.h"
#include "model/leg.h"

#include <QDateTime>

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class RecordLookup;

enum class BoardKind { embark, disembark };
QString key(BoardKind kind);
std::optional<BoardKind> tryParseBoardKind(const Json& value);

// One stored boarding change.
struct BoardingSet {
    QString id;
    BoardKind kind = BoardKind::embark;
    // A leg id, "plan:" + block id, "planned" or "flight:" + n.
    std::optional<QString> legId;
    QStringList members;
    QString at;

    static std::optional<BoardingSet> fromJson(const QString& id, const Json& value);
    JsonObject toJson() const;
};

// Where a person boards and leaves; none means the first or the last flight.
struct BoardSegment {
    std::optional<QString> boardAt;
    std::optional<QString> exitAt;
};

namespace Boarding {

QString patientKey(const QString& summaryId);
bool isPatientKey(const QString& key);
// "flight:" + n: the n-th flight of the duty's boarding list, from 1.
QString flightPlace(int n);
// "planned", "plan:" + block id or "flight:" + n: a flight without a leg record yet.
bool isPlaceholder(const std::optional<QString>& place);
// The text with everything but A-Z, a-z and 0-9 made "_".
QString safeKey(const QString& text);
// The current time in whole microseconds since 1970 in base 36 (newSetIdAt), so that two sets
// made in one millisecond keep apart.
QString newSetId();
QString newSetIdAt(qint64 microsSinceEpoch);
// UTC ISO text with milliseconds and "Z": the "at" of the sets written here.
QString stamp(const QDateTime& now = QDateTime::currentDateTimeUtc());
// The n of "flight:" + n when n > 0.
std::optional<int> flightNumber(const std::optional<QString>& place);
// "pseg." + the member key with everything but A-Z, a-z and 0-9 made "_".
QString segField(const QString& member);

// By "at", then id.
QList<BoardingSet> sets(const Duty& duty);
std::optional<BoardingSet> latest(const Duty& duty, const QString& member, BoardKind kind);
// Never empty: the stored segments when there are two or more, else the latest embark and
// disembark places.
QList<BoardSegment> segments(const Duty& duty, const QString& member);
// Aboard the leg, given the duty's legs in flight order.
bool aboard(const Duty& duty, const QStringList& legIds, const QString& member, const QString& legId);
// The duty's patients, only those aboard the leg when one is given.
QList<MedicalSummary> patientsOn(const RecordLookup& lookup, const Duty& duty, const std::optional<QString>& legId);
// The duty's other people aboard the leg.
QList<OtherEntry> othersOn(const RecordLookup& lookup, const Duty& duty, const QString& legId);
// "embarks on …, leaves after …" for the duty screen; "every flight" without sets.
QString describe(const RecordLookup& lookup, const Duty& duty, const QString& member);

FieldChanges write(const BoardingSet& set);
// The stored segments when two or more, else the field cleared.
FieldChanges writeSegments(const QString& member, const QList<BoardSegment>& segments);

// The disembark set "auto-off-" + leg + "-" + the safe key of the first member; members must
// not be empty.
BoardingSet autoDisembark(const QString& legId, const QStringList& members, const QString& at);
// When the leg ended, as a local time on the duty's day (the next day when it ends before it
// started); none without a readable end time.
std::optional<QDateTime> legEndAt(const QDate& date, const Leg& leg);
// Passengers added since the last landing onto the flight in the air, patients onto the flight
// that carries them from the place of recovery (or waiting for the next one). None when there
// is nothing to change.
std::optional<FieldChanges> autoPatch(const RecordLookup& lookup, const Duty& duty,
                                      const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace Boarding

namespace BoardingMoves {

// Removes the member from every set listing it (of one kind when given); a set left empty is
// deleted.
FieldChanges takeOut(const Duty& duty, const QString& member, std::optional<BoardKind> only = std::nullopt);
// The first leg without block-on, when it has left the ground.
std::optional<Leg> inFlightLeg(const RecordLookup& lookup, const Duty& duty);
// The first leg without any time.
std::optional<Leg> nextFlight(const RecordLookup& lookup, const Duty& duty);
// The sets waiting on "planned" moved to the next flight, with the patients' disembark there.
std::optional<FieldChanges> plannedPatch(const RecordLookup& lookup, const Duty& duty,
                                         const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace BoardingMoves
