/*
 * Reads company settings from one settings record and decides who may change them. Each reader
 * asks the lookup for the record again and falls back to a default when it is missing or its value
 * unusable, so no setting is cached here and callers need no check of their own.
 */
#include "model/settings.h"

#include "model/lookups.h"
#include "model/person.h"
#include "util/dates.h"

bool GlobalSettings::isCreatorKey(const QString& key) { return key.startsWith(u"gs"); }

bool GlobalSettings::canChangeCreatorKeys(const Person& person) { return person.hasRole(UserRole::creator); }

bool GlobalSettings::canChangeOfficeKeys(const std::optional<Person>& viewer)
{
    // Without a viewer the answer is false, and the person is not touched.
    return viewer && (viewer->canManagePeople() || viewer->isAdmin());
}

bool GlobalSettings::signAllGesture(const RecordLookup& lookup)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    return settings && settings->flag("gsSignAllGesture");
}

namespace {

int settingsWholeHour(const RecordLookup& lookup, FieldKey key, int fallback)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    const std::optional<qint64> hour = settings ? settings->whole(key) : std::nullopt;
    // The range is checked after the cut to a whole number: "23,5" gives 23 and passes, while 24
    // gives the fallback.
    return hour && *hour >= 0 && *hour <= 23 ? static_cast<int>(*hour) : fallback;
}

} // namespace

int GlobalSettings::dayStartHour(const RecordLookup& lookup) { return settingsWholeHour(lookup, "dayStartHour", 8); }

int GlobalSettings::nightStartHour(const RecordLookup& lookup) { return settingsWholeHour(lookup, "nightStartHour", 20); }

SignatureMode GlobalSettings::signatureMode(const RecordLookup& lookup)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    if (!settings) return SignatureMode::preset;
    const auto stored = settings->str("gsSignatureMode");
    if (!stored) return SignatureMode::preset;
    return tryParseSignatureMode(*stored).value_or(SignatureMode::preset);
}

QString GlobalSettings::dutyDate(const RecordLookup& lookup, const std::optional<QDateTime>& now)
{
    // With the day starting at 6, 05:59 still belongs to yesterday's duty date and 06:00 to
    // today's.
    return currentDutyDate({.dayStartHour = static_cast<double>(dayStartHour(lookup)), .now = now});
}
