#pragma once

// The fuel tanks of the bases: who may manage and record them, the dialogs that record a
// reading or a delivery and that add or edit a tank, and the sheet of a tank's readings and
// deliveries.

#include "flight/fuel_tanks.h"

#include <QString>

#include <optional>

class QWidget;
class Repo;

namespace TankRights {
bool mayManage(const Repo& repo);
bool mayRecord(const Repo& repo);
} // namespace TankRights

// With a tank it edits that tank; without one it creates a tank owned by ownerId.
void editTank(QWidget* context, Repo& repo, const std::optional<QString>& ownerId, const std::optional<QString>& tankId);
void showTankLog(QWidget* context, Repo& repo, const QString& tankId);
void addTankLog(QWidget* context, Repo& repo, const QString& tankId, TankLogKind kind);
