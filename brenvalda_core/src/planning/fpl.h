#pragma once

// The ICAO flight plan of a planned flight while it is prepared, its FPL message text for the
// reporting office (ARO), and the offices the company files with.

#include "model/geo_point.h"
#include "model/helicopter.h"
#include "planning/fpl_preset.h"
#include "planning/italy_regions.h"
#include "util/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class RecordLookup;
class SyncRecord;

// One point of a planned route: its name (an aerodrome code, a site name or empty) and position.
struct FplRoutePoint {
    QString name;
    GeoPoint point;
};

// What the flight plan reads of a stored helicopter: registration, model and "fpl." fields.
FplHelicopter fplHelicopterOf(const Helicopter& helicopter);
// The route points of a tasking record; entries without a numeric position are skipped.
QList<FplRoutePoint> taskingRoute(const SyncRecord& tasking);

// Every item is text; "" means empty. Items in ICAO order.
struct FlightPlanDraft {
    QString aircraftId;   // 7
    QString flightRules;  // 8
    QString flightType;   // 8
    QString aircraftType; // 9, type designator or ZZZZ
    QString wake;         // 9
    QString equipment;    // 10, "S/S"
    QString departure;    // 13, four letters or ZZZZ
    QString offBlockTime; // 13, HHMM UTC
    QString speed;        // 15, "N0140"
    QString level;        // 15, "VFR", "A045"
    QString route;        // 15
    QString destination;  // 16
    QString totalEet;     // 16, HHMM
    QString alternates;   // 16, blank-separated
    QString otherInfo;    // 18
    QString endurance;    // 19 E/, HHMM
    QString persons;      // 19 P/
    QString item19Other;  // the rest of 19 (R/ S/ J/ D/ A/ N/)

    // `route` is the planned route, `plannedAt` its planned time (now when none), `start` where
    // the helicopter begins.
    static FlightPlanDraft fromTasking(const QList<FplRoutePoint>& route, const std::optional<QDateTime>& plannedAt,
                                       const std::optional<FplHelicopter>& helicopter, const FplRoutePoint& start,
                                       const QDateTime& now = QDateTime::currentDateTimeUtc());

    // The same from a stored "tasking" (its "points" and "plannedAt") and the helicopter that
    // flies it, or none.
    static FlightPlanDraft fromTasking(const SyncRecord& tasking, const std::optional<Helicopter>& helicopter,
                                       const FplRoutePoint& start,
                                       const QDateTime& now = QDateTime::currentDateTimeUtc());

    QString message() const;
    QString personsField() const;
    QString subject(const QDateTime& date) const;

    // "4130N01230E"
    static QString position(const GeoPoint& point);
    static std::optional<QString> icaoOf(const QString& name);
    static QString designatorOf(const QString& model);
    static QString wakeOf(const QString& designator);
};

class AroOffice {
public:
    AroOffice(QString name, QString email, QStringList regions)
        : name_(std::move(name)), email_(std::move(email)), regions_(std::move(regions))
    {
    }

    const QString& name() const { return name_; }
    const QString& email() const { return email_; }
    const QStringList& regions() const { return regions_; }

    static std::optional<AroOffice> fromJson(const Json& entry);
    Json toJson() const;

    // The built-in office that serves any region; its address is the system's setting.
    static AroOffice defaultOffice();
    // The default office address in force; setting a blank address restores the shipped one.
    static QString defaultEmail();
    static void setDefaultEmail(const QString& email);
    // The offices of a settings "aroOffices" value, in stored order, the default office
    // appended when missing.
    static QList<AroOffice> all(const Json& aroOffices);
    // The offices of the company settings record.
    static QList<AroOffice> all(const RecordLookup& lookup);
    // The office for a departure point among `offices`.
    static std::optional<AroOffice> forPoint(const QList<AroOffice>& offices, const GeoPoint& point,
                                             const QList<ItalyRegion>& regions = ItalyRegions::table());

private:
    QString name_;
    QString email_;
    QStringList regions_;
};
