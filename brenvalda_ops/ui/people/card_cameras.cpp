/*
 * Supplies the card scanner with pictures from two sources behind the one CardCamera interface: a
 * live Qt Multimedia camera, and a single picture file offered again on a timer. Both turn their
 * picture into the same four-byte layout through cardCameraFrame, so the receiver of the frames
 * need not know which source it has. open() has to finish before frames mean anything, and the
 * photo's preview exists only from then on. A preview widget belongs to its camera until a layout
 * gives it a parent; after that the parent deletes it.
 */
#include "ui/people/card_cameras.h"

#include <QCamera>
#include <QCameraDevice>
#include <QElapsedTimer>
#include <QImageReader>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <QCoro/QCoroSignal>

#include <chrono>
#include <stdexcept>

namespace {

// A picture as a frame of four bytes a pixel, blue first (a 32-bit RGB picture's memory order).
CameraFrame cardCameraFrame(const QImage& picture)
{
    // Both formats hold a pixel as one 32-bit value, which a little-endian machine stores as blue,
    // green, red, alpha, so only other formats need converting.
    const QImage bgra = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                            ? picture
                            : picture.convertToFormat(QImage::Format_RGB32);
    CameraFrame frame;
    frame.width = bgra.width();
    frame.height = bgra.height();
    // This QByteArray constructor copies the bytes, so the frame outlives the local picture. The
    // line length goes along because a reader must step by it and not by width times four.
    frame.planes << CameraFrame::Plane{QByteArray(reinterpret_cast<const char*>(bgra.constBits()), bgra.sizeInBytes()),
                                       int(bgra.bytesPerLine())};
    return frame;
}

// The format of most pixels, preferring frames that come as BGRA already.
QCameraFormat cardCameraBestFormat(const QCameraDevice& device)
{
    QCameraFormat best;
    // Widened before the multiplication, so that a large resolution is not multiplied as int.
    auto pixels = [](const QCameraFormat& f) { return qint64(f.resolution().width()) * f.resolution().height(); };
    for (const QCameraFormat& format : device.videoFormats()) {
        const bool bgra = format.pixelFormat() == QVideoFrameFormat::Format_BGRA8888;
        const bool bestBgra = !best.isNull() && best.pixelFormat() == QVideoFrameFormat::Format_BGRA8888;
        // Size decides first: 1920x1080 (2,073,600 pixels) beats a BGRA 1280x720 (921,600). BGRA
        // only breaks a tie, and among full equals the first listed stays. A device that lists no
        // formats gives a null format.
        if (best.isNull() || pixels(format) > pixels(best) || (pixels(format) == pixels(best) && bgra && !bestBgra))
            best = format;
    }
    return best;
}

class CardSystemCamera final : public CardCamera {
public:
    CardSystemCamera() : view_(new QVideoWidget)
    {
        view_->setObjectName(QStringLiteral("card-camera-preview"));
        // Scaled to cover the area, the rest cut off.
        view_->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
    }
    ~CardSystemCamera() override
    {
        // Frames stop first, as their handler uses this object's members. The view is deleted only
        // while no parent has taken it; if a parent has already deleted it, the QPointer is null.
        release();
        if (view_ && !view_->parent()) delete view_;
    }

    QCoro::Task<> open() override
    {
        const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
        if (devices.isEmpty()) throw std::runtime_error("No camera found on this device.");
        QCameraDevice device = devices.first();
        for (const QCameraDevice& d : devices)
            if (d.position() == QCameraDevice::BackFace) {
                device = d;
                break;
            }
        camera_ = std::make_unique<QCamera>(device);
        // A null format leaves the camera on its own default.
        if (const QCameraFormat format = cardCameraBestFormat(device); !format.isNull()) camera_->setCameraFormat(format);
        session_.setCamera(camera_.get());
        session_.setVideoOutput(view_.data());
        QString failure;
        // The handler writes to a local of this coroutine, so it is disconnected once the start
        // has settled. With the camera as context it also ends when the camera is destroyed.
        const QMetaObject::Connection failed = QObject::connect(
            camera_.get(), &QCamera::errorOccurred, camera_.get(), [&failure](QCamera::Error, const QString& text) { failure = text; });
        // release() may destroy the camera during the wait below, so the code after it asks this
        // pointer and not camera_.
        QPointer<QCamera> camera(camera_.get());
        camera_->start();
        // Waits only while the outcome is open. If start() has already activated the camera or
        // failed, the signal may be past and the wait would run its full ten seconds.
        if (!camera_->isActive() && failure.isEmpty())
            co_await qCoro(camera.data(), &QCamera::activeChanged, std::chrono::seconds(10));
        if (!camera) throw std::runtime_error("the camera was closed");
        QObject::disconnect(failed);
        if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
        if (!camera->isActive()) throw std::runtime_error("the camera did not start");
    }

    QWidget* preview() override { return view_; }

