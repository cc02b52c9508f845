/*
 * Builds the camera button and its menu on an avatar, and runs the coroutines behind the menu
 * items. A new picture goes from the picker through preparation on a worker thread and the crop
 * page to two stored blobs and one record patch; cropping again joins the same path with the bytes
 * of a stored blob. The widgets or the repo may go away while change, recrop or photoMenuRemove is
 * suspended, so these hold them in QPointers and test those after a wait before using them.
 */
#include "ui/profile/photo_menu.h"

#include "model/lookups.h"
#include "model/person.h"
#include "services/image_prep.h"
#include "services/repo.h"
#include "ui/profile/photo_crop.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/photo_pick.h"
#include "util/work_threads.h"

#include <QCoroFuture>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

namespace ProfilePhoto {

FieldChanges cropped(const QString& croppedId, const QString& sourceId)
{
    // The new id goes into both photo and photoOriginalFor in one change set, because cropSource
    // trusts the original only while these two are equal.
    return {{"photo", toJson(croppedId)}, {"photoOriginal", toJson(sourceId)}, {"photoOriginalFor", toJson(croppedId)}};
}

std::optional<QString> cropSource(const Person& person)
{
    const std::optional<QString> photo = person.record().str(u"photo");
    if (!photo || photo->isEmpty()) return std::nullopt;
    const std::optional<QString> original = person.record().str(u"photoOriginal");
    // With photo "c2", photoOriginal "s1" and photoOriginalFor "c1", the source belongs to an
    // earlier crop, so "c2" itself is returned. This covers a record whose photo was written
    // without the other two fields.
    if (original && !original->isEmpty() && person.record().str(u"photoOriginalFor") == photo) return original;
    return photo;
}

namespace {

// The crop page over the prepared picture: the cut JPEG, none when left.
QCoro::Task<std::optional<QByteArray>> photoMenuCrop(QWidget* context, CropSource source)
{
    auto* page = new PhotoCropScreen(std::move(source));
    // The result handle is taken before the page is shown, so the wait below does not have to
    // reach through the page pointer.
    const ModalResult<QByteArray> result = page->result();
    if (!pushPage(context, page)) {
        // A page that was not pushed has no parent to delete it, and its result would not arrive,
        // so it is deleted here and counts as a cancelled crop.
        delete page;
        co_return std::nullopt;
    }
    const std::optional<QByteArray> cut = co_await result;
    co_return cut;
}

// Runs prepareForCrop on the worker pool so that the interface stays responsive. The lambda holds
// its own QByteArray, which shares the data instead of copying it. An empty result means that no
// croppable picture came out of the bytes.
QCoro::Task<std::optional<CropSource>> photoMenuPrepare(QByteArray bytes)
{
    QFuture<std::optional<CropSource>> prepared = QtConcurrent::run(WorkThreads::pool(), [bytes] { return prepareForCrop(bytes, 1600); });
    const std::optional<CropSource> source = co_await prepared;
    co_return source;
}

QCoro::Task<> photoMenuRemove(QPointer<QToolButton> button, QPointer<Repo> store, QString userId)
{
    if (!button) co_return;
    const bool sure = co_await confirm(button, QStringLiteral("Remove the picture?"), QStringLiteral("The initials are shown instead."),
                                       QStringLiteral("Remove"));
    if (!sure || !button || !store) co_return;
    // All three fields are cleared together, so no original stays behind without its photo. The
    // patch changes just the record and leaves the blobs alone.
    store->patch(Person::recordType, userId, {{"photo", Json(nullptr)}, {"photoOriginal", Json(nullptr)}, {"photoOriginalFor", Json(nullptr)}});
}

} // namespace

QCoro::Task<> change(QWidget* context, Repo& repo, QString userId)
{
    // Both pointers are set before the first co_await, while the arguments are still known to be
    // valid. After that the code goes through page and store, not through the context and repo
    // parameters.
    QPointer<QWidget> page(context);
    QPointer<Repo> store(&repo);
    try {
        const std::optional<QByteArray> picked = co_await PhotoSources::choose(context, repo);
        if (!picked || !page) co_return;
        const std::optional<CropSource> source = co_await photoMenuPrepare(*picked);
        if (!page) co_return;
        if (!source) {
            showMessage(page, PhotoPickTexts::unsupported, {.error = true});
            co_return;
        }
        const std::optional<QByteArray> cut = co_await photoMenuCrop(page, *source);
        // Only the repo matters from here on: once the crop is confirmed, the picture is stored
        // even if the page has closed meanwhile.
        if (!cut || !store) co_return;
        // The blobs are added first because the patch needs their ids. The prepared JPEG is stored
        // as the original, not the bytes that were picked.
        const QString original = store->addBlob(source->jpeg, QStringLiteral("image/jpeg"));
        const QString croppedId = store->addBlob(*cut, QStringLiteral("image/jpeg"));
        store->patch(Person::recordType, userId, cropped(croppedId, original));
    } catch (const std::exception& e) {
        if (page) showMessage(page, QStringLiteral("Could not load the photo: ") + QString::fromUtf8(e.what()), {.error = true});
    }
}

QCoro::Task<> recrop(QWidget* context, Repo& repo, QString userId)
{
    QPointer<QWidget> page(context);
    QPointer<Repo> store(&repo);
    try {
        const std::optional<Person> person = Lookups::person(repo, userId);
        if (!person) co_return;
        const std::optional<QString> sourceId = cropSource(*person);
        if (!sourceId) co_return;
        const std::optional<QByteArray> bytes = co_await repo.blob(*sourceId);
        if (!page) co_return;
        if (!bytes) {
            showMessage(page, QStringLiteral("The photo is not on this device yet - try again with a connection."), {.error = true});
            co_return;
        }
        const std::optional<CropSource> source = co_await photoMenuPrepare(*bytes);
        if (!source || !page) co_return;
        const std::optional<QByteArray> cut = co_await photoMenuCrop(page, *source);
        if (!cut || !store) co_return;
        const QString croppedId = store->addBlob(*cut, QStringLiteral("image/jpeg"));
        // The source id stays the same while the crop id changes, so repeated crops start from the
        // same picture and do not lose quality step by step. If the photo "c1" had no valid
        // source, it now becomes the source itself: photo "c2", photoOriginal "c1",
        // photoOriginalFor "c2".
        store->patch(Person::recordType, userId, cropped(croppedId, *sourceId));
    } catch (const std::exception& e) {
        if (page) showMessage(page, QStringLiteral("Could not crop the photo: ") + QString::fromUtf8(e.what()), {.error = true});
    }
}

namespace {

// The page the button sits on: it outlives the button, which goes whenever the page redraws.
QWidget* photoMenuPage(QWidget* button)
{
    // Climbs until the parent is a PageStack or there is no parent left; a button without a parent
    // is returned as its own page.
    QWidget* page = button;
    while (page->parentWidget() && !qobject_cast<PageStack*>(page->parentWidget())) page = page->parentWidget();
    return page;
}

} // namespace

// The entries are fixed from the person as it is now, so a changed photo needs a newly built
// button. The button is returned without a parent, and the caller has to give it one.
QToolButton* menuButton(Repo& repo, const Person& person, MenuOptions options)
{
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("profile-photo-menu"));
    button->setIcon(materialIcon(QStringLiteral("photo_camera")));
    button->setToolTip(QStringLiteral("Profile picture"));
    button->setAutoRaise(false);
    button->setFixedSize(32, 32);
    button->setStyleSheet(QStringLiteral("QToolButton { border-radius: 16px; background: palette(highlight); }"));
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("profile-photo-menu-items"));
    const bool hasPhoto = person.record().str(u"photo").value_or(QString()).size() > 0;
    const QString userId = person.id();
    QPointer<Repo> store(&repo);
    QAction* add = menu->addAction(materialIcon(QStringLiteral("add_a_photo")),
                                   !hasPhoto ? QStringLiteral("Add picture")
                                             : options.forOthers ? QStringLiteral("Replace picture") : QStringLiteral("New picture"));
    add->setObjectName(QStringLiteral("photo-add"));
    // The task is not awaited: a QCoro task starts when called and carries on by itself. The
    // button as context object ends the connection when it is deleted.
    QObject::connect(add, &QAction::triggered, button, [button, store, userId] {
        if (store) change(photoMenuPage(button), *store, userId);
    });
    if (hasPhoto) {
        QAction* crop = menu->addAction(materialIcon(QStringLiteral("crop")), QStringLiteral("Crop picture"));
        crop->setObjectName(QStringLiteral("photo-crop"));
        QObject::connect(crop, &QAction::triggered, button, [button, store, userId] {
            if (store) recrop(photoMenuPage(button), *store, userId);
        });
        if (options.forOthers) {
            QAction* remove = menu->addAction(materialIcon(QStringLiteral("hide_image")), QStringLiteral("Remove picture"));
            remove->setObjectName(QStringLiteral("photo-remove"));
            QObject::connect(remove, &QAction::triggered, button, [button, store, userId] { photoMenuRemove(button, store, userId); });
        }
    }
    QObject::connect(button, &QToolButton::clicked, button, [button, menu] {
        if (menu->isVisible()) menu->hide();
        else menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    return button;
}

QWidget* avatarWithMenu(Repo& repo, const Person& person, int size, MenuOptions options)
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("profile-photo"));
    holder->setFixedSize(size + 8, size + 8);
    auto* avatar = new PersonAvatar(repo, &person.record(), size, person.fullName(), holder);
    avatar->move(0, 0);
    QToolButton* button = menuButton(repo, person, options);
    button->setParent(holder);
    // The button's fixed size makes width() valid before any layout has run. For size 112 the
    // holder is 120 wide and the 32 pixel button sits at 88, reaching 8 pixels past the avatar on
    // both axes.
    button->move(size + 8 - button->width(), size + 8 - button->height());
    return holder;
}

} // namespace ProfilePhoto
