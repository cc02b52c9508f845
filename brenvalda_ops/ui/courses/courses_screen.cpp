#include "ui/courses/courses_screen.h"

#include "model/access.h"
#include "model/lookups.h"
#include "safety/poll.h"
#include "services/repo.h"
#include "ui/courses/course_editor.h"
#include "ui/courses/partner_course_card.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/list_parts.h"
#include "ui/widgets/skill_files.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/scope_marks.h"
#include "ui/widgets/skill_person_picker.h"
#include "ui/widgets/sync_badge.h"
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

struct CourseGroup {
    QString key;
    QString title;
    QString icon;
    bool partner = false;
    QList<SkillNode> courses;
};

} // namespace

CoursesScreen::CoursesScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("courses-screen"));
    page_ = new BuiltPage(repo, QStringLiteral("Courses"), [this](BuiltPage* p) { return build(p); });
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(page_);
}

void CoursesScreen::setManage(bool manage)
{
    manage_ = manage;
    page_->builder()->rebuild();
}

void CoursesScreen::choosePerson(const QString& id)
{
    shownId_ = id;
    page_->builder()->rebuild();
}

void CoursesScreen::toggleGroup(const QString& key)
{
    if (!open_.remove(key)) open_.insert(key);
    page_->builder()->scheduleRebuild();
}

void CoursesScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= 760;
    if (wide != wide_) {
        wide_ = wide;
        page_->builder()->scheduleRebuild();
    }
}

void CoursesScreen::save(const SkillTree& list)
{
    repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), {{QStringLiteral("courses"), Json(list.toJson())}});
}

QCoro::Task<> CoursesScreen::newCourse()
{
    QPointer<CoursesScreen> self(this);
    const std::optional<QString> name = co_await askSkillName(this, QStringLiteral("New course"), QString());
    if (!self || !name) co_return;
    const QString id = SkillTree::newCourseId();
    save(SkillLookups::courseList(repo_).add(id, *name, std::nullopt));
    if (self && isVisible()) pushPage(this, new CourseEditorScreen(repo_, id));
}

QCoro::Task<> CoursesScreen::act(QString courseId, QString action)
{
    QPointer<CoursesScreen> self(this);
    const SkillTree list = SkillLookups::courseList(repo_);
    const std::optional<SkillNode> node = list.node(courseId);
    if (!node) co_return;
    if (action == QLatin1String("edit")) {
        pushPage(this, new CourseEditorScreen(repo_, courseId));
    } else if (action == QLatin1String("rename")) {
        const std::optional<QString> name = co_await askSkillName(this, QStringLiteral("Rename"), node->name);
        if (self && name) save(SkillLookups::courseList(repo_).rename(courseId, *name));
    } else if (action == QLatin1String("groups")) {
        const std::optional<QStringList> keys = co_await pickSkillGroups(this, repo_, *node);
        if (self && keys) save(SkillLookups::courseList(repo_).setAudience(courseId, *keys));
    } else if (action == QLatin1String("noExpiry")) {
        save(list.setNoExpiry(courseId, !node->noExpiry));
    } else if (action == QLatin1String("up") || action == QLatin1String("down")) {
        const SkillTree moved = list.move(courseId, action == QLatin1String("up") ? -1 : 1);
        if (!(moved == list)) save(moved);
    } else if (action == QLatin1String("remove")) {
        if (co_await confirm(this, QStringLiteral("Remove ") + node->name + u'?', QStringLiteral("It leaves the Courses tab and everyone's skill tree."),
                             QStringLiteral("Remove")) &&
            self)
            save(SkillLookups::courseList(repo_).remove(courseId));
    }
}

