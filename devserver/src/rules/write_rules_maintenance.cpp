// Write rules of maintenance: defects and the MEL, the daily release, expiries, parts, hours
// and places, equipment, checklists and power checks, fuel uplifts, tanks and readings.

#include "rules/write_rule_areas.h"
#include "rules/write_rule_kit.h"

#include "flight/fuel_tanks.h"
#include "flight/fuel_uplift.h"
#include "maintenance/daily_check.h"
#include "maintenance/gear.h"
#include "maintenance/maintenance_plan.h"
#include "maintenance/mel.h"
#include "maintenance/mx_rules.h"
#include "maintenance/power_check.h"
#include "model/checklists.h"
#include "model/lookups.h"

namespace DevServer {

namespace MaintenanceWriteRulesDetail {

using namespace WriteRuleKit;

// Reporting and closing need the right to report; the link to the MEL needs the right to assess.
QString mxDefectRule(const WriteRequest& w)
{
    if (!w.writer || !MelRules::canReport(*w.writer))
        return QStringLiteral("only technicians, technical crew and administrators may report defects");
    for (const auto& entry : w.patch.fields())
        if (entry.key == u"melItemId" || entry.key == u"inoperative" || entry.key == u"deferredOn" || entry.key == u"measure")
            if (!MelRules::canAssess(*w.writer))
                return QStringLiteral("only technicians and administrators may compare defects with the MEL");
    return {};
}

QString mxMelItemRule(const WriteRequest& w)
{
    return w.writer && MelRules::canAssess(*w.writer)
               ? QString()
               : QStringLiteral("only technicians and administrators may change the MEL");
}

// A release is signed as a whole by certifying staff in their own name, or withdrawn; a
// signed release is a snapshot that only a new signature changes.
QString mxReleaseRule(const WriteRequest& w)
{
    if (!w.writer || !MaintenanceRules::canConfirm(*w.writer)) return QStringLiteral("only technicians may sign or withdraw a release");
    if (removes(w) && w.patch.fields().size() == 1) return {};
    if (!w.patch.field(u"signedBy")) return QStringLiteral("a release changes only by a new signature or its withdrawal");
    if (w.merged.str(u"signedBy") != w.writerId) return QStringLiteral("\"signedBy\" must name the signed-in user");
    for (const char* key : {"helicopterId", "date", "time", "signedByName", "caCode", "defects", "_deleted"})
        if (!w.patch.field(QLatin1String(key))) return QStringLiteral("a release is signed as a whole: \"%1\" is missing").arg(QLatin1String(key));
    if (w.merged.isDeleted()) return QStringLiteral("a release is signed as a whole: \"_deleted\" is missing");
    const QString date = w.merged.str(u"date").value_or(QString());
    if (MxRelease::idFor(w.merged.str(u"helicopterId").value_or(QString()), date) != w.merged.id)
        return QStringLiteral("a release's \"helicopterId\" and \"date\" must match its id");
    if (const QString refused = MxRelease::signRefusal(*w.writer, date); !refused.isEmpty()) return refused;
    if (w.merged.str(u"caCode").value_or(QString()) != MxCa::codeOf(*w.writer))
        return QStringLiteral("\"caCode\" must be the signer's certifying staff code");
    return {};
}

QString mxDailyCheckRule(const WriteRequest& w)
{
    if (!w.writer || !MaintenanceRules::canConfirm(*w.writer))
        return QStringLiteral("only technicians may confirm daily checks");
    if (namesSomeoneElse(w, QStringLiteral("doneBy"))) return QStringLiteral("\"doneBy\" must name the signed-in user");
    return {};
}

// Expiries, programmed work, parts and airframe hours.
QString mxMaintenanceDataRule(const WriteRequest& w)
{
    return w.writer && MxRules::canEdit(*w.writer) ? QString()
                                                   : QStringLiteral("only technicians and the office may change maintenance data");
}

QString mxPlaceRule(const WriteRequest& w)
{
    return w.writer && MxRules::canConfigure(*w.writer) ? QString()
                                                        : QStringLiteral("only the office may change maintenance places");
}

QString mxGearRule(const WriteRequest& w)
{
    return w.writer && GearRules::canEdit(*w.writer) ? QString() : QStringLiteral("you may not edit equipment");
}

// A duty's run is its crew's, shared with whoever may change the duty; a helicopter's run is
// everybody's who opens its checklists.
QString mxChecklistRunKeeper(const WriteRequest& w)
{
    const QString key = w.merged.id.mid(ChecklistRun::idFor(QString()).size());
    const std::optional<Duty> duty = Lookups::duty(w.lookup, key);
    if (!duty && !key.startsWith(u"duty:")) return {};
    return dutyWorkRefusal(w, duty);
}

bool mxRecordsFuel(const WriteRequest& w) { return FuelRules::canRecordFuel(w.writer); }

} // namespace MaintenanceWriteRulesDetail

void addMaintenanceWriteRules(WriteRules& rules)
{
    using namespace MaintenanceWriteRulesDetail;
    rules.add(Defect::recordType, mxDefectRule);
    rules.add(MelItem::recordType, mxMelItemRule);
    rules.add(MxRelease::recordType, mxReleaseRule);
    rules.add(DailyCheck::recordType, mxDailyCheckRule);
    for (const QString& type : {MxItem::recordType, MxPart::recordType, MxHours::recordType}) rules.add(type, mxMaintenanceDataRule);
    rules.add(MxSite::recordType, mxPlaceRule);
    rules.add(GearType::recordType, mxGearRule);
    rules.add(GearItem::recordType, mxGearRule);
    // Checklists by the office; their shared runs tick in the writer's name; power checks.
    rules.add(Checklist::recordType, [](const WriteRequest& w) {
        return ChecklistRules::canEdit(w.writer) ? QString() : QStringLiteral("only the office may change checklists");
    });
    rules.add(ChecklistRun::recordType, [](const WriteRequest& w) -> QString {
        if (const QString refused = mxChecklistRunKeeper(w); !refused.isEmpty()) return refused;
        for (const auto& entry : w.patch.fields()) {
            const QString& key = entry.key;
            const Json& value = entry.value.v;
            if (key.startsWith(u"opt.")) {
                if (!value.is_bool()) return "\"" + key + "\" must be on or off";
            } else if (key.startsWith(u"t.")) {
                if (value.is_null()) continue;
                const auto tick = ChecklistTick::fromJson(value);
                if (!tick) return "\"" + key + "\" is not a tick";
                if (tick->by != w.writerId) return QStringLiteral("a tick must name the signed-in user");
            } else {
                return "a checklist run holds no \"" + key + "\"";
            }
        }
        return {};
    });
    rules.add(PowerCheck::recordType, [](const WriteRequest& w) -> QString {
        if (!w.writer) return QStringLiteral("only people may record power checks");
        // The office changes any check, also one that names nobody.
        if (PowerCheckRules::canEdit(*w.writer, QString())) return {};
        if (const FieldValue* by = w.patch.field(u"recordedBy"); by && !(by->v.is_string() && toQString(by->v.as_string()) == w.writerId))
            return QStringLiteral("\"recordedBy\" must name the signed-in user");
        // A check that names nobody is the office's to correct.
        if (!PowerCheckRules::canEdit(*w.writer, w.merged.str(u"recordedBy").value_or(QString())))
            return QStringLiteral("only who recorded a power check and the office may change it");
        return {};
    });
    // Fuel: uplifts by those who record fuel (the office corrects them), base tanks by those who
    // manage the bases, readings by either, each in the writer's own name.
    rules.add(FuelUplift::recordType, [](const WriteRequest& w) -> QString {
        if (!w.stored && !mxRecordsFuel(w)) return QStringLiteral("only technicians and fuel technicians record fuel uplifts");
        if (w.stored && !mxRecordsFuel(w) && !(w.writer && w.writer->isSecretary()))
            return QStringLiteral("only technicians, fuel technicians and the office change fuel uplifts");
        if (namesSomeoneElse(w, QStringLiteral("recordedBy"))) return QStringLiteral("\"recordedBy\" must name the signed-in user");
        return {};
    });
    rules.add(FuelTank::recordType, [](const WriteRequest& w) {
        return managesBases(w) ? QString() : QStringLiteral("only those who manage the bases may change fuel tanks");
    });
    rules.add(TankLog::recordType, [](const WriteRequest& w) -> QString {
        if (!FuelRules::canReadTanks(w.writer)) return QStringLiteral("only fuel staff and base managers record tank readings");
        if (const FieldValue* gone = w.patch.field(u"_deleted"); gone && gone->v == Json(true) && !managesBases(w))
            return QStringLiteral("only those who manage the bases may remove tank readings");
        if (namesSomeoneElse(w, QStringLiteral("recordedBy"))) return QStringLiteral("\"recordedBy\" must name the signed-in user");
        return {};
    });
}

} // namespace DevServer
