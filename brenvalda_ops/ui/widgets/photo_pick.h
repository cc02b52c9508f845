#pragma once

// Adding a photo to a record: the user chooses an existing image (or, on a device with a
// camera, takes one), it is turned upright, scaled down and stored as a JPEG blob.

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class Repo;

struct PhotoPickOptions {
    QString cameraLabel = QStringLiteral("Take a photo");
    QString galleryLabel = QStringLiteral("Choose an existing photo");
    // The longer side of the stored photo at most.
    int maxSide = 1800;
    // Put before the failure's text when the photo could not be had.
    QString failedPrefix = QStringLiteral("Could not take the photo: ");
};

// A camera of the device.
class PhotoCamera {
public:
    virtual ~PhotoCamera() = default;
    virtual bool isPresent() const = 0;
    // The photo's bytes; none when the user gave up.
    virtual QCoro::Task<std::optional<QByteArray>> take(QWidget* context) = 0;
};

namespace PhotoSources {
// Lets the user choose an existing image and gives its bytes; none when cancelled. Throws
// std::exception for a chosen file that cannot be read.
using Chooser = std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context)>;

// The chooser of the store's program: the file dialog unless replaced. An empty chooser
// restores the dialog.
void setChooser(const Repo& store, Chooser chooser);
// The camera of the store's program: none on the desktop (the host offers no camera). nullptr
// restores that; not owned.
void setCamera(const Repo& store, PhotoCamera* camera);
PhotoCamera& camera(const Repo& store);

// The file dialog over image files.
QCoro::Task<std::optional<QByteArray>> chooseImageFile(QWidget* context);
// The chooser in use (the file dialog unless replaced), for callers that prepare the bytes
// their own way.
QCoro::Task<std::optional<QByteArray>> choose(QWidget* context, const Repo& store);
} // namespace PhotoSources

// With a camera present the user first picks between the two labels; without one the labels
// are not shown and the image is chosen at once. The photo is prepared on a worker and
// stored with Repo::addBlob as "image/jpeg"; gives the blob id. None when cancelled, when the
// context is gone meanwhile, and after a failure, which is shown as an error message: "This
// image format is not supported" for bytes that are no image, "Could not take the photo: "
// and the error otherwise.
QCoro::Task<std::optional<QString>> pickAndStorePhoto(QWidget* context, Repo& repo, PhotoPickOptions options = {});

namespace PhotoPickTexts {
inline const QString unsupported = QStringLiteral("This image format is not supported");
inline const QString failedPrefix = QStringLiteral("Could not take the photo: ");
} // namespace PhotoPickTexts
