// Write rules of forms: a form is its duty's work, signatures are their signers', the alpine
// rescue report is the alpine rescuer's, the operation-centre report is sent by the server;
// the templates are the administrators'; documents and weather are the server's own.

#include "rules/write_rule_areas.h"
#include "rules/write_rule_kit.h"

#include "forms/defs/alpine_report_form.h"
#include "forms/document_rights.h"
#include "forms/duty_testing.h"
#include "forms/form_catalog.h"
#include "forms/form_context.h"
#include "forms/oc_report.h"
#include "model/form_record.h"
#include "model/lookups.h"
#include "model/meteo.h"

#include <QSet>

namespace DevServer {

namespace FormsWriteRulesDetail {

using namespace WriteRuleKit;

// The form is its duty's work, as stored and as posted (a form moved to another duty is both's).
QString formsDutyRefusal(const WriteRequest& w)
{
    QSet<QString> seen;
    bool any = false;
    for (const SyncRecord* form : {w.stored, &w.merged}) {
        if (!form) continue;
        const std::optional<Duty> duty = formDutyOf(w.lookup, *form);
        if (!duty || seen.contains(duty->id())) continue;
        seen.insert(duty->id());
        any = true;
        if (const QString refused = dutyWorkRefusal(w, duty); !refused.isEmpty()) return refused;
    }
    return any ? QString() : dutyWorkRefusal(w, std::nullopt);
}

// The Duty tab's test gesture signs for others only from a creator on a duty of sample people.
bool formsTestSignsFor(const WriteRequest& w)
{
    const std::optional<Duty> duty = formDutyOf(w.lookup, w.merged);
    return w.writer && duty && DutyTesting::mayRun(w.lookup, *w.writer, *duty);
}

// The alpine rescue report's text and patients are the alpine rescuer's to write.
bool formsAlpineReportOthersMayNot(const WriteRequest& w, const QString& key)
{
    static const QString prefix = QStringLiteral("form:alpine_report:");
    if (!w.merged.id.startsWith(prefix) || (key != u"f.report" && key != u"f.patients")) return false;
    return !w.writer || !AlpineReportRules::canFill(*w.writer, Lookups::duty(w.lookup, w.merged.id.mid(prefix.size())));
}

// A signature is set or cleared by its signer, or by whoever signs on the signer's behalf.
QString formsSignatureRefusal(const WriteRequest& w, const QString& key, const Json& value)
{
    const auto signs = [&](const std::optional<SignatureMark>& mark) {
        return !mark || mark->userId == w.writerId || mark->onBehalfBy == w.writerId;
    };
    const std::optional<SignatureMark> before =
        w.stored && w.stored->field(key) ? SignatureMark::fromJson(w.stored->field(key)->v) : std::nullopt;
    const std::optional<SignatureMark> after = SignatureMark::fromJson(value);
    if (after && isTestMark(value) && !(after->onBehalfBy == w.writerId && formsTestSignsFor(w)))
        return "only a creator may sign " + quoted(key) + " for testing, and only on a duty of sample people";
    if (!signs(before) || !signs(after)) return "you may not sign or unsign " + quoted(key) + " for another person";
    return {};
}

QString formsFormRule(const WriteRequest& w)
{
    // Documents tab: a form made by hand is marked a draft, and only the office makes one.
    if (const FieldValue* draft = w.patch.field(u"draft"); draft && draft->v == Json(true) && !DocumentRights::isOffice(w.writer))
        return QStringLiteral("only the office may make a document by hand");
    bool dutyChecked = false;
    for (const auto& entry : w.patch.fields()) {
        if (entry.key.startsWith(u"sig.")) {
            if (const QString refused = formsSignatureRefusal(w, entry.key, entry.value.v); !refused.isEmpty()) return refused;
            continue;
        }
        if (!dutyChecked) {
            if (const QString refused = formsDutyRefusal(w); !refused.isEmpty()) return refused;
            dutyChecked = true;
        }
        if (formsAlpineReportOthersMayNot(w, entry.key))
            return QStringLiteral("only the alpine rescuer of the duty may write the alpine rescue report");
    }
    // The operation-centre report: sent by the server; who confirmed is the signed-in user.
    for (const QString& key : {OcReport::sentAtKey, OcReport::sentForKey, OcReport::sentToKey, OcReport::errorKey})
        if (w.patch.field(key)) return "only the server sends the operation-centre report and writes " + quoted(key);
    if (namesSomeoneElse(w, OcReport::confirmedByKey)) return QStringLiteral("\"oc.confirmedBy\" must name the signed-in user");
    for (const auto& entry : w.patch.fields())
        if (OcReportRules::isConfirmationField(entry.key) && !OcReportRules::canConfirm(w.writer, OcReport(w.lookup, FormRecord(w.merged))))
            return QStringLiteral("only the commander of the duty may confirm the operation-centre report");
    return {};
}

} // namespace FormsWriteRulesDetail

void addFormWriteRules(WriteRules& rules)
{
    using namespace FormsWriteRulesDetail;
    rules.add(FormRecord::recordType, formsFormRule);
    // A form type's overrides rename and hide its fields for the whole company.
    rules.add(QStringLiteral("formTemplate"), [](const WriteRequest& w) {
        return w.writer && w.writer->isAdmin() ? QString() : QStringLiteral("only administrators may change the forms' templates");
    });
    // The documents' PDF records and the duties' weather come from the server (regeneration,
    // weather fetch); a device asks for them by request.
    rules.add(QStringLiteral("document"), serverOnly(QStringLiteral("only the server writes document records")));
    rules.add(Meteo::recordType, serverOnly(QStringLiteral("only the server writes weather records")));
}

} // namespace DevServer
