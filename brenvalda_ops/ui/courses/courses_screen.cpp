/*
 * Shows one person's courses as a to-do list and groups by partner firm, and lets managers switch
 * to editing the company's course list. BuiltPage calls build(), which lays the page out from one
 * CoursesFacts, so the rows share a single reading of the person, the trees and the day. What is
 * shown depends on manage_, shownId_, open_ and wide_, and the methods that change them ask the
 * page's builder for a rebuild. Menu entries go through act(), which writes a changed tree with
 * save(), while taps on courses open further pages.
 */
#include "ui/courses/courses_screen.h"

#include "model/lookups.h"
#include "safety/poll.h"
#include "services/repo.h"
#include "ui/courses/course_editor.h"
#include "ui/courses/partner_course_card.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/gear_row.h"
#include "ui/shared/people/skill_files.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/scope_chip.h"
#include "ui/shared/people/skill_person_picker.h"
#include "ui/widgets/narrow_sync_badge.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The opener is a function registered elsewhere. While none is set, a tap does nothing.
void openCourse(QWidget* from, Repo& repo, const QString& personId, const SkillNode& node)
{
    if (pageOpeners().course) pageOpeners().course(from, repo, personId, node);
}

// The 30 by 30 status circle of a course line.
class CourseRing : public QWidget {
public:
    explicit CourseRing(QColor c) : colour_(std::move(c)) { setFixedSize(30, 30); }
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour_, 4));
        // The pen is 4 wide and centred on the outline, so a box from 2 to 28 paints from 0 to 30
        // and just fits the widget.
        p.drawEllipse(QRectF(2, 2, 26, 26));
    }

private:
    QColor colour_;
};

QLabel* coursesMuted(const QString& text, const QString& key = {})
{
    auto* l = new QLabel(text);
    l->setObjectName(key);
    l->setWordWrap(true);
    l->setProperty("muted", true);
    return l;
}

} // namespace

struct CoursesScreen::CourseGroup {
    // Identifies the group across rebuilds: open_ stores it and the header's object name is made
    // from it. It is "partner-" plus the trimmed firm name, or a fixed word for our own courses.
    QString key;
    QString title;
    QString icon;
    // Makes the header count only the courses the shown person is authorized for.
    bool partner = false;
    // Nodes of the course list, not of the company's skill tree; courseRow() looks the other one
    // up by id.
    QList<SkillNode> courses;
};

CoursesScreen::CoursesScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("courses-screen"));
    // build() gets the page as an argument and does not use page_, which is not assigned until the
    // BuiltPage constructor has returned.
    page_ = new BuiltPage(repo, QStringLiteral("Courses"), [this](BuiltPage* p) { return build(p); });
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(page_);
}

// Replaces the page content, including the buttons that lead here, which is why they call it
// through the event queue.
void CoursesScreen::setManage(bool manage)
{
    manage_ = manage;
    page_->builder()->rebuild();
}

// Stores the id unchecked. coursesFacts() tests on each build that the person exists and may be
// seen, and falls back to the signed-in person.
void CoursesScreen::choosePerson(const QString& id)
{
    shownId_ = id;
    page_->builder()->rebuild();
}

void CoursesScreen::toggleGroup(const QString& key)
{
    // remove() returns false when the key was not in the set, so one line flips the state: an open
    // group closes and a closed one opens.
    if (!open_.remove(key)) open_.insert(key);
    page_->builder()->scheduleRebuild();
}

void CoursesScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= 760;
    // Only crossing 760 rebuilds: going from 700 to 750 does nothing, and from 750 to 760 does.
    // The width decides whether build() adds the sync badge.
    if (wide != wide_) {
        wide_ = wide;
        page_->builder()->scheduleRebuild();
    }
}

// Writes the whole list under one key, so callers must pass a tree made from a current reading; an
// older one would overwrite what was changed in between.
void CoursesScreen::save(const SkillTree& list)
{
    repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), {{QStringLiteral("courses"), Json(list.toJson())}});
}

