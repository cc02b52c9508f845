#pragma once

// Creating and opening a fuel uplift, the label of its time, and the sheet that picks a value of
// a recent uplift for a form.

#include "flight/fuel_uplift.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <optional>

class Repo;

// Creates an uplift for the helicopter (the default one without) and opens it; the new id,
// none when nobody is signed in.
std::optional<QString> addFuelUplift(QWidget* from, Repo& repo, const std::optional<QString>& helicopterId = std::nullopt);
void openFuelUplift(const QWidget* from, Repo& repo, const QString& id);
// The label of an uplift's time on the store's clock.
QString fuelTime(const Repo& repo, const FuelUplift& uplift);

struct FuelChoice {
    double kg = 0;
    QString upliftId;
};
// A sheet with the helicopter's newest eight uplifts (of all without one); a value chosen,
// none when dismissed.
QCoro::Task<std::optional<FuelChoice>> pickFuelValue(QWidget* context, Repo& repo, std::optional<QString> helicopterId);

inline const QString kFuelPumpIcon = QStringLiteral("local_gas_station");
