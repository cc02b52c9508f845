#include "services/sync_service.h"

#include "model/hlc.h"
#include "model/json_members.h"
#include "model/packed_fields.h"
#include "model/sync_record.h"
#include "services/api_client.h"
#include "services/gzip_body.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/signal_await.h"
#include "services/store/record_loader.h"
#include "sync/patch_id.h"
#include "sync/record_text.h"
#include "util/dates.h"
#include "util/string_pool.h"
#include "util/work_threads.h"

#include <QCoroFuture>
#include <QCoroTimer>

#include <QSet>
#include <QThreadPool>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <boost/json/monotonic_resource.hpp>

#include <chrono>
#include <limits>

namespace {

const QString kMetaDataId = QStringLiteral("dataId");
const QString kMetaRestoreKey = QStringLiteral("restoreId");
const QString kMetaSyncDevice = QStringLiteral("syncDevice");
// A run stops after this many exchanges even when the server keeps saying "more".
constexpr int kMaxRounds = 10'000;
// A run that received this many records gives the memory freed meanwhile back.
constexpr int kReleaseAfterRecords = 2000;
// An answer that inflates past this is no answer of the server's.
constexpr qsizetype kMaxAnswerBytes = qsizetype(1) << 30;

// Something in the answer does not read; nothing of it is applied.
struct AnswerError : std::runtime_error {
    AnswerError() : std::runtime_error("unreadable answer") {}
};

const auto answerError = [](std::string_view) { return AnswerError(); };

const JsonArray& arrayOf(const JsonObject& answer, std::string_view key)
{
    static const JsonArray empty;
    const JsonArray* list = JsonMembers::strictList(answer, key, answerError);
    return list ? *list : empty;
}

// The records of the answer, moved out of it; field keys, types and authors shared.
// orders, when given, takes the whole field order ("o") of records sent in part. Packed, the
// records keep their fields in the form the store keeps records nothing has read yet.
std::vector<SyncRecord> takeRecords(JsonObject& answer, std::string_view key, StringPool& pool,
                                    QHash<QString, QStringList>* orders = nullptr, bool packed = false)
{
    std::vector<SyncRecord> out;
    Json* value = answer.if_contains(key);
    if (!value || value->is_null()) return out;
    if (!value->is_array()) throw AnswerError();
    JsonArray& list = value->as_array();
    out.reserve(list.size());
    try {
        for (Json& item : list) {
            QStringList order;
            bool inPart = false;
            if (JsonObject* object = orders ? item.if_object() : nullptr) {
                if (const Json* keys = object->if_contains("o"); keys && !keys->is_null()) {
                    if (!keys->is_array()) throw AnswerError();
                    inPart = true;
                    order.reserve(static_cast<qsizetype>(keys->as_array().size()));
                    for (const Json& k : keys->as_array()) {
                        if (!k.is_string()) throw AnswerError();
                        order << pool.get(k.get_string());
                    }
                }
            }
            // Only stamps in the fixed form are taken; another spelling could win every merge.
            // A packed stamp is in that form already; only texts kept as written need a look.
            out.push_back(packed ? PackedFields::recordFromJson(item, &pool, true) : SyncRecord::fromJson(std::move(item), &pool));
            if (inPart) orders->insert(out.back().id, std::move(order));
            if (packed) continue;
            QStringList odd;
            for (const auto& field : out.back().fields())
                if (!field.value.t.isPacked() && !Hlc::isCanonical(field.value.t)) odd << field.key;
            for (const QString& field : odd) out.back().removeField(field);
        }
    } catch (const std::invalid_argument&) {
        throw AnswerError();
    }
    return out;
}

// The answer's body as a JSON object (anything else, gzip that does not inflate too, reads as an
// empty one). The tree lives in one arena freed with it: the records copy what they keep.
std::shared_ptr<JsonObject> parseAnswer(const QByteArray& body, bool gzip)
{
    std::optional<QByteArray> inflated;
    if (gzip && GzipBody::isGzip(body) && !(inflated = GzipBody::inflate(body, kMaxAnswerBytes))) return std::make_shared<JsonObject>();
    boost::json::storage_ptr arena = boost::json::make_shared_resource<boost::json::monotonic_resource>();
    boost::system::error_code ec;
    Json value = boost::json::parse(toStdView(inflated ? *inflated : body), ec, std::move(arena));
    if (ec || !value.is_object()) return std::make_shared<JsonObject>();
    return std::make_shared<JsonObject>(std::move(value.as_object()));
}

// An answer to a post and its tree, read as soon as the answer is in: a round's answer is read
// while the answer before it is still decoded and applied.
struct ReceivedAnswer {
    ApiResponse response;
    // When it came, by the store's clock (for the server's clock offset).
    std::int64_t answeredAt = 0;
    // Null for a refusal (status 400 and above) or when the service went meanwhile.
    std::shared_ptr<JsonObject> parsed;
};

QCoro::Task<ReceivedAnswer> receiveAnswer(QCoro::Task<ApiResponse> sent, const Repo& repo, LifeGuard::Token alive)
{
    ReceivedAnswer out;
    out.response = co_await std::move(sent);
    if (!*alive) co_return out;
    out.answeredAt = repo.wallMillis() - repo.clockOffset();
    if (out.response.status >= 400) co_return out;
    const bool gzip = out.response.header("content-encoding").trimmed().toLower() == "gzip";
    out.parsed = co_await QtConcurrent::run(WorkThreads::pool(), parseAnswer, out.response.body, gzip);
    co_return out;
}

// The records of one answer, decoded off the interface thread. The pool travels with the work
// and comes back with it, so it outlives a service that goes away meanwhile.
struct AnswerRecords {
    std::shared_ptr<JsonObject> answer;
    std::unique_ptr<StringPool> pool;
    std::vector<SyncRecord> restamped;
    std::vector<SyncRecord> records;
    QHash<QString, QStringList> partialOrders;
    std::vector<SyncRecord> reset;
    // The store's indexes the records are filed under here, and where each record goes.
    std::vector<const RecordIndexSpec*> filedAhead;
    std::vector<RecordIndex::Filings> filings;
    std::vector<PackedRecordRow> packedRows;
    bool readable = true;
};

// Worked out on the work threads in runs of records, so that the interface thread only puts
// them in place: where each record goes under the indexes (with a screen's indexes built,
// reading each record for them was most of applying a large answer), and for the records that
// came packed the row the file gets and the latest stamp for the clock (a quarter of applying
// an answer).
void workAhead(AnswerRecords& work)
{
    if (work.records.empty()) return;
    const bool file = !work.filedAhead.empty();
    if (file) work.filings.resize(work.records.size());
    work.packedRows.resize(work.records.size());
    WorkThreads::inRuns(work.records.size(), 512, [&work, file](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const SyncRecord& record = work.records[i];
            if (file) work.filings[i] = RecordIndex::filingsOf(record, work.filedAhead);
            if (record.fields().isPacked()) work.packedRows[i] = PackedRecordRow::of(record);
        }
    });
}

