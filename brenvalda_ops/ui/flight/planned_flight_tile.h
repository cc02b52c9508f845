#pragma once

// One flight the company planned for a helicopter: when and where, the weather verdict, who
// planned it, whether its flight plan went to the reporting office, and the recordings that
// flew it. Planners also edit and cancel it from here.

#include "duty/expected_flight.h"

#include <QFrame>

struct DisplayTheme;
class FlightRecorder;
class QHBoxLayout;
class QVBoxLayout;
class Repo;

class PlannedFlightTile : public QFrame {
    Q_OBJECT
public:
    PlannedFlightTile(Repo& repo, FlightRecorder* recorder, const ExpectedEntry& entry, bool canTask, QWidget* parent = nullptr);

    // The small line under the route: replaced, done by, planned by and sending time.
    static QString statusLine(const Repo& repo, const Tasking& tasking);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QVBoxLayout* timeColumn(const Tasking& tasking, const QColor& primary);
    QVBoxLayout* middleColumn(const Tasking& tasking, bool canTask, const DisplayTheme& theme);
    QHBoxLayout* rightButtons(const Tasking& tasking, bool canTask, const DisplayTheme& theme);
    QWidget* flownPart(const ExpectedEntry& entry, FlightRecorder* recorder);
    void showOnMap(bool edit);

    Repo& repo_;
    QString taskingId_;
};
