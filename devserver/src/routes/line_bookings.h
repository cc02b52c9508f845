#pragma once

// The office's side of the booking service beside the manifests: the bookings cancelled (by the
// office or by the passengers on the website), the identity documents' bytes, and which
// bookings a flight's move or cancellation touched (the only ones its notice mail may reach).

#include "store/database.h"

#include "util/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace DevServer {
class Server;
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

// The office books one passenger (POST /api/booking/flights/<id>/book, body and answer as
// there) as the signed-in user; throws HttpError with the refusal.
JsonObject bookByOffice(Server& server, LockedDb& db, const std::string& userId, const std::string& flightId,
                        const JsonObject& body);
// A booking sold elsewhere (the website): its passengers, each with its own "id", join the
// manifest as sent under one new booking id, which is given back. Both kinds of booking count
// the flight's booked figures again.
std::string takeBooking(Server& server, LockedDb& db, const std::string& flightId, JsonArray passengers);

// The office takes an office booking off (POST /api/booking/bookings/<id>/cancel) as that user;
// a passenger cancels their own booking on the website. Both are kept among the cancelled
// passengers and count the flight's figures again; HttpError on a refusal.
void cancelByOffice(Server& server, LockedDb& db, const std::string& userId, const std::string& bookingId);
void cancelOnWebsite(Server& server, LockedDb& db, const std::string& bookingId);

// The check-in desk, as that user: a change of a booked passenger (POST
// /api/booking/bookings/<id>/terminal), a walk-in (POST /api/booking/flights/<id>/walkins,
// answer as there) and the cancellation of a flight; HttpError on a refusal.
void changeAtDesk(Server& server, LockedDb& db, const std::string& userId, const std::string& bookingId, const JsonObject& body);
JsonObject addWalkIn(Server& server, LockedDb& db, const std::string& userId, const std::string& flightId, const JsonObject& body);
void cancelFlight(Server& server, LockedDb& db, const std::string& userId, const std::string& flightId, const std::string& reason);

// The booking accounts' addresses of these passengers, each once: the passenger's "email", else
// that of the person named by "userId"; anything but one plain address is left out, so no
// header can be slipped in.
std::vector<std::string> recipients(const StoreLookup& lookup, const std::vector<const JsonObject*>& passengers);

} // namespace DevServer::LineBookings
