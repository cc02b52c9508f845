/*
 * Shortens an "MM-dd" text to day and month name; a month outside 1-12 returns unchanged.
 */
#include "ui/booking/timetable.h"

#include "util/dates.h"

QString seasonStartLabel(const QString& start)
{
    const int month = start.left(2).toInt();
    const int day = start.mid(3, 2).toInt();
    if (month < 1 || month > 12) return start;
    return QString::number(day) + u' ' + shortMonthName(month);
}
