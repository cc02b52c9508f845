/*
 * Fetches a blob for a widget and holds the decoded image until another id is wanted. want() fills
 * it from the cache within the call, or starts a coroutine whose callback stores the image and
 * repaints the owner.
 */
#include "ui/widgets/base_picture_loader.h"

#include "services/repo.h"

#include <QPointer>

namespace {

QCoro::Task<> basePictureFetch(Repo& repo, QPointer<QWidget> owner, BasePictureLoader* loader, QString id,
                               std::function<void(std::optional<QByteArray>)> done)
{
    std::optional<QByteArray> bytes = co_await repo.blob(id);
    // Gone from the screen: the answer is dropped.
    if (!owner) co_return;
    if (loader->asked() != std::optional<QString>(id)) co_return;
    done(std::move(bytes));
}

} // namespace

QColor basePictureOr(const QColor& c, const QColor& fallback) { return c.isValid() ? c : fallback; }

bool BasePictureLoader::want(Repo& repo, QWidget* owner, const std::optional<QString>& id)
{
    if (started_ && id == asked_) return false;
    started_ = true;
    // Set before the fetch starts, since the coroutine compares its own id with asked() when the
    // bytes arrive.
    asked_ = id;
    image_ = QImage();
    if (!id) return true;
    if (const auto cached = repo.cachedBlob(*id)) {
        image_ = QImage::fromData(*cached);
        return true;
    }
    // Counts loads that miss the cache; cached pictures and missing ids do not add to it.
    ++fetches_;
    QPointer<QWidget> guard(owner);
    basePictureFetch(repo, guard, this, *id, [this, guard](std::optional<QByteArray> bytes) {
        image_ = bytes ? QImage::fromData(*bytes) : QImage();
        if (guard) guard->update();
    });
    return true;
}
