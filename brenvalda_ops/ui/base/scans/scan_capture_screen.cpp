/*
 * Takes photos of a building, from the running camera or from chosen files, and hands them to a
 * PhotoUploader that sends them while more are taken. captureBuilding shows the screen and waits
 * for its yes or no. The constructor leads to one of two layouts, camera or file picking, and
 * nextIndex_, taken_, finishing_ and closed_ steer both. While recording, a timer calls shoot,
 * which turns the newest frame into a JPEG; done waits for the queue to drain and close reports
 * the answer. The screen may be gone after a co_await, so startCamera and done test a QPointer
 * first.
 */
#include "ui/base/scans/scan_capture_screen.h"

#include "services/api_exception.h"
#include "services/repo.h"
#include "ui/base/scans/photo_uploader.h"
#include "services/scan_api.h"
#include "services/service_clock.h"
#include "services/store_state.h"
#include "ui/people/card_scanner.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/paint_kit.h"
#include "util/owned_coroutine.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// Replaceable per store through the two accessors below. The check returns an error text, and an
// empty one means the camera may be tried.
struct ScanCaptureSeams {
    ScanCapture::FileChooser chooser = [](QWidget* parent) {
        return QFileDialog::getOpenFileNames(parent, QStringLiteral("Choose the photos of the building"), {},
                                             QStringLiteral("Photos (*.jpg *.jpeg)"));
    };
    ScanCapture::CameraCheck check = [] { return QString(); };
};

} // namespace

namespace ScanCapture {

FileChooser& fileChooser(const Repo& store) { return StoreState::of<ScanCaptureSeams>(store).chooser; }

CameraCheck& cameraCheck(const Repo& store) { return StoreState::of<ScanCaptureSeams>(store).check; }

} // namespace ScanCapture

// Numbering goes on after the photos the scan already has: with 12 stored, the first new index is
// 12. nextIndex_ is read from scan_, so scan_ must be declared before it in the class.
ScanCaptureScreen::ScanCaptureScreen(std::shared_ptr<ScanApi> api, BuildingScan scan, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), scan_(std::move(scan)), nextIndex_(static_cast<int>(scan_.photoCount))
{
    setObjectName(QStringLiteral("scan-capture"));
    // Needed for the Window colour set in the palette below to be painted at all.
    setAutoFillBackground(true);
    // The texts of the black screen in its own ink, whatever the look gives labels elsewhere.
    styleFromLook(this, [](const DisplayTheme& theme) {
        return QStringLiteral("QWidget#scan-no-camera QLabel { color: %1; }").arg(cssColour(ScreenColours::of(theme).onStage));
    });
    followLook(this, [this](const DisplayTheme& theme) {
        QPalette black = palette();
        black.setColor(QPalette::Window, ScreenColours::of(theme).stage);
        black.setColor(QPalette::WindowText, ScreenColours::of(theme).onStage);
        setPalette(black);
    });
    const QString scanId = scan_.id;
    // The sending loop can outlive this screen, so it holds the api weakly and the screen through
    // a QPointer instead of keeping either alive.
    std::weak_ptr<ScanApi> weakApi = api_;
    QPointer<ScanCaptureScreen> self(this);
    uploader_ = std::make_unique<PhotoUploader>(
        [weakApi, scanId](int index, QByteArray jpeg) -> QCoro::Task<> {
            std::shared_ptr<ScanApi> api = weakApi.lock();
            if (!api) throw ApiException(0, QStringLiteral("The scan is closed"));
            co_await api->putPhoto(scanId, index, jpeg);
        },
        [self] {
            if (self) self->rebuild();
        },
        api_->clock());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    cameraError_ = ScanCapture::cameraCheck(api_->store())();
    if (!cameraError_.isEmpty()) {
        buildNoCameraView();
        rebuild();
    } else {
        startCamera();
    }
}

