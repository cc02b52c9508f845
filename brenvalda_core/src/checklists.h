#pragma once

#include "model/duty.h"

#include <QString>

#include <array>
#include <optional>

// The crew kind a checklist is written for; any's key is the empty text.
enum class ChecklistCrew { any, multi, single };

inline constexpr std::array allChecklistCrews{ChecklistCrew::any, ChecklistCrew::multi, ChecklistCrew::single};

QString key(ChecklistCrew crew);
QString label(ChecklistCrew crew);
// The crew kind of a duty from its commander and copilot seats: one filled gives single,
// both multi; nullopt without a duty or with neither.
std::optional<ChecklistCrew> checklistCrewOf(const std::optional<Duty>& duty);
