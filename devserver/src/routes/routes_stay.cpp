// Stays: the booking e-mail of a hotel, sent by the server.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/request_json.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/mail_outbox.h"
#include "store/store_lookup.h"

#include "model/person.h"
#include "travel/stay.h"
#include "travel/travel.h"
#include "util/dates.h"

namespace DevServer {

namespace {

// Takes a day from the body as text. The length must be exactly ten as well as the parse
// succeeding, so every accepted day has the same width, which the comparison of the two days in
// the route relies on.
std::string routesStayDay(const JsonObject& body, const char* key)
{
    const std::string text = RequestJson::requireText(body, key, 10);
    if (text.size() != 10 || !tryParseIsoDay(QString::fromStdString(text)))
        throw badRequest(std::string("\"") + key + "\" must be an ISO date");
    return text;
}

} // namespace

void addStayRoutes(Routes& routes, Server& server)
{
    routes.post("/api/stay/booking-mail", RouteAccess::signedIn,
                guarded(server,
                        {[](const Person& me) { return PersonTravel::canManageTravel(me); },
                         "Only those who manage travel may send booking lists"},
                        [&server](const Request& request) {
        const JsonObject body = request.jsonBody();
        const std::string placeId = RequestJson::requireText(body, "placeId", 200);
        const std::string from = routesStayDay(body, "from");
        const std::string to = routesStayDay(body, "to");
        // Compares plain text: with year, month and day at fixed width, text order is date order,
        // as in "2024-09-30" < "2024-10-01". Equal days pass.
        if (to < from) throw badRequest("\"to\" lies before \"from\"");
        Mail mail;
        {
            // The lock lives only in this inner block. The draft is copied out into "mail", so the
            // database is free again while the mail is being sent.
            auto db = server.database().lock();
            const StoreLookup lookup(db);
            const QString place = QString::fromStdString(placeId);
            if (!TravelLookups::hotel(lookup, place)) throw HttpError(404, "No such place to stay");
            const QString first = QString::fromStdString(from), last = QString::fromStdString(to);
            // An empty list is refused before a draft is made, so the place never gets a mail
            // without guests.
            if (StayLookups::stayBookingList(lookup, place, first, last).isEmpty())
                throw badRequest("Nobody stays there these nights");
            const StayMail draft = StayLookups::stayBookingMail(lookup, place, first, last);
            mail = {draft.to.trimmed().toStdString(), draft.subject.toStdString(), draft.body.toStdString()};
        }
        // One plain address: a stored address cannot add recipients or headers.
        if (!isPlainMailAddress(mail.to)) throw badRequest("The place has no usable e-mail address for bookings");
        // Logged only after sending returned; if sending throws, neither the log line nor the
        // reply with the address follows.
        server.mail().send(mail);
        server.log("stay booking mail place=" + placeId + " by=" + request.signedIn().userId);
        return Reply::json(JsonObject{{"to", std::string_view(mail.to)}});
    }));
}

} // namespace DevServer
