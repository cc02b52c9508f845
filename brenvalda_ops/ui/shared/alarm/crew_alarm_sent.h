#pragma once

#include <QObject>

// Counts the alarms sent from this application: every shown panel refreshes on each change.
class CrewAlarmSent : public QObject {
    Q_OBJECT
public:
    int count() const { return count_; }
    void increment();

Q_SIGNALS:
    void changed(int count);

private:
    int count_ = 0;
};
