#include "ui/skills/skills_screen.h"

#include "model/access.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/list_parts.h"
#include "ui/skills/course_sheet.h"
#include "ui/widgets/skill_files.h"
#include "ui/skills/skill_list_editor.h"
#include "ui/skills/skill_tree_view.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/sync_badge.h"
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

QWidget* skillsPersonLine(Repo* repo, const Person& person)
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
        legend_->setParent(this);
        legend_->raise();
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        legend_->adjustSize();
        legend_->move(12, height() - legend_->height() - 12);
        legend_->raise();
    }

private:
    QWidget* legend_;
};

} // namespace

QString skillPersonSummary(const Repo& repo, const Person& person, const QString& today)
{
    const SkillTree tree = SkillLookups::skillTree(repo);
    int held = 0, expiring = 0, expired = 0;
    for (const SkillNode& c : tree.courses()) {
        const std::optional<SkillHolding> h = tree.holding(person, c.id);
        const SkillStatus s = h ? h->status(today) : SkillStatus::none;
        if (isHeld(s)) ++held;
        if (s == SkillStatus::expiring || s == SkillStatus::critical) ++expiring;
        if (s == SkillStatus::expired) ++expired;
    }
    QString out = QString::number(held) + QStringLiteral(" held");
    if (expiring > 0) out += QStringLiteral(" · ") + QString::number(expiring) + QStringLiteral(" expiring");
    if (expired > 0) out += QStringLiteral(" · ") + QString::number(expired) + QStringLiteral(" expired");
    return out;
}

SkillPersonPicker::SkillPersonPicker(Repo* repo, const Person& person, std::function<void(const QString&)> onChange, QWidget* parent)
    : QWidget(parent), repo_(repo), onChange_(std::move(onChange))
{
    setObjectName(QStringLiteral("skills-person"));
    setCursor(Qt::PointingHandCursor);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(8, 4, 8, 4);
    l->addWidget(new PersonAvatar(repo, &person.record(), 32));
    l->addSpacing(8);
    auto* name = new QLabel(person.fullName());
    name->setObjectName(QStringLiteral("skills-person-name"));
    name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    l->addWidget(name);
    l->addWidget(new IconLabel(QStringLiteral("arrow_drop_down"), 20));
    l->addStretch();
}

void SkillPersonPicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) choose();
}

QCoro::Task<> SkillPersonPicker::choose()
{
    QPointer<SkillPersonPicker> self(this);
    const std::optional<QString> id = co_await pickSkillPerson(this, repo_);
    if (!self || !id) co_return;
    if (onChange_) onChange_(*id);
}

QCoro::Task<std::optional<QString>> pickSkillPerson(QWidget* context, Repo* repo)
{
    auto* dialog = new AskDialog(context, QStringLiteral("Whose skills?"), QStringLiteral("Cancel"));
    dialog->setObjectName(QStringLiteral("skills-people"));
    dialog->actionButton()->hide();
    auto* body = new QWidget;
    body->setFixedSize(420, 460);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("skills-people-search"));
    search->setPlaceholderText(QStringLiteral("Search"));
    markSearchField(search);
    search->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("skills-people-list"));
    l->addWidget(search);
    l->addSpacing(8);
    l->addWidget(list, 1);
    dialog->setBody(body);
    const QString today = skillsToday(*repo);
    QList<std::pair<Person, QString>> people;
    for (const Person& p : Lookups::people(*repo))
        if (SkillsOfPerson::holdsSkills(p)) people.append({p, skillPersonSummary(*repo, p, today)});
    const auto fill = [list, people](const QString& text) {
        list->clear();
        const QString needle = text.toLower();
        for (const auto& [p, summary] : people) {
            if (!p.fullName().toLower().contains(needle)) continue;
            auto* item = new QListWidgetItem(p.fullName() + u'\n' + summary);
            item->setData(Qt::UserRole, p.id());
            list->addItem(item);
        }
    };
    fill(QString());
    QObject::connect(search, &QLineEdit::textChanged, dialog, fill);
    QString chosen;
    QObject::connect(list, &QListWidget::itemClicked, dialog, [dialog, &chosen](QListWidgetItem* item) {
        chosen = item->data(Qt::UserRole).toString();
        dialog->accept();
    });
    search->setFocus();
    if (!co_await runSkillDialog(dialog) || chosen.isEmpty()) co_return std::nullopt;
    co_return chosen;
}

