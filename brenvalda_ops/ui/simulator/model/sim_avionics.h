#pragma once

// The avionics of the simulator: the flight plans and direct-to over a built-in training
// database, the five radios and the transponder.

#include "ui/simulator/model/sim_power.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

// Distance (NM) and initial bearing (degrees, 0..360) from point 1 to point 2 on a sphere.
std::pair<double, double> simLeg(double lat1, double lon1, double lat2, double lon2);
// Time en route at 130 kt as "HH:MM", minutes rounded half away from zero.
QString simEte(double nm);

class SimFms {
public:
    struct Entry {
        QString id;
        QString type;
    };
    struct Row {
        QString text;
        QString info;
        bool isHeading = false;
    };
    struct Airport {
        QString id;
        double lat;
        double lon;
    };

    static const QStringList& mainWaypoints();
    // Bearing and distance from main waypoint `from` to `to`.
    static int tableBearing(int from, int to);
    static int tableDistance(int from, int to);
    static const QList<Airport>& airports();
    static const QStringList& planNames();
    static const QList<QList<Entry>>& plan(int index);
    static QString sectionTitle(int section);
    static const QStringList& categoryLabels();
    static const QStringList& categoryWaypoints(int tab);

    int fplIndex = 0;
    int fplPageNo = 0;
    int directTab = 0;
    int directPageNo = 0;
    int directFrom = 0;
    std::optional<QString> directTo;
    std::optional<double> directDist;
    std::optional<double> directBrg;

    // The rows of the shown plan: a heading per section, then its waypoints.
    QList<Row> fplRows() const;
    int fplPageCount() const;
    // Clamps and stores the page; gives the rows of the page (at most eight).
    QList<Row> fplPageRows();
    void switchPlan()
    {
        fplIndex = (fplIndex + 1) % 2;
        fplPageNo = 0;
    }

    int directPageCount() const;
    QStringList directPageWaypoints();
    void selectTab(int tab)
    {
        directTab = tab;
        directPageNo = 0;
    }
    void nextFrom() { directFrom = (directFrom + 1) % 5; }
    QString fromId() const { return mainWaypoints().at(directFrom); }
    // False when there is no distance data from the chosen start; nothing changes then.
    bool activateDirect(const QString& id);
    void cancelDirect() { directTo.reset(); }
    // "NO ACTIVE DIRECT TO" or the line of the active direct-to.
    QString statusLine() const;
};

class SimRadio {
public:
    QString label;
    std::optional<QString> breaker;
    double active = 0;
    double standby = 0;
    double step = 0;
    double min = 0;
    double max = 0;
    QList<QPair<QString, double>> presets;

    int decimals() const { return step >= 0.1 ? 1 : step >= 0.05 ? 2 : 3; }
    QString fmt(double value) const { return QString::number(value, 'f', decimals()); }
    // Steps stop at the ends of the range.
    void stepStandby(int direction) { standby = std::clamp(standby + direction * step, min, max); }
    void swap() { std::swap(active, standby); }
    bool powered(const SimPower& power) const { return power.ess() && (!breaker || power.on(*breaker)); }
    QString activeText(const SimPower& power) const { return powered(power) ? fmt(active) : QStringLiteral("---"); }
};

class SimRadios {
public:
    static constexpr int transponderIndex = 5;

    SimRadios();
    QList<SimRadio> radios; // ADF, NAV1, NAV2, VHF1, VHF2
    int tuneIndex = 0;
    int presetPage = 0;
    bool manualTuning = true;

    void choose(int index)
    {
        tuneIndex = index;
        presetPage = 0;
    }
    SimRadio& tuned() { return radios[std::clamp(tuneIndex, 0, 4)]; }
    int presetPageCount() const;
    // Clamps and stores the page; gives the presets shown (at most five).
    QList<QPair<QString, double>> shownPresets();
};

class SimTransponder {
public:
    QString mode = QStringLiteral("STBY"); // "OFF", "STBY", "ON", "ALT"
    QString active = QStringLiteral("0033");
    QString standby = QStringLiteral("1234");
    QString entry;

    bool replying(const SimPower& power) const { return power.ess() && mode != QLatin1String("OFF"); }
    QString activeText(const SimPower& power) const { return replying(power) ? active : QStringLiteral("----"); }
    // The entry padded with "_" while one is typed, else the standby code.
    QString standbyText() const;
    void type(int digit);
    void clear() { entry.clear(); }
    bool canEnter() const { return entry.size() == 4; }
    void enter();
    void swap() { std::swap(active, standby); }
};
