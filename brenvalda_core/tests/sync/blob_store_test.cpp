/*
 * Checks that blob ids are the SHA-256 of the content as lower-case hex, and that the cache holds
 * to its bound in bytes, dropping the least recently used blobs first.
 */
#include "sync/blob_cache.h"
#include "sync/blob_id.h"

#include <gtest/gtest.h>

TEST(BlobId, IsTheLowerCaseHexDigestOfTheBytes)
{
    // SHA-256 of "abc" from FIPS 180-2.
    EXPECT_EQ(BlobId::of("abc"), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // Empty content has an id too, the well-known digest of zero bytes.
    EXPECT_EQ(BlobId::of(QByteArray()), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_TRUE(BlobId::isValid(BlobId::of("x")));
}

TEST(BlobId, RejectsAnythingButSixtyFourLowerCaseHexDigits)
{
    const QString good = BlobId::of("x");
    // The last one is 15 + 49 = 64 characters long, so it is its characters and not its length
    // that must get it rejected.
    for (const QString& bad : {QString(), good.left(63), good + "0", good.toUpper(), good.left(63) + "g",
                               QStringLiteral("../../api/admin") + good.left(49)}) {
        EXPECT_FALSE(BlobId::isValid(bad)) << bad.toStdString();
    }
}

TEST(BlobCache, EvictsTheLeastRecentlyUsedBeyondTheBound)
{
    BlobCache cache(10);
    cache.put("a", "1234");
    cache.put("b", "1234");
    ASSERT_TRUE(cache.get("a")); // a is now the most recent
    cache.put("c", "1234");      // 12 bytes > 10: b leaves
    EXPECT_TRUE(cache.contains("a"));
    EXPECT_FALSE(cache.contains("b"));
    EXPECT_TRUE(cache.contains("c"));
    EXPECT_EQ(cache.totalBytes(), 8);

    // 8 - 4 + 6 = 10 just meets the bound, so c stays. Counting the old size as well would give 14
    // and push a blob out.
    cache.put("a", "123456"); // replacing counts the new size only
    EXPECT_EQ(cache.totalBytes(), 10);
    EXPECT_EQ(cache.get("a"), QByteArray("123456"));

    // Lowering the bound evicts at once: c is the older one and leaves, and the 6 bytes of a fit
    // exactly.
    cache.setMaxBytes(6);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_TRUE(cache.contains("a"));
}

TEST(BlobCache, DoesNotKeepABlobLargerThanTheBound)
{
    BlobCache cache(4);
    cache.put("small", "12");
    // 5 bytes can never fit in 4, so the blob is refused without costing the smaller one its
    // place.
    cache.put("big", "12345");
    EXPECT_FALSE(cache.contains("big"));
    EXPECT_TRUE(cache.contains("small"));
    EXPECT_EQ(cache.totalBytes(), 2);
    cache.remove("small");
    EXPECT_EQ(cache.totalBytes(), 0);
    EXPECT_FALSE(cache.get("small"));
}