std::shared_ptr<AnswerRecords> decodeRecords(std::shared_ptr<AnswerRecords> work)
{
    try {
        work->restamped = takeRecords(*work->answer, "restamped", *work->pool);
        work->records = takeRecords(*work->answer, "records", *work->pool, &work->partialOrders, true);
        work->reset = takeRecords(*work->answer, "reset", *work->pool);
        workAhead(*work);
    } catch (const AnswerError&) {
        work->readable = false;
    }
    work->answer.reset();
    return work;
}

std::optional<std::int64_t> wholeOf(const JsonObject& answer, std::string_view key)
{
    const Json* value = JsonMembers::strictNumber(answer, key, answerError);
    if (!value) return std::nullopt;
    if (const auto whole = Numbers::whole<std::int64_t>(*value)) return whole;
    throw answerError(key);
}

// One post of the outbox, made off the interface thread (thousands of records after an
// import): the records that fit in the server's request size, cut set when the rest must wait
// for the next round, and the body that carries them.
struct SyncPost {
    std::vector<SyncRecord> posted;
    bool cut = false;
    QByteArray body;
};

SyncPost makePost(std::vector<SyncRecord> posted, std::int64_t seq, const QString& deviceId, std::size_t maxBodyBytes)
{
    SyncPost out;
    // Counted as posted: the body's own members ("seq", "partial", "device", the array) and
    // each record with its patch id (,"patch":"<id>") and separator.
    constexpr std::size_t bodyMembersBytes = 96 + PatchId::maxLength;
    constexpr std::size_t patchIdBytes = 12 + PatchId::maxLength;
    std::size_t bodyBytes = bodyMembersBytes;
    for (std::size_t i = 0; i < posted.size(); ++i) {
        bodyBytes += static_cast<std::size_t>(RecordText::encode(posted[i]).size()) + patchIdBytes + 1;
        if (bodyBytes > maxBodyBytes && i > 0) {
            posted.resize(i);
            out.cut = true;
            break;
        }
    }
    JsonArray patches;
    patches.reserve(posted.size());
    for (const SyncRecord& record : posted) {
        Json json = record.toJson();
        json.as_object()["patch"] = toJsonString(PatchId::of(record));
        patches.push_back(std::move(json));
    }
    JsonObject body;
    body["seq"] = seq;
    // Records may come with only their fields changed since seq.
    body["partial"] = true;
    body["device"] = toJsonString(deviceId);
    body["patches"] = std::move(patches);
    out.body = JsonText::serialize(body);
    out.posted = std::move(posted);
    return out;
}

} // namespace

