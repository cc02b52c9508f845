/*
 * Reads, converts and writes dates and times in the company's zone. Texts with a leading day go
 * through leadingIsoDay, typed times through typedMinutes, and the public functions format or
 * combine what these return; unreadable input comes back as nullopt from the parsers. localDay
 * takes a shortcut through a table of offsets that localOffsets builds on first use and keeps for
 * the life of the process, and falls back to toLocal where the table does not reach.
 */
#include "util/dates.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Caps the list of datesBetween, so a far-off last day gives 62 entries instead of years of them.
constexpr int maxDaysBetween = 62;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Checks nothing: the caller must have made sure that the range lies inside the text and holds
// only digits.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) value = value * 10 + (text[i].unicode() - u'0');
    return value;
}

// Year, month and day of a leading "dddd-dd-dd" after trimming.
struct IsoParts {
    int year, month, day;
};
// Only the shape is checked, not the calendar: "2024-13-40" passes with month 13 and day 40, and
// each caller decides what to do with such numbers.
std::optional<IsoParts> leadingIsoDay(std::optional<QStringView> text)
{
    if (!text) return std::nullopt;
    const QStringView t = text->trimmed();
    if (t.size() < 10) return std::nullopt;
    for (qsizetype i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? t[i] != u'-' : !isDigit(t[i])) return std::nullopt;
    }
    return IsoParts{digitsAt(t, 0, 4), digitsAt(t, 5, 2), digitsAt(t, 8, 2)};
}

QDateTime atLocalMidnight(const QDate& date) { return QDateTime(date, QTime(0, 0), localZone()); }

} // namespace

QTimeZone localZone()
{
    static const QTimeZone zone("Europe/Rome");
    return zone;
}

QDateTime localNow() { return QDateTime::currentDateTimeUtc().toTimeZone(localZone()); }

QDateTime toLocal(const QDateTime& time) { return time.toTimeZone(localZone()); }

namespace {

// The local zone's offsets from UTC over the years records hold, as the instants each one
// starts at. Outside them (or with a zone that gives no changes) each call asks the zone.
struct LocalOffsets {
    // The table answers for instants from this one, included, up to "to", excluded, both in
    // milliseconds since the epoch.
    qint64 from = 0;
    qint64 to = 0;
    // The offset in seconds in force at "from", which holds until the first change.
    int first = 0;
    std::vector<std::pair<qint64, int>> changes; // from this instant (ms since the epoch), this offset (s)
    // Stays false when the zone is invalid or lists no transitions; localDay then never looks at
    // the other fields.
    bool usable = false;
};

const LocalOffsets& localOffsets()
{
    static const LocalOffsets table = [] {
        LocalOffsets t;
        const QTimeZone zone = localZone();
        if (!zone.isValid() || !zone.hasTransitions()) return t;
        const QDateTime from(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc());
        const QDateTime to(QDate(2100, 1, 1), QTime(0, 0), QTimeZone::utc());
        t.from = from.toMSecsSinceEpoch();
        t.to = to.toMSecsSinceEpoch();
        t.first = zone.offsetFromUtc(from);
        for (const QTimeZone::OffsetData& change : zone.transitions(from, to))
            t.changes.emplace_back(change.atUtc.toMSecsSinceEpoch(), change.offsetFromUtc);
        // The binary search in localDay needs the changes in ascending order, so an unsorted list
        // turns the table off.
        t.usable = std::is_sorted(t.changes.begin(), t.changes.end());
        return t;
    }();
    return table;
}

// C++ division cuts towards zero, which would put instants just before midnight of the epoch day
// into that day. One is taken off when there is a remainder and the signs differ: -1 by 86400000
// gives -1, not 0.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

} // namespace

QDate localDay(const QDateTime& time)
{
    if (!time.isValid()) return {};
    const LocalOffsets& table = localOffsets();
    const qint64 ms = time.toMSecsSinceEpoch();
    if (!table.usable || ms < table.from || ms >= table.to) return toLocal(time).date();
    // Finds the first change later than ms, so the entry before it is the one in force; a change
    // exactly at ms already applies.
    const auto after = std::upper_bound(table.changes.begin(), table.changes.end(), ms,
                                        [](qint64 at, const std::pair<qint64, int>& change) { return at < change.first; });
    const int offset = after == table.changes.begin() ? table.first : std::prev(after)->second;
    constexpr qint64 dayMs = 86'400'000;
    constexpr qint64 julianDayOfEpoch = 2'440'588;
    // Shifts the instant to local time and counts whole days. 23:30 UTC on 1 January 1970 is
    // 84600000 ms; an offset of 3600 s makes it 88200000, which is day 1, so the result is 2
    // January.
    return QDate::fromJulianDay(floorDiv(ms + qint64(offset) * 1000, dayMs) + julianDayOfEpoch);
}

