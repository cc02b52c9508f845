#pragma once

// The mass-and-balance data of one cabin configuration: empty mass and moments, pilot seats,
// the rows of stations on which people, patients and equipment are placed, baggage, fuel,
// structural masses and the centre-of-gravity envelopes. Plain values; masses in kg, arms in
// mm, moments in kg·mm. Stored as the "mb" map of a configuration.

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
};

struct MbRow {
    QString label;
    double arm = 0;
    QList<MbStation> stations;
};

// One envelope point: at a mass, the forward and aft (or left and right) limits.
struct MbLimit {
    double mass = 0;
    double min = 0;
    double max = 0;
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

    // All stations of all rows, row after row.
    QList<MbStation> stations() const;
    std::optional<double> standardMass(const QString& kind) const;
};
