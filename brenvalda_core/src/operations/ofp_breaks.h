#pragma once

// Automatic OFP section breaks: a section ends after the leg that completes a planned line
// flight and after the last leg of a closed operation-centre mission; later legs belong in a
// new OFP form. A break once applied is marked in the duty field "autoBreak." + leg id.

#include "model/duty.h"
#include "model/leg.h"

#include <QList>

class RecordLookup;

namespace OfpBreaks {

// The legs after which a break falls: line flights first, then missions; a leg can repeat.
QList<Leg> after(const RecordLookup& lookup, const Duty& duty);
// Those whose break is not yet marked done.
QList<Leg> due(const RecordLookup& lookup, const Duty& duty);
bool endsSection(const RecordLookup& lookup, const Duty& duty, const Leg& leg);

} // namespace OfpBreaks
