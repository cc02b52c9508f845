// Write rules of patient data: medical sheets and patient summaries.

#include "rules/write_rule_areas.h"
#include "rules/write_rule_kit.h"

#include "flight/medical_sheet.h"
#include "medical/medical_rules.h"
#include "model/lookups.h"

namespace DevServer {

namespace MedicalWriteRulesDetail {

using namespace WriteRuleKit;

QString medicalSheetAccessRefusal(const WriteRequest& w)
{
    for (const SyncRecord* record : {w.stored, &w.merged})
        if (record && !MedicalRules::canAccess(w.writer, record->str("dutyId"), w.lookup,
                                               (w.stored ? w.stored : record)->str("createdAt"), w.now))
            return QStringLiteral("only the medical crew of the duty and the office may write this medical sheet");
    return {};
}

// A patient summary is written by the crew of its duty (the mission tab and the medical sheet
// keep it) and by the office.
QString medicalSummaryWriteRule(const WriteRequest& w)
{
    if (!w.writer) return QStringLiteral("only the crew of the duty and the office may write this patient");
    if (w.writer->canManagePeople() || w.writer->isSecretary()) return {};
    for (const SyncRecord* record : {w.stored, &w.merged}) {
        if (!record) continue;
        const std::optional<Duty> duty = Lookups::duty(w.lookup, record->str("dutyId"));
        if (!duty || duty->isDeleted() || !duty->roleOf(w.writerId))
            return QStringLiteral("only the crew of the duty and the office may write this patient");
    }
    return {};
}

// A signed sheet is read-only but for the people managers: its content, its signature and its
// removal. A value sent again as stored (a retried write) changes nothing.
bool changesSignedSheet(const WriteRequest& w)
{
    if (!w.stored || w.stored->isDeleted() || !w.stored->field(u"signedAt")) return false;
    for (const auto& f : w.patch.fields()) {
        if (f.key == QLatin1String("createdAt") || f.key == QLatin1String("signedAt")) continue;
        const FieldValue* before = w.stored->field(f.key);
        if (before ? before->v != f.value.v : !f.value.v.is_null()) return true;
    }
    return false;
}

// The server stamps creation and signing; who signed is the signed-in user.
QString medicalSheetWriteRule(const WriteRequest& w)
{
    if (const QString refused = medicalSheetAccessRefusal(w); !refused.isEmpty()) return refused;
    if (namesSomeoneElse(w, QStringLiteral("signedBy"))) return QStringLiteral("\"signedBy\" must name the signed-in user");
    if (sets(w, QStringLiteral("signedAt")) && !w.patch.field(u"signedBy"))
        return QStringLiteral("a medical sheet is signed by naming its signer");
    if (sets(w, QStringLiteral("signedBy")) && !MedicalRules::canSign(w.writer))
        return QStringLiteral("a secretary does not sign medical sheets");
    if (changesSignedSheet(w) && !MedicalRules::canChangeSigned(w.writer))
        return QStringLiteral("a signed medical sheet is changed only by the people managers");
    return {};
}

} // namespace MedicalWriteRulesDetail

void addMedicalWriteRules(WriteRules& rules)
{
    using namespace MedicalWriteRulesDetail;
    rules.add(MedicalRules::sheetRecordType, medicalSheetWriteRule);
    rules.add(MedicalSummary::recordType, medicalSummaryWriteRule);
}

} // namespace DevServer
