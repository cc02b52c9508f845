#pragma once

// Planned blocks of a duty: every flight planned for its helicopter and day (an expected
// tasking, each sector of a line flight) and the legs linked to it. Here as far as the OFP
// breaks read them: the operation-centre mission block and the blocks' texts come with the
// rest of the planned links.

#include "line/booking.h"
#include "model/duty.h"
#include "duty/tasking.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class RecordLookup;

struct PlannedBlock {
    // The tasking's id; for a line flight its id, with "#" and the sector when it has several.
    QString id;
    std::optional<Tasking> tasking;
    std::optional<LineFlight> lineFlight;
    // The sector of a line flight, from 0, and how many it has.
    int sector = 0;
    int sectors = 1;
};

namespace PlannedLinks {

// The duty's tasking blocks that no line block replaced, then the line blocks, by time and sector.
QList<PlannedBlock> blocks(const RecordLookup& lookup, const Duty& duty);
// The ids of the duty's legs linked to the block (its tasking's legs and "planlink." + id, less
// "planOut." + id), in the duty's leg order.
QStringList legsOf(const RecordLookup& lookup, const Duty& duty, const PlannedBlock& block);

} // namespace PlannedLinks
