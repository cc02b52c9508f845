#include "services/repo.h"
#include "store_test_support.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/image_cache.h"
#include "ui_test_support.h"
#include "support/png_fixture.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// 4 bytes a pixel: a 10 × 10 picture takes 400 bytes.
QImage picture(QColor colour, int side = 10)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QByteArray pngOf(QColor colour)
{
    const QByteArray bytes = TestPng::encoded(picture(colour, 12));
    return bytes;
}

} // namespace

TEST(ImageCache, TheLeastRecentlyUsedLeaveByCountAndBySize)
{
    ImageCache cache(1000, 2);
    cache.put("a", picture(Qt::red));
    cache.put("b", picture(Qt::green));
    ASSERT_TRUE(cache.get("a")) << "a is now the most recently used";
    cache.put("c", picture(Qt::blue));
    EXPECT_EQ(cache.count(), 2);
    EXPECT_TRUE(cache.contains("a"));
    EXPECT_FALSE(cache.contains("b"));
    EXPECT_EQ(cache.get("c")->pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(cache.totalBytes(), 800);

    // By size: 400 + 400 + 400 is more than 1000.
    cache.setLimits(1000, 10);
    cache.put("d", picture(Qt::black));
    EXPECT_EQ(cache.count(), 2);
    EXPECT_FALSE(cache.contains("a"));
    EXPECT_LE(cache.totalBytes(), 1000);

    // The same key again replaces the picture and its size.
    cache.put("d", picture(Qt::white, 5));
    EXPECT_EQ(cache.totalBytes(), 400 + 100);
    EXPECT_EQ(cache.get("d")->pixelColor(1, 1), QColor(Qt::white));

    // A picture larger than the whole bound is not kept, and does not push others out.
    cache.put("huge", picture(Qt::gray, 20));
    EXPECT_FALSE(cache.contains("huge"));
    EXPECT_EQ(cache.count(), 2);

    // Tighter limits apply at once.
    cache.setLimits(1000, 1);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_TRUE(cache.contains("d"));
    cache.setLimits(1000, 0);
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.totalBytes(), 0);
}

class SharedImageCache : public ::testing::Test {
protected:
    void SetUp() override { ImageCache::shared().clear(); }
    void TearDown() override
    {
        ImageCache::shared().setLimits(ImageCache::kDefaultMaxBytes, ImageCache::kDefaultMaxImages);
        ImageCache::shared().clear();
    }

    std::unique_ptr<Repo> openRepo(const QString& name)
    {
        RepoOptions options;
        options.path = dir->filePath(name);
        return std::make_unique<Repo>(options);
    }

    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
};

TEST_F(SharedImageCache, BlobImagesKeepAtMostTheBoundNumberOfDecodedPictures)
{
    ImageCache::shared().setLimits(ImageCache::kDefaultMaxBytes, 2);
    auto repo = openRepo("one.db");
    const QString red = repo->addBlob(pngOf(Qt::red), "image/png");
    const QString green = repo->addBlob(pngOf(Qt::green), "image/png");
    const QString blue = repo->addBlob(pngOf(Qt::blue), "image/png");
    for (const QString& id : {red, green, blue}) {
        BlobImage image(*repo, id, {.width = 12, .height = 12});
        ASSERT_EQ(image.state(), BlobImage::State::shown);
    }
    EXPECT_EQ(ImageCache::shared().count(), 2);

    // Another store without these blobs: the pictures still decoded show at once, the one
    // that left the cache has to be loaded (and is not there).
    auto other = openRepo("two.db");
    BlobImage kept(*other, blue, {.width = 12, .height = 12});
    EXPECT_EQ(kept.state(), BlobImage::State::shown);
    EXPECT_EQ(kept.image().pixelColor(2, 2), QColor(Qt::blue));
    BlobImage dropped(*other, red, {.width = 12, .height = 12});
    EXPECT_EQ(dropped.state(), BlobImage::State::loading);
    EXPECT_TRUE(UiTest::waitUntil([&] { return dropped.state() != BlobImage::State::loading; }));
    EXPECT_EQ(dropped.state(), BlobImage::State::failed);
}
