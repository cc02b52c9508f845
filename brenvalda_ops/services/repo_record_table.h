#pragma once

#include "model/sync_record.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

// The store's records by id: one open-addressing table of slots that hold each record and its
// id's hash, keyed by the record's own id. A store holds millions of records; a node per id
// would cost an allocation each at opening and several times a slot's memory. Owns the
// records. Iteration order is unspecified.
class RepoRecordTable
{
    struct Slot {
        std::size_t hash = 0;
        SyncRecord* record = nullptr; // nullptr: empty
    };

public:
    RepoRecordTable() = default;
    RepoRecordTable(const RepoRecordTable&) = delete;
    RepoRecordTable& operator=(const RepoRecordTable&) = delete;
    ~RepoRecordTable();

    SyncRecord* find(const QString& id) const;
    // Starts fetching the slot where a search for the id begins, for an add soon after, and
    // gives the id's hash for that add, so that the id is hashed once.
    std::size_t prefetch(const QString& id) const;
    bool contains(const QString& id) const { return find(id) != nullptr; }
    // Takes the record and gives where it is kept; nullptr, with the record dropped, when a
    // record with its id is there already.
    SyncRecord* add(std::unique_ptr<SyncRecord> record);
    // add, with the hash prefetch gave for the record's id.
    SyncRecord* add(std::unique_ptr<SyncRecord> record, std::size_t idHash);
    // The record with that id, no longer in the table; nullptr without one.
    std::unique_ptr<SyncRecord> take(const QString& id);
    // Drops every record; the room stays.
    void clear();
    // Room for that many records without growing.
    void reserve(std::size_t count);
    std::size_t size() const { return size_; }

    class const_iterator
    {
    public:
        SyncRecord* operator*() const { return slot_->record; }
        const_iterator& operator++()
        {
            ++slot_;
            skipEmpty();
            return *this;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.slot_ == b.slot_; }

    private:
        friend class RepoRecordTable;
        const_iterator(const Slot* slot, const Slot* end) : slot_(slot), end_(end) { skipEmpty(); }
        void skipEmpty()
        {
            while (slot_ != end_ && !slot_->record) ++slot_;
        }
        const Slot* slot_;
        const Slot* end_;
    };
    const_iterator begin() const { return {slots_.data(), slots_.data() + slots_.size()}; }
    const_iterator end() const { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }

private:
    std::size_t home(std::size_t hash) const;
    void grow(std::size_t capacity);

    std::vector<Slot> slots_; // a power of two of them, or none
    std::size_t size_ = 0;
};
