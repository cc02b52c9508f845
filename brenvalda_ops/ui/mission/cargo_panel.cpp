/*
 * Builds the rows of a duty's cargo pieces from the store, and builds them again when the store
 * changes. The buttons do not edit the rows themselves: adding and removing go through the store,
 * and the gate set up by followStore then calls rebuild.
 */
#include "ui/mission/cargo_panel.h"

#include "flight/cargo_items.h"
#include "services/repo.h"
#include "ui/mission/cargo_card.h"
#include "ui/mission/cargo_parts.h"
#include "ui/mission/cargo_piece_row.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CargoPanel::CargoPanel(Repo& repo, QString dutyId, std::optional<MbDefinition> definition, QWidget* parent)
    : QFrame(parent), repo_(repo), dutyId_(std::move(dutyId)), definition_(std::move(definition))
{
    setObjectName(QStringLiteral("cargo-panel"));
    layout_ = new QVBoxLayout(this);
    CargoParts::followStore(this, repo_);
    // followStore only answers later changes, so the first content is built here, once layout_
    // exists.
    rebuild();
}

void CargoPanel::rebuild()
{
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            // Deferred, as the widget may still be inside one of its own handlers; hiding and
            // unparenting take it off the panel at once.
            w->deleteLater();
        }
        delete item;
    }
    const std::optional<Duty> duty = CargoParts::duty(repo_, dutyId_);
    if (!duty) return;
    // The copy runs after the frame, so the duty read above does not hold the presets yet; they
    // appear with the rebuild that their store change requests.
    CargoCard::applyPresets(repo_, dutyId_);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("<b>Cargo</b>")), 1);
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add cargo"));
    add->setObjectName(QStringLiteral("cargo-panel-add"));
    connect(add, &QPushButton::clicked, this, [this] { CargoCard::add(this, repo_, dutyId_); });
    head->addWidget(add);
    layout_->addLayout(head);
    const QList<CargoLine> pieces = DutyCargo::cargoItems(*duty);
    if (pieces.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No cargo yet."));
        none->setObjectName(QStringLiteral("cargo-none"));
        layout_->addWidget(none);
        return;
    }
    auto* help = new QLabel(QStringLiteral("Press and hold a piece, then drag it onto a seat or a bay."));
    help->setWordWrap(true);
    layout_->addWidget(help);
    // The key is copied into the callback because pieces ends with this call, while the row lives
    // on.
    for (const CargoLine& piece : pieces)
        layout_->addWidget(new CargoPieceRow(repo_, piece, CargoCardRules::whereIs(piece, definition_),
                                             [this, key = piece.key] { CargoParts::remove(repo_, dutyId_, key); }));
}
