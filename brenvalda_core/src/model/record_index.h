#pragma once

#include "model/sync_record.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// What an index files the records of one type under: the text of one field, or keys that a
// function reads from the record (a duty's crew, for one). Keys are UTF-8 texts; a record may
// have none, one or several. Specs live for the whole program: an index is known by its
// spec's address.
class RecordIndexSpec
{
public:
    using KeysOf = std::function<void(const SyncRecord&, std::vector<std::string>& keys)>;
    // A number the records under each key are also ordered by (a time, say), so that an index
    // counts those within a span of it at the cost of two searches.
    using OrderOf = std::function<std::int64_t(const SyncRecord&)>;

    // The fields keysOf and orderOf read, where they read only some: keys, and starts of keys
    // ending in "*". A record still packed is then filed from a copy of those fields alone,
    // read without unpacking it (FieldMap::peek): most records are never read otherwise.
    // keysOf and orderOf of such a spec read nothing but the record given, so records that
    // arrive are filed under them off the interface thread (RecordIndex::filingsOf).
    using Reads = std::vector<std::string>;

    RecordIndexSpec(QString type, KeysOf keysOf) : type_(std::move(type)), keysOf_(std::move(keysOf)) {}
    RecordIndexSpec(QString type, KeysOf keysOf, OrderOf orderOf)
        : type_(std::move(type)), keysOf_(std::move(keysOf)), orderOf_(std::move(orderOf))
    {
    }
    RecordIndexSpec(QString type, Reads reads, KeysOf keysOf, OrderOf orderOf = {})
        : type_(std::move(type)), reads_(std::move(reads)), keysOf_(std::move(keysOf)), orderOf_(std::move(orderOf))
    {
    }
    RecordIndexSpec(const RecordIndexSpec&) = delete;
    RecordIndexSpec& operator=(const RecordIndexSpec&) = delete;

    // The records of the type by the text form of the field (see textOf); an absent or null
    // field files the record under "". One spec per type and field for the whole program.
    static const RecordIndexSpec& field(const QString& type, const QString& key);

    const QString& type() const { return type_; }
    void keysOf(const SyncRecord& record, std::vector<std::string>& keys) const;
    // The record is filed under the key.
    bool files(const SyncRecord& record, const std::string& key) const;
    // The record is filed under a key from..to (text order, both included).
    bool filesIn(const SyncRecord& record, const std::string& from, const std::string& to) const;
    // The record is filed under one of the keys (sorted, each once).
    bool filesAny(const SyncRecord& record, const std::vector<std::string>& keys) const;
    // The texts as keys: sorted, each once.
    static std::vector<std::string> keysFrom(const QStringList& texts);
    bool ordered() const { return bool(orderOf_); }
    // 0 for a spec without an order.
    std::int64_t orderOf(const SyncRecord& record) const;
    // Both at once, reading a packed record once.
    std::int64_t keysAndOrderOf(const SyncRecord& record, std::vector<std::string>& keys) const;
    // It names the fields it reads (see Reads).
    bool namesItsReads() const { return !reads_.empty(); }
    const Reads& reads() const { return reads_; }

private:
    // The record itself, or for a packed one with reads, a copy of the fields read.
    const SyncRecord& readable(const SyncRecord& record, std::optional<SyncRecord>& copy) const;

    QString type_;
    Reads reads_;
    KeysOf keysOf_;
    OrderOf orderOf_;
};

// Indexes over a store's records, built on first use from the records of the spec's type and
// kept up to date by the store, which reports every record it adds, changes, retypes or drops
// (records added are filed together when the index is next read).
// Answers keep the store order of ofType(), deleted records included, so a query through an
// index gives what filtering ofType() gives, at the cost of its answer.
//
// Not thread-safe, also for reads (the first query builds).
class RecordIndex
{
public:
    // The records of a type in store order, when an index is built.
    using Source = std::function<QList<const SyncRecord*>(const QString& type)>;
    struct Item {
        std::uint64_t order;
        const SyncRecord* record;
    };
    // Where a record is filed under one spec, worked out ahead of adding it.
    struct Filing {
        const RecordIndexSpec* spec = nullptr;
        std::vector<std::string> keys;
        std::int64_t rank = 0;
    };
    using Filings = std::vector<Filing>;

    explicit RecordIndex(Source source);
    RecordIndex(const RecordIndex&) = delete;
    RecordIndex& operator=(const RecordIndex&) = delete;
    ~RecordIndex();

    // The records filed under the key, in store order.
    QList<const SyncRecord*> find(const RecordIndexSpec& spec, const QString& key) const;
    // The records filed under a key from..to (text order, both included), in store order, each
    // once.
    QList<const SyncRecord*> findIn(const RecordIndexSpec& spec, const QString& from, const QString& to) const;
    // The same with each record's place in store order, for stores that lay other records over
    // the answer.
    std::vector<Item> items(const RecordIndexSpec& spec, const std::string& key) const;
    std::vector<Item> itemsIn(const RecordIndexSpec& spec, const std::string& from, const std::string& to) const;
    // The records filed under any of the keys, in store order, each once.
    QList<const SyncRecord*> findAny(const RecordIndexSpec& spec, const QStringList& keys) const;
    std::vector<Item> itemsAny(const RecordIndexSpec& spec, const std::vector<std::string>& keys) const;
    // The record's place in store order in the spec's index (built when it is not).
    std::optional<std::uint64_t> orderOf(const RecordIndexSpec& spec, const SyncRecord& record) const;
    // With an ordered spec: how many records filed under the key have an order from..to (both
    // included).
    std::size_t countIn(const RecordIndexSpec& spec, const std::string& key, std::int64_t from, std::int64_t to) const;

    // The built specs that name their reads: those a record can be filed under on another
    // thread (filingsOf) before it is added.
    std::vector<const RecordIndexSpec*> specsFiledAhead() const;
    // Where the record goes under each of the specs of its type; reads the record alone, so
    // any thread may call it for a record it holds.
    static Filings filingsOf(const SyncRecord& record, const std::vector<const RecordIndexSpec*>& specs);

    // From now on the spec's index notes the keys under which records come, go or change
    // (takeTouched); building it when it is not.
    void noteTouched(const RecordIndexSpec& spec) const;
    // The keys noted since the last call, by spec, each list sorted and each key once.
    std::map<const RecordIndexSpec*, std::vector<std::string>> takeTouched();

    // --- Upkeep, called by the store ---
    // A new record, last in its type's store order; filed under the specs of `filed`
    // (filingsOf of this record as it is now) as they say, which are taken from it, and
    // under the other built specs as it reads.
    void added(const SyncRecord& record, Filings* filed = nullptr);
    // Fields of the record changed in place.
    void changed(const SyncRecord& record);
    // The record now has another type and is last in that type's store order.
    void retyped(const SyncRecord& record, const QString& oldType);
    // The record leaves the store; call before it is freed.
    void removed(const SyncRecord& record);
    // Every index forgets what it holds and builds again on its next use.
    void reset();

private:
    struct Built;
    Built& built(const RecordIndexSpec& spec) const;
    void eachBuilt(const QString& type, const std::function<void(Built&)>& fn) const;

    Source source_;
    mutable std::unordered_map<const RecordIndexSpec*, std::unique_ptr<Built>> built_;
    // The same by type: each record added or changed goes to those of its type alone.
    mutable QHash<QString, std::vector<Built*>> builtOfType_;
    // Specs whose indexes note their keys touched, also once built again.
    mutable std::vector<const RecordIndexSpec*> noted_;
};
