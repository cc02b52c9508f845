#pragma once

#include "flight/fuel_tanks.h"

#include <QColor>
#include <QWidget>

#include <optional>

// A tank's estimated level as a small gauge, in the colour of how full it is.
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
