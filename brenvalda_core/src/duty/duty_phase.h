#pragma once

// The phases of a duty in which its configured tasks fall: before, during and after it.
// Apart from the tasks themselves so that screens which show a person's checklist need not
// see the configured task type.

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

enum class DutyPhase { before, during, after };

inline constexpr std::array allDutyPhases{DutyPhase::before, DutyPhase::during, DutyPhase::after};

QString key(DutyPhase phase);
// "Before duty", "During duty", "After duty".
QString label(DutyPhase phase);
std::optional<DutyPhase> tryParseDutyPhase(QStringView key);
