#pragma once

// The mass and balance of one leg: the loads on the stations of a cabin configuration turned
// into the lines of a loadsheet, the take-off mass and C.G., the C.G. after each step of fuel
// burn, the endurance, the head counts and the limits exceeded. A pure function of the
// definition and the loads.

#include "mb/mb_definition.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

struct MbInput {
    double picKg = 0;
    double sicKg = 0;
    QHash<QString, double> stationKg;
    // Stations holding a person who is not crew, and those holding a crew member.
    QSet<QString> paxStations;
    QSet<QString> crewStations;
    double bagFrontKg = 0;
    double bagRearKg = 0;
    bool floats = false;
    bool liferafts = false;
    double taxiFuel = 0;
    // At engine start, taxi fuel included.
    double fob = 0;
    // Last-minute change; may be negative, 0 for none.
    double lmcKg = 0;
    // The fuel arm at fob when absent.
    std::optional<double> lmcArm;
};

struct MbLine {
    QString label;
    double mass = 0;
    double arm = 0;
    double moment = 0;
    bool operator==(const MbLine&) const = default;
};

struct MbFuelStep {
    // Since take-off; 0 is the take-off.
    int minutes = 0;
    double fuel = 0;
    double mass = 0;
    double cg = 0;
    // mtom - mass.
    double margin = 0;
    bool inLimits = false;
    double latCg = 0;
    bool latInLimits = true;
};

struct MbResult {
    MbLine empty;
    MbLine pic;
    MbLine sic;
    MbLine dom;
    QList<MbLine> rows;
    MbLine baggage;
    MbLine floats;
    MbLine liferafts;
    MbLine fob;
    std::optional<MbLine> lmc;
    // All-up mass at engine start, taxi fuel included.
    MbLine aum;
    double taxiFuel = 0;
    double tom = 0;
    double cg = 0;
    double latCg = 0;
    // fuelSteps + 1 entries; none where the fuel would be negative.
    QList<std::optional<MbFuelStep>> steps;
    int enduranceMin = 0;
    int paxCount = 0;
    double paxKg = 0;
    int crewCount = 0;
    double crewKg = 0;
    // Limits exceeded, in the order found.
    QStringList warnings;

    bool ok() const { return warnings.isEmpty(); }
};

MbResult computeMassBalance(const MbDefinition& definition, const MbInput& input);

namespace MbFormat {

// A whole number without decimals, any other number in its shortest form.
QString plain(double value);

} // namespace MbFormat
