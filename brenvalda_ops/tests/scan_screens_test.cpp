// Building scans as a base manager makes one against the devserver: from the base page through
// photos chosen from files and their upload, the build's states, the room plan edited in the
// floor-plan editor and saved, to a second device that sees the same scan, photos and rooms.
#include "app_services_fixture.h"
#include "scan/room_edit_controller.h"
#include "services/api_client.h"
#include "services/repo.h"
#include "services/scan_api.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "store/record_store.h"
#include "support/message_log.h"
#include "support/screen_harness.h"
#include "ui/base/base_screen.h"
#include "ui/base/scans/native_colmap.h"
#include "ui/base/scans/photo_uploader.h"
#include "ui/base/scans/room_plan_editor.h"
#include "ui/base/scans/scan_capture_screen.h"
#include "ui/base/scans/scan_detail_screen.h"
#include "ui/base/scans/scan_photo_pager.h"
#include "ui/base/scans/scan_photos_screen.h"
#include "ui/base/scans/scan_view_tab.h"
#include "ui/people/card_scanner.h"
#include "ui/shell/root_app.h"
#include "ui/shell/shell_view.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/zoom_pan_image.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <set>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

using namespace ServiceTest;

namespace {

class ScanScreens : public SignedInAppTest {
protected:
    void SetUp() override
    {
        SignedInAppTest::SetUp();
        photoDir = makeTestDir();
    }
    void signInAnna(const QStringList& roles)
    {
        SignedInAppTest::signInAnna(roles);
        if (!services) return;
        // Whatever this computer has, these builds run on the server.
        ScanProcessing::engineCheck(services->repo()) = []() -> QCoro::Task<ScanLocalEngine> {
            co_return ScanLocalEngine{ScanLocalEngine::Kind::none, QStringLiteral("no Docker worker or COLMAP was found"), false};
        };
    }

    // The server's record of the user gets the roles too: it checks the rights itself.
    void serverRoles(const std::string& id, const char* role) { store(id, "user", {{"roles", JsonArray{role}}}); }

