/*
 * Opens stores on one path in a temporary directory; their wall clock reads the fixture's own
 * number on each call, so a test moves time by assigning it, even while a store is open.
 */
#pragma once
// A store on a fresh file with a hand-driven wall clock.
#include "services/repo.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

#include <memory>

class RepoFileTest : public ::testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    QString path = dir->filePath("brenvalda_ops.db");
    qint64 now = 1'714'548'600'000;

    std::unique_ptr<Repo> open()
    {
        return std::make_unique<Repo>(RepoOptions{.path = path, .wall = [this] { return now; }});
    }

    static QStringList ids(const QList<const SyncRecord*>& records)
    {
        QStringList out;
        for (const SyncRecord* r : records) out << r->id;
        return out;
    }
};
