/*
 * Maps 1 to 7 onto a fixed English table; other numbers give an empty text, also when shortened.
 */
#include "util/weekdays.h"

QString weekdayName(int day)
{
    static const char* const names[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    return day >= 1 && day <= 7 ? QString::fromLatin1(names[day - 1]) : QString();
}

QString shortWeekdayName(int day) { return weekdayName(day).left(3); }