    void startFrames(std::function<void(const CameraFrame&)> onFrame) override
    {
        if (!view_) return;
        // Drops an earlier connection, otherwise each frame would be delivered twice after a
        // second start.
        stopFrames();
        onFrame_ = std::move(onFrame);
        // An invalid timer lets the very first frame through at once.
        sinceFrame_.invalidate();
        frames_ = QObject::connect(view_->videoSink(), &QVideoSink::videoFrameChanged, view_, [this](const QVideoFrame& f) {
            // Nobody reads more than a few frames a second, and turning one into bytes costs.
            if (sinceFrame_.isValid() && sinceFrame_.elapsed() < 100) return;
            // Counted from the last frame taken. At 33 ms a frame, the one at 0 is taken, those at
            // 33, 66 and 99 are dropped and the one at 132 is taken.
            sinceFrame_.start();
            const QImage picture = f.toImage();
            if (!picture.isNull() && onFrame_) onFrame_(cardCameraFrame(picture));
        });
    }

    void stopFrames() override
    {
        QObject::disconnect(frames_);
        onFrame_ = nullptr;
    }

    void release() override
    {
        // Can be called again: the second time there is no camera left and it returns. The session
        // lets go of the camera before it is destroyed.
        stopFrames();
        if (!camera_) return;
        camera_->stop();
        session_.setCamera(nullptr);
        camera_.reset();
    }

    void setTorch(bool on) override
    {
        if (!camera_ || !camera_->isTorchModeSupported(QCamera::TorchOn)) throw std::runtime_error("this camera has no light");
        camera_->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
    }

    // A computer's camera delivers its frames upright.
    int sensorOrientation() const override { return 0; }

private:
    // A QPointer because the page's layout takes the widget over and may delete it before this
    // object goes.
    QPointer<QVideoWidget> view_;
    std::unique_ptr<QCamera> camera_;
    QMediaCaptureSession session_;
    std::function<void(const CameraFrame&)> onFrame_;
    QMetaObject::Connection frames_;
    QElapsedTimer sinceFrame_;
};

// The photo, scaled to cover the area and cut off at its edges like a camera's preview.
class CardPhotoView final : public QWidget {
public:
    explicit CardPhotoView(QImage picture) : picture_(std::move(picture)) { setObjectName(QStringLiteral("card-photo-preview")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // A 2000x1500 picture in a 400x600 area is scaled to 800x600 and drawn from x = -200, so
        // 200 pixels are cut off on the left and on the right.
        const QSize cover = picture_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRect(QPoint((width() - cover.width()) / 2, (height() - cover.height()) / 2), cover), picture_);
    }

private:
    QImage picture_;
};

class CardPhotoCamera final : public CardCamera {
public:
    explicit CardPhotoCamera(QString path) : path_(std::move(path))
    {
        timer_.setInterval(250);
        // The frame is converted once in open() and the same one is handed on at each tick; the
        // first comes 250 ms after the start.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (onFrame_) onFrame_(frame_);
        });
    }
    ~CardPhotoCamera() override
    {
        if (view_ && !view_->parent()) delete view_;
    }

    QCoro::Task<> open() override
    {
        QImageReader reader(path_);
        // Applies the rotation stored in the file, so the frame is upright as sensorOrientation()
        // promises.
        reader.setAutoTransform(true);
        QImage picture = reader.read();
        if (picture.isNull()) throw std::runtime_error(QStringLiteral("%1 is no picture").arg(path_).toStdString());
        // A camera frame's size: more gives the reader nothing.
        if (qMax(picture.width(), picture.height()) > 2000)
            picture = picture.scaled(2000, 2000, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Frame and preview come from the same reduced picture: a 4000x3000 photo is 2000x1500 by
        // now.
        frame_ = cardCameraFrame(picture);
        view_ = new CardPhotoView(picture);
        // Makes this function a coroutine although it waits for nothing, so the errors above reach
        // the caller at its co_await.
        co_return;
    }

    QWidget* preview() override { return view_; }

    void startFrames(std::function<void(const CameraFrame&)> onFrame) override
    {
        onFrame_ = std::move(onFrame);
        timer_.start();
    }
    void stopFrames() override
    {
        timer_.stop();
        onFrame_ = nullptr;
    }
    void release() override { stopFrames(); }
    void setTorch(bool) override { throw std::runtime_error("a photo has no light"); }
    // Keeps the page from offering the light button, whose setTorch() would throw here.
    bool hasLight() const override { return false; }
    int sensorOrientation() const override { return 0; }

private:
    QString path_;
    CameraFrame frame_;
    QPointer<QWidget> view_;
    QTimer timer_;
    std::function<void(const CameraFrame&)> onFrame_;
};

} // namespace

namespace CardCameras {

bool present() { return !QMediaDevices::videoInputs().isEmpty(); }

std::unique_ptr<CardCamera> system() { return std::make_unique<CardSystemCamera>(); }

// The file is not read before open(), so a bad path shows up there and not here.
std::unique_ptr<CardCamera> photo(const QString& path) { return std::make_unique<CardPhotoCamera>(path); }

} // namespace CardCameras
