#pragma once

// Warns a crew member of an open duty when this device would not ring a crew alarm outside
// the application, one line per setting that is off, each with "Turn on". Takes no room when
// nothing is missing, when the device reports no checks, or for anyone without a crew seat on
// the duty. Asks again whenever the application comes back to the foreground.

#include "ui/today/alarm_readiness_source.h"

#include <QWidget>

class Repo;

class AlarmReadinessCard : public QWidget {
    Q_OBJECT
public:
    AlarmReadinessCard(Repo& repo, const QString& dutyId, AlarmReadinessSource* source, QWidget* parent = nullptr);

    // The known checks that are not right, in the answer's order.
    static QStringList missing(const std::optional<AlarmReadinessSource::Readiness>& answer);
    // Asks the device again.
    void check();

private:
    void redraw();

    Repo& repo_;
    QString dutyId_;
    AlarmReadinessSource* source_;
    std::optional<AlarmReadinessSource::Readiness> answer_;
    QWidget* body_ = nullptr;
};
