#include "store/sync_exchange.h"

#include "store/blob_store.h"

#include "http/answer_text.h"
#include "store/activity_log.h"

#include "flight/flight_folders.h"
#include "flight/flight_log.h"
#include "forms/oc_report.h"
#include "medical/medical_rules.h"
#include "model/form_record.h"
#include "model/lookups.h"
#include "personnel/paycheck.h"
#include "store/mail_outbox.h"

#include "http/http_error.h"
#include "http/request_json.h"
#include "model/hlc.h"
#include "model/patch_builder.h"
#include "model/person.h"
#include "model/sync_record.h"
#include "rules/read_filters.h"
#include "rules/write_rules.h"
#include "safety/poll.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/store_lookup.h"
#include "sync/patch_check.h"
#include "sync/patch_id.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <set>

namespace DevServer {

namespace {

// One posted record, read: a record to apply, or the reason it is refused.
struct PostedPatch {
    QString id; // as posted; empty when it had no readable id
    std::string patchId; // "patch" as posted; empty when none
    std::optional<SyncRecord> record;
    QString refused;
};

const char* const kClockMeta = "clock";

PostedPatch readPatch(const Json& item, std::size_t maxBytes)
{
    PostedPatch posted;
    if (const auto* object = item.if_object())
        if (const Json* id = object->if_contains("id"); id && id->is_string()) posted.id = toQString(id->get_string());
    try {
        posted.record = SyncRecord::fromJson(item);
    } catch (const RecordFormatError& e) {
        posted.refused = QString::fromUtf8(e.what());
        return posted;
    }
    if (const Json* patchId = item.as_object().if_contains("patch"); patchId && !patchId->is_null()) {
        if (!patchId->is_string() || !PatchId::isValid(toQString(patchId->get_string()))) {
            posted.record.reset();
            posted.refused = QStringLiteral("\"patch\" must be 1 to %1 letters, digits, \"-\" or \"_\"")
                                 .arg(PatchId::maxLength);
            return posted;
        }
        posted.patchId = std::string(patchId->get_string());
    }
    posted.refused = PatchCheck::postedProblem(*posted.record);
    if (posted.refused.isEmpty()) posted.refused = PatchCheck::sizeProblem(JsonText::serializeStd(item).size(), maxBytes);
    if (!posted.refused.isEmpty()) posted.record.reset();
    else posted.record->seq = 0;
    return posted;
}

std::vector<PostedPatch> readPatches(const JsonObject& request, const SyncLimits& limits)
{
    const Json* list = request.if_contains("patches");
    if (!list || list->is_null()) return {};
    if (!list->is_array()) throw badRequest("\"patches\" must be a list");
    if (list->as_array().size() > limits.maxRecords)
        throw badRequest("Too many records in one request (at most " + std::to_string(limits.maxRecords) + ")");
    std::vector<PostedPatch> patches;
    patches.reserve(list->as_array().size());
    for (const Json& item : list->as_array()) patches.push_back(readPatch(item, limits.maxRecordBytes));
    return patches;
}

// The record as the server holds it goes with a refusal, so the device shows that again.
JsonObject refusal(std::size_t index, const QString& id, const QString& reason, Json stored = nullptr)
{
    JsonObject out;
    out["index"] = index;
    out["id"] = toJsonString(id);
    out["reason"] = toJsonString(reason);
    if (!stored.is_null()) out["stored"] = std::move(stored);
    return out;
}

SyncRecord fromStored(const StoredRecord& stored)
{
    try {
        return SyncRecord::fromJson(Json(stored.toJson()));
    } catch (const RecordFormatError&) {
        // A row this server wrote always reads; keep the id and type should one not.
        return SyncRecord(toQString(stored.id), toQString(stored.type), stored.seq);
    }
}

// True when the stored record holds every field of the patch as it is: such a patch changes
// nothing. A patch with anything else goes to the rules whole, as they judge it.
bool holdsEveryField(const SyncRecord& patch, const StoredRecord& stored)
{
    const SyncRecord held = fromStored(stored);
    for (const auto& entry : patch.fields()) {
        const FieldValue* mine = held.field(entry.key);
        if (!mine || !(*mine == entry.value)) return false;
    }
    return !patch.fields().empty();
}

StoredRecord toStored(const SyncRecord& record)
{
    Json json = record.toJson();
    JsonObject& object = json.as_object();
    StoredRecord stored{record.id.toStdString(), record.type.toStdString(), record.seq, {}};
    if (Json* fields = object.if_contains("f"); fields && fields->is_object()) stored.fields = std::move(fields->as_object());
    return stored;
}

// The audit log's line of an accepted write: who, when, which record and which fields (never
// their values, which may be private).
ActivityEvent syncChangeEvent(const SyncRecord& record, const QStringList& changed, bool added, const Caller& caller,
                          std::int64_t now)
{
    const bool removed = changed.contains(QStringLiteral("_deleted")) && record.isDeleted();
    const char* verb = removed ? "Removed " : (added ? "Added " : "Changed ");
    ActivityEvent event{.at = now, .kind = "change", .userId = caller.userId,
                        .text = verb + record.type.toStdString() + " " + record.id.toStdString(),
                        .sessionId = caller.sessionId};
    for (const QString& key : changed) event.details.push_back(key.toStdString());
    return event;
}

// The listed fields of a record, as a record of its own.
Json fieldsOf(const SyncRecord& record, const QStringList& keys)
{
    SyncRecord out(record.id, record.type, record.seq);
    for (const QString& key : keys)
        if (const FieldValue* field = record.field(key)) out.setField(key, *field);
    return out.toJson();
}

// Every field must carry the signed-in user as its author: a change made under another
// sign-in is that user's to send.
QString authorProblem(const SyncRecord& patch, const QString& userId)
{
    for (const auto& entry : patch.fields())
        if (entry.value.b != userId)
            return "field \"" + entry.key + "\" is not authored by the signed-in user";
    return {};
}

bool isChatType(const QString& type)
{
    const auto& types = CommsChannel::chatTypes();
    return std::find(types.begin(), types.end(), type.toStdString()) != types.end();
}

} // namespace

SyncExchange::SyncExchange(Database& db, ServerClock& clock, CommsChannel& comms, SyncLimits limits,
                           const WriteRules& writeRules, const ReadFilters& readFilters)
    : db_(db), clock_(clock), comms_(comms), limits_(limits), writeRules_(writeRules), readFilters_(readFilters),
      stamps_(std::make_unique<HlcClock>(QString::fromStdString(limits_.node), [&clock] { return clock.nowMillis(); })),
      keptLookups_(std::make_unique<KeptLookups>())
{
    if (!Hlc::isValidNode(stamps_->node()))
        throw std::invalid_argument("The node name must be 1 to 32 lower-case letters and digits");
}

void SyncExchange::loadClock(LockedDb& db)
{
    const std::optional<std::string> saved = readMeta(db, kClockMeta);
    if (!saved) return;
    if (const std::optional<Hlc> last = Hlc::tryParse(QString::fromStdString(*saved))) stamps_->restore(*last);
}

void SyncExchange::saveClock(LockedDb& db)
{
    const std::optional<Hlc> last = stamps_->last();
    if (!last) return;
    const std::optional<std::string> saved = readMeta(db, kClockMeta);
    const std::string packed = last->pack().toStdString();
    if (saved != packed) writeMeta(db, kClockMeta, packed);
}

SyncExchange::~SyncExchange() = default;

std::string SyncExchange::answer(const JsonObject& request, const Caller& caller)
{
    AnswerPieces pieces;
    answer(request, caller, pieces);
    return pieces.joined();
}

void SyncExchange::answer(const JsonObject& request, const Caller& caller, AnswerPieces& pieces)
{
    answer(request, caller, pieces, std::nullopt);
}

void SyncExchange::answer(const JsonObject& request, const Caller& caller, AnswerPieces& pieces, std::optional<std::int64_t> judgedAt)
{
    const std::int64_t since = RequestJson::optionalInteger(request, "seq", 0, 0, INT64_MAX);
    // Devices that merge records sent in part say so; older ones get whole records.
    const Json* partialValue = request.if_contains("partial");
    const bool partial = partialValue && partialValue->is_bool() && partialValue->as_bool();
    std::vector<PostedPatch> patches = readPatches(request, limits_);
    // The device's id and each patch's id let a repeated post be answered as the first one.
    std::string device;
    if (const Json* value = request.if_contains("device"); value && !value->is_null()) {
        if (!value->is_string() || !PatchId::isValid(toQString(value->get_string())))
            throw badRequest("\"device\" must be 1 to " + std::to_string(PatchId::maxLength) +
                             " letters, digits, \"-\" or \"_\"");
        device = std::string(value->get_string());
    }

    const std::int64_t now = clock_.nowMillis();
    JsonArray acked;
    JsonArray refused;
    JsonArray restamped;
    JsonArray reset;
    // Rounds of one synchronisation answer alike: room for as much as the last one took.
    PieceWriter out(pieces, answerBytes_.load(std::memory_order_relaxed) + 1024);
    std::string& answer = out.text();
    answer = "{";
    std::set<QString> ackedIds;
    std::set<QString> postedIds;
    bool chatChanged = false;
    bool more = false;
    std::int64_t seqBefore = 0;
    std::int64_t current = 0;
    std::int64_t newSeq = 0;
    std::string dataId;
    std::string restoreId;
    {
        auto db = db_.lock();
        Transaction tx(db);
        seqBefore = RecordStore::currentSeq(db);
        loadClock(db);

        const QString userId = toQString(caller.userId);
        // The rules read the records as the last answer read them, brought up to the rows
        // written since, and each patch applied; the writer is the person as before this post.
        StoreLookup lookup(db, keptLookups_->take(db));
        std::optional<Person> writer;
        if (const SyncRecord* me = lookup.get(userId); me && me->type == Person::recordType && !me->isDeleted())
            writer = Person(*me);
        const PostContext context{userId, writer, lookup, QDateTime::fromMSecsSinceEpoch(judgedAt.value_or(now), Qt::UTC)};
        bool remembered = false;
        for (std::size_t index = 0; index < patches.size(); ++index) {
            PostedPatch& posted = patches[index];
            // A second copy of one id would merge over the first (and be re-stamped past it).
            if (posted.record && !postedIds.insert(posted.id).second)
                posted.refused = QStringLiteral("the record appears more than once in this post");
            const bool memorable = posted.record && posted.refused.isEmpty() && !device.empty() && !posted.patchId.empty();
            if (memorable) {
                // Applied before: the same answer, and nothing applied again.
                if (std::optional<JsonObject> outcome = RecordStore::patchOutcome(db, caller.userId, device, posted.patchId)) {
                    answerAgain(db, index, posted.id, *outcome, acked, ackedIds, refused, restamped, reset, context);
                    continue;
                }
            }
            std::optional<StoredRecord> stored;
            if (posted.record && posted.refused.isEmpty()) {
                stored = RecordStore::load(db, posted.id.toStdString());
                // Own fields the server holds already, stamp, author and value alike, change
                // nothing (a device sends its person's changes again after a restore): a patch of
                // only those is taken as it is.
                if (stored && toQString(stored->type) == posted.record->type && authorProblem(*posted.record, context.userId).isEmpty() &&
                    holdsEveryField(*posted.record, *stored)) {
                    if (ackedIds.insert(posted.id).second) acked.emplace_back(toJsonString(posted.id));
                    if (memorable) {
                        RecordStore::rememberPatchOutcome(db, caller.userId, device, posted.patchId, JsonObject{{"acked", true}}, now);
                        remembered = true;
                    }
                    continue;
                }
                posted.refused = refusalOf(*posted.record, stored ? &*stored : nullptr, context);
                if (posted.refused.isEmpty()) posted.refused = blobRefusal(db, *posted.record, stored ? &*stored : nullptr, context);
            }
            JsonObject outcome;
            if (!posted.refused.isEmpty()) {
                if (posted.record && !stored) stored = RecordStore::load(db, posted.id.toStdString());
                refused.push_back(refusal(index, posted.id, posted.refused, stored ? heldFor(*stored, context) : Json(nullptr)));
                if (memorable) {
                    outcome["refused"] = toJsonString(posted.refused);
                    RecordStore::rememberPatchOutcome(db, caller.userId, device, posted.patchId, outcome, now);
                    remembered = true;
                }
                continue;
            }
            SyncRecord& patch = *posted.record;
            if (ackedIds.insert(patch.id).second) acked.emplace_back(toJsonString(patch.id));
            if (stored && toQString(stored->type) != patch.type) {
                // One id, one type: the device's copy is put back to the server's.
                reset.push_back(resetTo(*stored, context));
                outcome["reset"] = true;
            } else {
                const std::size_t restampedBefore = restamped.size();
                apply(db, patch, std::move(stored), caller, now, restamped, chatChanged);
                if (restamped.size() > restampedBefore) outcome["restamped"] = restamped.back();
                // The patches after it are judged with what it wrote.
                lookup.catchUp();
            }
            if (memorable) {
                outcome["acked"] = true;
                RecordStore::rememberPatchOutcome(db, caller.userId, device, posted.patchId, outcome, now);
                remembered = true;
            }
        }
        if (remembered)
            RecordStore::trimPatchOutcomes(db, caller.userId, device, limits_.patchMemoryPerDevice,
                                           now - limits_.patchMemoryMillis);
        saveClock(db);

        // A cursor this data set never issued belongs to other data: answer everything.
        const std::int64_t from = since > seqBefore ? 0 : since;
        // A device holds every field up to the cursor of its last answer that had no more to
        // follow. The cursor of a page does not say that (a record changed again after the
        // page's end comes later, with fields older than the cursor), so records go in part
        // only up to the device's last complete cursor.
        const std::string completeKey = "syncComplete:" + caller.userId + ":" + device;
        std::int64_t complete = 0;
        if (partial && from > 0)
            if (const std::optional<std::string> kept = readMeta(db, completeKey))
                complete = std::min<std::int64_t>(from, std::strtoll(kept->c_str(), nullptr, 10));
        AnswerText::appendMember(answer, "acked", acked);
        AnswerText::appendMember(answer, "refused", refused);
        AnswerText::appendMember(answer, "restamped", restamped);
        answer += R"(,"records":[)";
        const ServeContext serve{userId, writer, lookup, context.now, complete > 0, complete};
        std::size_t served = 0;
        bool first = true;
        std::int64_t lastSeq = 0;
        const auto fieldSeqs = serve.inPart ? RecordStore::FieldSeqs::read : RecordStore::FieldSeqs::skipped;
        RecordStore::visitChangedSince(db, from, limits_.maxAnswer + 1, fieldSeqs, [&](const StoredRow& row) {
            if (served == limits_.maxAnswer) {
                more = true;
                return false;
            }
            ++served;
            lastSeq = row.seq;
            appendChanged(answer, first, row, serve);
            // The records so far are on their way while the rest is read.
            out.cut();
            return true;
        });
        answer += ']';
        // The last records go while the answer's end is read and the round committed.
        out.handOver();
        current = RecordStore::currentSeq(db);
        newSeq = more ? lastSeq : current;
        for (const std::string& removedId : RecordStore::removedBetween(db, from, newSeq)) {
            JsonObject gone;
            gone["id"] = std::string_view(removedId);
            gone["type"] = "";
            reset.push_back(std::move(gone));
        }
        if (!more && readMeta(db, completeKey) != std::to_string(newSeq)) writeMeta(db, completeKey, std::to_string(newSeq));
        dataId = readMeta(db, "dataId").value_or("");
        restoreId = readMeta(db, "restoreId").value_or("");
        tx.commit();
        keptLookups_->keep(db, lookup.release());
    }

    if (current != seqBefore) comms_.recordsChanged(current, chatChanged);

    AnswerText::appendMember(answer, "reset", reset);
    AnswerText::appendMember(answer, "seq", Json(newSeq));
    AnswerText::appendMember(answer, "more", Json(more));
    AnswerText::appendMember(answer, "now", Json(now));
    AnswerText::appendMember(answer, "dataId", Json(std::string_view(dataId)));
    if (!restoreId.empty()) AnswerText::appendMember(answer, "restoreId", Json(std::string_view(restoreId)));
    answer += '}';
    answerBytes_.store(pieces.bytes() + answer.size(), std::memory_order_relaxed);
    out.finish();
}

JsonObject SyncExchange::run(const JsonObject& request, const Caller& caller)
{
    return JsonText::parse(answer(request, caller)).as_object();
}

JsonObject SyncExchange::runAsOf(const JsonObject& request, const Caller& caller, std::int64_t judgedAtMillis)
{
    AnswerPieces pieces;
    answer(request, caller, pieces, judgedAtMillis);
    return JsonText::parse(pieces.joined()).as_object();
}

void SyncExchange::appendChanged(std::string& out, bool& first, const StoredRow& row, const ServeContext& serve) const
{
    const auto separated = [&]() -> std::string& {
        if (!first) out += ',';
        first = false;
        return out;
    };
    // Rows mostly come in runs of one type: what the filters say of it is looked up once a run.
    if (!serve.lastType || serve.lastType->first != row.type) {
        auto known = serve.types.find(row.type);
        if (known == serve.types.end()) {
            const QString type = toQString(row.type);
            // A reader served every record of the type whole gets them unjudged.
            const ReadFields* reads = readFilters_.seesEvery(type, serve.reader) ? nullptr : readFilters_.reads(type);
            known = serve.types.emplace(std::string(row.type), ServeContext::TypeRules{readFilters_.withholdsRecords(type), reads})
                        .first;
        }
        serve.lastType = &*known;
    }
    const ServeContext::TypeRules& rules = serve.lastType->second;
    // A record whose audience is filtered may be new to this device whatever its sequence
    // says: it goes whole.
    const bool inPart = serve.inPart && !rules.filtered;
    std::uint64_t sum = 0;
    const auto isJson = [&] { return knownObjects_.isObject(row.seq, row.fields, sum, row.writtenSum); };
    // Most records go out as they are stored, unread.
    if (!rules.reads && (!inPart || row.changedWholeAfter(serve.from)) && isJson()) {
        AnswerText::appendRecord(separated(), row.id, row.type, row.seq, row.fields);
        return;
    }
    // The filters judge the record from the fields they name, taken straight from its text; a
    // record whose text does not read so is read whole.
    std::optional<StoredRecord> record;
    std::optional<bool> isObject;
    ReadDecision decision;
    if (rules.reads) {
        isObject = isJson();
        std::optional<ReadDecision> fromText;
        if (*isObject) fromText = decisionFromText(row, sum, *rules.reads, serve);
        if (fromText) {
            decision = std::move(*fromText);
        } else {
            record = row.read();
            decision = readDecision(fromStored(*record), serve.userId, serve.reader, serve.lookup, serve.now);
        }
    }
    switch (decision.serve) {
    case ReadDecision::Serve::withheld: return;
    case ReadDecision::Serve::asStored:
        if (inPart) break;
        if (isObject ? *isObject : isJson()) {
            AnswerText::appendRecord(separated(), row.id, row.type, row.seq, row.fields);
            return;
        }
        break;
    case ReadDecision::Serve::withoutFields: break;
    }
    if (!record) record = row.read();
    servedAs(*record, decision);
    separated() += JsonText::serializeStd(inPart ? std::move(*record).changedAfter(serve.from) : std::move(*record).toJson());
}

std::optional<SyncExchange::ReadDecision> SyncExchange::decisionFromText(const StoredRow& row, std::uint64_t sum,
                                                                        const ReadFields& reads,
                                                                        const ServeContext& serve) const
{
    NamedFields* kept = nullptr;
    if (const auto known = namedFields_.find(row.seq);
        known != namedFields_.end() && known->second.sum == sum && known->second.reads == &reads) {
        kept = &known->second;
    } else {
        // What was kept of an earlier text under the sequence goes.
        if (known != namedFields_.end()) {
            if (known->second.shown) shownBytes_ -= known->second.text.size();
            namedFields_.erase(known);
        }
        std::string named(1, '{');
        AnswerText::Members members(row.fields);
        std::string_view key;
        std::string_view value;
        // Two copies of a key both go: reading the record settles which counts, as it does
        // reading the whole text.
        while (members.next(key, value)) {
            if (!reads.namesUtf8(key)) continue;
            if (named.size() > 1) named += ',';
            named += '"';
            named += key;
            named += "\":";
            named += value;
        }
        if (members.failed()) return std::nullopt;
        named += '}';
        if (namedFields_.size() >= kNamedFieldsKept) {
            namedFields_.clear();
            shownBytes_ = 0;
        }
        kept = &namedFields_.emplace(row.seq, NamedFields{sum, &reads, std::move(named), nullptr}).first->second;
    }
    const std::string_view fields = kept->text;
    // A rule that reads no id decides alike for records with the same named fields; one that
    // reads a part of it, for those with the same part as well. The reader's rights are then
    // worked out once per such set and request, not once per row. Where a type's records
    // hardly ever share them (a time among them), the set is not kept.
    ServeContext::TypeRules& rules = serve.lastType->second;
    std::string* remembered = nullptr;
    if ((!reads.id || reads.idPart) && rules.decisionsWorthKeeping()) {
        remembered = &serve.decisionKey;
        remembered->assign(row.type).append(1, '\0');
        if (reads.id) {
            const std::string_view part = reads.idPart(row.id);
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, part.size()).ptr;
            remembered->append(digits, end).append(1, ':').append(part);
        }
        remembered->append(fields);
        if (const auto known = serve.decisions.find(*remembered); known != serve.decisions.end()) {
            ++rules.decisionsFound;
            return known->second;
        }
        ++rules.decisionsMissed;
    }
    std::shared_ptr<const SyncRecord> shown = kept->shown;
    if (!shown) {
        std::string& text = serve.recordText;
        text.clear();
        AnswerText::appendRecord(text, row.id, row.type, row.seq, fields);
        std::optional<SyncRecord> read;
        try {
            read = SyncRecord::fromText(text);
        } catch (const RecordFormatError&) {
            return std::nullopt;
        }
        // The text holds the named fields only; without the id too it is what the rule is shown.
        if (!reads.id) {
            read->id.clear();
            read->seq = 0;
        }
        shown = std::make_shared<const SyncRecord>(std::move(*read));
        // The row is judged again in every answer that carries it: it is read once.
        if (shownBytes_ + fields.size() <= kShownBytesKept) {
            kept->shown = shown;
            shownBytes_ += fields.size();
        }
    }
    ReadDecision decision = readDecision(*shown, serve.userId, serve.reader, serve.lookup, serve.now, Shown::asRead);
    if (remembered) {
        if (serve.decisions.size() >= ServeContext::kDecisionsKept) serve.decisions.clear();
        serve.decisions.emplace(*remembered, decision);
    }
    return decision;
}

