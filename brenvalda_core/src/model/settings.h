#pragma once

#include "model/kinds.h"

class RecordLookup;

// Company-wide settings of the settings record (id "settings").
namespace GlobalSettings {

// True only when "gsSignAllGesture" is true.
bool signAllGesture(const RecordLookup& lookup);
// The mode named by "gsSignatureMode"; preset when absent or no mode's key.
SignatureMode signatureMode(const RecordLookup& lookup);

} // namespace GlobalSettings
