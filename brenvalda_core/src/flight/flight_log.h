#pragma once

// A recorded flight: its six events, one GPS fix (`TrackPoint`) with the row and place forms
// the "flightLog" record stores, and the two geometric helpers every flight reader shares.

#include "model/entity.h"
#include "model/field_changes.h"
#include "model/geo_point.h"
#include "model/helicopter.h"
#include "model/landing_site.h"
#include "model/person.h"
#include "model/record_index.h"
#include "model/sync_record.h"
#include "util/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

class RecordLookup;

enum class FlightEvent { engineOn, blockOff, takeoff, landing, blockOn, engineOff };

// Every event in flight order; walks over all events use this order.
inline constexpr std::array<FlightEvent, 6> allFlightEvents{
    FlightEvent::engineOn, FlightEvent::blockOff, FlightEvent::takeoff,
    FlightEvent::landing,  FlightEvent::blockOn,  FlightEvent::engineOff};

QString key(FlightEvent event);
QString label(FlightEvent event);
std::optional<FlightEvent> tryParseFlightEvent(const QString& key);

// One GPS fix. Time and position are always there; the rest only when the device gave it.
struct TrackPoint
{
    QDateTime time; // UTC
    double lat = 0;
    double lon = 0;
    std::optional<double> alt;       // metres
    std::optional<double> speed;     // metres per second
    std::optional<double> course;    // degrees
    std::optional<double> acc;       // horizontal accuracy, metres
    std::optional<double> pressure;  // as the barometer reports it
    std::optional<double> accelPeak; // largest accelerometer value since the previous stored fix

    GeoPoint point() const { return {lat, lon}; }

    // The compact track row: seconds since `start`, position, then the optional members,
    // trailing nulls dropped.
    Json toRow(const QDateTime& start) const;
    static std::optional<TrackPoint> fromRow(const Json& row, const QDateTime& start);

    // The place map stored as an event's position.
    Json toPlace() const;
    static std::optional<TrackPoint> fromPlace(const Json& place);
};

// Typed view of one "flightLog" record. Reads only; every change is a patch through the store.
//
// Block fallback: block off and block on are often not recorded apart from the engine events,
// so wherever a reader says so, a block event without its own time reads the engine event's
// fields instead (block off from engine on, block on from engine off).
class FlightLog : public Entity
{
public:
    static inline const QString recordType = QStringLiteral("flightLog");
    // Recorded flights by date().
    static const RecordIndexSpec& byDay();
    static constexpr int rowsPerChunk = 60;

    using Entity::Entity;

    static QString timeKey(FlightEvent event) { return QStringLiteral("t.") + key(event); }
    static QString sourceKey(FlightEvent event) { return QStringLiteral("src.") + key(event); }
    static QString autoKey(FlightEvent event) { return QStringLiteral("auto.") + key(event); }
    static QString placeKey(FlightEvent event) { return QStringLiteral("p.") + key(event); }
    static QString siteKey(FlightEvent event) { return QStringLiteral("site.") + key(event); }
    static QString choicesKey(FlightEvent event) { return QStringLiteral("siteAsk.") + key(event); }
    static QString fuelKey(FlightEvent event) { return QStringLiteral("fuel.") + key(event); }
    static QString chunkKey(int n);
    static bool isTrackKey(const QString& key) { return key.startsWith(QLatin1String("trk.")); }
    static QString newId(const QString& key) { return QStringLiteral("flightLog:") + key; }

    // The event's own time, no fallback.
    std::optional<QDateTime> recorded(FlightEvent event) const;
    // With block fallback.
    std::optional<QDateTime> time(FlightEvent event) const;
    bool isAuto(FlightEvent event) const;
    std::optional<TrackPoint> place(FlightEvent event) const;
    std::optional<QString> siteId(FlightEvent event) const;
    JsonObject source(FlightEvent event) const;
    QStringList siteChoices(FlightEvent event) const;
    std::optional<double> fuelSet(FlightEvent event) const;

    std::optional<QDateTime> startedAt() const;
    QString recordedBy() const;
    QString device() const;
    std::optional<QString> helicopterId() const;
    std::optional<QString> mergedInto() const;
    std::optional<QString> legId() const;
    std::optional<QString> folder() const;
    std::optional<QString> fuelStartSource() const;
    std::optional<double> fuelStart() const;
    std::optional<QDateTime> apuFrom() const;
    std::optional<QDateTime> apuTo() const;
    bool apuShutdown() const { return record().flag("apuShutdown"); }
    bool apuStart() const { return record().flag("apuStart"); }
    bool noOfp() const { return record().flag("noOfp"); }
    bool primary() const { return record().flag("primary"); }
    const JsonObject& ofp() const { return record().map("ofp"); }
    QStringList sensors() const { return record().strings("sensors"); }

    // The time of the first event in event order that has one (not the earliest time), else
    // "startedAt".
    std::optional<QDateTime> firstTime() const;
    // firstTime as a local ISO date; "" without any time.
    QString date() const;
    bool finished() const { return time(FlightEvent::engineOff).has_value(); }
    // Whole minutes from take-off to landing, both cut down to the minute.
    std::optional<qint64> minutes() const;
    std::optional<qint64> apuMinutes() const;
    static QDateTime floorMinute(const QDateTime& time);
    // Of engine on, take-off, landing and engine off: the one after the last recorded one.
    std::optional<FlightEvent> next() const;
    // The events of every pair of engine on, take-off, landing and engine off whose times run
    // backwards.
    std::set<FlightEvent> timeOrderProblems() const;

