#pragma once

// The few groups of a raw METAR that the FMS pages fill in. Lenient: never fails; whatever
// cannot be found stays empty.

#include <QString>

#include <optional>

struct Metar {
    QString station;                // "" when none was found
    std::optional<QString> wind;    // "270/15 G25 kt"
    std::optional<int> temperature; // degrees Celsius
    std::optional<int> qnh;         // hectopascals

    static Metar parse(const QString& raw);
};
