#pragma once

// Planned blocks of a duty: every flight planned for its helicopter and day (an expected
// tasking, each sector of a line flight, the operation-centre mission it has taken), the
// recorded legs linked to them, the crew's decisions on blocks not flown as planned, and the
// office's view of the decisions on line-flight sectors.

#include "line/booking.h"
#include "duty/tasking.h"
#include "model/duty.h"
#include "model/leg.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class RecordLookup;

// A crew's decision on a block.
enum class PlanDecision { cancelled, suspended };
inline constexpr std::array allPlanDecisions{PlanDecision::cancelled, PlanDecision::suspended};
QString key(PlanDecision decision);
QString label(PlanDecision decision);
std::optional<PlanDecision> tryParsePlanDecision(const Json& value);

// Why a block is not flown; stored by its name.
enum class NoticeReason { maintenance, weather, operational };
inline constexpr std::array allNoticeReasons{NoticeReason::maintenance, NoticeReason::weather, NoticeReason::operational};
QString key(NoticeReason reason);
QString label(NoticeReason reason);
// Completes a sentence to passengers.
QString phrase(NoticeReason reason);
std::optional<NoticeReason> tryParseNoticeReason(const Json& value);

struct PlanStatus {
    PlanDecision status = PlanDecision::cancelled;
    std::optional<NoticeReason> reason;
    QString note;
    // The decider's full name, as shown to others.
    QString by;
    std::optional<QDateTime> at;

    static std::optional<PlanStatus> fromJson(const Json& value);
    JsonObject toJson() const;
    // The reason's label and the note, joined by " · ".
    QString why() const;
};

struct PlannedBlock {
    // The tasking's id; for a line flight its id, with "#" and the sector when it has
    // several; the mission message's id.
    QString id;
    QString title;
    // Local.
    std::optional<QDateTime> time;
    bool anyTime = false;
    QString plannedBy;
    QString detail;
    std::optional<Tasking> tasking;
    bool isMission = false;
    std::optional<LineFlight> lineFlight;
    // The sector of a line flight, from 0, and how many it has.
    int sector = 0;
    int sectors = 1;
    QString to;
    QString from;
    QString lid;
    bool emergency = false;
};

// Blocks, links and decisions are computed here; the callers apply the duty changes in one
// patch.
namespace PlannedLinks {

struct Clock {
    // The present moment; now when absent.
    std::optional<QDateTime> now = std::nullopt;
};

QList<PlannedBlock> blocks(const RecordLookup& lookup, const Duty& duty, const Clock& clock = {});
// The blocks without the duty's mission, which blocks() puts last: the flights planned for its
// helicopter and day, the only blocks a line leg is found in.
QList<PlannedBlock> flightBlocks(const RecordLookup& lookup, const Duty& duty);
// The ids of the duty's legs linked to the block (its tasking's legs and "planlink." + id, less
// "planOut." + id), in the duty's leg order.
QStringList legsOf(const RecordLookup& lookup, const Duty& duty, const PlannedBlock& block);
std::optional<PlannedBlock> plannedFor(const RecordLookup& lookup, const Leg& leg, const Clock& clock = {});
bool isFree(const Duty& duty, const QString& legId);
// Whether the duty links the leg to a planned block by hand (a leg a tasking holds is linked
// through the tasking instead).
bool linkedByHand(const Duty& duty, const QString& legId);
// Every leg the duty links by hand, for those of its legs that are asked in turn.
QSet<QString> linkedByHand(const Duty& duty);
FieldChanges link(const Duty& duty, const PlannedBlock& block, const QString& legId);
// The block that best fits the leg; blocks must not be empty.
PlannedBlock pick(const QList<PlannedBlock>& blocks, const Duty& duty, const std::optional<Leg>& leg);
std::optional<FieldChanges> linkLeg(const RecordLookup& lookup, const Duty& duty, const QString& legId, const Clock& clock = {});
std::optional<FieldChanges> autoLink(const RecordLookup& lookup, const Duty& duty, const Clock& clock = {});
std::optional<FieldChanges> carryOver(const RecordLookup& lookup, const Duty& duty, const Clock& clock = {});
// Open blocks that are overdue.
QList<PlannedBlock> unlinked(const RecordLookup& lookup, const Duty& duty, const Clock& clock = {});
// Moves a leg onto the block, or frees it without one; pending holds changes not written yet.
FieldChanges move(const RecordLookup& lookup, const Duty& duty, const QString& legId, const std::optional<PlannedBlock>& block,
                  const FieldChanges& pending = {}, const Clock& clock = {});
QString blockOf(const QString& id);
QStringList stopsOf(const LineFlight& flight);
// Every character but A-Z, a-z, 0-9, "_" and "-" made "_".
QString safeLegKey(const QString& legId);

std::optional<PlanStatus> statusOf(const Duty& duty, const QString& blockId);
// Stores the decision (none: to be flown) and, for a cancellation or suspension that is not
// a re-landing, passes the block's legs on to the next open blocks.
FieldChanges decide(const RecordLookup& lookup, const Duty& duty, const PlannedBlock& block,
                    const std::optional<PlanStatus>& status, bool relanded, const Clock& clock = {});

} // namespace PlannedLinks

// A crew's decision on one sector of a line flight.
struct LineSectorDecision {
    LineFlight flight;
    bool afterTakeoff = false;
    int sector = 0;
    int sectors = 1;
    PlanStatus status;
    // Who stored the decision, by the stamp of the duty field: "by" is only a typed name.
    std::optional<QString> authorId;

    bool handled() const;
    QList<LoadPax> passengers() const;
    QString route() const;
    static FieldChanges handledFields(const QString& sectorKey, const QString& decisionKey, const QString& authorId,
                                      bool undo = false, std::optional<QDateTime> now = std::nullopt);
};

struct LineCancellation {
    LineFlight flight;
    QList<LineSectorDecision> decisions;

    bool officeCancelled() const { return flight.status() == LineFlightStatus::cancelled; }
    bool handled() const;
    bool allCancelled() const;
    bool onlySuspended() const;
    QString reasonPhrase() const;
};

namespace LineDecisionLookups {

QList<LineSectorDecision> lineDecisions(const RecordLookup& lookup);
QList<LineCancellation> lineCancellations(const RecordLookup& lookup, const QDateTime& from);

} // namespace LineDecisionLookups