QCoro::Task<> CoursesScreen::newCourse()
{
    QPointer<CoursesScreen> self(this);
    const std::optional<QString> name = co_await askSkillName(this, QStringLiteral("New course"), QString());
    // The screen may be gone when the dialog closes, and no name means nothing is created.
    if (!self || !name) co_return;
    const QString id = SkillTree::newCourseId();
    // Saved before the editor opens, because the editor's constructor looks the name up in the
    // stored list by this id.
    save(SkillLookups::courseList(repo_).add(id, *name, std::nullopt));
    if (self && isVisible()) pushPage(this, new CourseEditorScreen(repo_, id));
}

// The arguments are taken by value because the coroutine runs on after the menu's handler has
// returned, when references to its strings would dangle. Branches that wait for a dialog read the
// list again afterwards; the others use the one read at the top.
QCoro::Task<> CoursesScreen::act(QString courseId, QString action)
{
    QPointer<CoursesScreen> self(this);
    const SkillTree list = SkillLookups::courseList(repo_);
    const std::optional<SkillNode> node = list.node(courseId);
    // The menu may be older than the list, so the course can already have been removed.
    if (!node) co_return;
    if (action == QLatin1String("edit")) {
        pushPage(this, new CourseEditorScreen(repo_, courseId));
    } else if (action == QLatin1String("rename")) {
        const std::optional<QString> name = co_await askSkillName(this, QStringLiteral("Rename"), node->name);
        // The tree is read again here, since the one above dates from before the dialog and would
        // bring back old values. The old node only supplied the name to start from.
        if (self && name) save(SkillLookups::courseList(repo_).rename(courseId, *name));
    } else if (action == QLatin1String("groups")) {
        const std::optional<QStringList> keys = co_await pickSkillGroups(this, repo_, *node);
        if (self && keys) save(SkillLookups::courseList(repo_).setAudience(courseId, *keys));
    } else if (action == QLatin1String("noExpiry")) {
        // There is no wait between reading the list and this write, so the first reading still
        // holds. The entry is a toggle: the stored flag is inverted.
        save(list.setNoExpiry(courseId, !node->noExpiry));
    } else if (action == QLatin1String("up") || action == QLatin1String("down")) {
        const SkillTree moved = list.move(courseId, action == QLatin1String("up") ? -1 : 1);
        // A move that leaves the tree equal is not written.
        if (!(moved == list)) save(moved);
    } else if (action == QLatin1String("remove")) {
        // The answer comes first and self second, so save() is reached only after a yes and with
        // the screen still there.
        if (co_await confirm(this, QStringLiteral("Remove ") + node->name + u'?', QStringLiteral("It leaves the Courses tab and everyone's skill tree."),
                             QStringLiteral("Remove")) &&
            self)
            save(SkillLookups::courseList(repo_).remove(courseId));
    }
}

// What the course list is built from, read once before building.
struct CoursesScreen::CoursesFacts {
    Person me;
    // Whether the signed-in person may manage. It decides on the segment buttons and the person
    // picker.
    bool canManage = false;
    // canManage together with the chosen mode. This flag, not manage_, is what the builders go by.
    bool manage = false;
    // The person whose courses are on the page: the one picked, or the signed-in person.
    Person shown;
    QString today;
    // The course list from the settings: it gives the order, the audience and the expiry flag, and
    // is what act() changes.
    SkillTree list;
    // The company's skill tree, which status and holdings are worked out from.
    SkillTree company;
    // Whether the shown person holds skills at all. When false, listed stays empty, and the empty
    // page says why.
    bool holds = false;
    QList<SkillNode> listed;
    QList<CourseTask> tasks;

    // The course as the company's skill tree holds it, else as the course list does.
    SkillNode nodeOf(const QString& id) const { return company.node(id).value_or(list.node(id).value_or(SkillNode{})); }
};