    QStringList photos(int count)
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 12) % 360, 200, 200));
            const QString path = photoDir->filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
            image.save(path, "JPEG");
            files << path;
        }
        return files;
    }

    // The shown control of that name in any window: the application's, a dialog's or a page's.
    template <typename W = QWidget>
    W* find(const QString& name) const
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (W* w = top->objectName() == name ? qobject_cast<W*>(top) : top->findChild<W*>(name); w && w->isVisible())
                return w;
        return nullptr;
    }
    QString text(const QString& name) const
    {
        auto* label = find<QLabel>(name);
        return label ? label->text() : QString();
    }
    AskDialog* dialog() const
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AskDialog*>(top); d && d->isVisible()) return d;
        return nullptr;
    }
    void click(const QString& name)
    {
        // A control put into a shown page shows on the event loop's next pass.
        QWidget* w = nullptr;
        UiTest::waitUntil([&] { return (w = find(name)) != nullptr; });
        ASSERT_NE(w, nullptr) << name.toStdString();
        UiTest::clickOn(w);
    }
    ScanDetailScreen* detail() const { return root->findChild<ScanDetailScreen*>(); }
    // Until the scan shows that status: both clocks move on to the page's next poll, and stand
    // until the page shows what the server holds at that time, so that no state of the build
    // goes by unseen on a slow machine; the statuses seen on the way are kept.
    bool waitForStatus(ScanStatus status, int polls = 30)
    {
        ScanApi look(services->repo(), services->session().client(), std::make_shared<QNetworkAccessManager>());
        for (int i = 0; i < polls; ++i) {
            if (!detail()) return false;
            if (detail()->scan().status == status) return true;
            const QString id = detail()->scan().id;
            advance(ScanDetailScreen::pollMillis);
            const auto held = finish(look.get(id));
            if (!held->done || held->error) return false;
            const BuildingScan& now = *held->value;
            if (!UiTest::waitUntil([&] {
                    return detail() && detail()->scan().status == now.status && detail()->scan().progress == now.progress;
                }, 10'000))
                return false;
            seen.insert(now.status);
        }
        return detail() && detail()->scan().status == status;
    }
    std::set<ScanStatus> seen;

    void openRoot()
    {
        root = std::make_unique<RootApp>(services->session(), services->sync(), services->uiPrefs(), services->repo());
        AppScope::install(root.get(), services.get());
        root->resize(1200, 900);
        root->show();
        pump();
    }

    std::unique_ptr<QTemporaryDir> photoDir;
};

TEST_F(ScanScreens, AManagerScansABuildingAndASecondDeviceSeesItsPhotosAndRooms)
{
    signInAnna({"management"});
    serverRoles("u-anna", "management");
    services->repo().patch("base", "b1", {{"name", Json("North")}});
    ASSERT_TRUE(finish(services->sync().syncNow())->done);
    openRoot();
    root->shell()->select(QStringLiteral("base"));
    pump();
    click(QStringLiteral("base-tile-b1"));

    // Nothing scanned yet: the base's door says so, with the advice for a manager.
    UiTest::MessageLog messages;
    click(QStringLiteral("base-enter"));
    ASSERT_TRUE(UiTest::waitUntil([&] { return !messages.messages().isEmpty(); }));
    EXPECT_EQ(messages.last().text, "No building of North has been scanned yet: scan it from the Base page.");

    // A new scan, named in the dialog, opens at once.
    click(QStringLiteral("base-scan-building"));
    ASSERT_NE(dialog(), nullptr);
    auto* name = dialog()->findChild<QLineEdit*>(QStringLiteral("ask-text-field"));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Hangar %2"));
    QTest::mouseClick(dialog()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(UiTest::waitUntil([&] { return detail() != nullptr && detail()->isVisible(); }));
    ASSERT_TRUE(UiTest::waitUntil([&] { return !text("scan-status-body").isEmpty(); }));
    EXPECT_EQ(text("scan-status-label"), "Taking photos");
    EXPECT_EQ(text("scan-status-body"), "0 photos on the server (at least 30, 80 to 150 is best).");
    EXPECT_EQ(find(QStringLiteral("scan-make-model")), nullptr);
    EXPECT_FALSE(find(QStringLiteral("scan-look-photos"))) << "no photos to look at yet";

    // Photos chosen from files (this machine has no camera) and sent one after the other.
    const QStringList files = photos(31);
    ScanCapture::fileChooser(services->repo()) = [files](QWidget*) { return files.mid(0, 30); };
    click(QStringLiteral("scan-take-photos"));
    auto* capture = root->findChild<ScanCaptureScreen*>();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(text("scan-camera-error"), "No camera found on this device.");
    {
        // Light text on the black screen: the lightest ink of the line is near white.
        auto* error = find<QLabel>(QStringLiteral("scan-camera-error"));
        pump();
        const QImage shot = error->grab().toImage();
        int lightest = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) lightest = std::max(lightest, shot.pixelColor(x, y).value());
        EXPECT_GT(lightest, 200) << "the camera's reason can be read";
    }
    EXPECT_EQ(find<QPushButton>(QStringLiteral("scan-capture-done"))->text(), "OK");
    click(QStringLiteral("scan-choose-files"));
    EXPECT_EQ(capture->takenThisVisit(), 30);
    EXPECT_EQ(find<QPushButton>(QStringLiteral("scan-capture-done"))->text(), "Done");
    ASSERT_TRUE(UiTest::waitUntil([&] { return capture->uploader().waiting() == 0; }, 20'000));
    EXPECT_EQ(text("scan-capture-status"), "30 photo(s) chosen, 0 waiting to be sent");
    const QImage captureShot = capture->grab().toImage();
    EXPECT_EQ(captureShot.pixelColor(4, 4), QColor(Qt::black)) << "the capture screen is black";
    click(QStringLiteral("scan-capture-done"));
    ASSERT_TRUE(UiTest::waitUntil([&] { return root->findChild<ScanCaptureScreen*>() == nullptr; }));
    // The new status card shows on the pass after the one that built it.
    ASSERT_TRUE(UiTest::waitUntil([&] { return detail()->scan().photoCount == 30 && !text("scan-status-label").isEmpty(); }));
    EXPECT_EQ(text("scan-status-label"), "Photos uploaded");
    EXPECT_EQ(text("scan-status-body"), "30 photos on the server.");
    EXPECT_TRUE(find(QStringLiteral("scan-look-photos")));

    // The server's copy of the photos, in the grid and the pager.
    click(QStringLiteral("scan-look-photos"));
    auto* grid = root->findChild<ScanPhotosScreen*>();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(UiTest::waitUntil([&] { return grid->indices().has_value(); }));
    EXPECT_EQ(grid->indices()->size(), 30);
    grid->openPager(2);
    pump();
    auto* pager = root->findChild<ScanPhotoPager*>();
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->title(), "Hangar %2: photo 2 (3 of 30)");
    // The photo whole inside the black page, under a black title bar.
    auto* zoom = pager->findChild<ZoomPanImage*>();
    ASSERT_NE(zoom, nullptr);
    QWidget* picture = zoom->view()->child();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->objectName(), "scan-photo-picture");
    ASSERT_TRUE(UiTest::waitUntil([&] { return picture->property("photoState").toString() == "shown"; }));
    pump();
    const QImage page = picture->grab().toImage();
    EXPECT_GT(picture->width(), 800);
    const QColor photoColour = QColor::fromHsv(24, 200, 200);
    for (const QPoint at : {QPoint(page.width() / 2, page.height() / 2), QPoint(page.width() / 2, page.height() / 10)}) {
        const QColor shown = page.pixelColor(at);
        EXPECT_NEAR(shown.hue(), photoColour.hue(), 8) << at.x() << "," << at.y() << " " << shown.name().toStdString();
        EXPECT_GT(shown.value(), 150) << "the photo fills the page, not a small copy of it in the middle";
    }
    QWidget* bar = pager->findChild<PageScaffold*>()->titleBar();
    EXPECT_EQ(bar->grab().toImage().pixelColor(bar->width() / 2, 3), ScreenColours::now().stage);
    EXPECT_EQ(grid->findChild<QLabel*>(QStringLiteral("page-title"))->text(), "Hangar %2: 30 photos") << "the name as typed";
    ASSERT_TRUE(popPage(pager));
    ASSERT_TRUE(popPage(grid));
    pump();
    ASSERT_EQ(PageStack::of(detail())->top(), detail());

    // The model, built on the server: the dialog reads a decimal comma.
    click(QStringLiteral("scan-make-model"));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->windowTitle(), "Make the 3D model");
    EXPECT_FALSE(dialog()->findChild<QPushButton*>(QStringLiteral("scan-build-here"))->isEnabled());
    EXPECT_EQ(dialog()->findChild<QLabel*>(QStringLiteral("scan-build-explain"))->text(),
              "The server builds it: nothing to install, and you can leave this page. (Building on this computer is not "
              "available: no Docker worker or COLMAP was found.)");
    auto* ceiling = dialog()->findChild<QLineEdit*>(QStringLiteral("scan-ceiling-height"));
    EXPECT_EQ(ceiling->text(), "2.70");
    ceiling->selectAll();
    QTest::keyClicks(ceiling, QStringLiteral("2,95"));
    QTest::mouseClick(dialog()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(UiTest::waitUntil([&] { return detail()->scan().status == ScanStatus::queued; }));
    EXPECT_EQ(detail()->scan().ceilingHeight, 2.95);
    EXPECT_EQ(text("scan-status-body"), "Waiting for the server to start.");
    EXPECT_EQ(text("scan-builder-line"),
              "Built on the server. This takes from half an hour to a few hours. You can leave this page.");

    // The 5 s poll follows the server through the build.
    ASSERT_TRUE(waitForStatus(ScanStatus::processing)) << key(detail()->scan().status).toStdString() << " "
                                                        << detail()->errorText().toStdString();
    EXPECT_TRUE(UiTest::waitUntil([&] { return text("scan-status-label") == "Building the 3D model"; }))
        << text("scan-status-label").toStdString();
    EXPECT_NE(find<QProgressBar>(QStringLiteral("scan-progress")), nullptr);
    ASSERT_TRUE(waitForStatus(ScanStatus::ready));
    EXPECT_TRUE(seen.count(ScanStatus::finishing)) << "the rooms are found after the model";
    ASSERT_TRUE(UiTest::waitUntil([&] { return detail()->model().has_value(); }));
    // The page shows the model a moment after it arrives (a busy machine draws later).
    const QString readyText =
        "2 room(s) found. Check the model and the rooms. The 30 photos are kept; press \"Building complete\" when the model is right.";
    EXPECT_TRUE(UiTest::waitUntil([&] { return text("scan-status-body") == readyText; }, 15'000)) << text("scan-status-body").toStdString();
    auto* tabs = find<QTabWidget>(QStringLiteral("scan-tabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), "3D");
    EXPECT_EQ(tabs->tabText(1), "Rooms");
    EXPECT_EQ(text("scan-view-hint"), "Drag to turn, pinch to zoom, two fingers to move. Tap a room to select it.");

    // The rooms: select the first one by a tap, drag its first corner onto the 5 cm grid.
    tabs->setCurrentIndex(1);
    pump();
    auto* editor = find<RoomPlanEditor>(QStringLiteral("room-plan-editor"));
    ASSERT_NE(editor, nullptr);
    RoomEditController& rooms = detail()->rooms();
    ASSERT_EQ(rooms.plan()->rooms().size(), 2);
    QTest::mouseClick(editor, Qt::LeftButton, {}, editor->toScreen(0, 0).toPoint());
    pump();
    ASSERT_EQ(rooms.selectedId(), "r1");
    EXPECT_EQ(find<SectionCard>(QStringLiteral("room-card"))->title(), "Room 1");
    const QPoint from = editor->toScreen(-2, -1.5).toPoint();
    const QPoint to = editor->toScreen(-2.734, -2.018).toPoint();
    QTest::mousePress(editor, Qt::LeftButton, {}, from);
    QTest::mouseMove(editor, from + QPoint(6, 6));
    QTest::mouseMove(editor, to);
    QTest::mouseRelease(editor, Qt::LeftButton, {}, to);
    pump();
    const PlanPoint moved = rooms.plan()->room("r1")->outline[0];
    const QPointF world = editor->toWorld(to);
    EXPECT_NEAR(moved.x, RoomPlanEditor::roundToGrid(world.x()), 1e-9);
    EXPECT_NEAR(moved.z, RoomPlanEditor::roundToGrid(world.y()), 1e-9);
    EXPECT_NEAR(std::fmod(std::abs(moved.x) + 1e-9, 0.05), 0, 1e-6);
    EXPECT_TRUE(rooms.canUndo());
    EXPECT_EQ(find<QPushButton>(QStringLiteral("rooms-save-state"))->text(), "Not saved yet");

    // A second room by the toolbar, then saved 800 ms after the last change.
    click(QStringLiteral("rooms-add"));
    ASSERT_EQ(rooms.plan()->rooms().size(), 3);
    EXPECT_EQ(rooms.selectedId(), "r3");
    const QImage shot = editor->grab().toImage();
    const QPointF centre = editor->toScreen(rooms.selected()->centroid().x, rooms.selected()->centroid().z);
    EXPECT_NE(shot.pixelColor(centre.toPoint() + QPoint(0, 25)), shot.pixelColor(2, 2)) << "the new room is drawn";
    advance(799);
    pump();
    EXPECT_EQ(detail()->saveState(), "pending");
    advance(1);
    ASSERT_TRUE(UiTest::waitUntil([&] { return detail()->saveState() == "saved"; }));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("rooms-save-state"))->text(), "Saved");
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("rooms-save-state"))->isEnabled());

    // A second device, signed in as a pilot: same scan, same photos, same rooms.
    auto bob = signedInDevice("bob");
    ScanApi other(bob->repo, bob->session.client(), std::make_shared<QNetworkAccessManager>());
    const auto listed = finish(other.list("b1"));
    ASSERT_EQ(listed->get().size(), 1);
    EXPECT_EQ(listed->get().front().name, "Hangar %2");
    EXPECT_EQ(listed->get().front().status, ScanStatus::ready);
    EXPECT_EQ(listed->get().front().roomCount, 3);
    EXPECT_EQ(finish(other.photoIndices(listed->get().front().id))->get().size(), 30);
    const auto plan = finish(other.rooms(listed->get().front().id));
    ASSERT_EQ(plan->get()->rooms().size(), 3);
    EXPECT_NEAR(plan->get()->room("r1")->outline[0].x, moved.x, 1e-9);
    EXPECT_EQ(plan->get()->room("r3")->name, "Room 3");
    // ... and may not change them.
    expectApiError(*finish(other.confirm(listed->get().front().id)), 403, "Only base managers may change building scans");

    // The manager confirms the building.
    click(QStringLiteral("scan-confirm"));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->cancelButton()->text(), "Not yet");
    QTest::mouseClick(dialog()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(UiTest::waitUntil([&] { return detail()->scan().status == ScanStatus::confirmed; }));
    EXPECT_EQ(text("scan-status-label"), "Complete");
    EXPECT_TRUE(text("scan-status-body").startsWith("Complete. The 30 raw photos are kept until 2024-05-31 so the model"));
}

TEST_F(ScanScreens, SomeoneWithoutTheManageRightSeesOnlyTheFinishedModel)
{
    signInAnna({"pilot"});

    // A manager's device sets up the base and makes a finished scan on the server.
    server->addUser("mara", "mara-password");
    serverRoles("u-mara", "management");
    auto mara = device();
    mara->signIn(server->address(), "mara", "mara-password");
    mara->repo.patch("base", "b1", {{"name", Json("North")}});
    mara->syncOnce();
    ASSERT_EQ(mara->repo.pendingCount(), 0);
    ASSERT_TRUE(finish(services->sync().syncNow())->done);
    ScanApi api(mara->repo, mara->session.client(), std::make_shared<QNetworkAccessManager>());
    const BuildingScan scan = finish(api.create("b1", "Crew house"))->get();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
    }
    for (int n = 0; n < 30; ++n) ASSERT_NO_THROW(finish(api.putPhoto(scan.id, n, jpeg))->get());
    ASSERT_NO_THROW(finish(api.start(scan.id, 2.7, false, false))->get());
    server->clock.advance(31'000);

    openRoot();
    root->shell()->select(QStringLiteral("base"));
    pump();
    click(QStringLiteral("base-tile-b1"));
    EXPECT_EQ(find(QStringLiteral("base-scan-building")), nullptr);
    click(QStringLiteral("base-enter"));
    ASSERT_TRUE(UiTest::waitUntil([&] { return detail() != nullptr && detail()->model().has_value(); }));
    EXPECT_FALSE(detail()->canManage());
    EXPECT_EQ(find(QStringLiteral("scan-status-card")), nullptr);
    EXPECT_EQ(find(QStringLiteral("scan-menu")), nullptr);
    EXPECT_EQ(find(QStringLiteral("scan-tabs")), nullptr) << "no Rooms tab";
    // The view comes with the page's next build after the model arrives.
    ASSERT_TRUE(UiTest::waitUntil([&] { return find<ScanViewTab>(QStringLiteral("scan-view-tab")) != nullptr; }));
    click(QStringLiteral("room-chip-r2"));
    EXPECT_EQ(text("scan-view-hint"), "Room 2: 12.0 m², 2.70 m high");
    click(QStringLiteral("room-chip-r2"));
    EXPECT_EQ(text("scan-view-hint"), "Drag to turn, pinch to zoom, two fingers to move. Tap a room to select it.");
}

// A scan built on this computer where the photogrammetry program is missing: the pinned
// release is offered, declining starts nothing, agreeing installs it with its progress shown
// and then builds here (the stand-in program places no photo, so the build says why).
TEST_F(ScanScreens, BuildingHereInstallsThePinnedProgramFirstOrStartsNothing)
{
    signInAnna({"management"});
    serverRoles("u-anna", "management");
    services->repo().patch("base", "b1", {{"name", Json("North")}});
    ASSERT_TRUE(finish(services->sync().syncNow())->done);
    // The code host's stand-in: the release and its archive, whose digest is pinned.
    QByteArray archive;
    {
        QBuffer buffer(&archive);
        QuaZip zip(&buffer);
        ASSERT_TRUE(zip.open(QuaZip::mdCreate));
        QuaZipFile file(&zip);
        QuaZipNewInfo info(QStringLiteral("COLMAP-3.9/bin/colmap.exe"));
        info.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, info));
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        zip.close();
    }
    StubServer host;
    host.setHandler([&](const StubRequest& r) {
        if (r.path() == "/download/colmap-nocuda.zip") return StubReply::held();
        return StubReply::json(200, "{\"assets\":[{\"name\":\"COLMAP-3.9-windows-nocuda.zip\",\"size\":3670016,"
                                    "\"browser_download_url\":\"" + host.address().toUtf8() + "/download/colmap-nocuda.zip\"}]}");
    });
    NativeColmap::setReleaseSource(services->repo(), {host.address(), QStringLiteral("COLMAP-3.9-windows-nocuda.zip"),
                                    QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex())});
    const std::unique_ptr<QTemporaryDir> colmapHome = makeTestDir();
    NativeColmap::setHome(services->repo(), colmapHome->filePath(QStringLiteral("colmap")));
    ScanProcessing::engineCheck(services->repo()) = []() -> QCoro::Task<ScanLocalEngine> {
        co_return ScanLocalEngine{ScanLocalEngine::Kind::none, QStringLiteral("COLMAP is not installed on this computer"), true};
    };

    // A new scan opens at once; its 30 photos are sent to the server directly.
    openRoot();
    root->shell()->select(QStringLiteral("base"));
    pump();
    click(QStringLiteral("base-tile-b1"));
    click(QStringLiteral("base-scan-building"));
    ASSERT_NE(dialog(), nullptr);
    QTest::mouseClick(dialog()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(UiTest::waitUntil([&] { return detail() != nullptr && !detail()->scan().id.isEmpty(); }));
    {
        ScanApi api(services->repo(), services->session().client(), std::make_shared<QNetworkAccessManager>());
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        for (int n = 0; n < 30; ++n) ASSERT_NO_THROW(finish(api.putPhoto(detail()->scan().id, n, jpeg))->get());
    }
    ASSERT_TRUE(waitForStatus(ScanStatus::uploaded));
    auto startHere = [&] {
        click(QStringLiteral("scan-make-model"));
        ASSERT_NE(dialog(), nullptr);
        auto* here = dialog()->findChild<QPushButton*>(QStringLiteral("scan-build-here"));
        ASSERT_TRUE(here->isEnabled());
        QTest::mouseClick(here, Qt::LeftButton);
        EXPECT_EQ(dialog()->findChild<QLabel*>(QStringLiteral("scan-build-explain"))->text(),
                  "This computer needs COLMAP, a free open-source program. After you agree, the app downloads it once into its "
                  "own folder (no administrator rights), then builds here. Keep the app open until it is done.");
        QTest::mouseClick(dialog()->actionButton(), Qt::LeftButton);
        ASSERT_TRUE(UiTest::waitUntil([&] { return dialog() && dialog()->windowTitle() == "Install COLMAP on this computer?"; }));
        EXPECT_EQ(dialog()->findChild<QLabel*>(QStringLiteral("dialog-message"))->text(),
                  "To build the 3D model here the app needs COLMAP, a free open-source program. It downloads "
                  "COLMAP-3.9-windows-nocuda.zip (4 MB) from the COLMAP project on GitHub and unpacks it into the app's own folder. "
                  "No administrator rights and nothing else is installed; the folder can be deleted any time. The photos stay "
                  "private: COLMAP runs on this computer only.");
        EXPECT_EQ(dialog()->cancelButton()->text(), "Not now");
        EXPECT_EQ(dialog()->actionButton()->text(), "Install and build");
    };

    // Declined: nothing is downloaded or started, and no error shows.
    startHere();
    ASSERT_FALSE(HasFatalFailure());
    QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton);
    pump();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(find(QStringLiteral("scan-error")), nullptr);
    EXPECT_EQ(detail()->scan().status, ScanStatus::uploaded);
    EXPECT_EQ(host.requests().size(), 1) << "only the release was looked up";

    // Agreed: the archive comes down behind a progress dialog, then the build runs here.
    startHere();
    ASSERT_FALSE(HasFatalFailure());
    QTest::mouseClick(dialog()->actionButton(), Qt::LeftButton);
    // The download is held until the progress dialog has been seen.
    ASSERT_TRUE(UiTest::waitUntil([&] { return host.heldCount() == 1; }));
    auto* installing = find<QDialog>(QStringLiteral("scan-install-dialog"));
    ASSERT_NE(installing, nullptr);
    EXPECT_EQ(installing->windowTitle(), "Installing COLMAP");
    EXPECT_EQ(text(QStringLiteral("scan-install-text")), "Starting the download");
    EXPECT_EQ(installing->findChild<QProgressBar*>(QStringLiteral("scan-install-progress"))->maximum(), 0) << "indeterminate";
    QTest::keyClick(installing, Qt::Key_Escape);
    EXPECT_TRUE(installing->isVisible()) << "only the app closes it";
    host.answerHeld(StubReply{StubReply::Kind::answer, 200, archive, "application/zip", {}});
    ASSERT_TRUE(UiTest::waitUntil([&] { return find<QDialog>(QStringLiteral("scan-install-dialog")) == nullptr; }, 20'000));
    EXPECT_TRUE(QFile::exists(colmapHome->filePath(QStringLiteral("colmap/unpacked/COLMAP-3.9/bin/colmap.exe"))));
    EXPECT_FALSE(QFile::exists(colmapHome->filePath(QStringLiteral("colmap/download.zip"))));
    ASSERT_TRUE(UiTest::waitUntil([&] { return detail()->scan().builder == "local"; }, 20'000));
    // The failed state comes from the server and the build's own text stays beside it.
    ASSERT_TRUE(UiTest::waitUntil(
        [&] { return find(QStringLiteral("scan-try-again")) != nullptr && !text(QStringLiteral("scan-error")).isEmpty(); }, 20'000));
    pump();
    EXPECT_EQ(text(QStringLiteral("scan-error")),
              "Build on this computer failed: No camera positions could be found in 30 photos (tried twice with loose limits). "
              "The pictures share too little: take them again slower, with each wall in several pictures.");

    // A failed lookup says so and starts nothing.
    host.setHandler([](const StubRequest&) { return StubReply::json(503, "{}"); });
    click(QStringLiteral("scan-try-again"));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->windowTitle(), "Process again");
    QTest::mouseClick(dialog()->findChild<QPushButton*>(QStringLiteral("scan-build-here")), Qt::LeftButton);
    QTest::mouseClick(dialog()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(UiTest::waitUntil([&] { return text(QStringLiteral("scan-error")).startsWith("COLMAP could not be looked up"); }));
    EXPECT_EQ(text(QStringLiteral("scan-error")),
              "COLMAP could not be looked up: The COLMAP download page answered 503. Build on the server instead.");
    EXPECT_EQ(detail()->scan().status, ScanStatus::failed);
}

} // namespace
