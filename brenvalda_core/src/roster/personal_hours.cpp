/*
 * Computes one person's duty and flight figures for a year, and the list of years worth offering.
 * The duties and logbook lines are read on first use and then kept, so a PersonalYear does not
 * show later changes in the store; make a new one for fresh figures. The duty counts and minutes
 * all rest on duties(), while flight() rests on lines().
 */
#include "roster/personal_hours.h"

#include "model/activity.h"
#include "model/lookups.h"
#include "model/settings.h"
#include "model/record_lookup.h"
#include "util/dates.h"

#include <QSet>

#include <algorithm>

namespace {

QList<Duty> allDuties(const RecordLookup& store)
{
    // Archived duties are asked for too, so they still count in the figures and in the years
    // offered.
    return Lookups::duties(store, {.activityId = std::nullopt, .date = std::nullopt, .includeArchived = true});
}

} // namespace

namespace PersonalHours {

bool crewed(const Duty& duty, const QString& userId)
{
    if (duty.roleOf(userId)) return true;
    const QList<CrewSlot> others = duty.others();
    return std::any_of(others.begin(), others.end(), [&](const CrewSlot& s) { return s.userId == userId; });
}

} // namespace PersonalHours

// The store is held by reference and read lazily, so it must outlive this object.
PersonalYear::PersonalYear(const RecordLookup& store, QString userId, int year)
    : store_(store), userId_(std::move(userId)), year_(year)
{
}

const QList<Duty>& PersonalYear::duties() const
{
    if (!duties_) {
        QList<Duty> out;
        const QString first = from(), last = to();
        for (const Duty& d : allDuties(store_)) {
            const QString date = d.date();
            // The dates compare as text, which matches calendar order for "yyyy-MM-dd". Both ends
            // of the year are included.
            if (date >= first && date <= last && PersonalHours::crewed(d, userId_)) out.append(d);
        }
        std::stable_sort(out.begin(), out.end(), [](const Duty& a, const Duty& b) { return a.date() < b.date(); });
        duties_ = std::move(out);
    }
    return *duties_;
}

qint64 PersonalYear::dutyMinutes() const
{
    if (!minutes_) {
        qint64 sum = 0;
        for (const Duty& d : duties()) sum += minutesOf(d);
        minutes_ = sum;
    }
    return *minutes_;
}

int PersonalYear::dutyDays() const
{
    // A set, so two duties on the same date count as one day.
    QSet<QString> days;
    for (const Duty& d : duties()) days.insert(d.date());
    return static_cast<int>(days.size());
}

int PersonalYear::dayShifts() const
{
    // Extra duties are kept out of the day and night counts, so no duty is counted twice across
    // the three.
    return static_cast<int>(std::count_if(duties().begin(), duties().end(),
                                          [](const Duty& d) { return !d.isExtra() && d.shift() == Shift::day; }));
}

int PersonalYear::nightShifts() const
{
    return static_cast<int>(std::count_if(duties().begin(), duties().end(),
                                          [](const Duty& d) { return !d.isExtra() && d.shift() == Shift::night; }));
}

int PersonalYear::extraDuties() const
{
    return static_cast<int>(std::count_if(duties().begin(), duties().end(), [](const Duty& d) { return d.isExtra(); }));
}

const QList<LogbookLine>& PersonalYear::lines() const
{
    if (!lines_) lines_ = PersonLogbook(store_, userId_).lines(from(), to());
    return *lines_;
}

LogTotals PersonalYear::flight(LogCategory category) const
{
    LogTotals out;
    for (const LogbookLine& line : lines())
        if (line.category == category) out.addLine(line);
    return out;
}

// The span comes from the activity's shift window, or from the roster record for an extra duty. If
// either end is missing, both are replaced by the hours in the settings. An unreadable date gives
// 0.
qint64 PersonalYear::minutesOf(const Duty& duty) const
{
    const auto date = tryParseIsoDate(duty.record().str("date"));
    if (!date) return 0;
    std::optional<QDateTime> start, end;
    if (!duty.isExtra()) {
        if (const auto activity = Lookups::activity(store_, duty.activityId())) {
            const ShiftWindow w = activity->shiftWindow(isoDate(*date), duty.shift());
            start = w.start;
            end = w.end;
        }
    } else if (const SyncRecord* roster = store_.get(duty.extraId().value_or(QString()));
               roster && roster->type == u"roster" && !roster->isDeleted()) {
        const auto from = minutesOfDay(roster->str("start"));
        const auto until = minutesOfDay(roster->str("end"));
        if (from && until) {
            const QDate day = date->date();
            start = QDateTime(day, QTime(*from / 60, *from % 60), localZone());
            // An end that is not after the start falls on the next day: 22:00 to 06:00 is eight
            // hours, and equal times make a full day.
            end = QDateTime(*from < *until ? day : day.addDays(1), QTime(*until / 60, *until % 60), localZone());
        }
    }
    if (!start || !end) {
        const int dayStart = GlobalSettings::dayStartHour(store_);
        const int nightStart = GlobalSettings::nightStartHour(store_);
        const QDate day = date->date();
        // Wall-clock hours, so a daylight saving change shortens or lengthens the span.
        const auto at = [](QDate d, int hour) {
            // QTime takes no hour 24, so the surplus goes into the date: hour 24 becomes 00:00 of
            // the next day.
            hour = std::clamp(hour, 0, 48);
            return QDateTime(d.addDays(hour / 24), QTime(hour % 24, 0), localZone());
        };
        // With a day start of 7 and a night start of 19, a night duty runs from 19:00 to 07:00 the
        // next day, 720 minutes without a clock change. Extra duties take the day span.
        if (!duty.isExtra() && duty.shift() == Shift::night) {
            start = at(day, nightStart);
            end = at(day.addDays(1), dayStart);
        } else {
            start = at(day, dayStart);
            end = at(day, nightStart);
        }
    }
    const qint64 minutes = start->secsTo(*end) / 60;
    // An end before the start counts as 0 and cannot lower the yearly sum.
    return std::max<qint64>(0, minutes);
}

QList<int> PersonalYear::years(const RecordLookup& store, const QString& userId, std::optional<int> currentYear)
{
    const int current = currentYear.value_or(localNow().date().year());
    QList<int> set{current};
    const auto add = [&](const QString& date) {
        // Text of seven characters or fewer, such as "2024-05", adds no year.
        if (date.size() <= 7) return;
        bool ok = false;
        const int y = date.left(4).toInt(&ok);
        // A longer text that does not start with a number counts for the current year, which is in
        // the list already.
        const int year = ok ? y : current;
        if (!set.contains(year)) set.append(year);
    };
    for (const Duty& d : allDuties(store))
        if (PersonalHours::crewed(d, userId)) add(d.date());
    for (const LogbookLine& line : PersonLogbook(store, userId).lines(QStringLiteral("1900-01-01"), QStringLiteral("9999-12-31")))
        add(line.date);
    std::sort(set.begin(), set.end(), std::greater<>());
    return set;
}
