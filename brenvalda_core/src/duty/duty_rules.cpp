#include "duty/duty_rules.h"

namespace DutyRules {

bool canWrite(const Person& person) { return person.seesCrewWork() || person.canManageBases(); }

} // namespace DutyRules
