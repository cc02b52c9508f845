/*
 * Builds the widgets that show a person's duty tasks and write the ticks back. The card makes one
 * compact block per duty that has open tasks and gathers the ticked tasks of the given duties in
 * one folded archive; the grid shows a single duty as tiles. A tap on a row or a tile looks the
 * duty up again in the repo by id and goes through DutyTasksCards::toggle, which patches the
 * record. The widgets do not restyle themselves after a tap, so a new look comes from building
 * them again.
 */
#include "ui/for_you/duty_tasks_card.h"
#include "ui/theme/display_theme.h"

#include "model/roles.h"
#include "services/repo.h"
#include "ui/widgets/row_parts.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/todo_grid.h"
#include "ui/widgets/todo_tile.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A phase other than the present one recedes in the look's own muted text colour.
QLabel* dutyTasksLabel(const QString& text, bool strong, bool muted = false)
{
    // Made without a parent; the layout or card it is added to takes it over.
    auto* l = new QLabel(text);
    QFont f = l->font();
    if (strong) f.setWeight(QFont::ExtraBold);
    l->setFont(f);
    // A dynamic property, so the colour comes from the style sheet in force and not from here.
    if (muted) l->setProperty("muted", true);
    return l;
}

QString dutyTasksPhaseTitle(DutyPhase phase, DutyPhase now) { return label(phase) + (phase == now ? QStringLiteral(" · now") : QString()); }

// One tick row: checkbox and text, struck through when done; a tap anywhere toggles it.
QWidget* dutyTaskRow(Repo& repo, const Duty& duty, const Person& person, const ChecklistTask& task, bool done)
{
    auto* box = new QCheckBox(task.text);
    box->setObjectName("duty-task-" + duty.id() + "-" + task.id);
    box->setChecked(done);
    QFont f = box->font();
    // The strike-through is fixed when the row is built, from done, and does not follow the box
    // afterwards.
    f.setStrikeOut(done);
    f = scaledFont(f, 0.92);
    box->setFont(f);
    // The closure outlives this call and the references passed in, so it holds ids by value and a
    // bare pointer to the repo, which must live longer than the row.
    Repo* store = &repo;
    const QString dutyId = duty.id();
    const QString personId = person.id();
    const QString taskId = task.id;
    // Listens to clicked, which setChecked does not emit, so setting the box from code cannot
    // write to the record. The duty is fetched at the click, so the toggle starts from the ticks
    // stored by then; a duty that is no longer there is passed over.
    QObject::connect(box, &QCheckBox::clicked, box, [store, dutyId, personId, taskId] {
        if (const SyncRecord* r = store->get(dutyId)) DutyTasksCards::toggle(*store, Duty(*r), personId, taskId);
    });
    return box;
}

QString dutyTasksHeading(const DutyChecklist& c) { return c.activity.displayName() + " · " + c.duty.label(); }

QWidget* dutyTasksCompact(Repo& repo, const DutyChecklist& c, const Person& person)
{
    auto* card = new SectionCard("Duty tasks · " + dutyTasksHeading(c), {.icon = QStringLiteral("checklist")});
    card->setObjectName("duty-tasks-" + c.duty.id());
    for (const ChecklistGroup& g : c.shownGroups()) {
        // A group whose tasks are all ticked is left out together with its heading; one open task
        // in any phase keeps it.
        bool open = false;
        for (const auto& list : g.tasks)
            for (const ChecklistTask& t : list) open |= !DutyChecklist::isDone(c.duty, person.id(), t.id);
        if (!open) continue;
        if (!g.label.isEmpty()) card->addWidget(dutyTasksLabel(g.label.toUpper(), true));
        for (DutyPhase phase : allDutyPhases) {
            QList<ChecklistTask> todo;
            for (const ChecklistTask& t : g.tasks[int(phase)])
                if (!DutyChecklist::isDone(c.duty, person.id(), t.id)) todo.append(t);
            if (todo.isEmpty()) continue;
            // A phase gets its heading only once it has an open task. The present phase is bold
            // with " · now" after its name, the others are muted.
            card->addWidget(dutyTasksLabel(dutyTasksPhaseTitle(phase, c.phase), phase == c.phase,
                                           phase != c.phase));
            for (const ChecklistTask& t : todo) card->addWidget(dutyTaskRow(repo, c.duty, person, t, false));
        }
    }
    return card;
}

} // namespace

void DutyTasksCards::toggle(Repo& repo, const Duty& duty, const QString& personId, const QString& taskId)
{
    // The checklist works out the one field that stands for this person and task, and its new
    // value. Only that field is patched, so the duty's other fields are not written back from a
    // copy that may be old.
    const auto [key, value] = DutyChecklist::toggle(duty, personId, taskId);
    repo.patch(Duty::recordType, duty.id(), FieldChanges{{key, value}});
}

