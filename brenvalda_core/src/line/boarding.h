#pragma once

// Who travels on which leg of a mission duty besides its crew: boarding sets ("board." + id)
// and a person's travel segments ("pseg." + safe member key), kept in the duty record.

#include "medical/medical_sheet.h"
#include "model/duty.h"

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

} // namespace Boarding
