#pragma once

// The page that adds and removes the tasks of one of an activity's crew task lists, writing the
// activity record directly.

#include "duty/duty_phase.h"

#include <QWidget>

class Repo;
class RepoBuilder;

class DutyTaskListPage : public QWidget {
    Q_OBJECT
public:
    DutyTaskListPage(Repo& repo, QString activityId, QString roleKey, QString roleLabel, DutyPhase phase, QWidget* parent = nullptr);
    RepoBuilder* builder() const { return builder_; }

private:
    QWidget* build();

    Repo& repo_;
    QString activityId_;
    QString roleKey_;
    QString roleLabel_;
    DutyPhase phase_;
    RepoBuilder* builder_;
};