// Runs again on each rebuild while the page itself stays, so actions and the floating button are
// set on every path; one left unset would keep its state from the build before.
QWidget* CoursesScreen::build(BuiltPage* page)
{
    QList<QWidget*> actions;
    if (!wide_) actions << new NarrowSyncBadge(this);
    page->setActions(actions);
    const SyncRecord* meRecord = repo_.me();
    if (!meRecord) {
        // Clears a "New course" button that an earlier build may have set.
        page->setFab(QString(), QString(), QString(), {});
        return new EmptyHint(QStringLiteral("person_off"), QStringLiteral("Profile not loaded yet - syncing..."));
    }
    // The facts live only until build() returns. Handlers that fire later must copy what they need
    // from them and never keep a reference.
    const CoursesFacts f = coursesFacts(*meRecord);
    if (f.manage) page->setFab(QStringLiteral("add"), QStringLiteral("New course"), QStringLiteral("course-new"), [this] { newCourse(); });
    else page->setFab(QString(), QString(), QString(), {});

    auto* root = new QWidget;
    auto* l = new QVBoxLayout(root);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    if (f.canManage) l->addWidget(coursesSegments(f));
    if (f.manage) {
        l->addWidget(new ScopeBanner(DataScope::editing, QStringLiteral("Course settings for everybody. Dates and people are set in the roster.")));
    } else {
        // Compares ids, as a manager may have picked somebody else. Only one's own page gets the
        // "mine" banner.
        const bool isMe = f.shown.id() == f.me.id();
        l->addWidget(isMe ? new ScopeBanner(DataScope::mine, QStringLiteral("The courses you are assigned to and what you need for them"))
                          : new ScopeBanner(DataScope::company, f.shown.fullName() + QStringLiteral("'s courses - read only")));
        l->addWidget(coursesPersonBar(f));
    }

    // The segments and the person bar are already in place above, so a manager can still switch
    // mode or person on an empty page. The test for holding no skills comes first because it
    // explains the empty list in either mode.
    if (f.listed.isEmpty() && f.tasks.isEmpty()) {
        const QString text = !f.holds ? QStringLiteral("Operation centres hold no skills or courses.")
                             : f.manage ? QStringLiteral("No courses yet. Add one with \"New course\".")
                                        : QStringLiteral("No courses for you yet.");
        l->addWidget(new EmptyHint(QStringLiteral("school"), text), 1);
        return root;
    }
    auto* body = new PageBody(900, {12, 12, 12, 88});
    if (!f.tasks.isEmpty()) {
        body->addWidget(coursesTodoCard(f));
        body->addSpacing(12);
    }
    for (const CourseGroup& g : courseGroups(f)) addCourseGroup(body, f, g);
    l->addWidget(body, 1);
    return root;
}

CoursesScreen::CoursesFacts CoursesScreen::coursesFacts(const SyncRecord& meRecord) const
{
    const Person me(meRecord);
    const bool canManage = SkillsOfPerson::canSeeEveryonesSkills(me);
    // manage_ is only a wish. Without the right it has no effect, so someone who loses the right
    // gets the plain view on the next build.
    const bool manage = canManage && manage_;
    std::optional<Person> shown = Lookups::person(repo_, shownId_.value_or(me.id()));
    // Covers both an id that no longer exists and a person who may not be seen. From here on shown
    // has a value.
    if (!shown || !SkillsOfPerson::canSeeSkillsOf(me, shown->id())) shown = me;
    const QString today = skillsToday(repo_);
    const SkillTree list = SkillLookups::courseList(repo_);
    const SkillTree company = SkillLookups::skillTree(repo_);
    const SkillTree personTree = company.forPerson(*shown, repo_);
    const bool holds = SkillsOfPerson::holdsSkills(*shown);
    // Managing lists every top-level course; otherwise only those also found in the tree cut down
    // to the shown person.
    QList<SkillNode> listed;
    if (holds)
        for (const SkillNode& c : list.children(std::nullopt))
            if (manage || personTree.node(c.id)) listed.append(c);
    QList<CourseTask> tasks;
    if (!manage) {
        // Tasks whose course has left the list are dropped, so the rows can rely on finding the
        // name there. While managing there are no tasks.
        for (const CourseTask& t : CourseTasksOfPerson::courseTasks(*shown))
            if (list.node(t.courseId)) tasks.append(t);
        // Open tasks come before done ones, then those with a due date before those without, then
        // the earlier date. An open task with a date thus leads, an open one without follows, and
        // a done one ends the list. Dates are compared as text, so their stored form has to sort
        // by time. Equal tasks keep the order of the person's record.
        std::stable_sort(tasks.begin(), tasks.end(), [](const CourseTask& a, const CourseTask& b) {
            if (a.done.has_value() != b.done.has_value()) return !a.done.has_value();
            if (a.due.has_value() != b.due.has_value()) return a.due.has_value();
            return a.due.value_or(QString()) < b.due.value_or(QString());
        });
    }
    return {.me = me, .canManage = canManage, .manage = manage, .shown = *shown, .today = today, .list = list,
            .company = company, .holds = holds, .listed = listed, .tasks = tasks};
}

