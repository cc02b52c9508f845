#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class Duty;
class Leg;
class RecordLookup;

// The numbering series (LID counters) of duties: the next LID a new leg takes.
namespace LidNumbers {

struct Counter {
    QString scope;
    qint64 start = 0;
};
struct Next {
    QString day;
    QString lid;
    bool operator==(const Next&) const = default;
};

std::optional<Counter> counterOf(const RecordLookup& lookup, const Duty& duty);
// The calendar day of now while the duty is the current duty day, else the duty's date.
QString dayFor(const Duty& duty, int dayStartHour, const std::optional<QDateTime>& now = std::nullopt);
// The leg's "lidDay", else its duty's date.
QString dayOf(const RecordLookup& lookup, const Leg& leg);
// One more than the highest numeric LID of the series on the day, at least its start.
std::optional<Next> next(const RecordLookup& lookup, const Duty& duty, int dayStartHour,
                         const std::optional<QDateTime>& now = std::nullopt);

} // namespace LidNumbers