QWidget* dutyTasksCard(Repo& repo, const QList<DutyChecklist>& checklists, const Person& person)
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("duty-tasks"));
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    int total = 0;
    // Holds pointers into checklists, which stays unchanged during this call. They must not be
    // kept in a closure or a widget.
    QList<std::pair<const DutyChecklist*, QList<ChecklistTask>>> ticked;
    for (const DutyChecklist& c : checklists) {
        QList<ChecklistTask> done;
        bool open = false;
        for (const ChecklistTask& t : c.all()) {
            if (DutyChecklist::isDone(c.duty, person.id(), t.id)) done.append(t);
            else open = true;
        }
        // A partly done duty shows up twice: with 5 tasks of which 2 are ticked, its block lists 3
        // and the archive 2.
        if (open) l->addWidget(dutyTasksCompact(repo, c, person));
        total += int(done.size());
        if (!done.isEmpty()) ticked.append({&c, done});
    }
    if (total > 0) {
        // The number covers the ticked tasks of all the duties given, not of one.
        auto* toggle = new QPushButton(QStringLiteral("%1 archived").arg(total));
        toggle->setObjectName(QStringLiteral("duty-tasks-archived"));
        toggle->setCheckable(true);
        auto* archive = new SectionCard(QStringLiteral("Archived duty tasks"), {.icon = QStringLiteral("inventory_2"), .trailing = toggle});
        archive->setObjectName(QStringLiteral("duty-tasks-archive"));
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("duty-tasks-archive-list"));
        auto* bl = new QVBoxLayout(body);
        bl->setContentsMargins(0, 0, 0, 0);
        for (const auto& [c, done] : ticked) {
            bl->addWidget(dutyTasksLabel(dutyTasksHeading(*c), true));
            for (const ChecklistTask& t : done) bl->addWidget(dutyTaskRow(repo, c->duty, person, t, true));
        }
        // Hidden to match the unchecked button, so that the first press opens the list.
        body->setVisible(false);
        archive->addWidget(body);
        QObject::connect(toggle, &QPushButton::toggled, body, &QWidget::setVisible);
        l->addWidget(archive);
    }
    // Nothing open and nothing ticked. The column has no parent yet, so it has to be deleted here
    // before the caller gets nullptr.
    if (l->isEmpty()) {
        delete column;
        return nullptr;
    }
    return column;
}

QWidget* dutyTasksGrid(Repo& repo, const DutyChecklist& c, const Person& person)
{
    const QList<ChecklistTask> all = c.all();
    int todo = 0;
    for (const ChecklistTask& t : all) todo += DutyChecklist::isDone(c.duty, person.id(), t.id) ? 0 : 1;
    const int done = int(all.size()) - todo;
    const QString first = person.firstName().trimmed();
    QStringList sub;
    if (c.groups) sub.append(QStringLiteral("every role"));
    else if (c.role) sub.append(label(*c.role));
    sub.append(todo > 0 ? QStringLiteral("%1 to do").arg(todo) : QStringLiteral("all done"));
    // Stays null when nothing is ticked; the second body below is then not built either.
    QPushButton* showDone = nullptr;
    if (done > 0) {
        showDone = new QPushButton(QStringLiteral("%1 done").arg(done));
        showDone->setObjectName(QStringLiteral("duty-tasks-done"));
        showDone->setCheckable(true);
    }
    auto* card = new SectionCard(first.isEmpty() ? QStringLiteral("Your tasks") : first + ", your tasks",
                                 {.subtitle = sub.join(QStringLiteral(" · ")), .icon = QStringLiteral("checklist"), .trailing = showDone});
    card->setObjectName("duty-tasks-grid-" + c.duty.id());
    // Two bodies, so the done switch needs no rebuild.
    const auto body = [&](bool withDone) {
        // Builds one body: the open tiles, or with withDone the ticked ones among them in their
        // usual place. It captures by reference and so may run only inside this function.
        auto* w = new QWidget;
        w->setObjectName(withDone ? QStringLiteral("duty-tasks-all") : QStringLiteral("duty-tasks-open"));
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        for (const ChecklistGroup& g : c.shownGroups()) {
            if (!g.label.isEmpty()) l->addWidget(dutyTasksLabel(g.label.toUpper(), true));
            for (DutyPhase phase : allDutyPhases) {
                QList<QWidget*> tiles;
                for (const ChecklistTask& t : g.tasks[int(phase)]) {
                    const bool ticked = DutyChecklist::isDone(c.duty, person.id(), t.id);
                    if (ticked && !withDone) continue;
                    // Copies for the tile's closure, which runs long after the loop variables are
                    // gone.
                    Repo* store = &repo;
                    const QString dutyId = c.duty.id();
                    const QString personId = person.id();
                    const QString taskId = t.id;
                    auto* tile = new TodoTile(QStringLiteral("task_alt"), t.text, ticked, {.onTap = [store, dutyId, personId, taskId] {
                        if (const SyncRecord* r = store->get(dutyId)) DutyTasksCards::toggle(*store, Duty(*r), personId, taskId);
                    }});
                    // An open task has a tile of this name in both bodies, so a search by name
                    // should start from one of them.
                    tile->setObjectName("duty-task-" + c.duty.id() + "-" + t.id);
                    tiles.append(tile);
                }
                if (tiles.isEmpty()) continue;
                l->addWidget(dutyTasksLabel(dutyTasksPhaseTitle(phase, c.phase), phase == c.phase));
                l->addWidget(new TodoGrid(tiles));
            }
        }
        if (todo == 0 && !withDone) l->addWidget(TodayParts::text(QStringLiteral("Nothing left to do. Well done."), true));
        return w;
    };
    QWidget* open = body(false);
    card->addWidget(open);
    if (showDone) {
        QWidget* withDone = body(true);
        withDone->setVisible(false);
        card->addWidget(withDone);
        // Exactly one body is visible at a time. The card is the context object and holds both
        // bodies, so the connection ends with them.
        QObject::connect(showDone, &QPushButton::toggled, card, [open, withDone](bool on) {
            open->setVisible(!on);
            withDone->setVisible(on);
        });
    }
    return card;
}