// "My courses" and "Manage courses", for those who manage people.
QWidget* CoursesScreen::coursesSegments(const CoursesFacts& f)
{
    auto* segments = new QWidget;
    auto* sl = new QHBoxLayout(segments);
    sl->setContentsMargins(12, 8, 12, 4);
    auto* mine = new QPushButton(materialIcon(QStringLiteral("person_outline")), QStringLiteral("My courses"));
    mine->setObjectName(QStringLiteral("courses-mine"));
    mine->setCheckable(true);
    // The two buttons are not exclusive, so a click flips only the one clicked. The rebuild then
    // sets both from the facts.
    mine->setChecked(!f.manage);
    auto* edit = new QPushButton(materialIcon(QStringLiteral("edit_note")), QStringLiteral("Manage courses"));
    edit->setObjectName(QStringLiteral("courses-manage"));
    edit->setCheckable(true);
    edit->setChecked(f.manage);
    // Queued because setManage() rebuilds at once and would replace this button while its click is
    // still being handled. With the screen as context, the call is dropped if the screen goes
    // first.
    connect(mine, &QPushButton::clicked, this, [this] { QMetaObject::invokeMethod(this, [this] { setManage(false); }, Qt::QueuedConnection); });
    connect(edit, &QPushButton::clicked, this, [this] { QMetaObject::invokeMethod(this, [this] { setManage(true); }, Qt::QueuedConnection); });
    sl->addWidget(mine);
    sl->addWidget(edit);
    sl->addStretch();
    return segments;
}

// Whose courses are shown (a picker for managers), with how many of them are held.
QWidget* CoursesScreen::coursesPersonBar(const CoursesFacts& f)
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("courses-person-bar"));
    auto* bl = new QHBoxLayout(bar);
    bl->setContentsMargins(12, 6, 12, 6);
    if (f.canManage) {
        bl->addWidget(new SkillPersonPicker(repo_, f.shown, [this](const QString& id) { choosePerson(id); }), 1);
    } else {
        bl->addWidget(new PersonAvatar(repo_, &f.shown.record(), 32));
        auto* name = new QLabel(f.shown.fullName());
        name->setStyleSheet(QStringLiteral("font-weight: 600;"));
        bl->addWidget(name, 1);
    }
    // Counts over the listed courses only, so 3 held of 5 reads "3/5 held". With nothing listed it
    // reads "0/0 held".
    const int held = int(std::count_if(f.listed.begin(), f.listed.end(),
                                       [&](const SkillNode& c) { return isHeld(f.company.status(f.shown, c.id, f.today)); }));
    auto* count = new QLabel(QString::number(held) + u'/' + QString::number(f.listed.size()) + QStringLiteral(" held"));
    count->setObjectName(QStringLiteral("courses-count"));
    count->setStyleSheet(QStringLiteral("font-weight: 600;"));
    bl->addWidget(count);
    return bar;
}

QWidget* CoursesScreen::coursesTodoCard(const CoursesFacts& f)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("courses-todo"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* cl = new QVBoxLayout(card);
    auto* heading = new QLabel(QStringLiteral("To do"));
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    cl->addWidget(heading);
    // The rows keep the order that coursesFacts() sorted them into.
    for (const CourseTask& t : f.tasks) cl->addWidget(coursesTodoRow(f, t));
    return card;
}