void SyncExchange::answerAgain(LockedDb& db, std::size_t index, const QString& id, const JsonObject& outcome,
                               JsonArray& acked, std::set<QString>& ackedIds, JsonArray& refused, JsonArray& restamped,
                               JsonArray& reset, const PostContext& context) const
{
    if (const Json* reason = outcome.if_contains("refused"); reason && reason->is_string()) {
        const std::optional<StoredRecord> stored = RecordStore::load(db, id.toStdString());
        refused.push_back(refusal(index, id, toQString(reason->get_string()), stored ? heldFor(*stored, context) : Json(nullptr)));
        return;
    }
    if (ackedIds.insert(id).second) acked.emplace_back(toJsonString(id));
    if (const Json* fields = outcome.if_contains("restamped")) restamped.push_back(*fields);
    // The record as it is now: the device's copy still has the other type.
    if (outcome.contains("reset"))
        if (std::optional<StoredRecord> stored = RecordStore::load(db, id.toStdString())) reset.push_back(resetTo(*stored, context));
}

Json SyncExchange::heldFor(const StoredRecord& stored, const PostContext& context) const
{
    const ReadDecision decision = readDecision(fromStored(stored), context.userId, context.writer, context.lookup, context.now);
    if (decision.serve == ReadDecision::Serve::withheld) return nullptr;
    return resetTo(stored, context);
}

