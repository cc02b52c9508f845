#pragma once

// The whole simulator state: the page shown and every system's settings. It lives as long as the
// simulator screen and starts from the defaults each time the screen is opened.

#include "ui/simulator/model/sim_avionics.h"
#include "ui/simulator/model/sim_power.h"
#include "ui/simulator/model/sim_systems.h"

#include <QString>

enum class Aw169Page {
    home,
    elec,
    fuel,
    hyd,
    ecs,
    light,
    breakers,
    test,
    misc,
    tune,
    tuneDetail,
    direct,
    fpl,
    maint,
    utils,
    utilsTuning,
    other,
};

struct Aw169State {
    Aw169Page page = Aw169Page::home;
    QString title; // of the page for functions the model leaves out

    SimElectrical elec;
    SimBreakers breakers;
    SimLighting light;
    SimEcs ecs;
    SimHydraulics hyd;
    SimFuel fuel;
    SimFms fms;
    SimMaintenance maint;
    SimRadios radios;
    SimTransponder xpdr;
    SimMisc misc;

    SimPower power() const { return SimPower(elec, breakers); }
    void go(Aw169Page to, const QString& newTitle = {})
    {
        page = to;
        title = newTitle;
    }
    // The text of the page's title bar ("" for the home page).
    QString pageTitle() const;
};
