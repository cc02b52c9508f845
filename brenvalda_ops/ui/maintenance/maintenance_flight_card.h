#pragma once

// The maintenance flight report card the crew fills in on the duty, with its photos and videos.

#include <QWidget>

class Repo;

class MaintenanceFlightCard : public QWidget {
    Q_OBJECT
public:
    MaintenanceFlightCard(Repo& repo, const QString& dutyId, QWidget* parent = nullptr);
};
