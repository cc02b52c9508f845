#pragma once

// The areas of the demo company, each one entry in its own file of this folder, seeded in the
// order of the list: an area reads what the areas above it wrote (each area's records are
// posted before the next one begins). An area's own helpers live in a namespace named after
// it, as the files are compiled in batches.

#include "demo/demo_context.h"

#include <utility>

namespace DevServer::Demo {

void peopleAndSkills(Context& demo);
void basesAndFleet(Context& demo);
void maintenance(Context& demo);
void rostersAndDuties(Context& demo);
// A maintenance flight, after the activities of the missions tied to no base.
void maintenanceFlights(Context& demo);
// The weather source of the data set, and the briefing of the duties open today.
void weather(Context& demo);
void missionsAndMedical(Context& demo);
void flightsAndLogbooks(Context& demo);
void forms(Context& demo);
void lineServices(Context& demo);
void peopleGroups(Context& demo);
void peopleDetails(Context& demo);
void peoplePhotosAndCards(Context& demo);
void safety(Context& demo);
void authorityAndManuals(Context& demo);
void pay(Context& demo);
void buildingScans(Context& demo);
// Needs the activities and the landing sites of the areas above it.
void fleetAtActivitiesAndSites(Context& demo);
// After the missions, whose crews and centres talk in the chats.
void comms(Context& demo);
// Last: a copy of everything the others wrote.
void companyBackup(Context& demo);

inline constexpr std::pair<const char*, void (*)(Context&)> areas[] = {
    {"people and skills", peopleAndSkills},
    {"people groups", peopleGroups},
    {"people details", peopleDetails},
    {"people photos and cards", peoplePhotosAndCards},
    {"bases and fleet", basesAndFleet},
    {"maintenance", maintenance},
    {"rosters and duties", rostersAndDuties},
    {"maintenance flights", maintenanceFlights},
    {"weather", weather},
    {"missions and medical", missionsAndMedical},
    {"flights and logbooks", flightsAndLogbooks},
    {"forms", forms},
    {"line services", lineServices},
    {"safety", safety},
    {"authority and manuals", authorityAndManuals},
    {"pay", pay},
    {"building scans", buildingScans},
    {"fleet at activities and sites", fleetAtActivitiesAndSites},
    {"comms", comms},
    {"backup", companyBackup},
};

} // namespace DevServer::Demo
