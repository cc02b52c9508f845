#pragma once

// Wraps the whole signed-in page: owns the user's AlarmService and, while alarms ring, lays the
// alarm screen over everything so that an alarm cannot be missed and is answered with one press.

#include "services/alarm_service.h"
#include "ui/alarm/alarm_screen.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class Repo;
class Session;

class AlarmOverlay : public QWidget {
    Q_OBJECT
public:
    // Creates and starts the service at once; it goes with the overlay.
    AlarmOverlay(Session& session, Repo& repo, QWidget* child, AlarmServiceOptions options = {},
                 QWidget* parent = nullptr);
    ~AlarmOverlay() override;

    AlarmService& service() const { return *service_; }
    QWidget* child() const { return child_; }
    // Shown while alarms ring.
    AlarmScreen* screen() const { return screen_; }
    bool showsAlarm() const { return screen_ && screen_->isVisible(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void serviceChanged();

    Repo& repo_;
    std::unique_ptr<AlarmService> service_;
    QPointer<QWidget> child_;
    AlarmScreen* screen_ = nullptr;
};
