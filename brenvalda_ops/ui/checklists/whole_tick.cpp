/*
 * Builds the one button of a section that has no lines, from the tick it is handed. With a tick
 * the button reads as carried out and a press takes the tick away; without one a press sets it.
 * The look is settled at construction: a press writes through ChecklistWrites and does not change
 * the button itself.
 */
#include "ui/checklists/whole_tick.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QPushButton>

WholeTick::WholeTick(Repo& repo, const Checklist& checklist, const ChecklistSection& section, const QString& helicopterId,
                     const std::optional<ChecklistTick>& tick, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("whole-tick"));
    if (tick) {
        QString text = QStringLiteral("Carried out");
        if (Checklists::showWho(repo))
            text += QStringLiteral(" · ") + shortPersonName(Lookups::person(repo, tick->by)) + QStringLiteral(" · ") +
                    tickTime(tick->at, checklistNow(repo));
        button->setText(text);
        button->setIcon(materialIcon(QStringLiteral("check_circle"), displayThemeOf(parent).look.ok));
    } else {
        button->setText(QStringLiteral("Mark as carried out"));
        button->setIcon(materialIcon(QStringLiteral("check_circle_outline")));
    }
    const bool on = !tick.has_value();
    // The ids are copied because the lambda runs after the constructor has returned, when its
    // references to the checklist and section may be gone.
    const QString checklistId = checklist.id();
    const QString sectionId = section.id;
    connect(button, &QPushButton::clicked, this, [&repo, helicopterId, checklistId, sectionId, on] {
        ChecklistWrites::setTick(repo, helicopterId, checklistId, sectionId, ChecklistRun::wholeSection, on);
    });
    row->addWidget(button);
    row->addStretch();
}
