// The check-in desk's side of the booking service: changes of a booked passenger at the desk,
// walk-ins, the search of registered travellers, and the cancellation of a line flight with the
// e-mail to its passengers. Only the check-in desk (terminal staff, the office) may call them;
// each change is kept in the flight's manifest and the flight record's desk figures
// ("terminalPax", "bookedUpdatedAt", the cancellation fields) go out by synchronisation.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/long_polls.h"
#include "http/request_json.h"
#include "routes/booking_manifests.h"
#include "routes/line_bookings.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/record_store.h"
#include "store/secrets.h"
#include "store/store_lookup.h"
#include "store/sync_exchange.h"

#include "flight/flight_log.h"
#include "line/booking.h"
#include "line/terminal.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/patch_builder.h"
#include "model/person.h"
#include "util/dates.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <set>

namespace DevServer {

namespace {

// The caller, when they may work the check-in desk.
Person routesTerminalDesk(const StoreLookup& lookup, const std::string& userId)
{
    // The same test as in the route guard, made again here because changeAtDesk, addWalkIn and
    // cancelFlight get a bare user id and cannot tell whether a guard ran before them. They drop
    // the returned person and need only the refusal.
    return requireRight(lookup, userId, [](const Person& me) { return PersonTerminal::canWorkTerminal(me); },
                        "Only the check-in desk may change check-in records");
}

// The right of the check-in desk's routes, stated where they are registered.
RouteRight routesTerminalRight()
{
    return {[](const Person& me) { return PersonTerminal::canWorkTerminal(me); }, "Only the check-in desk may change check-in records"};
}

// Serves as a lookup and as an existence check: several callers ignore the result and rely on the
// 404 to end the request before anything is written.
LineFlight routesTerminalFlight(const StoreLookup& lookup, const std::string& id)
{
    const std::optional<LineFlight> flight = LineFlightLookups::lineFlight(lookup, toQString(id));
    if (!flight) throw HttpError(404, "No such line flight");
    return *flight;
}

// What routesTerminalFind hands back. The manifest is a copy of its own, so changes to it count
// only once BookingManifests::put has stored them, and "index" holds only while the passenger list
// keeps its order.
struct RoutesTerminalBooking {
    std::string flightId;
    BookingManifests::Manifest manifest;
    std::size_t index = 0;
};

// The manifest entry with that booking id (and traveller id when given).
std::optional<RoutesTerminalBooking> routesTerminalFind(LockedDb& db, const std::string& bookingId, const std::string& travellerId)
{
    // The flight ids are all collected before the first manifest is read, so the statement has run
    // to its end when the same database is used again. The ordering makes the same entry win each
    // time if several would match.
    auto stmt = db.prepare("SELECT flight_id FROM booking_manifests ORDER BY flight_id");
    std::vector<std::string> flights;
    while (stmt.step()) flights.push_back(stmt.text(0));
    for (const std::string& flightId : flights) {
        std::optional<BookingManifests::Manifest> m = BookingManifests::get(db, flightId);
        if (!m) continue;
        for (std::size_t i = 0; i < m->passengers.size(); ++i) {
            const auto* p = m->passengers[i].if_object();
            if (!p) continue;
            const Json* b = p->if_contains("bookingId");
            const Json* id = p->if_contains("id");
            if (!b || !b->is_string() || b->as_string() != bookingId) continue;
            // An empty traveller id accepts the first passenger of the booking. If a booking holds
            // T1 and then T2, an empty id gives T1 and "T2" gives the second entry.
            if (!travellerId.empty() && (!id || !id->is_string() || id->as_string() != travellerId)) continue;
            // Moving the manifest out ends the use of p, b and id, which point into it; the index
            // stays right because the list moves as a whole.
            return RoutesTerminalBooking{flightId, std::move(*m), i};
        }
    }
    return std::nullopt;
}

// The server's own write of some fields of a stored record.
void routesTerminalWrite(Server& server, LockedDb& db, const std::string& id, const QString& type, const FieldChanges& changes)
{
    // Starts from the stored record so that fields outside "changes" survive the write. If there
    // is none, an empty record of the given type is begun, so callers check first that the flight
    // exists.
    std::optional<StoredRecord> before = RecordStore::load(db, id);
    SyncRecord record = before ? SyncRecord::fromJson(Json(before->toJson())) : SyncRecord(toQString(id), type);
    // The changes become a patch stamped with the server's clock and are merged into the record,
    // the same form of change that synchronisation works with.
    SyncRecord stamped = PatchBuilder(server.sync().stamps()).patchAt(server.clock().nowMillis(), type, toQString(id), changes);
    record.mergeFrom(std::move(stamped));
    // Each write takes a fresh sequence number. It is set before the stored form is built, because
    // that form copies it.
    record.seq = RecordStore::takeSeq(db);
    Json json = record.toJson();
    StoredRecord stored{id, type.toStdString(), record.seq, {}};
    if (Json* f = json.as_object().if_contains("f"); f && f->is_object()) stored.fields = std::move(f->as_object());
    // The earlier state goes along for comparison, or null when the record is new.
    RecordStore::save(db, stored, before ? &*before : nullptr, "server", server.clock().nowMillis());
    // The stamps used by the patch are saved along with the record, and the change is announced
    // last, so that whoever is told of the new sequence number finds the data already written.
    server.sync().saveStamps(db);
    server.comms().recordsChanged(RecordStore::currentSeq(db), false);
}

// The desk's passenger figures of a flight as the loadsheet reads them, and a new bookings stamp.
void routesTerminalPublish(Server& server, LockedDb& db, const std::string& flightId, const JsonArray& passengers)
{
    // Built anew from the whole passenger list instead of being adjusted, so a removed passenger
    // or a withdrawn check-in drops out by itself. With nobody checked in, an empty list is
    // written.
    JsonArray terminalPax;
    for (const Json& item : passengers) {
        const auto* p = item.if_object();
        // Only a literal true counts as checked in. The next test drops a no-show even when
        // "checkedIn" is still set.
        if (!p || p->if_contains("checkedIn") == nullptr || p->at("checkedIn") != Json(true)) continue;
        if (const Json* no = p->if_contains("noShow"); no && *no == Json(true)) continue;
        const auto number = [&](const char* k) -> std::optional<double> {
            const Json* v = p->if_contains(k);
            return v && v->is_number() ? std::optional(v->to_number<double>()) : std::nullopt;
        };
        // The scale wins over the assumed mass: with weighedKg 82.5 and massKg 90 the load gets
        // 82.5, without weighedKg it gets 90, and with neither 0.
        JsonObject load{{"s", p->at("id")}, {"kg", number("weighedKg").value_or(number("massKg").value_or(0))}};
        if (const Json* c = p->if_contains("category")) load["c"] = *c;
        if (const auto bag = number("bagKg")) load["bag"] = *bag;
        // Three keys get shorter names in the load: withAdultId becomes "with", fromStop "from"
        // and toStop "to". The key is wrapped in std::string because == on two char pointers would
        // compare addresses, not text. Null values are left out.
        for (const char* k : {"seat", "special", "withAdultId", "fromStop", "toStop"})
            if (const Json* v = p->if_contains(k); v && !v->is_null())
                load[std::string(k) == "withAdultId" ? "with" : std::string(k) == "fromStop" ? "from" : std::string(k) == "toStop" ? "to" : k] = *v;
        terminalPax.push_back(std::move(load));
    }
    // The stamp is renewed at each publish, even when the figures come out the same, since a
    // change such as a new document number shows nowhere else in the flight record.
    const QString now = FlightTime::isoUtc(QDateTime::fromMSecsSinceEpoch(server.clock().nowMillis(), QTimeZone::utc()));
    routesTerminalWrite(server, db, flightId, LineFlight::recordType,
                        FieldChanges{{QStringLiteral("terminalPax"), Json(std::move(terminalPax))},
                                     {QStringLiteral("bookedUpdatedAt"), toJson(now)}});
}

// The keys the desk may change on a booked passenger.
const std::vector<std::string>& routesTerminalKeys()
{
    // Acts as the filter for desk changes: other keys in the body are passed over without an
    // error. As "id", "bookingId", "walkIn" and "massKg" are not listed, a desk change cannot
    // touch them.
    static const std::vector<std::string> keys{"checkedIn", "noShow",  "boarded", "seat",   "weighedKg", "bagKg",   "special",
                                               "specialNote", "fromStop", "toStop", "gender", "docType", "docNumber", "docExpiry"};
    return keys;
}

// Throws on a value that does not fit its key and returns nothing otherwise. Null passes for every
// key, because changeAtDesk takes it as the wish to remove the field. Keys outside the three sets
// must be texts of at most 200 bytes.
void routesTerminalCheckValue(const std::string& key, const Json& value)
{
    if (value.is_null()) return;
    static const std::set<std::string> flags{"checkedIn", "noShow", "boarded", "special"};
    static const std::set<std::string> masses{"weighedKg", "bagKg"};
    static const std::set<std::string> stops{"fromStop", "toStop"};
    if (flags.count(key)) {
        // False is refused: a flag is either stored as true or not there at all. The removal
        // route, for instance, looks for exactly that form of "walkIn".
        if (value != Json(true)) throw badRequest("\"" + key + "\" must be true or null");
    } else if (masses.count(key)) {
        // The type is tested first, so the conversions after it only see numbers. 0 and 999.5
        // pass, 1000 does not.
        if (!value.is_number() || !std::isfinite(value.to_number<double>()) || value.to_number<double>() < 0
            || value.to_number<double>() >= 1000)
            throw badRequest("\"" + key + "\" must be a mass in kilograms");
    } else if (stops.count(key)) {
        // Both ends belong to the range, so 0 and 20 pass.
        if (!value.is_number() || value.to_number<double>() < 0 || value.to_number<double>() > 20)
            throw badRequest("\"" + key + "\" must be a stop index");
    } else if (!value.is_string() || value.as_string().size() > 200) {
        throw badRequest("\"" + key + "\" must be a short text");
    }
}

// Returns -1 for a key that is not in the body. An accepted mass is never negative, so callers can
// tell "not given" from a real 0 by testing for >= 0.
double routesTerminalNumber(const JsonObject& body, const char* key)
{
    if (!body.contains(key)) return -1;
    const std::optional<double> kg = JsonMembers::real(body, key);
    if (!kg || !std::isfinite(*kg) || *kg < 0 || *kg >= 1000)
        throw badRequest(std::string("\"") + key + "\" must be a mass in kilograms");
    return *kg;
}

// The addresses of the booking accounts of a flight's passengers, each once.
std::vector<std::string> routesTerminalRecipients(const StoreLookup& lookup, const JsonArray& passengers)
{
    // Holds pointers into "passengers", which must therefore stay unchanged until the recipients
    // have been worked out. Entries that are not objects are skipped.
    std::vector<const JsonObject*> of;
    for (const Json& item : passengers)
        if (const auto* p = item.if_object()) of.push_back(p);
    return LineBookings::recipients(lookup, of);
}

} // namespace

// Changes one passenger under the caller's lock. The fields are altered in a copy of the manifest
// and stored only after the loop, so a bad value in a later key leaves nothing half changed.
// Without "travellerId" the first passenger of the booking is meant.
void LineBookings::changeAtDesk(Server& server, LockedDb& db, const std::string& userId, const std::string& bookingId,
                                const JsonObject& body)
{
    const std::string traveller = RequestJson::optionalText(body, "travellerId", 200).value_or("");
    const StoreLookup lookup(db);
    routesTerminalDesk(lookup, userId);
    std::optional<RoutesTerminalBooking> found = routesTerminalFind(db, bookingId, traveller);
    if (!found) throw HttpError(404, "No such booking");
    // Called for its 404 alone: publishing for a flight without a record would create one.
    routesTerminalFlight(lookup, found->flightId);
    JsonObject& pax = found->manifest.passengers[found->index].as_object();
    for (const std::string& key : routesTerminalKeys()) {
        const Json* value = body.if_contains(key);
        if (!value) continue;
        routesTerminalCheckValue(key, *value);
        // Null deletes the key instead of storing a null: {"seat": null, "weighedKg": 82.5} frees
        // the seat and sets the mass, and leaves the other fields as they were.
        if (value->is_null()) pax.erase(key);
        else pax[key] = *value;
    }
    // "pax" refers into this manifest, so the changes are already in the list. The documents are
    // passed back unchanged because the manifest is stored as a whole.
    BookingManifests::put(db, found->flightId, found->manifest.passengers, found->manifest.documents);
    routesTerminalPublish(server, db, found->flightId, found->manifest.passengers);
    server.log("terminal change booking=" + bookingId + " by=" + userId);
}

// Adds a passenger who is checked in from the start. The person comes from one of three sources,
// tried in this order: a registered user, a traveller of an earlier booking, or a typed name. If
// the body holds several, the first one found decides and the others are ignored.
JsonObject LineBookings::addWalkIn(Server& server, LockedDb& db, const std::string& userId, const std::string& flightId,
                                   const JsonObject& body)
{
    const StoreLookup lookup(db);
    routesTerminalDesk(lookup, userId);
    routesTerminalFlight(lookup, flightId);
    const PaxStandardMasses masses = LineFlightLookups::paxStandardMasses(lookup);
    // A flight without bookings has no manifest yet; the walk-in then becomes the first entry of
    // an empty one.
    BookingManifests::Manifest manifest = BookingManifests::get(db, flightId).value_or(BookingManifests::Manifest{});
    const std::string id = "walkin-" + Secrets::newId().substr(0, 12);
    // One id serves as passenger id and booking id, so the answer is enough for the desk to change
    // or remove the walk-in later.
    JsonObject pax{{"id", std::string_view(id)}, {"bookingId", std::string_view(id)}, {"walkIn", true}, {"checkedIn", true}};
    PaxCategory category = PaxCategory::adult;
    std::optional<double> given;
    if (const auto personId = RequestJson::optionalText(body, "userId", 200)) {
        const auto person = Lookups::person(lookup, toQString(*personId));
        if (!person) throw badRequest("No such person");
        pax["name"] = toJson(person->fullName());
        pax["userId"] = std::string_view(*personId);
        // May be missing; then "given" stays empty and the standard mass is used below. The
        // category of a registered person stays adult.
        given = person->record().real("weight");
    } else if (const auto travellerId = RequestJson::optionalText(body, "travellerId", 200)) {
        // A traveller known from an earlier booking.
        bool known = false;
        auto stmt = db.prepare("SELECT flight_id FROM booking_manifests");
        std::vector<std::string> flights;
        while (stmt.step()) flights.push_back(stmt.text(0));
        // Searches the manifests of all flights. Once "known" is set, later entries with the same
        // id are passed over, so name, category and weight come from one and the same entry.
        for (const std::string& f : flights) {
            // Held in a local: a loop over a member of the returned copy would read it after it is gone.
            const std::optional<BookingManifests::Manifest> manifest = BookingManifests::get(db, f);
            if (!manifest) continue;
            for (const Json& item : manifest->passengers)
                if (const auto* p = item.if_object(); !known && p && p->if_contains("id") && p->at("id") == Json(toJson(toQString(*travellerId)))) {
                    known = true;
                    pax["name"] = p->if_contains("name") ? p->at("name") : Json("");
                    if (const Json* c = p->if_contains("category")) category = parsePaxCategory(*c);
                    if (const Json* d = p->if_contains("declaredKg"); d && d->is_number()) given = d->to_number<double>();
                }
        }
        if (!known) throw badRequest("No such traveller");
    } else {
        const std::string name = RequestJson::optionalText(body, "name", 200).value_or("");
        if (QString::fromStdString(name).trimmed().isEmpty()) throw badRequest("A name is needed");
        pax["name"] = toJson(QString::fromStdString(name).trimmed());
        if (const Json* c = body.if_contains("category")) category = parsePaxCategory(*c);
        // Names the adult a walk-in belongs to. It is stored as "withAdultId", which the published
        // load then carries as "with".
        if (const auto with = RequestJson::optionalText(body, "withTravellerId", 200)) pax["withAdultId"] = std::string_view(*with);
    }
    pax["category"] = toJson(key(category));
    const double weighed = routesTerminalNumber(body, "weighedKg");
    const double bag = routesTerminalNumber(body, "bagKg");
    // -1 stands for "not given", so a bag of 0 kg is stored while a missing one leaves no key.
    if (weighed >= 0) pax["weighedKg"] = weighed;
    if (bag >= 0) pax["bagKg"] = bag;
    if (const Json* s = body.if_contains("special"); s && *s == Json(true)) pax["special"] = true;
    // The standard mass follows the category; whatever is neither child nor infant counts as an
    // adult.
    const double standard = category == PaxCategory::child    ? masses.childKg.toDouble()
                            : category == PaxCategory::infant ? masses.infantKg.toDouble()
                                                              : masses.adultKg.toDouble();
    // The allowance is added only to a known body weight: 80 kg with an allowance of 4 gives 84,
    // while a standard mass is taken as it is. This stays an assumed figure; a "weighedKg" takes
    // its place when the load is published.
    pax["massKg"] = given ? *given + masses.allowanceKg.toDouble() : standard;
    manifest.passengers.push_back(std::move(pax));
    BookingManifests::put(db, flightId, manifest.passengers, manifest.documents);
    routesTerminalPublish(server, db, flightId, manifest.passengers);
    return JsonObject{{"id", std::string_view(id)}, {"bookingId", std::string_view(id)}};
}

// Marks the flight record as cancelled and sends no mail. The manifest stays as it is, because the
// cancel-mail routes still take their recipients from it.
void LineBookings::cancelFlight(Server& server, LockedDb& db, const std::string& userId, const std::string& flightId,
                                const std::string& reason)
{
    const StoreLookup lookup(db);
    routesTerminalDesk(lookup, userId);
    const LineFlight flight = routesTerminalFlight(lookup, flightId);
    // Only a flown flight is refused. Cancelling a cancelled flight again passes and replaces
    // time, user and reason.
    if (flight.status() == LineFlightStatus::flown) throw HttpError(409, "A flown flight cannot be cancelled");
    const QString now = FlightTime::isoUtc(QDateTime::fromMSecsSinceEpoch(server.clock().nowMillis(), QTimeZone::utc()));
    // The four fields go into one write and so share one sequence number; no reader gets the
    // status without its time and reason.
    routesTerminalWrite(server, db, flightId, LineFlight::recordType,
                        FieldChanges{{QStringLiteral("status"), toJson(key(LineFlightStatus::cancelled))},
                                     {QStringLiteral("cancelledAt"), toJson(now)},
                                     {QStringLiteral("cancelledBy"), toJson(toQString(userId))},
                                     {QStringLiteral("cancelReason"), toJson(QString::fromStdString(reason).trimmed())}});
    server.log("line flight cancelled id=" + flightId + " by=" + userId);
}

// Registers the routes of the desk. Each handler takes the database lock itself and keeps it until
// it returns, so reading a manifest, changing it and storing it cannot mix with another request.
// The LineBookings methods are handed that lock and do not take one of their own.
void addTerminalRoutes(Routes& routes, Server& server)
{
    routes.post(R"(/api/booking/bookings/([^/]+)/terminal)", RouteAccess::signedIn,
                guarded(server, routesTerminalRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const JsonObject body = request.jsonBody();
        LineBookings::changeAtDesk(server, db, request.signedIn().userId, request.pathPart(1), body);
        return Reply::json(JsonObject{{"ok", true}});
    }));

