#pragma once

// The alarm screen laid over everything while alarms ring: the newest alarm, the one button
// that answers it, and muting.

#include "services/alarm_service.h"

#include <QWidget>

class QColor;
class QVBoxLayout;
class Repo;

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
