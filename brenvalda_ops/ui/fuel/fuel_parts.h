#pragma once

// Small pieces shared by the fuel uplift's widgets.

#include <QString>

#include <optional>

class FuelUplift;
class Person;
class QLabel;
class Repo;

QLabel* fuelWidgetsText(const QString& text, const QString& style = {}, const QString& name = {});
std::optional<Person> fuelWidgetsMe(const Repo& repo);
QString fuelWidgetsRecorder(const Repo& repo, const FuelUplift& uplift);
