#pragma once

// Helicopter procedures (approaches, departures, PinS, site cards) as stored records, their
// fixes and legs, and the geometry drawn from them: sectors, funnels and destination points.

#include "model/geo_point.h"
#include "model/person.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class RecordLookup;
class SyncRecord;

enum class ProcedureKind { approach, departure, arrival, heliportPins, siteCard, other };
QString key(ProcedureKind kind);
QString label(ProcedureKind kind);
ProcedureKind parseProcedureKind(const QString& text);

enum class FixRole { fix, iaf, inter, faf, mapt, mahf, tdp };
QString key(FixRole role);
QString label(FixRole role);
QString mark(FixRole role);
FixRole parseFixRole(const QString& text);

enum class AltRule { at, min, max };
QString key(AltRule rule);
QString label(AltRule rule);
QString mark(AltRule rule);
AltRule parseAltRule(const QString& text);

struct ProfileParams {
    double initialDeg = 6;     // initial segment angle
    double finalRateFpm = 500; // final segment vertical speed
    double finalGsKt = 20;     // final segment ground speed
    double ipNm = 1;           // intermediate point from the site
    double iafNm = 1.5;        // initial approach fix from the site

    static ProfileParams fromJson(const JsonObject& object);
    Json toJson() const;
};

struct ProcFix {
    QString name;
    FixRole role = FixRole::fix;
    std::optional<double> lat;
    std::optional<double> lon;
    std::optional<double> altFt;
    AltRule altRule = AltRule::at;
    std::optional<double> courseDeg;
    std::optional<double> speedKt;
    bool missed = false;
    QString note;

    std::optional<GeoPoint> point() const;
    ProcFix copyWith(double newLat, double newLon) const;
    // "1500+ ft"; "" without an altitude.
    QString altLabel() const;

    // Values of the wrong kind read as absent.
    static ProcFix fromJson(const JsonObject& object);
    Json toJson() const;
};

struct ProcLeg {
    ProcFix from;
    ProcFix to;
    bool missed = false;
};

struct ProcFunnel {
    GeoPoint centre;
    double bottomFt = 0;
    QList<GeoPoint> arc; // sector arc from its start bearing to its end bearing
    double topFt = 0;
};

// A read-only view of one "procedure" record.
class Procedure {
public:
    explicit Procedure(const SyncRecord* record) : record_(record) {}

    static QString newId();
    static QList<ProcLeg> legsOf(const QList<ProcFix>& fixes);

    const SyncRecord& record() const { return *record_; }
    QString id() const;
    ProcedureKind kind() const;
    QString ident() const;
    QString name() const;
    QString siteId() const;
    QString siteName() const;
    QString heliTypeId() const;
    std::optional<double> elevationFt() const;
    std::optional<double> tdpAglFt() const;
    double sectorNm() const;
    QStringList courses() const;
    QString missedApproach() const;
    QString minima() const;
    QString chartDate() const;
    QStringList unreadable() const;
    // Further chart items, each value as text.
    QList<std::pair<QString, QString>> details() const;

    std::optional<GeoPoint> point() const;
    std::optional<GeoPoint> centre() const;
    QString label() const;
    std::optional<ProfileParams> profile() const;
    QList<ProcFix> fixes() const;
    std::optional<std::pair<double, double>> sector() const;
    bool omnidirectional() const;
    std::optional<ProcFunnel> funnel() const;

private:
    const SyncRecord* record_;
};

// Closed polygon: centre, the arc in at most 5-degree steps, centre again.
QList<GeoPoint> sectorPolygon(const GeoPoint& centre, double from, double to, double radiusNm);
// Great-circle destination on a sphere of 6,371 km; longitude in [-180, 180).
GeoPoint destinationPoint(const GeoPoint& start, double bearingDeg, double distanceMetres);
// "N 41 55.3 E 012 30.0" anywhere in the text.
std::optional<GeoPoint> parseDegMin(const QString& text);
// Per site, kind and name: the variants for that type, else the generic ones.
QList<Procedure> proceduresForType(const QList<Procedure>& procedures, const std::optional<QString>& typeKey);

namespace ProcedureLookups {
QList<Procedure> procedures(const RecordLookup& lookup);
std::optional<Procedure> procedure(const RecordLookup& lookup, const std::optional<QString>& id);
} // namespace ProcedureLookups

namespace ProcedureRules {
// Writes the flight procedures: the people managers.
bool canEdit(const std::optional<Person>& viewer);
} // namespace ProcedureRules

// Straight-in approaches and straight-out departures generated from a site card.
namespace Interpreted {
QList<ProcFix> approach(const GeoPoint& site, const ProfileParams& profile, double courseDeg, double elevationFt,
                        double tdpFt);
QList<ProcFix> departure(const GeoPoint& site, const ProfileParams& profile, double courseDeg, double elevationFt,
                         double tdpFt);
} // namespace Interpreted
