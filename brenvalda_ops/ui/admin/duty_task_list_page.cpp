/*
 * Shows the tasks an activity holds for one role and phase, and adds or removes them by patching
 * the activity record at once, with no separate save step. build() reads the activity from the
 * repo each time, so the page keeps only the ids and the phase that select its list. Adding goes
 * through a coroutine that asks for the text, removing happens directly on the click.
 */
#include "ui/admin/duty_task_list_page.h"

#include "duty/duty_tasks.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/scope_chip.h"
#include "ui/widgets/section_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// All parameters are copies or guarded pointers, because page, button and repo may be gone by the
// time the answer arrives.
QCoro::Task<> dutyTasksAsk(QPointer<QWidget> from, QPointer<Repo> repo, QString activityId, QString roleKey, DutyPhase phase)
{
    AskTextOptions textOptions{.label = QStringLiteral("Task")};
    const std::optional<QString> answer = co_await askText(from, QStringLiteral("New task"), std::move(textOptions));
    // Cancelling and blank text both end here without a write. The repo is checked after the wait,
    // as an earlier check would say nothing about its state now.
    if (!answer || answer->trimmed().isEmpty() || !repo) co_return;
    repo->patch(Activity::recordType, activityId, DutyTasks::add(roleKey, phase, *answer));
}

} // namespace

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
    // Without the record there is no name and no task list to show, so the hint takes the place of
    // the whole page, banner and add button included.
    if (!activity) return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Activity not found"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ScopeBanner(DataScope::editing, activity->displayName() + QStringLiteral(": changes are saved for everybody"), content));
    auto* body = new PageBody(900);
    column->addWidget(body, 1);
    // "all" is a role key with a meaning of its own; the note tells the user that such a list is
    // not tied to one role.
    if (roleKey_ == u"all") {
        auto* note = new QLabel(QStringLiteral("These tasks are for every crew member, whatever the role."));
        note->setObjectName(QStringLiteral("duty-task-all-note"));
        note->setWordWrap(true);
        body->addWidget(note);
    }
    const QList<DutyTask> tasks = DutyTasks::own(*activity, roleKey_, phase_);
    if (tasks.isEmpty()) body->addWidget(new EmptyHint(QStringLiteral("checklist"), QStringLiteral("No tasks yet.")));
    // The handlers capture this guarded pointer and copies of the id, role key and phase instead
    // of the page, so they need nothing from its members when they run.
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
        // t is captured by value, since the list it comes from ends with build().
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
    // The button is the parent handed to the question; the QPointer turns null if a rebuild
    // deletes it.
    connect(add, &QPushButton::clicked, add, [add, store, id, roleKey, phase] { dutyTasksAsk(QPointer<QWidget>(add), store, id, roleKey, phase); });
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch();
    body->columnLayout()->addLayout(addRow);
    body->columnLayout()->addStretch();
    auto* scaffold = new PageScaffold(roleLabel_ + QStringLiteral(" · ") + label(phase_), content);
    return scaffold;
}
