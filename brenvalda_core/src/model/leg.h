#pragma once

#include "model/entity.h"

#include <QStringList>

#include <optional>

// One leg of a flight of the operational flight plan (record type "leg").
class Leg : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("leg");

    // The id of the flight's form record.
    QString flightId() const { return text("flightId"); }
    QString dutyId() const { return text("dutyId"); }
    // The place in the flight; 0 when absent.
    double index() const { return record().real("index").value_or(0); }
    QString lid() const { return text("lid"); }
    QString lidDay() const { return text("lidDay"); }
    // Place texts: an aerodrome code or a landing site's route name.
    QString from() const { return text("from"); }
    QString to() const { return text("to"); }
    // Local times of day as typed; empty while not reached.
    QString blockOff() const { return text("blockOff"); }
    QString takeoff() const { return text("takeoff"); }
    QString landing() const { return text("landing"); }
    QString blockOn() const { return text("blockOn"); }
    // Block-off, take-off, landing and block-on all read as times.
    bool timesComplete() const;
    // Fuel on board at the start and the end (kg).
    std::optional<double> fob() const { return record().real("fob"); }
    std::optional<double> fobEnd() const { return record().real("fobEnd"); }
    int paxAdults() const { return whole("paxA", 0); }
    int paxChildren() const { return whole("paxC", 0); }
    int paxInfants() const { return whole("paxI", 0); }
    int landings() const { return whole("landings", 1); }
    bool night() const { return record().flag("night"); }
    // The night flag was set automatically.
    bool nightAuto() const { return record().flag("nightAuto"); }
    // The linked recorded flight.
    std::optional<QString> flightLogId() const { return nonEmpty("flightLogId"); }
    // The keys typed over by hand.
    QStringList ovr() const { return record().strings("ovr"); }

private:
    int whole(FieldKey key, int absent) const;
};
