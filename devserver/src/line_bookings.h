#pragma once

// The office's side of the booking service beside the manifests: the bookings cancelled (by the
// office or by the passengers on the website), the identity documents' bytes, and which
// bookings a flight's move or cancellation touched (the only ones its notice mail may reach).

#include "database.h"

#include "util/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace DevServer {
class StoreLookup;
}

namespace DevServer::LineBookings {

void ensureTables(LockedDb& db);

struct Cancelled {
    std::string bookingId;
    std::string travellerId;
    std::string flightId;
    // The passenger's manifest entry as it was.
    JsonObject passenger;
    // "passenger" or "office".
    std::string by;
    std::string byName;
    std::int64_t atMillis = 0;
};
void recordCancellation(LockedDb& db, const Cancelled& cancelled);

void putDocument(LockedDb& db, const std::string& documentId, const std::string& bytes, const std::string& contentType);

// The booking accounts' addresses of these passengers, each once: the passenger's "email", else
// that of the person named by "userId"; anything but one plain address is left out, so no
// header can be slipped in.
std::vector<std::string> recipients(const StoreLookup& lookup, const std::vector<const JsonObject*>& passengers);

} // namespace DevServer::LineBookings