QString key(SyncState state)
{
    switch (state) {
    case SyncState::idle: return QStringLiteral("idle");
    case SyncState::syncing: return QStringLiteral("syncing");
    case SyncState::offline: return QStringLiteral("offline");
    case SyncState::error: return QStringLiteral("error");
    case SyncState::signedOut: return QStringLiteral("signedOut");
    }
    return {};
}

QDateTime pollNow(const Repo& repo)
{
    return QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), QTimeZone::utc());
}

SyncService::SyncService(Repo& repo, Session& session, const ServiceClock& clock, QObject* parent)
    : QObject(parent), repo_(repo), session_(session), clock_(clock),
      strings_(std::make_unique<StringPool>()), periodic_(clock.makeTimer()), serverCheck_(clock.makeTimer()),
      debounce_(clock.makeTimer())
{
    connect(periodic_.get(), &ServiceTimer::timeout, this, [this] {
        periodic_->start(periodMillis);
        if (canSync()) syncNow();
    });
    connect(serverCheck_.get(), &ServiceTimer::timeout, this, [this] {
        serverCheck_->start(serverCheckMillis);
        checkServer();
    });
    connect(debounce_.get(), &ServiceTimer::timeout, this, [this] { syncNow(); });
    connect(&repo_, &Repo::writeFailed, this, [this](const QString& message) {
        if (writeProblem_ == message) return;
        writeProblem_ = message;
        Q_EMIT changed();
    });
    if (canSync()) state_ = SyncState::idle;
}

SyncService::~SyncService()
{
    guard_.end();
    stop();
}

void SyncService::start()
{
    if (started_) return;
    started_ = true;
    repo_.setChangeHook([this, alive = guard_.token()] {
        if (*alive) kick(changeDelayMillis);
    });
    connect(&session_, &Session::changed, this, &SyncService::sessionChanged);
    periodic_->start(periodMillis);
    serverCheck_->start(serverCheckMillis);
    checkServer();
    syncNow();
}

void SyncService::stop()
{
    if (!started_) return;
    started_ = false;
    repo_.setChangeHook({});
    disconnect(&session_, &Session::changed, this, &SyncService::sessionChanged);
    periodic_->stop();
    serverCheck_->stop();
    debounce_->stop();
}

void SyncService::sessionChanged()
{
    if (canSync()) {
        if (state_ == SyncState::signedOut) setState(SyncState::idle);
        kick();
    } else if (!running_) {
        setState(SyncState::signedOut);
    }
}

bool SyncService::canSync() const
{
    const std::shared_ptr<ApiClient>& client = session_.client();
    return client && client->token() && repo_.userId() && !session_.isExpired();
}

