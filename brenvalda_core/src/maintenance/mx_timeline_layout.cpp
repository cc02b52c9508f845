/*
 * Turns assessed expiries into relative positions on a date axis and an hours axis. The build
 * method fixes each span before placing anything on that axis, because marks and ticks are divided
 * by it. Marks refer to their entry by index, so the layout fits only the list it was built from.
 * The lane function is separate and works on x values chosen by the caller.
 */
#include "maintenance/mx_timeline_layout.h"

#include "util/dates.h"

#include <algorithm>
#include <cmath>

namespace {

std::optional<qint64> mxTimelineDays(const QDate& today, const std::optional<QString>& day)
{
    if (!day) return std::nullopt;
    const auto d = tryParseIsoDay(*day);
    if (!d) return std::nullopt;
    return today.daysTo(*d);
}

QString mxTimelineHoursLabel(double hours)
{
    return QStringLiteral("+") + (hours == std::floor(hours) ? QString::number(qint64(hours)) : QString::number(hours, 'f', 1)) +
           QStringLiteral(" h");
}

} // namespace

MxTimelineLayout MxTimelineLayout::build(const QList<MxEntry>& entries, const QString& todayText)
{
    MxTimelineLayout out;
    const QDate today = tryParseIsoDay(todayText).value_or(localNow().date());

    // The furthest date gets 10 days of room: a limit in 120 days gives a span of 130, one in 400
    // days is capped at 365.
    qint64 span = 90;
    for (const MxEntry& e : entries)
        for (const auto& day : {e.item.dueDate(), e.status.projectedDate})
            if (const auto d = mxTimelineDays(today, day)) span = std::max(span, *d + 10);
    out.spanDays = int(std::clamp<qint64>(span, 90, 365));

    for (int i = 0; i < entries.size(); ++i) {
        const MxEntry& e = entries[i];
        const auto place = [&](const std::optional<QString>& day, bool projected, bool first) {
            const auto d = mxTimelineDays(today, day);
            if (!d) return;
            // The counter counts marks, not items: an item whose due and projected dates both lie
            // beyond the span adds two. Overdue dates are not dropped but sit at position 0.
            if (*d > out.spanDays) {
                ++out.later;
                return;
            }
            out.dateMarks.append({i, double(std::max<qint64>(0, *d)) / out.spanDays, projected, first});
        };
        place(e.item.dueDate(), false, e.status.dueBy == u"date");
        place(e.status.projectedDate, true, e.status.dueBy == u"hours");
    }

    double hours = 50;
    // The largest remainder gets a tenth of room, so 200 h left gives a span of 220.
    for (const MxEntry& e : entries)
        if (e.status.hoursLeft) hours = std::max(hours, 1.1 * *e.status.hoursLeft);
    out.spanHours = std::min(hours, 1000.0);
    for (int i = 0; i < entries.size(); ++i)
        if (const auto left = entries[i].status.hoursLeft)
            out.hourMarks.append({i, std::clamp(*left / out.spanHours, 0.0, 1.0), false, entries[i].status.dueBy == u"hours"});

    // Starts at the first of next month, so no tick falls on or before today.
    for (QDate m = QDate(today.year(), today.month(), 1).addMonths(1); today.daysTo(m) < out.spanDays; m = m.addMonths(1)) {
        QString label = shortMonthName(m.month());
        if (m.month() == 1) label += u' ' + QString::number(m.year());
        out.monthTicks.append({double(today.daysTo(m)) / out.spanDays, label});
    }

    // Wider spans get coarser steps: 50 h has ticks at 10 to 40, 220 h at 50 to 200.
    const double step = out.spanHours <= 100 ? 10 : out.spanHours <= 300 ? 50 : 100;
    for (double h = step; h < out.spanHours; h += step) out.hourTicks.append({h / out.spanHours, mxTimelineHoursLabel(h)});
    return out;
}

QList<int> mxTimelineLanes(const QList<double>& xs)
{
    QList<double> last;
    QList<int> lanes;
    for (int i = 0; i < xs.size(); ++i) {
        int lane = -1;
        for (int l = 0; l < last.size(); ++l)
            if (xs[i] - last[l] >= 25) {
                lane = l;
                break;
            }
        if (lane < 0) {
            if (last.size() < 3) {
                last.append(xs[i]);
                lane = int(last.size()) - 1;
            } else {
                // With all three lanes too close, marks are spread by index and may overlap. For
                // 0, 10, 20, 30, 31 the lanes are 0, 1, 2, 0, 1.
                lane = i % 3;
            }
        }
        last[lane] = xs[i];
        lanes.append(lane);
    }
    return lanes;
}
