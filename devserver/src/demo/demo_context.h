#pragma once

// What every area of the demo company writes with. An area writes a record as the user who
// writes it in real use (`demo.as("olga.office").put(…)`): the record goes to the server in a
// post of that user's records, through the same exchange as POST /api/sync, so the write rules,
// the author checks and the server's derivations apply. Types only the server writes go through
// the server's own code (`writeAsServer`, `withDatabase`). What earlier areas wrote is read back
// through `records()` with the core's lookups.

#include "demo/demo_company.h"
#include "store/database.h"

#include "model/field_changes.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "util/dates.h"
#include "util/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace DevServer {
class Server;
}

namespace DevServer::Demo {

// Stable ids across seeds, shaped like every other record id (a name-based UUID).
QString demoId(std::string_view name);
// A list of texts as a field value.
Json texts(std::initializer_list<const char*> items);

// The seed cannot go on: a record was refused (the demo or a rule is wrong) or the server failed.
class SeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Context;
class Desk;

// A user who writes records of the demo.
class Author {
public:
    // Queued as written by this user (every field's author) and posted with the user's next
    // batch; a second put of the same id before then merges into the first.
    void put(const QString& type, const QString& id, const FieldChanges& changes) const;
    const QString& userId() const { return userId_; }
    // The same user writing at a moment of the past: the write rules judge the post as at that
    // moment (a mission taken while the shift that took it ran).
    Author at(const QDateTime& moment) const
    {
        Author out = *this;
        out.at_ = moment.toMSecsSinceEpoch();
        return out;
    }

private:
    friend class Context;
    Author(Context& context, QString userId) : context_(&context), userId_(std::move(userId)) {}
    Context* context_;
    QString userId_;
    std::optional<std::int64_t> at_;
};

class Context {
public:
    Context(Server& server, DemoSize size);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    Server& server;
    const DemoSize size;
    bool large() const { return size == DemoSize::large; }
    // When the seed runs: the local day, and the moment in UTC. Dates of the demo are relative to it.
    const std::int64_t nowMillis;
    const QDateTime now;
    const QDate today;
    // The last moment before the seed at that local time of day: today's once it is past, else
    // yesterday's. Events of the day keep their hours whatever the hour of the seed.
    QDateTime lastAt(const QTime& localTime) const;

    // The user with that user name, as written so far; throws SeedError when none.
    Author as(std::string_view username);
    Author asUser(const QString& userId);
    QString userId(std::string_view username);
    // The store as that user's device works on it, for the core's own operations (starting a
    // duty, adding an OFP leg): it reads records() and queues its patches as the user's.
    Desk desk(std::string_view username);
    Desk deskOf(const QString& userId);

    // Posts what is queued, so that what follows (and the rules judging it) sees it.
    void flush();
    // The server's own write of a record (types no user writes: regions, station logins).
    void writeAsServer(const QString& type, const QString& id, const FieldChanges& changes);
    // Runs the server's code of a route (bookings, manifests) with the database lock held,
    // after what is queued is posted; what it writes is read back afterwards.
    void withDatabase(const std::function<void(LockedDb&)>& work);

    // Every record the server holds so far and what is queued, as the core's lookups read them.
    const RecordLookup& records() const;

    // Gives a written person a login by one-time link only and lists them among the demo users.
    void addLogin(const QString& userId);
    const std::vector<DemoUser>& users() const { return users_; }

private:
    friend class Author;
    class Writer;
    std::unique_ptr<Writer> writer_;
    std::vector<DemoUser> users_;
};

class Desk : public RecordLookup {
public:
    Desk(Context& context, Author author) : context_(&context), author_(author) {}

    const SyncRecord* get(const QString& id) const override { return context_->records().get(id); }
    QList<const SyncRecord*> ofType(const QString& type) const override { return context_->records().ofType(type); }
    QList<const SyncRecord*> indexed(const RecordIndexSpec& spec, const QString& key) const override
    {
        return context_->records().indexed(spec, key);
    }
    QList<const SyncRecord*> indexedIn(const RecordIndexSpec& spec, const QString& from, const QString& to) const override
    {
        return context_->records().indexedIn(spec, from, to);
    }
    QList<const SyncRecord*> indexedAny(const RecordIndexSpec& spec, const QStringList& keys) const override
    {
        return context_->records().indexedAny(spec, keys);
    }
    void patch(const QString& type, const QString& id, const FieldChanges& changes) override
    {
        if (!changes.empty()) author_.put(type, id, changes);
    }
    bool hasPending(const QString&) const override { return false; }
    const Author& author() const { return author_; }

private:
    Context* context_;
    Author author_;
};

} // namespace DevServer::Demo