Json SyncExchange::resetTo(const StoredRecord& stored, const PostContext& context) const
{
    const ReadDecision decision = readDecision(fromStored(stored), context.userId, context.writer, context.lookup, context.now);
    if (decision.serve == ReadDecision::Serve::withheld) {
        JsonObject gone;
        gone["id"] = std::string_view(stored.id);
        gone["type"] = "";
        return gone;
    }
    StoredRecord served = stored;
    servedAs(served, decision);
    return served.toJson();
}

SyncExchange::ReadDecision SyncExchange::readDecision(const SyncRecord& read, const QString& userId,
                                                     const std::optional<Person>& reader, const RecordLookup& lookup,
                                                     const QDateTime& now, Shown shown) const
{
    if (!readFilters_.decides(read.type)) return {};
    const ReadRequest request{read, userId, reader, lookup, now};
    DevServer::ReadDecision decision =
        shown == Shown::asRead ? readFilters_.decideSeeingAll(request) : readFilters_.decide(request);
    if (!decision.served) return {ReadDecision::Serve::withheld};
    if (decision.withheld.isEmpty() && decision.replaced.empty()) return {};
    return {ReadDecision::Serve::withoutFields, std::move(decision.withheld), std::move(decision.replaced)};
}

void SyncExchange::servedAs(StoredRecord& record, const ReadDecision& decision)
{
    for (const QString& key : decision.hidden) {
        const std::string k = key.toStdString();
        record.fields.erase(k);
        record.fieldSeqs.erase(k);
    }
    for (const auto& [key, value] : decision.replaced)
        if (Json* stored = record.fields.if_contains(key.toStdString()))
            if (JsonObject* field = stored->if_object()) (*field)["v"] = value;
}

