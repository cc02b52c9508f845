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
    void setPageActions(BuiltPage* page, bool editsList);
    Repo& repo_;
    BuiltPage* page_;
    std::optional<QString> chosen_;
    QPointer<SkillTreeView> tree_;
    QString shownId_;
    bool wide_ = true;
};
