// The capture screen with a camera of the card scanner's camera layer: stills while recording,
// the banner's counts and colour, finishing; and the no-camera view when the camera fails.
#include "service_test_support.h"
#include "services/api_client.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "services/text_reader.h"
#include "ui/base/scans/photo_uploader.h"
#include "services/scan_api.h"
#include "ui/base/scans/scan_capture_screen.h"
#include "ui/people/card_scanner.h"

#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <QCoroTimer>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// Runs the real ScanCaptureScreen on a fake camera and a stub server that accepts photo uploads.
// SetUp installs the camera factory for the store before a screen is built. The state object is
// shared by fixture and camera, so a test can set a failure beforehand, push frames itself and
// still see the release after the screen is gone. The ManualClock, passed in through the
// ApiClient, times the stills and the wait for the camera, while spinUntil lets uploads and
// coroutines finish.
struct ScanCaptureTestCameraState {
    QString failure;
    // Filled by startFrames and emptied by stopFrames; the test calls it to deliver a picture, so
    // it can be called only while frames are wanted.
    std::function<void(const CameraFrame&)> onFrame;
    bool released = false;
    // While set, opening waits until it fires (it must be running).
    std::shared_ptr<QTimer> answerLate;
};

class ScanCaptureTestCamera final : public CardCamera {
public:
    explicit ScanCaptureTestCamera(std::shared_ptr<ScanCaptureTestCameraState> state) : state_(std::move(state)) {}
    QCoro::Task<> open() override
    {
        // The local copy keeps the timer alive for the whole wait. The failure is looked at only
        // afterwards, so a late camera can still fail.
        if (const std::shared_ptr<QTimer> late = state_->answerLate) co_await *late;
        if (!state_->failure.isEmpty()) throw std::runtime_error(state_->failure.toStdString());
        co_return;
    }
    QWidget* preview() override
    {
        auto* label = new QLabel(QStringLiteral("preview"));
        label->setObjectName(QStringLiteral("test-camera-preview"));
        return label;
    }
    void startFrames(std::function<void(const CameraFrame&)> onFrame) override { state_->onFrame = std::move(onFrame); }
    void stopFrames() override { state_->onFrame = {}; }
    void release() override { state_->released = true; }
    void setTorch(bool) override {}

private:
    std::shared_ptr<ScanCaptureTestCameraState> state_;
};

class ScanCaptureCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        CardScannerPlatform::cameraFactory(store) = [state = camera] { return std::make_unique<ScanCaptureTestCamera>(state); };
        server.setHandler([](const StubRequest& r) {
            if (r.method == "PUT") return StubReply::json(200, R"({"id":"s1","baseId":"b1","status":"capturing"})");
            return StubReply::json(404, "{}");
        });
        client = ApiClient::create({.baseUrl = server.address(), .token = QStringLiteral("tok"), .deviceName = "Test device", .clock = &clock});
        api = std::make_shared<ScanApi>(store, client, network);
        scan.id = "s1";
        scan.baseId = "b1";
        // One short of the 30 the banner asks for, so the first still reaches that number; 29 is
        // also the index that still is uploaded under.
        scan.photoCount = 29;
    }

    std::unique_ptr<ScanCaptureScreen> open()
    {
        auto screen = std::make_unique<ScanCaptureScreen>(api, scan);
        screen->onClosed = [this](bool sent) { closedWith = sent; };
        screen->resize(420, 760);
        screen->show();
        // Waits until the camera is open or has failed, so it does not suit a camera that never
        // answers; callers check which of the two it was.
        spinUntil([&] { return screen->hasCamera() || !screen->cameraError().isEmpty(); });
        return screen;
    }
    template <typename W>
    W* child(QWidget* in, const char* name) const
    {
        return in->findChild<W*>(QString::fromLatin1(name));
    }
    QList<QByteArray> uploads() const
    {
        QList<QByteArray> out;
        for (const StubRequest& r : server.requests())
            if (r.method == "PUT") out << r.body;
        return out;
    }

    std::shared_ptr<ScanCaptureTestCameraState> camera = std::make_shared<ScanCaptureTestCameraState>();
    std::unique_ptr<QTemporaryDir> storeDir = makeTestDir();
    Repo store{RepoOptions{.path = storeDir->filePath("scans.db")}};
    StubServer server;
    ManualClock clock;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    std::shared_ptr<ScanApi> api;
    BuildingScan scan;
    // Empty until the screen closes, then true after sending and false when it closed with nothing
    // taken.
    std::optional<bool> closedWith;
};