void SyncService::kick(std::int64_t delayMillis)
{
    debounce_->start(delayMillis);
}

void SyncService::setState(SyncState state, const QString& error)
{
    if (state_ == state && errorText_ == error) return;
    state_ = state;
    errorText_ = error;
    Q_EMIT changed();
}

QCoro::Task<> SyncService::syncNow()
{
    const LifeGuard::Token alive = guard_.token();
    if (!canSync()) {
        if (!running_) setState(SyncState::signedOut);
        co_return;
    }
    const std::uint64_t target = startedRuns_ + 1;
    if (running_) more_ = true;
    else runLoop();
    while (*alive && running_ && finishedRuns_ < target) co_await nextSignal(this, &SyncService::runFinished);
}

QCoro::Task<> SyncService::runUnderWay()
{
    const LifeGuard::Token alive = guard_.token();
    const std::uint64_t target = startedRuns_;
    while (*alive && running_ && finishedRuns_ < target) co_await nextSignal(this, &SyncService::runFinished);
}

QCoro::Task<> SyncService::runLoop()
{
    const LifeGuard::Token alive = guard_.token();
    running_ = true;
    do {
        more_ = false;
        if (!canSync()) {
            setState(SyncState::signedOut);
            break;
        }
        ++startedRuns_;
        debounce_->stop(); // this run covers what was asked for
        setState(SyncState::syncing);
        co_await runOnce();
        if (!*alive) co_return;
        finishedRuns_ = startedRuns_;
        if (more_) Q_EMIT runFinished();
    } while (more_ && *alive);
    running_ = false;
    Q_EMIT runFinished();
}

QCoro::Task<> SyncService::runOnce()
{
    const LifeGuard::Token alive = guard_.token();
    const std::shared_ptr<ApiClient> client = session_.client();
    SyncState outcome = SyncState::idle;
    QString problem;
    currentRun_ = {};
    try {
        co_await uploadBlobs(client);
        if (!*alive) co_return;
        co_await exchange(client);
        if (!*alive) co_return;
        // Large answers leave their texts and trees freed between the records they brought:
        // that memory goes back to the system instead of staying resident.
        if (currentRun_.received >= kReleaseAfterRecords) RecordLoader::releaseFreedMemory();
        lastSync_ = QDateTime::fromMSecsSinceEpoch(clock_.nowMillis(), QTimeZone::utc());
    } catch (const ApiException& e) {
        if (!*alive) co_return;
        if (e.status() == 401) session_.markExpired();
        outcome = e.status() == 0 ? SyncState::offline : SyncState::error;
        problem = e.message();
    } catch (const NetworkError& e) {
        if (!*alive) co_return;
        outcome = SyncState::offline;
        problem = e.message();
    } catch (const AnswerError&) {
        if (!*alive) co_return;
        outcome = SyncState::error;
        problem = SyncTexts::badAnswer;
    }
    lastRun_ = currentRun_;
    setState(outcome, problem);
    Q_EMIT changed(); // the last-synchronised time and the pending count go into the label
}

QCoro::Task<> SyncService::uploadBlobs(std::shared_ptr<ApiClient> client)
{
    const LifeGuard::Token alive = guard_.token();
    for (const Repo::PendingBlob& pending : repo_.pendingBlobs()) {
        const QString id = pending.id;
        const QString type = pending.contentType;
        const std::optional<QByteArray> bytes = co_await repo_.blob(id);
        if (!*alive) co_return;
        if (!bytes) {
            // The device lost its own copy: nothing left to upload, and the queue must not stall.
            repo_.blobUploaded(id);
            continue;
        }
        try {
            co_await client->putBlob(id, *bytes, type);
        } catch (const ApiException& e) {
            // A blob this server will never take is kept aside; the rest goes on.
            if (!*alive) co_return;
            if (e.status() != 400 && e.status() != 413) throw;
            repo_.blobRefused(id, e.message());
            continue;
        }
        if (!*alive) co_return;
        repo_.blobUploaded(id);
        ++currentRun_.blobsUploaded;
    }
}

