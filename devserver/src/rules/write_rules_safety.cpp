// Write rules of safety management: the safety office's reports, hazards, follow-up actions
// and pages, feedback, polls and votes.

#include "rules/write_rule_areas.h"
#include "rules/write_rule_kit.h"

#include "comms/sms.h"
#include "safety/feedback.h"
#include "safety/poll.h"
#include "safety/safety_pages.h"
#include "safety/safety_records.h"

namespace DevServer {

namespace SafetyWriteRulesDetail {

using namespace WriteRuleKit;

// Who reported, wrote or completed a record is the one who sent it; a fixed name never changes.
QString safetyOwnName(const WriteRequest& w, const char* key, bool fixed)
{
    const QString k = QString::fromLatin1(key);
    const FieldValue* f = w.patch.field(k);
    if (!f) return {};
    // On a live stored record that already has the name, the test is whether the merged value
    // still equals the stored one, not who is writing. With "reportedBy" stored as "u1", writer
    // "u2" may send "u1" again but is refused with "u2".
    if (fixed && storedLive(w) && w.stored->has(k))
        return w.stored->str(k) == w.merged.str(k) ? QString() : quoted(k) + QStringLiteral(" cannot change");
    // Null passes, so a name that is not fixed can be cleared by someone other than its bearer.
    if (!f->v.is_null() && w.merged.str(k) != w.writerId) return quoted(k) + QStringLiteral(" must name the signed-in user");
    return {};
}

// The returned rule keeps the two pointers, not copies of the text, so both must outlive it;
// string literals do. A null named leaves only the check of the writer's role.
WriteRule safetyOfficeRule(const char* what, const char* named, bool fixed)
{
    return [what, named, fixed](const WriteRequest& w) -> QString {
        if (!w.writer || !SmsRules::canManage(*w.writer)) return QStringLiteral("only the safety office may change ") + QString::fromLatin1(what);
        return named ? safetyOwnName(w, named, fixed) : QString();
    };
}

QString safetyPollRule(const WriteRequest& w)
{
    // Runs before the role is looked at, so people managers are refused the counts too.
    for (const auto& entry : w.patch.fields())
        if (entry.key == u"tally" || entry.key == u"voterCount" || entry.key == u"voters")
            return "only the server counts " + quoted(entry.key);
    return PollRules::canManage(w.writer) ? QString() : QStringLiteral("only people managers may change polls");
}

QString safetyPollVoteRule(const WriteRequest& w)
{
    // The vote's id carries the poll first and the voter second. The voter part is what
    // ownRecordRefusal compares as the owner, so the id itself fixes whose vote this is.
    const auto parts = PollVote::partsOf(w.merged.id);
    if (const QString refused = ownRecordRefusal(w, parts ? parts->second : QString(), QStringLiteral("votes"));
        !refused.isEmpty())
        return refused;
    if (PollVote(w.merged).pollId() != parts->first) return QStringLiteral("\"pollId\" must name the poll of the vote");
    // Only a patch with choices is held against the poll. Other changes to one's own vote need no
    // open poll.
    if (!w.patch.field(QStringLiteral("choices"))) return {};
    const std::optional<Poll> poll = PollLookups::poll(w.lookup, parts->first);
    // The state is taken at the request's time, so choices are refused outside the open period. A
    // poll that is not found gets the same answer as one the writer may not vote in.
    if (!poll || !w.writer || !poll->canVote(*w.writer, w.lookup) || poll->state(w.now) != PollState::open)
        return QStringLiteral("you may not vote in this poll");
    return {};
}

// Feedback: sent in one's own name; creators move it on and answer; its author changes it
// while it is still only sent.
QString safetyFeedbackRule(const WriteRequest& w)
{
    if (!w.writer) return QStringLiteral("you may not send feedback");
    if (!w.stored) {
        if (!FeedbackRules::canReport(*w.writer)) return QStringLiteral("you may not send feedback");
        return FeedbackReport(w.merged).authorId() == w.writerId ? QString()
                                                                  : QStringLiteral("\"authorId\" must name the signed-in user");
    }
    const bool creator = FeedbackRules::canAnswer(*w.writer);
    // Judged on the stored record, not the merged one, so a patch cannot earn the right to edit by
    // changing the status or the author it carries.
    const bool author = FeedbackRules::canEdit(*w.writer, FeedbackReport(*w.stored));
    // One refused field refuses the whole patch. A creator who is not the author and sends
    // "status" with a text field passes on the first and fails on the second.
    for (const auto& entry : w.patch.fields()) {
        if (entry.key == u"status" || entry.key == u"answer") {
            if (!creator) return "only creators may change " + quoted(entry.key);
        } else if (entry.key == u"authorId") {
            // Sending the stored author again is accepted, so a client may post the whole record.
            if (FeedbackReport(w.merged).authorId() != FeedbackReport(*w.stored).authorId())
                return QStringLiteral("the author of feedback cannot change");
        } else if (!author && !(creator && entry.key == u"_deleted")) {
            return QStringLiteral("only its author may change this feedback while it is still sent");
        }
    }
    return {};
}

} // namespace SafetyWriteRulesDetail

void addSafetyWriteRules(WriteRules& rules)
{
    using namespace SafetyWriteRulesDetail;
    rules.add(Occurrence::recordType, safetyOfficeRule("safety reports", "reportedBy", true));
    rules.add(Hazard::recordType, safetyOfficeRule("the hazard register", nullptr, false));
    // Not fixed, unlike the names of reports and pages: "doneBy" may be cleared with null and
    // later set by another member of the safety office, to their own id.
    rules.add(SmsAction::recordType, safetyOfficeRule("follow-up actions", "doneBy", false));
    rules.add(SmsEntry::recordType, safetyOfficeRule("the safety pages", "authorId", true));
    rules.add(FeedbackReport::recordType, safetyFeedbackRule);
    rules.add(Poll::recordType, safetyPollRule);
    rules.add(PollVote::recordType, safetyPollVoteRule);
}

} // namespace DevServer
