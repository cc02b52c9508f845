#pragma once

#include "safety/risk_matrix.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;

// The 5 × 5 matrix of likelihood against severity with a count per cell; cells are tapped
// only when a handler is given.
class RiskMatrix : public QWidget {
    Q_OBJECT
public:
    using Tap = std::function<void(RiskIndex)>;
    RiskMatrix(const QList<std::pair<QString, int>>& counts, std::optional<QString> selected, Tap onTap, QWidget* parent = nullptr);
    bool isCompact() const { return compact_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCompact(bool compact);
    bool compact_ = false;
    QList<QLabel*> severityLabels_;
    QList<QLabel*> likelihoodLabels_;
    QGridLayout* grid_;
};
