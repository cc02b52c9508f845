// The synchronisation after a large import: thousands of entries posted, acknowledged and sent
// back numbered, a page at a time, while the window keeps turning.
#include "devserver_support.h"
#include "logbook/logbook_import.h"
#include "ui_stall_watch.h"
#include "util/dates.h"
#include "helpers/logbook_export_text.h"

#include <QDate>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace ServiceTest;

namespace {

// Writes the rows as the import screen does.
void importRows(Repo& repo, const QString& userId, int rows)
{
    const LogbookCsvImport file = LogbookCsvImport::parse(LogbookExportText::rows(rows), LogCategory::helicopter, "heli_logbook.csv", userId);
    for (const ImportRow& row : file.rows) {
        FieldChanges fields = row.fields;
        fields.set(QStringLiteral("_deleted"), Json(false));
        repo.patch(QStringLiteral("logEntry"), file.importId(row), fields);
    }
}

} // namespace

// Twelve thousand imported entries go out in the server's rounds of 5 000 and come back
// numbered in its pages of 2 000, each answer acknowledging a round: every post is written and
// every answer applied while the event loop keeps turning, and the store then holds, on disk
// too, exactly the entries written, each under the server's number.
TEST_F(DevServerTest, ALargeImportSynchronisesWhileTheEventLoopKeepsTurning)
{
    constexpr int kRows = 12'000;
    auto pia = personDevice("pia", {{"roles", JsonArray{"pilot"}}});
    importRows(pia->repo, "u-pia", kRows);
    ASSERT_EQ(pia->repo.outboxCount(), std::size_t(kRows));
    std::map<QString, SyncRecord> written;
    for (const SyncRecord* r : pia->repo.ofType("logEntry")) written.emplace(r->id, r->copy());

    UiTest::StallWatch watch;
    auto done = track(pia->sync.syncNow());
    ASSERT_TRUE(spinUntil([&] { return done->done; }, 600'000));
    ASSERT_NO_THROW(done->get());
    EXPECT_EQ(pia->sync.state(), SyncState::idle);
    EXPECT_EQ(pia->sync.lastRun().acked, kRows);
    EXPECT_GE(pia->sync.lastRun().rounds, kRows / 2000) << "posted in rounds, answered in pages";
    // How long a pass stands still is the benchmark's to measure (a loaded machine stretches
    // any pass): here, that the loop turns between the pages and rounds.
    EXPECT_GT(watch.passes(), 50) << "the event loop kept turning";
    EXPECT_EQ(pia->repo.outboxCount(), 0u);

    const QString file = pia->repo.path();
    closeDevice(pia);
    Repo reopened(RepoOptions{.path = file});
    EXPECT_EQ(reopened.outboxCount(), 0u);
    const QList<const SyncRecord*> entries = reopened.ofType("logEntry");
    ASSERT_EQ(entries.size(), kRows);
    int changed = 0;
    int unnumbered = 0;
    qint64 last = 0;
    for (const SyncRecord* r : entries) {
        const auto before = written.find(r->id);
        const std::optional<DevServer::StoredRecord> stored = server->record(r->id.toStdString());
        if (before == written.end() || !(r->fields() == before->second.fields())) ++changed;
        if (!stored || r->seq == 0 || r->seq != stored->seq) ++unnumbered;
        last = std::max(last, r->seq);
    }
    EXPECT_EQ(changed, 0) << "entries whose fields are not those written";
    EXPECT_EQ(unnumbered, 0) << "entries without the server's number";
    EXPECT_GE(reopened.lastServerSeq().value_or(0), last);
}
