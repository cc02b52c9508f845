#pragma once

// The weather of the demo company. This stand-in fetches from no weather service; for the demo
// data set it makes up plausible METAR, TAF and NOTAM texts instead, so that a first-time user
// and the journeys see a duty's briefing. Every text says it is demo data. Any other data set
// has no weather source.

#include "store/database.h"

#include "util/json.h"

#include <QStringList>

#include <cstdint>

namespace DevServer::DemoWeather {

inline constexpr const char* source = "Demo data of the development server (no weather service)";

struct Reports {
    JsonObject metars; // station code to METAR text
    JsonObject tafs;   // station code to TAF text
    JsonArray notams;  // maps with "location", "number", "start", "end", "text"
};

// Whether the data set takes its weather from here.
bool on(LockedDb& db);
// Set by the demo company's seed.
void switchOn(LockedDb& db);

// The reports of the stations at that moment (UTC milliseconds): the same for a station within
// one half hour, the METAR of the last half hour's observation.
Reports reports(const QStringList& stations, std::int64_t nowMillis);

} // namespace DevServer::DemoWeather
