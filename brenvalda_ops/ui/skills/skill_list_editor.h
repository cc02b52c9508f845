#pragma once

// The company's skill list: branches and the points under them, in tree order. Each change
// rewrites the whole list in the settings record ("skillTree"); generated points (courses,
// partners, bases) are shown locked and never saved.

#include "skills/skills.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class Repo;
class BuiltPage;

// "<n> courses", "Never expires", "For <audience>", joined with " · ".
QString skillRowSubtitle(const SkillNode& node, bool course, const SkillTree& tree, const Repo& repo);

class SkillListEditor : public QWidget {
    Q_OBJECT
public:
    explicit SkillListEditor(Repo& repo, QWidget* parent = nullptr);

    // Runs a menu action ("add", "groups", "noExpiry", "rename", "up", "down", "remove").
    QCoro::Task<> act(QString nodeId, QString action);
    QCoro::Task<> add(std::optional<QString> parentId);

private:
    QWidget* build(BuiltPage* page);
    QWidget* nodeMenu(const SkillNode& n, bool course, bool canMoveUp, bool canMoveDown);
    void save(const SkillTree& tree);
    Repo& repo_;
};
