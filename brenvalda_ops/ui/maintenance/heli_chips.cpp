/*
 * Builds a wrapping row of checkable buttons, one per helicopter in the lookup's list, or a plain
 * text label when that list is empty. A click passes the helicopter's id to the owner's callback;
 * the mark stays as given at construction, so the owner builds new chips to show a new selection.
 */
#include "ui/maintenance/heli_chips.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/flow_layout.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

HeliChips::HeliChips(const Repo& repo, const std::optional<QString>& selected, std::function<void(const QString&)> onSelected,
                     QWidget* parent)
    : QWidget(parent)
{
    const QList<Helicopter> helicopters = Lookups::helicopters(repo);
    if (helicopters.isEmpty()) {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(QStringLiteral("No helicopters in service")));
        return;
    }
    auto* flow = new FlowLayout(this, 6, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Helicopter& h : helicopters) {
        auto* chip = new QPushButton(h.registration().isEmpty() ? h.label() : h.registration());
        chip->setObjectName(QStringLiteral("mx-heli-") + h.id());
        chip->setCheckable(true);
        chip->setChecked(selected && *selected == h.id());
        chip->setProperty("outlined", true);
        const QString id = h.id();
        connect(chip, &QPushButton::clicked, this, [onSelected, id, chip, selected] {
            // Qt has already toggled the checkable button when clicked arrives, so the mark is put
            // back first. It comes before the callback because the callback may rebuild the page
            // that holds this chip.
            chip->setChecked(selected && *selected == id); // the owner decides
            onSelected(id);
        });
        flow->addWidget(chip);
    }
}