QString SyncExchange::blobRefusal(LockedDb& db, const SyncRecord& patch, const StoredRecord* stored,
                                  const PostContext& context) const
{
    for (const auto& field : patch.fields()) {
        const std::string text = JsonText::serializeStd(field.value.v);
        const std::vector<std::string> ids = BlobStore::idsIn(text);
        if (ids.empty()) continue;
        // A file the stored field names already is no new naming (a retried write, a reset).
        std::string before;
        if (stored)
            if (const Json* kept = stored->fields.if_contains(field.key.text().toStdString()))
                if (const JsonObject* f = kept->if_object(); f && f->contains("v")) before = JsonText::serializeStd(f->at("v"));
        for (const std::string& id : ids) {
            if (before.find(id) != std::string::npos) continue;
            if (!BlobStore::readable(db, context.lookup, id, context.userId, context.writer, context.now))
                return QStringLiteral("field \"%1\" names a stored file you may not open").arg(field.key.text());
        }
    }
    return {};
}

QString SyncExchange::refusalOf(const SyncRecord& patch, const StoredRecord* stored, const PostContext& context) const
{
    if (QString problem = authorProblem(patch, context.userId); !problem.isEmpty()) return problem;
    if (stored && toQString(stored->type) != patch.type) return {}; // put back through "reset"
    const std::optional<SyncRecord> before = stored ? std::optional(fromStored(*stored)) : std::nullopt;
    return writeRules_.refusal(patch, before ? &*before : nullptr, context.userId, context.writer, context.lookup, context.now);
}

