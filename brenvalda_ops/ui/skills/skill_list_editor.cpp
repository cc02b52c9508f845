/*
 * Shows the skill tree as an indented list and lets its points be changed. The page gets its
 * content from build, which reads the stored tree and walks it from the top; each row's menu hands
 * a point id and an action word to act. act and add read the tree again, ask for input where the
 * action needs it, derive a changed tree and pass it to save. The widget keeps no copy of the
 * tree, so the repo is the one source between actions.
 */
#include "ui/skills/skill_list_editor.h"

#include "safety/poll.h"
#include "services/repo.h"
#include "ui/widgets/built_page.h"
#include "ui/shared/people/skill_files.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QString skillRowSubtitle(const SkillNode& node, bool course, const SkillTree& tree, const Repo& repo)
{
    QStringList parts;
    if (!course) parts << QString::number(tree.coursesUnder(node.id).size()) + QStringLiteral(" courses");
    if (course && node.noExpiry) parts << QStringLiteral("Never expires");
    if (!node.audience.isEmpty()) parts << QStringLiteral("For ") + PollAudience::describe(node.audience, repo);
    return parts.join(QStringLiteral(" · "));
}

SkillListEditor::SkillListEditor(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("skill-list-editor"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new BuiltPage(repo, QStringLiteral("Skill list"), [this](BuiltPage* p) { return build(p); }));
}

void SkillListEditor::save(const SkillTree& tree)
{
    repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), {{QStringLiteral("skillTree"), Json(tree.toJson())}});
}

QCoro::Task<> SkillListEditor::add(std::optional<QString> parentId)
{
    // The widget can be destroyed while the name dialog is open, so self is tested after the
    // await, before save touches repo_. An empty optional means no name was given and nothing is
    // written.
    QPointer<SkillListEditor> self(this);
    const SkillTree tree = SkillLookups::skillTree(repo_);
    QString title = QStringLiteral("New branch");
    if (parentId)
        if (const std::optional<SkillNode> p = tree.node(*parentId)) title = QStringLiteral("New point under ") + p->name;
    const std::optional<QString> name = co_await askSkillName(this, title, QString());
    if (!self || !name) co_return;
    save(tree.add(SkillTree::newSkillId(), *name, parentId));
}

QCoro::Task<> SkillListEditor::act(QString nodeId, QString action)
{
    QPointer<SkillListEditor> self(this);
    const SkillTree tree = SkillLookups::skillTree(repo_);
    const std::optional<SkillNode> node = tree.node(nodeId);
    // An id that has gone from the tree since the menu was built, or a generated point, ends here,
    // so neither is acted on even if the call does not come from a menu.
    if (!node || node->generated) co_return;
    if (action == QLatin1String("add")) {
        co_await add(nodeId);
    } else if (action == QLatin1String("groups")) {
        const std::optional<QStringList> keys = co_await pickSkillGroups(this, repo_, *node);
        if (self && keys) save(tree.setAudience(nodeId, *keys));
    } else if (action == QLatin1String("noExpiry")) {
        // Flips the stored value, not the check mark of the menu entry.
        save(tree.setNoExpiry(nodeId, !node->noExpiry));
    } else if (action == QLatin1String("rename")) {
        const std::optional<QString> name = co_await askSkillName(this, QStringLiteral("Rename"), node->name);
        if (self && name) save(tree.rename(nodeId, *name));
    } else if (action == QLatin1String("up") || action == QLatin1String("down")) {
        const SkillTree moved = tree.move(nodeId, action == QLatin1String("up") ? -1 : 1);
        // If the move changed nothing, the two trees compare equal and no write is sent.
        if (!(moved == tree)) save(moved);
    } else if (action == QLatin1String("remove")) {
        const bool course = tree.isCourse(nodeId);
        const QString message = course ? QStringLiteral("It disappears from everyone's skill tree.")
                                       : QStringLiteral("It disappears with everything under it (") + QString::number(tree.coursesUnder(nodeId).size()) +
                                             QStringLiteral(" courses) from everyone's skill tree.");
        // co_await binds tighter than &&, so self is read after the dialog has closed and not
        // before.
        if (co_await confirm(this, QStringLiteral("Remove ") + node->name + u'?', message, QStringLiteral("Remove")) && self)
            save(tree.remove(nodeId));
    }
}

