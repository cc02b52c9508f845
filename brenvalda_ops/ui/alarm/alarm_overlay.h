#pragma once

// Wraps the whole signed-in page: owns the user's AlarmService and, while alarms ring, lays the
// alarm screen over everything so that an alarm cannot be missed and is answered with one press.

#include "services/alarm_service.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class IconLabel;
class QLabel;
class QPushButton;
class QVariantAnimation;
class QVBoxLayout;
class QColor;
class Repo;
class Session;

// The pulsing bell of the alarm screen.
class AlarmPulse : public QWidget {
    Q_OBJECT
public:
    explicit AlarmPulse(QWidget* parent = nullptr);
    qreal scale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent*) override;
    QSize sizeHint() const override { return {110, 110}; }

private:
    QVariantAnimation* animation_;
    qreal scale_ = 1.0;
};

class AlarmScreen : public QWidget {
    Q_OBJECT
public:
    AlarmScreen(AlarmService& service, Repo& repo, QWidget* parent = nullptr);

    // Builds the content again from the service.
    void refresh();
    bool isQuiet() const { return quiet_; }
    bool confirmingMute() const { return confirmingMute_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void buildHeading(QVBoxLayout* column, const CrewAlarm& newest);
    void buildMessage(QVBoxLayout* column, const CrewAlarm& newest, int ringingCount);
    void buildAnswer(QVBoxLayout* column, const QColor& colour);
    void buildMute();

    AlarmService& service_;
    Repo& repo_;
    QWidget* content_ = nullptr;
    bool quiet_ = false;
    bool confirmingMute_ = false;
};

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
