#pragma once

// The task lists of an activity's crew: a table of how many tasks each role (or every crew
// member) has before, during and after the duty; a tap opens the list (duty_task_list_page.h).

#include "model/roles.h"

#include <QWidget>

class Repo;

// The crew position's label on the activity pages ("Captain", "Co-pilot", "Technician",
// "Medic", "Nurse", "Alpine rescuer").
QString activityCrewLabel(CrewRole role);

class DutyTasksSection : public QWidget {
    Q_OBJECT
public:
    DutyTasksSection(Repo& repo, const QString& activityId, QWidget* parent = nullptr);
};
