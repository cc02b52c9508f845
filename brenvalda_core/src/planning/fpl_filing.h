#pragma once

// Filing the ICAO flight plan of a planned flight: the form's edited values over the draft,
// the 120-hour filing window, the e-mail link to the reporting office and the fields that
// mark the flight as sent. Nothing here opens anything or writes.

#include "duty/tasking.h"
#include "model/field_changes.h"
#include "planning/fpl.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

class RecordLookup;

namespace FplFiling {

// The form's field keys, in the order the page shows them ("equipment" and "item18" serve two
// controls each).
const QStringList& fieldKeys();
// The draft's value of a field key; "" for an unknown key.
QString draftValue(const FlightPlanDraft& draft, const QString& key);
// A new draft in which every key with an edited value takes it.
FlightPlanDraft edited(const FlightPlanDraft& draft, const QMap<QString, QString>& edits);

// Equipment with new 10a codes ("S" first, the rest alphabetical) before the current 10b part.
QString withComCodes(const QString& equipment, const QStringList& codes);
// Equipment with the current 10a part and new 10b codes in table order.
QString withSurveillanceCodes(const QString& equipment, const QStringList& codes);

// A flight plan may be filed at most 120 hours before the off-block time: whole hours compared.
bool tooEarly(const std::optional<QDateTime>& plannedAt, const QDateTime& now);

// Letters, digits and - _ . ! ~ * ' ( ) kept; every other character as %XX of its UTF-8 bytes.
QString uriComponent(const QString& text);
// "mailto:" the address, "?subject=" and "&body=", each part as one URI component (the
// address too, so that it cannot add recipients or replace the body).
QString mailto(const QString& email, const QString& subject, const QString& body);

// The office's name, its e-mail when the name is empty.
QString officeName(const AroOffice& office);
// The drop-down text: the name (or e-mail), then " · " and the regions when it has any.
QString officeEntry(const AroOffice& office);
// The first office of the list with that e-mail, else the office itself.
std::optional<AroOffice> officeInUse(const QList<AroOffice>& offices, const std::optional<AroOffice>& chosen);

// "aroSentAt" now and "aroTo" as "name <email>".
FieldChanges sentFields(const AroOffice& office, const QDateTime& now);

// An any-time flight filed for a picked local time: the local day of `departure` at that time,
// in UTC.
QDateTime pickedDeparture(const QDateTime& departure, const QTime& localTime);
// "plannedAt" the moment, "anyTime" cleared.
FieldChanges pickedTimeFields(const QDateTime& departureUtc);
// HHMM of the moment in UTC.
QString utcHhmm(const QDateTime& moment);

// Where a planned flight of the helicopter starts: its base's landing site, else the base's
// position with its name, else latitude 0 and longitude 0 with no name.
TaskPoint plannedStart(const RecordLookup& lookup, const QString& helicopterId);
// The fallback point of plannedStart, which no office or aerodrome can be read from.
bool isUnknownStart(const TaskPoint& start);

} // namespace FplFiling
