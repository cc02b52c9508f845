#pragma once

// The active mission of the duty on the Mission tab: its sheet in short, and "Take this
// mission" for those the rules let take it (the server checks the same rule on the write).

#include "comms/comms.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFrame>

class Repo;

class Duty;
class RecordLookup;

namespace MissionTake {
// The missions the duty works: those taken for it within 72 hours, else those still waiting at
// its base within 24 hours that it has not declined.
QList<ChatMessage> activeMissionsFor(const RecordLookup& lookup, const Duty& duty, const QDateTime& now);
// After "Take this mission?" when asked: "takenBy", the refusal of the duty cleared, read now.
QCoro::Task<bool> takeMission(QWidget* context, Repo& repo, QString messageId, bool ask, std::optional<QString> dutyId);
} // namespace MissionTake

class MissionTakeEntry : public QFrame {
    Q_OBJECT
public:
    MissionTakeEntry(Repo& repo, const ChatMessage& message, std::optional<QString> dutyId, const QDateTime& now,
                     QWidget* parent = nullptr);
};
