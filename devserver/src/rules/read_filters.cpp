#include "rules/read_filters.h"

#include "comms/comms.h"
#include "comms/comms_rules.h"
#include "flight/medical_sheet.h"
#include "logbook/logbook_entries.h"
#include "medical/medical_rules.h"
#include "personnel/paycheck.h"
#include "personnel/private_details.h"
#include "safety/poll.h"

#include <QSet>

#include <iterator>
#include <stdexcept>

namespace DevServer {

namespace ReadFiltersDetail {

// A holding of a skill, "skill." and its id (not the access details "skillAccess.").
bool isSkillKey(QStringView key) { return key.startsWith(u"skill."); }

// A logbook's records reach the people who may see the logbook of every person they name:
// the person in the id and the one in "userId".
bool readsLogbook(const ReadRequest& r, const std::optional<QString>& ownerById)
{
    if (!r.reader) return false;
    QSet<QString> owners;
    if (ownerById) owners.insert(*ownerById);
    if (const std::optional<QString> user = r.record.str("userId"); user && !user->isEmpty()) owners.insert(*user);
    if (owners.isEmpty()) return LogbookRules::canSeeAll(*r.reader);
    for (const QString& owner : owners)
        if (!LogbookRules::canSee(*r.reader, owner)) return false;
    return true;
}

// What the logbook rule reads of a log entry's id: the owner with the text around it, or
// nothing for an id that names none, so that ids with one owner give one part.
std::string_view logEntryOwnerPart(std::string_view id)
{
    constexpr std::string_view prefix = "logEntry:";
    if (!id.starts_with(prefix)) return {};
    const std::size_t colon = id.find(':', prefix.size());
    if (colon == std::string_view::npos || colon == prefix.size()) return {};
    return id.substr(0, colon + 1);
}

// A person's private details, and the files of their skills (medical certificates, licences),
// reach the person and the people office; the pay rates the person and the pay reviewers.
ReadDecision readPerson(const ReadRequest& r)
{
    QStringList hidden;
    std::vector<std::pair<QString, Json>> replaced;
    if (!Person(r.record).personalVisibleTo(r.reader)) {
        for (const auto& entry : r.record.fields()) {
            const QString& key = entry.key.text();
            if (PrivateDetails::isPrivateKey(key)) {
                hidden << entry.key;
            } else if (isSkillKey(key)) {
                // The others see the skill and its dates.
                const JsonObject* skill = entry.value.v.if_object();
                if (!skill || !skill->contains("files")) continue;
                JsonObject without = *skill;
                without.erase("files");
                replaced.emplace_back(key, std::move(without));
            }
        }
    }
    if (r.record.id != r.readerId && !PaycheckRules::isReviewer(r.reader) && r.record.field(u"payRates"))
        hidden << QStringLiteral("payRates");
    return hidden.isEmpty() && replaced.empty() ? ReadDecision::whole() : ReadDecision::without(hidden, std::move(replaced));
}

// What the person's rule reads besides "payRates": the private details and the skills.
bool personReadKey(QStringView key) { return PrivateDetails::isPrivateKey(key) || isSkillKey(key); }

bool seesEveryLogbook(const std::optional<Person>& reader) { return reader && LogbookRules::canSeeAll(*reader); }

// Whoever sees everybody's private details and pay rates.
bool seesEveryPerson(const std::optional<Person>& reader)
{
    return reader && reader->seesAllPersonal() && PaycheckRules::isReviewer(reader);
}

} // namespace ReadFiltersDetail

const ReadFilters& ReadFilters::standard()
{
    static const ReadFilters filters = [] {
        using namespace ReadFiltersDetail;
        ReadFilters f;
        // A direct chat's messages reach its two people (and the people managers who follow an
        // operation centre's chats); the operation centre's missions, patient data, those of
        // their base; other chats are everybody's.
        f.addAudience(ChatMessage::recordType,
                      {.keys = {QStringLiteral("chatId"), QStringLiteral("kind"), QStringLiteral("mission"),
                                QStringLiteral("from"), QStringLiteral("recipients"), QStringLiteral("takenBy"),
                                QStringLiteral("dutyId"), QStringLiteral("at")}},
                      [](const ReadRequest& r) {
                          const ChatMessage message(r.record);
                          if (!r.reader || !CommsRules::receivesChat(message.chatId(), *r.reader, r.lookup)) return false;
                          return message.kind() != ChatKind::mission || MedicalRules::receivesMission(r.reader, r.record, r.lookup, r.now);
                      });
        f.addAudience(MedicalSummary::recordType, {.keys = {QStringLiteral("dutyId")}}, [](const ReadRequest& r) {
            return MedicalRules::receivesSummary(r.reader, r.record.str("dutyId"), r.lookup, r.now);
        });
        // A poll reaches its audience, the names of its voters only people managers and, once
        // the poll shows them, its audience; a vote its voter, people managers, and the poll's
        // audience once the poll shows its voters (the counts travel in the poll itself).
        f.add(Poll::recordType, Withholds::records,
              {.keys = {QStringLiteral("visibleTo"), QStringLiteral("votableBy"), QStringLiteral("showVoters"),
                        QStringLiteral("voters")}},
              [](const ReadRequest& r) {
                  const Poll poll(r.record);
                  if (!r.reader || !poll.inAudience(*r.reader, r.lookup)) return ReadDecision::none();
                  if (poll.votersVisibleFor(*r.reader) || !r.record.field(u"voters")) return ReadDecision::whole();
                  return ReadDecision::without({QStringLiteral("voters")});
              });
        f.addAudience(PollVote::recordType, {.id = true}, [](const ReadRequest& r) {
            const auto parts = PollVote::partsOf(r.record.id);
            if (parts && parts->second == r.readerId) return true;
            if (!r.reader) return false;
            if (r.reader->canManagePeople()) return true;
            const std::optional<Poll> poll = PollLookups::poll(r.lookup, parts ? std::optional(parts->first) : std::nullopt);
            return poll && poll->showVoters() && poll->inAudience(*r.reader, r.lookup);
        });
        // Logbooks reach their owner and those who may see every logbook.
        const ReadFields logbookOwner{.keys = {QStringLiteral("userId")}, .id = true};
        f.addAudience(
            LogEntry::recordType, {.keys = logbookOwner.keys, .id = true, .idPart = &logEntryOwnerPart},
            [](const ReadRequest& r) { return readsLogbook(r, LogEntry::ownerOf(r.record.id)); }, &seesEveryLogbook);
        f.addAudience(
            LogOpening::recordType, logbookOwner,
            [](const ReadRequest& r) {
                const QString prefix = LogOpening::idOf(QString());
                return readsLogbook(r, r.record.id.startsWith(prefix) ? std::optional(r.record.id.mid(prefix.size())) : std::nullopt);
            },
            &seesEveryLogbook);
        // Patient data reach only those who may open the sheet.
        f.addAudience(MedicalRules::sheetRecordType, {.keys = {QStringLiteral("dutyId"), QStringLiteral("createdAt")}},
                      [](const ReadRequest& r) {
                          return MedicalRules::canAccess(r.reader, r.record.str("dutyId"), r.lookup,
                                                         r.record.str("createdAt"), r.now);
                      });
        // A month's pay reaches its owner and the reviewers only.
        f.addAudience(Paycheck::recordType, {.keys = {QStringLiteral("userId"), QStringLiteral("month")}, .id = true},
                      [](const ReadRequest& r) {
                          const Paycheck p(r.record);
                          if (PaycheckRules::isReviewer(r.reader)) return true;
                          // The owner's own, filed under the owner's id.
                          return PaycheckRules::canSee(r.reader, p.userId()) && r.record.id == Paycheck::idFor(p.userId(), p.month());
                      },
                      &PaycheckRules::isReviewer);
        f.add(Person::recordType, Withholds::fields,
              {.keys = {QStringLiteral("payRates")}, .alsoKeys = &personReadKey, .id = true}, readPerson,
              &seesEveryPerson);
        return f;
    }();
    return filters;
}

bool ReadFields::namesUtf8(std::string_view key) const
{
    // Keys are ASCII, and a byte past it is never one named; a key long enough to need the
    // heap is read the slow way.
    char16_t utf16[64];
    if (key.size() > std::size(utf16)) return names(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto c = static_cast<unsigned char>(key[i]);
        if (c >= 0x80) return names(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
        utf16[i] = c;
    }
    return names(QStringView(utf16, static_cast<qsizetype>(key.size())));
}

void ReadFilters::add(const QString& type, Withholds withholds, ReadFields reads, ReadRule rule, SeesEvery seesEvery)
{
    if (rows_.contains(type)) throw std::logic_error("a second read rule for the record type \"" + type.toStdString() + "\"");
    rows_.insert(type, Row{withholds, std::move(reads), std::move(rule), seesEvery});
}

void ReadFilters::addAudience(const QString& type, ReadFields reads, std::function<bool(const ReadRequest&)> admits,
                              SeesEvery seesEvery)
{
    add(
        type, Withholds::records, std::move(reads),
        [admits = std::move(admits)](const ReadRequest& r) { return admits(r) ? ReadDecision::whole() : ReadDecision::none(); },
        seesEvery);
}

bool ReadFilters::withholdsRecords(const QString& type) const
{
    const auto row = rows_.constFind(type);
    return row != rows_.constEnd() && row->withholds == Withholds::records;
}

const ReadFields* ReadFilters::reads(const QString& type) const
{
    const auto row = rows_.constFind(type);
    return row == rows_.constEnd() ? nullptr : &row->reads;
}

bool ReadFilters::seesEvery(const QString& type, const std::optional<Person>& reader) const
{
    const auto row = rows_.constFind(type);
    return row == rows_.constEnd() || (row->seesEvery && row->seesEvery(reader));
}

ReadDecision ReadFilters::decide(const ReadRequest& request) const
{
    const auto row = rows_.constFind(request.record.type);
    if (row == rows_.constEnd()) return ReadDecision::whole();
    SyncRecord shown(row->reads.id ? request.record.id : QString(), request.record.type,
                     row->reads.id ? request.record.seq : 0);
    for (const auto& entry : request.record.fields())
        if (row->reads.names(entry.key.text())) shown.setField(entry.key, entry.value);
    return row->rule({shown, request.readerId, request.reader, request.lookup, request.now});
}

ReadDecision ReadFilters::decideSeeingAll(const ReadRequest& request) const
{
    const auto row = rows_.constFind(request.record.type);
    return row == rows_.constEnd() ? ReadDecision::whole() : row->rule(request);
}

} // namespace DevServer
