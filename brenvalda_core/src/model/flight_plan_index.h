#pragma once

#include "model/form_record.h"
#include "model/leg.h"

#include <QHash>
#include <QList>
#include <QString>

class RecordLookup;

// The flights of every duty and the legs of every flight, gathered in one pass over the store,
// in the orders of Lookups::flightsOf and Lookups::legsOf. For readers that walk many duties,
// where one scan per duty would grow with the square of the store.
class FlightPlanIndex
{
public:
    explicit FlightPlanIndex(const RecordLookup& lookup);

    QList<FormRecord> flightsOf(const QString& dutyId) const { return flights_.value(dutyId); }
    QList<Leg> legsOf(const QString& flightId) const { return legs_.value(flightId); }
    QList<Leg> legsOfDuty(const QString& dutyId) const;

private:
    QHash<QString, QList<FormRecord>> flights_;
    QHash<QString, QList<Leg>> legs_;
};