CameraFrame scanCaptureTestFrame()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    CameraFrame frame;
    frame.width = image.width();
    frame.height = image.height();
    // The bytes are copied into the frame because the image is gone on return. The one plane holds
    // 64 pixels of 4 bytes per row, so 256 bytes a line and 12,288 in all.
    frame.planes << CameraFrame::Plane{QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()),
                                       static_cast<int>(image.bytesPerLine())};
    return frame;
}

TEST_F(ScanCaptureCamera, RecordingTakesStillsAndTheBannerCountsThem)
{
    auto screen = open();
    ASSERT_TRUE(screen->hasCamera()) << screen->cameraError().toStdString();
    ASSERT_NE(child<QLabel>(screen.get(), "test-camera-preview"), nullptr) << "the layer's preview is shown";
    auto* banner = child<QLabel>(screen.get(), "scan-capture-banner");
    auto* tips = child<QLabel>(screen.get(), "scan-capture-tips");
    ASSERT_TRUE(banner && tips);
    EXPECT_EQ(banner->text(), "29 photos (at least 30, 80 to 150 is best) · sent 29");
    EXPECT_EQ(banner->property("plate").toString(), "#303030");
    EXPECT_TRUE(tips->isVisible());
    QTest::mouseClick(child<QToolButton>(screen.get(), "scan-tips"), Qt::LeftButton);
    EXPECT_FALSE(tips->isVisible());
    QTest::mouseClick(child<QToolButton>(screen.get(), "scan-tips"), Qt::LeftButton);
    EXPECT_TRUE(tips->isVisible());

    // Before the first picture arrives a shot is skipped and takes no index.
    screen->shoot();
    EXPECT_EQ(screen->takenThisVisit(), 0);

    ASSERT_TRUE(camera->onFrame);
    // One picture is enough for the whole recording: the later stills are taken from it again.
    camera->onFrame(scanCaptureTestFrame());
    QTest::mouseClick(child<QToolButton>(screen.get(), "scan-shutter"), Qt::LeftButton);
    EXPECT_TRUE(screen->recording());
    EXPECT_FALSE(tips->isVisible()) << "recording hides the tips";
    EXPECT_EQ(screen->takenThisVisit(), 1) << "one shot at once";
    // 29 from before plus the new one make 30, which drops the hint and turns the plate green. The
    // upload has not finished yet, so the still counts as waiting.
    EXPECT_EQ(banner->text(), "30 photos · sent 29 · 1 waiting");
    EXPECT_EQ(banner->property("plate").toString(), "#2E7D32");
    const QImage look = banner->grab().toImage();
    // The property alone would not show that the colour is painted, so a pixel near the top edge
    // is read as well.
    EXPECT_EQ(look.pixelColor(look.width() / 2, 3), QColor("#2E7D32")) << "the banner's plate is green";

    // 799 ms is one short of the interval and the next 1 ms completes it. Stills thus fall at 0,
    // 800 and 1600 ms, three in all.
    clock.advance(799);
    EXPECT_EQ(screen->takenThisVisit(), 1);
    clock.advance(1);
    EXPECT_EQ(screen->takenThisVisit(), 2) << "a still every 0.8 s";
    clock.advance(800);
    EXPECT_EQ(screen->takenThisVisit(), 3);
    QTest::mouseClick(child<QToolButton>(screen.get(), "scan-shutter"), Qt::LeftButton);
    EXPECT_FALSE(screen->recording());
    const int taken = screen->takenThisVisit();
    ASSERT_TRUE(spinUntil([&] { return screen->uploader().waiting() == 0; }));
    // Three full intervals, which would bring three more stills if recording still ran.
    clock.advance(2400);
    EXPECT_EQ(screen->takenThisVisit(), taken) << "stopped";
    // Both places take the same number: 29 + 3 gives 32 photos and 32 sent.
    EXPECT_EQ(banner->text(), QStringLiteral("%1 photos · sent %1").arg(29 + taken));

    const QList<QByteArray> sent = uploads();
    ASSERT_EQ(sent.size(), taken);
    const QImage photo = QImage::fromData(sent.first(), "JPEG");
    EXPECT_EQ(photo.size(), QSize(64, 48));
    // JPEG loses a little colour, hence the margin of 8 around the frame's blue of 200.
    EXPECT_NEAR(photo.pixelColor(10, 10).blue(), 200, 8) << "the camera's colours";
    EXPECT_TRUE(server.requests().first().target.endsWith("/api/scans/s1/photos/29")) << "the next free index";

    QTest::mouseClick(child<QPushButton>(screen.get(), "scan-capture-done"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return closedWith.has_value(); }));
    EXPECT_TRUE(*closedWith);
    // The release is checked after the screen is destroyed, through the state the test still
    // holds.
    screen.reset();
    EXPECT_TRUE(camera->released);
}

