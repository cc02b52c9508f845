#pragma once

#include "model/shift.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QMouseEvent;
class Repo;

// The saved route of the shift; managers choose, change or remove it.
class RosterRouteRow : public QWidget {
    Q_OBJECT
public:
    RosterRouteRow(Repo& repo, QString activityId, QString date, Shift shift, QWidget* parent = nullptr);

protected:
    // Tapping the row with a route opens the map on it.
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> chooseRoute();
    QCoro::Task<> removeRoute();

    Repo& repo_;
    QString activityId_;
    QString date_;
    Shift shift_;
    std::optional<QString> routeId_;
};
