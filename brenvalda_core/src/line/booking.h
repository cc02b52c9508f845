#pragma once

// Scheduled line flights (record type "lineFlight") as far as the flight legs read them: when
// and with which helicopter a flight departs, and which line flight a leg of a duty flies.

#include "model/entity.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class RecordLookup;

enum class LineFlightStatus { draft, open, closed, cancelled, flown };
inline constexpr std::array allLineFlightStatuses{LineFlightStatus::draft, LineFlightStatus::open, LineFlightStatus::closed,
                                                  LineFlightStatus::cancelled, LineFlightStatus::flown};
QString key(LineFlightStatus status);
QString label(LineFlightStatus status);
// draft for any other text.
LineFlightStatus parseLineFlightStatus(std::optional<QStringView> text);

class LineFlight : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("lineFlight");

    // UTC; none when "departAt" does not read.
    std::optional<QDateTime> departAt() const;
    // The local day of the departure; "" without one.
    QString date() const;
    LineFlightStatus status() const { return parseLineFlightStatus(record().str("status")); }
    QString helicopterId() const { return text("helicopterId"); }
    std::optional<QString> taskingId() const { return record().str("taskingId"); }
    // The stops of the flight's route: its stored route copy when that holds two usable stops,
    // else the built-in route named by "route"; 0 for a flight without a route.
    int stopCount() const;
};

namespace LineFlightLookups {

// Not deleted and with a departure, earliest first.
QList<LineFlight> lineFlights(const RecordLookup& lookup);
std::optional<LineFlight> lineFlight(const RecordLookup& lookup, const std::optional<QString>& id);

} // namespace LineFlightLookups

// The leg of a line flight that a recorded leg of a duty flies.
struct LineLeg {
    LineFlight flight;
    // The leg within the flight, from 0.
    int index = 0;
};

namespace LineLegLookups {

// The first line flight whose tasking lists the leg among its "legIds", with the leg's place
// there as index. Legs linked to a line flight's planned block by hand are found once planned
// links are kept.
std::optional<LineLeg> lineLeg(const RecordLookup& lookup, const std::optional<QString>& legId);

} // namespace LineLegLookups
