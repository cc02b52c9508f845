#pragma once

// The verdict of one engine against the chart, or what is still missing for one.

#include "maintenance/power_check.h"

#include <QLabel>

class PowerResult : public QLabel {
    Q_OBJECT
public:
    PowerResult(const PowerCheckEngine& engine, bool failOnEqual, QWidget* parent = nullptr);
};
