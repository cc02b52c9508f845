#pragma once

#include "flight/fuel_tanks.h"

#include <QLabel>
#include <QWidget>

class Repo;

// One tank: its gauge, name, fuel type, level and the time of it, with the buttons that record
// a reading or a delivery; a tap opens its log.
class TankRow : public QWidget {
    Q_OBJECT
public:
    TankRow(Repo& repo, const TankLevel& level, bool mayRecord, QWidget* parent = nullptr);
    QLabel* levelLabel() const { return level_; }
    QLabel* timeLabel() const { return time_; }
    bool warns() const { return warning_ != nullptr; }

private:
    QLabel* level_;
    QLabel* time_ = nullptr;
    QWidget* warning_ = nullptr;
};
