#pragma once

// Retention and access of the medical sheet (record type "medicalSheet"): the medical crew of
// its duty and the office for 10 days from its creation, people managers always.

#include "model/field_changes.h"
#include "model/person.h"
#include "model/record_lookup.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace MedicalRules {

inline const QString sheetRecordType = QStringLiteral("medicalSheet");

// At least 10 days since createdAt; an absent or unreadable time is not archived.
bool archived(const std::optional<QString>& createdAt, const std::optional<QDateTime>& now = std::nullopt);
bool canAccess(const std::optional<Person>& person, const std::optional<QString>& dutyId, const RecordLookup& store,
               const std::optional<QString>& createdAt, const std::optional<QDateTime>& now = std::nullopt);
// Opens archived sheets, and keeps them on the device: the people managers.
bool canOpenArchived(const std::optional<Person>& person);
// Changes a sheet once it is signed (until it is archived): the people managers.
bool canChangeSigned(const std::optional<Person>& person);
// Signs a sheet the person may access: anyone but a secretary (Person::isSecretary).
bool canSign(const std::optional<Person>& person);

// Patient data — the patient summaries and the operation centre's mission messages — reach
// those whose work needs them: the office (people managers and secretaries), the operation
// centre of the mission's base, and the crews and staff of that base at the mission's time
// (its station logins, and those doing crew work who were on its rosters or open duties from
// the day before to the day after, or who had joined its chat). Nobody else: these are the
// rules the server serves them by.
//
// A patient summary of the duty: whoever may change the duty (its crew, the people of its
// roster, its station, the operation centre of its region), and those of the duty's base on
// the duty's day.
bool receivesSummary(const std::optional<Person>& person, const std::optional<QString>& dutyId, const RecordLookup& store,
                     const std::optional<QDateTime>& now = std::nullopt);
// A mission message: its sender and recipients, whoever may change the duty it is taken for,
// and those of the base its mission sheet names (else of its chat's base) when it was sent.
bool receivesMission(const std::optional<Person>& person, const SyncRecord& message, const RecordLookup& store,
                     const std::optional<QDateTime>& now = std::nullopt);

} // namespace MedicalRules

// The times of a sheet that its writers do not set themselves: when it was first stored and
// when it was signed. A signed sheet whose content changes without a new signature is no
// longer signed: the signature vouched for what it said before.
namespace MedicalSigning {

// Every field but the creation time, the signature and the removal mark.
bool isContentKey(const QString& key);
// The changes to stamp after a write that changed the keys: "createdAt" when the sheet has
// none (the stored one back when a write changed it), "signedAt" when "signedBy" was set without it, and both signature fields cleared
// when content changed without a new signature or the signer was removed.
FieldChanges afterWrite(const SyncRecord* before, const SyncRecord& after, const QStringList& changedKeys,
                        const QDateTime& now);

} // namespace MedicalSigning
