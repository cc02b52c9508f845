/*
 * Keeps one rule per record type in a hash and answers whether a posted record may be stored. The
 * area functions fill the table once, on the first call of standard. A post given as a patch is
 * first merged over the stored record, then goes to the other refusal, which picks the rule by the
 * merged record's type.
 */
#include "rules/write_rules.h"

#include "rules/write_rule_areas.h"

#include <stdexcept>

namespace DevServer {

const WriteRules& WriteRules::standard()
{
    static const WriteRules rules = [] {
        WriteRules r;
        addPeopleWriteRules(r);
        addRosterWriteRules(r);
        addDutyWriteRules(r);
        addFormWriteRules(r);
        addFlightWriteRules(r);
        addCommsWriteRules(r);
        addSafetyWriteRules(r);
        addMedicalWriteRules(r);
        addMaintenanceWriteRules(r);
        addFleetWriteRules(r);
        addLineWriteRules(r);
        addTravelWriteRules(r);
        addPersonnelWriteRules(r);
        return r;
    }();
    return rules;
}

void WriteRules::add(const QString& type, WriteRule rule)
{
    // Checked before the insert, because QHash::insert would silently replace the earlier rule.
    if (rows_.contains(type)) throw std::logic_error("a second write rule for the record type \"" + type.toStdString() + "\"");
    rows_.insert(type, std::move(rule));
}

QString WriteRules::refusal(const WriteRequest& request) const
{
    const auto row = rows_.constFind(request.merged.type);
    if (row == rows_.constEnd()) return "the server takes no records of type \"" + request.merged.type + "\"";
    // A removed record keeps its rule: writing it again, or bringing it back, is judged as a
    // change of the record it was, never as a new one.
    if (request.stored && request.stored->isDeleted()) {
        // The mark is taken off a copy, so the stored record stays as it is and storedLive holds
        // inside the rule. The copy lives only for this call: a rule must not keep the pointer.
        SyncRecord was = *request.stored;
        was.removeField(QStringLiteral("_deleted"));
        return (*row)({&was, request.patch, request.merged, request.writerId, request.writer, request.lookup, request.now});
    }
    return (*row)(request);
}

QString WriteRules::refusal(const SyncRecord& patch, const SyncRecord* stored, const QString& writerId,
                            const std::optional<Person>& writer, const RecordLookup& lookup, const QDateTime& now) const
{
    SyncRecord merged = stored ? *stored : SyncRecord(patch.id, patch.type);
    merged.mergeFrom(patch);
    return refusal({stored, patch, merged, writerId, writer, lookup, now});
}

} // namespace DevServer
