#pragma once

// The FMS initialisation pages of a leg: the values the system already knows (loadsheet,
// fuel, route, present position, departure METAR) laid out as the pages of the helicopter's
// type, each with the label used on that page, the value to enter and a short hint.

#include "model/base.h"
#include "model/geo_point.h"
#include "util/json.h"

#include <QList>
#include <QString>

#include <optional>

class RecordLookup;
class SyncRecord;

enum class FmsKind { aw139, aw169, other };
QString label(FmsKind kind);
// The name of the type's FMS control unit; empty for other types.
QString shortLabel(FmsKind kind);
// By the helicopter's model name ("" without a helicopter).
FmsKind fmsKindOf(const QString& model);

struct FmsItem {
    QString label;
    std::optional<QString> value; // none: the crew enters it
    QString hint;
    bool highlight = false; // show in the warning colour
};

struct FmsSection {
    QString title; // "1  POS INIT"
    QList<FmsItem> items;
    QString source; // the manual section the layout follows
};

// What the pages read of the leg's computed loadsheet.
struct FmsMassBalance {
    struct Row {
        QString label;
        double ownKg = 0; // stretchers excluded
    };
    double emptyKg = 0;
    double emptyArmMm = 0;
    double picKg = 0;
    double sicKg = 0;
    double baggageKg = 0;
    std::optional<double> fobKg;
    double aumKg = 0;
    double stretcherKg = 0; // all stretcher stations of all rows
    QList<Row> rows;
};

struct FmsInputs {
    FmsKind kind = FmsKind::other;
    std::optional<GeoPoint> position; // shown as the present position
    QString from;                     // leg origin; "" for none
    QString to;
    std::optional<double> legFob; // the leg's "fob"
    QString metar;                // raw METAR of the origin
    std::optional<FmsMassBalance> massBalance;
};

struct FmsSetup {
    FmsKind kind = FmsKind::other;
    QList<FmsSection> sections;
    std::optional<FmsMassBalance> massBalance;

    static FmsSetup build(const FmsInputs& inputs);
};

// The first METAR of a weather ("meteo") record for an aerodrome: its entry, else the first.
QString firstMetar(const SyncRecord* meteo, const QString& aerodrome);

// The present position for the pages: the recorded take-off place, else the landing site
// whose code or name is the leg's origin, else the base's position (BasePlaces::of).
std::optional<GeoPoint> fmsDeparturePoint(const RecordLookup& lookup, const std::optional<Base>& base,
                                          const QString& legFrom, const std::optional<GeoPoint>& takeoffPlace);