    routes.post(R"(/api/booking/flights/([^/]+)/walkins)", RouteAccess::signedIn,
                guarded(server, routesTerminalRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const JsonObject body = request.jsonBody();
        return Reply::json(LineBookings::addWalkIn(server, db, request.signedIn().userId, request.pathPart(1), body));
    }));

    routes.del(R"(/api/booking/walkins/([^/]+))", RouteAccess::signedIn,
                guarded(server, routesTerminalRight(), [&server](const Request& request) {
        const std::string bookingId = request.pathPart(1);
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        // No traveller id is needed, since a walk-in is the only passenger of its booking.
        std::optional<RoutesTerminalBooking> found = routesTerminalFind(db, bookingId, {});
        if (!found) throw HttpError(404, "No such booking");
        const auto* p = found->manifest.passengers[found->index].if_object();
        // Keeps booked passengers out of this route: without a literal true in "walkIn" the answer
        // is 409. "p" needs no null test because routesTerminalFind only returns entries that are
        // objects.
        if (!p->if_contains("walkIn") || p->at("walkIn") != Json(true))
            throw HttpError(409, "Only passengers added at the terminal can be removed here");
        // After this line "p" and the index no longer point to the passenger, so the walk-in test
        // has to come before it.
        found->manifest.passengers.erase(found->manifest.passengers.begin() + static_cast<std::ptrdiff_t>(found->index));
        BookingManifests::put(db, found->flightId, found->manifest.passengers, found->manifest.documents);
        // Publishing the shortened list also takes the passenger's mass and bag out of the
        // flight's load figures.
        routesTerminalPublish(server, db, found->flightId, found->manifest.passengers);
        return Reply::json(JsonObject{{"ok", true}});
    }));

    routes.get(R"(/api/booking/flights/([^/]+)/travellers)", RouteAccess::signedIn,
                guarded(server, routesTerminalRight(), [&server](const Request& request) {
        const std::string flightId = request.pathPart(1);
        const QString q = QString::fromStdString(request.query("q")).trimmed().toLower();
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        routesTerminalFlight(lookup, flightId);
        JsonArray travellers;
        // A search of fewer than two characters is no error; it answers with an empty list and
        // reads no manifest.
        if (q.size() >= 2) {
            std::set<std::string> seen;
            auto stmt = db.prepare("SELECT flight_id FROM booking_manifests ORDER BY flight_id");
            std::vector<std::string> flights;
            while (stmt.step()) flights.push_back(stmt.text(0));
            for (const std::string& f : flights) {
                // Held in a local: a loop over a member of the returned copy would read it after it is gone.
                const std::optional<BookingManifests::Manifest> manifest = BookingManifests::get(db, f);
                if (!manifest) continue;
                for (const Json& item : manifest->passengers) {
                    const auto* p = item.if_object();
                    // Walk-ins are left out by the mere presence of the key: their ids are made
                    // for one flight and do not stand for a registered traveller.
                    if (!p || p->if_contains("walkIn") || !p->if_contains("id") || !p->at("id").is_string()) continue;
                    const std::string id(p->at("id").as_string());
                    const Json name = p->if_contains("name") ? p->at("name") : Json("");
                    // The order matters: an id is put into "seen" only after the name has matched.
                    // A traveller entered once as "Ann" and later as "Anna" is thus still found by
                    // "anna", and one matching in several flights is listed once.
                    if (!name.is_string() || !toQString(name.as_string()).toLower().contains(q) || !seen.insert(id).second) continue;
                    JsonObject t{{"id", std::string_view(id)}, {"name", name}};
                    if (const Json* c = p->if_contains("category")) t["category"] = *c;
                    // The weight the traveller declared, offered as "weightKg"; addWalkIn reads
                    // the same "declaredKg" when the desk picks this traveller.
                    if (const Json* d = p->if_contains("declaredKg"); d && d->is_number()) t["weightKg"] = *d;
                    if (const Json* d = p->if_contains("documents"); d && d->is_number()) t["documents"] = *d;
                    travellers.push_back(std::move(t));
                    if (travellers.size() >= 20) break;
                }
            }
        }
        return Reply::json(JsonObject{{"travellers", std::move(travellers)}});
    }));

    routes.post(R"(/api/booking/flights/([^/]+)/cancel)", RouteAccess::signedIn,
                guarded(server, routesTerminalRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const JsonObject body = request.jsonBody();
        // A missing reason becomes an empty text, which the mail draft below leaves out.
        const std::string reason = RequestJson::optionalText(body, "reason", 500).value_or("");
        LineBookings::cancelFlight(server, db, request.signedIn().userId, request.pathPart(1), reason);
        return Reply::json(JsonObject{{"ok", true}});
    }));

    routes.get(R"(/api/booking/flights/([^/]+)/cancel-mail)", RouteAccess::signedIn,
                guarded(server, routesTerminalRight(), [&server](const Request& request) {
        const std::string flightId = request.pathPart(1);
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const LineFlight flight = routesTerminalFlight(lookup, flightId);
        const BookingManifests::Manifest manifest = BookingManifests::get(db, flightId).value_or(BookingManifests::Manifest{});
        // Shown in local time, not in UTC. Without a departure time the text stays empty and the "
        // of ..." part of the sentence falls away.
        const QString when = flight.departAt() ? toLocal(*flight.departAt()).toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
        const QString reason = LineFlight(flight).record().str("cancelReason").value_or(QString());
        // Only a draft is made here, nothing is sent or stored; the desk can edit it and send it
        // back with the POST route. A reason "fog" makes the sentence end in "is cancelled: fog.",
        // without one it ends in "is cancelled.".
        QString text = QStringLiteral("Dear passenger,\n\nyour flight ") + flight.routeLabel()
                       + (when.isEmpty() ? QString() : QStringLiteral(" of ") + when) + QStringLiteral(" is cancelled")
                       + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason) + QStringLiteral(
                           ".\nWe will refund your ticket or book you on another flight.\n\nBrenvalda");
        // Gives only the number of recipients, so the desk sees how many mails would go out while
        // the addresses stay on the server.
        JsonObject answer{{"subject", toJson(QStringLiteral("Your flight ") + flight.routeLabel() + QStringLiteral(" is cancelled"))},
                          {"text", toJson(text)},
                          {"recipients", static_cast<std::int64_t>(routesTerminalRecipients(lookup, manifest.passengers).size())}};
        return Reply::json(answer);
    }));

    routes.post(R"(/api/booking/flights/([^/]+)/cancel-mail)", RouteAccess::signedIn,
                guarded(server, routesTerminalRight(), [&server](const Request& request) {
        const std::string flightId = request.pathPart(1);
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const JsonObject body = request.jsonBody();
        const std::string subject = RequestJson::optionalText(body, "subject", 300).value_or("");
        const std::string text = RequestJson::optionalText(body, "text", 20000).value_or("");
        // The subject becomes a mail header, where a line break would begin another header. The
        // raw text is tested, before any trimming.
        if (subject.find_first_of("\r\n") != std::string::npos) throw badRequest("The subject must be one line");
        if (QString::fromStdString(subject).trimmed().isEmpty() || QString::fromStdString(text).trimmed().isEmpty())
            throw badRequest("A subject and a text are needed");
        // Without this check an unknown id would send no mail but still get a flight record from
        // the write below.
        routesTerminalFlight(lookup, flightId);
        const BookingManifests::Manifest manifest = BookingManifests::get(db, flightId).value_or(BookingManifests::Manifest{});
        std::int64_t sent = 0, failed = 0;
        // Each address gets a mail of its own, so passengers do not see one another's addresses.
        // An exception is caught per mail and does not stop the rest: of three addresses with one
        // failing, sent is 2 and failed is 1.
        for (const std::string& to : routesTerminalRecipients(lookup, manifest.passengers)) {
            try {
                server.mail().send(Mail{to, subject, text});
                ++sent;
            } catch (const std::exception&) {
                ++failed;
            }
        }
        const QString now = FlightTime::isoUtc(QDateTime::fromMSecsSinceEpoch(server.clock().nowMillis(), QTimeZone::utc()));
        // Written even when no mail went out. The record keeps only the number sent; the failures
        // are told in the reply alone. Sending again replaces both fields and does not add to the
        // count.
        routesTerminalWrite(server, db, flightId, LineFlight::recordType,
                            FieldChanges{{QStringLiteral("cancelMailSentAt"), toJson(now)},
                                         {QStringLiteral("cancelMailCount"), Json(sent)}});
        return Reply::json(JsonObject{{"sent", sent}, {"failed", failed}});
    }));
}

} // namespace DevServer
