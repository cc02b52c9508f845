/*
 * Gets a photo from a camera or an image file, prepares it on a worker thread and stores it as a
 * blob. The camera and the file chooser are looked up by store and can be replaced, with a file
 * dialog and an absent camera as the defaults. pickAndStorePhoto drives the sequence: ask for the
 * source if there is a camera, fetch the bytes, prepare them, store them. An abandoned step gives
 * an empty result, while a failure is shown as a message on the page if it still exists.
 */
#include "ui/widgets/photo_pick.h"

#include "services/image_prep.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/tap_area.h"
#include "util/work_threads.h"

#include <QCoroFuture>

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace {

class NoCamera final : public PhotoCamera {
public:
    bool isPresent() const override { return false; }
    QCoro::Task<std::optional<QByteArray>> take(QWidget*) override { co_return std::nullopt; }
};

// The camera is a plain pointer that nothing here deletes: whoever sets it keeps ownership and
// must keep it alive while it is set. Null means none, and an empty chooser means the file dialog.
struct PhotoSourceSlots {
    NoCamera none;
    PhotoCamera* camera = nullptr;
    PhotoSources::Chooser chooser;
};

PhotoSourceSlots& photoSources(const Repo& store) { return StoreState::of<PhotoSourceSlots>(store); }

PhotoSources::Chooser chooserOf(const Repo& store)
{
    const PhotoSources::Chooser& chooser = photoSources(store).chooser;
    return chooser ? chooser : PhotoSources::Chooser(&PhotoSources::chooseImageFile);
}

// The read error of a chosen file, told to the user after "Could not take the photo: ".
class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Gives Qt's filter syntax, for instance "Images (*.png *.jpg);;All files (*)", with the patterns
// taken from the formats this installation can read.
QString imageFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("Images (%1);;All files (*)").arg(patterns.join(u' '));
}

enum class Source { camera, gallery };

QCoro::Task<std::optional<Source>> askSource(QWidget* context, const PhotoPickOptions& options)
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 0, 16, 8);
    auto* sheet = new BottomSheet(context, content, {});
    struct Row {
        Source source;
        const char* key;
        const char* icon;
        QString text;
    };
    const Row rows[] = {{Source::camera, "photo-camera", "photo_camera", options.cameraLabel},
                        {Source::gallery, "photo-gallery", "photo_library", options.galleryLabel}};
    for (const Row& r : rows) {
        auto* row = new TapArea(content);
        row->setObjectName(QString::fromLatin1(r.key));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 10, 8, 10);
        h->setSpacing(12);
        h->addWidget(new IconLabel(QString::fromLatin1(r.icon), 24, {}, row));
        h->addWidget(new QLabel(r.text, row), 1);
        const int source = static_cast<int>(r.source);
        QObject::connect(row, &TapArea::tapped, sheet, [sheet, source] { sheet->close(source); });
        layout->addWidget(row);
    }
    const std::optional<QVariant> result = co_await sheet->open();
    // An invalid QVariant would convert to 0, which is Source::camera, so it is turned into no
    // answer first.
    if (!result || !result->isValid()) co_return std::nullopt;
    co_return static_cast<Source>(result->toInt());
}

} // namespace

void PhotoSources::setChooser(const Repo& store, Chooser chooser) { photoSources(store).chooser = std::move(chooser); }

void PhotoSources::setCamera(const Repo& store, PhotoCamera* camera) { photoSources(store).camera = camera; }

QCoro::Task<std::optional<QByteArray>> PhotoSources::choose(QWidget* context, const Repo& store)
{
    // A copy of its own keeps the callable alive through the wait, even if setChooser replaces the
    // stored one meanwhile.
    const Chooser chooser = chooserOf(store);
    co_return co_await chooser(context);
}

PhotoCamera& PhotoSources::camera(const Repo& store)
{
    PhotoSourceSlots& slots = photoSources(store);
    return slots.camera ? *slots.camera : slots.none;
}

QCoro::Task<std::optional<QByteArray>> PhotoSources::chooseImageFile(QWidget* context)
{
    auto* dialog = new QFileDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("photo-file-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(imageFilter());
    ModalResult<QString> chosen;
    // Two signals can answer: finished with the path or none, and destroyed with none, so that the
    // awaiting coroutine also wakes when the dialog is deleted along with its window. After an
    // ordinary close both fire, finished first, and that first answer has to stand.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen](int code) {
        const QStringList files = dialog->selectedFiles();
        chosen.complete(code == QDialog::Accepted && !files.isEmpty() ? std::optional<QString>(files.first())
                                                                      : std::nullopt);
    });
    QObject::connect(dialog, &QObject::destroyed, [chosen] { chosen.complete(std::nullopt); });
    dialog->open();
    const std::optional<QString> path = co_await chosen;
    if (!path) co_return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) throw FileReadError(file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so only the file's error state tells a
    // partial read from a whole one.
    if (file.error() != QFileDevice::NoError) throw FileReadError(file.errorString().toStdString());
    co_return bytes;
}

QCoro::Task<std::optional<QString>> pickAndStorePhoto(QWidget* context, Repo& repo, PhotoPickOptions options)
{
    const QPointer<QWidget> page(context);
    const QPointer<Repo> store(&repo);
    try {
        // Without a camera there is nothing to ask, and the file chooser opens directly.
        Source source = Source::gallery;
        if (PhotoSources::camera(repo).isPresent()) {
            const std::optional<Source> asked = co_await askSource(context, options);
            if (!asked || !page || !store) co_return std::nullopt;
            source = *asked;
        }
        std::optional<QByteArray> bytes;
        if (source == Source::camera) {
            bytes = co_await PhotoSources::camera(*store).take(context);
        } else {
            const PhotoSources::Chooser chooser = chooserOf(*store);
            bytes = co_await chooser(context);
        }
        if (!bytes || !page) co_return std::nullopt;

        // The worker gets copies of the bytes and the limit, and touches neither the page nor the
        // store.
        const int maxSide = options.maxSide;
        const QByteArray raw = *bytes;
        // The worker is started in its own statement: a lambda made inside the awaited
        // expression would be destroyed twice by the compiler in use.
        QFuture<std::optional<QByteArray>> prepared =
            QtConcurrent::run(WorkThreads::pool(), [raw, maxSide] { return prepareDocumentPhoto(raw, maxSide); });
        const std::optional<QByteArray> photo = co_await prepared;
        if (!page) co_return std::nullopt;
        // No result from the preparation means the picture could not be used; that has its own
        // message, without the prefix for failures.
        if (!photo) {
            showMessage(page, PhotoPickTexts::unsupported, {.error = true});
            co_return std::nullopt;
        }
        // The store may have closed during the preparation. Throwing here sends the case through
        // the handler below, so the user is told that the photo was not kept.
        if (!store) throw std::runtime_error("the local store is closed");
        co_return store->addBlob(*photo, QStringLiteral("image/jpeg"));
    } catch (const std::exception& e) {
        // The exceptions caught here, such as an unreadable file, end as a message and an empty
        // result. Once the page is gone there is nowhere to show it, and only the empty result
        // remains.
        if (page) showMessage(page, options.failedPrefix + QString::fromUtf8(e.what()), {.error = true});
    }
    co_return std::nullopt;
}
