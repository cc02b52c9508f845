#pragma once

// LID numbers: the running number of a flight in a series opened by a first number ("lidStart")
// on a roster, an activity or a base. All legs of the duties under one series and one LID day
// share a sequence. Only reads; the callers write the results.

#include "model/duty.h"
#include "model/leg.h"
#include "model/record_index.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class RecordLookup;

struct LidCounter {
    // "roster:", "activity:" or "base:" followed by the record id.
    QString scope;
    qint64 start = 0;
    bool operator==(const LidCounter&) const = default;
};

struct NextLid {
    QString day;
    QString lid;
    bool operator==(const NextLid&) const = default;
};

namespace LidNumbers {

// Legs by where their LID day comes from: "day:" and their "lidDay" when they have one, else
// "duty:" and their duty's id (the day is then the duty's date).
const RecordIndexSpec& legsByDaySource();

// The duty's roster, else its activity, else the base (the activity's, else the duty's) that
// has a first number.
std::optional<LidCounter> counterOf(const RecordLookup& lookup, const Duty& duty);
// Today's calendar date while the duty is the current duty day (a night duty past midnight
// numbers its later legs on the new day); otherwise the duty's date.
QString dayFor(const Duty& duty, double dayStartHour, const QDateTime& now = QDateTime::currentDateTime());
// "lidDay", else the duty's date; "" without either.
QString dayOf(const RecordLookup& lookup, const Leg& leg);
// One above the highest numeric LID of the series on the day, at least the first number.
std::optional<NextLid> next(const RecordLookup& lookup, const Duty& duty, double dayStartHour,
                            const QDateTime& now = QDateTime::currentDateTime());
// The other legs of the series and day (of the duty and day without a series) with the same
// LID text.
QList<Leg> conflicts(const RecordLookup& lookup, const Leg& leg);
// Before the leg is deleted: the higher numbers of its series and day, each one lower.
QMap<QString, QString> renumberAfterDelete(const RecordLookup& lookup, const Leg& leg);
// The second leg, numbered one above the first, is merged into it and deleted: the numbers
// above the second, each one lower.
QMap<QString, QString> renumberAfterMerge(const RecordLookup& lookup, const Leg& first, const Leg& second);

} // namespace LidNumbers
