/*
 * Lets the user choose whose skills a page shows. A click on the picker opens a searchable list of
 * the people who hold skills, each row with a summary line, and the chosen id goes to the callback
 * given at construction. The choice runs as a coroutine, so the picker may be gone by the time the
 * dialog closes. Summaries are worked out once per opening, and typing only filters them.
 */
#include "ui/shared/people/skill_person_picker.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "skills/skills.h"
#include "ui/shared/people/skill_files.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/standard_keys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// Someone with three valid courses, one critical and two expired gets "4 held · 1 expiring · 2
// expired": a course about to expire counts as held too. Zero counts are left out, except for
// held.
QString skillPersonSummary(const Repo& repo, const Person& person, const QString& today)
{
    const SkillTree tree = SkillLookups::skillTree(repo);
    int held = 0, expiring = 0, expired = 0;
    for (const SkillNode& c : tree.courses()) {
        const std::optional<SkillHolding> h = tree.holding(person, c.id);
        // A course the person never took gets the state none and adds to no count.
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

// The avatar and name are set once here; choosing someone else reports the id through onChange and
// leaves this label as it is.
SkillPersonPicker::SkillPersonPicker(Repo& repo, const Person& person, std::function<void(const QString&)> onChange, QWidget* parent)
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
    // The picker can be destroyed while the dialog is open, so it is checked before any member is
    // touched.
    QPointer<SkillPersonPicker> self(this);
    const std::optional<QString> id = co_await pickSkillPerson(this, repo_);
    if (!self || !id) co_return;
    if (onChange_) onChange_(*id);
}

QCoro::Task<std::optional<QString>> pickSkillPerson(QWidget* context, Repo& repo)
{
    auto* dialog = new AskDialog(context, QStringLiteral("Whose skills?"), QStringLiteral("Cancel"));
    dialog->setObjectName(QStringLiteral("skills-people"));
    dialog->actionButton()->hide();
    auto* body = new QWidget;
    // The fixed size keeps the dialog steady while the search shortens the list.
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
    const QString today = skillsToday(repo);
    QList<std::pair<Person, QString>> people;
    for (const Person& p : Lookups::people(repo))
        if (SkillsOfPerson::holdsSkills(p)) people.append({p, skillPersonSummary(repo, p, today)});
    // The lambda holds its own copy of the people, so it does not depend on the local list. An
    // empty search matches everyone; "an" finds both Anna and Dana.
    const auto fill = [list, people](const QString& text) {
        list->clear();
        const QString needle = text.toLower();
        for (const auto& [p, summary] : people) {
            if (!p.fullName().toLower().contains(needle)) continue;
            auto* item = new QListWidgetItem(p.fullName() + u'\n' + summary);
            // The id travels with the row because two people can share a name.
            item->setData(Qt::UserRole, p.id());
            list->addItem(item);
        }
    };
    fill(QString());
    QObject::connect(search, &QLineEdit::textChanged, dialog, fill);
    // The click handler writes here by reference, which works because the coroutine's frame keeps
    // the variable across the co_await below.
    QString chosen;
    QObject::connect(list, &QListWidget::itemClicked, dialog, [dialog, &chosen](QListWidgetItem* item) {
        chosen = item->data(Qt::UserRole).toString();
        dialog->accept();
    });
    search->setFocus();
    // An accept that came without a click on a row leaves the id empty and counts as a cancel.
    if (!co_await runSkillDialog(dialog) || chosen.isEmpty()) co_return std::nullopt;
    co_return chosen;
}
