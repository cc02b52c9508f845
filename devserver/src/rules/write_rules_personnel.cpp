// Write rules of personnel: paychecks follow their review, service types are the pay
// reviewers', authority requests are filled by those entitled and sent by the server, notices
// to crew are their editors' (each reader confirms their own reading), and so are reading
// confirmations their readers'.

#include "rules/write_rule_areas.h"
#include "rules/write_rule_kit.h"

#include "personnel/authority.h"
#include "personnel/paycheck.h"
#include "planning/ntc.h"
#include "skills/reading.h"

namespace DevServer {

namespace PersonnelWriteRulesDetail {

using namespace WriteRuleKit;

// "reading:<person id>:<date>:<excerpt id>"
QString personnelReadingRule(const WriteRequest& w)
{
    // An id "reading:p7:<date>:e3" splits into four parts, and parts[1], "p7", is the owner. A
    // colon inside a person id would cut the owner short.
    const QStringList parts = w.merged.id.split(u':');
    // The size is tested before parts[1] is read, since the id "reading" alone gives a single
    // part. An id of another shape hands on an empty owner.
    return ownRecordRefusal(w, parts.size() >= 2 && parts.front() == u"reading" ? parts[1] : QString(),
                            QStringLiteral("reading confirmations"));
}

} // namespace PersonnelWriteRulesDetail

void addPersonnelWriteRules(WriteRules& rules)
{
    using namespace PersonnelWriteRulesDetail;
    // The return type is spelled out because the branches return string literals, concatenations
    // and {}, from which a lambda cannot deduce one type.
    rules.add(Paycheck::recordType, [](const WriteRequest& w) -> QString {
        if (!w.writer) return QStringLiteral("only people may write paychecks");
        const Paycheck merged(w.merged);
        const QString owner = merged.userId();
        // The id is rebuilt from the merged owner and month, so a patch that changes either on a
        // stored paycheck no longer matches. That is why the loop below can skip both keys.
        if (w.merged.id != Paycheck::idFor(owner, merged.month()))
            return QStringLiteral("a paycheck's \"userId\" and \"month\" must match its id");
        const bool reviewer = PaycheckRules::isReviewer(w.writer);
        if (owner != w.writerId && !reviewer) return QStringLiteral("you may not write another person's paycheck");
        // The status before this write, with a new paycheck counting as a draft. One patch may
        // thus fill in days and send the paycheck: the days are judged against draft, the move as
        // draft to sent, and the signature against the merged status, whatever order the fields
        // come in.
        const PaycheckStatus from = w.stored ? Paycheck(*w.stored).status() : PaycheckStatus::draft;
        for (const auto& entry : w.patch.fields()) {
            const QString& key = entry.key;
            if (key == u"userId" || key == u"month") continue;
            if (PaycheckRules::isServerField(key)) return "only the server writes " + quoted(key);
            if (key == u"status") {
                const QString text = merged.record().str("status").value_or(QString());
                // A name is valid if parsing it and writing it back gives the same text; an
                // unknown word comes back as something else and is refused. Null skips this test
                // but still has to pass canChangeStatus. The "::" is needed because the local
                // variable key hides the function.
                if (!entry.value.v.is_null() && ::key(parsePaycheckStatus(text)) != text)
                    return "no paycheck status is called " + quoted(text);
                if (!PaycheckRules::canChangeStatus(w.writer, owner, from, merged.status()))
                    return QStringLiteral("you may not move this paycheck from ") + quoted(label(from)) + " to " +
                           quoted(label(merged.status()));
            } else if (key == u"sentSignature") {
                if (owner != w.writerId || merged.status() != PaycheckStatus::sent)
                    return QStringLiteral("only the owner signs a paycheck, when sending it");
            } else if (key == u"reviewNote") {
                if (!reviewer) return QStringLiteral("only reviewers write the review note");
            } else if (key == u"extraCosts" || key.startsWith(u"d.") || key.startsWith(u"rate.") ||
                       key.startsWith(u"dia.") || key.startsWith(u"tng.")) {
                if (!PaycheckRules::canEditDays(w.writer, owner, from))
                    return QStringLiteral("you may not change the days of this paycheck now");
            } else {
                // The list of keys is closed: a new paycheck field is refused until it gets a
                // branch above. A patch with "_deleted" is refused as well.
                return "a paycheck holds no " + quoted(key);
            }
        }
        return {};
    });
    // Authority requests: templates are the office's; a request is filled by those who may
    // fill it, confirmed only in the writer's own name, and sent by the server alone.
    rules.add(AuthorityTemplate::recordType, [](const WriteRequest& w) {
        return AuthorityRules::canManage(w.writer) ? QString() : QStringLiteral("only the office may change authority templates");
    });
    rules.add(AuthorityDoc::recordType, [](const WriteRequest& w) -> QString {
        const bool office = AuthorityRules::canManage(w.writer);
        // Who may fill it is decided on the request as stored, so a post cannot move it to its writer.
        const AuthorityDoc doc(w.stored ? *w.stored : w.merged);
        // Kept apart from office: the fields "confirmed", "v." and "a." ask for this alone, so
        // managing requests does not by itself open them here.
        const bool filler = AuthorityRules::canFill(w.writer, doc, w.lookup);
        for (const auto& entry : w.patch.fields()) {
            const QString& key = entry.key;
            // Comes before the branches that consult office, so the office is refused these too.
            if (key == u"sentAt" || key == u"sentBy" || key == u"sentTo") return "only the server writes " + quoted(key);
            if (key == u"status" || key == u"received" || key == u"_deleted") {
                // A new request starts as a draft, whoever makes it.
                const bool newDraft = key == u"status" && !w.stored && filler && w.merged.str(u"status") == u"draft";
                // A filler posting a new request with status "draft" passes; the same filler
                // sending "draft" for a stored request is refused, because w.stored is then set.
                if (!office && !newDraft) return "only the office may change " + quoted(key);
            } else if (key == u"templateId" || key == u"subjectId" || key == u"trainingId" || key == u"createdAt") {
                // A filler may name these while creating the request. Afterwards they are fixed
                // for everyone but the office, and even sending the stored value again is refused.
                if (!office && (w.stored || !filler)) return "only the office may change " + quoted(key);
            } else if (key == u"confirmed") {
                if (!filler) return QStringLiteral("you may not fill in this request");
                const auto confirmation = AuthorityDoc(w.merged).confirmed();
                // Null withdraws a confirmation and needs no name. Another value must read as a
                // confirmation, so a malformed one is refused with the same message as one naming
                // somebody else.
                if (!entry.value.v.is_null() && (!confirmation || confirmation->userId != w.writerId))
                    return QStringLiteral("a confirmation must name the signed-in user");
            } else if (key.startsWith(u"v.") || key.startsWith(u"a.")) {
                if (!filler) return QStringLiteral("you may not fill in this request");
            } else {
                return "a request holds no " + quoted(key);
            }
        }
        return {};
    });
    rules.add(ServiceType::recordType, [](const WriteRequest& w) -> QString {
        return PaycheckRules::isReviewer(w.writer) ? QString() : QStringLiteral("only pay reviewers may change service types");
    });
    rules.add(QStringLiteral("notice"), [](const WriteRequest& w) -> QString {
        if (w.writer && NtcRules::isEditor(*w.writer)) return {};
        // Checked before the fields, so readers cannot mark a notice that was removed, or create
        // one by posting a reading mark under a new id.
        if (!w.stored || w.stored->isDeleted()) return QStringLiteral("only notice editors may publish notices");
        for (const auto& entry : w.patch.fields())
            if (entry.key != Notice::readKey(w.writerId)) return QStringLiteral("you may only confirm that you read a notice");
        return {};
    });
    rules.add(ReadingConfirm::recordType, personnelReadingRule);
}

} // namespace DevServer
