/*
 * Turns the puts of the areas into patches, gathers them into batches of one author and moment,
 * and sends them through the server's sync exchange. Context and Author are thin fronts over
 * Writer, which also holds an in-memory copy of the store. A put changes that copy at once; after
 * a post, what the server stored is read into it, so later lookups see derived values too. Server
 * writes run under the database lock, between a post and a fresh read.
 */
#include "demo/demo_context.h"

#include "server.h"
#include "store/record_store.h"
#include "store/server_records.h"
#include "store/sync_exchange.h"

#include "model/hlc.h"
#include "model/memory_lookup.h"
#include "model/patch_builder.h"
#include "util/dates.h"

#include <QHash>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace DevServer::Demo {

QString demoId(std::string_view name)
{
    // Ids follow from this value and the name alone: another value would give other ids at the
    // next seed, and two records given the same name would share one id.
    static const QUuid space("{6f1f5c9e-2d2b-4c1e-9a7e-3b9d2f0c8a41}");
    return QUuid::createUuidV5(space, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
        .toString(QUuid::WithoutBraces);
}

Json texts(std::initializer_list<const char*> items)
{
    JsonArray list;
    for (const char* item : items) list.emplace_back(item);
    return list;
}

// Queues records per author and posts them through the server's sync exchange, as many in one
// post as a device may send; keeps a copy of everything the server holds, read back after
// every write.
class Context::Writer {
public:
    explicit Writer(Server& server)
        : server_(server), clock_(QStringLiteral("demo"), [&server] { return server.clock().nowMillis(); }),
          batchLimit_(server.options().maxSyncRecords)
    {
        // Starts from sequence 0, so what the store already holds is in the copy before the first
        // put.
        readBack();
    }

    void put(const QString& userId, std::optional<std::int64_t> at, const QString& type, const QString& id, const FieldChanges& changes)
    {
        // A post has one author and one moment, so a change of either sends the batch first, as
        // does a full one: with a limit of 2, a third put posts the two before it. This must come
        // before author_ and at_ change, since post() still needs the old values.
        if (userId != author_ || at != at_ || batch_.size() >= batchLimit_) post();
        author_ = userId;
        at_ = at;
        SyncRecord patch = PatchBuilder(clock_, userId).patch(type, id, changes);
        // What follows reads it at once, as a device reads its own writes before they are sent.
        records_->put(patch);
        if (const auto queued = queuedAt_.constFind(id); queued != queuedAt_.constEnd()) {
            // The stored position holds because batch_ only grows until post() clears it together
            // with queuedAt_.
            SyncRecord& earlier = batch_[*queued];
            if (earlier.type != type)
                throw SeedError("The demo writes " + id.toStdString() + " as " + earlier.type.toStdString() + " and as " +
                                type.toStdString());
            earlier.mergeFrom(std::move(patch));
            return;
        }
        queuedAt_.insert(id, batch_.size());
        batch_.push_back(std::move(patch));
    }

    void post()
    {
        if (batch_.empty()) return;
        JsonArray patches;
        patches.reserve(batch_.size());
        for (const SyncRecord& record : batch_) patches.push_back(record.toJson());
        JsonObject request{{"seq", readSeq_}, {"patches", std::move(patches)}};
        const Caller caller{author_.toStdString(), std::string(), false};
        const JsonObject answer = at_ ? server_.sync().runAsOf(request, caller, *at_) : server_.sync().run(request, caller);
        // Put together before the batch is cleared and the copy replaced, as the message needs the
        // refused record and its author's name. The first refusal stands for the rest.
        std::string refusal;
        if (const Json* refused = answer.if_contains("refused"); refused && !refused->as_array().empty()) {
            const JsonObject& first = refused->as_array().front().as_object();
            const SyncRecord& record = batch_.at(static_cast<std::size_t>(first.at("index").to_number<std::int64_t>()));
            refusal = "The server refused the demo's " + record.type.toStdString() + " " + record.id.toStdString() +
                      " written by " + nameOf(author_) + ": " + std::string(first.at("reason").as_string());
        }
        batch_.clear();
        queuedAt_.clear();
        if (!refusal.empty()) {
            // The copy holds what was queued: read everything again, without the refused post.
            records_ = std::make_unique<MemoryLookup>();
            readSeq_ = 0;
        }
        readBack();
        // Thrown last, once the queue is empty and the copy has been read again from the server.
        if (!refusal.empty()) throw SeedError(refusal);
    }

    void writeAsServer(const QString& type, const QString& id, const FieldChanges& changes)
    {
        withDatabase([&](LockedDb& db) { ServerRecords::write(server_, db, type, id, changes, "server"); });
    }

    void withDatabase(const std::function<void(LockedDb&)>& work)
    {
        // The work finds the queued records in the store. post() and readBack() take the database
        // lock themselves, so both stay outside the block that holds it.
        post();
        {
            auto db = server_.database().lock();
            work(db);
            // Later writes of the demo sort after the server's own stamps.
            if (const std::optional<Hlc> last = server_.sync().stamps().last()) clock_.receive(*last);
        }
        readBack();
    }

    const RecordLookup& records() const { return *records_; }

    // A user queued but not yet posted is posted first.
    QString userId(std::string_view username)
    {
        const QString name = QString::fromUtf8(username.data(), static_cast<qsizetype>(username.size()));
        // Names enter userIds_ through readBack() alone, so a person still in the queue has to be
        // posted before the lookup.
        if (!userIds_.contains(name)) post();
        const auto found = userIds_.constFind(name);
        if (found == userIds_.constEnd()) throw SeedError("The demo has no user " + std::string(username));
        return *found;
    }

private:
    std::string nameOf(const QString& userId) const
    {
        const SyncRecord* user = records_->get(userId);
        const QString name = user ? Person(*user).username() : QString();
        return (name.isEmpty() ? userId : name).toStdString();
    }

    // What the server stored since the last read, as the devices would receive it.
    void readBack()
    {
        std::vector<StoredRecord> changed;
        {
            auto db = server_.database().lock();
            // The limit is in effect none. The sequence number is read under the same lock as the
            // records, so that no write falls between the two and is missed by the next read.
            changed = RecordStore::changedSince(db, readSeq_, static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max()));
            readSeq_ = RecordStore::currentSeq(db);
        }
        for (StoredRecord& stored : changed) {
            const SyncRecord record = SyncRecord::fromJson(Json(std::move(stored).toJson()));
            records_->put(record);
            if (record.type == Person::recordType)
                if (const QString username = Person(record).username(); !username.isEmpty()) userIds_.insert(username, record.id);
        }
    }

    Server& server_;
    HlcClock clock_;
    std::size_t batchLimit_;
    QString author_;
    std::optional<std::int64_t> at_;
    std::vector<SyncRecord> batch_;
    QHash<QString, std::size_t> queuedAt_;
    std::int64_t readSeq_ = 0;
    std::unique_ptr<MemoryLookup> records_ = std::make_unique<MemoryLookup>();
    QHash<QString, QString> userIds_;
};

