/*
 * Derives the legs a preset route flies and compares their ends with the stops of a trip type.
 * flownLegs builds the list, and mismatches takes it as input and returns one sentence for each
 * difference. Leg i ends at stop i + 1, since the first stop is only a departure.
 */
#include "line/line_route_check.h"

#include "duty/preset_route.h"
#include "flight/flight_log.h"
#include "line/line_types.h"
#include "util/counted.h"

#include <cmath>

QList<FlownLeg> LineRouteCheck::flownLegs(const RecordLookup& lookup, const std::optional<PresetRoute>& preset)
{
    QList<FlownLeg> out;
    if (!preset) return out;
    if (preset->isTrip()) {
        for (const PresetRoute& sector : PresetRouteLookups::sectorsOf(lookup, *preset)) {
            const QList<TaskPoint> points = sector.points();
            // A sector without points adds no leg, which shifts the later legs forward by one
            // place.
            if (points.isEmpty()) continue;
            FlownLeg leg{.from = std::nullopt, .to = points.back(), .lid = points.back().lid, .via = {}};
            // A sector with a single point has only an end, so its start stays empty.
            if (points.size() >= 2) leg.from = points.front();
            for (qsizetype i = 1; i + 1 < points.size(); ++i) leg.via.append(points[i]);
            out.append(std::move(leg));
        }
        return out;
    }
    std::optional<TaskPoint> previous;
    QList<TaskPoint> via;
    for (const TaskPoint& p : preset->points()) {
        if (p.via) {
            // Via points before the first landing belong to no leg.
            if (previous) via.append(p);
            continue;
        }
        // The first landing only opens a leg. Landing A, via v, landing B, landing C gives A to B
        // over v, then B to C; via points after the last landing are dropped.
        if (previous) out.append(FlownLeg{.from = previous, .to = p, .lid = p.lid, .via = via});
        previous = p;
        via.clear();
    }
    return out;
}

QStringList LineRouteCheck::mismatches(const RecordLookup& lookup, const LineRoute& type, const QList<FlownLeg>& legs)
{
    QStringList out;
    const qsizetype stops = type.stops.size();
    if (legs.isEmpty() || stops < 2) return out;
    const qsizetype legCount = legs.size();
    if (legCount != stops - 1)
        out.append(QStringLiteral("The trip flies %1; the passengers' route has %2.").arg(counted(legCount, QStringLiteral("leg"))).arg(stops - 1));
    // When the counts differ, the legs that both sides share are still compared.
    for (qsizetype i = 0; i < legCount && i < stops - 1; ++i) {
        const QString& stop = type.stops[i + 1];
        const std::optional<TaskPoint> point = LineTypeLookups::lineStopPoint(lookup, stop);
        // A stop without a known position cannot be measured, so its leg is passed over.
        if (!point) continue;
        const TaskPoint& end = legs[i].to;
        const double km = distanceMetres(end.point(), point->point()) / 1000.0;
        // Up to and including 3 km counts as the same place. The text rounds, so 3.4 km is
        // reported as 3 km.
        if (km <= 3) continue;
        const QString endName = end.name.isEmpty() ? TaskPoint::shortPosition(end.point()) : end.name;
        out.append(QStringLiteral("Leg %1 ends at %2, %3 km from the stop %4.")
                       .arg(i + 1)
                       .arg(endName)
                       .arg(qint64(std::round(km)))
                       .arg(type.stopName(stop)));
    }
    return out;
}
