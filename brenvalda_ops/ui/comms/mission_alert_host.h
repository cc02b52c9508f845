#pragma once

// Lays the mission alert over the pages of the shell's window while the signed-in person has
// an unread mission of the operation centre, rings for those missions through the alarm
// service where one runs, and tells of each mission as it joins the unread ones (the desktop
// beyond the window: the window's attention and a notification).

#include "ui/comms/mission_alert.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class Repo;

class MissionAlertHost : public QObject {
    Q_OBJECT
public:
    using Arrived = std::function<void(const ChatMessage& mission)>;
    // frame: the shell's frame; the alert covers its window.
    MissionAlertHost(Repo& repo, QWidget* frame, Arrived arrived = {});
    ~MissionAlertHost() override;

    MissionAlert* alert() const { return alert_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check();

    Repo& repo_;
    QPointer<QWidget> frame_;
    QPointer<QWidget> window_;
    QPointer<MissionAlert> alert_;
    Arrived arrived_;
    // The unread missions at the last check.
    QSet<QString> unread_;
};
