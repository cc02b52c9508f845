#pragma once

// What a piece of code read from one store while it ran: the record types it listed, the keys
// it looked up by index and the records it asked for by id, found or not. A listener that learns its
// interest this way cannot forget a type it reads. Scopes nest; the reads of an inner scope
// (a builder inside a builder's content) are its own.

#include "model/record_changes.h"

#include <QSet>
#include <QString>

#include <string>

class Repo;

class RepoReads {
public:
    explicit RepoReads(const Repo* repo) : repo_(repo), outer_(current_) { current_ = this; }
    ~RepoReads() { current_ = outer_; }
    RepoReads(const RepoReads&) = delete;
    RepoReads& operator=(const RepoReads&) = delete;

    const RecordInterest& reads() const { return reads_; }

    // What to watch after a build that read these.
    static void learn(RecordInterest& watched, const RecordInterest& reads) { watched.unite(reads); }
    // Called by the store on every read.
    static void type(const Repo* repo, const QString& type)
    {
        if (current_ && current_->repo_ == repo) current_->reads_.types.insert(type);
    }
    static void id(const Repo* repo, const QString& id)
    {
        if (current_ && current_->repo_ == repo) current_->reads_.ids.insert(id);
    }
    // False when no scope of the store listens.
    static bool indexed(const Repo* repo, const RecordIndexSpec& spec, const std::string& from, const std::string& to)
    {
        if (!current_ || current_->repo_ != repo) return false;
        current_->reads_.addIndexRead({&spec, from, to});
        return true;
    }
    // For a kept answer given again without reading: the reads that made it.
    static void again(const Repo* repo, const RecordInterest& reads)
    {
        if (!current_ || current_->repo_ != repo) return;
        current_->reads_.unite(reads);
    }

private:
    const Repo* repo_;
    RepoReads* outer_;
    RecordInterest reads_;
    static inline thread_local RepoReads* current_ = nullptr;
};
