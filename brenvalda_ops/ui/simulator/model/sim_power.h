#pragma once

// The electrical side of the simulator: four sources and four two-position switches decide which
// buses are live, a fixed table of circuit breakers hangs on those buses, and `SimPower` answers
// the one question every other system asks: is this piece of equipment powered?

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Sources and switches. A switch field is true in AUTO and false in OVRD.
class SimElectrical {
public:
    bool gen1 = true;
    bool gen2 = true;
    bool batt = true;
    bool extPower = false;
    bool genBusAuto = true;
    bool busTieAuto = true;
    bool nonEssLAuto = true;
    bool nonEssRAuto = true;

    // The essential bus: any source will do, the battery included.
    bool ess() const { return gen1 || gen2 || batt || extPower; }
    // The main buses: a generator through GEN BUS in AUTO, or external power whatever GEN BUS says.
    bool mainLive() const { return (genBusAuto && (gen1 || gen2)) || extPower; }
    // One of "ESS1", "ESS2", "MAIN1".."MAIN4", "NONESS1".."NONESS4".
    bool busLive(const QString& bus) const;

    // What the ELECTRIC page draws; no bus depends on these.
    bool busTieDrawnLive() const { return busTieAuto && mainLive(); }
    bool genBusDrawnLive() const { return genBusAuto && (gen1 || gen2 || extPower); }

    // The top RESET: both NON ESS switches back to AUTO, BUS TIE as it is.
    void resetNonEss() { nonEssLAuto = nonEssRAuto = true; }
    // The GEN BUS RESET: GEN BUS to AUTO and both generators on.
    void resetGenBus()
    {
        genBusAuto = true;
        gen1 = gen2 = true;
    }
};

struct SimBreaker {
    QString name;
    QString group;
    QString bus;
    QString amps;
};

// The breaker states and the BREAKERS page's place (group and page of ten).
class SimBreakers {
public:
    SimBreakers();

    static const QList<SimBreaker>& table();
    // The groups in the order of their first row.
    static const QStringList& groups();
    static QList<SimBreaker> rowsOf(const QString& group);
    static const SimBreaker* find(const QString& name);

    bool isClosed(const QString& name) const { return closed_.value(name, true); }
    void setClosed(const QString& name, bool closed);
    // A tap on a tile: tripped becomes closed, closed becomes tripped.
    void toggle(const QString& name) { setClosed(name, !isClosed(name)); }
    int closedCount() const;

    // The page's place, clamped and stored back as the page is built.
    int group = 0;
    int page = 0;
    void clampPlace();
    int pageCount() const;
    // The first group of the tab strip shown (strips of three).
    int stripStart() const { return (group / 3) * 3; }
    bool canStripBack() const { return stripStart() > 0; }
    bool canStripForward() const { return stripStart() + 3 < groups().size(); }
    void selectGroup(int g)
    {
        group = g;
        page = 0;
    }
    // The strip keys keep the page; the next build clamps it.
    void stripBack() { group = stripStart() - 3; }
    void stripForward() { group = stripStart() + 3; }

private:
    QHash<QString, bool> closed_;
};

// The power test of the pages.
class SimPower {
public:
    SimPower(const SimElectrical& electrical, const SimBreakers& breakers) : elec_(electrical), breakers_(breakers) {}

    bool ess() const { return elec_.ess(); }
    bool busLive(const QString& bus) const { return elec_.busLive(bus); }
    // The named breaker is closed and its bus live; a name the table does not hold follows the
    // essential bus.
    bool on(const QString& name) const;

private:
    const SimElectrical& elec_;
    const SimBreakers& breakers_;
};