// Runs up to its first co_await inside the constructor, so the layout and uploader must exist
// before the call. The time limit and the camera's answer race for the shared answered flag:
// whichever sets it first builds the view, and the other backs off. That keeps two views from
// being added.
QCoro::Task<> ScanCaptureScreen::startCamera()
{
    QPointer<ScanCaptureScreen> self(this);
    QPointer<QProgressBar> spinner = new QProgressBar;
    spinner->setObjectName(QStringLiteral("scan-camera-starting"));
    spinner->setRange(0, 0);
    spinner->setFixedWidth(120);
    static_cast<QVBoxLayout*>(layout())->addWidget(spinner, 0, Qt::AlignCenter);
    std::unique_ptr<CardCamera> camera = CardScannerPlatform::makeCamera(api_->store());
    // The layer lists the cameras (10 s) and opens one (15 s) in one step; a camera that answers
    // neither leaves the files to choose from.
    const auto answered = std::make_shared<bool>(false);
    const std::unique_ptr<ServiceTimer> limit = api_->clock().makeTimer();
    // Having this as context drops the connection with the screen, so a late timeout cannot reach
    // a deleted one.
    connect(limit.get(), &ServiceTimer::timeout, this, [this, answered, spinner] {
        if (*answered) return;
        *answered = true;
        delete spinner.data();
        cameraError_ = QStringLiteral("The camera did not answer.");
        buildNoCameraView();
        rebuild();
    });
    limit->start(cameraLimitMillis);
    QString error;
    try {
        co_await camera->open();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown failure");
    }
    // Too late or nobody left to show it: the camera is given back and no member is touched, as
    // this may be dangling.
    if (!self || *answered) {
        camera->release();
        co_return;
    }
    *answered = true;
    limit->stop();
    delete spinner.data();
    if (!error.isEmpty()) {
        const QString none = QStringLiteral("No camera found on this device.");
        // The plain no-camera text is shown as it is; other failures are wrapped, so "busy"
        // becomes "No camera could be opened (busy)."
        cameraError_ = error == none ? none : QStringLiteral("No camera could be opened (") + error + QStringLiteral(").");
        buildNoCameraView();
        rebuild();
        co_return;
    }
    // Stored before the view is built, because buildCameraView asks camera_ for its preview.
    camera_ = std::move(camera);
    buildCameraView();
    // Keeps a copy of the newest frame alone; shoot picks it up at its own pace.
    camera_->startFrames([self](const CameraFrame& frame) {
        if (self) self->lastFrame_ = std::make_unique<CameraFrame>(frame);
    });
    rebuild();
}

