#pragma once

// The 5 × 5 risk matrix of the safety module: likelihood level × severity letter gives a cell
// with a code such as "3C" and its tolerability.

#include "util/json.h"

#include <QString>

#include <optional>

enum class RiskLikelihood { extremelyImprobable = 1, improbable, remote, occasional, frequent };
enum class RiskSeverity { catastrophic, hazardous, major, minor, negligible };
// Ordered from least to most severe.
enum class RiskTolerability { acceptable, tolerable, intolerable };

namespace RiskLevels {

// A number (not a text) whose whole part is a level.
std::optional<RiskLikelihood> tryParseLikelihood(const Json& value);
// Exactly "A" to "E".
std::optional<RiskSeverity> tryParseSeverity(const Json& value);
int level(RiskLikelihood likelihood);
QChar letter(RiskSeverity severity);
QString label(RiskLikelihood likelihood);
QString label(RiskSeverity severity);
QString label(RiskTolerability tolerability);

} // namespace RiskLevels

struct RiskIndex {
    RiskLikelihood likelihood;
    RiskSeverity severity;

    // Both must parse.
    static std::optional<RiskIndex> of(const Json& likelihood, const Json& severity);
    QString code() const;
    RiskTolerability tolerability() const;

    bool operator==(const RiskIndex& other) const { return code() == other.code(); }
};

inline size_t qHash(const RiskIndex& index, size_t seed = 0) { return qHash(index.code(), seed); }
