#pragma once

// Pieces the maintenance flight's card and its detail page share.

#include <QString>

class Duty;
class Repo;

struct MxFlightItem {
    const char* key;
    const char* label;
};
inline constexpr MxFlightItem mxFlightItems[] = {{"route", "Route"},          {"block", "Block time"},
                                                 {"air", "Flight time"},      {"landings", "Landings"},
                                                 {"fuelStart", "Fuel at start (kg)"}, {"fuelEnd", "Fuel at end (kg)"}};

// The duty helicopter's registration, or none.
QString mxFlightHeli(const Repo& repo, const Duty& duty, const QString& none);
