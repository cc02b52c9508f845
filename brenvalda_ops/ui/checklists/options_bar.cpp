/*
 * Offers a switch for each run option that the checklist makes use of, and writes the opposite
 * state when one is clicked. The static test uses the same three conditions as the constructor, so
 * a checklist that passes it gets at least one switch; a new option has to be added in both
 * places.
 */
#include "ui/checklists/options_bar.h"

#include "ui/checklists/checklist_widgets.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QPushButton>

bool OptionsBar::appliesTo(const Checklist& checklist)
{
    if (Checklists::hasHoist(checklist)) return true;
    for (const ChecklistSection& s : checklist.sections())
        for (const ChecklistItem& i : s.items)
            if (i.has(ChecklistItem::flagFirst) || i.has(ChecklistItem::flagExtPower)) return true;
    return false;
}

OptionsBar::OptionsBar(Repo& repo, const Checklist& checklist, const QString& helicopterId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("options-bar"));
    bool first = false, ext = false;
    for (const ChecklistSection& s : checklist.sections())
        for (const ChecklistItem& i : s.items) {
            // Once a line with the flag is found the value stays true, so one line anywhere in the
            // checklist is enough for the switch.
            first = first || i.has(ChecklistItem::flagFirst);
            ext = ext || i.has(ChecklistItem::flagExtPower);
        }
    const auto run = checklistRunOf(repo, helicopterId);
    auto* flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    const ScreenColours& colours = ScreenColours::now();
    const auto add = [&](const QString& option, const char* text, const QColor& colour, const char* icon) {
        // Without a run each option counts as on, so the first click on a fresh checklist writes
        // false.
        const bool on = !run || run->option(option);
        auto* b = new QPushButton(materialIcon(QString::fromLatin1(icon), on ? colour : colours.idle),
                                  QString::fromUtf8(text));
        b->setObjectName(QStringLiteral("option-") + option);
        b->setCheckable(true);
        b->setChecked(on);
        if (on) b->setStyleSheet(QStringLiteral("border: 1px solid %1;").arg(cssColour(withOpacity(colour, 0.8))));
        // The slot writes the opposite of the state read at construction and not the button's own
        // checked state, so the bar has to be built again from the run before the next change. The
        // option and the helicopter's id are copied, as the references are gone by the time of the
        // click.
        QObject::connect(b, &QPushButton::clicked, this, [&repo, helicopterId, option, on] {
            ChecklistWrites::setChecklistOption(repo, helicopterId, option, !on);
        });
        flow->addWidget(b);
    };
    if (first) add(ChecklistRun::optFirstFlight, "First flight of the day", colours.checklistFirst, "flight_takeoff");
    if (ext) add(ChecklistRun::optExtPower, "External power", colours.checklistExtPower, "power");
    if (Checklists::hasHoist(checklist)) add(ChecklistRun::optHoist, "Hoist", colours.checklistHoist, "anchor");
}
