// The card scanner page: frames of a camera read at most four times a second, the scan ending
// on its own once the CAN is agreed, "Type instead" and leaving the page, also while a frame is
// being read; and a computer without a camera, which says so and reads a photo of the card.
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/people/card_scanner.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"

#include "card_pictures.h"
#include "text_recognition.h"

#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Read on the recogniser's worker thread.
struct CardScannerScript final : TextRecognizer {
    QStringList script;
    // Bumped on the worker while the tests compare and reset it from their own thread, hence
    // atomic. The script beside it is a plain list, so the tests swap it while no reading is under
    // way.
    std::atomic<int> frames = 0;
    // Each reading waits for one release when set.
    QSemaphore* gate = nullptr;
    bool available() const override { return true; }
    QString read(const QByteArray&, int, int, int, int, const QString&) override
    {
        // The wait comes before the count, so frames rises once a held reading has been let go.
        // The test that closes the page during a reading takes that rise as its sign that the
        // worker has moved on.
        if (gate) gate->acquire();
        // With a one-entry script the index stays 0 however often it is asked; an empty script
        // gives index -1, for which value() returns an empty string.
        return script.value(qMin<qsizetype>(frames++, script.size() - 1));
    }
};

// The real recogniser, as the host answers the text channel.
struct CardScannerEngine final : TextRecognizer {
    bool available() const override { return true; }
    QString read(const QByteArray& bytes, int width, int height, int bytesPerRow, int rotation, const QString& format) override
    {
        return TextRecognition::read(TextRecognition::framePicture(bytes, width, height, bytesPerRow, rotation, format));
    }
};

struct CardScannerFakeCamera final : CardCamera {
    // The page's callback, kept so that a test can play the camera by calling it. It is empty
    // before startFrames and again after stopFrames.
    std::function<void(const CameraFrame&)> onFrame;
    // Points into the fixture, because the page owns the camera and may have destroyed it by the
    // time a test looks at the flag.
    bool* released;
    bool torch = false;
    explicit CardScannerFakeCamera(bool* released) : released(released) {}
    QCoro::Task<> open() override { co_return; }
    QWidget* preview() override { return nullptr; }
    void startFrames(std::function<void(const CameraFrame&)> f) override { onFrame = std::move(f); }
    void stopFrames() override { onFrame = nullptr; }
    void release() override { *released = true; }
    void setTorch(bool on) override { torch = on; }
};

CameraFrame cardScannerFrame()
{
    CameraFrame frame;
    frame.width = 4;
    frame.height = 2;
    // Two rows of 16 bytes, four bytes for each of the four pixels in a row, make the 32.
    frame.planes << CameraFrame::Plane{QByteArray(32, '\x40'), 16};
    return frame;
}

class CardScannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto recognizer = std::make_unique<CardScannerScript>();
        // Taken before the move below: the registry owns the recogniser from then on, and the
        // tests reach its script and count through this pointer.
        script = recognizer.get();
        plugins.add(std::move(recognizer));
        CardScannerPlatform::textPlugins(store) = &plugins;
        // Looks up the member at each call, so a test moves the page's time by assigning to now,
        // without sleeping.
        CardScannerPlatform::clock(store) = [this] { return now; };
        window = UiTest::shownWindow(600, 800);
        stack = new PageStack(window.get());
        stack->resize(window->size());
        stack->show();
        stack->setRoot(new QWidget);
    }
    void TearDown() override { window.reset(); }

    // Opens the scanner with a fake camera; the camera stays the page's.
    CardScanner* openWithCamera()
    {
        CardScannerPlatform::cameraFactory(store) = [this] {
            auto c = std::make_unique<CardScannerFakeCamera>(&released);
            camera = c.get();
            return c;
        };
        return open();
    }
    CardScanner* open()
    {
        auto* page = new CardScanner(store);
        // Fetched while the page is certain to exist. Tests ask this object, not the page, whether
        // the scan has ended, since the page closes itself.
        result = page->result();
        pushPage(stack, page);
        UiTest::pump();
        return page;
    }
    // One frame of the camera, and its reading to the end.
    void frame(CardScanner* page)
    {
        if (camera && camera->onFrame) camera->onFrame(cardScannerFrame());
        // A frame dropped for coming too early leaves the page idle, so the wait ends at once. The
        // result is asked first, so that a page which has closed itself is not touched.
        UiTest::waitUntil([&] { return result.isDone() || !page->busy(); }, 5000);
    }

    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    Repo store{RepoOptions{.path = dir->filePath("scanner.db")}};
    PluginRegistry plugins;
    CardScannerScript* script = nullptr;
    CardScannerFakeCamera* camera = nullptr;
    bool released = false;
    qint64 now = 1'800'000'000'000;
    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;
    ModalResult<IdCardData> result;
};

} // namespace

