#include "service_test_support.h"
#include "services/offline_cache.h"
#include "services/offline_files.h"
#include "services/signal_await.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

class OfflineCacheTest : public ::testing::Test {
protected:
    OfflineCache::Fetch answering(CachedFetch answer)
    {
        return [this, answer](std::optional<QString> etag) -> QCoro::Task<CachedFetch> {
            asked << etag.value_or("-");
            co_return answer;
        };
    }
    OfflineCache::Fetch failing(std::exception_ptr error)
    {
        return [this, error](std::optional<QString> etag) -> QCoro::Task<CachedFetch> {
            asked << etag.value_or("-");
            std::rethrow_exception(error);
            co_return CachedFetch{};
        };
    }

    ManualClock clock;
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    OfflineCache cache{dir->filePath("offline"), &clock};
    QStringList asked;
};

} // namespace

TEST_F(OfflineCacheTest, RevalidatesKeepsAndFallsBackToTheDeviceCopy)
{
    const auto noServer = std::make_exception_ptr(ApiException(0, "No server can be reached"));
    auto nothing = finish(cache.get("aero", failing(noServer)));
    EXPECT_THROW(nothing->get(), ApiException) << "no copy: the failure passes on";

    auto first = finish(cache.get("aero", answering({false, "v1 bytes", "\"e1\"", "application/json"})));
    EXPECT_EQ(first->get().bytes, "v1 bytes");
    EXPECT_FALSE(first->get().offline);

    clock.advance(60'000);
    auto same = finish(cache.get("aero", answering({true, {}, "\"e1\"", {}})));
    EXPECT_EQ(same->get().bytes, "v1 bytes");
    EXPECT_EQ(same->get().checkedAt.toMSecsSinceEpoch(), clock.nowMillis()) << "the check time moves on";
    EXPECT_EQ(asked.last(), "\"e1\"") << "asked with the cached entity tag";

    auto down = finish(cache.get("aero", failing(std::make_exception_ptr(NetworkError(NetworkError::Kind::timeout, "late")))));
    EXPECT_TRUE(down->get().offline);
    EXPECT_EQ(down->get().bytes, "v1 bytes");
    EXPECT_TRUE(cache.isOffline());

    auto fresh = finish(cache.get("aero", answering({false, "v2", "\"e2\"", "application/json"})));
    EXPECT_EQ(fresh->get().bytes, "v2");
    EXPECT_FALSE(cache.isOffline());

    const int before = static_cast<int>(asked.size());
    auto quick = finish(cache.get("aero", failing(noServer), {.revalidate = false}));
    EXPECT_EQ(quick->get().bytes, "v2");
    EXPECT_EQ(asked.size(), before) << "without revalidation the server is not asked";

    // Another cache over the same folder (the next start) finds the copy.
    OfflineCache again(dir->filePath("offline"), &clock);
    EXPECT_EQ(again.cached("aero")->etag, "\"e2\"");
    EXPECT_FALSE(again.cached("manual:7"));
}

TEST_F(OfflineCacheTest, CallersOfOneKeyShareOneLookup)
{
    auto release = std::make_shared<Latch>();
    int calls = 0;
    OfflineCache::Fetch slow = [&calls, release](std::optional<QString>) -> QCoro::Task<CachedFetch> {
        ++calls;
        co_await release->wait();
        co_return CachedFetch{false, "shared", "\"e\"", "text/plain"};
    };
    auto a = track(cache.get("file:a.pdf", slow));
    auto b = track(cache.get("file:a.pdf", slow));
    auto other = track(cache.get("file:b.pdf", slow));
    EXPECT_EQ(calls, 2);
    release->set();
    ASSERT_TRUE(spinUntil([&] { return a->done && b->done && other->done; }));
    EXPECT_EQ(a->get().bytes, "shared");
    EXPECT_EQ(b->get().bytes, "shared");
}

TEST(OfflineFilesSourceUrl, PointsAtTheMediaRepository)
{
    const auto credit = [](QString site, QString title) {
        PhotoCredit c;
        c.site = std::move(site);
        c.title = std::move(title);
        return std::optional<PhotoCredit>(c);
    };
    EXPECT_EQ(OfflineFiles::sourceUrl(credit("Wikimedia Commons", "File:AW139 at Bolzano.jpg")),
              "https://commons.wikimedia.org/wiki/Special:FilePath/AW139_at_Bolzano.jpg?width=1024");
    EXPECT_EQ(OfflineFiles::sourceUrl(credit("commons.WIKIMEDIA.org", " file: Rotor & sky (2).png ")),
              "https://commons.wikimedia.org/wiki/Special:FilePath/Rotor_%26_sky_%282%29.png?width=1024");
    EXPECT_FALSE(OfflineFiles::sourceUrl(credit("Wikimedia Commons", "File:  ")));
    EXPECT_FALSE(OfflineFiles::sourceUrl(credit("Flickr", "File:x.jpg")));
    EXPECT_FALSE(OfflineFiles::sourceUrl(std::nullopt));
}