QWidget* SkillListEditor::build(BuiltPage* page)
{
    page->setFab(QStringLiteral("add"), QStringLiteral("New branch"), QStringLiteral("skill-new-branch"), [this] { add(std::nullopt); });
    const SkillTree tree = SkillLookups::skillTree(repo_);
    auto* body = new PageBody(900, {12, 12, 12, 88});
    auto* help = new QLabel(QStringLiteral("Points with something under them are branches; the others are courses people hold, with a date taken and an "
                                           "expiry date. Removing a point takes it out of everyone's skill tree."));
    help->setWordWrap(true);
    help->setProperty("muted", true);
    body->addWidget(help);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("skill-list"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* rows = new QVBoxLayout(card);
    rows->setSpacing(0);
    QSet<QString> walked;
    // Depth first: a row is added and then the rows beneath it, so the list reads in tree order.
    // It is a std::function because it has to call itself; it captures locals by reference and is
    // used just within this call.
    std::function<void(const std::optional<QString>&, int)> walk = [&](const std::optional<QString>& parent, int depth) {
        const QList<SkillNode> kids = tree.children(parent);
        for (qsizetype i = 0; i < kids.size(); ++i) {
            const SkillNode& n = kids[i];
            // A point met before is skipped, so a loop of parents or a repeated id cannot keep the
            // walk going or give two rows the same object name.
            if (walked.contains(n.id)) continue;
            walked.insert(n.id);
            const bool course = tree.isCourse(n.id);
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("edit-") + n.id);
            auto* rl = new QHBoxLayout(row);
            // Each level moves the row 20 to the right: 8 at the top, 28 below it, 48 below that.
            rl->setContentsMargins(8 + 20 * depth, 4, 8, 4);
            rl->addWidget(new IconLabel(course ? QStringLiteral("workspace_premium") : QStringLiteral("account_tree"), 20));
            auto* texts = new QVBoxLayout;
            auto* title = new QLabel(n.name);
            title->setObjectName(QStringLiteral("edit-title"));
            title->setStyleSheet(course ? QStringLiteral("font-weight: 500;") : QStringLiteral("font-weight: 700;"));
            texts->addWidget(title);
            const QString sub = skillRowSubtitle(n, course, tree, repo_);
            if (!sub.isEmpty()) {
                auto* s = new QLabel(sub);
                s->setObjectName(QStringLiteral("edit-subtitle"));
                s->setProperty("muted", true);
                texts->addWidget(s);
            }
            rl->addLayout(texts, 1);
            if (n.generated) {
                auto* lock = new IconLabel(QStringLiteral("lock"), 18);
                lock->setObjectName(QStringLiteral("edit-lock"));
                lock->setToolTip(QStringLiteral("Comes from the Base or Courses tab"));
                rl->addWidget(lock);
            } else {
                // Up and down are offered by place among the siblings: with three, the first gets
                // just down, the middle one both and the last just up. A lone child gets neither.
                rl->addWidget(nodeMenu(n, course, i > 0, i < kids.size() - 1));
            }
            rows->addWidget(row);
            walk(n.id, depth + 1);
        }
    };
    walk(std::nullopt, 0);
    body->addWidget(card);
    return body;
}

// The menu of one point: add under it, groups, never expires, rename, move and remove.
QWidget* SkillListEditor::nodeMenu(const SkillNode& n, bool course, bool canMoveUp, bool canMoveDown)
{
    auto* more = new QToolButton;
    more->setObjectName(QStringLiteral("edit-menu"));
    more->setIcon(materialIcon(QStringLiteral("more_vert")));
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    const auto entry = [&](const QString& text, const QString& value) {
        QAction* a = menu->addAction(text);
        a->setData(value);
        // id and value are captured by copy, because n and the arguments of entry may be gone by
        // the time the entry is chosen. With this as context, the connection ends with the editor.
        connect(a, &QAction::triggered, this, [this, id = n.id, value] { act(id, value); });
        return a;
    };
    entry(QStringLiteral("Add a point under it"), QStringLiteral("add"));
    entry(n.audience.isEmpty() ? QStringLiteral("For groups...") : QStringLiteral("For: ") + PollAudience::describe(n.audience, repo_),
          QStringLiteral("groups"));
    if (course) {
        // The check mark shows the value from when the page was built; choosing the entry goes
        // through act, which flips what is stored at that moment.
        QAction* never = entry(QStringLiteral("Never expires"), QStringLiteral("noExpiry"));
        never->setCheckable(true);
        never->setChecked(n.noExpiry);
    }
    entry(QStringLiteral("Rename"), QStringLiteral("rename"));
    if (canMoveUp) entry(QStringLiteral("Move up"), QStringLiteral("up"));
    if (canMoveDown) entry(QStringLiteral("Move down"), QStringLiteral("down"));
    entry(QStringLiteral("Remove"), QStringLiteral("remove"));
    more->setMenu(menu);
    return more;
}
