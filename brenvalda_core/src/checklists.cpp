/*
 * Names each crew kind through one table and derives a duty's kind by counting its filled pilot
 * seats.
 */
#include "checklists.h"

#include "model/enum_table.h"

namespace {

struct Row {
    const char* key;
    const char* label;
};
// Rows keep the enumerator order of ChecklistCrew, because the enumerator picks the row.
constexpr Row crewRows[] = {{"", "Any crew"}, {"multi", "Multi pilot"}, {"single", "Single pilot"}};

} // namespace

QString key(ChecklistCrew crew) { return QString::fromLatin1(crewRows[EnumTable::row(crew)].key); }
QString label(ChecklistCrew crew) { return QString::fromLatin1(crewRows[EnumTable::row(crew)].label); }

std::optional<ChecklistCrew> checklistCrewOf(const std::optional<Duty>& duty)
{
    if (!duty) return std::nullopt;
    int pilots = 0;
    for (CrewRole role : {CrewRole::commander, CrewRole::copilot}) {
        const auto slot = duty->slot(role);
        if (slot && !slot->isEmpty()) ++pilots;
    }
    // No pilot is nullopt, not ChecklistCrew::any.
    if (pilots == 0) return std::nullopt;
    return pilots == 1 ? ChecklistCrew::single : ChecklistCrew::multi;
}