void SyncExchange::apply(LockedDb& db, SyncRecord& patch, std::optional<StoredRecord> stored, const Caller& caller,
                         std::int64_t now, JsonArray& restamped, bool& chatChanged)
{
    const QStringList restampedKeys = restamp(db, patch, now);
    SyncRecord record = stored ? fromStored(*stored) : SyncRecord(patch.id, patch.type);
    const QStringList changed = record.mergeFrom(std::move(patch));
    if (!changed.isEmpty() || !stored) {
        record.seq = RecordStore::takeSeq(db);
        RecordStore::save(db, toStored(record), stored ? &*stored : nullptr, caller.userId, now);
        ActivityLog::add(db, syncChangeEvent(record, changed, !stored, caller, now));
        chatChanged = chatChanged || isChatType(record.type);
        if (record.type == PollVote::recordType) recountPoll(db, PollVote(record).pollId(), now);
        if (record.type == FlightLog::recordType) giveFlightFolder(db, record, now);
        if (record.type == MedicalRules::sheetRecordType) stampMedicalSheet(db, record, stored, changed, now);
        if (record.type == FormRecord::recordType) mailOcReport(db, record, changed, now);
        if (record.type == Paycheck::recordType) stampPaycheckPdf(db, record, changed, now);
    }
    if (!restampedKeys.isEmpty()) restamped.push_back(fieldsOf(record, restampedKeys));
}

