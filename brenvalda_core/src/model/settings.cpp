#include "model/settings.h"

#include "model/lookups.h"

bool GlobalSettings::signAllGesture(const RecordLookup& lookup)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    return settings && settings->flag("gsSignAllGesture");
}

SignatureMode GlobalSettings::signatureMode(const RecordLookup& lookup)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    if (!settings) return SignatureMode::preset;
    const auto stored = settings->str("gsSignatureMode");
    if (!stored) return SignatureMode::preset;
    return tryParseSignatureMode(*stored).value_or(SignatureMode::preset);
}