TEST_F(CardScannerTest, FramesAreReadFourTimesASecondUntilTheCanIsAgreed)
{
    script->script = {"nothing to read here"};
    CardScanner* page = openWithCamera();
    ASSERT_TRUE(camera && camera->onFrame);
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("card-scanner-light")));
    // Two seconds of a camera at 30 frames a second.
    for (int i = 0; i < 60; ++i) {
        // The last frame comes at 59 * 1000 / 30 = 1966 ms. A gap of 250 ms after the first frame
        // is first met by frame 8 at 266 ms, then by each eighth frame up to frame 56 at 1866 ms,
        // which makes eight readings.
        now = 1'800'000'000'000 + i * 1000 / 30;
        frame(page);
    }
    EXPECT_EQ(page->framesRead(), 8) << "one frame in every 250 ms";
    EXPECT_EQ(script->frames, 8);
    EXPECT_FALSE(result.isDone());

    // The front of a card: three agreeing readings of the CAN end the scan without the back.
    script->script = {"COGNOME\nROSSI\nMARIO\n123456"};
    // Starts the count again, so that the 3 expected below stands for the readings of the card
    // alone and not 8 + 3.
    script->frames = 0;
    for (int i = 0; i < 10 && !result.isDone(); ++i) {
        // 300 ms is more than the 250 ms between readings, so no frame is dropped here and frames
        // equals readings.
        now += 300;
        frame(page);
    }
    ASSERT_TRUE(result.isDone());
    EXPECT_EQ(script->frames, 3);
    EXPECT_TRUE(released) << "the camera is let go";
    UiTest::pump();
    EXPECT_NE(stack->top(), page) << "the page closed itself";
}

TEST_F(CardScannerTest, WithoutACameraOnlyTypeInsteadLeavesWithAnEmptyCard)
{
    CardScanner* page = open();
    UiTest::waitUntil([&] { return !page->cameraError().isEmpty(); }, 2000);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("card-scanner-hint"))->text(),
              "The camera could not be opened (No camera found on this device.).");
    EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("card-scanner-light")));
    EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + QStringLiteral("/card_scanner_no_camera.png")));
    page->findChild<QPushButton*>(QStringLiteral("card-scanner-type"))->click();
    UiTest::pump();
    ASSERT_TRUE(result.isDone());
    IdCardData empty;
    EXPECT_EQ(result.await_resume(), std::optional<IdCardData>(empty)) << "names and place empty, nothing else";
}

TEST_F(CardScannerTest, LeavingThePageGivesNothingAndStopsTheCamera)
{
    script->script = {"COGNOME\nROSSI"};
    CardScanner* page = openWithCamera();
    frame(page);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("card-scanner-hint"))->text().left(20), "Hold the front of th");
    popPage(page);
    UiTest::pump();
    ASSERT_TRUE(result.isDone());
    EXPECT_FALSE(result.await_resume().has_value());
    EXPECT_TRUE(released);
}

TEST_F(CardScannerTest, FramesWhileOneIsReadAreDroppedAndClosingThenDropsItsText)
{
    QSemaphore gate;
    script->gate = &gate;
    script->script = {"COGNOME\nROSSI\nMARIO\n123456"};
    CardScanner* page = openWithCamera();
    // Called directly, since frame() would wait up to five seconds for a reading that the gate
    // holds back.
    camera->onFrame(cardScannerFrame());
    ASSERT_TRUE(page->busy());
    for (int i = 1; i <= 4; ++i) {
        // Each frame is far enough from the last to be due by the clock, so the reading under way
        // is the one reason left for dropping it.
        now += 300;
        camera->onFrame(cardScannerFrame());
    }
    EXPECT_EQ(page->framesRead(), 1) << "not queued behind the one being read";
    gate.release();
    ASSERT_TRUE(UiTest::waitUntil([&] { return !page->busy(); }));
    EXPECT_EQ(page->scan().confirmed().size(), 0) << "one reading agrees on nothing";

    now += 300;
    camera->onFrame(cardScannerFrame());
    ASSERT_TRUE(page->busy());
    popPage(page);
    UiTest::pump();
    ASSERT_TRUE(result.isDone());
    EXPECT_FALSE(result.await_resume().has_value()) << "left by going back";
    // Lets the second reading finish after the page has gone. Without it the worker would stay
    // blocked in acquire() and the late text would never arrive.
    gate.release();
    UiTest::waitUntil([&] { return script->frames == 2; });
    UiTest::pump();
    EXPECT_EQ(stack->depth(), 1) << "the late text closes nothing";
}

TEST_F(CardScannerTest, WithoutACameraAPhotoOfTheCardIsRead)
{
    PluginRegistry engine;
    engine.add(std::make_unique<CardScannerEngine>());
    CardScannerPlatform::textPlugins(store) = &engine;
    // The photo's frames come four times a second by the clock.
    CardScannerPlatform::clock(store) = {};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.png"));
    ASSERT_TRUE(CardPictures::electronicFront().save(path));
    int asked = 0;
    // The first call plays a cancelled file dialog with an empty path, the second gives the
    // picture.
    CardScannerPlatform::photoChooser(store) = [&](QWidget*) { return ++asked == 1 ? QString() : path; };

    CardScanner* page = open();
    ASSERT_TRUE(UiTest::waitUntil([&] { return !page->cameraError().isEmpty(); }));
    auto* photo = page->findChild<QPushButton*>(QStringLiteral("card-scanner-photo"));
    ASSERT_TRUE(photo && photo->isVisible()) << "offered where there is no camera";
    photo->click();
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("card-scanner-hint"))->text(),
              "The camera could not be opened (No camera found on this device.).") << "none chosen: nothing changes";
    photo->click();
    // Real recognition on the real clock: agreement takes several readings a quarter of a second
    // apart, hence the long limit.
    ASSERT_TRUE(UiTest::waitUntil([&] { return result.isDone(); }, 30'000));
    const std::optional<IdCardData> card = result.await_resume();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->can.value_or(""), "123456");
    EXPECT_EQ(card->lastName, "Rossi");
}
