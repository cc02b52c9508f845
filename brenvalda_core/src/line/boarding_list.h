#pragma once

// The boarding list of a mission duty: flight by flight, who is on board besides the crew, who
// boards and who leaves there, and their masses. It merges the line passengers of the line
// flights the duty flies (through the duty's own corrections), the duty's passengers and its
// patients, who travel by their boarding sets and segments. Rebuilt from the records at every
// use; the editing operations return field changes of the duty.

#include "line/boarding.h"
#include "line/booking.h"
#include "line/planned_links.h"
#include "line/terminal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

enum class BoardSource { terminal, booked, crew, patient };

struct BoardPax {
    // The member key of a duty entry, or "line:" + flight id + ":" + passenger key.
    QString key;
    BoardSource source = BoardSource::crew;
    QString name;
    std::optional<double> kg;
    double bagKg = 0;
    PaxCategory category = PaxCategory::adult;
    // "M", "F" or "".
    QString gender;
    bool boards = false;
    bool leaves = false;
    // A line passenger whose boarding this duty has adjusted.
    bool changed = false;
    // The line passenger after the duty's adjustment, and as booked.
    std::optional<LoadPax> linePax;
    std::optional<LoadPax> bookedPax;
    std::optional<LineFlight> lineFlight;
    std::optional<CrewSlot> slot;

    bool isLinePax() const { return linePax.has_value(); }
    // "AD", "CH" or "INF", then "/" and the gender when known.
    QString code() const;
};

struct BoardFlight {
    // The leg id, else "plan:" + the block id.
    QString id;
    std::optional<Leg> leg;
    std::optional<PlannedBlock> block;
    std::optional<LineFlight> lineFlight;
    int sector = 0;
    int sectors = 1;
    QString from;
    QString to;
    QString lid;
    // Line passengers, then the duty's passengers, then the patients.
    QList<BoardPax> onBoard;
    // Line passengers marked as not on board, at the flight where they would have boarded.
    QList<BoardPax> offBoard;

    bool flown() const { return leg && !leg->blockOn().isEmpty(); }
    bool inFlight() const { return leg && !flown() && (!leg->blockOff().isEmpty() || !leg->takeoff().isEmpty()); }
    bool started() const { return flown() || inFlight(); }
    QList<BoardPax> boarding() const;
    QList<BoardPax> leaving() const;
    QList<BoardPax> staying() const;
    double kg() const;
};

struct BoardList {
    QList<BoardFlight> flights;
    // To board a flight that is not on the list yet, and on no flight.
    QList<BoardPax> waiting;

    // The flight in the air, else the first not started, else the last.
    std::optional<BoardFlight> current() const;
    int indexOf(const BoardFlight& flight) const;
};

// One flight of the duty in flight order: a planned block, a recorded leg, or both.
struct BoardOrderEntry {
    std::optional<PlannedBlock> block;
    std::optional<Leg> leg;
};

namespace BoardingList {

BoardList of(const RecordLookup& lookup, const Duty& duty, const PlannedLinks::Clock& clock = {});
// Recorded legs in their order, each planned block no leg has flown before the first leg that
// follows it in the plan.
QList<BoardOrderEntry> ordered(const RecordLookup& lookup, const Duty& duty, const PlannedLinks::Clock& clock = {});
QString lineKey(const QString& flightId, const QString& paxId);

std::optional<FieldChanges> boardAt(const BoardList& list, const Duty& duty, const BoardPax& pax, const BoardFlight& flight,
                                    const QDateTime& now = QDateTime::currentDateTimeUtc());
std::optional<FieldChanges> leaveAt(const BoardList& list, const Duty& duty, const BoardPax& pax, const BoardFlight& flight,
                                    const QDateTime& now = QDateTime::currentDateTimeUtc());
std::optional<FieldChanges> notOnBoard(const Duty& duty, const BoardPax& pax);
std::optional<FieldChanges> onBoardAgain(const Duty& duty, const BoardPax& pax);
std::optional<FieldChanges> automatic(const BoardPax& pax);
FieldChanges setSegments(const Duty& duty, const QString& member, const QList<BoardSegment>& segments,
                         const QDateTime& now = QDateTime::currentDateTimeUtc());
// A passenger entry "other." + id boarding at one place and leaving at another.
FieldChanges addAt(const CrewSlot& slot, const QString& boardAt, const QString& exitAt, const QString& id,
                   std::optional<GenericPax> generic = std::nullopt, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace BoardingList
