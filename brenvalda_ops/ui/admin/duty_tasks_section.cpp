#include "ui/admin/activity_duty_tasks.h"

#include "duty/duty_tasks.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/scope_marks.h"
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
    QList<DutyTaskRoleRow> rows{{QStringLiteral("all"), QStringLiteral("All roles")}};
    for (CrewRole r : allCrewRoles) rows.append({key(r), activityCrewLabel(r)});
    return rows;
}

QCoro::Task<> dutyTasksAsk(QPointer<QWidget> from, QPointer<Repo> repo, QString activityId, QString roleKey, DutyPhase phase)
{
    AskTextOptions textOptions{.label = QStringLiteral("Task")};
    const std::optional<QString> answer = co_await askText(from, QStringLiteral("New task"), std::move(textOptions));
    if (!answer || answer->trimmed().isEmpty() || !repo) co_return;
    repo->patch(Activity::recordType, activityId, DutyTasks::add(roleKey, phase, *answer));
}

} // namespace

QString activityCrewLabel(CrewRole role)
{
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
    QPointer<Repo> store(&repo);
    for (const DutyTaskRoleRow& r : dutyTaskRoleRows()) {
        grid->addWidget(new QLabel(r.label, table), row, 0, Qt::AlignVCenter);
        col = 1;
        for (DutyPhase phase : allDutyPhases) {
            qsizetype n = 0;
            for (const DutyTask& t : all)
                if (t.role == r.key && t.phase == phase) ++n;
            auto* b = new QPushButton(n ? QString::number(n) : QStringLiteral("-"), table);
            b->setObjectName(QStringLiteral("duty-tasks-") + r.key + u'-' + key(phase));
            b->setFlat(true);
            const QString id = activityId, roleKey = r.key, roleLabel = r.label;
            connect(b, &QPushButton::clicked, this, [this, store, id, roleKey, roleLabel, phase] {
                if (store) pushPage(this, new DutyTaskListPage(*store, id, roleKey, roleLabel, phase));
            });
            grid->addWidget(b, row, col++, Qt::AlignCenter);
        }
        ++row;
    }
    card->addWidget(table);
    if (all.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No tasks yet."), card);
        none->setObjectName(QStringLiteral("duty-tasks-none"));
        none->setProperty("muted", true);
        card->addWidget(none);
    }
    layout->addWidget(card);
}

DutyTaskListPage::DutyTaskListPage(Repo& repo, QString activityId, QString roleKey, QString roleLabel, DutyPhase phase, QWidget* parent)
    : QWidget(parent), repo_(repo), activityId_(std::move(activityId)), roleKey_(std::move(roleKey)), roleLabel_(std::move(roleLabel)),
      phase_(phase)
{
    setObjectName(QStringLiteral("duty-task-list"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    builder_ = new RepoBuilder(repo, [this] { return build(); }, this);
    layout->addWidget(builder_);
    builder_->rebuild();
}

QWidget* DutyTaskListPage::build()
{
    const std::optional<Activity> activity = Lookups::activity(repo_, activityId_);
    if (!activity) return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Activity not found"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ScopeBanner(DataScope::editing, activity->displayName() + QStringLiteral(": changes are saved for everybody"), content));
    auto* body = new PageBody(900);
    column->addWidget(body, 1);
    if (roleKey_ == u"all") {
        auto* note = new QLabel(QStringLiteral("These tasks are for every crew member, whatever the role."));
        note->setObjectName(QStringLiteral("duty-task-all-note"));
        note->setWordWrap(true);
        body->addWidget(note);
    }
    const QList<DutyTask> tasks = DutyTasks::own(*activity, roleKey_, phase_);
    if (tasks.isEmpty()) body->addWidget(new EmptyHint(QStringLiteral("checklist"), QStringLiteral("No tasks yet.")));
    QPointer<Repo> store(&repo_);
    const QString id = activityId_;
    for (const DutyTask& t : tasks) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("duty-task-") + t.id);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        auto* text = new QLabel(t.text, row);
        text->setObjectName(QStringLiteral("duty-task-text"));
        text->setWordWrap(true);
        h->addWidget(text, 1);
        auto* bin = new QToolButton(row);
        bin->setObjectName(QStringLiteral("duty-task-remove"));
        bin->setIcon(materialIcon(QStringLiteral("delete_outline")));
        bin->setToolTip(QStringLiteral("Remove"));
        connect(bin, &QToolButton::clicked, row, [store, id, t] {
            if (store) store->patch(Activity::recordType, id, DutyTasks::remove(t));
        });
        h->addWidget(bin);
        body->addWidget(row);
    }
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add task"));
    add->setObjectName(QStringLiteral("duty-task-add"));
    const QString roleKey = roleKey_;
    const DutyPhase phase = phase_;
    connect(add, &QPushButton::clicked, add, [add, store, id, roleKey, phase] { dutyTasksAsk(QPointer<QWidget>(add), store, id, roleKey, phase); });
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch();
    body->columnLayout()->addLayout(addRow);
    body->columnLayout()->addStretch();
    auto* scaffold = new PageScaffold(roleLabel_ + QStringLiteral(" · ") + label(phase_), content);
    return scaffold;
}
