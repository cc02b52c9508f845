#pragma once

// The mass-and-balance data of one cabin configuration: empty mass and moments, pilot seats,
// the rows of stations on which people, patients and equipment are placed, baggage, fuel,
// structural masses and the centre-of-gravity envelopes. Plain values; masses in kg, arms in
// mm, moments in kg·mm. Stored as the "mb" map of a configuration.

#include "model/helicopter.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

enum class MbStationKind { seat, stretcher, equipment };

inline constexpr std::array allMbStationKinds{MbStationKind::seat, MbStationKind::stretcher, MbStationKind::equipment};

QString key(MbStationKind kind);
// The kind stored under a name; seat for anything else.
MbStationKind parseMbStationKind(const Json& value);

struct MbRow;

struct MbStation {
    QString id;
    // The id when not given.
    QString label;
    MbStationKind kind = MbStationKind::seat;
    // No limit when absent.
    std::optional<double> maxKg;
    // Lateral arm, negative to the left.
    double bl = 0;
    // The row's arm when absent.
    std::optional<double> arm;
    bool nearExit = false;
    // Fill preference of a seat, 1 first.
    std::optional<int> preference;

    // "id", "label", "kind" always; "maxKg", "arm", "preference" when set, "bl" when not 0,
    // "nearExit" only when true.
    JsonObject toJson() const;
    // The own arm, else the row's.
    double armIn(const MbRow& row) const;

    bool operator==(const MbStation&) const = default;
};

struct MbRow {
    QString label;
    double arm = 0;
    QList<MbStation> stations;

    JsonObject toJson() const;
    // The seats of all rows in the order they are filled: by preference (none last), ties in
    // row and station order.
    static QList<MbStation> fillOrder(const QList<MbRow>& rows);
    // The rows with every seat's preference renumbered from 1: first the listed seat ids in
    // the given order, then the other seats in their current fill order. Ids that name no
    // seat are ignored; other stations stay as they are.
    static QList<MbRow> withFillOrder(const QList<MbRow>& rows, const QStringList& seatIds);

    bool operator==(const MbRow&) const = default;
};

// One envelope point: at a mass, the forward and aft (or left and right) limits.
struct MbLimit {
    double mass = 0;
    double min = 0;
    double max = 0;
    bool operator==(const MbLimit&) const = default;
};

// The forward and aft (or the two side) limits at one mass.
struct MbLimits {
    double min = 0;
    double max = 0;
    bool operator==(const MbLimits&) const = default;
};

struct MbDefinition {
    QString model;
    QString configuration;
    QString formRef;
    double emptyMass = 0;
    double emptyMoment = 0;
    double pilotArm = 0;
    double copilotArm = 0;
    double pilotBl = 0;
    double copilotBl = 0;
    double emptyLatMoment = 0;
    QList<MbLimit> latEnvelope;
    QString source;
    QList<MbRow> rows;
    double baggageFrontArm = 0;
    double baggageRearArm = 0;
    double baggageMaxKg = 9999;
    double floatsMass = 0;
    double floatsArm = 0;
    double liferaftsMass = 0;
    double liferaftsArm = 0;
    double fuelArm = 0;
    // [fuel kg, arm mm] pairs.
    QList<std::pair<double, double>> fuelArmTable;
    double fuelConsumptionKgH = 300;
    int fuelStepMinutes = 20;
    int fuelSteps = 5;
    double mtom = 0;
    double mlm = 0;
    double mtw = 0;
    QList<MbLimit> envelope;
    QStringList notes;
    QStringList footnotes;
    double defaultTaxiFuel = 20;
    // By kind of person, the defaults first ("crew", "male", "female", "child", "infant"),
    // stored values laid over them and further stored kinds after them.
    QList<std::pair<QString, double>> standardMasses = defaultStandardMasses();

    static QList<std::pair<QString, double>> defaultStandardMasses();

    // A definition from its stored map; nullopt when a value has the wrong shape (a text key,
    // list, map, station id or label, row or station number, standard mass or envelope point).
    // Unreadable numbers at the top level take their defaults.
    static std::optional<MbDefinition> fromJson(const JsonObject& map);
    // Nullopt for an empty map, a map without a non-null "emptyMass", or one that does not read.
    static std::optional<MbDefinition> tryParse(const JsonObject& map);

    // Every key in stored order; "source" only when not empty; standard masses with the
    // defaults merged in.
    JsonObject toJson() const;

    // All stations of all rows, row after row.
    QList<MbStation> stations() const;
    std::optional<double> standardMass(const QString& kind) const;

    // emptyMoment / emptyMass; 0 without an empty mass.
    double emptyArm() const;
    // The fuel arm of the table interpolated at the fuel mass (held at its ends); fuelArm
    // when the table has fewer than two entries.
    double fuelArmFor(double fuelKg) const;
    // The envelope limits at a mass, interpolated between points; nullopt outside the mass
    // range of the points or without points.
    std::optional<MbLimits> limitsAt(double mass) const;
    std::optional<MbLimits> latLimitsAt(double mass) const;
    // Without a longitudinal envelope no C.G. is in limits.
    bool inLimits(double mass, double cg) const;
    // Without a lateral envelope every lateral C.G. is in limits.
    bool inLatLimits(double mass, double latCg) const;

    bool operator==(const MbDefinition&) const = default;
};

// The definition of a cabin configuration: the stored map parsed, with "configuration" set
// to the configuration's name when that is not empty and "model" to the given model when
// the map names none. Nullopt when the map holds no valid definition.
std::optional<MbDefinition> definitionOf(const HeliConfig& config, const QString& model);
