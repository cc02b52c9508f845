/*
 * Lets a user choose skills and reports the choice to the owner of the button. A click on
 * SkillsFilterButton starts pickSkills, which shows the courses as chips under the headings made
 * by skillGroups and waits for the dialog to close. The answer is either nothing, when the dialog
 * was cancelled, or a set, which may be empty, and only a set reaches the callback. skillsHeld and
 * skillsNote count and word how many of the selected skills a person has.
 */
#include "ui/people/people_skills.h"

#include "model/person.h"
#include "model/record_lookup.h"
#include "skills/skills.h"
#include "ui/widgets/dialog_closed.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "util/owned_coroutine.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace PeopleSkills {

// A skill that is expiring or critical on the given day still counts as held. Any other status
// does not, and an empty selection gives 0.
int skillsHeld(const SkillTree& tree, const Person& person, const QSet<QString>& selection, const QString& day)
{
    int held = 0;
    for (const QString& id : selection) {
        const SkillStatus s = tree.status(person, id, day);
        if (s == SkillStatus::valid || s == SkillStatus::expiring || s == SkillStatus::critical) ++held;
    }
    return held;
}

// With exactly one selected skill the held count is not looked at, so this wording suits a person
// already known to have it. Otherwise 2 held out of 3 gives "2 of 3 skills".
QString skillsNote(int held, int selected)
{
    if (selected == 1) return QStringLiteral("Has the skill");
    return QString::number(held) + QStringLiteral(" of ") + QString::number(selected) + QStringLiteral(" skills");
}

// Climbs from parent to parent and returns the last node it could reach. An unknown id comes back
// unchanged, and a parent id without a node ends the climb at the child.
QString rootOf(const SkillTree& tree, const QString& id)
{
    std::optional<SkillNode> current = tree.node(id);
    if (!current) return id;
    QSet<QString> passed;
    while (current->parent) {
        // Parents that form a circle would keep this loop running for ever, so it stops at the
        // first node met twice.
        if (passed.contains(current->id)) break;
        passed.insert(current->id);
        const std::optional<SkillNode> up = tree.node(*current->parent);
        if (!up) break;
        current = up;
    }
    return current->id;
}

// Courses without a parent are left out. Groups stand in the order in which their first course
// appears, and courses keep their order within a group, which a hash keyed by root would lose.
QList<std::pair<QString, QStringList>> skillGroups(const SkillTree& tree)
{
    QList<std::pair<QString, QStringList>> groups;
    for (const SkillNode& course : tree.courses()) {
        if (!course.parent) continue;
        const QString key = rootOf(tree, course.id);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
        if (it == groups.end()) groups.append({key, {course.id}});
        else it->second.append(course.id);
    }
    return groups;
}

// The coroutine takes the selection by value, so the caller's set may change or vanish while the
// dialog is open. A null context gives a dialog without a parent.
QCoro::Task<std::optional<QSet<QString>>> pickSkills(QWidget* context, const RecordLookup& lookup, QSet<QString> selection)
{
    const SkillTree tree = SkillLookups::skillTree(lookup);
    // The chips change only this working copy, which counts for nothing until Show is pressed.
    // Selected ids that have no chip stay in it and are returned with the rest.
    auto working = std::make_shared<QSet<QString>>(selection);
    // The outer optional tells a cancelled dialog from a cleared one: it stays empty on Cancel or
    // when the window is closed, and holds an empty set after Clear.
    auto chosen = std::make_shared<std::optional<QSet<QString>>>();
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("skills-picker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Find people by skills"));
    auto* layout = new QVBoxLayout(dialog);
    const QList<std::pair<QString, QStringList>> groups = skillGroups(tree);
    // The buttons below are added in this case too, so an earlier selection can still be cleared
    // when there are no chips to show.
    if (groups.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No skills in the skill tree yet"));
        none->setObjectName(QStringLiteral("skills-picker-none"));
        none->setAlignment(Qt::AlignCenter);
        none->setFixedSize(460, 520);
        layout->addWidget(none);
    } else {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFixedSize(460, 520);
        auto* body = new QWidget;
        auto* col = new QVBoxLayout(body);
        for (const auto& [key, ids] : groups) {
            const std::optional<SkillNode> head = tree.node(key);
            auto* heading = new QLabel(head ? head->name : key);
            heading->setProperty("role", QStringLiteral("titleSmall"));
            QFont f = heading->font();
            f.setWeight(QFont::DemiBold);
            heading->setFont(f);
            col->addWidget(heading);
            auto* chips = new QWidget;
            auto* flow = new FlowLayout(chips, 6, 6);
            for (const QString& id : ids) {
                const std::optional<SkillNode> node = tree.node(id);
                auto* chip = new QPushButton(node ? node->name : id);
                chip->setObjectName(QStringLiteral("skill-chip-") + id);
                chip->setCheckable(true);
                chip->setChecked(working->contains(id));
                QObject::connect(chip, &QPushButton::toggled, chip, [working, id](bool on) {
                    if (on) working->insert(id);
                    else working->remove(id);
                });
                flow->addWidget(chip);
            }
            col->addWidget(chips);
        }
        col->addStretch(1);
        scroll->setWidget(body);
        layout->addWidget(scroll);
    }
    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(QStringLiteral("Clear"));
    clear->setObjectName(QStringLiteral("skills-picker-clear"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("skills-picker-cancel"));
    auto* show = new QPushButton(QStringLiteral("Show"));
    show->setObjectName(QStringLiteral("skills-picker-show"));
    show->setDefault(true);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(show);
    layout->addLayout(buttons);
    // Clear closes the dialog with an empty set straight away, without unchecking the chips first.
    QObject::connect(clear, &QPushButton::clicked, dialog, [dialog, chosen] {
        *chosen = QSet<QString>();
        dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(show, &QPushButton::clicked, dialog, [dialog, chosen, working] {
        *chosen = *working;
        dialog->accept();
    });
    // The result to wait for is set up before the dialog opens. After the wait only the shared
    // chosen value is read, because the dialog deletes itself on closing.
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    co_await closed;
    const std::optional<QSet<QString>> result = *chosen;
    co_return result;
}

} // namespace PeopleSkills

// The label shows the selection given here and is never updated, so the owner makes a new button
// for a new selection. The lookup is kept as a plain pointer and must outlive the button.
SkillsFilterButton::SkillsFilterButton(const RecordLookup* lookup, QSet<QString> selection,
                                       std::function<void(QSet<QString>)> onChange, QWidget* parent)
    : QPushButton(parent), lookup_(lookup), selection_(std::move(selection)), onChange_(std::move(onChange))
{
    setObjectName(QStringLiteral("people-skills"));
    if (selection_.isEmpty()) {
        setIcon(materialIcon(QStringLiteral("school_outlined")));
        setText(QStringLiteral("Skills"));
    } else {
        setIcon(materialIcon(QStringLiteral("school")));
        setText(QStringLiteral("Skills · ") + QString::number(selection_.size()));
        setProperty("tonal", true);
    }
    connect(this, &QPushButton::clicked, this, ownedSlot([this]() -> QCoro::Task<> {
        QPointer<SkillsFilterButton> self(this);
        const std::optional<QSet<QString>> picked = co_await PeopleSkills::pickSkills(this, *lookup_, selection_);
        // The button may have been destroyed while the dialog was open, so self is checked before
        // the callback is read. A cancelled dialog changes nothing, while an empty set is passed
        // on and removes the filter.
        if (picked && self && onChange_) {
            // The screen may rebuild this button from inside the action.
            const std::function<void(QSet<QString>)> change = onChange_;
            change(*picked);
        }
    }));
}
