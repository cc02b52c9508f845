#pragma once

// What the fleet pages share besides their frame (fleet_page.h): who may change fleet records
// (administrators; the creator alone for kits and valid combinations), and the removal in which
// the user types the name of what goes.

#include <QCoro/QCoroTask>
#include <QWidget>

class Repo;

namespace Fleet {

// The signed-in person may change the fleet (FleetRules::canChange).
bool canEdit(const Repo& repo);
// The signed-in person may change the fields the creator alone keeps (kits, valid combinations).
bool canChangeCreatorFields(const Repo& repo);
// Upper-cased with everything but A-Z and 0-9 removed.
QString normName(const QString& text);
// The typed text matches the name: not empty once normalised, and equal to the normalised name.
bool nameMatches(const QString& typed, const QString& name);

} // namespace Fleet

// Asks twice: "Remove <label>?" and then for the name typed; true only when both agree.
QCoro::Task<bool> confirmHangarRemoval(QWidget* context, QString name, QString label, QString detail);
