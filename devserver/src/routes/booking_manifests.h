#pragma once

// The booking service's passenger lists of line flights: the manifest and the identity
// documents of each flight, kept as the booking side sends them. The records of the line
// flights carry only the counters.

#include "store/database.h"
#include "util/json.h"

#include <optional>
#include <string>

namespace DevServer::BookingManifests {

struct Manifest {
    JsonArray passengers;
    JsonArray documents;
};

void put(LockedDb& db, const std::string& flightId, const JsonArray& passengers, const JsonArray& documents = {});
std::optional<Manifest> get(LockedDb& db, const std::string& flightId);

} // namespace DevServer::BookingManifests
