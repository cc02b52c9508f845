#pragma once

// The fuel tanks of the bases: each tank's estimated level as a row with a small gauge, the
// dialogs that record a reading or a delivery and that add or edit a tank, and the sheet of a
// tank's readings and deliveries.

#include "flight/fuel_tanks.h"

#include <QLabel>
#include <QWidget>

#include <optional>

class BuiltPage;
class Repo;

class TankGauge : public QWidget {
    Q_OBJECT
public:
    explicit TankGauge(const TankLevel& level, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {34, 52}; }
    std::optional<double> fill() const { return fill_; }
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<double> fill_;
    bool known_;
    QColor colour_;
};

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

class BaseTanksScreen : public QWidget {
    Q_OBJECT
public:
    explicit BaseTanksScreen(Repo& repo, QWidget* parent = nullptr);
    BuiltPage* page() const { return page_; }

private:
    BuiltPage* page_;
};

namespace TankRights {
bool mayManage(const Repo& repo);
bool mayRecord(const Repo& repo);
} // namespace TankRights

// With a tank it edits that tank; without one it creates a tank owned by ownerId.
void editTank(QWidget* context, Repo& repo, const std::optional<QString>& ownerId, const std::optional<QString>& tankId);
void showTankLog(QWidget* context, Repo& repo, const QString& tankId);
void addTankLog(QWidget* context, Repo& repo, const QString& tankId, TankLogKind kind);
