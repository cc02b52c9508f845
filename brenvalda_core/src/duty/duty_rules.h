#pragma once

// Who may write the records of a duty's work: the duty itself, its flights and legs, and its
// forms.

#include "model/person.h"

namespace DutyRules {

// Anyone who does crew work (everyone but office-only people; station logins included), and
// whoever may edit the roster and the bases.
bool canWrite(const Person& person);

} // namespace DutyRules
