/*
 * Runs one cached file through an online fetch and a failed one on a hand-driven clock, then
 * checks the offline note's wording. The note stays away for an online copy, shows a bare time on
 * the same local day and adds the date from the next day on.
 */
#include "service_test_support.h"
#include "services/offline_cache.h"
#include "store_test_support.h"
#include "ui/widgets/offline_note.h"
#include "util/dates.h"

#include <gtest/gtest.h>

using namespace ServiceTest;

TEST(OfflineNote, TellsWhenTheDeviceCopyWasLastChecked)
{
    // Starts 2024-05-01 07:30 UTC, 09:30 in Rome.
    ManualClock clock;
    const auto dir = makeTestDir();
    OfflineCache cache(dir->filePath("offline"), &clock);
    auto fetched = [](std::optional<QString>) -> QCoro::Task<CachedFetch> {
        co_return CachedFetch{false, "%PDF-1.7", "\"e1\"", "application/pdf"};
    };
    // The co_return after the throw makes this lambda a coroutine, so the error surfaces when the
    // task is awaited and not at the call.
    auto unreachable = [](std::optional<QString>) -> QCoro::Task<CachedFetch> {
        throw NetworkError(NetworkError::Kind::connection, "Connection refused");
        co_return CachedFetch{};
    };

    auto fresh = finish(cache.get("files/manual.pdf", fetched));
    const CachedFile online = fresh->get();
    EXPECT_FALSE(offlineNote(online));

    clock.advance(2 * 3600'000);
    auto later = finish(cache.get("files/manual.pdf", unreachable));
    const CachedFile copy = later->get();
    ASSERT_TRUE(copy.offline);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), QTimeZone::utc());
    EXPECT_EQ(offlineNote(copy, now), "Offline - showing the copy on this device (last updated 09:30)");

    // 23:55 in Rome the same day, then 00:05 the next.
    const QDateTime sameDay(QDate(2024, 5, 1), QTime(23, 55), localZone());
    EXPECT_EQ(offlineNote(copy, sameDay), "Offline - showing the copy on this device (last updated 09:30)");
    // Adding 600 seconds to 23:55 crosses local midnight, so the day and month appear.
    EXPECT_EQ(offlineNote(copy, sameDay.addSecs(600)),
              "Offline - showing the copy on this device (last updated 01/05 09:30)");

    CachedFile unknown = copy;
    unknown.checkedAt = {};
    EXPECT_EQ(offlineNote(unknown, now), "Offline - showing the copy on this device");
}