void SyncExchange::giveFlightFolder(LockedDb& db, SyncRecord& record, std::int64_t now)
{
    const FlightLog flight(record);
    if (flight.isDeleted() || !flight.finished() || flight.folder()) return;
    const QString prefix = FlightLog::newId(QString());
    const QString key = record.id.startsWith(prefix) ? record.id.mid(prefix.size()) : record.id;
    const QString day = flight.time(FlightEvent::engineOff)->toUTC().toString(QStringLiteral("yyyy-MM-dd"));
    const QString folder = QStringLiteral("flights/") + day + QStringLiteral("/") + key;
    if (!FlightFolders::isFolder(folder)) return;
    std::optional<StoredRecord> before = RecordStore::load(db, record.id.toStdString());
    SyncRecord stamped = PatchBuilder(*stamps_).patch(record.type, record.id, {{"folder", toJson(folder)}});
    if (record.mergeFrom(std::move(stamped)).isEmpty()) return;
    record.seq = RecordStore::takeSeq(db);
    RecordStore::save(db, toStored(record), before ? &*before : nullptr, "server", now);
}

// The poll carries the counts and the voters of each answer; the read filters leave the
// voters out for those who may not see them.
void SyncExchange::recountPoll(LockedDb& db, const QString& pollId, std::int64_t now)
{
    std::optional<StoredRecord> stored = RecordStore::load(db, pollId.toStdString());
    if (!stored || stored->type != Poll::recordType.toStdString()) return;
    SyncRecord poll = fromStored(*stored);
    JsonObject tally;
    JsonObject voters;
    for (const PollOption& option : Poll(poll).options()) {
        tally[toStdView(option.id.toUtf8())] = 0;
        voters[toStdView(option.id.toUtf8())] = JsonArray();
    }
    qint64 count = 0;
    const StoreLookup lookup(db);
    for (const SyncRecord* rec : lookup.ofType(PollVote::recordType)) {
        const PollVote vote(*rec);
        const auto parts = PollVote::partsOf(rec->id);
        if (!parts || parts->first != pollId || !vote.hasVoted()) continue;
        ++count;
        for (const QString& choice : vote.choices()) {
            const std::string key = choice.toStdString();
            if (!tally.contains(key)) continue;
            tally[key] = tally[key].to_number<std::int64_t>() + 1;
            voters[key].as_array().push_back(toJson(parts->second));
        }
    }
    const FieldChanges changes{{"tally", tally}, {"voterCount", count}, {"voters", voters}};
    SyncRecord counted = PatchBuilder(*stamps_).patch(poll.type, poll.id, changes);
    if (poll.mergeFrom(std::move(counted)).isEmpty()) return;
    poll.seq = RecordStore::takeSeq(db);
    RecordStore::save(db, toStored(poll), &*stored, "server", now);
}