// Sets status_ and choose_ but leaves banner_ unset, which is how rebuild tells this view from the
// camera view. finish_ is shared by both.
void ScanCaptureScreen::buildNoCameraView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("scan-no-camera"));
    layout()->addWidget(view);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch();
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(QStringLiteral("no_photography"), ScreenColours::now().onStage).pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* error = new QLabel(cameraError_);
    error->setObjectName(QStringLiteral("scan-camera-error"));
    error->setAlignment(Qt::AlignCenter);
    error->setWordWrap(true);
    column->addWidget(error);
    auto* stays = new QLabel(QStringLiteral(
        "The building stays in the list. You can take photos later, or choose photos from files now."));
    stays->setAlignment(Qt::AlignCenter);
    stays->setWordWrap(true);
    column->addWidget(stays);
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("scan-capture-status"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    column->addWidget(status_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    choose_ = new QPushButton(materialIcon(QStringLiteral("photo_library")), QStringLiteral("Choose photos from files"));
    choose_->setObjectName(QStringLiteral("scan-choose-files"));
    connect(choose_, &QPushButton::clicked, this, &ScanCaptureScreen::chooseFiles);
    row->addWidget(choose_);
    finish_ = new QPushButton(QStringLiteral("OK"));
    finish_->setObjectName(QStringLiteral("scan-capture-done"));
    finish_->setProperty("filled", true);
    connect(finish_, &QPushButton::clicked, this, ownedSlot([this]() -> QCoro::Task<> {
        // With nothing chosen there is nothing to flush, so the screen closes at once with a no.
        if (taken_ == 0) {
            close(false);
            co_return;
        }
        co_await done();
    }));
    row->addWidget(finish_);
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
}

namespace {

// The white ring with a red disc, or a smaller red square while recording.
class ScanShutterButton final : public QToolButton {
public:
    ScanShutterButton()
    {
        setObjectName(QStringLiteral("scan-shutter"));
        setToolTip(QStringLiteral("Record"));
        setFixedSize(76, 76);
        setCheckable(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(rect()).adjusted(4, 4, -4, -4);
        const ScreenColours& c = ScreenColours::now();
        p.setPen(QPen(isEnabled() ? c.onStage : c.idle, 5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? c.emphasis : c.emphasis.darker(180));
        if (isChecked()) {
            // The button is 76 wide and the ring 68, so the square is about 26 across and the idle
            // disc 50.
            const double side = ring.width() * 0.38;
            p.drawRoundedRect(QRectF(ring.center().x() - side / 2, ring.center().y() - side / 2, side, side), 6, 6);
        } else {
            p.drawEllipse(ring.adjusted(9, 9, -9, -9));
        }
    }
};

// A frame's first plane as a picture: four bytes a pixel as colour, else grey.
std::optional<QImage> scanCaptureFrameImage(const CameraFrame& frame)
{
    if (frame.planes.isEmpty() || frame.width <= 0 || frame.height <= 0) return std::nullopt;
    const CameraFrame::Plane& plane = frame.planes.first();
    // The row length decides the format: at width 640, rows of 2560 bytes or more are read as
    // colour, and 640 to 2559 as grey.
    const bool colour = plane.bytesPerRow >= frame.width * 4;
    // Rows shorter than the width or a buffer shorter than all rows would make QImage read past
    // the end. The product is taken in qsizetype so that it does not overflow int.
    if (plane.bytesPerRow < frame.width || plane.bytes.size() < qsizetype(plane.bytesPerRow) * frame.height) return std::nullopt;
    const QImage view(reinterpret_cast<const uchar*>(plane.bytes.constData()), frame.width, frame.height, plane.bytesPerRow,
                      colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    // view merely borrows the frame's bytes; the copy owns its pixels and may outlive the frame.
    return view.copy();
}

} // namespace

void ScanCaptureScreen::buildCameraView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("scan-camera-view"));
    layout()->addWidget(view);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(8, 8, 8, 8);
    banner_ = new QLabel;
    banner_->setObjectName(QStringLiteral("scan-capture-banner"));
    banner_->setWordWrap(true);
    banner_->setAlignment(Qt::AlignCenter);
    column->addWidget(banner_);
    tips_ = new QLabel(QStringLiteral(
        "Hold the phone upright and walk slowly. Film every room from floor to ceiling, each wall from two places, and walk "
        "through the doors. Do not turn on the spot, keep moving. Good light helps; blank walls and mirrors are hard. One "
        "building per scan."));
    tips_->setObjectName(QStringLiteral("scan-capture-tips"));
    tips_->setWordWrap(true);
    tips_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 12px; padding: 12px;")
                             .arg(cssColour(withOpacity(ScreenColours::now().stage, 0.7)), cssColour(ScreenColours::now().onStage)));
    column->addWidget(tips_);
    if (QWidget* preview = camera_->preview()) {
        preview->setParent(view);
        column->addWidget(preview, 1, Qt::AlignCenter);
    } else {
        column->addStretch(1);
    }
    auto* row = new QHBoxLayout;
    auto* tipsButton = new QToolButton;
    tipsButton->setObjectName(QStringLiteral("scan-tips"));
    tipsButton->setText(QStringLiteral("Tips"));
    tipsButton->setIcon(materialIcon(QStringLiteral("help")));
    tipsButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(tipsButton, &QToolButton::clicked, this, [this] { tips_->setVisible(!tips_->isVisible()); });
    row->addWidget(tipsButton);
    row->addStretch();
    shutter_ = new ScanShutterButton;
    connect(shutter_, &QToolButton::clicked, this, [this] { setRecording(!recording_); });
    row->addWidget(shutter_);
    row->addStretch();
    finish_ = new QPushButton(materialIcon(QStringLiteral("check")), QStringLiteral("Done"));
    finish_->setObjectName(QStringLiteral("scan-capture-done"));
    connect(finish_, &QPushButton::clicked, this, [this] { done(); });
    row->addWidget(finish_);
    column->addLayout(row);
    shooting_ = api_->clock().makeTimer();
    connect(shooting_.get(), &ServiceTimer::timeout, this, [this] {
        // Started again before shooting, not after: at the photo limit shoot calls
        // setRecording(false), which stops this timer, and a later start would undo that.
        shooting_->start(shootingMillis);
        shoot();
    });
}

// The one place where recording goes on or off. The timer is stopped first in either case, and a
// request to start is turned down without a camera or while finishing. The shutter toggles itself
// on a click, so setChecked brings it back in line with what was decided.
void ScanCaptureScreen::setRecording(bool on)
{
    if (shooting_) shooting_->stop();
    if (!camera_ || (on && finishing_)) on = false;
    recording_ = on;
    if (shutter_) shutter_->setChecked(on);
    if (on) {
        tips_->hide();
        shooting_->start(shootingMillis);
        // Takes the first photo at once instead of one interval later. At the limit this call
        // switches recording off again.
        shoot();
    }
    rebuild();
}

// Adds one photo to the queue. The index is used up only once a JPEG exists, so a missing frame or
// a failed encoding leaves no gap in the numbers. The limit counts the photos from earlier
// sessions too, as nextIndex_ starts after them.
void ScanCaptureScreen::shoot()
{
    if (!camera_ || finishing_ || closed_) return;
    if (nextIndex_ >= ScanCapture::maxPhotos) {
        setRecording(false);
        return;
    }
    const std::optional<QImage> picture = lastFrame_ ? scanCaptureFrameImage(*lastFrame_) : std::nullopt;
    if (!picture) {
        qDebug() << "scan photo: no picture from the camera yet";
        return;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture->save(&buffer, "JPEG", 92)) {
        qDebug() << "scan photo: the picture could not be stored";
        return;
    }
    uploader_->add(nextIndex_++, jpeg);
    ++taken_;
    rebuild();
}

// Frames are stopped before the camera is released. If close did not run, whoever waits on
// onClosed gets a no here instead of waiting for ever.
ScanCaptureScreen::~ScanCaptureScreen()
{
    if (shooting_) shooting_->stop();
    if (camera_) {
        camera_->stopFrames();
        camera_->release();
    }
    uploader_->dispose();
    if (!closed_ && onClosed) onClosed(false);
}

// Refreshes texts and buttons from the counters; it runs after local changes and whenever the
// uploader reports one. Refusals take precedence over the finishing text, and that over the plain
// counts. While the camera is still starting neither view exists, and nothing is done.
void ScanCaptureScreen::rebuild()
{
    if (banner_) {
        const int total = static_cast<int>(scan_.photoCount) + taken_;
        const int sent = static_cast<int>(scan_.photoCount) + uploader_->sent();
        const int waiting = static_cast<int>(uploader_->waiting());
        QString text;
        const ScreenColours& colours = ScreenColours::now();
        QColor plate = total >= ScanCapture::enoughPhotos ? colours.go : colours.darkPlate;
        if (uploader_->refused() > 0) {
            text = QStringLiteral("%1 photo(s) refused by the server: %2").arg(uploader_->refused()).arg(uploader_->lastRefusal());
            plate = displayThemeOf(this).scheme.error;
        } else if (finishing_) {
            text = QStringLiteral("Sending the last photos: %1 left").arg(waiting);
        } else {
            // With 10 photos stored earlier, 25 taken now and 20 of those sent, this reads "35
            // photos · sent 30 · 5 waiting".
            text = QString::number(total) + QStringLiteral(" photos");
            if (total < ScanCapture::enoughPhotos) text += QStringLiteral(" (at least 30, 80 to 150 is best)");
            text += QStringLiteral(" · sent ") + QString::number(sent);
            if (waiting > 0) text += QStringLiteral(" · %1 waiting").arg(waiting);
            // lastError is cleared by a success, so the note goes away once sending works again.
            if (waiting > 0 && uploader_->lastError()) text += QStringLiteral(" · connection trouble");
        }
        banner_->setText(text);
        banner_->setProperty("plate", plate.name().toUpper());
        banner_->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; border-radius: 10px; padding: 8px; background: %2;")
                                   .arg(cssColour(colours.onFill), cssColour(plate)));
        shutter_->setEnabled(!finishing_);
        finish_->setEnabled(!finishing_);
        shutter_->update();
        return;
    }
    if (!status_) return;
    QString text;
    if (uploader_->refused() > 0)
        text = QStringLiteral("%1 photo(s) refused by the server: %2").arg(uploader_->refused()).arg(uploader_->lastRefusal());
    else if (finishing_)
        text = QStringLiteral("Sending the last photos: %1 left").arg(uploader_->waiting());
    else if (taken_ > 0)
        text = QStringLiteral("%1 photo(s) chosen, %2 waiting to be sent").arg(taken_).arg(uploader_->waiting());
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
    finish_->setText(taken_ == 0 ? QStringLiteral("OK") : QStringLiteral("Done"));
    choose_->setEnabled(!finishing_);
    finish_->setEnabled(!finishing_);
}

