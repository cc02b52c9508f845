/*
 * Turns poll times and states into what the screens show. The functions keep no state, and colours
 * are read from the current look at each call.
 */
#include "ui/voting/poll_texts.h"

#include "ui/theme/screen_colours.h"
#include "util/dates.h"

#include <algorithm>

QString pollCountdown(std::chrono::milliseconds remaining)
{
    // Whole seconds, rounded down: 59,999 ms gives 59.
    const qint64 total = std::max<qint64>(0, remaining.count()) / 1000;
    const qint64 days = total / 86400;
    // For 198,309 seconds: 2 days, 55 hours modulo 24 is 7, 3305 minutes modulo 60 is 5, and 9
    // seconds remain, so the result is "2 d 07:05:09".
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg((total / 3600) % 24, 2, 10, QLatin1Char('0'))
                              .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
                              .arg(total % 60, 2, 10, QLatin1Char('0'));
    return days >= 1 ? QString::number(days) + QStringLiteral(" d ") + clock : clock;
}

QString pollTime(const QDateTime& instant)
{
    const QDateTime local = toLocal(instant);
    return formDate(isoDate(local)) + u' ' + hhmm(local);
}

PollStateLook pollStateLook(PollState state)
{
    switch (state) {
    case PollState::upcoming:
        return {ScreenColours::now().orange, QStringLiteral("schedule")};
    case PollState::open:
        return {ScreenColours::now().green, QStringLiteral("how_to_vote")};
    case PollState::closed:
        return {ScreenColours::now().brand, QStringLiteral("bar_chart")};
    case PollState::archived:
        return {ScreenColours::now().idle, QStringLiteral("inventory_2")};
    }
    // Reached only by a value outside the four states.
    return {};
}