std::vector<SyncRecord> SyncService::nextPatches()
{
    // Only the signed-in user's own changes: the rest wait on the device for their authors.
    const std::optional<QString>& user = repo_.userId();
    return user ? repo_.pendingPatches(maxPatches_, *user) : std::vector<SyncRecord>();
}

QCoro::Task<> SyncService::exchange(std::shared_ptr<ApiClient> client)
{
    const LifeGuard::Token alive = guard_.token();
    // The store's device id and each patch's id: a post repeated after a lost answer is
    // answered as the first one and not applied again.
    std::optional<QString> device = repo_.metaText(kMetaSyncDevice);
    if (!device || !PatchId::isValid(*device)) {
        device = PatchId::newDeviceId();
        repo_.setMeta(kMetaSyncDevice, *device);
    }
    const auto post = [&client, this, alive](QByteArray body) {
        // Asked for in gzip by name, the answer comes as it was sent and is inflated where it
        // is read, off this thread, instead of by the network stack on it.
        return receiveAnswer(client->send("POST", QStringLiteral("/api/sync"), std::nullopt, std::move(body), {},
                                          {.repeatable = true, .headers = {{"Accept-Encoding", "gzip"}}}),
                             repo_, alive);
    };
    // The body of a post is written off this thread; the records come back with it.
    const auto prepare = [deviceId = *device, maxBodyBytes = maxBodyBytes_](std::int64_t seq, std::vector<SyncRecord> posted) {
        return QtConcurrent::run(WorkThreads::pool(), makePost, std::move(posted), seq, deviceId, maxBodyBytes);
    };

    // The outbox goes out only once it is on the disk; the wait runs off this thread.
    co_await repo_.outboxWritten();
    if (!*alive) co_return;
    std::int64_t postedSeq = repo_.lastServerSeq().value_or(0);
    SyncPost first = co_await prepare(postedSeq, nextPatches());
    if (!*alive) co_return;
    bool cut = first.cut;
    std::vector<SyncRecord> posted = std::move(first.posted);
    std::optional<QCoro::Task<ReceivedAnswer>> request = post(std::move(first.body));
    // Once the server says more is coming, the screens hear of the pages together.
    std::optional<Repo::BulkNotices> bulk;
    for (int round = 0; round < kMaxRounds; ++round) {
        // Reading the answer runs off this thread: first the tree (as soon as it came), then
        // its records, the next round already on its way in between.
        ReceivedAnswer received = co_await std::move(*request);
        request.reset();
        if (!*alive) co_return;
        const std::int64_t answeredAt = received.answeredAt;
        if (received.response.status >= 400) static_cast<void>(ApiClient::decode(received.response)); // throws with its text
        std::shared_ptr<JsonObject> parsed = std::move(received.parsed);
        const JsonObject& answer = *parsed;

        SyncApplication apply;
        QSet<QString> acked;
        for (const Json& id : arrayOf(answer, "acked"))
            if (std::optional<QString> text = jsonText(id)) acked.insert(*text);
        const std::size_t postedCount = posted.size();
        for (const Json& item : arrayOf(answer, "refused")) {
            const auto* entry = item.if_object();
            if (!entry) throw AnswerError();
            const std::optional<std::int64_t> index = wholeOf(*entry, "index");
            if (!index || *index < 0 || static_cast<std::size_t>(*index) >= posted.size()) throw AnswerError();
            std::optional<SyncRecord> stored;
            if (const Json* held = entry->if_contains("stored"); held && held->is_object()) {
                try {
                    stored = SyncRecord::fromJson(*held);
                } catch (const std::exception&) {
                    throw AnswerError();
                }
                if (stored->id != posted[static_cast<std::size_t>(*index)].id) throw AnswerError();
            }
            apply.refused.push_back({posted[static_cast<std::size_t>(*index)], JsonMembers::stringOr(*entry, "reason"), std::move(stored)});
        }
        for (SyncRecord& record : posted)
            if (acked.contains(record.id)) apply.acknowledged.push_back(std::move(record));
        posted.clear();
        for (const char* list : {"restamped", "records", "reset"}) arrayOf(answer, list);
        apply.seq = wholeOf(answer, "seq");
        if (const std::optional<std::int64_t> serverNow = wholeOf(answer, "now"))
            apply.clockOffset = *serverNow - answeredAt;
        bool more = JsonMembers::flag(answer, "more");

        // Sequences belong to one data set: after a change of data set, start over from 0.
        const std::optional<QString> dataId = JsonMembers::string(answer, "dataId");
        const std::optional<QString> knownDataId = repo_.metaText(kMetaDataId);
        if (dataId && !dataId->isEmpty() && dataId != knownDataId) {
            if (knownDataId && postedSeq != 0) {
                apply.seq = 0;
                more = true;
            }
            apply.dataId = *dataId;
        }
        // The data set went back to a backup: it is read again from its start, and the
        // signed-in person's changes, which it may have lost, are sent again.
        const std::optional<QString> restoreId = JsonMembers::string(answer, "restoreId");
        if (restoreId && !restoreId->isEmpty() && restoreId != repo_.metaText(kMetaRestoreKey)) {
            if (knownDataId && knownDataId == dataId && postedSeq != 0 && repo_.userId()) {
                apply.seq = 0;
                more = true;
                apply.resendOf = *repo_.userId();
            }
            apply.restoreId = *restoreId;
        }

        const bool outboxFull = cut || postedCount >= maxPatches_;
        const bool again = more || outboxFull;
        if (again && !bulk) bulk.emplace(repo_);
        const std::int64_t nextSeq = apply.seq.value_or(postedSeq);
        // With nothing posted and nothing waiting, the next round asks only for records: it
        // goes out while this answer is decoded and applied, as this answer acknowledges
        // nothing and resets nothing that the next post would carry.
        if (again && postedCount == 0 && repo_.outboxCount() == 0) {
            postedSeq = nextSeq;
            request = post(makePost({}, postedSeq, *device, maxBodyBytes_).body);
        }

        auto work = std::make_shared<AnswerRecords>();
        work->answer = parsed;
        // Lost only when a decoding threw.
        work->pool = strings_ ? std::move(strings_) : std::make_unique<StringPool>();
        work->filedAhead = repo_.indexesFiledAhead();
        QFuture<std::shared_ptr<AnswerRecords>> decoding = QtConcurrent::run(WorkThreads::pool(), decodeRecords, std::move(work));
        const std::shared_ptr<AnswerRecords> decoded = co_await decoding;
        if (!*alive) co_return;
        strings_ = std::move(decoded->pool);
        if (!decoded->readable) throw AnswerError();
        apply.restamped = std::move(decoded->restamped);
        apply.records = std::move(decoded->records);
        apply.filings = std::move(decoded->filings);
        apply.packedRows = std::move(decoded->packedRows);
        apply.partialOrders = std::move(decoded->partialOrders);
        apply.reset = std::move(decoded->reset);

        ++currentRun_.rounds;
        currentRun_.posted += static_cast<int>(postedCount);
        currentRun_.acked += static_cast<int>(apply.acknowledged.size());
        currentRun_.received += static_cast<int>(apply.records.size());
        repo_.applySync(std::move(apply));
        // The answer's tree is taken apart on a work thread (the decoding let go of it already):
        // for a large round that was a tenth of this thread's part of the round.
        WorkThreads::pool()->start([tree = std::move(parsed)]() mutable { tree.reset(); });
        if (!again) co_return;
        if (!request) {
            // Gathering the next round of patches waits for the next pass: with the applying of
            // a large answer before it, the two held the interface thread too long.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!*alive) co_return;
            postedSeq = repo_.lastServerSeq().value_or(0);
            SyncPost next = co_await prepare(postedSeq, nextPatches());
            if (!*alive) co_return;
            cut = next.cut;
            posted = std::move(next.posted);
            request = post(std::move(next.body));
        }
    }
}