QStringList SyncExchange::restamp(LockedDb& db, SyncRecord& patch, std::int64_t now)
{
    QStringList keys;
    std::vector<QString> repeats;
    std::vector<std::pair<QString, FieldValue>> fresh;
    const std::string id = patch.id.toStdString();
    for (const auto& entry : patch.fields()) {
        const Hlc stamp = Hlc::parse(entry.value.t);
        if (stamp.atMillis <= now + limits_.maxClockLeadMillis) {
            stamps_->receive(stamp);
            continue;
        }
        // A clock running ahead would win every later merge; the field gets a server stamp,
        // and a repeat of the same post is recognised by the stamp first posted.
        keys << entry.key;
        const std::string key = entry.key.toStdString();
        const std::string posted = entry.value.t.toStdString();
        if (RecordStore::postedStamp(db, id, key) == posted) {
            repeats.push_back(entry.key);
            continue;
        }
        RecordStore::rememberPostedStamp(db, id, key, posted);
        fresh.emplace_back(entry.key, FieldValue{entry.value.v, stamps_->now().pack(), entry.value.b});
    }
    for (const QString& key : repeats) patch.removeField(key);
    for (auto& [key, value] : fresh) patch.setField(key, std::move(value));
    return keys;
}

// Medical sheets and operation-centre reports: the fields only the server writes.
void SyncExchange::saveServerChanges(LockedDb& db, SyncRecord& record, const FieldChanges& changes, std::int64_t now)
{
    if (changes.empty()) return;
    std::optional<StoredRecord> before = RecordStore::load(db, record.id.toStdString());
    SyncRecord stamped = PatchBuilder(*stamps_).patch(record.type, record.id, changes);
    if (record.mergeFrom(std::move(stamped)).isEmpty()) return;
    record.seq = RecordStore::takeSeq(db);
    RecordStore::save(db, toStored(record), before ? &*before : nullptr, "server", now);
}

