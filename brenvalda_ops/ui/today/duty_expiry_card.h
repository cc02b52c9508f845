#pragma once

// The licences and skills of a duty's crew that expired in the last 90 days or expire within
// four months, on the expiry timeline. A crew member sees their own; a people manager the
// whole crew's.

#include "ui/for_you/for_you_items.h"

#include "model/duty.h"
#include "model/person.h"

#include <functional>

class QWidget;
class RecordLookup;
class Repo;

namespace DutyExpiryCard {

// Reads only. today is an ISO date (the present day when it does not read).
QList<ForYouItem> items(const RecordLookup& lookup, const Person& viewer, const Duty& duty, const QString& today);

} // namespace DutyExpiryCard

// Keyed "duty-expiry"; nullptr when nobody is signed in or nothing expires. A tap on a marker
// runs onOpen (the skills section).
QWidget* dutyExpiryCard(Repo& repo, const Duty& duty, const QDateTime& now, std::function<void()> onOpen = {});
