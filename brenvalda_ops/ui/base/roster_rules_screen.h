#pragma once

// The company's roster rules (days in a row, rest per duty day), read by everybody and edited by
// holders of managePeople. Every change writes the whole list of the settings record.

#include "roster/roster_rules.h"
#include "ui/widgets/page_scaffold.h"

#include <QCoroTask>

#include <optional>

class Repo;
class RepoBuilder;
class QVBoxLayout;

class RosterRulesScreen : public PageScaffold {
    Q_OBJECT
public:
    explicit RosterRulesScreen(Repo& repo, QWidget* parent = nullptr);

    // Writes the list as the settings field "rosterRules", in list order.
    static void save(Repo& repo, const QList<RosterRule>& rules);
    // The rule dialog ("roster-rule-dialog"); none when cancelled.
    static QCoro::Task<std::optional<RosterRule>> edit(QWidget* context, RosterRule rule);
    // The notes under a rule's description, joined by " · ".
    static QString notes(const RosterRule& rule);

    RepoBuilder* builder() const { return builder_; }

private:
    QWidget* build();
    QWidget* ruleCard(const RosterRule& rule, bool editable);
    void addRuleButton(QWidget* page, QVBoxLayout* outer);
    QCoro::Task<> addRule(RosterRuleKind kind);
    QCoro::Task<> editRule(QString id);
    QCoro::Task<> removeRule(QString id);

    Repo& repo_;
    RepoBuilder* builder_;
};
