#include "read_filters.h"

#include "medical/medical_rules.h"
#include "personnel/paycheck.h"
#include "personnel/private_details.h"
#include "safety/poll.h"

namespace DevServer {

const ReadFilters& ReadFilters::standard()
{
    static const ReadFilters filters = [] {
        ReadFilters f;
        // A vote reaches its voter; others only when the poll shows its voters (or to people
        // managers, who may see them); the counts travel in the poll itself.
        f.add(PollVote::recordType, [](const ReadRequest& r) {
            const auto parts = PollVote::partsOf(r.record.id);
            if (parts && parts->second == r.readerId) return true;
            if (r.reader && r.reader->canManagePeople()) return true;
            const std::optional<Poll> poll = PollLookups::poll(r.lookup, parts ? std::optional(parts->first) : std::nullopt);
            return poll && poll->showVoters();
        });
        // Patient data reach only those who may open the sheet.
        f.add(MedicalRules::sheetRecordType, [](const ReadRequest& r) {
            return MedicalRules::canAccess(r.reader, r.record.str("dutyId"), r.lookup, r.record.str("createdAt"), r.now);
        });
        // Private details of a person reach the person and the people office only.
        f.addFieldMask(Person::recordType, [](const ReadRequest& r) {
            QStringList hidden;
            if (Person(r.record).personalVisibleTo(r.reader)) return hidden;
            for (const auto& entry : r.record.fields())
                if (PrivateDetails::isPrivateKey(entry.key.text())) hidden << entry.key;
            return hidden;
        });
        // Personnel: a month's pay reaches its owner and the reviewers only, and so does a
        // person's own change of the pay rates.
        f.add(Paycheck::recordType, [](const ReadRequest& r) {
            const Paycheck p(r.record);
            if (PaycheckRules::isReviewer(r.reader)) return true;
            return p.userId() == r.readerId && r.record.id == Paycheck::idFor(r.readerId, p.month());
        });
        f.addFieldMask(Person::recordType, [before = f.masks_.value(Person::recordType)](const ReadRequest& r) {
            QStringList hidden = before ? before(r) : QStringList();
            if (r.record.id != r.readerId && !PaycheckRules::isReviewer(r.reader) && r.record.field(u"payRates"))
                hidden << QStringLiteral("payRates");
            return hidden;
        });
        return f;
    }();
    return filters;
}

void ReadFilters::add(const QString& type, ReadFilter filter) { rows_.insert(type, std::move(filter)); }

void ReadFilters::addFieldMask(const QString& type, FieldMask mask) { masks_.insert(type, std::move(mask)); }

QStringList ReadFilters::hiddenFields(const ReadRequest& request) const
{
    const auto row = masks_.constFind(request.record.type);
    return row == masks_.constEnd() ? QStringList() : (*row)(request);
}

bool ReadFilters::visible(const ReadRequest& request) const
{
    const auto row = rows_.constFind(request.record.type);
    return row == rows_.constEnd() || (*row)(request);
}

} // namespace DevServer
