#pragma once

// What a mission owes in patients and medical sheets: the crew's "No patient" mark, the sheets
// due, and the patients the operation centre announced that the crew is to take over.

#include <QList>
#include <QString>

#include <optional>

class ChatMessage;
class RecordLookup;
class SyncRecord;

namespace MedicalNeeds {

// The duty's field saying that the scope (a mission message id, or the duty id) had no patient.
QString noPatientKey(const QString& scope);
// Whether the duty record's field for the scope holds exactly true.
bool noPatientSaid(const SyncRecord* duty, const QString& scope);
// Medical sheets a mission owes.
int due(bool noPatientSaid, std::optional<int> announced, int recorded);

// No announcement makes more patients than this.
inline constexpr int maxAnnouncedPatients = 20;
// The numbers of the patients the centre announced on the mission that the store holds no
// summary of yet (a removed patient counts as held, so it stays removed). Empty when the
// mission is another duty's, its sheet cannot be read or announces none, or the crew said the
// mission had no patient.
QList<int> announcedToCreate(const RecordLookup& lookup, const ChatMessage& mission, const QString& dutyId);

} // namespace MedicalNeeds