QString localIsoDay(const QDateTime& time) { return isoDate(localDay(time)); }

std::optional<QDateTime> tryParseLocalTime(std::optional<QStringView> text)
{
    if (!text) return std::nullopt;
    const QString t = text->trimmed().toString();
    if (t.isEmpty()) return std::nullopt;
    QDateTime time = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    // Read without an offset, Qt takes the machine's zone; the company's is meant.
    if (time.timeSpec() == Qt::LocalTime) time = QDateTime(time.date(), time.time(), localZone());
    if (!time.isValid()) return std::nullopt;
    return toLocal(time);
}

QString isoDate(const QDate& date)
{
    // The digits below have room for exactly four year digits, so other years take the slower way.
    // An invalid date has year, month and day 0 and comes out as "0000-00-00".
    const int year = date.year();
    if (year < 0 || year > 9999)
        return QString::number(year).rightJustified(4, u'0') + u'-' + two(date.month()) + u'-' + two(date.day());
    // Written in place: the keys of the day indexes take one per record.
    const int month = date.month();
    const int day = date.day();
    const char16_t text[10] = {char16_t(u'0' + year / 1000),     char16_t(u'0' + year / 100 % 10), char16_t(u'0' + year / 10 % 10),
                               char16_t(u'0' + year % 10),       u'-',                             char16_t(u'0' + month / 10),
                               char16_t(u'0' + month % 10),      u'-',                             char16_t(u'0' + day / 10),
                               char16_t(u'0' + day % 10)};
    // The array has no terminating zero, so the length must be given.
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QString isoDate(const QDateTime& time) { return isoDate(time.date()); }

// The months are added while the day is still the 1st, so addMonths never has to shorten the day.
// "2024-02-30" goes from 1 January to 1 February, then 29 days on to 1 March.
std::optional<QDate> tryParseIsoDay(std::optional<QStringView> text)
{
    const auto parts = leadingIsoDay(text);
    // There is no year 0: "0000-01-01" would read as an invalid day that prints "0000-00-00".
    if (!parts || parts->year < 1) return std::nullopt;
    // Roll over like a calendar: month 13 is January of the next year, day 0 the last of the
    // month before.
    const QDate day = QDate(parts->year, 1, 1).addMonths(parts->month - 1).addDays(parts->day - 1);
    // Rolling over can also lead back out of range: "0001-01-00" would be the day before year 1
    // and gives nullopt.
    if (!day.isValid() || day.year() < 1) return std::nullopt;
    return day;
}

std::optional<QDateTime> tryParseIsoDate(std::optional<QStringView> text)
{
    const auto day = tryParseIsoDay(text);
    if (!day) return std::nullopt;
    return atLocalMidnight(*day);
}

QString todayIso() { return isoDate(localNow()); }

QString todayIso(const QDateTime& now) { return localIsoDay(now); }

QString currentDutyDate(const DutyDateOptions& options)
{
    const QDateTime now = options.now ? toLocal(*options.now) : localNow();
    // With the default of 8, 07:45 is 7.75 and still belongs to the day before, while 08:00 sharp
    // starts the new duty day.
    if (hoursOfDay(now.time()) < options.dayStartHour) return isoDate(now.date().addDays(-1));
    return isoDate(now.date());
}

double hoursOfDay(const QTime& time) { return time.msecsSinceStartOfDay() / 3'600'000.0; }

QString hhmm(const QDateTime& time) { return two(time.time().hour()) + u':' + two(time.time().minute()); }

QString fileStamp(const QDateTime& time)
{
    const QTime t = time.time();
    return isoDate(time) + u'_' + two(t.hour()) + two(t.minute()) + two(t.second());
}

// The digits are copied as written, without rolling over: "2024-02-30" becomes "30/02/2024". Text
// that does not start with a day is returned untrimmed.
QString formDate(std::optional<QStringView> text)
{
    if (!text) return QString();
    const auto parts = leadingIsoDay(text);
    if (!parts) return text->toString();
    const QStringView t = text->trimmed();
    return t.mid(8, 2).toString() + u'/' + t.mid(5, 2).toString() + u'/' + t.left(4).toString();
}

namespace {

// Minutes after midnight of a typed time as normalizeTime reads it. Read by hand: reports
// read the four times of every leg of years, where the two patterns cost microseconds a time.
std::optional<int> typedMinutes(std::optional<QStringView> text)
{
    if (!text) return std::nullopt;
    const QStringView t = text->trimmed();
    const auto number = [&](QStringView part) {
        int n = 0;
        for (QChar c : part) n = n * 10 + (c.unicode() - u'0');
        return n;
    };
    const qsizetype n = t.size();
    // The shortest forms are "730" and "7:5", the longest "07:30".
    if (n < 3 || n > 5) return std::nullopt;
    qsizetype hourDigits = 0;
    while (hourDigits < n && isDigit(t[hourDigits])) ++hourDigits;
    QStringView hours, minutes;
    if (hourDigits == n) {
        // "730", "0730": the last two digits are the minutes.
        if (n > 4) return std::nullopt;
        hours = t.left(n - 2);
        minutes = t.right(2);
    } else {
        // One or two hour digits, ":", "." or "h", then two minute digits (one after ":" or
        // ".").
        const QChar sep = t[hourDigits];
        const qsizetype minuteDigits = n - hourDigits - 1;
        if (hourDigits < 1 || hourDigits > 2 || (sep != u':' && sep != u'.' && sep != u'h')) return std::nullopt;
        // A single minute digit counts as units, so "7:5" is 07:05, not 07:50. After "h" two
        // digits are required.
        if (minuteDigits != 2 && !(minuteDigits == 1 && sep != u'h')) return std::nullopt;
        minutes = t.right(minuteDigits);
        for (QChar c : minutes)
            if (!isDigit(c)) return std::nullopt;
        hours = t.left(hourDigits);
    }
    const int h = number(hours), m = number(minutes);
    if (h > 23 || m > 59) return std::nullopt;
    return h * 60 + m;
}

} // namespace

std::optional<QString> normalizeTime(std::optional<QStringView> text)
{
    const auto minutes = typedMinutes(text);
    if (!minutes) return std::nullopt;
    return two(*minutes / 60) + u':' + two(*minutes % 60);
}

std::optional<int> minutesOfDay(std::optional<QStringView> text) { return typedMinutes(text); }

// From "23:30" to "00:15" is 15 - 1410 = -1395, and adding 1440 gives 45. Equal times give 0, not
// a whole day.
std::optional<int> minutesBetween(std::optional<QStringView> from, std::optional<QStringView> to)
{
    const auto a = minutesOfDay(from);
    const auto b = minutesOfDay(to);
    if (!a || !b) return std::nullopt;
    const int diff = *b - *a;
    return diff < 0 ? diff + 1440 : diff;
}

QString formatDuration(qint64 minutes)
{
    const QString sign = minutes < 0 ? QStringLiteral("-") : QString();
    // The sign is taken off first because / and % on a negative number would put a minus into both
    // parts: -65 becomes "-1:05".
    const qint64 m = minutes < 0 ? -minutes : minutes;
    return sign + QString::number(m / 60) + u':' + two(m % 60);
}

QString two(qint64 n) { return QString::number(n).rightJustified(2, u'0'); }

QString monthName(int month)
{
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

QString shortMonthName(int month) { return monthName(month).left(3); }

QDateTime addDays(const QDateTime& time, int n)
{
    if (!time.isValid()) return time;
    const Qt::TimeSpec spec = time.timeSpec();
    // UTC and fixed offsets have no clock changes, so a day is 86400 seconds there.
    if (spec == Qt::UTC || spec == Qt::OffsetFromUTC) return time.addSecs(qint64(n) * 86400);
    const QDate date = time.date().addDays(n);
    const QTime wall = time.time();
    // A plain local time is worked out in the machine's zone and turned back into a local time at
    // the end, so the result keeps the kind of time passed in.
    const QTimeZone zone = spec == Qt::TimeZone ? time.timeZone() : QTimeZone::systemTimeZone();
    QDateTime moved(date, wall, zone);
    // When 02:00 to 03:00 is skipped, 02:30 is reached as two and a half hours after midnight,
    // which the clock shows as 03:30.
    if (!moved.isValid()) {
        // The wall time falls in the gap of a clock change: count from midnight instead.
        moved = QDateTime(date, QTime(0, 0), zone).addMSecs(wall.msecsSinceStartOfDay());
    }
    return spec == Qt::LocalTime ? moved.toLocalTime() : moved;
}

QStringList datesBetween(std::optional<QStringView> first, std::optional<QStringView> last)
{
    QStringList out;
    const auto from = tryParseIsoDay(first);
    if (!from) return out;
    const auto to = tryParseIsoDay(last);
    if (!to) return {isoDate(*from)};
    // The loop compares dates, not texts, so rolled-over input is listed as the real days it
    // stands for.
    for (QDate d = *from; d <= *to && out.size() < maxDaysBetween; d = d.addDays(1)) out.append(isoDate(d));
    return out;
}
