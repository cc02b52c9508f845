/*
 * Lists who holds a course and lets the user assign, authorize and take away. build() reads the
 * people from the store and makes the rows, whose buttons patch the person records directly.
 * assign() awaits pickCourseAssignees(), then writes the task, the authorization if wanted and a
 * notification for each person picked. The steps of that dialog share one CourseAssignPick through
 * a shared_ptr: handlers change it and then call refresh(), which brings the widgets in line with
 * it.
 */
#include "ui/courses/course_assignments.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/roles.h"
#include "roster/roster_notices.h"
#include "safety/poll.h"
#include "services/repo.h"
#include "skills/skills.h"
#include "ui/courses/courses_parts.h"
#include "ui/shared/people/skill_files.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/gear_row.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/repo_builder.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

CourseAssignments::CourseAssignments(Repo& repo, QString courseId, QWidget* parent) : QWidget(parent), repo_(repo), courseId_(std::move(courseId))
{
    setObjectName(QStringLiteral("course-assignments"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The list is made in build() through the RepoBuilder; nothing here keeps pointers to its
    // rows.
    l->addWidget(new RepoBuilder(repo, [this] { return build(); }));
}

// Returns a new widget without a parent, filled from the store as it is now. The button handlers
// only patch the store and do not alter the rows, so a change shows with the next build.
QWidget* CourseAssignments::build()
{
    const QString today = skillsToday(repo_);
    // A course without a partner, or with a blank one, needs no authorization: this empty text
    // switches off everything below that has to do with it.
    const QString partner = CourseBlueprints::courseBlueprint(repo_, courseId_).partner.trimmed();
    QList<std::pair<Person, CourseTask>> assigned;
    for (const Person& p : Lookups::people(repo_))
        for (const CourseTask& t : CourseTasksOfPerson::courseTasks(p))
            if (t.courseId == courseId_) assigned.append({p, t});
    // Sorted by full name; the stable sort keeps people of the same name in the store's order.
    std::stable_sort(assigned.begin(), assigned.end(), [](const auto& a, const auto& b) { return a.first.fullName() < b.first.fullName(); });
    QStringList waiting;
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(CoursesParts::heading(QStringLiteral("Assigned")));
    if (assigned.isEmpty()) l->addWidget(new QLabel(QStringLiteral("Nobody yet.")));
    for (const auto& [p, t] : assigned) {
        const bool authorised = CourseTasksOfPerson::courseAuthorized(p, courseId_).has_value();
        // Counts only people with the course still to do and no authorization, the same condition
        // as for the Authorize button of a row, so the number on the common button matches the
        // rows that have one.
        if (!partner.isEmpty() && !t.done && !authorised) waiting << p.id();
        QStringList sub;
        sub << (t.done ? QStringLiteral("Done ") + formDate(*t.done)
                       : t.due ? QStringLiteral("To do, due by ") + formDate(*t.due) : QStringLiteral("To do"));
        if (!partner.isEmpty()) sub << (authorised ? QStringLiteral("authorized") : QStringLiteral("waiting for authorization"));
        // ISO dates compare as text in date order. A task due on the 10th is still on time on the
        // 10th and late from the 11th; without a due date it is never late.
        const bool late = !t.done && t.due && *t.due < today;
        // Done is tested first, so a finished task shows the green check whatever its due date
        // was.
        auto* icon = new IconLabel(t.done ? QStringLiteral("check_circle") : late ? QStringLiteral("error") : QStringLiteral("radio_button_unchecked"), 22,
                                   t.done ? ScreenColours::now().green : late ? ScreenColours::now().red : QColor());
        auto* trailing = new QWidget;
        auto* tl = new QHBoxLayout(trailing);
        tl->setContentsMargins(0, 0, 0, 0);
        // The handlers capture this copy of the id, because the person belongs to a list that is
        // gone when build() returns.
        const QString pid = p.id();
        if (!partner.isEmpty() && !t.done && !authorised) {
            auto* auth = new QPushButton(QStringLiteral("Authorize"));
            auth->setObjectName(QStringLiteral("assigned-authorize"));
            auth->setFlat(true);
            connect(auth, &QPushButton::clicked, this, [this, pid, today] {
                repo_.patch(Person::recordType, pid, {{CourseTask::authKey(courseId_), toJson(today)}});
            });
            tl->addWidget(auth);
        }
        auto* take = new QToolButton;
        take->setObjectName(QStringLiteral("assigned-take-away"));
        take->setIcon(materialIcon(QStringLiteral("close")));
        take->setToolTip(QStringLiteral("Take away"));
        // Only the course's entries in the person record are patched; the person stays.
        connect(take, &QToolButton::clicked, this, [this, pid] { repo_.patch(Person::recordType, pid, CourseTask::removal(courseId_)); });
        tl->addWidget(take);
        auto* row = new GearRow(p.fullName(), {.subtitle = sub.join(QStringLiteral(" · ")), .leading = icon, .trailing = trailing});
        row->setObjectName(QStringLiteral("assigned-") + pid);
        l->addWidget(row);
    }
    auto* buttons = new QWidget;
    auto* bl = new FlowLayout(buttons, 8, 8);
    auto* assignButton = new QPushButton(materialIcon(QStringLiteral("person_add")),
                                         partner.isEmpty() ? QStringLiteral("Assign people") : QStringLiteral("Set course for people"));
    assignButton->setObjectName(QStringLiteral("assign-people"));
    connect(assignButton, &QPushButton::clicked, this, [this] { assign(); });
    bl->addWidget(assignButton);
    if (!waiting.isEmpty()) {
        auto* all = new QPushButton(materialIcon(QStringLiteral("verified")), QStringLiteral("Authorize ") + QString::number(waiting.size()) + QStringLiteral(" waiting"));
        all->setObjectName(QStringLiteral("authorize-waiting"));
        all->setProperty("filled", true);
        // The ids are copied into the handler, so it authorizes exactly the people counted in the
        // button's text.
        connect(all, &QPushButton::clicked, this, [this, waiting, today, partner] {
            for (const QString& id : waiting) repo_.patch(Person::recordType, id, {{CourseTask::authKey(courseId_), toJson(today)}});
            showMessage(this, QString::number(waiting.size()) + QStringLiteral(" authorized: ") + partner + QStringLiteral(" is told."));
        });
        bl->addWidget(all);
    }
    l->addWidget(buttons);
    return w;
}

namespace courseAssignParts {

// The widgets of the assign dialog that its steps fill and wire.
struct Form {
    // These are plain pointers without ownership: the widgets belong to the dialog once its body
    // is set. The add functions must fill them before the wire functions use them.
    AskDialog* dialog = nullptr;
    QLabel* dueLabel = nullptr;
    QPushButton* setDue = nullptr;
    QToolButton* clearDue = nullptr;
    QHBoxLayout* chipRow = nullptr;
    QLineEdit* find = nullptr;
    QPushButton* selectShown = nullptr;
    QPushButton* clear = nullptr;
};

// Everybody who could take the course: not the chief, not already holding it; by name.
QList<Person> candidates(Repo& repo, const QString& courseId)
{
    QList<Person> candidates;
    for (const Person& p : Lookups::people(repo)) {
        if (p.hasRole(UserRole::coc)) continue;
        const QList<CourseTask> tasks = CourseTasksOfPerson::courseTasks(p);
        // A finished task counts as holding the course too, so somebody who is done is not offered
        // again.
        if (std::any_of(tasks.begin(), tasks.end(), [&](const CourseTask& t) { return t.courseId == courseId; })) continue;
        candidates.append(p);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Person& a, const Person& b) { return a.fullName() < b.fullName(); });
    return candidates;
}

// Only builds the row and stores its widgets in the form; the texts come from refresh() and the
// clicks from wireDue().
void addDueRow(QVBoxLayout* l, Form& f)
{
    auto* dueRow = new QHBoxLayout;
    f.dueLabel = new QLabel;
    f.dueLabel->setObjectName(QStringLiteral("assign-due"));
    f.setDue = new QPushButton(QStringLiteral("Set due date"));
    f.setDue->setObjectName(QStringLiteral("assign-set-due"));
    f.setDue->setFlat(true);
    f.clearDue = new QToolButton;
    f.clearDue->setObjectName(QStringLiteral("assign-clear-due"));
    f.clearDue->setIcon(materialIcon(QStringLiteral("close")));
    f.clearDue->setToolTip(QStringLiteral("No due date"));
    dueRow->addWidget(f.dueLabel, 1);
    dueRow->addWidget(f.setDue);
    dueRow->addWidget(f.clearDue);
    l->addLayout(dueRow);
}

// The strip of group chips (filled later), the search field and the select-all and clear buttons.
void addFinders(QVBoxLayout* l, Form& f)
{
    auto* chipsBox = new QScrollArea;
    chipsBox->setFixedHeight(44);
    chipsBox->setWidgetResizable(true);
    auto* chips = new QWidget;
    f.chipRow = new QHBoxLayout(chips);
    f.chipRow->setContentsMargins(0, 0, 0, 0);
    f.chipRow->setSpacing(6);
    chipsBox->setWidget(chips);
    l->addWidget(chipsBox);
    f.find = new QLineEdit;
    f.find->setObjectName(QStringLiteral("assign-search"));
    f.find->setPlaceholderText(QStringLiteral("Find a person"));
    f.find->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    l->addWidget(f.find);
    auto* tools = new QHBoxLayout;
    f.selectShown = new QPushButton(QStringLiteral("Select all shown"));
    f.selectShown->setObjectName(QStringLiteral("assign-select-shown"));
    f.selectShown->setFlat(true);
    f.clear = new QPushButton(QStringLiteral("Clear"));
    f.clear->setObjectName(QStringLiteral("assign-clear"));
    f.clear->setFlat(true);
    tools->addWidget(f.selectShown);
    tools->addWidget(f.clear);
    tools->addStretch();
    l->addLayout(tools);
}

// Makes one box for each candidate and returns them in the candidates' order. The boxes carry no
// handlers yet, as these need refresh(), which in turn needs the finished list of boxes.
QList<QCheckBox*> addPersonChecks(QVBoxLayout* l, const QList<Person>& candidates)
{
    auto* listBox = new QWidget;
    auto* list = new QVBoxLayout(listBox);
    list->setContentsMargins(0, 0, 0, 0);
    l->addWidget(listBox);
    QList<QCheckBox*> checks;
    if (candidates.isEmpty()) list->addWidget(new QLabel(QStringLiteral("Everybody has it already.")));
    for (const Person& p : candidates) {
        auto* c = new QCheckBox(p.fullName());
        c->setObjectName(QStringLiteral("assign-") + p.id());
        // Links the box to its person: refresh() and the toggled handler find the id here, not
        // through the name, which two people may share.
        c->setProperty("personId", p.id());
        checks.append(c);
        list->addWidget(c);
    }
    return checks;
}

// One chip an audience group: a press selects its members, or clears them when all are selected.
void addGroupChips(const Form& f, Repo& repo, const QList<Person>& candidates, const std::shared_ptr<CourseAssignPick>& state,
                   const std::function<void()>& refresh)
{
    for (const auto& [key, text] : PollAudience::choices(repo)) {
        auto* chip = new QPushButton(text);
        chip->setObjectName(QStringLiteral("assign-group-") + key);
        // Worked out once, and from the candidates only, so a chip cannot select somebody who
        // already has the course. The current search is not considered: members it hides are
        // selected as well.
        QStringList members;
        for (const Person& p : candidates)
            if (PollAudience::includes({key}, p, repo)) members << p.id();
        QObject::connect(chip, &QPushButton::clicked, f.dialog, [state, refresh, members] {
            // With A and B in the group and only A selected, the first press selects both and the
            // next clears both. A group without members counts as all selected, but then the loop
            // has nothing to do.
            const bool all = std::all_of(members.begin(), members.end(), [&](const QString& id) { return state->selected.contains(id); });
            for (const QString& id : members) {
                // Removing before appending keeps each id in the selection at most once.
                state->selected.removeAll(id);
                if (!all) state->selected.append(id);
            }
            refresh();
        });
        f.chipRow->addWidget(chip);
    }
    f.chipRow->addStretch();
}

void wireFinders(const Form& f, const QList<Person>& candidates, const std::shared_ptr<CourseAssignPick>& state,
                 const std::shared_ptr<QString>& search, const std::function<void()>& refresh)
{
    // Trimmed and lowercased here because it is compared with lowercased names: " Ro " finds every
    // name containing "ro".
    QObject::connect(f.find, &QLineEdit::textChanged, f.dialog, [search, refresh](const QString& t) {
        *search = t.trimmed().toLower();
        refresh();
    });
    // Uses the same match as refresh() does for showing the boxes; the two must stay alike, or the
    // button would select people who are not on screen. Earlier picks outside the search are kept,
    // and an empty search matches everybody.
    QObject::connect(f.selectShown, &QPushButton::clicked, f.dialog, [state, search, candidates, refresh] {
        for (const Person& p : candidates)
            if (p.fullName().toLower().contains(*search) && !state->selected.contains(p.id())) state->selected.append(p.id());
        refresh();
    });
    // Empties the whole selection, including people the search hides at the moment.
    QObject::connect(f.clear, &QPushButton::clicked, f.dialog, [state, refresh] {
        state->selected.clear();
        refresh();
    });
}

void wireDue(const Form& f, const Repo& repo, const std::shared_ptr<CourseAssignPick>& state, const std::function<void()>& refresh,
             const QString& today)
{
    QObject::connect(f.clearDue, &QToolButton::clicked, f.dialog, [state, refresh] {
        state->due.reset();
        refresh();
    });
    QObject::connect(f.setDue, &QPushButton::clicked, f.dialog, [dialog = f.dialog, &repo, state, refresh, today] {
        // The picker opens two weeks ahead: with today the 3rd it starts on the 17th.
        const QString start = isoDate(QDate::fromString(today, Qt::ISODate).addDays(14));
        // The coroutine takes what it needs as parameters, which are copied into its frame.
        // Captures would live in the temporary lambda, which is gone by the time the picker
        // answers. The store is passed by reference and must outlive the wait.
        [](QWidget* from, const Repo& store, QString s, std::shared_ptr<CourseAssignPick> st, std::function<void()> done) -> QCoro::Task<> {
            QPointer<QWidget> guard(from);
            const std::optional<QString> day = co_await SkillFiles::dayPicker(store)(from, s);
            // The dialog may have closed while the picker was open, and done() touches its
            // widgets. A dismissed picker leaves the due date as it was.
            if (!guard || !day) co_return;
            // Keeps only the ten characters of yyyy-MM-dd, should a time follow.
            st->due = day->left(10);
            done();
        }(dialog, repo, start, state, refresh);
    });
}

} // namespace courseAssignParts

// Builds the dialog, waits for it and gives the choices, or nullopt when it is not confirmed. It
// writes nothing to the store; that is left to the caller.
QCoro::Task<std::optional<CourseAssignPick>> pickCourseAssignees(QWidget* context, Repo& repo, QString courseId)
{
    namespace parts = courseAssignParts;
    const QString today = skillsToday(repo);
    const QString partner = CourseBlueprints::courseBlueprint(repo, courseId).partner.trimmed();
    const QList<Person> candidates = parts::candidates(repo, courseId);
    auto state = std::make_shared<CourseAssignPick>();
    // Must agree with the check box below, which starts checked. Without a partner there is no box
    // and this stays false.
    state->authorizeNow = !partner.isEmpty();
    auto search = std::make_shared<QString>();

    parts::Form f;
    f.dialog = new AskDialog(context, QStringLiteral("Assign people"), QStringLiteral("Assign 0"));
    AskDialog* dialog = f.dialog;
    dialog->setObjectName(QStringLiteral("assign-dialog"));
    auto* body = new QWidget;
    body->setFixedWidth(420);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    parts::addDueRow(l, f);
    parts::addFinders(l, f);
    if (!partner.isEmpty()) {
        auto* authNow = new QCheckBox(QStringLiteral("Authorize now: tell ") + partner + QStringLiteral(" about them"));
        authNow->setObjectName(QStringLiteral("assign-authorize-now"));
        authNow->setChecked(true);
        QObject::connect(authNow, &QCheckBox::toggled, dialog, [state](bool on) { state->authorizeNow = on; });
        l->addWidget(authNow);
    }
    const QList<QCheckBox*> checks = parts::addPersonChecks(l, candidates);
    // Redraws the dialog from the shared state. It copies the boxes and the form's pointers, so it
    // can be made only after the rows exist, and before the handlers that call it are connected.
    const std::function<void()> refresh = [state, search, checks, dialog, dueLabel = f.dueLabel, clearDue = f.clearDue] {
        for (QCheckBox* c : checks) {
            // Without the block, setChecked() would fire toggled, whose handler changes the
            // selection and calls refresh() again in the middle of this loop.
            const QSignalBlocker block(c);
            c->setChecked(state->selected.contains(c->property("personId").toString()));
            // Hiding a box does not deselect it, so the number on the button can be larger than
            // the number of ticks in view.
            c->setVisible(c->text().toLower().contains(*search));
        }
        dialog->actionButton()->setText(QStringLiteral("Assign ") + QString::number(state->selected.size()));
        dialog->actionButton()->setEnabled(!state->selected.isEmpty());
        dueLabel->setText(state->due ? QStringLiteral("Due by ") + formDate(*state->due) : QStringLiteral("No due date"));
        clearDue->setVisible(state->due.has_value());
    };
    for (QCheckBox* c : checks)
        QObject::connect(c, &QCheckBox::toggled, dialog, [state, refresh, id = c->property("personId").toString()](bool on) {
            // Handles clicks by the user only, since refresh() blocks the signal. The id is
            // removed in either case, then added again if ticked, so it cannot occur twice.
            state->selected.removeAll(id);
            if (on) state->selected.append(id);
            refresh();
        });
    parts::addGroupChips(f, repo, candidates, state, refresh);
    parts::wireFinders(f, candidates, state, search, refresh);
    parts::wireDue(f, repo, state, refresh, today);
    dialog->setBody(body);
    // Brings the fresh dialog in line with the empty selection: Assign is disabled and no due date
    // is shown.
    refresh();
    if (!co_await runSkillDialog(dialog)) co_return std::nullopt;
    co_return *state;
}

// A coroutine member: the widget may disappear while the dialog is open, so self is checked before
// anything of this object is used again.
QCoro::Task<> CourseAssignments::assign()
{
    QPointer<CourseAssignments> self(this);
    const std::optional<CourseAssignPick> pick = co_await pickCourseAssignees(this, repo_, courseId_);
    // Nothing is written when the panel was hidden in the meantime, even if the dialog was
    // confirmed.
    if (!self || !pick || pick->selected.isEmpty() || !isVisible()) co_return;
    // Read after the dialog, so an assignment made past midnight carries the new day.
    const QString today = skillsToday(repo_);
    const std::optional<QString> meId = repo_.userId();
    const std::optional<Person> me = Lookups::person(repo_, meId);
    // Taken once, so the notifications of one assignment share the same time.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC);
    for (const QString& id : pick->selected) {
        FieldChanges changes{{CourseTask::key(courseId_), Json(CourseTask::assignJson(today, pick->due))}};
        // Added to the same patch as the task, so the person record gets both in one change.
        if (pick->authorizeNow) changes.set(CourseTask::authKey(courseId_), today);
        repo_.patch(Person::recordType, id, changes);
        // Whoever assigns the course to themselves gets the task but no notification about it.
        if (meId && id == *meId) continue;
        repo_.patch(QStringLiteral("notification"), QStringLiteral("notification:") + newId(),
                     RosterNotices::courseTaskNotification(id, courseId_, repo_, me, pick->due, now));
    }
    const qsizetype n = pick->selected.size();
    showMessage(this, counted(n, QStringLiteral("person told"), QStringLiteral("people told")) +
                          (pick->authorizeNow ? QStringLiteral(" and authorized") : QString()));
}