    // APU mode controls apply only to this model family.
    static bool hasApuMode(const std::optional<Helicopter>& helicopter);

    int chunkCount() const;
    const JsonArray& chunk(int n) const;
    // Every readable fix in chunk order; empty without "startedAt".
    std::vector<TrackPoint> track() const;
    // The patch that appends one fix: the last chunk rewritten whole, or a new one.
    FieldChanges appendPoint(const TrackPoint& fix) const;

    // Patches for the changes the recorder and the screens make.
    static FieldChanges clearEvent(FlightEvent event);
    static FieldChanges mergedIntoFields(const QString& otherId);
    static FieldChanges unregisterFields();

private:
    FlightEvent fallback(FlightEvent event) const;
    std::optional<QString> textField(const char* key) const;
    std::optional<QDateTime> timeField(const QString& key) const;
};

namespace LandingSiteLookups {

struct FlightLogFilter
{
    std::optional<QString> helicopterId = std::nullopt;
    std::optional<QString> recordedBy = std::nullopt;
};

// Recorded flights that are neither deleted nor merged into another, newest first by
// firstTime; flights without any time come last.
std::vector<FlightLog> flightLogs(const RecordLookup& lookup, const FlightLogFilter& filter = {});
// The same of the flights an index files under any of the keys.
std::vector<FlightLog> flightLogsIndexed(const RecordLookup& lookup, const RecordIndexSpec& spec, const QStringList& keys);
// The same, each flight still packed read from a copy of only the fields named, as below.
std::vector<FlightLog> flightLogsIndexed(const RecordLookup& lookup, const RecordIndexSpec& spec, const QStringList& keys,
                                         const std::vector<std::string>& reads, std::deque<SyncRecord>& copies);
// The same of the flights whose date() lies from..to (ISO days, both included).
std::vector<FlightLog> flightLogsBetween(const RecordLookup& lookup, const QString& fromDay, const QString& toDay);
// The same, each flight still packed read from a copy of only the fields named (keys, and
// starts of keys ending in "*"; the removal and merge marks among them), kept in `copies`: for
// readers of a few fields of many flights, which would otherwise unpack each one whole.
std::vector<FlightLog> flightLogsBetween(const RecordLookup& lookup, const QString& fromDay, const QString& toDay,
                                         const std::vector<std::string>& reads, std::deque<SyncRecord>& copies);
// Legs by the recorded flight they come from: "log:" and their "flightLogId" when they have
// one, and "self:" and their own id when it is missing or empty (a recording may name such a
// leg as its "legId").
const RecordIndexSpec& legsByRecording();
// The recorded flight with that id, merged ones included; nullopt when deleted or absent.
std::optional<FlightLog> flightLog(const RecordLookup& lookup, const std::optional<QString>& id);
// Landing sites that are not deleted and have a position, by name ignoring case.
std::vector<LandingSite> landingSites(const RecordLookup& lookup);
std::optional<LandingSite> landingSite(const RecordLookup& lookup, const std::optional<QString>& id);

} // namespace LandingSiteLookups

// Who changes a recorded flight once it exists: its recorder, and the people managers, who
// change any (and record sample flights for the crew).
namespace FlightLogRules {
bool canChangeAny(const std::optional<Person>& viewer);
bool canChange(const std::optional<Person>& viewer, const FlightLog& log);
} // namespace FlightLogRules

// The landing sites within reach of a position, nearest first.
class SiteMatch
{
public:
    struct Match
    {
        double metres = 0;
        LandingSite site;
    };

    // A site is in reach when the fix lies within its radius plus the fix's accuracy (at
    // most 100 m).
    static SiteMatch at(const TrackPoint& fix, const std::vector<LandingSite>& sites);

    const std::vector<Match>& matches() const { return matches_; }
    std::optional<LandingSite> nearest() const;
    // "site." + key = the nearest site's id or null, "siteAsk." + key = null.
    FieldChanges fields(FlightEvent event) const;

private:
    std::vector<Match> matches_;
};

// The other sites whose reach overlaps this site's reach, in list order.
std::vector<LandingSite> overlappingSites(const LandingSite& site, const std::vector<LandingSite>& sites);

struct TrackArrow
{
    GeoPoint at;
    double heading = 0; // degrees, 0 up to 360
};

namespace TrackArrows {

// Up to four arrows spread evenly along a track of at least 50 m.
std::vector<TrackArrow> of(const std::vector<TrackPoint>& track);
// Initial great-circle bearing from a to b, 0 up to 360 degrees.
double bearing(const GeoPoint& a, const GeoPoint& b);

} // namespace TrackArrows

// Great-circle distance in metres (haversine on the mean Earth sphere).
double distanceMetres(const GeoPoint& a, const GeoPoint& b);

// "46.5000N 0.2500W".
QString formatPosition(const GeoPoint& point);

namespace FlightTime {

// Any ISO 8601 text as UTC; a text without zone is local time. Nullopt when it does not read.
std::optional<QDateTime> parse(const Json& value);
// The same as microseconds since the epoch: a fraction of a second keeps the digits below the
// millisecond that the date-time type rounds away (other devices stamp microseconds).
std::optional<qint64> parseMicros(const Json& value);
// UTC ISO 8601 with milliseconds and a trailing "Z".
QString isoUtc(const QDateTime& time);
Json isoUtcJson(const QDateTime& time);

} // namespace FlightTime

namespace JsonNumber {

// A JSON number (whole or real) as a real; nullopt for every other kind.
std::optional<double> of(const Json& value);
// Rounds half away from zero to `decimals` places.
double rounded(double value, int decimals);

} // namespace JsonNumber
