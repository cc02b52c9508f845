#pragma once

// The task lists of an activity's crew: a table of how many tasks each role (or every crew
// member) has before, during and after the duty, and the page that adds and removes the tasks
// of one list. Both write the activity record directly.

#include "duty/duty_phase.h"
#include "model/roles.h"

#include <QWidget>

class Repo;
class RepoBuilder;

// The crew position's label on the activity pages ("Captain", "Co-pilot", "Technician",
// "Medic", "Nurse", "Alpine rescuer").
QString activityCrewLabel(CrewRole role);

class DutyTasksSection : public QWidget {
    Q_OBJECT
public:
    DutyTasksSection(Repo& repo, const QString& activityId, QWidget* parent = nullptr);
};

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
