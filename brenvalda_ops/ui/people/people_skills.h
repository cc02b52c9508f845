#pragma once

// Finding people by skills: the "Skills" button of the people screen, its picker of the
// company's courses grouped under their top-level node, and how many of the chosen skills a
// person holds on a day. A view only: nothing is written.

#include <QCoro/QCoroTask>
#include <QPushButton>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class Person;
class RecordLookup;
class SkillTree;

namespace PeopleSkills {

// The chosen skills the person holds on the day (valid, expiring or critical).
int skillsHeld(const SkillTree& tree, const Person& person, const QSet<QString>& selection, const QString& day);
// "Has the skill" for one chosen skill, else "<held> of <chosen> skills".
QString skillsNote(int held, int selected);
// The top of the node's parent chain; a loop stops where it closes; the id itself when no
// node has it.
QString rootOf(const SkillTree& tree, const QString& id);
// The offered courses (those with a parent) grouped by rootOf, groups in first-seen order.
QList<std::pair<QString, QStringList>> skillGroups(const SkillTree& tree);

// "Find people by skills": the new selection, none on "Cancel" or dismissal.
QCoro::Task<std::optional<QSet<QString>>> pickSkills(QWidget* context, const RecordLookup& lookup, QSet<QString> selection);

} // namespace PeopleSkills

class SkillsFilterButton : public QPushButton {
    Q_OBJECT
public:
    SkillsFilterButton(const RecordLookup* lookup, QSet<QString> selection, std::function<void(QSet<QString>)> onChange,
                       QWidget* parent = nullptr);

private:
    const RecordLookup* lookup_;
    QSet<QString> selection_;
    std::function<void(QSet<QString>)> onChange_;
};