QWidget* CoursesScreen::build(BuiltPage* page)
{
    QList<QWidget*> actions;
    if (!wide_) actions << new NarrowSyncBadge(this);
    page->setActions(actions);
    const SyncRecord* meRecord = repo_.me();
    if (!meRecord) {
        page->setFab(QString(), QString(), QString(), {});
        return new EmptyHint(QStringLiteral("person_off"), QStringLiteral("Profile not loaded yet - syncing..."));
    }
    const Person me(*meRecord);
    const bool canManage = PersonAccess::can(*meRecord, Access::managePeople);
    const bool manage = canManage && manage_;
    std::optional<Person> shown = Lookups::person(repo_, shownId_.value_or(me.id()));
    if (!shown || !SkillsOfPerson::canSeeSkillsOf(me, shown->id())) shown = me;
    const QString today = skillsToday(repo_);
    const SkillTree list = SkillLookups::courseList(repo_);
    const SkillTree company = SkillLookups::skillTree(repo_);
    const SkillTree personTree = company.forPerson(*shown, repo_);
    const bool holds = SkillsOfPerson::holdsSkills(*shown);
    QList<SkillNode> listed;
    if (holds)
        for (const SkillNode& c : list.children(std::nullopt))
            if (manage || personTree.node(c.id)) listed.append(c);
    QList<CourseTask> tasks;
    if (!manage) {
        for (const CourseTask& t : CourseTasksOfPerson::courseTasks(*shown))
            if (list.node(t.courseId)) tasks.append(t);
        std::stable_sort(tasks.begin(), tasks.end(), [](const CourseTask& a, const CourseTask& b) {
            if (a.done.has_value() != b.done.has_value()) return !a.done.has_value();
            if (a.due.has_value() != b.due.has_value()) return a.due.has_value();
            return a.due.value_or(QString()) < b.due.value_or(QString());
        });
    }
    if (manage) page->setFab(QStringLiteral("add"), QStringLiteral("New course"), QStringLiteral("course-new"), [this] { newCourse(); });
    else page->setFab(QString(), QString(), QString(), {});

    auto* root = new QWidget;
    auto* l = new QVBoxLayout(root);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    if (canManage) {
        auto* segments = new QWidget;
        auto* sl = new QHBoxLayout(segments);
        sl->setContentsMargins(12, 8, 12, 4);
        auto* mine = new QPushButton(materialIcon(QStringLiteral("person_outline")), QStringLiteral("My courses"));
        mine->setObjectName(QStringLiteral("courses-mine"));
        mine->setCheckable(true);
        mine->setChecked(!manage);
        auto* edit = new QPushButton(materialIcon(QStringLiteral("edit_note")), QStringLiteral("Manage courses"));
        edit->setObjectName(QStringLiteral("courses-manage"));
        edit->setCheckable(true);
        edit->setChecked(manage);
        connect(mine, &QPushButton::clicked, this, [this] { QMetaObject::invokeMethod(this, [this] { setManage(false); }, Qt::QueuedConnection); });
        connect(edit, &QPushButton::clicked, this, [this] { QMetaObject::invokeMethod(this, [this] { setManage(true); }, Qt::QueuedConnection); });
        sl->addWidget(mine);
        sl->addWidget(edit);
        sl->addStretch();
        l->addWidget(segments);
    }
    if (manage) {
        l->addWidget(new ScopeBanner(DataScope::editing, QStringLiteral("Course settings for everybody. Dates and people are set in the roster.")));
    } else {
        const bool isMe = shown->id() == me.id();
        l->addWidget(isMe ? new ScopeBanner(DataScope::mine, QStringLiteral("The courses you are assigned to and what you need for them"))
                          : new ScopeBanner(DataScope::company, shown->fullName() + QStringLiteral("'s courses - read only")));
        auto* bar = new QFrame;
        bar->setObjectName(QStringLiteral("courses-person-bar"));
        auto* bl = new QHBoxLayout(bar);
        bl->setContentsMargins(12, 6, 12, 6);
        if (canManage) {
            bl->addWidget(new SkillPersonPicker(repo_, *shown, [this](const QString& id) { choosePerson(id); }), 1);
        } else {
            bl->addWidget(new PersonAvatar(repo_, &shown->record(), 32));
            auto* name = new QLabel(shown->fullName());
            name->setStyleSheet(QStringLiteral("font-weight: 600;"));
            bl->addWidget(name, 1);
        }
        const int held = int(std::count_if(listed.begin(), listed.end(),
                                           [&](const SkillNode& c) { return isHeld(company.status(*shown, c.id, today)); }));
        auto* count = new QLabel(QString::number(held) + u'/' + QString::number(listed.size()) + QStringLiteral(" held"));
        count->setObjectName(QStringLiteral("courses-count"));
        count->setStyleSheet(QStringLiteral("font-weight: 600;"));
        bl->addWidget(count);
        l->addWidget(bar);
    }

    if (listed.isEmpty() && tasks.isEmpty()) {
        const QString text = !holds ? QStringLiteral("Operation centres hold no skills or courses.")
                             : manage ? QStringLiteral("No courses yet. Add one with \"New course\".")
                                      : QStringLiteral("No courses for you yet.");
        l->addWidget(new EmptyHint(QStringLiteral("school"), text), 1);
        return root;
    }
    auto* body = new PageBody(900, {12, 12, 12, 88});
    const QString shownId = shown->id();
    const auto nodeOf = [&](const QString& id) { return company.node(id).value_or(list.node(id).value_or(SkillNode{})); };

    if (!tasks.isEmpty()) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("courses-todo"));
        card->setFrameShape(QFrame::StyledPanel);
        auto* cl = new QVBoxLayout(card);
        auto* heading = new QLabel(QStringLiteral("To do"));
        heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
        cl->addWidget(heading);
        const bool isMe = shownId == me.id();
        for (const CourseTask& t : tasks) {
            const SkillNode listNode = list.node(t.courseId).value_or(SkillNode{});
            const CourseBlueprint b = CourseBlueprints::courseBlueprint(repo_, t.courseId);
            QStringList sub{label(b.mode)};
            if (!t.done && t.due) sub << QStringLiteral("due by ") + formDate(*t.due);
            if (t.done) sub << QStringLiteral("done ") + formDate(*t.done);
            QWidget* trailing = nullptr;
            if (isMe) {
                if (!b.partner.trimmed().isEmpty()) {
                    if (CourseTasksOfPerson::courseAuthorized(me, t.courseId)) {
                        auto* start = new QPushButton(t.done ? QStringLiteral("Open again") : QStringLiteral("Start course"));
                        start->setObjectName(QStringLiteral("open-") + t.courseId);
                        start->setProperty("filled", true);
                        connect(start, &QPushButton::clicked, this, [this, id = t.courseId, name = listNode.name] { openPartnerCourse(this, id, name); });
                        trailing = start;
                    } else {
                        auto* chip = new QLabel(QStringLiteral("Waiting for authorization"));
                        chip->setObjectName(QStringLiteral("todo-waiting"));
                        trailing = chip;
                    }
                } else if (!t.done) {
                    auto* done = new QPushButton(QStringLiteral("Mark done"));
                    done->setObjectName(QStringLiteral("done-") + t.courseId);
                    done->setProperty("filled", true);
                    connect(done, &QPushButton::clicked, this, [this, id = t.courseId, meId = me.id(), today] {
                        repo_.patch(Person::recordType, meId, {{CourseTask::doneKey(id), toJson(today)}});
                    });
                    trailing = done;
                }
            }
            const bool late = !t.done && t.due && *t.due < today;
            auto* icon = new IconLabel(t.done ? QStringLiteral("check_circle") : QStringLiteral("school"), 22,
                                       t.done ? ScreenColours::now().green : late ? ScreenColours::now().red : QColor());
            auto* row = new GearRow(listNode.name, {.subtitle = sub.join(QStringLiteral(" · ")), .leading = icon, .trailing = trailing,
                                                    .onTap = [this, shownId, n = nodeOf(t.courseId)] { openCourse(this, repo_, shownId, n); }});
            row->setObjectName(QStringLiteral("todo-") + t.courseId);
            cl->addWidget(row);
        }
        body->addWidget(card);
        body->addSpacing(12);
    }

    QList<CourseGroup> groups;
    CourseGroup own{QStringLiteral("brenvalda"), QStringLiteral("Brenvalda courses"), QStringLiteral("school"), false, {}};
    for (const SkillNode& c : listed) {
        const QString partner = CourseBlueprints::courseBlueprint(repo_, c.id).partner.trimmed();
        if (partner.isEmpty()) {
            own.courses.append(c);
            continue;
        }
        auto it = std::find_if(groups.begin(), groups.end(), [&](const CourseGroup& g) { return g.key == QStringLiteral("partner-") + partner; });
        if (it == groups.end()) {
            groups.append({QStringLiteral("partner-") + partner, QStringLiteral("Courses from ") + partner, QStringLiteral("handshake"), true, {}});
            it = groups.end() - 1;
        }
        it->courses.append(c);
    }
    if (!own.courses.isEmpty()) groups.append(own);

    for (const CourseGroup& g : groups) {
        int counted = 0, done = 0;
        for (const SkillNode& c : g.courses) {
            if (g.partner && !CourseTasksOfPerson::courseAuthorized(*shown, c.id)) continue;
            ++counted;
            const std::optional<SkillHolding> h = SkillsOfPerson::skill(*shown, c.id);
            if (h && isHeld(h->status(today))) ++done;
        }
        QString summary;
        if (manage) summary = ::counted(g.courses.size(), QStringLiteral("course"));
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
        if (g.partner) title->setObjectName(QStringLiteral("partner-branch-") + g.key.mid(8));
        texts->addWidget(title);
        texts->addWidget(coursesMuted(summary, QStringLiteral("group-summary")));
        if (!manage && counted > 0) {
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
        connect(header, &TapArea::tapped, this, [this, key = g.key] { toggleGroup(key); });
        body->addWidget(header);
        if (!isOpen) continue;
        auto* card = new QFrame;
        card->setFrameShape(QFrame::StyledPanel);
        auto* cl = new QVBoxLayout(card);
        for (qsizetype i = 0; i < g.courses.size(); ++i) {
            const SkillNode listNode = g.courses[i];
            const SkillNode node = nodeOf(listNode.id);
            const SkillStatus status = company.status(*shown, listNode.id, today);
            const CourseBlueprint b = CourseBlueprints::courseBlueprint(repo_, listNode.id);
            QStringList sub;
            if (manage) {
                sub << label(b.mode);
                if (b.minutes) sub << b.durationLabel();
                if (listNode.noExpiry) sub << QStringLiteral("never expires");
                if (!listNode.audience.isEmpty()) sub << QStringLiteral("for ") + PollAudience::describe(listNode.audience, repo_);
            } else {
                sub << label(status);
                if (const std::optional<SkillHolding> h = company.holding(*shown, listNode.id))
                    sub << (h->expires ? QStringLiteral("until ") + formDate(*h->expires) : QStringLiteral("no expiry"));
                else if (listNode.noExpiry) sub << QStringLiteral("never expires");
            }
            auto* trailing = new QWidget;
            auto* tl = new QHBoxLayout(trailing);
            tl->setContentsMargins(0, 0, 0, 0);
            if (const std::optional<SkillAccess> a = SkillsOfPerson::access(*shown, listNode.id); a && !a->link.trimmed().isEmpty()) {
                auto* link = new IconLabel(QStringLiteral("link"), 18);
                link->setObjectName(QStringLiteral("course-has-link"));
                link->setToolTip(QStringLiteral("Has a course link"));
                tl->addWidget(link);
            }
            if (manage) {
                auto* more = new QToolButton;
                more->setObjectName(QStringLiteral("course-menu"));
                more->setIcon(materialIcon(QStringLiteral("more_vert")));
                more->setPopupMode(QToolButton::InstantPopup);
                auto* menu = new QMenu(more);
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
                QAction* never = entry(QStringLiteral("Never expires"), QStringLiteral("noExpiry"));
                never->setCheckable(true);
                never->setChecked(listNode.noExpiry);
                if (i > 0) entry(QStringLiteral("Move up"), QStringLiteral("up"));
                if (i < g.courses.size() - 1) entry(QStringLiteral("Move down"), QStringLiteral("down"));
                entry(QStringLiteral("Remove"), QStringLiteral("remove"));
                more->setMenu(menu);
                tl->addWidget(more);
            }
            std::function<void()> tap = manage ? std::function<void()>([this, id = listNode.id] { pushPage(this, new CourseEditorScreen(repo_, id)); })
                                               : std::function<void()>([this, shownId, node] { openCourse(this, repo_, shownId, node); });
            auto* row = new GearRow(node.name.isEmpty() ? listNode.name : node.name,
                                    {.subtitle = sub.join(QStringLiteral(" · ")), .leading = new CourseRing(SkillColours::of(status)),
                                     .trailing = trailing, .onTap = tap});
            row->setObjectName(QStringLiteral("course-") + listNode.id);
            cl->addWidget(row);
        }
        body->addSpacing(4);
        body->addWidget(card);
    }
    l->addWidget(body, 1);
    return root;
}
