#pragma once

// Lays the mission alert over the pages of the shell's window while the signed-in person has
// an unread mission of the operation centre.

#include "ui/comms/mission_alert.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class Repo;

class MissionAlertHost : public QObject {
    Q_OBJECT
public:
    // frame: the shell's frame; the alert covers its window.
    MissionAlertHost(Repo& repo, QWidget* frame);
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
};
