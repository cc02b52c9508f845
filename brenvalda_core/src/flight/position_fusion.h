#pragma once

// Where a helicopter is: the fleet tracking answer of the company server, and the fusion of
// several position samples of one aircraft into one position.

#include "flight/flight_log.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// One live position of an aircraft as the fleet tracking service reports it.
struct AircraftFix
{
    QString registration;
    double lat = 0;
    double lon = 0;
    QDateTime at; // UTC
    std::optional<QString> hex;
    std::optional<QString> callsign;
    std::optional<qint64> altitudeFt;
    bool onGround = false;
    std::optional<double> trackDeg;
    std::optional<double> speedKt;
    QString source;

    GeoPoint point() const { return {lat, lon}; }

    // Upper case, letters and digits only: I-ABCD and iabcd are one aircraft.
    static QString normReg(const QString& registration);

    static std::optional<AircraftFix> fromJson(const Json& value);
    Json toJson() const;
};

// The answer of GET "/api/positions": the last fix per aircraft and who is tracked live.
class FleetPositions
{
public:
    static FleetPositions fromJson(const Json& value);
    Json toJson() const;

    const AircraftFix* fixOf(const QString& registration) const;
    bool isLive(const QString& registration) const;

    bool enabled = true;
    QString source;
    QString attribution;
    std::optional<QDateTime> polledAt;
    std::optional<QString> error;

    // In the order the answer listed them.
    const std::vector<AircraftFix>& fixes() const { return fixes_; }
    const QStringList& live() const { return live_; }

private:
    std::vector<AircraftFix> fixes_; // one per normalised registration
    QStringList live_;               // normalised, each once
};

struct PositionSample
{
    GeoPoint point;
    QDateTime at;
    std::optional<double> accuracy; // metres
    QString source;                  // "transponder", "phone:" + user id
};

struct FusedPosition
{
    GeoPoint point;
    QDateTime at;
    std::vector<PositionSample> used; // in the order given
};

namespace PositionFusion {

// Fuses the samples of one aircraft that are recent at `time`, moved forward along the track
// when speed and track are known; samples that disagree with the rest are left out.
std::optional<FusedPosition> fuse(const std::vector<PositionSample>& samples, const QDateTime& time,
                                  std::optional<double> speedKt = std::nullopt,
                                  std::optional<double> trackDeg = std::nullopt);

} // namespace PositionFusion
