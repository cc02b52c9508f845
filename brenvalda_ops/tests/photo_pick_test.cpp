/*
 * Drives pickAndStorePhoto from the request for a picture to the blob it leaves in a signed-in
 * device's repo. The bytes come from a real file dialog, from a chooser set through PhotoSources,
 * or from a fake camera. A finished pick gives the id of the stored blob, which the tests decode
 * to check size and format. A cancelled or failed pick gives no id, and the message bar then tells
 * the two apart. A task that waits for the user is tracked while the test acts in the dialog or
 * sheet, then spun until it is done.
 */
#include "devserver_support.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/tap_area.h"
#include "ui_test_support.h"
#include "support/png_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// The default is PNG, so a stored blob that reads as JPEG must have been encoded again by the
// pick.
QByteArray encoded(QSize size, const char* format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QByteArray bytes = TestPng::encoded(image, format);
    return bytes;
}

struct Decoded {
    QSize size;
    QByteArray format;
};

// Asks the reader for size and format without decoding the pixels. The data is set before the
// reader opens the buffer, because QBuffer does not accept setData while it is open. Bytes that
// are no image give an invalid size and an empty format.
Decoded decoded(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return {reader.size(), reader.format()};
}

// A camera that hands over a fixed picture.
class FakeCamera final : public PhotoCamera {
public:
    bool isPresent() const override { return true; }
    QCoro::Task<std::optional<QByteArray>> take(QWidget*) override
    {
        ++shots;
        // A portrait picture with a long side of 4000, well over the default limit, so the stored
        // size shows that the height leads the scaling.
        co_return encoded({1000, 4000});
    }
    int shots = 0;
};

class PhotoPick : public DevServerTest {
protected:
    void TearDown() override
    {
        DevServerTest::TearDown();
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = files->filePath(name);
        writeFileBytes(path, bytes);
        return path;
    }

    // Finds the dialog among the window's descendants and waits until it is visible, because it
    // opens from a running task. The result is null when none appeared, so callers assert on it
    // before use.
    QFileDialog* openDialog()
    {
        QFileDialog* dialog = nullptr;
        spinUntil([&] {
            dialog = window->findChild<QFileDialog*>();
            return dialog && dialog->isVisible();
        });
        return dialog;
    }

    // Types the file's name into the dialog and presses Enter, as a person would.
    void choose(QFileDialog* dialog, const QString& path)
    {
        // The directory is set first, so the bare file name typed below resolves inside it.
        dialog->setDirectory(QFileInfo(path).absolutePath());
        // fileNameEdit is the object name inside Qt's own file dialog; a native dialog has no such
        // child.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        // A failed ASSERT returns from this function alone, so the calling test still runs on to
        // its own wait.
        ASSERT_NE(name, nullptr);
        name->setFocus();
        QTest::keyClicks(name, QFileInfo(path).fileName());
        QTest::keyClick(name, Qt::Key_Return);
    }

    // A hidden bar counts as no message, so an empty text covers both a missing bar and one that
    // is not showing.
    QString messageText() const
    {
        const MessageBar* bar = MessageBar::of(window.get());
        return bar && bar->isVisible() ? bar->text() : QString();
    }

    std::unique_ptr<QWidget> window = UiTest::shownWindow(500, 700);
    std::unique_ptr<QTemporaryDir> files = makeTestDir();
};

} // namespace

TEST_F(PhotoPick, AChosenImageIsStoredAsASmallerJpegAndReachesTheServer)
{
    auto anna = signedInDevice("anna");
    const QString path = writeFile("hangar.png", encoded({3000, 1200}));

    // track, not finish: the pick cannot end before the dialog has been answered further down.
    auto picked = track(pickAndStorePhoto(window.get(), anna->repo));
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(window->findChild<BottomSheet*>(), nullptr) << "without a camera there is nothing to choose between";
    choose(dialog, path);
    ASSERT_TRUE(spinUntil([&] { return picked->done; }));

    const std::optional<QString> id = picked->get();
    ASSERT_TRUE(id);
    const std::optional<QByteArray> stored = anna->repo.cachedBlob(*id);
    ASSERT_TRUE(stored);
    // The long side goes from 3000 to 1800, a factor of 0.6, and 1200 × 0.6 = 720.
    EXPECT_EQ(decoded(*stored).size, QSize(1800, 720));
    EXPECT_EQ(decoded(*stored).format, "jpeg");
    ASSERT_EQ(anna->repo.pendingBlobs().size(), 1u);
    EXPECT_EQ(anna->repo.pendingBlobs().front().contentType, "image/jpeg");
    EXPECT_EQ(messageText(), "");

    // It reaches others with the record that names it: Anna's photo.
    anna->repo.patch("user", "u-anna", {{"photo", toJson(*id)}});
    anna->syncOnce();
    EXPECT_EQ(anna->sync.lastRun().blobsUploaded, 1);
    auto ben = signedInDevice("ben");
    auto fetched = finish(ben->repo.blob(*id));
    // Ben's device signs in after Anna's sync, and the equal bytes show that the upload kept the
    // encoded picture unchanged.
    EXPECT_EQ(fetched->get(), *stored);
}

