#pragma once

// The aircraft of the operational map: one entry per active helicopter with where it is, whether
// that position is live, old or missing, and its base; the texts of its marker, card and rows.

#include "flight/position_fusion.h"
#include "model/base.h"
#include "model/geo_point.h"
#include "model/helicopter.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

// In list order: live first.
enum class CraftSignal { live, last, none };

struct Craft {
    Helicopter helicopter;
    std::optional<Base> base;
    std::optional<AircraftFix> fix;
    CraftSignal signal = CraftSignal::none;

    // A live fix, or one at most 6 hours old.
    bool plottable(const QDateTime& now) const;
    QColor colour() const;
};

namespace MapAircraft {

struct Inputs {
    const FleetPositions* positions = nullptr;
    // The signed-in user's duty helicopter: without a fix it stands at its base.
    std::optional<QString> dutyHelicopterId{};
    QDateTime now{};
};

// The active helicopters with a registration, live first, then by registration.
QList<Craft> crafts(const RecordLookup& lookup, const Inputs& inputs);

// Less than 3000 m from any of the places.
bool nearBase(const GeoPoint& point, const QList<GeoPoint>& places);

// Local "07:05" today, else "05/03/2024 07:05".
QString when(const QDateTime& time, const QDateTime& now);
// "now", "12 min ago", "5 h ago", "3 days ago".
QString ago(const QDateTime& time, const QDateTime& now);
// "on ground", or "2500 ft · 120 kt · HDG 045" of the parts the fix has.
QString flightLine(const AircraftFix& fix);
// "LIVE · …", "LAST SEEN … · …", "NO SIGNAL YET".
QString statusLine(const Craft& craft, const QDateTime& now);

} // namespace MapAircraft
