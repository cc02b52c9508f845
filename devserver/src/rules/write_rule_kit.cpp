/*
 * Shared checks for write rules: some answer yes or no about the patch, the stored record or the
 * writer, others return a refusal text, where an empty string means no objection. The list
 * comparisons both go through kitEntriesOf, and dutyWorkRefusal hands over to dutyWorkRefusalFor.
 * Nothing here keeps state or changes a record, so a rule may combine the checks in any order.
 */
#include "rules/write_rule_kit.h"

#include "duty/duty_rules.h"
#include "forms/form_catalog.h"
#include "model/access.h"
#include "model/base.h"
#include "model/lookups.h"

namespace DevServer::WriteRuleKit {

namespace {

QSet<QString> kitEntriesOf(const SyncRecord* record, const QString& key)
{
    // No record counts as an empty list, so on a new record each posted entry is an added one. The
    // set drops order and duplicates: reordering a list is no change.
    const QStringList list = record ? record->strings(key) : QStringList();
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

QString quoted(const QString& text) { return u'"' + text + u'"'; }

QSet<QString> changedEntries(const SyncRecord* before, const SyncRecord& after, const QString& key)
{
    const QSet<QString> was = kitEntriesOf(before, key);
    const QSet<QString> now = kitEntriesOf(&after, key);
    // Entries lost and entries gained: going from {A, B} to {B, C} gives {A, C}.
    return (was - now) | (now - was);
}

QSet<QString> addedEntries(const SyncRecord* before, const SyncRecord& after, const QString& key)
{
    return kitEntriesOf(&after, key) - kitEntriesOf(before, key);
}

bool namesSomeoneElse(const WriteRequest& w, const QString& key)
{
    const FieldValue* value = w.patch.field(key);
    return value && value->v.is_string() && toQString(value->v.as_string()) != w.writerId;
}

bool sets(const WriteRequest& w, const QString& key)
{
    const FieldValue* value = w.patch.field(key);
    return value && !value->v.is_null();
}

bool onlyFields(const WriteRequest& w, const std::function<bool(const QString& key)>& pass)
{
    // Without this an empty patch would pass, as the loop finds nothing to reject.
    if (w.patch.fields().empty()) return false;
    for (const auto& entry : w.patch.fields())
        if (!pass(entry.key)) return false;
    return true;
}

bool storedLive(const WriteRequest& w) { return w.stored && !w.stored->isDeleted(); }

bool removes(const WriteRequest& w)
{
    const FieldValue* gone = w.patch.field(u"_deleted");
    return gone && gone->v == Json(true);
}

bool managesPeople(const WriteRequest& w) { return w.writer && w.writer->canManagePeople(); }

bool managesBases(const WriteRequest& w) { return BaseRules::canManage(w.writer); }

QString folderRefusal(const WriteRequest& w)
{
    const FieldValue* f = w.patch.field(u"folder");
    if (!f || !f->v.is_string()) return {};
    const QString folder = toQString(f->v.as_string());
    if (folder.contains(u'/') || folder.contains(u'\\') || folder.contains(QStringLiteral("..")))
        return QStringLiteral("a folder name may not hold \"/\", \"\\\" or \"..\"");
    return {};
}

WriteRule serverOnly(const QString& refusal)
{
    // The text must not be empty, since an empty answer lets the write through. It is captured by
    // value, so the rule may outlive the caller's string.
    return [refusal](const WriteRequest&) { return refusal; };
}

QString ownRecordRefusal(const WriteRequest& w, const QString& owner, const QString& what)
{
    const QString refused = "only the person themself may write their " + what;
    if (owner.isEmpty() || owner != w.writerId) return refused;
    // Stored is null for a new record. Both are checked so that posting one's own id takes nothing
    // over: with "u1" stored, "u2" posted by u2 matches in merged but is refused on stored.
    for (const SyncRecord* record : {w.stored, &w.merged})
        if (record)
            if (const std::optional<QString> user = record->str("userId"); user && *user != w.writerId) return refused;
    return {};
}

QString dutyWorkRefusal(const WriteRequest& w, const std::optional<Duty>& duty)
{
    return dutyWorkRefusalFor(w.writer, duty, w.lookup);
}

QString dutyWorkRefusalFor(const std::optional<Person>& writer, const std::optional<Duty>& duty, const RecordLookup& lookup)
{
    if (!writer) return QString::fromLatin1(dutyWorkText);
    if (!duty)
        return DutyRules::canWrite(*writer) ? QString()
                                            : QStringLiteral("only the crews and those who edit the roster may change duties and flights");
    return DutyRules::canChange(*writer, *duty, lookup) ? QString() : QString::fromLatin1(dutyWorkText);
}

std::optional<Duty> formDutyOf(const RecordLookup& lookup, const SyncRecord& form)
{
    if (auto duty = Lookups::duty(lookup, form.str("dutyId"))) return duty;
    // A leg that is found settles the answer, even when its duty is not found; the period's start
    // is tried only after both lookups fail.
    if (auto leg = Lookups::leg(lookup, form.str("legId"))) return Lookups::duty(lookup, leg->dutyId());
    const auto start = startDutyId(form.str("activityId"), form.str("startDate"), parseShift(form.str("shift").value_or(QString())));
    return start ? Lookups::duty(lookup, *start) : std::nullopt;
}

} // namespace DevServer::WriteRuleKit
