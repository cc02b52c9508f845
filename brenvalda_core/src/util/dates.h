#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <optional>

// Date and time helpers. "Local" is the company's time zone, Europe/Rome: local calendar
// days, duty days and times typed by people are read and written there. Every time shown
// goes through toLocal (or localNow), never the machine's own zone (toLocalTime,
// QDate::currentDate): a crew on one device reads one clock whatever the device is set to.

// The company's local time zone.
QTimeZone localZone();
// Now in the local zone.
QDateTime localNow();
// A date-time at the same instant in the local zone.
QDateTime toLocal(const QDateTime& time);
// The local calendar day of the instant, as toLocal(time).date() gives it, from a table of the
// zone's changes of offset made once rather than the zone's rules at each call: for the keys
// and sums that take the day of many records. Invalid for an invalid time.
QDate localDay(const QDateTime& time);
// The same as an ISO day ("2026-03-29"): isoDate(toLocal(time)).
QString localIsoDay(const QDateTime& time);
// A stored ISO 8601 date and time (milliseconds optional) at the same instant in the local
// zone; a text without an offset is a wall time of the local zone. nullopt when it does not read.
std::optional<QDateTime> tryParseLocalTime(std::optional<QStringView> text);
inline std::optional<QDateTime> tryParseLocalTime(const QString& text) { return tryParseLocalTime(QStringView(text)); }

// Year (four digits), "-", month and day (two digits each): "2024-03-05".
QString isoDate(const QDate& date);
// The calendar day of the date-time in its own time zone.
QString isoDate(const QDateTime& time);
// Local midnight of the day written by the trimmed text's leading four digits, "-", two
// digits, "-", two digits (anything may follow; month and day numbers out of range roll
// over, "2024-02-30" is the 1st of March); nullopt otherwise.
std::optional<QDateTime> tryParseIsoDate(std::optional<QStringView> text);
inline std::optional<QDateTime> tryParseIsoDate(const QString& text) { return tryParseIsoDate(QStringView(text)); }
// The same day as a date.
std::optional<QDate> tryParseIsoDay(std::optional<QStringView> text);
inline std::optional<QDate> tryParseIsoDay(const QString& text) { return tryParseIsoDay(QStringView(text)); }
// Today's local date as an ISO day; with now given, the local day of that instant.
QString todayIso();
QString todayIso(const QDateTime& now);

struct DutyDateOptions {
    double dayStartHour = 8;
    std::optional<QDateTime> now;
};
// The ISO date of the current duty day: the local day of now, or the day before while now's
// local time of day is before dayStartHour (a fraction of an hour counts: 7.5 is 07:30).
QString currentDutyDate(const DutyDateOptions& options = {});
// The time of day in hours, minutes and seconds as fractions (07:45 is 7.75): how a setting
// hour such as "dayStartHour" is compared with a time.
double hoursOfDay(const QTime& time);

// Hours and minutes, two digits each, in the date-time's own zone: "07:05".
QString hhmm(const QDateTime& time);
// isoDate, "_", then hours, minutes and seconds with two digits each.
QString fileStamp(const QDateTime& time);
// Two-digit day "/" two-digit month "/" year when the trimmed text starts with an ISO day
// (only the leading year-month-day is read); otherwise the text unchanged; none gives "".
QString formDate(std::optional<QStringView> text);
inline QString formDate(const QString& text) { return formDate(QStringView(text)); }

// "HH:MM" of a typed time: the trimmed text is one or two hour digits, an optional ":", "."
// or "h", and two minute digits; or else one or two hour digits, ":" or "." and one or two
// minute digits; hours up to 23, minutes below 60. nullopt for none, blank or anything else.
std::optional<QString> normalizeTime(std::optional<QStringView> text);
inline std::optional<QString> normalizeTime(const QString& text) { return normalizeTime(QStringView(text)); }
// Minutes after midnight of a time normalizeTime accepts.
std::optional<int> minutesOfDay(std::optional<QStringView> text);
inline std::optional<int> minutesOfDay(const QString& text) { return minutesOfDay(QStringView(text)); }
// Minutes from one time of day to another, plus 1440 when negative (over midnight).
std::optional<int> minutesBetween(std::optional<QStringView> from, std::optional<QStringView> to);
// Whole minutes as unpadded hours, ":" and two-digit minutes: 0 "0:00", 65 "1:05"; negative
// minutes get a leading "-".
QString formatDuration(qint64 minutes);
// A whole number as at least two digits, zero padded.
QString two(qint64 n);
// The English name of the month, 1 to 12: "January"; "" outside that range.
QString monthName(int month);
// Its first three letters: "Jan".
QString shortMonthName(int month);

// A UTC time moved by n times 24 hours; a time in a zone (or local time) by n calendar days
// keeping its wall-clock time (a wall time that the clock skips that day moves on by the
// length of the gap).
QDateTime addDays(const QDateTime& time, int n);
// The ISO days from the first to the last, both included, at most 62; empty when the first
// does not read or comes after the last; only the first when the last does not read.
QStringList datesBetween(std::optional<QStringView> first, std::optional<QStringView> last);
