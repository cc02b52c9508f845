#pragma once

#include <QString>

// The English name of the weekday as QDate::dayOfWeek counts it, 1 (Monday) to 7: "Monday";
// "" outside that range.
QString weekdayName(int day);
// Its first three letters: "Mon".
QString shortWeekdayName(int day);
