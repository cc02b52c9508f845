/*
 * Shows a person's photo in a window-modal dialog and suspends the caller until that dialog is
 * gone. A stack holds the avatar and, if a photo is on record, a zoomable picture over it; the
 * stack switches once the picture reports that it is shown. The dialog deletes itself on closing,
 * and both its finishing and its destruction complete the result that the coroutine waits for.
 */
#include "ui/people/person_photo.h"

#include "model/person.h"
#include "model/roles.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/zoom_pan_image.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

QCoro::Task<> showPersonPhoto(QWidget* context, Repo& repo, const Person& person)
{
    // Without a context the dialog gets no parent and stands as a window of its own.
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("person-photo-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(person.fullName());
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The avatar stands in until the picture's bytes are at hand, and for good when they never come.
    auto* stage = new QStackedWidget(dialog);
    stage->setObjectName(QStringLiteral("person-photo-stage"));
    auto* avatarBox = new QWidget(stage);
    avatarBox->setObjectName(QStringLiteral("person-photo-avatar"));
    auto* avatarRow = new QHBoxLayout(avatarBox);
    avatarRow->setContentsMargins(24, 24, 24, 24);
    avatarRow->addWidget(PersonAvatar::withRadius(repo, &person.record(), 110), 0, Qt::AlignCenter);
    // The first page added to a QStackedWidget becomes the current one, so the avatar must go in
    // before the picture.
    stage->addWidget(avatarBox);
    const QString photo = person.record().str(u"photo").value_or(QString());
    if (!photo.isEmpty()) {
        auto* image = new BlobImage(repo, photo, {.fit = ImageFit::contain});
        image->setObjectName(QStringLiteral("person-photo-image"));
        image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto* zoom = new ZoomPanImage(image, 1, 5);
        zoom->setObjectName(QStringLiteral("person-photo-zoom"));
        zoom->setMinimumSize(360, 360);
        stage->addWidget(zoom);
        // Switches only when the picture is really shown; a failed or unfinished load leaves the
        // avatar in place.
        const auto showWhenLoaded = [stage, zoom, image] {
            if (image->state() == BlobImage::State::shown) stage->setCurrentWidget(zoom);
        };
        QObject::connect(image, &BlobImage::loaded, stage, showWhenLoaded);
        // The picture may have been ready before the signal was connected, in which case the
        // signal would not come again. Asking once directly covers that case.
        showWhenLoaded();
    }
    layout->addWidget(stage, 1);

    auto* tile = new QWidget(dialog);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 8, 8, 12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new QLabel(person.fullName(), tile);
    name->setObjectName(QStringLiteral("person-photo-name"));
    QFont font = name->font();
    font.setWeight(QFont::DemiBold);
    name->setFont(font);
    texts->addWidget(name);
    QStringList roles;
    for (UserRole r : person.roles()) roles << label(r);
    auto* roleLine = new QLabel(roles.join(QStringLiteral(", ")), tile);
    roleLine->setObjectName(QStringLiteral("person-photo-roles"));
    roleLine->setProperty("muted", true);
    texts->addWidget(roleLine);
    row->addLayout(texts, 1);
    auto* close = new QToolButton(tile);
    close->setObjectName(QStringLiteral("person-photo-close"));
    close->setIcon(materialIcon(QStringLiteral("close")));
    close->setToolTip(QStringLiteral("Close"));
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::accept);
    row->addWidget(close);
    layout->addWidget(tile);

    ModalResult<bool> result;
    // Finishing is the normal end. Destruction covers a dialog deleted along with its parent
    // window without ever finishing, where the coroutine would otherwise wait for good.
    QObject::connect(dialog, &QDialog::finished, dialog, [result] { result.complete(true); });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    // The person is a reference and may be a caller's local, so it must not be used after this
    // point; all reads of it come before the wait.
    co_await result;
}
