#pragma once

// Line day plans (settings key "linePlans") and the planner that paints them into the line
// flights of days and into the line's roster feed, clears days, and lets coming flights
// follow an edited trip type. Nothing here writes: every operation returns record writes for
// the caller to apply in order.

#include "line/booking.h"
#include "model/field_changes.h"
#include "model/roster.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

class RecordLookup;

// One write of a record: patch(type, id, values).
struct RecordWrite {
    QString id;
    QString type;
    FieldChanges values;
};

struct LineTrip {
    // "HH:MM", local.
    QString time;
    LineRoute route;
    // "" for the timetable's helicopter.
    QString helicopterId;

    static std::optional<LineTrip> fromJson(const Json& json, const RecordLookup& lookup);
    JsonObject toJson() const;
};

struct LineDayPlan {
    QString id;
    QString name;
    // By time.
    QList<LineTrip> trips;

    static std::optional<LineDayPlan> fromJson(const Json& json, const RecordLookup& lookup);
    JsonObject toJson() const;
};

namespace LinePlanner {

struct Clock {
    // The present moment; now when absent.
    std::optional<QDateTime> now = std::nullopt;
};

QList<LineDayPlan> plans(const RecordLookup& lookup);
// "09:30 SHORT · 14:00 LONG ↻".
QString codes(const QList<LineTrip>& trips);
// The local days from first to last, on the ISO weekdays given (all when none).
QStringList dates(const QDateTime& first, const QDateTime& last, const QSet<int>& weekdays = {});
// "lineFlight:plan-" + date + "-" + the time without its colon.
QString plannedFlightId(const QString& date, const QString& time);
// The flights departing on the local day, without the cancelled ones.
QList<LineFlight> flightsOn(const RecordLookup& lookup, const QString& date);
QList<RecordWrite> paint(const RecordLookup& lookup, const QStringList& dates, const QList<LineTrip>& trips);
QList<RecordWrite> clear(const RecordLookup& lookup, const QStringList& dates);
std::optional<FieldChanges> flightValues(const RecordLookup& lookup, const QString& date, const LineTrip& trip);
// What keeps the trip from becoming a flight (flightValues gives none): "the trip type Evening
// has no passengers' route yet"; nullopt when it can fly.
std::optional<QString> whyNoFlight(const RecordLookup& lookup, const LineTrip& trip);
// "No flight at 09:30: …" for each of the trips that cannot fly, joined by "; "; empty when all can.
QString noFlightText(const RecordLookup& lookup, const QList<LineTrip>& trips);
std::optional<RecordWrite> rosterFeed(const RecordLookup& lookup, const QString& date, const QList<LineTrip>& trips);
QList<RecordWrite> followType(const RecordLookup& lookup, const LineRoute& route, const Clock& clock = {});
QList<LineTrip> rosterTrips(const Roster& roster, const QMap<QString, LineRoute>& types);
bool isFollowing(const Roster& roster);

} // namespace LinePlanner
