/*
 * Turns a typed duration into minutes: text without a colon is read as decimal hours, text with
 * one as hours and minutes.
 */
#include "ui/logbook/logbook_editor.h"

#include "model/number.h"

#include <QStringList>

#include <cmath>

std::optional<qint64> parseHm(const QString& typed)
{
    // Hours beyond this are no logbook time; they would also overflow the minute count.
    constexpr qint64 maxHours = 1'000'000;
    const QString text = typed.trimmed();
    if (!text.contains(u':')) {
        const std::optional<Number> hours = Numbers::parse(text);
        if (!hours || hours->toDouble() < 0 || hours->toDouble() > maxHours) return std::nullopt;
        // Rounded to the nearest minute: 1.33 hours is 79.8 and becomes 80.
        return std::llround(hours->toDouble() * 60);
    }
    const QStringList parts = text.split(u':');
    if (parts.size() != 2) return std::nullopt;
    const std::optional<Number> h = parts[0].isEmpty() ? std::optional(Number(0)) : Numbers::parse(parts[0]);
    const std::optional<Number> m = Numbers::parse(parts[1]);
    if (!h || !m || !h->isWhole() || !m->isWhole()) return std::nullopt;
    // Minutes stop at 59, so "1:75" is refused; "1:5" means five minutes and gives 65.
    if (h->toInt() < 0 || h->toInt() > maxHours || m->toInt() < 0 || m->toInt() > 59) return std::nullopt;
    return h->toInt() * 60 + m->toInt();
}