TEST_F(ScanCaptureCamera, ACameraThatFailsGivesTheFileView)
{
    struct Case {
        QString failure;
        QString shown;
    };
    // A bare reason is set into a sentence, while the no-camera message is already one and is
    // shown unchanged.
    const Case cases[] = {{"busy", "No camera could be opened (busy)."}, {"No camera found on this device.", "No camera found on this device."}};
    for (const Case& c : cases) {
        camera->failure = c.failure;
        // Cleared so that the first round's result cannot pass for the second's.
        closedWith.reset();
        auto screen = open();
        EXPECT_FALSE(screen->hasCamera());
        auto* error = child<QLabel>(screen.get(), "scan-camera-error");
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->text(), c.shown);
        EXPECT_NE(child<QPushButton>(screen.get(), "scan-choose-files"), nullptr);
        EXPECT_EQ(child<QWidget>(screen.get(), "scan-shutter"), nullptr);
        QTest::keyClick(screen.get(), Qt::Key_Escape);
        ASSERT_TRUE(closedWith.has_value()) << "nothing taken: the back key closes it";
        EXPECT_FALSE(*closedWith);
    }
}

TEST_F(ScanCaptureCamera, ACameraThatDoesNotAnswerGivesTheFileViewAndIsReleasedWhenItDoes)
{
    // Waiting for a running timer that only the test fires early.
    camera->answerLate = std::make_shared<QTimer>();
    camera->answerLate->setSingleShot(true);
    // An hour of real time, far longer than the test, since this timer does not follow the
    // ManualClock.
    camera->answerLate->start(3'600'000);
    // Built by hand because open() would wait for a camera or an error, and neither comes until
    // the clock is moved.
    auto screen = std::make_unique<ScanCaptureScreen>(api, scan);
    screen->onClosed = [this](bool sent) { closedWith = sent; };
    screen->show();
    EXPECT_NE(child<QWidget>(screen.get(), "scan-camera-starting"), nullptr);
    clock.advance(ScanCaptureScreen::cameraLimitMillis - 1);
    EXPECT_TRUE(screen->cameraError().isEmpty()) << "still starting";
    clock.advance(1);
    auto* error = child<QLabel>(screen.get(), "scan-camera-error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), "The camera did not answer.");
    EXPECT_EQ(child<QWidget>(screen.get(), "scan-camera-starting"), nullptr);
    EXPECT_NE(child<QPushButton>(screen.get(), "scan-choose-files"), nullptr);

    // The camera answering after all is let go; the file view stays.
    camera->answerLate->start(0);
    // Restarted at 0, the timer fires on the next pass of the event loop and the camera's open()
    // ends without a failure; the screen must then release a camera it has already given up on.
    ASSERT_TRUE(spinUntil([&] { return camera->released; }));
    EXPECT_FALSE(screen->hasCamera());
    EXPECT_EQ(child<QWidget>(screen.get(), "scan-shutter"), nullptr);
    QTest::keyClick(screen.get(), Qt::Key_Escape);
    ASSERT_TRUE(closedWith.has_value());
    EXPECT_FALSE(*closedWith);
}

} // namespace
