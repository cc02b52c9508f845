// The booking service: the passenger manifest of a line flight, for those who may see it.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "routes/booking_manifests.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/store_lookup.h"

#include "line/booking.h"
#include "model/person.h"

namespace DevServer {

void addBookingRoutes(Routes& routes, Server& server)
{
    routes.get(R"(/api/booking/flights/([^/]+)/passengers)", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string flightId = request.pathPart(1);
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const std::optional<LineFlight> flight = LineFlightLookups::lineFlight(lookup, toQString(flightId));
        if (!flight) throw HttpError(404, "Not found");
        // Names, documents and masses of passengers: the same test the screens make, made here.
        requireRight(lookup, request, [&](const Person& me) { return BookingRules::canSeePassengers(me, *flight, lookup); },
                     "Only the office, the check-in desk and the crew of this flight may see its passengers");
        const std::optional<BookingManifests::Manifest> manifest = BookingManifests::get(db, flightId);
        JsonObject answer;
        answer["passengers"] = manifest ? manifest->passengers : JsonArray();
        answer["documents"] = manifest ? manifest->documents : JsonArray();
        return Reply::json(answer);
    });
}

} // namespace DevServer