QCoro::Task<> SyncService::checkServer()
{
    const LifeGuard::Token alive = guard_.token();
    const std::shared_ptr<ApiClient> client = session_.client();
    if (!client) co_return;
    try {
        const JsonObject info = co_await client->info();
        if (!*alive) co_return;
        if (const Json* app = info.if_contains("app"); app && app->is_object()) app_ = app->as_object();
        if (const QStringList urls = JsonMembers::strings(info, "servers"); !urls.isEmpty()) session_.setGroupServers(urls);
        if (const Json* limits = info.if_contains("limits"); limits && limits->is_object()) {
            const auto limitOf = [&](std::string_view name) -> std::optional<double> {
                const std::optional<double> n = JsonMembers::real(limits->as_object(), name);
                return n && *n >= 1 && *n < 9e15 ? n : std::nullopt;
            };
            if (const auto n = limitOf("maxSyncRecords")) maxPatches_ = static_cast<std::size_t>(*n);
            if (const auto n = limitOf("maxJsonBytes")) maxBodyBytes_ = static_cast<std::size_t>(*n);
            PatchLimits patchLimits = repo_.limits();
            if (const auto n = limitOf("maxRecordBytes")) patchLimits.maxRecordBytes = static_cast<std::size_t>(*n);
            if (const auto n = limitOf("maxBlobBytes")) patchLimits.maxBlobBytes = static_cast<qsizetype>(*n);
            repo_.setLimits(patchLimits);
        }
        Q_EMIT changed();
        if (state_ == SyncState::offline) kick();
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        if (!running_ && canSync() && state_ != SyncState::error) {
            const auto* api = dynamic_cast<const ApiException*>(&e);
            const auto* net = dynamic_cast<const NetworkError*>(&e);
            setState(SyncState::offline, api ? api->message() : net ? net->message() : QString());
        }
    }
}

