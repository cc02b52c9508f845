/*
 * Builds a grid of task counts, with a row per role key and a column per duty phase, in which each
 * count is a button that opens the list behind it. The constructor does all the work once: it
 * looks up the activity, reads its tasks, counts them per cell and wires the buttons. Nothing here
 * listens for later changes, so the numbers stay as they were when the section was built. A click
 * passes on the activity id, the role key and the phase, not the tasks counted.
 */
#include "ui/admin/duty_tasks_section.h"

#include "duty/duty_tasks.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/admin/duty_task_list_page.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/section_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct DutyTaskRoleRow {
    QString key;
    QString label;
};

QList<DutyTaskRoleRow> dutyTaskRoleRows()
{
    // "all" is no CrewRole but a key of its own, placed first and compared with DutyTask::role
    // like the other keys.
    QList<DutyTaskRoleRow> rows{{QStringLiteral("all"), QStringLiteral("All roles")}};
    for (CrewRole r : allCrewRoles) rows.append({key(r), activityCrewLabel(r)});
    return rows;
}

} // namespace

QString activityCrewLabel(CrewRole role)
{
    // There is no default case, so a compiler can warn when a new CrewRole lacks a label; the
    // empty return after the switch covers values outside the enumerators.
    switch (role) {
    case CrewRole::commander: return QStringLiteral("Captain");
    case CrewRole::copilot: return QStringLiteral("Co-pilot");
    case CrewRole::tcm: return QStringLiteral("Technician");
    case CrewRole::doctor: return QStringLiteral("Medic");
    case CrewRole::nurse: return QStringLiteral("Nurse");
    case CrewRole::alpineRescuer: return QStringLiteral("Alpine rescuer");
    }
    return {};
}

DutyTasksSection::DutyTasksSection(Repo& repo, const QString& activityId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("duty-tasks-section"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::optional<Activity> activity = Lookups::activity(repo, activityId);
    // An unknown activity leaves a bare widget with an empty layout and no card.
    if (!activity) return;
    auto* card = new SectionCard(QStringLiteral("Duty tasks"),
                                 {.subtitle = QStringLiteral("What each role does before, during and after the duty. They see it in For you "
                                                             "while the duty runs. \"All roles\" tasks are for every crew member. Tap a "
                                                             "number to edit that list."),
                                  .icon = QStringLiteral("checklist")});
    card->setObjectName(QStringLiteral("duty-tasks-card"));
    auto* table = new QWidget(card);
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    // The role column gets 16 parts of the spare width and each phase column 10, so with three
    // phases the names take 16 of 46.
    grid->setColumnStretch(0, 16);
    for (int c = 1; c <= 3; ++c) grid->setColumnStretch(c, 10);
    int col = 1;
    for (DutyPhase phase : allDutyPhases) {
        auto* head = new QLabel(label(phase), table);
        head->setAlignment(Qt::AlignCenter);
        head->setStyleSheet(QStringLiteral("font-weight: 600;"));
        grid->addWidget(head, 0, col++);
    }
    const QList<DutyTask> all = DutyTasks::of(*activity);
    int row = 1;
    // The click handlers outlive this constructor, so they hold a guarded pointer and do nothing
    // once the repo is gone.
    QPointer<Repo> store(&repo);
    for (const DutyTaskRoleRow& r : dutyTaskRoleRows()) {
        grid->addWidget(new QLabel(r.label, table), row, 0, Qt::AlignVCenter);
        col = 1;
        for (DutyPhase phase : allDutyPhases) {
            qsizetype n = 0;
            // A task counts only where its role key equals the row's key. One stored under "all"
            // raises the first row alone and is not added to each role's number.
            for (const DutyTask& t : all)
                if (t.role == r.key && t.phase == phase) ++n;
            auto* b = new QPushButton(n ? QString::number(n) : QStringLiteral("-"), table);
            b->setObjectName(QStringLiteral("duty-tasks-") + r.key + u'-' + key(phase));
            b->setFlat(true);
            // The handler needs its own copies, because r refers to an element of a temporary list
            // that dies with the loop.
            const QString id = activityId, roleKey = r.key, roleLabel = r.label;
            connect(b, &QPushButton::clicked, this, [this, store, id, roleKey, roleLabel, phase] {
                if (store) pushPage(this, new DutyTaskListPage(*store, id, roleKey, roleLabel, phase));
            });
            grid->addWidget(b, row, col++, Qt::AlignCenter);
        }
        ++row;
    }
    card->addWidget(table);
    // This tests the whole task list, not the cells, so the note is absent as soon as the activity
    // has one task.
    if (all.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No tasks yet."), card);
        none->setObjectName(QStringLiteral("duty-tasks-none"));
        none->setProperty("muted", true);
        card->addWidget(none);
    }
    layout->addWidget(card);
}