void Author::put(const QString& type, const QString& id, const FieldChanges& changes) const
{
    context_->writer_->put(userId_, at_, type, id, changes);
}

// The times come from one reading of the clock, so day and moment agree even when a seed runs past
// midnight. Members are initialised in the order of their declaration, which now and today rely
// on.
Context::Context(Server& server, DemoSize size)
    : server(server), size(size), nowMillis(server.clock().nowMillis()),
      now(QDateTime::fromMSecsSinceEpoch(nowMillis, QTimeZone::utc())), today(toLocal(now).date()),
      writer_(std::make_unique<Writer>(server))
{
}

// Defined here because Writer is incomplete in the header. Destruction posts nothing: records
// still queued are dropped unless flush() ran.
Context::~Context() = default;

QDateTime Context::lastAt(const QTime& localTime) const
{
    // Seeded at 10:00 local time, 08:00 gives today and 14:00 gives yesterday; the exact moment of
    // the seed counts as past.
    const QDateTime at = QDateTime(today, localTime, localZone()).toUTC();
    return at <= now ? at : QDateTime(today.addDays(-1), localTime, localZone()).toUTC();
}

Author Context::as(std::string_view username) { return Author(*this, writer_->userId(username)); }

Author Context::asUser(const QString& userId) { return Author(*this, userId); }

Desk Context::desk(std::string_view username) { return Desk(*this, as(username)); }

Desk Context::deskOf(const QString& userId) { return Desk(*this, asUser(userId)); }

QString Context::userId(std::string_view username) { return writer_->userId(username); }

void Context::flush() { writer_->post(); }

void Context::writeAsServer(const QString& type, const QString& id, const FieldChanges& changes)
{
    writer_->writeAsServer(type, id, changes);
}

void Context::withDatabase(const std::function<void(LockedDb&)>& work) { writer_->withDatabase(work); }

const RecordLookup& Context::records() const { return writer_->records(); }

void Context::addLogin(const QString& userId)
{
    // Posted first, so that a refused person ends the seed before an account is added for them.
    flush();
    const std::optional<Person> person = Lookups::person(records(), userId);
    if (!person) throw SeedError("The demo gives a login to " + userId.toStdString() + ", who is no person");
    const std::string email = person->record().str("email").value_or(QString()).toStdString();
    const std::string username = person->username().toStdString();
    {
        auto db = server.database().lock();
        server.accounts().addAccount(db, userId.toStdString(), username, email, std::nullopt);
    }
    QStringList roles = person->record().strings("roles");
    users_.push_back({userId.toStdString(), username, person->fullName().toStdString(), roles.join(u',').toStdString()});
}

} // namespace DevServer::Demo
