// Write rules of the fleet and the bases: helicopters, helicopter types, other aircraft and
// simulators are the administrators'; bases are kept by those who manage them.

#include "rules/write_rule_areas.h"
#include "rules/write_rule_kit.h"

#include "model/base.h"
#include "model/fleet_rules.h"
#include "model/hangar.h"
#include "model/helicopter.h"

#include <QSet>

namespace DevServer {

namespace FleetWriteRulesDetail {

using namespace WriteRuleKit;

// Administrators change the fleet; the creator alone the field given (the kits fitted, the
// valid combinations of optional equipment).
WriteRule fleetAdminRule(const char* creatorField)
{
    return [field = QString::fromLatin1(creatorField)](const WriteRequest& w) -> QString {
        if (!FleetRules::canChange(w.writer)) return QStringLiteral("only administrators may change the fleet");
        if (field.isEmpty() || FleetRules::canChangeCreatorFields(w.writer)) return {};
        if (w.patch.field(field)) return "only the creator may change " + quoted(field);
        return {};
    };
}

// The flight-plan preset of a helicopter ("fpl." fields) is also kept by people managers.
QString fleetHelicopterRule(const WriteRequest& w)
{
    static const WriteRule admins = fleetAdminRule("kits");
    if (storedLive(w) && FleetRules::canEditFplPreset(w.writer) && onlyFields(w, [](const QString& key) { return FleetRules::isFplPresetField(key); }))
        return {};
    return admins(w);
}

bool fleetWebAddress(const Json& v)
{
    if (!v.is_string()) return false;
    const QString t = toQString(v.as_string());
    return t.startsWith(QStringLiteral("https://")) || t.startsWith(QStringLiteral("http://"));
}

// A base is set up by those who manage the bases and removed by administrators; addresses the
// program opens or the server fetches are web addresses.
QString fleetBaseRule(const WriteRequest& w)
{
    if (const QString refused = folderRefusal(w); !refused.isEmpty()) return refused;
    if (const FieldValue* url = w.patch.field(u"buildingUrl"); url && !url->v.is_null() && !fleetWebAddress(url->v))
        return QStringLiteral("the building address must be a web address");
    if (const FieldValue* urls = w.patch.field(u"sigwxUrls"); urls && urls->v.is_array())
        for (const Json& u : urls->v.as_array())
            if (!fleetWebAddress(u)) return QStringLiteral("weather chart addresses must be web addresses");
    if (removes(w) && !FleetRules::canChange(w.writer)) return QStringLiteral("only administrators may remove a base");
    if (!managesBases(w)) {
        for (const auto& entry : w.patch.fields())
            if (entry.key != u"_deleted") return "only those who manage the bases may change " + quoted(entry.key);
    }
    return {};
}

} // namespace FleetWriteRulesDetail

void addFleetWriteRules(WriteRules& rules)
{
    using namespace FleetWriteRulesDetail;
    rules.add(Helicopter::recordType, fleetHelicopterRule);
    rules.add(HeliType::recordType, fleetAdminRule("validCombos"));
    rules.add(Aircraft::recordType, fleetAdminRule(""));
    rules.add(Simulator::recordType, fleetAdminRule(""));
    rules.add(Base::recordType, fleetBaseRule);
}

} // namespace DevServer
