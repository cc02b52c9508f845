#pragma once

// The flights the company planned for a helicopter, one tile each.

#include "duty/expected_flight.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class FlightRecorder;
class Repo;

namespace PreplannedMap {
// Shows the planned flight on the map, with its route open for editing when edit is set. The
// window that owns the map installs it; without it the map buttons do nothing.
using ShowPlanned = std::function<void(QWidget* from, const QString& taskingId, bool edit)>;
void setShowPlanned(const Repo& store, ShowPlanned show);
const ShowPlanned& showPlanned(const Repo& store);
} // namespace PreplannedMap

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
