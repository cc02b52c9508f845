#include "line/planned_links.h"

#include "flight/expected_flight.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "util/dates.h"

#include <QSet>

#include <algorithm>
#include <limits>

QList<PlannedBlock> PlannedLinks::blocks(const RecordLookup& lookup, const Duty& duty)
{
    const auto helicopter = duty.helicopterId();
    if (!helicopter) return {};
    const QString date = duty.date();

    QList<PlannedBlock> taskingBlocks;
    for (const ExpectedEntry& entry : ExpectedFlights::onDay(lookup, date, *helicopter))
        if (entry.tasking.status() != TaskingStatus::cancelled)
            taskingBlocks.append(PlannedBlock{entry.tasking.id(), entry.tasking, std::nullopt, 0, 1});

    QList<PlannedBlock> lineBlocks;
    QSet<QString> taken;
    for (const LineFlight& flight : LineFlightLookups::lineFlights(lookup)) {
        if (flight.helicopterId() != *helicopter || flight.date() != date) continue;
        if (flight.status() == LineFlightStatus::cancelled || flight.status() == LineFlightStatus::draft) continue;
        const int stops = flight.stopCount();
        const int sectors = stops > 0 ? std::max(stops - 1, 0) : 1;
        for (int sector = 0; sector < sectors; ++sector) {
            PlannedBlock block{flight.id(), std::nullopt, flight, sector, sectors};
            if (sectors > 1) {
                block.id += u'#' + QString::number(sector);
            } else if (const auto taskingId = flight.taskingId()) {
                // A one-sector flight carried by one of the day's taskings stands in for it.
                const auto replaced = std::find_if(taskingBlocks.begin(), taskingBlocks.end(),
                                                   [&](const PlannedBlock& b) { return b.id == *taskingId; });
                if (replaced != taskingBlocks.end()) {
                    block.id = replaced->id;
                    block.tasking = replaced->tasking;
                    taken.insert(replaced->id);
                }
            }
            lineBlocks.append(block);
        }
    }

    QList<PlannedBlock> out;
    for (const PlannedBlock& b : taskingBlocks)
        if (!taken.contains(b.id)) out.append(b);
    out.append(lineBlocks);
    const auto when = [](const PlannedBlock& b) {
        std::optional<QDateTime> at;
        if (b.lineFlight) at = b.lineFlight->departAt();
        if (!at && b.tasking) at = b.tasking->plannedAt();
        return std::pair(at ? at->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max(), b.sector);
    };
    std::stable_sort(out.begin(), out.end(), [&](const PlannedBlock& a, const PlannedBlock& b) { return when(a) < when(b); });
    return out;
}

QStringList PlannedLinks::legsOf(const RecordLookup& lookup, const Duty& duty, const PlannedBlock& block)
{
    QSet<QString> linked;
    if (block.tasking)
        for (const QString& id : block.tasking->legIds()) linked.insert(id);
    for (const QString& id : duty.record().strings(QStringLiteral("planlink.") + block.id)) linked.insert(id);
    for (const QString& id : duty.record().strings(QStringLiteral("planOut.") + block.id)) linked.remove(id);
    QStringList out;
    for (const Leg& leg : Lookups::legsOfDuty(lookup, duty.id()))
        if (linked.contains(leg.id())) out.append(leg.id());
    return out;
}
