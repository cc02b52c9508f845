#pragma once

// Small pieces shared by the fuel uplift's widgets.

#include <QList>
#include <QString>

#include <optional>

class FuelUplift;
class Person;
class QLabel;
class QWidget;
class Repo;

QLabel* fuelWidgetsText(const QString& text, const QString& style = {}, const QString& name = {});
QString fuelWidgetsRecorder(const Repo& repo, const FuelUplift& uplift);
// The uplifts as tiles in one card.
QWidget* fuelScreenList(Repo& repo, const QList<FuelUplift>& uplifts);
