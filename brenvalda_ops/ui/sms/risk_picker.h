#pragma once

#include "safety/risk_matrix.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// Likelihood and severity, with the risk they make in words.
class RiskPicker : public QWidget {
    Q_OBJECT
public:
    using LikelihoodChange = std::function<void(std::optional<RiskLikelihood>)>;
    using SeverityChange = std::function<void(std::optional<RiskSeverity>)>;
    RiskPicker(const QString& label, std::optional<RiskLikelihood> likelihood, std::optional<RiskSeverity> severity, bool editable,
               LikelihoodChange onLikelihood, SeverityChange onSeverity, const QString& keyPrefix, QWidget* parent = nullptr);
    // "Tolerable: remote, major", or "Set likelihood and severity" while a part is missing.
    static QString sentence(std::optional<RiskLikelihood> likelihood, std::optional<RiskSeverity> severity);
};
