#pragma once

#include "model/entity.h"
#include "model/geo_point.h"
#include "model/linked.h"

#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

// A hangar aircraft other than a helicopter (record type "aircraft").
class Aircraft : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("aircraft");

    QString registration() const { return text("registration"); }
    QString model() const { return text("model"); }
    // registration + " (" + model + ")" when the model is set, else the registration.
    QString label() const;
};

// A flight simulator of a training centre (record type "simulator").
class Simulator : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("simulator");

    QString model() const { return text("model"); }
    QString level() const { return text("level"); }
    QString trainingCentre() const { return text("operator"); }
    QString address() const { return text("address"); }
    QString country() const { return text("country"); }
    QString icao() const { return text("icao"); }
    // The name; else the model + " simulator"; else "Simulator".
    QString label() const;
    // City and country, blank parts dropped, joined by ", ".
    QString place() const;
    // Linked: the built-in airport of "icao"; typed in: "lat" and "lon" when both are numbers;
    // source: the ICAO code in capitals when the table holds it.
    Linked<GeoPoint> positionLink() const;
    // The typed-in point, else the linked one.
    std::optional<GeoPoint> position() const { return positionLink().value(); }
};

struct AirportPoint {
    QString icao;
    GeoPoint point;
};

namespace BuiltInAirports {

// The nine airports of the built-in table, in table order.
const QList<AirportPoint>& all();
// The point of an ICAO code (trimmed, any case).
std::optional<GeoPoint> pointOf(const QString& icao);

} // namespace BuiltInAirports

struct HangarListOptions {
    bool includeInactive = false;
};

namespace HangarLookups {

// The view of a record of that type that is not deleted.
std::optional<Aircraft> aircraft(const RecordLookup& lookup, const std::optional<QString>& id);
std::optional<Simulator> simulator(const RecordLookup& lookup, const std::optional<QString>& id);
// Not deleted, active unless asked; by "registration" in plain text order.
QList<Aircraft> aircraftList(const RecordLookup& lookup, const HangarListOptions& options = {});
// Not deleted, active unless asked; by label.
QList<Simulator> simulators(const RecordLookup& lookup, const HangarListOptions& options = {});

} // namespace HangarLookups
