/*
 * Holds the activity, date and shift that together pick one roster, and the coroutines that ask
 * the user and then write to it.
 */
#pragma once

#include "model/shift.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class Repo;

// The helicopter of the shift and its changes during the shift.
class RosterHelicopterRow : public QWidget {
    Q_OBJECT
public:
    RosterHelicopterRow(Repo& repo, QString activityId, QString date, Shift shift, QWidget* parent = nullptr);

private:
    QCoro::Task<> setHelicopter();
    QCoro::Task<> addChange();
    QCoro::Task<> removeChange(QString time);
    QCoro::Task<std::optional<QString>> pickHeli(QString title);

    // Kept as a reference, so the repo must outlive the row.
    Repo& repo_;
    QString activityId_;
    QString date_;
    Shift shift_;
};
