// Write rules of flights and places: recorded flights, shared positions, logbooks, flight
// procedures and landing sites.

#include "rules/write_rule_areas.h"
#include "rules/write_rule_kit.h"

#include "duty/tasking.h"
#include "flight/flight_log.h"
#include "flight/live_location.h"
#include "logbook/logbook_entries.h"
#include "model/fleet_rules.h"
#include "model/landing_site.h"
#include "model/procedures.h"

#include <QSet>

namespace DevServer {

namespace FlightWriteRulesDetail {

using namespace WriteRuleKit;

// A recorded flight: made in one's own name; changed afterwards by its recorder or a people
// manager (who also writes sample recordings for the crew).
QString flightFlightLogRule(const WriteRequest& w)
{
    if (FlightLogRules::canChangeAny(w.writer)) return {};
    if (w.stored && !FlightLogRules::canChange(w.writer, FlightLog(*w.stored)))
        return QStringLiteral("only its recorder or a people manager may change a recorded flight");
    if (namesSomeoneElse(w, QStringLiteral("recordedBy"))) return QStringLiteral("\"recordedBy\" must name the signed-in user");
    return {};
}

// A logbook is the person's (its "userId", stored and posted, and the person in its id).
QString flightLogbookRefusal(const WriteRequest& w, const std::optional<QString>& ownerById)
{
    QSet<QString> owners;
    if (ownerById) owners.insert(*ownerById);
    for (const SyncRecord* record : {w.stored, &w.merged})
        if (record)
            if (const std::optional<QString> owner = record->str("userId"); owner && !owner->isEmpty()) owners.insert(*owner);
    if (owners.isEmpty()) owners.insert(QString());
    for (const QString& owner : owners)
        if (!w.writer || !LogbookRules::canWrite(*w.writer, owner))
            return QStringLiteral("only the person themself or a people manager may write a logbook");
    return {};
}

QString flightLogOpeningRule(const WriteRequest& w)
{
    const QString prefix = LogOpening::idOf(QString());
    return flightLogbookRefusal(w, w.merged.id.startsWith(prefix) ? std::optional(w.merged.id.mid(prefix.size())) : std::nullopt);
}

// Landing sites are kept by people managers; the Category A choices per helicopter type are
// fleet data of the administrators, and the hospital mark is for those who task flights.
QString flightLandingSiteRule(const WriteRequest& w)
{
    if (w.patch.field(u"hospital") && !(w.writer && TaskingRules::canTask(*w.writer)))
        return QStringLiteral("only those who task flights may mark hospitals");
    if (w.patch.field(u"catA") && !FleetRules::canChooseCatA(w.writer))
        return QStringLiteral("only administrators may change the Category A choices");
    for (const auto& entry : w.patch.fields())
        if (entry.key != u"catA" && entry.key != u"hospital" && !LandingSiteRules::canManage(w.writer))
            return QStringLiteral("only people managers may change landing sites");
    return {};
}

} // namespace FlightWriteRulesDetail

void addFlightWriteRules(WriteRules& rules)
{
    using namespace FlightWriteRulesDetail;
    rules.add(FlightLog::recordType, flightFlightLogRule);
    rules.add(LiveLocation::recordType, [](const WriteRequest& w) {
        return ownRecordRefusal(w, LiveLocation(w.merged).userId(), QStringLiteral("position"));
    });
    rules.add(LogEntry::recordType, [](const WriteRequest& w) { return flightLogbookRefusal(w, LogEntry::ownerOf(w.merged.id)); });
    rules.add(LogOpening::recordType, flightLogOpeningRule);
    rules.add(QStringLiteral("procedure"), [](const WriteRequest& w) {
        return ProcedureRules::canEdit(w.writer) ? QString() : QStringLiteral("only people managers may change flight procedures");
    });
    rules.add(LandingSite::recordType, flightLandingSiteRule);
}

} // namespace DevServer
