#pragma once

// The aircraft systems of the simulator that hang on the power test: lighting, environmental
// control, hydraulics, fuel, the miscellaneous switches and the maintenance and test pages.
// Each holds its settings as plain fields and answers what its page shows.

#include "ui/simulator/model/sim_power.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <optional>

// A level in percent moved by ten and kept within 0..100 (dimmers and flows).
double simStepPercent(double value, double delta);

class SimLighting {
public:
    double instrumentLevel = 80.0;
    double consoleLevel = 60.0;
    double overheadLevel = 60.0;
    double domeLevel = 40.0;
    bool positionLights = true;
    bool antiCollision = true;
    bool strobeLights = false;
    bool landingLight = false;
    bool searchLight = false;
    bool cabinLights = true;
    bool stormLight = false;

    struct Switch {
        const char* label;
        bool SimLighting::*field;
        const char* breaker;
    };
    // The light switches top to bottom with the breaker of each lamp.
    static const std::array<Switch, 7>& switches();
    // A lamp shows only while its switch is on and its breaker powered.
    bool lampLit(const Switch& s, const SimPower& power) const { return this->*s.field && power.on(QLatin1String(s.breaker)); }
    static bool instrumentLive(const SimPower& power) { return power.on(QStringLiteral("LT INST PNL")); }
};

class SimEcs {
public:
    QString mode = QStringLiteral("AUTO"); // "ONLY VENT", "AUTO", "MANUAL" or "BACKUP"
    double temp = 21.0;
    double cockpit = 50.0;
    double cabin = 10.0;
    bool waves = false;
    bool sov1Open = true;
    bool sov2Open = true;

    static const QStringList& modes();
    static bool powered(const SimPower& power) { return power.on(QStringLiteral("ECS CTRL")); }
    bool tempActive(const SimPower& power) const { return mode == QLatin1String("AUTO") && powered(power); }
    bool flowActive() const { return mode != QLatin1String("AUTO"); }
    bool wavesShown() const { return mode != QLatin1String("BACKUP"); }
    // 15..30 degrees in steps of one.
    void stepTemp(double delta) { temp = std::clamp(temp + delta, 15.0, 30.0); }
    // "21 °C" while powered, else "--".
    QString reading(const SimPower& power) const;
    // The text of a valve's open key: "AUTO" in mode AUTO, else "OPEN".
    QString openLabel() const { return mode == QLatin1String("AUTO") ? QStringLiteral("AUTO") : QStringLiteral("OPEN"); }
    bool openLit(bool open, const SimPower& power) const { return open && powered(power); }
};

class SimHydraulics {
public:
    bool hyd1Closed = false;
    bool hyd2Closed = false;
    bool elecPump = false;

    bool closed(int n) const { return n == 1 ? hyd1Closed : hyd2Closed; }
    // Open valve and powered valve breaker; a valve the crew closed is never tested for power.
    bool pressurised(int n, const SimPower& power) const;
    // 0, or 3000 psi, 3200 with the pump switch on (the switch alone, not its breaker).
    int pressure(int n, const SimPower& power) const;
    bool pumpLit(const SimPower& power) const { return elecPump && power.on(QStringLiteral("HYD ELEC PUMP CTRL")); }
    bool openEnabled() const { return hyd1Closed || hyd2Closed; }
    bool closeEnabled() const { return !hyd1Closed && !hyd2Closed; }
    void reopen() { hyd1Closed = hyd2Closed = false; }
    void close(int n) { (n == 1 ? hyd1Closed : hyd2Closed) = true; }
    QString pressureLine(const SimPower& power) const;
};

class SimFuel {
public:
    static constexpr double full = 220.0;
    static constexpr double capacity = 280.0;
    static constexpr double burnPerStep = 28.0;

    double fuelL = full;
    double fuelR = full;
    bool pumpL = true;
    bool pumpR = true;
    bool sovLOpen = true;
    bool sovROpen = true;
    std::optional<QString> sovMsg;

    double quantity(int side) const { return side == 1 ? fuelL : fuelR; }
    bool valveOpen(int side) const { return side == 1 ? sovLOpen : sovROpen; }
    bool pumpSwitch(int side) const { return side == 1 ? pumpL : pumpR; }
    void togglePump(int side) { (side == 1 ? pumpL : pumpR) = !pumpSwitch(side); }
    // The switch is on and the pump's breaker powered.
    bool pumpOn(int side, const SimPower& power) const;
    bool feedRunning(int side, const SimPower& power) const { return pumpOn(side, power) && valveOpen(side); }
    // Ten minutes of flight: 28 kg from each tank whose own feed runs; no crossfeed.
    void burn(const SimPower& power);
    // A valve moves only when its command breaker is powered; otherwise the message is set.
    void command(int side, bool open, const SimPower& power);
    void refuel() { fuelL = fuelR = full; }
    // "220 kg"
    QString quantityText(int side) const;
    static QString commandBreaker(int side, bool open);
};

class SimMisc {
public:
    QString wiperSpeed = QStringLiteral("OFF"); // "OFF", "INTERM", "SLOW", "FAST"
    QString wiperMode = QStringLiteral("SINGLE"); // "SINGLE", "DUAL"
    bool wash = false;
    QString pitotMode = QStringLiteral("AUTO"); // "ON", "OFF", "AUTO"
    bool auralLowHeight = false;
    bool chipBurn = false;

    // One of the two wiper breakers suffices.
    static bool wiperPowered(const SimPower& power);
    // Both heaters must be powered.
    static bool pitotPowered(const SimPower& power);
    bool wipersActive(const SimPower& power) const { return wiperSpeed != QLatin1String("OFF") && wiperPowered(power); }
    bool pitotActive(const SimPower& power) const { return pitotMode != QLatin1String("OFF") && pitotPowered(power); }
    bool burnLit(const SimPower& power) const { return chipBurn && power.on(QStringLiteral("XMS CHIP BURN")); }
};

class SimMaintenance {
public:
    struct Option {
        QString name;
        QString state;
    };
    struct OptionRow {
        Option left;
        Option right;
    };
    static constexpr int optionPages = 8;

    int ammcTab = 0;
    int optPageNo = 0;
    QHash<QString, QString> testResults;

    // The rows shown on a page (0..7, clamped): rows with a blank left name are left out.
    static QList<OptionRow> visibleRows(int page);
    int shownPage() const { return std::clamp(optPageNo, 0, optionPages - 1); }

    struct Test {
        const char* name;
        double x;
        double y;
    };
    static const std::array<Test, 6>& tests();
    // "OK" while the essential bus is live, else "FAIL"; a new run overwrites the last.
    void run(const QString& test, const SimPower& power) { testResults.insert(test, power.ess() ? QStringLiteral("OK") : QStringLiteral("FAIL")); }
};
