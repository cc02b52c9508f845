/*
 * Shows one person's skill tree under a header of counts, on a page whose content is made anew by
 * each run of build. The screen keeps the state that outlasts a build: the chosen id, the shown
 * id, the width class and the tree widget, which moves from one body to the next. Picking a person
 * or crossing the width limit changes that state and asks the page's builder for another build,
 * which reads the rest from the repo. Whose skills may be seen is decided inside build.
 */
#include "ui/skills/skills_screen.h"

#include "model/lookups.h"
#include "model/settings.h"
#include "services/repo.h"
#include "ui/widgets/built_page.h"
#include "ui/skills/course_sheet.h"
#include "ui/shared/people/skill_files.h"
#include "ui/skills/skill_list_editor.h"
#include "ui/skills/skill_tree_view.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/shared/people/skill_person_picker.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/narrow_sync_badge.h"
#include "ui/widgets/standard_keys.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The legend dot: a 12 by 12 circle drawn as a 3-pixel ring.
class SkillLegendDot : public QWidget {
public:
    explicit SkillLegendDot(QColor colour) : colour_(std::move(colour)) { setFixedSize(12, 12); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour_, 3));
        // The pen is centred on the outline, so the 9-wide circle at 1.5 has a stroke reaching
        // from 0 to 12 and fills the widget without being clipped.
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    }

private:
    QColor colour_;
};

QWidget* skillsLegend()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("skills-legend"));
    card->setFrameShape(QFrame::StyledPanel);
    card->setAutoFillBackground(true);
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(10, 8, 10, 8);
    // The percentages are plain text: changing when a status applies does not change them, so both
    // have to be kept in step.
    const std::pair<SkillStatus, const char*> lines[] = {{SkillStatus::valid, "Valid"},
                                                         {SkillStatus::expiring, "30% or less left"},
                                                         {SkillStatus::critical, "20% or less left"},
                                                         {SkillStatus::expired, "Expired (dashed ring)"},
                                                         {SkillStatus::none, "Not held"}};
    for (const auto& [status, text] : lines) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new SkillLegendDot(SkillColours::of(status)));
        auto* t = new QLabel(QString::fromUtf8(text));
        t->setStyleSheet(QStringLiteral("font-size: 12px;"));
        row->addWidget(t);
        l->addLayout(row);
    }
    card->adjustSize();
    return card;
}

QWidget* skillsPersonLine(Repo& repo, const Person& person)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new PersonAvatar(repo, &person.record(), 32));
    l->addSpacing(8);
    auto* name = new QLabel(person.fullName());
    name->setObjectName(QStringLiteral("skills-person-name"));
    name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    l->addWidget(name, 1);
    return w;
}

// The body with the legend floating over its lower left corner.
class SkillsBody : public QWidget {
public:
    SkillsBody(QWidget* content, QWidget* legend) : legend_(legend)
    {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(content);
        // The legend becomes a plain child outside the layout, which lets it overlap the content;
        // raised, it is painted on top.
        legend_->setParent(this);
        legend_->raise();
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        legend_->adjustSize();
        // Measured from the bottom edge: a body 600 high with a legend 130 high puts it at y = 600
        // - 130 - 12 = 458. The size is refreshed first because the position depends on it.
        legend_->move(12, height() - legend_->height() - 12);
        legend_->raise();
    }

private:
    QWidget* legend_;
};

} // namespace

SkillsScreen::SkillsScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("skills-screen"));
    page_ = new BuiltPage(repo, QStringLiteral("Skills"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}

void SkillsScreen::choosePerson(const QString& id)
{
    chosen_ = id;
    page_->builder()->rebuild();
}

void SkillsScreen::recenter()
{
    // The pointer is empty before the first tree is built and after the tree has been destroyed.
    if (tree_) tree_->recenter();
}

void SkillsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= 760;
    // Only crossing 760 matters, since this flag is all that setPageActions reads of the width:
    // 800 to 759 asks for a build, 759 to 700 does not. The flag starts as true, so a first size
    // below 760 asks for one as well.
    if (wide != wide_) {
        wide_ = wide;
        page_->builder()->scheduleRebuild();
    }
}

// Centre the tree, edit the skill list for people managers, and the sync badge on narrow screens.
void SkillsScreen::setPageActions(BuiltPage* page, bool editsList)
{
    QList<QWidget*> actions;
    auto* centre = new QToolButton;
    centre->setObjectName(QStringLiteral("skills-recenter"));
    centre->setIcon(materialIcon(QStringLiteral("center_focus_strong")));
    centre->setToolTip(QStringLiteral("Centre the tree"));
    connect(centre, &QToolButton::clicked, this, [this] { recenter(); });
    actions << centre;
    if (editsList) {
        auto* edit = new QToolButton;
        edit->setObjectName(QStringLiteral("skills-edit-list"));
        edit->setIcon(materialIcon(QStringLiteral("account_tree")));
        edit->setToolTip(QStringLiteral("Edit the skill list"));
        connect(edit, &QToolButton::clicked, this, [this] { pushPage(this, new SkillListEditor(repo_)); });
        actions << edit;
    }
    if (!wide_) actions << new NarrowSyncBadge(this);
    page->setActions(actions);
}

