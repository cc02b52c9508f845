#pragma once

#include "model/duty.h"
#include "model/record_lookup.h"
#include "model/roster.h"

#include <QList>
#include <QString>

#include <optional>

// The roster a duty was started from, which the areas below the duty's own rules read too:
// the comms rules pick a person's active duty by it, the LID counter starts from it.
namespace DutyStart {

// The extra roster named by "extraId", or the regular roster of the duty's shift; nullopt
// when it does not exist or is deleted.
std::optional<Roster> rosterOf(const RecordLookup& lookup, const Duty& duty);
// The first duty whose roster holds the person, else the first duty; nullopt for none.
std::optional<Duty> preferred(const RecordLookup& lookup, const QString& personId, const QList<Duty>& duties);

} // namespace DutyStart
