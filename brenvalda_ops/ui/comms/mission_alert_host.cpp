#include "ui/comms/mission_alert_host.h"

#include "services/repo.h"
#include "ui/comms/mission_alert.h"

#include <QEvent>

MissionAlertHost::MissionAlertHost(Repo& repo, QWidget* frame) : QObject(frame), repo_(repo), frame_(frame)
{
    connect(&repo_, &Repo::changed, this, &MissionAlertHost::check);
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

void MissionAlertHost::check()
{
    if (!frame_) return;
    const bool unread = !MissionAlerts::unread(repo_).isEmpty();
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
}
