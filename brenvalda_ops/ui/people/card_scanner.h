#pragma once

// "Scan identity card": the camera's frames read as text a few times a second until the card
// scan holds what opens the card's chip; "Type instead" leaves with what was agreed so far.
// On a computer without a camera the scanner says so and offers to read a photo of the card
// from a file instead.

#include "personnel/card_scan.h"
#include "services/text_reader.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_scaffold.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QLabel;
class QToolButton;
class QVBoxLayout;
class Repo;

// A camera with a preview, a stream of frames and a torch.
class CardCamera {
public:
    virtual ~CardCamera() = default;
    // Opens the back camera (else the first one); throws std::exception with the reason.
    virtual QCoro::Task<> open() = 0;
    // The live picture; nullptr when the camera gives none. Owned by the camera until shown.
    virtual QWidget* preview() = 0;
    virtual void startFrames(std::function<void(const CameraFrame&)> onFrame) = 0;
    virtual void stopFrames() = 0;
    virtual void release() = 0;
    // Throws when the torch cannot be switched.
    virtual void setTorch(bool on) = 0;
    // Whether the page offers the light button.
    virtual bool hasLight() const { return true; }
    virtual int sensorOrientation() const { return 90; }
};

// What the scanner uses of the platform, for the store's program.
namespace CardScannerPlatform {

// Makes the camera; when empty, the computer's own, or where it has none one that fails to open
// with "No camera found on this device.".
using CameraFactory = std::function<std::unique_ptr<CardCamera>()>;
CameraFactory& cameraFactory(const Repo& store);
// A camera from the factory, else the computer's own.
std::unique_ptr<CardCamera> makeCamera(const Repo& store);
// Asks for the file of a photo of the card; "" when none was chosen. When empty, a file dialog.
std::function<QString(QWidget* parent)>& photoChooser(const Repo& store);
// Where "brenvalda/text" is answered (the host's plug-ins); without a handler every frame's
// reading fails.
const PluginRegistry*& textPlugins(const Repo& store);
// The time of frames, in milliseconds; the system clock when empty.
std::function<qint64()>& clock(const Repo& store);

} // namespace CardScannerPlatform

class CardScanner : public PageScaffold {
    Q_OBJECT
public:
    explicit CardScanner(const Repo& store, QWidget* parent = nullptr);
    ~CardScanner() override;

    // The scan's data when it completed or on "Type instead"; none when the page was left.
    ModalResult<IdCardData> result() const { return result_; }
    const CardScan& scan() const { return scan_; }
    const QString& cameraError() const { return cameraError_; }
    bool finished() const { return finished_; }
    bool light() const { return light_; }
    bool busy() const { return busy_; }
    int framesRead() const { return framesRead_; }

    // One frame of the stream.
    void handleFrame(const CameraFrame& frame);
    void typeInstead();

Q_SIGNALS:
    // The camera was opened or could not be.
    void cameraSettled();

private:
    QCoro::Task<> openCamera(std::unique_ptr<CardCamera> camera);
    QCoro::Task<> readFrame(CameraFrame frame);
    void choosePhoto();
    void finish();
    void stopCamera();
    void rebuildPanel();

    const Repo& store_;
    ModalResult<IdCardData> result_;
    CardScan scan_;
    std::unique_ptr<CardCamera> camera_;
    QString cameraError_;
    bool busy_ = false;
    bool finished_ = false;
    bool light_ = false;
    int framesRead_ = 0;
    qint64 lastFrame_;
    QWidget* area_;
    QVBoxLayout* areaLayout_;
    QWidget* spinner_;
    QLabel* hint_;
    QWidget* chips_;
    QWidget* photo_;
    QPointer<QWidget> preview_;
    QToolButton* torch_ = nullptr;
};

// Pushes the scanner and gives its result.
QCoro::Task<std::optional<IdCardData>> scanCardWithCamera(QWidget* context, const Repo& store);