QWidget* CoursesScreen::coursesTodoRow(const CoursesFacts& f, const CourseTask& t)
{
    const QString shownId = f.shown.id();
    const QString today = f.today;
    // Tasks without a list node were filtered out earlier, so the empty node is only a formal
    // fallback.
    const SkillNode listNode = f.list.node(t.courseId).value_or(SkillNode{});
    const CourseBlueprint b = CourseBlueprints::courseBlueprint(repo_, t.courseId);
    // The mode comes first, followed by either the due date or the done date, never both: once a
    // course is done its due date is left out.
    QStringList sub{label(b.mode)};
    if (!t.done && t.due) sub << QStringLiteral("due by ") + formDate(*t.due);
    if (t.done) sub << QStringLiteral("done ") + formDate(*t.done);
    QWidget* trailing = nullptr;
    // Actions appear only on one's own page, since coursesTodoAction() checks the authorization
    // of, and writes to, the signed-in person.
    if (shownId == f.me.id()) trailing = coursesTodoAction(f, t, b, listNode);
    // Strictly before today: a course due today is not late yet, and a done one never is.
    const bool late = !t.done && t.due && *t.due < today;
    auto* icon = new IconLabel(t.done ? QStringLiteral("check_circle") : QStringLiteral("school"), 22,
                               t.done ? ScreenColours::now().green : late ? ScreenColours::now().red : QColor());
    auto* row = new GearRow(listNode.name, {.subtitle = sub.join(QStringLiteral(" · ")), .leading = icon, .trailing = trailing,
                                            .onTap = [this, shownId, n = f.nodeOf(t.courseId)] { openCourse(this, repo_, shownId, n); }});
    row->setObjectName(QStringLiteral("todo-") + t.courseId);
    return row;
}

// What the person does next on a course of their own: start a partner's course (once
// authorized) or mark one of ours done. Nothing once it is done.
QWidget* CoursesScreen::coursesTodoAction(const CoursesFacts& f, const CourseTask& t, const CourseBlueprint& b, const SkillNode& listNode)
{
    // The partner is tested before done, so a finished partner course can still be opened again,
    // while a finished course of ours gets no button.
    if (!b.partner.trimmed().isEmpty()) {
        // Without authorization there is only a label here, nothing to press.
        if (CourseTasksOfPerson::courseAuthorized(f.me, t.courseId)) {
            auto* start = new QPushButton(t.done ? QStringLiteral("Open again") : QStringLiteral("Start course"));
            start->setObjectName(QStringLiteral("open-") + t.courseId);
            start->setProperty("filled", true);
            connect(start, &QPushButton::clicked, this, [this, id = t.courseId, name = listNode.name] { openPartnerCourse(this, repo_, id, name); });
            return start;
        }
        auto* chip = new QLabel(QStringLiteral("Waiting for authorization"));
        chip->setObjectName(QStringLiteral("todo-waiting"));
        return chip;
    }
    if (t.done) return nullptr;
    auto* done = new QPushButton(QStringLiteral("Mark done"));
    done->setObjectName(QStringLiteral("done-") + t.courseId);
    done->setProperty("filled", true);
    // Id, person and day are copied because the facts are gone by the time of the click. The day
    // written is the one this page was built with.
    connect(done, &QPushButton::clicked, this, [this, id = t.courseId, meId = f.me.id(), today = f.today] {
        repo_.patch(Person::recordType, meId, {{CourseTask::doneKey(id), toJson(today)}});
    });
    return done;
}

// The listed courses by the partner firm that gives them, in first-seen order; ours last.
QList<CoursesScreen::CourseGroup> CoursesScreen::courseGroups(const CoursesFacts& f) const
{
    QList<CourseGroup> groups;
    CourseGroup own{QStringLiteral("brenvalda"), QStringLiteral("Brenvalda courses"), QStringLiteral("school"), false, {}};
    for (const SkillNode& c : f.listed) {
        // Trimmed, so names that differ only in outer spaces fall into one group, and a blank name
        // counts as ours.
        const QString partner = CourseBlueprints::courseBlueprint(repo_, c.id).partner.trimmed();
        if (partner.isEmpty()) {
            own.courses.append(c);
            continue;
        }
        // A search through the list, not a map, keeps the groups in first-seen order. Courses from
        // A, from us, from B and from A again give A with two, B with one, then ours with one.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const CourseGroup& g) { return g.key == QStringLiteral("partner-") + partner; });
        if (it == groups.end()) {
            groups.append({QStringLiteral("partner-") + partner, QStringLiteral("Courses from ") + partner, QStringLiteral("handshake"), true, {}});
            // append() may move the list's storage and leave the old iterator invalid, so it is
            // taken anew from the end.
            it = groups.end() - 1;
        }
        it->courses.append(c);
    }
    // Added last, and only when it has courses, so a group is never empty.
    if (!own.courses.isEmpty()) groups.append(own);
    return groups;
}

