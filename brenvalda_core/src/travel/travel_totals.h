#pragma once

#include "travel/travel.h"

#include <QList>
#include <QString>

class RecordLookup;

// A running total of trips under one key. Money in euro, summed without rounding.
struct TravelTotal {
    QString key;
    int trips = 0;
    int days = 0;
    double bookings = 0;
    double otherCosts = 0;
    double allowances = 0;

    double total() const { return bookings + otherCosts + allowances; }
    void add(const Trip& trip);
};

// Totals by key, the keys in the order their first trip was met.
class TravelTotalMap
{
public:
    const QList<TravelTotal>& entries() const { return entries_; }
    QStringList keys() const;
    const TravelTotal* find(const QString& key) const;
    // The total of the key, created on first use.
    TravelTotal& at(const QString& key);

private:
    QList<TravelTotal> entries_;
};

struct TravelTotals {
    TravelTotalMap bases;
    TravelTotalMap months;
    TravelTotalMap people;
};

namespace TravelLookups {

// The counted trips leaving between the two days (both included), by destination (base,
// else simulator, else ""), by month and by traveller.
TravelTotals travelTotals(const RecordLookup& lookup, const QString& firstDay, const QString& lastDay);
// The user's counted trips that leave in the month (yyyy-mm).
QList<Trip> tripsForPaycheck(const RecordLookup& lookup, const QString& userId, const QString& month);

} // namespace TravelLookups
