#pragma once

// Adding photos to a building scan: with a camera, a series of stills one every 0.8 s while
// recording; without one (this build has no camera layer of its own yet), JPEG files chosen
// from disk. Every photo takes the scan's next index and goes to the uploader; leaving waits
// for the queue or asks.

#include "scan/building_scan.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class PhotoUploader;
class ScanApi;
class QLabel;
class QPushButton;

namespace ScanCapture {

constexpr int maxPhotos = 400;
constexpr int enoughPhotos = 30;

// The file dialog ("Choose the photos of the building", jpg and jpeg, several files); tests
// replace it.
using FileChooser = std::function<QStringList(QWidget* parent)>;
FileChooser& fileChooser();

// Why no camera can be used, or empty when one can; tests replace it. This build answers
// "No camera found on this device.".
using CameraCheck = std::function<QString()>;
CameraCheck& cameraCheck();

} // namespace ScanCapture

class ScanCaptureScreen : public QWidget {
    Q_OBJECT
public:
    ScanCaptureScreen(std::shared_ptr<ScanApi> api, BuildingScan scan, QWidget* parent = nullptr);
    ~ScanCaptureScreen() override;

    PhotoUploader& uploader() const { return *uploader_; }
    int takenThisVisit() const { return taken_; }
    bool finishing() const { return finishing_; }
    // The answer when closed: at least one photo was sent during this visit.
    std::function<void(bool)> onClosed;

    void chooseFiles();
    QCoro::Task<> done();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    void close(bool answer);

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
};

// Opens the screen as a page; true when at least one photo was sent during the visit.
QCoro::Task<bool> captureBuilding(QWidget* context, std::shared_ptr<ScanApi> api, BuildingScan scan);