// A group's header, and its courses when it is open.
void CoursesScreen::addCourseGroup(PageBody* body, const CoursesFacts& f, const CourseGroup& g)
{
    body->addWidget(courseGroupHeader(f, g));
    // A closed group is its header alone; its rows are not built until a tap opens it and the page
    // is rebuilt.
    if (!open_.contains(g.key)) return;
    auto* card = new QFrame;
    card->setFrameShape(QFrame::StyledPanel);
    auto* cl = new QVBoxLayout(card);
    for (qsizetype i = 0; i < g.courses.size(); ++i) cl->addWidget(courseRow(f, g, i));
    body->addSpacing(4);
    body->addWidget(card);
}

// The group's title with how many of its courses are done, as words and a bar.
QWidget* CoursesScreen::courseGroupHeader(const CoursesFacts& f, const CourseGroup& g)
{
    int counted = 0, done = 0;
    for (const SkillNode& c : g.courses) {
        // Partner courses the person is not authorized for count neither as done nor as missing.
        // Of 5 courses with 3 authorized and 1 held, the header reads "1 of 3 done · 2 still
        // missing".
        if (g.partner && !CourseTasksOfPerson::courseAuthorized(f.shown, c.id)) continue;
        ++counted;
        const std::optional<SkillHolding> h = SkillsOfPerson::skill(f.shown, c.id);
        if (h && isHeld(h->status(f.today))) ++done;
    }
    QString summary;
    // The :: is needed because the local number counted hides the function of that name. Managing,
    // the size of the group is shown instead of progress. The zero case has to come before done ==
    // counted, or an empty count would read "All 0 done".
    if (f.manage) summary = ::counted(g.courses.size(), QStringLiteral("course"));
    else if (counted == 0) summary = g.partner ? QStringLiteral("None authorized yet") : QStringLiteral("No courses");
    else if (done == counted) summary = QStringLiteral("All ") + QString::number(counted) + QStringLiteral(" done");
    else
        summary = QString::number(done) + QStringLiteral(" of ") + QString::number(counted) + QStringLiteral(" done · ") +
                  QString::number(counted - done) + QStringLiteral(" still missing");
    const bool isOpen = open_.contains(g.key);
    auto* header = new TapArea;
    header->setObjectName(QStringLiteral("group-") + g.key);
    auto* hl = new QHBoxLayout(header);
    hl->addWidget(new IconLabel(g.icon, 20));
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(g.title);
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    // "partner-" has 8 characters, so mid(8) leaves the bare firm name.
    if (g.partner) title->setObjectName(QStringLiteral("partner-branch-") + g.key.mid(8));
    texts->addWidget(title);
    texts->addWidget(coursesMuted(summary, QStringLiteral("group-summary")));
    // No bar without a count: QProgressBar takes a range of 0 to 0 as busy and would animate.
    if (!f.manage && counted > 0) {
        auto* bar = new QProgressBar;
        bar->setRange(0, counted);
        bar->setValue(done);
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        if (done == counted)
            bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: %1; border-radius: 4px; }").arg(cssColour(ScreenColours::now().green)));
        texts->addWidget(bar);
    }
    hl->addLayout(texts, 1);
    hl->addWidget(new IconLabel(isOpen ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 20));
    // The key is copied, as the group is a local of build().
    connect(header, &TapArea::tapped, this, [this, key = g.key] { toggleGroup(key); });
    return header;
}

