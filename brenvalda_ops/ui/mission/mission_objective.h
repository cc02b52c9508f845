#pragma once

// The "Mission objective" card of the Mission tab: the duty's active missions, each with Take,
// Deny and Close, and the missions of its base closed in the last six hours (Reopen) or
// declined by the duty (Undo).

#include "comms/comms.h"
#include "model/duty.h"

#include <QDateTime>
#include <QList>

class QWidget;
class Repo;

namespace MissionObjective {

inline constexpr qint64 closedListedSecs = 6 * 3600;

// The open missions of the last 24 hours of the duty's base that the duty declined.
QList<ChatMessage> declinedFor(const Repo& repo, const Duty& duty, const QDateTime& now);
// The missions of the duty's base closed less than six hours ago and not archived.
QList<ChatMessage> closedFor(const Repo& repo, const Duty& duty, const QDateTime& now);
// The card; `missions` are the active missions of the duty.
QWidget* card(Repo& repo, const Duty& duty, const QList<ChatMessage>& missions, const QDateTime& now);

} // namespace MissionObjective
