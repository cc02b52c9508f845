/*
 * Lays out one chip per file in a flowing row, with an optional button for adding another. The
 * widget is filled once from the list it is given; adding and removing are left to the callbacks,
 * and the owner has to build new chips to show the result.
 */
#include "ui/travel/travel_file_chips.h"

#include "ui/travel/travel_actions.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QToolButton>

TravelFileChips::TravelFileChips(Repo& repo, QList<TravelFile> files, std::function<void(const TravelFile&)> onRemove,
                                 std::function<void()> onAdd, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("travel-files"));
    auto* flow = new FlowLayout(this, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const TravelFile& f : files) {
        auto* chip = new QWidget;
        chip->setObjectName(QStringLiteral("travel-file"));
        auto* l = new QHBoxLayout(chip);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        // A file without a stored name gets a general one by its kind.
        const QString name = !f.name.isEmpty() ? f.name : f.pdf ? QStringLiteral("Ticket.pdf") : QStringLiteral("Photo");
        auto* open = new QToolButton;
        open->setObjectName(QStringLiteral("travel-file-open"));
        open->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        open->setIcon(materialIcon(f.pdf ? QStringLiteral("picture_as_pdf") : QStringLiteral("image")));
        open->setIconSize({18, 18});
        // The text is cut to 200 pixels as measured in the button's font; the tooltip keeps the
        // full name.
        open->setText(open->fontMetrics().elidedText(name, Qt::ElideRight, 200));
        open->setToolTip(name);
        l->addWidget(open);
        // The file is copied, as the list ends with the constructor, while the repo is held by
        // reference and must outlive the chip. The returned task is not awaited: a QCoro task
        // starts at once and runs on without it.
        QObject::connect(open, &QToolButton::clicked, chip, [chip, &repo, f] { TravelActions::openTravelFile(chip, repo, f); });
        if (onRemove) {
            auto* remove = new QToolButton;
            remove->setObjectName(QStringLiteral("travel-file-remove"));
            remove->setIcon(materialIcon(QStringLiteral("close")));
            remove->setToolTip(QStringLiteral("Remove"));
            l->addWidget(remove);
            QObject::connect(remove, &QToolButton::clicked, chip, [onRemove, f] { onRemove(f); });
        }
        flow->addWidget(chip);
    }
    if (onAdd) {
        auto* add = new QToolButton;
        add->setObjectName(QStringLiteral("travel-file-add"));
        add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        add->setIcon(materialIcon(QStringLiteral("attach_file")));
        add->setText(QStringLiteral("Add ticket or file"));
        flow->addWidget(add);
        QObject::connect(add, &QToolButton::clicked, this, [onAdd] { onAdd(); });
    }
}