QString SyncService::lastUpdatedText() const
{
    if (!lastSync_) return {};
    const QDateTime at = toLocal(*lastSync_);
    const QDateTime now = toLocal(QDateTime::fromMSecsSinceEpoch(clock_.nowMillis(), QTimeZone::utc()));
    if (at.date() == now.date()) return QStringLiteral("last updated ") + hhmm(at);
    return QStringLiteral("last updated %1/%2 %3")
        .arg(at.date().day(), 2, 10, QLatin1Char('0'))
        .arg(at.date().month(), 2, 10, QLatin1Char('0'))
        .arg(hhmm(at));
}

QString SyncService::serverNote() const
{
    const std::shared_ptr<ServerPool>& pool = session_.serverPool();
    const std::optional<QString>& server = session_.serverAddress();
    if (!pool || !server || pool->current().isEmpty() || pool->current() == *server) return {};
    return QStringLiteral(" - via ") + QUrl(pool->current()).authority();
}

QString SyncService::label() const
{
    const int pending = repo_.pendingCount();
    // Nothing is up to date, nor saved on this device, while the store cannot write.
    if (!writeProblem_.isEmpty() && state_ != SyncState::signedOut) return SyncTexts::cannotSave;
    switch (state_) {
    case SyncState::idle: {
        const Repo::OtherSignInChanges others = repo_.otherSignInChanges();
        const int own = pending - others.onlyOthers;
        QString text;
        if (own > 0) text = QString::number(own) + QStringLiteral(" change(s) waiting");
        else if (lastSync_) text = QStringLiteral("Up to date - ") + hhmm(toLocal(*lastSync_));
        else text = QStringLiteral("Up to date");
        if (others.records > 0)
            text += QStringLiteral(" - %1 change(s) made under another sign-in, kept until it signs in again")
                        .arg(others.records);
        if (const std::size_t refused = repo_.refusedPatches().size(); refused > 0)
            text += QStringLiteral(" - %1 change(s) refused by the server").arg(refused);
        return text + serverNote();
    }
    case SyncState::syncing:
        return QStringLiteral("Syncing...");
    case SyncState::offline: {
        if (pending == 0) return QStringLiteral("Offline - working on local data");
        QString text = QStringLiteral("Offline - ") + QString::number(pending) + QStringLiteral(" change(s) saved on this device");
        if (lastSync_) text += QStringLiteral(", ") + lastUpdatedText();
        return text;
    }
    case SyncState::error:
        return QStringLiteral("Sync problem: ") + errorText_;
    case SyncState::signedOut:
        return QStringLiteral("Signed out");
    }
    return {};
}