void ScanCaptureScreen::chooseFiles()
{
    if (finishing_) return;
    const QStringList files = ScanCapture::fileChooser(api_->store())(this);
    int leftOut = 0;
    for (const QString& path : files) {
        if (nextIndex_ >= ScanCapture::maxPhotos) {
            // Goes on counting instead of leaving the loop, so the message has the full number:
            // with room for two, five readable files leave out three.
            ++leftOut;
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ++leftOut;
            continue;
        }
        const QByteArray bytes = file.readAll();
        uploader_->add(nextIndex_++, bytes);
        ++taken_;
    }
    rebuild();
    if (leftOut > 0) {
        const bool tooMany = nextIndex_ >= ScanCapture::maxPhotos;
        showMessage(this, tooMany ? QStringLiteral("%1 photo(s) left out: at most 400 per scan").arg(leftOut)
                                  : QStringLiteral("%1 photo(s) could not be read").arg(leftOut));
    }
}

// Finishing is a one-way state while this runs: finishing_ turns away a second call, disables the
// buttons and stops new photos, so the queue can only shrink. The flush gives up after 300 s, and
// the user then chooses between losing the rest and going back to the screen.
QCoro::Task<> ScanCaptureScreen::done()
{
    if (finishing_) co_return;
    QPointer<ScanCaptureScreen> self(this);
    if (recording_) setRecording(false);
    finishing_ = true;
    rebuild();
    const bool empty = co_await uploader_->flush();
    // The screen may have been deleted or closed during the wait, so this comes before any member
    // is used.
    if (!self || closed_) co_return;
    if (!empty) {
        auto* dialog = new QDialog(this);
        dialog->setObjectName(QStringLiteral("scan-photos-not-sent"));
        dialog->setWindowTitle(QStringLiteral("Photos not sent yet"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(dialog);
        auto* title = new QLabel(QStringLiteral("Photos not sent yet"));
        title->setProperty("textStyle", QStringLiteral("titleMedium"));
        layout->addWidget(title);
        auto* text = new QLabel(QStringLiteral("%1 photo(s) could not be sent (%2). Leaving now loses them; you can also "
                                               "wait and try again.")
                                    .arg(uploader_->waiting())
                                    .arg(uploader_->lastError() ? ApiException::textOf(uploader_->lastError()) : QStringLiteral("no connection")));
        text->setObjectName(QStringLiteral("dialog-message"));
        text->setWordWrap(true);
        layout->addWidget(text);
        auto* buttons = new QDialogButtonBox;
        auto* wait = buttons->addButton(QStringLiteral("Wait"), QDialogButtonBox::RejectRole);
        wait->setObjectName(QStringLiteral("scan-wait"));
        auto* leave = buttons->addButton(QStringLiteral("Leave"), QDialogButtonBox::AcceptRole);
        leave->setObjectName(QStringLiteral("scan-leave"));
        leave->setProperty("filled", true);
        connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        layout->addWidget(buttons);
        ModalResult<bool> answer;
        connect(dialog, &QDialog::finished, dialog, [answer](int code) { answer.complete(code == QDialog::Accepted); });
        // Covers a dialog destroyed without finishing, for example along with its parent, so that
        // the wait below still ends.
        connect(dialog, &QObject::destroyed, [answer] { answer.complete(false); });
        dialog->open();
        const bool left = (co_await answer).value_or(false);
        if (!self || closed_) co_return;
        if (!left) {
            // The uploader was not stopped, so it keeps sending; the buttons work again and Done
            // can be pressed anew.
            finishing_ = false;
            rebuild();
            co_return;
        }
    }
    // Counts this session's photos alone: if all of them were refused, the answer is no even for a
    // scan with earlier photos.
    close(uploader_->sent() > 0);
}

// Runs once. closed_ is set before onClosed is called, so neither a call back into close nor the
// destructor reports a second answer. A screen that popPage does not take off deletes itself.
void ScanCaptureScreen::close(bool answer)
{
    if (closed_) return;
    closed_ = true;
    uploader_->dispose();
    if (onClosed) onClosed(answer);
    if (!popPage(this)) deleteLater();
}

void ScanCaptureScreen::keyPressEvent(QKeyEvent* event)
{
    // Leaving is blocked while photos may be on their way: it starts finishing instead.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        // With no camera and nothing chosen there is nothing to lose, so the key closes directly.
        // While finishing, the key is swallowed without effect.
        if (!cameraError_.isEmpty() && taken_ == 0)
            close(false);
        else if (!finishing_)
            done();
        return;
    }
    QWidget::keyPressEvent(event);
}

// True when at least one photo was sent in this session. onClosed is set before the page is
// pushed, so an early close is not missed; both close and the destructor call it, so the wait ends
// however the screen goes away.
QCoro::Task<bool> captureBuilding(QWidget* context, std::shared_ptr<ScanApi> api, BuildingScan scan)
{
    auto* screen = new ScanCaptureScreen(std::move(api), std::move(scan));
    ModalResult<bool> answer;
    screen->onClosed = [answer](bool sent) { answer.complete(sent); };
    if (!pushPage(context, screen)) co_return false;
    co_return (co_await answer).value_or(false);
}
