#pragma once

// The engine power checks of a helicopter, newest first, and the texts of their values.

#include "maintenance/power_check.h"

#include <QWidget>

class Repo;

// "+12", "+12.5", "-3".
QString powerMarginText(double margin);
// A reading as stored: whole numbers without decimals, others in their shortest form with a decimal.
QString powerReadingText(const Json& stored);
// The log line of one engine.
QString powerEngineLine(const PowerCheck& check, int engine);
// Whether the signed-in person may change the check.
bool mayEditPowerCheck(const Repo& repo, const PowerCheck& check);

class PowerCheckLogScreen : public QWidget {
    Q_OBJECT
public:
    PowerCheckLogScreen(Repo& repo, const QString& helicopterId, QWidget* parent = nullptr);
};
