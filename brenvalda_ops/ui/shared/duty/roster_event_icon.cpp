/*
 * The first match wins: a kind several tests accept takes the earliest one's icon, and a kind none
 * accepts gets the plain label.
 */
#include "ui/shared/duty/roster_event_icon.h"

#include "roster/roster_events.h"

QString rosterEventIcon(const QString& kind)
{
    if (kind == u"meeting") return QStringLiteral("groups");
    if (RosterEventKind::courseId(kind)) return QStringLiteral("school");
    if (RosterEventKind::simulatorId(kind)) return QStringLiteral("monitor");
    if (RosterEventKind::aircraftId(kind)) return QStringLiteral("airplanemode_active");
    return QStringLiteral("label_outline");
}
