#pragma once

#include "safety/risk_matrix.h"

#include <QColor>
#include <QLabel>

#include <optional>

// A risk code in the colour of its tolerability, or "Not assessed".
class RiskChip : public QLabel {
    Q_OBJECT
public:
    explicit RiskChip(const std::optional<RiskIndex>& risk, QWidget* parent = nullptr);
    QColor colour() const { return colour_; }
    bool filled() const { return filled_; }

private:
    QColor colour_;
    bool filled_;
};
