/*
 * Splits a raw weather report on whitespace and recognises each group by its shape alone. One pass
 * over the groups picks the station, a second fills in wind, temperature and pressure. A group
 * that fits no pattern is skipped, so malformed text leaves fields empty.
 */
#include "planning/metar.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool isStationGroup(const QString& g)
{
    // AUTO has to be excluded by name because it is four capitals like a station code; the word
    // METAR already fails the length test.
    if (g.size() != 4 || g == QLatin1String("AUTO")) return false;
    for (const QChar c : g)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) return false;
    return true;
}

int signedValue(const QString& group) // "M05" is -5
{
    return group.startsWith(QLatin1Char('M')) ? -group.mid(1).toInt() : group.toInt();
}

} // namespace

Metar Metar::parse(const QString& raw)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    static const QRegularExpression windGroup(QStringLiteral("^(\\d{3}|VRB)(\\d{2,3})(G\\d{2,3})?KT$"));
    static const QRegularExpression tempGroup(QStringLiteral("^(M?\\d{2})/(M?\\d{2})?$"));
    static const QRegularExpression qnhGroup(QStringLiteral("^Q(\\d{4})$"));

    Metar m;
    const QString text = raw.trimmed();
    if (text.isEmpty()) return m;
    const QStringList groups = text.split(whitespace, Qt::SkipEmptyParts);

    for (const QString& g : groups) {
        if (isStationGroup(g)) {
            m.station = g;
            break;
        }
    }
    for (const QString& g : groups) {
        // The first wind and temperature win and later matches are ignored. The pressure has no
        // such guard, so its last match stands.
        if (!m.wind) {
            const auto w = windGroup.match(g);
            if (w.hasMatch()) {
                // Going through toInt drops leading zeros: "27005KT" gives "270/5 kt".
                QString wind = w.captured(1) + QLatin1Char('/') + QString::number(w.captured(2).toInt());
                if (w.hasCaptured(3)) wind += QLatin1Char(' ') + w.captured(3);
                m.wind = wind + QStringLiteral(" kt");
            }
        }
        if (!m.temperature) {
            const auto t = tempGroup.match(g);
            if (t.hasMatch()) m.temperature = signedValue(t.captured(1));
        }
        const auto q = qnhGroup.match(g);
        if (q.hasMatch()) m.qnh = q.captured(1).toInt();
    }
    return m;
}
