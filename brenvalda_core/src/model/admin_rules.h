#pragma once

// Who may use the company server's own pages: the servers of the cluster, the activity log,
// and the buttons that fill a screen with sample data. The server's admin routes refuse by
// these; the shell shows its entries by them.

#include "model/person.h"

#include <optional>

namespace AdminRules {

// The servers of the cluster and their pairing: a creator.
bool canSeeServers(const std::optional<Person>& viewer);
// The activity log: a holder of the right seeActivity.
bool canSeeActivity(const std::optional<Person>& viewer);
// Fills empty fields with sample data, saved for everybody: a creator.
bool canMakeSampleData(const std::optional<Person>& viewer);

} // namespace AdminRules