TEST_F(PhotoPick, CancellingOrAFileThatIsNoImageStoresNothing)
{
    auto anna = signedInDevice("anna");

    auto cancelled = track(pickAndStorePhoto(window.get(), anna->repo));
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    ASSERT_TRUE(spinUntil([&] { return cancelled->done; }));
    EXPECT_FALSE(cancelled->get());
    EXPECT_EQ(messageText(), "") << "cancelling is no failure";

    // The name ends in .jpg but the content is text, so the refusal must come from reading the
    // bytes.
    const QString notes = writeFile("notes.jpg", "not a picture at all");
    auto unreadable = track(pickAndStorePhoto(window.get(), anna->repo));
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    choose(dialog, notes);
    ASSERT_TRUE(spinUntil([&] { return unreadable->done; }));
    EXPECT_FALSE(unreadable->get());
    EXPECT_EQ(messageText(), "This image format is not supported");
    EXPECT_TRUE(MessageBar::of(window.get())->isError());

    EXPECT_TRUE(anna->repo.pendingBlobs().empty());
}

TEST_F(PhotoPick, FailuresAreToldAndTheLongestSideFollowsTheCaller)
{
    auto anna = signedInDevice("anna");

    // The chooser set here takes the place of the file dialog, so finish can run the whole pick
    // without a user.
    PhotoSources::setChooser(anna->repo, [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> {
        throw std::runtime_error("the disk went away");
        // Never reached, but the co_return makes the lambda a coroutine. The exception is then
        // kept in the task and rises where the pick awaits it, not at the call of the chooser.
        co_return std::nullopt;
    });
    auto failed = finish(pickAndStorePhoto(window.get(), anna->repo));
    EXPECT_FALSE(failed->get());
    EXPECT_EQ(messageText(), "Could not take the photo: the disk went away");
    EXPECT_TRUE(MessageBar::of(window.get())->isError());

    PhotoSources::setChooser(anna->repo, [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return encoded({1000, 3000}); });
    auto tall = finish(pickAndStorePhoto(window.get(), anna->repo, {.maxSide = 2400}));
    ASSERT_TRUE(tall->get());
    // 3000 down to 2400 is a factor of 0.8, so the width becomes 800. The first star takes the
    // finished task's result, the second the id inside it.
    EXPECT_EQ(decoded(*anna->repo.cachedBlob(**tall->value)).size, QSize(800, 2400));
    auto small = finish(pickAndStorePhoto(window.get(), anna->repo, {.maxSide = 1600}));
    // 1000 × 1600 / 3000 = 533.3, stored as 533.
    EXPECT_EQ(decoded(*anna->repo.cachedBlob(**small->value)).size, QSize(533, 1600));

    // The page that asked is closed while the user chooses: nothing is stored for it.
    const std::size_t before = anna->repo.pendingBlobs().size();
    auto* page = new QWidget(window.get());
    PhotoSources::setChooser(anna->repo, [page](QWidget*) -> QCoro::Task<std::optional<QByteArray>> {
        // The widget given to the pick dies while the pick awaits the chooser, which still
        // delivers a good picture afterwards.
        delete page;
        co_return encoded({640, 480});
    });
    auto gone = finish(pickAndStorePhoto(page, anna->repo));
    EXPECT_FALSE(gone->get());
    // Compared with the earlier count, not with zero, because the tall and the small picture are
    // still pending.
    EXPECT_EQ(anna->repo.pendingBlobs().size(), before);
}

TEST_F(PhotoPick, WithACameraTheUserPicksBetweenTheTwoLabels)
{
    auto anna = signedInDevice("anna");
    FakeCamera camera;
    // The repo's sources get a pointer to this local, so the camera has to live through both
    // picks.
    PhotoSources::setCamera(anna->repo, &camera);
    const PhotoPickOptions options{.cameraLabel = "Photograph the receipt"};

    auto shot = track(pickAndStorePhoto(window.get(), anna->repo, options));
    spinUntil([&] { return window->findChild<TapArea*>("photo-camera") != nullptr; });
    QStringList labels;
    for (const QLabel* label : window->findChild<BottomSheet*>()->findChildren<QLabel*>())
        if (!label->text().isEmpty()) labels << label->text();
    EXPECT_TRUE(labels.contains("Photograph the receipt"));
    EXPECT_TRUE(labels.contains("Choose an existing photo"));
    auto* take = window->findChild<TapArea*>("photo-camera");
    QTest::mouseClick(take, Qt::LeftButton, {}, take->rect().center());
    ASSERT_TRUE(spinUntil([&] { return shot->done; }));
    ASSERT_TRUE(shot->get());
    EXPECT_EQ(camera.shots, 1);
    // 4000 down to 1800 is a factor of 0.45, so the width of 1000 becomes 450.
    EXPECT_EQ(decoded(*anna->repo.cachedBlob(**shot->value)).size, QSize(450, 1800));

    // Dismissing the choice is cancelling.
    auto dismissed = track(pickAndStorePhoto(window.get(), anna->repo, options));
    spinUntil([&] { return window->findChild<BottomSheet*>() != nullptr; });
    window->findChild<BottomSheet*>()->dismiss();
    ASSERT_TRUE(spinUntil([&] { return dismissed->done; }));
    EXPECT_FALSE(dismissed->get());
    EXPECT_EQ(camera.shots, 1);
    // A dismissed sheet must not fall through to the file dialog; the unchanged shot count above
    // rules out the camera.
    EXPECT_EQ(window->findChild<QFileDialog*>(), nullptr);
}
