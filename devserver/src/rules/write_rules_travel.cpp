// Write rules of travel: trips are the travel desk's, proposed by the traveller; places to
// stay are kept by those who manage travel.

#include "rules/write_rule_areas.h"
#include "rules/write_rule_kit.h"

#include "travel/stay.h"
#include "travel/travel.h"

#include <QSet>

namespace DevServer {

void addTravelWriteRules(WriteRules& rules)
{
    using namespace WriteRuleKit;
    // The checks go from the widest right to the narrowest: travel managers pass at once, then
    // those who manage bases for "painted" alone, and what remains is treated as a traveller's own
    // proposal.
    rules.add(Trip::recordType, [](const WriteRequest& w) -> QString {
        if (w.writer && PersonTravel::canManageTravel(*w.writer)) return {};
        // An empty patch does not count as painting, so it falls through to the owner checks.
        bool onlyPainted = !w.patch.fields().empty();
        for (const auto& entry : w.patch.fields())
            if (entry.key != u"painted") onlyPainted = false;
        if (onlyPainted && managesBases(w)) return {};
        const QString owner = w.stored ? Trip(*w.stored).userId() : Trip(w.merged).userId();
        // Both sides are compared: the stored owner stops a writer taking over another's trip, the
        // merged one stops them handing their own to someone else.
        if (owner != w.writerId || Trip(w.merged).userId() != w.writerId)
            return QStringLiteral("you may propose trips only for yourself");
        // A trip that is new or deleted has no answer to protect. A denied one stays open to its
        // traveller, who may send "status" as "proposed" to ask again.
        if (w.stored && !w.stored->isDeleted()) {
            const TripState was = Trip(*w.stored).state();
            if (was != TripState::proposed && was != TripState::denied)
                return QStringLiteral("the company has answered this trip: only those who manage travel may change it");
        }
        static const QSet<QString> company{"allowance", "costs", "bookings", "reviewNote", "reviewedBy", "reviewedAt", "createdBy", "painted"};
        for (const auto& entry : w.patch.fields()) {
            if (company.contains(entry.key)) return "only those who manage travel may change " + quoted(entry.key);
            if (entry.key == u"status" && entry.value.v != Json("proposed")) return QStringLiteral("only those who manage travel may answer a proposal");
        }
        // The loop sees only fields that were sent, so a new trip that leaves out "status" is
        // caught here.
        if (!w.stored && w.merged.str("status") != QStringLiteral("proposed"))
            return QStringLiteral("a trip of your own is sent as a proposal");
        return {};
    });
    rules.add(Hotel::recordType, [](const WriteRequest& w) -> QString {
        return w.writer && PersonTravel::canManageTravel(*w.writer) ? QString()
                                                                    : QStringLiteral("only those who manage travel may change places to stay");
    });
}

} // namespace DevServer