QWidget* SkillsScreen::build(BuiltPage* page)
{
    const SyncRecord* meRecord = repo_.me();
    if (!meRecord) {
        // Without the user's own record no rights can be judged, so buttons from an earlier build
        // go too.
        page->setActions({});
        if (tree_) tree_->hide();
        return new EmptyHint(QStringLiteral("person_off"), QStringLiteral("Profile not loaded yet - syncing..."));
    }
    const Person me(*meRecord);
    const bool seesEveryone = SkillsOfPerson::canSeeEveryonesSkills(me);
    std::optional<Person> shown = Lookups::person(repo_, chosen_.value_or(me.id()));
    // A person who cannot be found or may not be seen is replaced by the user. chosen_ is left as
    // it is, so the choice takes effect in a later build once it is allowed.
    if (!shown || !SkillsOfPerson::canSeeSkillsOf(me, shown->id())) shown = me;
    const SkillTree personTree = SkillLookups::skillTree(repo_).forPerson(*shown, repo_);
    const QString today = skillsToday(repo_);
    const QList<SkillNode> courses = personTree.courses();
    // A course without a holding counts as none. With 8 courses, 5 of them held and among those
    // one expiring and one critical, the header reads "5/8 held · 2 expiring".
    int held = 0, expiring = 0;
    for (const SkillNode& c : courses) {
        const std::optional<SkillHolding> h = personTree.holding(*shown, c.id);
        const SkillStatus s = h ? h->status(today) : SkillStatus::none;
        if (!isHeld(s)) continue;
        ++held;
        if (s == SkillStatus::expiring || s == SkillStatus::critical) ++expiring;
    }

    // The skill list is a company setting.
    setPageActions(page, GlobalSettings::canChangeOfficeKeys(me));

    auto* root = new QWidget;
    auto* l = new QVBoxLayout(root);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("skills-header"));
    header->setAutoFillBackground(true);
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(12, 6, 12, 6);
    const QString shownId = shown->id();
    shownId_ = shownId;
    if (seesEveryone) hl->addWidget(new SkillPersonPicker(repo_, *shown, [this](const QString& id) { choosePerson(id); }), 1);
    else hl->addWidget(skillsPersonLine(repo_, *shown), 1);
    hl->addSpacing(8);
    QString count = QString::number(held) + u'/' + QString::number(courses.size()) + QStringLiteral(" held");
    if (expiring > 0) count += QStringLiteral(" · ") + QString::number(expiring) + QStringLiteral(" expiring");
    auto* counts = new QLabel(count);
    counts->setObjectName(QStringLiteral("skills-count"));
    counts->setStyleSheet(expiring > 0 ? QStringLiteral("font-weight: 600; color: %1;").arg(SkillColours::expiring().name())
                                       : QStringLiteral("font-weight: 600;"));
    hl->addWidget(counts);
    l->addWidget(header);

    QWidget* content;
    // Tested before the empty tree, so such a person gets this hint even when the company has
    // skills.
    if (!SkillsOfPerson::holdsSkills(*shown)) {
        if (tree_) tree_->hide();
        content = new EmptyHint(QStringLiteral("headset_mic"), QStringLiteral("Operation centres hold no skills or courses."));
    } else if (!personTree.isEmpty()) {
        // setData takes no handler, so a reused tree keeps the one from its first build. It
        // therefore reads shownId_ at the time of the tap; a captured shownId would open courses
        // for the person first shown.
        const auto open = [this](const SkillNode& node) { showCourse(this, repo_, shownId_, node); };
        if (!tree_) {
            tree_ = new SkillTreeView(repo_, personTree, shownId, today, open);
        } else {
            // Taken out of the old body first, so that it is not destroyed together with it; the
            // new SkillsBody adopts it below. Reusing the widget is what keeps the opened branches
            // and the camera.
            tree_->setParent(nullptr);
            tree_->setData(personTree, shownId, today);
        }
        // An earlier build may have hidden the tree explicitly, and that state survives a change
        // of parent.
        tree_->show();
        content = tree_;
    } else {
        if (tree_) tree_->hide();
        content = new EmptyHint(QStringLiteral("account_tree"), QStringLiteral("No skills yet. The company adds them with \"Edit the skill list\"."));
    }
    l->addWidget(new SkillsBody(content, skillsLegend()), 1);
    return root;
}
