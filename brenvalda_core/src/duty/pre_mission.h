#pragma once

#include "comms/comms.h"
#include "model/entity.h"
#include "model/record_lookup.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A pre-alert of the operation centre (record type "preMission", id "preMission:" …): a
// mission is coming. It stays open until closed or until its mission arrives.
class PreMission : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("preMission");

    QString place() const { return text("place"); }
    // UTC; nullopt when absent or unreadable.
    std::optional<QDateTime> createdAt() const;
    QString createdBy() const { return text("createdBy"); }
    std::optional<QString> missionId() const { return record().str("missionId"); }
    // "closedAt" holds a readable time.
    bool isClosed() const;
    // The linked mission message when it exists and is not deleted; else the earliest live
    // mission message for the same base sent after the pre-alert was created.
    std::optional<ChatMessage> arrivedMission(const RecordLookup& lookup) const;
};

namespace PreMissionLookups {

// The open pre-alerts (of the base when given), newest first; those without a creation
// time last.
QList<PreMission> preMissions(const RecordLookup& lookup, const std::optional<QString>& baseId = std::nullopt);
// The live pre-alert with that id.
std::optional<PreMission> preMission(const RecordLookup& lookup, const std::optional<QString>& id);

} // namespace PreMissionLookups
