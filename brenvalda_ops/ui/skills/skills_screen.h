#pragma once

// The skills section: one person's skills and courses on the radial tree with a header that
// counts what is held and running out, and a legend. Managers choose whose skills are shown
// and open the company's skill list editor.

#include "model/person.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;
class BuiltPage;
#include "ui/skills/skill_tree_view.h"
class QLabel;

// The "held · expiring · expired" line of the people chooser, over the whole company tree.
QString skillPersonSummary(const Repo& repo, const Person& person, const QString& today);

// The chooser of whose skills a page shows; tapping it opens "Whose skills?".
class SkillPersonPicker : public QWidget {
    Q_OBJECT
public:
    SkillPersonPicker(Repo* repo, const Person& person, std::function<void(const QString& personId)> onChange, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> choose();
    Repo* repo_;
    std::function<void(const QString&)> onChange_;
};

// The people who hold skills whose name holds the search; none when cancelled.
QCoro::Task<std::optional<QString>> pickSkillPerson(QWidget* context, Repo* repo);

class SkillsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SkillsScreen(Repo& repo, QWidget* parent = nullptr);

    SkillTreeView* treeView() const { return tree_.data(); }
    void choosePerson(const QString& id);
    void recenter();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* build(BuiltPage* page);
    Repo* repo_;
    BuiltPage* page_;
    std::optional<QString> chosen_;
    QPointer<SkillTreeView> tree_;
    QString shownId_;
    bool wide_ = true;
};
