#pragma once

// Medical sheets are open to the duty's medical crew and the office for ten days, to people
// managers always: on the device of anybody without the people-management right the sheets
// created ten days ago or more leave the local store (and the outbox). The server keeps them.

#include <QDateTime>

#include <optional>

class Repo;
class QObject;

namespace PatientPurge {

inline constexpr qint64 archivedAfterMicros = 864'000'000'000LL;
inline constexpr int periodMillis = 3600 * 1000;

// The number of sheets removed; at the store's wall clock unless given.
int purgeArchivedPatientData(Repo& repo, std::optional<QDateTime> now = std::nullopt);
// Runs the purge now and every hour while the owner lives (its timer is "patient-purge").
void startPurging(Repo& repo, QObject* owner);

} // namespace PatientPurge
