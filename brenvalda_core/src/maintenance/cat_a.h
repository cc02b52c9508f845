#pragma once

// Category A take-off and landing profiles of the flight manual supplements, the choice of one
// per landing site, helicopter type and phase, and the fixes a chosen profile lays along a
// procedure's course. Pure logic: nothing here writes to the store.

#include "model/geo_point.h"
#include "model/kinds.h"
#include "model/landing_site.h"
#include "model/procedures.h"
#include "util/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RecordLookup;
class SyncRecord;

enum class CatAPhase { takeoff, landing };
inline constexpr CatAPhase allCatAPhases[] = {CatAPhase::takeoff, CatAPhase::landing};
// "takeoff", "landing": the key a site stores its choice under.
QString key(CatAPhase phase);
// "Takeoff", "Landing".
QString label(CatAPhase phase);

struct CatAPoint {
    QString label;
    double ft = 0;                // above the site
    std::optional<double> kt;     // speed at the point
    std::optional<double> fpm;    // rate of descent on the way down to it
    bool decision = false;        // the TDP or LDP

    bool operator==(const CatAPoint&) const = default;
};

struct CatAProcedure {
    QString id;
    QString typeKey;
    CatAPhase phase = CatAPhase::takeoff;
    QString name;
    QString manualRef;
    QString summary;
    std::function<QList<CatAPoint>(double)> profile;
    std::optional<double> minFt;
    std::optional<double> maxFt;
    std::optional<double> fixedFt;
    QString decisionLabel;
    QList<LandingSiteKind> siteKinds; // for which it is the automatic choice
    QString note;

    bool variable() const { return minFt && maxFt && *minFt != *maxFt; }
    // The chosen height limited to the procedure's range; without one the lowest (variable)
    // or the fixed height.
    double decisionFt(std::optional<double> chosen = std::nullopt) const;
    QList<CatAPoint> points(std::optional<double> chosen = std::nullopt) const;
};

struct CatAChoice {
    const CatAProcedure* procedure = nullptr; // none: no stored choice and no automatic match
    bool automatic = false;                   // picked from the site's kind; never stored
    std::optional<double> ft;
};

class CatACatalog {
public:
    CatACatalog() = delete;

    // The 21 procedures in catalogue order, built once.
    static const QList<CatAProcedure>& all();
    // Type key to the title of its Category A supplement.
    static const QMap<QString, QString>& manuals();

    // Trimmed and upper-cased.
    static QString key(const QString& type);
    static QList<const CatAProcedure*> of(const QString& type, CatAPhase phase);
    static const CatAProcedure* automatic(const QString& type, CatAPhase phase, LandingSiteKind kind);
    static const CatAProcedure* byId(const std::optional<QString>& id);
    static bool hasManual(const QString& type);
};

class CatAProfile {
public:
    CatAProfile() = delete;

    // Fixes of the take-off profile laid from start along the course.
    static QList<ProcFix> takeoff(const CatAProcedure& procedure, const GeoPoint& start, std::optional<double> chosen,
                                  double courseDeg, double elevationFt);
    // Fixes of the landing profile ending at the site, courseDeg being the inbound course.
    static QList<ProcFix> landing(const CatAProcedure& procedure, const GeoPoint& site, std::optional<double> chosen,
                                  const ProfileParams& params, double courseDeg, double elevationFt);
};

// The Category A choices stored on a landing site (field "catA").
namespace LandingSiteCatA {
QString typeKey(const QString& type);
// The entry of the normalised type; an empty map when there is none.
JsonObject catAOf(const LandingSite& site, const QString& type);
CatAChoice catA(const LandingSite& site, const QString& type, CatAPhase phase);
// {"catA": ...} that stores the choice, or clears it when procedureId is absent; null in
// place of an empty map. Written with a patch of the landing site.
JsonObject catAPatch(const LandingSite& site, const QString& type, CatAPhase phase, std::optional<double> ft,
                     const std::optional<QString>& procedureId);
} // namespace LandingSiteCatA

namespace CatAProcedureView {
bool catAReplaceable(const Procedure& procedure);
std::optional<double> firstCourse(const Procedure& procedure);

struct WithFixesOptions {
    JsonObject changes;
    std::optional<QString> id; // default: the procedure's own id
    bool keepMissed = true;
};
// An unsaved copy of the procedure's record with other fixes; never written to the store.
SyncRecord withFixes(const Procedure& procedure, const QList<ProcFix>& fixes, const WithFixesOptions& options = {});
} // namespace CatAProcedureView

// Procedures as shown on the map; the copies live with the list.
struct CatAProcedureList {
    QList<Procedure> procedures;
    std::vector<std::shared_ptr<const SyncRecord>> copies;
};

// The procedures of one helicopter type with Category A profiles applied, in input order, each
// generated take-off right behind its approach or site card.
CatAProcedureList withCatA(const RecordLookup& repo, const QList<Procedure>& procedures,
                           const std::optional<QString>& typeKey);
