/*
 * Lays out a hint, the stored photo if the form holds one, and the buttons that take or remove it.
 * The photo id is read once in the constructor, so a later change shows only in a card built after
 * it. Both click handlers are coroutines that wait for the user and then write the same form field
 * through the repo.
 */
#include "ui/forms/scheda_photo_card.h"

#include "model/form_record.h"
#include "services/repo.h"
#include "ui/shared/forms/form_writers.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/photo_pick.h"
#include "util/json.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

SchedaPhotoCard::SchedaPhotoCard(Repo& repo, const FormContext& ctx, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("scheda-photo"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(QStringLiteral("Take a photo of the whole patient sheet, flat and readable. It is printed as the last page of the Scheda Operativa."), this);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("font-size:12px;"));
    l->addWidget(hint);
    // An empty text after trimming means no photo: the image and the remove button are left out
    // and the take button gets its first-time label.
    const QString photo = ctx.text(QStringLiteral("patientPhoto")).trimmed();
    if (!photo.isEmpty()) {
        auto* image = new BlobImage(repo, photo, {.fit = ImageFit::contain, .height = 320}, this);
        image->setObjectName(QStringLiteral("scheda-photo-image"));
        l->addWidget(image);
    }
    // Both handlers write under the input key that FormRecord derives, while the read above uses
    // the plain field name.
    const QString key = FormRecord::inputKey(QStringLiteral("patientPhoto"));
    auto* row = new QHBoxLayout;
    auto* take = new QPushButton(materialIcon(QStringLiteral("photo_camera")),
                                 photo.isEmpty() ? QStringLiteral("Photograph the patient sheet") : QStringLiteral("Take it again"), this);
    take->setObjectName(QStringLiteral("scheda-photo-take"));
    connect(take, &QPushButton::clicked, this, [this, &repo, ctx, key] {
        // The inner lambda captures nothing and takes all it needs as parameters: a coroutine
        // keeps its parameters in its own frame, while captures would die with the button's
        // connection. The repo goes in by reference and has to outlive the wait.
        [](QPointer<SchedaPhotoCard> card, Repo& repo, FormContext ctx, QString key) -> QCoro::Task<> {
            PhotoPickOptions photoOptions{.cameraLabel = QStringLiteral("Photograph the patient sheet"), .maxSide = 2400};
            const auto id = co_await pickAndStorePhoto(card, repo, std::move(photoOptions));
            // Without an id the form keeps its old value. A card destroyed during the wait also
            // ends here, with the form unwritten.
            if (!id || !card) co_return;
            writeFields(repo, ctx, {{key, toJson(*id)}});
            showMessage(card, QStringLiteral("Patient sheet added"));
        }(QPointer<SchedaPhotoCard>(this), repo, ctx, key);
    });
    row->addWidget(take);
    if (!photo.isEmpty()) {
        auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove photo"), this);
        remove->setObjectName(QStringLiteral("scheda-photo-remove"));
        connect(remove, &QPushButton::clicked, this, [this, &repo, ctx, key] {
            [](QPointer<SchedaPhotoCard> card, Repo& repo, FormContext ctx, QString key) -> QCoro::Task<> {
                const bool yes = co_await confirm(card, QStringLiteral("Remove the photo?"),
                                                  QStringLiteral("The Scheda Operativa is printed without the patient sheet until a new photo is taken."),
                                                  QStringLiteral("Remove"));
                // The blob stays in the store: only the form lets go of it.
                if (yes && card) writeFields(repo, ctx, {{key, nullptr}});
            }(QPointer<SchedaPhotoCard>(this), repo, ctx, key);
        });
        row->addWidget(remove);
    }
    row->addStretch();
    l->addLayout(row);
}