// One course of an open group: its standing (or, managing, its settings) and its menu.
QWidget* CoursesScreen::courseRow(const CoursesFacts& f, const CourseGroup& g, qsizetype i)
{
    const QString shownId = f.shown.id();
    const SkillNode listNode = g.courses[i];
    // Two views of one course: listNode carries the settings of the course list, node is the skill
    // tree's version and is what the course page gets.
    const SkillNode node = f.nodeOf(listNode.id);
    const SkillStatus status = f.company.status(f.shown, listNode.id, f.today);
    const CourseBlueprint b = CourseBlueprints::courseBlueprint(repo_, listNode.id);
    QStringList sub;
    if (f.manage) {
        sub << label(b.mode);
        if (b.minutes) sub << b.durationLabel();
        if (listNode.noExpiry) sub << QStringLiteral("never expires");
        if (!listNode.audience.isEmpty()) sub << QStringLiteral("for ") + PollAudience::describe(listNode.audience, repo_);
    } else {
        sub << label(status);
        // A holding shows its end date, or "no expiry" without one. Only when there is no holding
        // does the course's own flag speak, as "never expires".
        if (const std::optional<SkillHolding> h = f.company.holding(f.shown, listNode.id))
            sub << (h->expires ? QStringLiteral("until ") + formDate(*h->expires) : QStringLiteral("no expiry"));
        else if (listNode.noExpiry) sub << QStringLiteral("never expires");
    }
    auto* trailing = new QWidget;
    auto* tl = new QHBoxLayout(trailing);
    tl->setContentsMargins(0, 0, 0, 0);
    // The icon only tells that the shown person's access data has a link; tapping the row is what
    // opens the course.
    if (const std::optional<SkillAccess> a = SkillsOfPerson::access(f.shown, listNode.id); a && !a->link.trimmed().isEmpty()) {
        auto* link = new IconLabel(QStringLiteral("link"), 18);
        link->setObjectName(QStringLiteral("course-has-link"));
        link->setToolTip(QStringLiteral("Has a course link"));
        tl->addWidget(link);
    }
    // Of three courses the first can only move down and the last only up; a single one gets
    // neither entry.
    if (f.manage) tl->addWidget(courseMenuButton(listNode, i > 0, i < g.courses.size() - 1));
    // Managing, a tap opens the editor, otherwise the course page of the shown person. Two lambdas
    // have different types, so both are wrapped in std::function to give the conditional one
    // common type.
    std::function<void()> tap = f.manage ? std::function<void()>([this, id = listNode.id] { pushPage(this, new CourseEditorScreen(repo_, id)); })
                                         : std::function<void()>([this, shownId, node] { openCourse(this, repo_, shownId, node); });
    // The tree's name wins, and the list's name fills in when the tree's is empty.
    auto* row = new GearRow(node.name.isEmpty() ? listNode.name : node.name,
                            {.subtitle = sub.join(QStringLiteral(" · ")), .leading = new CourseRing(SkillColours::of(status)),
                             .trailing = trailing, .onTap = tap});
    row->setObjectName(QStringLiteral("course-") + listNode.id);
    return row;
}

// The manager's menu of a course; moving up or down only where there is room.
QWidget* CoursesScreen::courseMenuButton(const SkillNode& listNode, bool canMoveUp, bool canMoveDown)
{
    auto* more = new QToolButton;
    more->setObjectName(QStringLiteral("course-menu"));
    more->setIcon(materialIcon(QStringLiteral("more_vert")));
    more->setPopupMode(QToolButton::InstantPopup);
    // setMenu() does not take ownership, so the button is made the menu's parent and both go
    // together at a rebuild.
    auto* menu = new QMenu(more);
    // The value is the word act() compares with, so the two must match exactly; a word act() does
    // not know does nothing. Id and value are copied, since the menu is used after this method has
    // returned.
    const auto entry = [&](const QString& text, const QString& value) {
        QAction* a = menu->addAction(text);
        a->setData(value);
        connect(a, &QAction::triggered, this, [this, id = listNode.id, value] { act(id, value); });
        return a;
    };
    entry(QStringLiteral("Edit course..."), QStringLiteral("edit"));
    entry(QStringLiteral("Rename"), QStringLiteral("rename"));
    entry(listNode.audience.isEmpty() ? QStringLiteral("For groups...")
                                      : QStringLiteral("For: ") + PollAudience::describe(listNode.audience, repo_),
          QStringLiteral("groups"));
    // The tick shows the stored flag. Choosing the entry makes act() invert the flag in the list,
    // not read the tick.
    QAction* never = entry(QStringLiteral("Never expires"), QStringLiteral("noExpiry"));
    never->setCheckable(true);
    never->setChecked(listNode.noExpiry);
    if (canMoveUp) entry(QStringLiteral("Move up"), QStringLiteral("up"));
    if (canMoveDown) entry(QStringLiteral("Move down"), QStringLiteral("down"));
    entry(QStringLiteral("Remove"), QStringLiteral("remove"));
    more->setMenu(menu);
    return more;
}