SkillsScreen::SkillsScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(&repo)
{
    setObjectName(QStringLiteral("skills-screen"));
    page_ = new BuiltPage(&repo, QStringLiteral("Skills"), [this](BuiltPage* p) { return build(p); });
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
    if (tree_) tree_->recenter();
}

void SkillsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= 760;
    if (wide != wide_) {
        wide_ = wide;
        page_->builder()->scheduleRebuild();
    }
}

QWidget* SkillsScreen::build(BuiltPage* page)
{
    const SyncRecord* meRecord = repo_->me();
    if (!meRecord) {
        page->setActions({});
        if (tree_) tree_->hide();
        return new EmptyHint(QStringLiteral("person_off"), QStringLiteral("Profile not loaded yet - syncing..."));
    }
    const Person me(*meRecord);
    const bool canManage = PersonAccess::can(*meRecord, Access::managePeople);
    std::optional<Person> shown = Lookups::person(*repo_, chosen_.value_or(me.id()));
    if (!shown || !SkillsOfPerson::canSeeSkillsOf(me, shown->id())) shown = me;
    const SkillTree personTree = SkillLookups::skillTree(*repo_).forPerson(*shown, *repo_);
    const QString today = skillsToday(*repo_);
    const QList<SkillNode> courses = personTree.courses();
    int held = 0, expiring = 0;
    for (const SkillNode& c : courses) {
        const std::optional<SkillHolding> h = personTree.holding(*shown, c.id);
        const SkillStatus s = h ? h->status(today) : SkillStatus::none;
        if (!isHeld(s)) continue;
        ++held;
        if (s == SkillStatus::expiring || s == SkillStatus::critical) ++expiring;
    }

    QList<QWidget*> actions;
    auto* centre = new QToolButton;
    centre->setObjectName(QStringLiteral("skills-recenter"));
    centre->setIcon(materialIcon(QStringLiteral("center_focus_strong")));
    centre->setToolTip(QStringLiteral("Centre the tree"));
    connect(centre, &QToolButton::clicked, this, [this] { recenter(); });
    actions << centre;
    if (canManage) {
        auto* edit = new QToolButton;
        edit->setObjectName(QStringLiteral("skills-edit-list"));
        edit->setIcon(materialIcon(QStringLiteral("account_tree")));
        edit->setToolTip(QStringLiteral("Edit the skill list"));
        connect(edit, &QToolButton::clicked, this, [this] { pushPage(this, new SkillListEditor(repo_)); });
        actions << edit;
    }
    if (!wide_) actions << new NarrowSyncBadge(this);
    page->setActions(actions);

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
    if (canManage) hl->addWidget(new SkillPersonPicker(repo_, *shown, [this](const QString& id) { choosePerson(id); }), 1);
    else hl->addWidget(skillsPersonLine(repo_, *shown), 1);
    hl->addSpacing(8);
    QString count = QString::number(held) + u'/' + QString::number(courses.size()) + QStringLiteral(" held");
    if (expiring > 0) count += QStringLiteral(" · ") + QString::number(expiring) + QStringLiteral(" expiring");
    auto* counts = new QLabel(count);
    counts->setObjectName(QStringLiteral("skills-count"));
    counts->setStyleSheet(expiring > 0 ? QStringLiteral("font-weight: 600; color: %1;").arg(SkillColours::expiring.name())
                                       : QStringLiteral("font-weight: 600;"));
    hl->addWidget(counts);
    l->addWidget(header);

    QWidget* content;
    if (!SkillsOfPerson::holdsSkills(*shown)) {
        if (tree_) tree_->hide();
        content = new EmptyHint(QStringLiteral("headset_mic"), QStringLiteral("Operation centres hold no skills or courses."));
    } else if (!personTree.isEmpty()) {
        const auto open = [this](const SkillNode& node) { showCourse(this, repo_, shownId_, node); };
        if (!tree_) {
            tree_ = new SkillTreeView(repo_, personTree, shownId, today, open);
        } else {
            tree_->setParent(nullptr);
            tree_->setData(personTree, shownId, today);
        }
        tree_->show();
        content = tree_;
    } else {
        if (tree_) tree_->hide();
        content = new EmptyHint(QStringLiteral("account_tree"), QStringLiteral("No skills yet. The company adds them with \"Edit the skill list\"."));
    }
    l->addWidget(new SkillsBody(content, skillsLegend()), 1);
    return root;
}
