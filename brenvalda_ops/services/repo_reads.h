#pragma once

// What a piece of code read from one store while it ran: the record types it listed or looked
// up by index and the records it asked for by id, found or not. A listener that learns its
// interest this way cannot forget a type it reads. Scopes nest; the reads of an inner scope
// (a builder inside a builder's content) are its own.

#include "model/record_changes.h"

#include <QSet>
#include <QString>

class Repo;

class RepoReads {
public:
    explicit RepoReads(const Repo* repo) : repo_(repo), outer_(current_) { current_ = this; }
    ~RepoReads() { current_ = outer_; }
    RepoReads(const RepoReads&) = delete;
    RepoReads& operator=(const RepoReads&) = delete;

    const RecordInterest& reads() const { return reads_; }

    // What to watch after a build that read these.
    static void learn(RecordInterest& watched, const RecordInterest& reads)
    {
        watched.types.unite(reads.types);
        watched.ids.unite(reads.ids);
    }
    // Whether the notice being delivered holds a change made on this device. A listener that
    // learned its interest takes those too: the user's own change may come with a change beside
    // the store (a record just made whose id the screen keeps) that no read could tell.
    static bool local(const Repo* repo) { return delivering_.contains(repo); }
    // Called by the store (interface thread only).
    static void wroteLocally(const Repo* repo) { writing_.insert(repo); }
    static void delivering(const Repo* repo)
    {
        if (writing_.remove(repo)) delivering_.insert(repo);
        else delivering_.remove(repo);
    }
    static void forget(const Repo* repo)
    {
        writing_.remove(repo);
        delivering_.remove(repo);
    }

    // Called by the store on every read.
    static void type(const Repo* repo, const QString& type)
    {
        if (current_ && current_->repo_ == repo) current_->reads_.types.insert(type);
    }
    static void id(const Repo* repo, const QString& id)
    {
        if (current_ && current_->repo_ == repo) current_->reads_.ids.insert(id);
    }
    // For a kept answer given again without reading: the reads that made it.
    static void again(const Repo* repo, const RecordInterest& reads)
    {
        if (!current_ || current_->repo_ != repo) return;
        current_->reads_.types.unite(reads.types);
        current_->reads_.ids.unite(reads.ids);
    }

private:
    const Repo* repo_;
    RepoReads* outer_;
    RecordInterest reads_;
    static inline thread_local RepoReads* current_ = nullptr;
    static inline QSet<const Repo*> writing_;
    static inline QSet<const Repo*> delivering_;
};
