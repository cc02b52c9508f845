/*
 * Offers two buttons for a section with a power check: one starts a new check and opens its form,
 * the other opens the log of the helicopter. Starting a check writes its record first and returns
 * the id, and the form is then opened on that id. The static function can be called without the
 * widget and tests the sign-in itself.
 */
#include "ui/checklists/power_check_actions.h"

#include "maintenance/power_check.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/checklists/power_check_form.h"
#include "ui/checklists/power_check_log.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"

#include <QPushButton>

PowerCheckActions::PowerCheckActions(Repo& repo, const Checklist& checklist, const ChecklistSection& section,
                                     const QString& helicopterId, QWidget* parent)
    : QWidget(parent)
{
    auto* flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* record = new QPushButton(materialIcon(QStringLiteral("edit_note")), QStringLiteral("Record the values"));
    record->setObjectName(QStringLiteral("power-record"));
    record->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(displayThemeOf(parent).look.ok.name(), cssColour(ScreenColours::now().ink)));
    // This is the state when the button is built. record tests the sign-in again, as it may have
    // changed by the time of the click.
    record->setEnabled(repo.userId().has_value());
    const QString checklistId = checklist.id();
    // Only the checklist's id is kept and the checklist is looked up at the click, so one that has
    // gone meanwhile records nothing. The section is a copy from construction.
    connect(record, &QPushButton::clicked, this, [this, &repo, checklistId, section, helicopterId] {
        const auto current = ChecklistLookups::checklist(repo, checklistId);
        if (!current) return;
        if (const auto id = PowerCheckActions::record(repo, *current, section, helicopterId))
            pushPage(this, new PowerCheckForm(repo, *id));
    });
    flow->addWidget(record);
    // The count on the button is taken once here and doesn't follow checks added later.
    const int count = static_cast<int>(PowerCheckLookups::powerChecks(repo, helicopterId).size());
    auto* log = new QPushButton(materialIcon(QStringLiteral("timeline")), QStringLiteral("Power check log (%1)").arg(count));
    log->setObjectName(QStringLiteral("power-log"));
    connect(log, &QPushButton::clicked, this, [this, &repo, helicopterId] { pushPage(this, new PowerCheckLogScreen(repo, helicopterId)); });
    flow->addWidget(log);
}

std::optional<QString> PowerCheckActions::record(Repo& repo, const Checklist& checklist, const ChecklistSection& section,
                                                 const QString& helicopterId)
{
    // Only a signed-in person records, so that every check names who may correct it.
    if (!repo.userId()) return std::nullopt;
    const auto helicopter = Lookups::helicopter(repo, helicopterId);
    // Each call takes a new id, so each click on the button starts a separate check and none is
    // overwritten.
    const QString id = PowerCheck::newIdFrom(newId());
    // The record holds the circumstances only: what was checked, when and by whom. The rule for a
    // value equal to its limit is stored along with them; for an unknown helicopter it is worked
    // out from an empty model, and the check is still recorded.
    repo.patch(PowerCheck::recordType, id,
               {{"helicopterId", toJson(helicopterId)},
                {"checklistId", toJson(checklist.id())},
                {"sectionId", toJson(section.id)},
                {"at", toJson(checklistNow(repo).toString(Qt::ISODateWithMs))},
                {"failOnEqual", Json(PowerCheck::failsOnEqual(helicopter ? helicopter->model() : QString()))},
                {"recordedBy", toJson(*repo.userId())}});
    return id;
}
