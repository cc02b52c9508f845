#pragma once

#include "model/kinds.h"
#include "model/person.h"

#include <QDateTime>
#include <QString>

#include <optional>

class RecordLookup;

// Company-wide settings of the settings record (id "settings").
namespace GlobalSettings {

// True only when "gsSignAllGesture" is true.
bool signAllGesture(const RecordLookup& lookup);
// The mode named by "gsSignatureMode"; preset when absent or no mode's key.
SignatureMode signatureMode(const RecordLookup& lookup);

// "dayStartHour" (default 8) and "nightStartHour" (default 20): a number or a text (a decimal
// comma allowed) cut to a whole hour; the default when absent or no hour of a day (0 to 23).
// Every reader of the shift hours goes through these, so a bad value means the same everywhere.
int dayStartHour(const RecordLookup& lookup);
int nightStartHour(const RecordLookup& lookup);
// The ISO date of the duty day at now (the current time when not given) by the company's
// "dayStartHour": the day before until that hour. (The Duty tab's date row, its day-state
// notice and the expected flight keep the default hour 8 of currentDutyDate.)
QString dutyDate(const RecordLookup& lookup, const std::optional<QDateTime>& now = std::nullopt);

// The "gs" settings (the test gestures, the signature mode) are the creators' alone.
bool isCreatorKey(const QString& key);
bool canChangeCreatorKeys(const Person& person);
// The company's own settings (checklists, roster rules, weather minima, the offices that take
// flight plans, the people chart…): the people managers and the administrators.
bool canChangeOfficeKeys(const std::optional<Person>& viewer);

} // namespace GlobalSettings
