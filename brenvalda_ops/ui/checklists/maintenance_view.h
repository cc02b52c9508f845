#pragma once

// A maintenance checklist of one helicopter as a table of tasks with the last time each was
// done and by whom, of any age.

#include "model/checklists.h"

#include <QWidget>

class Repo;

class MaintenanceChecklistView : public QWidget {
    Q_OBJECT
public:
    // Wide (four columns) from this width of the application on.
    static constexpr int wideWidth = 760;
    MaintenanceChecklistView(Repo& repo, const Checklist& checklist, const QString& helicopterId, int appWidth,
                             QWidget* parent = nullptr);
};

// "09.03.2025".
QString maintenanceTickDay(const QDateTime& at);
