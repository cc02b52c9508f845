#pragma once

// The flight operations board: what every helicopter of the company is doing now (flying,
// tasked, on duty with a crew), planned in the coming days, or done or cancelled in the last
// day, each line with the crew to alert. Also the cancellation of a planned flight and its
// weather brief as a tasking stores them. Nothing here writes.

#include "model/duty.h"
#include "model/field_changes.h"
#include "model/wx_brief.h"
#include "duty/tasking.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class RecordLookup;

enum class FlightStage { flying, tasked, onDuty, planned, cancelled, done };
inline constexpr std::array allFlightStages{FlightStage::flying,  FlightStage::tasked,    FlightStage::onDuty,
                                            FlightStage::planned, FlightStage::cancelled, FlightStage::done};
QString label(FlightStage stage);
// The board's order: flying 0, tasked 1, on duty 2, planned 3, cancelled and done 4.
int rank(FlightStage stage);

struct FlightOpsEntry {
    FlightStage stage = FlightStage::planned;
    QString helicopterId;
    // Planned, else sent time of the tasking (UTC); none for a duty line.
    std::optional<QDateTime> time;
    bool anyTime = false;
    // The route names of the tasking's points joined by " → ".
    QString route;
    // The people to alert.
    QStringList crew;
    std::optional<Tasking> tasking;
    std::optional<Duty> duty;

    // The tasking's id, else the duty's, else the helicopter's.
    QString id() const;
    std::optional<WxBrief> wx() const;
};

enum class CancelReason { maintenance, weather, crew, other };
inline constexpr std::array allCancelReasons{CancelReason::maintenance, CancelReason::weather, CancelReason::crew,
                                             CancelReason::other};
QString key(CancelReason reason);
QString label(CancelReason reason);
std::optional<CancelReason> tryParseCancelReason(const std::optional<QString>& text);

namespace FlightOps {

// `flying`: the helicopters in the air now.
QList<FlightOpsEntry> overview(const RecordLookup& lookup, const QSet<QString>& flying,
                               const QDateTime& now = QDateTime::currentDateTimeUtc());
// The crew of the helicopter's duty on the local day of the time, else the people rostered at
// its base that day.
QStringList crewFor(const RecordLookup& lookup, const QString& helicopterId, const QDateTime& time);

} // namespace FlightOps

namespace FlightOpsTasking {

// The stored briefs; none when absent or unreadable.
std::optional<WxBrief> wxBrief(const Tasking& tasking);
std::optional<WxBrief> cancelWx(const Tasking& tasking);
std::optional<CancelReason> cancelReason(const Tasking& tasking);
QString cancelNote(const Tasking& tasking);
// "Weather: low cloud", "Weather", the note alone, or "Cancelled".
QString cancelLabel(const Tasking& tasking);
// The changes that cancel a planned flight; a weather cancellation without a typed note takes
// the brief's findings as its note and keeps the brief.
FieldChanges cancelFields(CancelReason reason, const QString& note, const std::optional<WxBrief>& brief,
                          const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace FlightOpsTasking
