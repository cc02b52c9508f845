#pragma once

// Where the people of a duty's passengers card get on and off: the points offered, their words,
// the picker, the change a choice makes for a traveller or a line passenger, the "every time on
// board" sheet, and the boarding of the medical crew kept in "paxcrew.<role>" fields.

#include "line/boarding_list.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace PaxPoints {

struct Option {
    QString point;
    QString label;
};

// The flights of the list ("<place> · flight <n>"), limited to one line flight when given;
// without a limit three flights beyond the list, and for getting off staying to the end.
QList<Option> options(const BoardList& list, bool leaving, const std::optional<QString>& onlyLineFlight = std::nullopt);
// "End of duty", "—", "Flight <n> · <place>", "Flight <n>", "Next flight" or "A flight".
QString where(const BoardList& list, const std::optional<QString>& point, bool leaving);
// The "Gets on" / "Gets off" picker: the chosen point ("" to stay to the end), none when dismissed.
QCoro::Task<std::optional<QString>> choose(QWidget* context, BoardList list, QList<Option> options, bool leaving);

// The segments of someone who is not a line passenger after choosing a point at one end: an
// exit before the boarding of a single trip becomes the boarding point.
QList<BoardSegment> withPoint(const BoardList& list, QList<BoardSegment> segments, bool leaving, const QString& choice);

// The sheet editing every time a person gets on and off; the list on "Save", none otherwise.
// The medical crew's exits offer "Last flight" in place of staying to the end.
QCoro::Task<std::optional<QList<BoardSegment>>> segmentsSheet(QWidget* context, BoardList list, QString name,
                                                             QList<BoardSegment> segments, bool medical = false);

// The boarding of a medical crew seat.
struct CrewBoarding {
    QString on;
    QString off;
    // Two or more, else empty.
    QList<BoardSegment> segments;

    bool several() const { return segments.size() >= 2; }
    // The segments, or the one trip (on, off).
    QList<BoardSegment> trips() const;
};
QString crewField(CrewRole role);
CrewBoarding crewBoarding(const Duty& duty, CrewRole role);
// The field as {"on", "off"} with "segs" only for two or more segments.
FieldChanges crewWrite(CrewRole role, const QList<BoardSegment>& segments);

} // namespace PaxPoints
