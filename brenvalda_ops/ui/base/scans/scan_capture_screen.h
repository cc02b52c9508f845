#pragma once

// Adding photos to a building scan: with a camera (the card scanner's camera layer), a series
// of stills one every 0.8 s while recording; without one, JPEG files chosen from disk. Every photo takes the scan's next index and goes to the uploader; leaving waits
// for the queue or asks.

#include "scan/building_scan.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class CardCamera;
struct CameraFrame;
class PhotoUploader;
class Repo;
class ScanApi;
class QLabel;
class QPushButton;
class ServiceTimer;
class QToolButton;

namespace ScanCapture {

constexpr int maxPhotos = 400;
constexpr int enoughPhotos = 30;

// The store's program's file dialog ("Choose the photos of the building", jpg and jpeg,
// several files); tests replace it.
using FileChooser = std::function<QStringList(QWidget* parent)>;
FileChooser& fileChooser(const Repo& store);

// Why no camera can be used, or empty to try the camera layer; tests replace it.
using CameraCheck = std::function<QString()>;
CameraCheck& cameraCheck(const Repo& store);

} // namespace ScanCapture

class ScanCaptureScreen : public QWidget {
    Q_OBJECT
public:
    // How long the camera may take to be found and opened.
    static constexpr std::int64_t cameraLimitMillis = 25'000;

    ScanCaptureScreen(std::shared_ptr<ScanApi> api, BuildingScan scan, QWidget* parent = nullptr);
    ~ScanCaptureScreen() override;

    PhotoUploader& uploader() const { return *uploader_; }
    int takenThisVisit() const { return taken_; }
    bool finishing() const { return finishing_; }
    // The answer when closed: at least one photo was sent during this visit.
    std::function<void(bool)> onClosed;

    void chooseFiles();
    QCoro::Task<> done();
    bool hasCamera() const { return camera_ != nullptr; }
    bool recording() const { return recording_; }
    const QString& cameraError() const { return cameraError_; }
    void setRecording(bool on);
    // One still from the camera's latest picture.
    void shoot();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    void close(bool answer);
    QCoro::Task<> startCamera();
    void buildNoCameraView();
    void buildCameraView();

    std::shared_ptr<ScanApi> api_;
    BuildingScan scan_;
    std::unique_ptr<PhotoUploader> uploader_;
    QString cameraError_;
    int nextIndex_ = 0;
    int taken_ = 0;
    bool finishing_ = false;
    bool closed_ = false;
    QLabel* status_ = nullptr;
    QPushButton* choose_ = nullptr;
    QPushButton* finish_ = nullptr;
    std::unique_ptr<CardCamera> camera_;
    std::unique_ptr<CameraFrame> lastFrame_;
    // On the scan service's clock, so that the pace of the stills can be driven by hand.
    std::unique_ptr<ServiceTimer> shooting_;
    static constexpr std::int64_t shootingMillis = 800;
    bool recording_ = false;
    QLabel* banner_ = nullptr;
    QLabel* tips_ = nullptr;
    QToolButton* shutter_ = nullptr;
};

// Opens the screen as a page; true when at least one photo was sent during the visit.
QCoro::Task<bool> captureBuilding(QWidget* context, std::shared_ptr<ScanApi> api, BuildingScan scan);
