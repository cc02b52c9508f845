#pragma once

// The flights the company planned for a helicopter, one tile each: when and where, the weather
// verdict, who planned it, whether its flight plan went to the reporting office, and the
// recordings that flew it. Planners also edit and cancel them from here.

#include "duty/expected_flight.h"

#include <QDateTime>
#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>

struct DisplayTheme;
class FlightRecorder;
class QHBoxLayout;
class QVBoxLayout;
class Repo;

namespace PreplannedMap {
// Shows the planned flight on the map, with its route open for editing when edit is set. The
// window that owns the map installs it; without it the map buttons do nothing.
using ShowPlanned = std::function<void(QWidget* from, const QString& taskingId, bool edit)>;
void setShowPlanned(ShowPlanned show);
const ShowPlanned& showPlanned();
} // namespace PreplannedMap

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

class PreplannedFlights : public QWidget {
    Q_OBJECT
public:
    // Without entries the panel takes today's expected flights of the helicopter (all
    // helicopters when none).
    PreplannedFlights(Repo& repo, FlightRecorder* recorder, std::optional<QString> helicopterId,
                      std::optional<QList<ExpectedEntry>> entries, bool showHeader, QWidget* parent = nullptr,
                      std::optional<QDateTime> now = std::nullopt);

    int tileCount() const { return tiles_; }

private:
    int tiles_ = 0;
};
