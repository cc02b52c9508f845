/*
 * Compares the unread missions with the last known ones at each store change, and from that one
 * check drives the ringing, the overlay and the arrival callback. The overlay is a child of the
 * window, not of this object, so an event filter keeps its size and the destructor has to remove
 * it.
 */
#include "ui/comms/mission_alert_host.h"

#include "services/alarm_service.h"
#include "services/repo.h"
#include "ui/comms/mission_alert.h"

#include <QEvent>

#include <utility>

MissionAlertHost::MissionAlertHost(Repo& repo, QWidget* frame, Arrived arrived)
    : QObject(frame), repo_(repo), frame_(frame), arrived_(std::move(arrived))
{
    connect(&repo_, &Repo::changed, this, &MissionAlertHost::check);
    // Queued, so the first check waits for the event loop; a frame not yet placed in its window
    // would be taken for the window itself.
    QMetaObject::invokeMethod(this, &MissionAlertHost::check, Qt::QueuedConnection);
}

MissionAlertHost::~MissionAlertHost()
{
    if (alert_) alert_->deleteLater();
}

bool MissionAlertHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Resize && alert_) alert_->setGeometry(window_->rect());
    return QObject::eventFilter(watched, event);
}

// The alarm service is told of an empty list too, so it hears when the last mission is read.
void MissionAlertHost::check()
{
    if (!frame_) return;
    const QList<ChatMessage> missions = MissionAlerts::unread(repo_);
    const bool unread = !missions.isEmpty();
    QSet<QString> ids;
    QStringList ringing;
    for (const ChatMessage& mission : missions) {
        ids.insert(mission.id());
        ringing.append(mission.id());
    }
    // The newest names what rings.
    if (AlarmService* alarms = AlarmService::current(repo_))
        alarms->ringMissions(ringing, QStringLiteral("MISSION FROM THE OPERATIONS CENTRE"),
                             unread ? missions.last().preview(repo_) : QString());
    if (unread && !alert_) {
        // Above every page of the window, not only the shell's frame.
        window_ = frame_->window();
        window_->installEventFilter(this);
        alert_ = new MissionAlert(repo_, window_);
        alert_->setGeometry(window_->rect());
        alert_->show();
        alert_->raise();
    } else if (!unread && alert_) {
        alert_->hide();
        alert_->deleteLater();
        alert_ = nullptr;
    }
    // Told once the alert is there to be seen.
    const QSet<QString> before = std::exchange(unread_, ids);
    // With A known before and A and B unread now, B alone is told. The stored set is already
    // replaced here, so a callback that changes the store and re-enters this check does not get
    // the same mission twice.
    if (arrived_)
        for (const ChatMessage& mission : missions)
            if (!before.contains(mission.id())) arrived_(mission);
}