void SyncExchange::stampMedicalSheet(LockedDb& db, SyncRecord& record, const std::optional<StoredRecord>& stored,
                                     const QStringList& changed, std::int64_t now)
{
    const std::optional<SyncRecord> before = stored ? std::optional(fromStored(*stored)) : std::nullopt;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc());
    saveServerChanges(db, record, MedicalSigning::afterWrite(before ? &*before : nullptr, record, changed, at), now);
}

void SyncExchange::mailOcReport(LockedDb& db, SyncRecord& record, const QStringList& changed, std::int64_t now)
{
    if (!mail_ || !changed.contains(OcReport::confirmedAtKey)) return;
    const StoreLookup lookup(db);
    const OcReport report(lookup, FormRecord(record));
    if (record.isDeleted() || !report.applies() || !report.confirmed() || report.sent()) return;
    const QString at = *report.confirmedAt();
    const QString to = report.recipient();
    FieldChanges result;
    if (to.isEmpty()) {
        result.set(OcReport::errorKey, QStringLiteral("The base has no e-mail address of its operation centre"));
    } else if (!isPlainMailAddress(to.toStdString())) {
        result.set(OcReport::errorKey, QStringLiteral("The operation-centre address of the base is not a valid e-mail address"));
    } else {
        // The name comes from who confirmed, as the stamp of the confirmation says.
        const FieldValue* confirmation = record.field(OcReport::confirmedAtKey);
        const std::optional<Person> who = Lookups::person(lookup, confirmation ? confirmation->b : std::nullopt);
        try {
            mail_->send({to.toStdString(), report.subject().toStdString(),
                         report.body(at, who ? who->fullName() : QString()).toStdString()});
            result.set(OcReport::sentAtKey, FlightTime::isoUtcJson(QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc())));
            result.set(OcReport::sentForKey, at);
            result.set(OcReport::sentToKey, to);
            if (record.has(OcReport::errorKey)) result.clear(OcReport::errorKey);
        } catch (const std::exception& e) {
            result.set(OcReport::errorKey, QStringLiteral("The mail could not be sent: ") + QString::fromUtf8(e.what()));
        }
    }
    saveServerChanges(db, record, result, now);
}

// Paychecks: an accepted month's PDF is made on request (GET /api/paychecks/…/pdf), so it is
// ready the moment the month is accepted; "pdfFor" ties it to that very acceptance.
void SyncExchange::stampPaycheckPdf(LockedDb& db, SyncRecord& record, const QStringList& changed, std::int64_t now)
{
    if (!changed.contains(QStringLiteral("status")) || record.isDeleted()) return;
    const Paycheck paycheck(record);
    const FieldValue* status = record.field(u"status");
    if (paycheck.status() != PaycheckStatus::accepted || !status) return;
    FieldChanges result;
    result.set(QStringLiteral("pdfAt"), FlightTime::isoUtcJson(QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc())));
    result.set(QStringLiteral("pdfFor"), status->t.text());
    saveServerChanges(db, record, result, now);
}

} // namespace DevServer
