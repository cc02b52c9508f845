/*
 * Works out after which legs of a duty the OFP must be split, afresh from the stored records on
 * each call. after() gathers the break legs from planned line flights and from the missions linked
 * in the duty's own fields, due() drops those already marked, and endsSection() tests one leg.
 * None of them writes a record or sets the mark.
 */
#include "operations/ofp_breaks.h"

#include "comms/comms.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "line/planned_links.h"

#include <QSet>

namespace {

// The last leg in the duty's leg order whose id is in the set.
std::optional<Leg> lastOf(const QList<Leg>& legs, const QSet<QString>& ids)
{
    for (auto it = legs.crbegin(); it != legs.crend(); ++it)
        if (ids.contains(it->id())) return *it;
    return std::nullopt;
}

} // namespace

namespace OfpBreaks {

QList<Leg> after(const RecordLookup& lookup, const Duty& duty)
{
    const QList<Leg> legs = Lookups::legsOfDuty(lookup, duty.id());
    QList<Leg> out;
    for (const PlannedBlock& block : PlannedLinks::blocks(lookup, duty)) {
        // Sectors count from 0: with 3 sectors only the block with sector 2 passes (2 + 1 == 3).
        if (!block.lineFlight || block.sector + 1 != block.sectors) continue;
        const QStringList linked = PlannedLinks::legsOf(lookup, duty, block);
        const auto last = lastOf(legs, QSet<QString>(linked.begin(), linked.end()));
        // While the landing is empty the line flight is not finished, so it gives no break yet.
        if (last && !last->landing().trimmed().isEmpty()) out.append(*last);
    }
    for (const auto& entry : duty.record().fields()) {
        if (!entry.key.startsWith(u"planlink.")) continue;
        // The prefix has 9 characters, so mid(9) leaves the chat message id.
        const auto message = CommsLookups::chatMessage(lookup, entry.key.mid(9));
        if (!message || message->isDeleted() || !message->mission() || !message->closedAt()) continue;
        const auto* list = entry.value.v.if_array();
        if (!list) continue;
        QSet<QString> ids;
        for (const Json& item : *list)
            if (const auto id = jsonText(item)) ids.insert(*id);
        if (const auto last = lastOf(legs, ids)) out.append(*last);
    }
    return out;
}

QList<Leg> due(const RecordLookup& lookup, const Duty& duty)
{
    QList<Leg> out;
    for (const Leg& leg : after(lookup, duty))
        if (!duty.record().flag(QStringLiteral("autoBreak.") + leg.id())) out.append(leg);
    return out;
}

bool endsSection(const RecordLookup& lookup, const Duty& duty, const Leg& leg)
{
    // Breaks already marked done count here too, unlike in due().
    const QList<Leg> legs = after(lookup, duty);
    return std::any_of(legs.begin(), legs.end(), [&](const Leg& l) { return l.id() == leg.id(); });
}

} // namespace OfpBreaks
