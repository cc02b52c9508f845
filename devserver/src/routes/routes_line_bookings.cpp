// The office's calls of the booking service: booking a passenger, taking an office booking off,
// the check-in tick, identity documents, the cancelled passengers of the last days, moving or
// cancelling passengers of a flight and the notice mail to them. Each checks the caller's rights
// here; the booked counters of the flights reach the devices by synchronisation.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/request_json.h"
#include "http/server_clock.h"
#include "routes/booking_manifests.h"
#include "routes/line_bookings.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/mail_outbox.h"
#include "store/secrets.h"
#include "store/server_records.h"
#include "store/store_lookup.h"

#include "flight/flight_log.h"
#include "line/booking.h"
#include "line/line_swap.h"
#include "line/terminal.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/person.h"
#include "util/dates.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace DevServer {

namespace LineBookings {

// Creates the three tables of this file when they are not there yet. It can be called any number
// of times, so the functions that use the tables call it first and need no set-up step at start.
// The manifests' own table is not among them.
void ensureTables(LockedDb& db)
{
    db.exec(R"(
CREATE TABLE IF NOT EXISTS booking_cancellations(booking_id TEXT NOT NULL, traveller_id TEXT NOT NULL, flight_id TEXT NOT NULL,
  passenger TEXT NOT NULL, cancelled_by TEXT NOT NULL, cancelled_by_name TEXT NOT NULL, cancelled_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS booking_documents(id TEXT PRIMARY KEY, content_type TEXT NOT NULL, data BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS booking_resolutions(flight_id TEXT NOT NULL, booking_id TEXT NOT NULL, PRIMARY KEY(flight_id, booking_id));
)");
}

// Adds one row per cancelled passenger. The passenger is kept whole as JSON text, because the
// manifest no longer holds them afterwards and the cancelled list and the notice mail still need
// their name, category and address. The table has no key, so calling this twice for the same
// passenger gives two rows.
void recordCancellation(LockedDb& db, const Cancelled& c)
{
    ensureTables(db);
    db.prepare(R"(INSERT INTO booking_cancellations(booking_id, traveller_id, flight_id, passenger, cancelled_by, cancelled_by_name,
  cancelled_at) VALUES(?, ?, ?, ?, ?, ?, ?))")
        .bind(1, c.bookingId)
        .bind(2, c.travellerId)
        .bind(3, c.flightId)
        .bind(4, JsonText::serializeStd(c.passenger))
        .bind(5, c.by)
        .bind(6, c.byName)
        .bind(7, c.atMillis)
        .run();
}

// Stores the bytes of an identity document, replacing the type and content of an earlier one with
// the same id. The flight it belongs to is not noted here: the document route finds that through
// the manifest whose documents list names the id.
void putDocument(LockedDb& db, const std::string& documentId, const std::string& bytes, const std::string& contentType)
{
    ensureTables(db);
    db.prepare(R"(INSERT INTO booking_documents(id, content_type, data) VALUES(?, ?, ?)
ON CONFLICT(id) DO UPDATE SET content_type = excluded.content_type, data = excluded.data)")
        .bind(1, documentId)
        .bind(2, contentType)
        .bindBlob(3, bytes.data(), bytes.size())
        .run();
}

// Finds one address per passenger: the passenger's own "email" first, and only when that is empty
// the one on the person record of their "userId". Passengers without a plain address are skipped,
// and an address shared by several, such as a family on one account, is listed once in the place
// where it first came up.
std::vector<std::string> recipients(const StoreLookup& lookup, const std::vector<const JsonObject*>& passengers)
{
    std::vector<std::string> out;
    for (const JsonObject* p : passengers) {
        std::string address;
        if (const Json* e = p->if_contains("email"); e && e->is_string()) address = std::string(e->as_string());
        if (address.empty())
            if (const Json* u = p->if_contains("userId"); u && u->is_string())
                if (const auto person = Lookups::person(lookup, toQString(u->as_string())))
                    address = person->record().str("email").value_or(QString()).trimmed().toStdString();
        if (!isPlainMailAddress(address)) continue;
        if (std::find(out.begin(), out.end(), address) == out.end()) out.push_back(address);
    }
    return out;
}

} // namespace LineBookings

namespace {

// Checks the planning right and gives back the caller, whose name the cancellation needs. The
// functions that can be called without a guarded route use this; the guarded routes use the same
// test through lineBookingsPlannerRight.
Person lineBookingsPlanner(const StoreLookup& lookup, const std::string& userId)
{
    return requireRight(lookup, userId, [](const Person& me) { return BookingRules::canPlan(me); }, "Only the office may do this");
}

// The right of the office's booking routes, stated where they are registered.
RouteRight lineBookingsPlannerRight()
{
    return {[](const Person& me) { return BookingRules::canPlan(me); }, "Only the office may do this"};
}

// Gives the flight or ends the request with 404, so callers need no test of their own.
LineFlight lineBookingsFlight(const StoreLookup& lookup, const std::string& id)
{
    const std::optional<LineFlight> flight = LineFlightLookups::lineFlight(lookup, toQString(id));
    if (!flight) throw HttpError(404, "No such line flight");
    return *flight;
}

QString lineBookingsNow(Server& server)
{
    return FlightTime::isoUtc(QDateTime::fromMSecsSinceEpoch(server.clock().nowMillis(), QTimeZone::utc()));
}

// The ids are collected before any manifest is read, so the statement is finished by then. Sorting
// makes searches over all manifests come out the same each time.
std::vector<std::string> lineBookingsFlightIds(LockedDb& db)
{
    auto stmt = db.prepare("SELECT flight_id FROM booking_manifests ORDER BY flight_id");
    std::vector<std::string> out;
    while (stmt.step()) out.push_back(stmt.text(0));
    return out;
}

// The booked passengers as the loadsheet expects them: anonymous, "p1", "p2" … in manifest
// order, an infant's adult by that key.
JsonArray lineBookingsExpected(const std::vector<const JsonObject*>& booked)
{
    // Gives nothing for a missing or non-numeric member, so that each caller can choose its own
    // default.
    const auto number = [](const JsonObject& p, const char* k) -> std::optional<double> {
        const Json* v = p.if_contains(k);
        return v && v->is_number() ? std::optional(v->to_number<double>()) : std::nullopt;
    };
    // First pass: every passenger's key is settled before the list is built, because an infant can
    // stand before their adult in the manifest. With ids "a", "b" and "c", "b" becomes "p2", and
    // an infant whose withAdultId is "b" gets "p2". If an id occurs twice, the first place counts.
    std::map<std::string, QString> keyOf;
    for (std::size_t i = 0; i < booked.size(); ++i)
        if (const std::string id = JsonMembers::stdStringOr(*booked[i], "id"); !id.empty())
            keyOf.try_emplace(id, QStringLiteral("p%1").arg(i + 1));
    JsonArray out;
    for (std::size_t i = 0; i < booked.size(); ++i) {
        const JsonObject& p = *booked[i];
        LoadPax pax;
        pax.key = QStringLiteral("p%1").arg(i + 1);
        // A passenger without a category is an adult here, as in lineBookingsPublish; the two must
        // agree or the list would not match the counters.
        pax.category = p.if_contains("category") ? parsePaxCategory(p.at("category")) : PaxCategory::adult;
        pax.kg = number(p, "massKg").value_or(0);
        pax.bag = number(p, "bagKg").value_or(0);
        if (const std::string seat = JsonMembers::stdStringOr(p, "seat"); !seat.empty()) pax.seat = QString::fromStdString(seat);
        pax.special = JsonMembers::flag(p, "special");
        // An adult who is not among the booked passengers leaves the link unset, so no key points
        // outside the list.
        if (const auto adult = keyOf.find(JsonMembers::stdStringOr(p, "withAdultId")); adult != keyOf.end()) pax.with = adult->second;
        pax.from = static_cast<int>(number(p, "fromStop").value_or(0));
        // Unset when the booking names no last stop, while a missing first stop becomes 0.
        if (const auto to = number(p, "toStop")) pax.to = static_cast<int>(*to);
        out.push_back(pax.toJson());
    }
    return out;
}

// The booked counters, mass and expected passengers of a flight from its manifest (walk-ins
// are the desk's), with a new bookings stamp; per-leg counts when the route has more than one leg.
void lineBookingsPublish(Server& server, LockedDb& db, const LineFlight& flight, const JsonArray& passengers)
{
    std::int64_t adults = 0, children = 0, infants = 0;
    double mass = 0;
    // Three stops make two legs. The lower bound of 1 covers a flight with fewer than two stops,
    // so perLeg has at least one element.
    const int legs = std::max(1, flight.stopCount() - 1);
    std::vector<std::int64_t> perLeg(static_cast<std::size_t>(legs), 0);
    std::vector<const JsonObject*> booked;
    for (const Json& item : passengers) {
        const auto* p = item.if_object();
        // Entries that are no objects and walk-ins are left out of all the figures below, the
        // expected list included.
        if (!p || JsonMembers::flag(*p, "walkIn")) continue;
        booked.push_back(p);
        const PaxCategory category = p->if_contains("category") ? parsePaxCategory(p->at("category")) : PaxCategory::adult;
        (category == PaxCategory::infant ? infants : category == PaxCategory::child ? children : adults) += 1;
        if (const Json* m = p->if_contains("massKg"); m && m->is_number()) mass += m->to_number<double>();
        // Infants are counted and their mass is added, but they take no seat, so the leg counts
        // below leave them out.
        if (category == PaxCategory::infant) continue;
        const int from = JsonMembers::whole<int>(*p, "fromStop").value_or(0);
        // Without a last stop the passenger stays on to the end. On three legs, fromStop 1 and
        // toStop 3 count on legs 1 and 2, as a leg i is flown when from <= i < to. On a single leg
        // the stops are not looked at and everyone with a seat counts.
        const int to = JsonMembers::whole<int>(*p, "toStop").value_or(legs);
        for (int i = 0; i < legs; ++i)
            if (legs == 1 || (from <= i && i < to)) ++perLeg[static_cast<std::size_t>(i)];
    }
    // The figures are worked out anew from the whole manifest and not added to the old ones, so
    // publishing twice does no harm. The mass is rounded to a tenth: 231.26 becomes 231.3. The new
    // bookedUpdatedAt marks a change of the manifest even when every count stays the same, as
    // after a check-in tick.
    FieldChanges changes{{QStringLiteral("bookedAdults"), Json(adults)},
                         {QStringLiteral("bookedChildren"), Json(children)},
                         {QStringLiteral("bookedInfants"), Json(infants)},
                         {QStringLiteral("paxMassKg"), Json(std::round(mass * 10) / 10)},
                         {QStringLiteral("expectedPax"), Json(lineBookingsExpected(booked))},
                         {QStringLiteral("bookedUpdatedAt"), toJson(lineBookingsNow(server))}};
    // A single-leg flight gets no legSeats, as the booked counters already say the same.
    if (legs > 1) {
        JsonArray counts;
        for (std::int64_t n : perLeg) counts.push_back(Json(n));
        changes.set(QStringLiteral("legSeats"), Json(std::move(counts)));
    }
    // Written under the name "booking" and not the caller's, since the counters are the booking
    // service's figures.
    ServerRecords::write(server, db, LineFlight::recordType, flight.id(), changes, "booking");
}

// A copy: a range over a member of the optional itself would outlive it.
BookingManifests::Manifest lineBookingsManifest(LockedDb& db, const std::string& flightId)
{
    return BookingManifests::get(db, flightId).value_or(BookingManifests::Manifest{});
}

// A manifest together with the flight it belongs to, so that the caller can change the copy and
// put it back under the right id.
struct LineBookingsFound {
    std::string flightId;
    BookingManifests::Manifest manifest;
};

// The flight whose manifest holds a passenger of that booking.
std::optional<LineBookingsFound> lineBookingsFind(LockedDb& db, const std::string& bookingId)
{
    // Bookings have no index by id, so the manifests are read one after the other until one holds
    // a passenger of the booking.
    for (const std::string& flightId : lineBookingsFlightIds(db)) {
        std::optional<BookingManifests::Manifest> m = BookingManifests::get(db, flightId);
        if (!m) continue;
        for (const Json& item : m->passengers)
            if (const auto* p = item.if_object(); p && JsonMembers::stdStringOr(*p, "bookingId") == bookingId)
                return LineBookingsFound{flightId, std::move(*m)};
    }
    return std::nullopt;
}

// The addresses of the passengers' booking accounts.
std::vector<std::string> lineBookingsRecipients(const StoreLookup& lookup, const std::vector<JsonObject>& passengers)
{
    // The pointers refer to the caller's vector, which outlives this call; recipients uses them
    // only while it runs.
    std::vector<const JsonObject*> of;
    for (const JsonObject& p : passengers) of.push_back(&p);
    return LineBookings::recipients(lookup, of);
}

// The passengers of the bookings a move or cancellation of this flight touched; other booking
// ids are refused, so the mail never reaches anyone the resolution did not concern.
std::vector<JsonObject> lineBookingsNoticed(LockedDb& db, const std::string& flightId, const std::vector<std::string>& bookingIds)
{
    LineBookings::ensureTables(db);
    // All ids are checked before any passenger is gathered, so one foreign id refuses the whole
    // request. An empty list passes and gives no passengers.
    for (const std::string& b : bookingIds) {
        auto stmt = db.prepare("SELECT 1 FROM booking_resolutions WHERE flight_id = ? AND booking_id = ?");
        stmt.bind(1, flightId).bind(2, b);
        if (!stmt.step()) throw badRequest("The booking " + b + " was not moved or cancelled from this flight");
    }
    const std::set<std::string> wanted(bookingIds.begin(), bookingIds.end());
    std::vector<JsonObject> out;
    // Moved passengers now stand in another flight's manifest, so all of them are searched;
    // cancelled ones are in no manifest and come from the rows recorded for this flight below.
    for (const std::string& f : lineBookingsFlightIds(db))
        for (const Json& item : lineBookingsManifest(db, f).passengers)
            if (const auto* p = item.if_object(); p && wanted.count(JsonMembers::stdStringOr(*p, "bookingId"))) out.push_back(*p);
    auto stmt = db.prepare("SELECT booking_id, passenger FROM booking_cancellations WHERE flight_id = ?");
    stmt.bind(1, flightId);
    while (stmt.step())
        if (wanted.count(stmt.text(0)))
            if (const auto value = JsonText::tryParse(stmt.text(1)); value && value->is_object()) out.push_back(value->as_object());
    return out;
}

// The departure in local time for the mail's text, or an empty string when the flight has none, in
// which case the callers leave out the " of " before it.
QString lineBookingsWhen(const LineFlight& flight)
{
    return flight.departAt() ? toLocal(*flight.departAt()).toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

// Counts the seats of a list that is compared with maxPax: infants sit on a lap and walk-ins are
// not bookings, so neither counts. Two adults, a child and an infant take 3 seats.
std::int64_t lineBookingsSeatsTaken(const JsonArray& passengers)
{
    std::int64_t n = 0;
    for (const Json& item : passengers)
        if (const auto* p = item.if_object(); p && !JsonMembers::flag(*p, "walkIn")
                                              && !(p->if_contains("category") && parsePaxCategory(p->at("category")) == PaxCategory::infant))
            ++n;
    return n;
}

// Takes every passenger of the booking off its flight and keeps them as cancelled by whom
// cancelled them; "office" refuses the website's own bookings.
void lineBookingsCancel(Server& server, LockedDb& db, const std::string& bookingId, const std::string& by, const std::string& byName)
{
    // The manifest is split into the passengers taken off and those kept, then come the refusals,
    // and only after them the writes: the cancellations, the shorter manifest and the flight's new
    // counters. A refused cancellation therefore changes nothing.
    const StoreLookup lookup(db);
    std::optional<LineBookingsFound> found = lineBookingsFind(db, bookingId);
    if (!found) throw HttpError(404, "No such booking");
    const LineFlight flight = lineBookingsFlight(lookup, found->flightId);
    JsonArray kept;
    std::vector<JsonObject> taken;
    for (const Json& item : found->manifest.passengers) {
        const auto* p = item.if_object();
        if (p && JsonMembers::stdStringOr(*p, "bookingId") == bookingId) taken.push_back(*p);
        else kept.push_back(item);
    }
    // Website bookings are the passengers' own, with their payment: not cancelled from here.
    if (by == "office")
        for (const JsonObject& p : taken)
            if (JsonMembers::stdStringOr(p, "bookingRef") != "OFFICE") throw HttpError(409, "Only office bookings can be taken off here");
    // Each passenger gets a row of their own, so the list of cancelled passengers shows people and
    // not bookings.
    for (const JsonObject& p : taken)
        LineBookings::recordCancellation(db, {bookingId, JsonMembers::stdStringOr(p, "id"), found->flightId, p, by, byName,
                                              server.clock().nowMillis()});
    // The identity documents are handed back unchanged, as put stores passengers and documents
    // together.
    BookingManifests::put(db, found->flightId, kept, found->manifest.documents);
    lineBookingsPublish(server, db, flight, kept);
}

} // namespace

// The right is checked here because the cancel route is registered without a guard. The value
// "office" also limits this to bookings made with bookByOffice, whose bookingRef is "OFFICE".
void LineBookings::cancelByOffice(Server& server, LockedDb& db, const std::string& userId, const std::string& bookingId)
{
    const StoreLookup lookup(db);
    const std::string name = lineBookingsPlanner(lookup, userId).fullName().toStdString();
    lineBookingsCancel(server, db, bookingId, "office", name);
    server.log("line booking cancelled booking=" + bookingId + " by=" + userId);
}

// No person is asked for and no right is checked, so the caller must already have settled that the
// booking is the passenger's own. The name of who cancelled stays empty.
void LineBookings::cancelOnWebsite(Server& server, LockedDb& db, const std::string& bookingId)
{
    lineBookingsCancel(server, db, bookingId, "passenger", std::string());
    server.log("line booking cancelled booking=" + bookingId + " by=passenger");
}

// Books one passenger, who is named in one of three ways, tried in this order: "userId" for a
// person of the company, "travellerId" for someone found in a manifest, or a bare "name" for
// somebody new. The manifest is changed in memory and stored only after the last check, so a
// refusal leaves the flight as it was.
JsonObject LineBookings::bookByOffice(Server& server, LockedDb& db, const std::string& userId, const std::string& flightId,
                                      const JsonObject& body)
{
    const StoreLookup lookup(db);
    // The returned person is not needed; the call is there for its refusal. The route is guarded
    // as well, but this function can also be called without it.
    lineBookingsPlanner(lookup, userId);
    const LineFlight flight = lineBookingsFlight(lookup, flightId);
    if (flight.status() == LineFlightStatus::cancelled || flight.status() == LineFlightStatus::flown)
        throw HttpError(409, "A cancelled or flown flight cannot be booked");
    BookingManifests::Manifest manifest = BookingManifests::get(db, flightId).value_or(BookingManifests::Manifest{});
    const PaxStandardMasses masses = LineFlightLookups::paxStandardMasses(lookup);
    const std::string bookingId = "bk-" + Secrets::newId().substr(0, 12);
    // The reference "OFFICE" is what lineBookingsCancel later looks for before it lets the office
    // take the booking off.
    JsonObject pax{{"bookingId", std::string_view(bookingId)}, {"bookingRef", "OFFICE"}};
    PaxCategory category = PaxCategory::adult;
    std::optional<double> declared;
    // Checked as soon as it is present, so an explicit null is refused too. The mass must be above
    // 0 and below 400 kg; leaving the member out means that none was declared.
    if (const Json* d = body.if_contains("declaredKg")) {
        if (!d->is_number() || !std::isfinite(d->to_number<double>()) || d->to_number<double>() <= 0 || d->to_number<double>() >= 400)
            throw badRequest("\"declaredKg\" must be a mass in kilograms");
        declared = d->to_number<double>();
    }
    // This userId is the passenger's and hides the parameter of the same name, the caller's,
    // through the whole if chain. The log line at the end is outside it and names the caller
    // again.
    if (const auto userId = RequestJson::optionalText(body, "userId", 200)) {
        const auto person = Lookups::person(lookup, toQString(*userId));
        if (!person) throw badRequest("No such person");
        pax["id"] = std::string_view(*userId);
        pax["userId"] = std::string_view(*userId);
        pax["name"] = toJson(person->fullName());
        // The weight on the person's record stands in for a declared one, but a mass given in the
        // request goes first.
        if (!declared) declared = person->record().real("weight");
    } else if (const auto travellerId = RequestJson::optionalText(body, "travellerId", 200)) {
        std::optional<JsonObject> known;
        // A traveller has no record of their own, so their data is copied from the first manifest
        // entry with that id, in the order of the flight ids. The test of known keeps later
        // entries from replacing it.
        for (const std::string& f : lineBookingsFlightIds(db))
            for (const Json& item : lineBookingsManifest(db, f).passengers)
                if (const auto* p = item.if_object(); !known && p && JsonMembers::stdStringOr(*p, "id") == *travellerId) known = *p;
        if (!known) throw badRequest("No such traveller");
        pax["id"] = std::string_view(*travellerId);
        pax["name"] = known->if_contains("name") ? known->at("name") : Json("");
        if (const Json* c = known->if_contains("category")) category = parsePaxCategory(*c);
        // Carried over so that the notice mail can reach the traveller on the new flight as well;
        // seat, check-in and masses belong to the old booking and are not copied.
        for (const char* k : {"email", "userId", "gender"})
            if (const Json* v = known->if_contains(k)) pax[k] = *v;
    } else {
        const QString name = QString::fromStdString(RequestJson::optionalText(body, "name", 200).value_or("")).trimmed();
        if (name.isEmpty()) throw badRequest("A name is needed");
        // A new traveller gets an id made here, which later bookings can give as "travellerId".
        pax["id"] = std::string_view("tr-" + Secrets::newId().substr(0, 12));
        pax["name"] = toJson(name);
        if (const Json* c = body.if_contains("category")) category = parsePaxCategory(*c);
    }
    // Compared by id, so a person or traveller can be on a flight once. A new traveller's fresh id
    // finds no match, even when the name is already there.
    for (const Json& item : manifest.passengers)
        if (const auto* p = item.if_object(); p && p->if_contains("id") && p->at("id") == pax.at("id"))
            throw HttpError(409, "This passenger is already booked on this flight");
    // The companion must already be in this flight's manifest, so the adult is booked before the
    // infant.
    if (const auto with = RequestJson::optionalText(body, "withTravellerId", 200)) {
        bool found = false;
        for (const Json& item : manifest.passengers)
            if (const auto* p = item.if_object(); p && JsonMembers::stdStringOr(*p, "id") == *with) found = true;
        if (!found) throw badRequest("The adult of the infant is not on this flight");
        pax["withAdultId"] = std::string_view(*with);
    }
    // An infant can still be booked on a full flight. With maxPax 9 and 9 seats taken an adult is
    // refused, while with 8 taken the ninth gets in.
    if (category != PaxCategory::infant && lineBookingsSeatsTaken(manifest.passengers) >= flight.maxPax())
        throw HttpError(409, "No free seat left on this flight");
    pax["category"] = toJson(key(category));
    const double standard = category == PaxCategory::child    ? masses.childKg.toDouble()
                            : category == PaxCategory::infant ? masses.infantKg.toDouble()
                                                              : masses.adultKg.toDouble();
    if (declared) pax["declaredKg"] = *declared;
    // The allowance is added to a declared mass only; the standard masses are taken as they are. A
    // declared 80 kg with an allowance of 4 kg gives 84, and an adult without a declaration gives
    // masses.adultKg.
    pax["massKg"] = declared ? *declared + masses.allowanceKg.toDouble() : standard;
    // Copied for the answer before pax is moved into the manifest on the next line.
    const Json id = pax.at("id");
    manifest.passengers.push_back(std::move(pax));
    BookingManifests::put(db, flightId, manifest.passengers, manifest.documents);
    lineBookingsPublish(server, db, flight, manifest.passengers);
    server.log("line booking flight=" + flightId + " booking=" + bookingId + " by=" + userId);
    return JsonObject{{"bookingId", std::string_view(bookingId)}, {"travellerId", id}};
}

// Takes a whole booking from the booking service: all passengers get one new booking id and go on
// the flight together, or none does. The passengers come by value because their booking id is
// written into them. No right is checked here; that is left to the caller.
std::string LineBookings::takeBooking(Server& server, LockedDb& db, const std::string& flightId, JsonArray passengers)
{
    const StoreLookup lookup(db);
    const LineFlight flight = lineBookingsFlight(lookup, flightId);
    if (flight.status() == LineFlightStatus::cancelled || flight.status() == LineFlightStatus::flown)
        throw HttpError(409, "A cancelled or flown flight cannot be booked");
    BookingManifests::Manifest manifest = lineBookingsManifest(db, flightId);
    // Holds the ids already on the flight. Entries without an id add an empty text, which does no
    // harm because the new passengers are refused an empty id before the lookup.
    std::set<std::string> onBoard;
    for (const Json& item : manifest.passengers)
        if (const auto* p = item.if_object()) onBoard.insert(JsonMembers::stdStringOr(*p, "id"));
    const std::string bookingId = "bk-" + Secrets::newId().substr(0, 12);
    for (Json& item : passengers) {
        auto* p = item.if_object();
        if (!p || JsonMembers::stdStringOr(*p, "id").empty()) throw badRequest("Every passenger of a booking needs an id");
        // insert fails for an id already on the flight and also for one given twice in this
        // booking, so the one test covers both.
        if (!onBoard.insert(JsonMembers::stdStringOr(*p, "id")).second) throw HttpError(409, "This passenger is already booked on this flight");
        (*p)["bookingId"] = std::string_view(bookingId);
    }
    // The seats of the whole group are tested at once: with 7 of 9 taken, two adults and an infant
    // fit, three adults do not.
    if (lineBookingsSeatsTaken(manifest.passengers) + lineBookingsSeatsTaken(passengers) > flight.maxPax())
        throw HttpError(409, "No free seat left on this flight");
    for (Json& item : passengers) manifest.passengers.push_back(std::move(item));
    BookingManifests::put(db, flightId, manifest.passengers, manifest.documents);
    lineBookingsPublish(server, db, flight, manifest.passengers);
    server.log("line booking flight=" + flightId + " booking=" + bookingId + " by=booking service");
    return bookingId;
}

void addLineBookingRoutes(Routes& routes, Server& server)
{
    routes.post(R"(/api/booking/flights/([^/]+)/book)", RouteAccess::signedIn,
                guarded(server, lineBookingsPlannerRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const JsonObject body = request.jsonBody();
        return Reply::json(LineBookings::bookByOffice(server, db, request.signedIn().userId, request.pathPart(1), body));
    }));

    // Not guarded at registration; cancelByOffice checks the planning right itself.
    routes.post(R"(/api/booking/bookings/([^/]+)/cancel)", RouteAccess::signedIn, [&server](const Request& request) {
        auto db = server.database().lock();
        LineBookings::cancelByOffice(server, db, request.signedIn().userId, request.pathPart(1));
        return Reply::json(JsonObject{{"ok", true}});
    });

    routes.post(R"(/api/booking/bookings/([^/]+)/checkin)", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string bookingId = request.pathPart(1);
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        std::optional<LineBookingsFound> found = lineBookingsFind(db, bookingId);
        if (!found) throw HttpError(404, "No such booking");
        const LineFlight flight = lineBookingsFlight(lookup, found->flightId);
        // Checked here and not by a guard, because the right depends on the flight: its crew may
        // tick passengers too, and the flight is known only once the booking was found.
        const std::optional<Person> me = callerPerson(lookup, request);
        if (!me || !BookingRules::canSeePassengers(*me, flight, lookup))
            throw HttpError(403, "Only the office, the check-in desk and the crew of this flight may check passengers in");
        const JsonObject body = request.jsonBody();
        const std::string traveller = RequestJson::requireText(body, "travellerId", 200);
        const bool checkedIn = RequestJson::requireFlag(body, "checkedIn");
        bool changed = false;
        for (Json& item : found->manifest.passengers) {
            auto* p = item.if_object();
            // Both ids must match, so a traveller id from another booking of the same flight ends
            // in the 404 below.
            if (!p || JsonMembers::stdStringOr(*p, "bookingId") != bookingId || JsonMembers::stdStringOr(*p, "id") != traveller) continue;
            // Not checked in is stored as a missing member and not as false.
            if (checkedIn) (*p)["checkedIn"] = true;
            else p->erase("checkedIn");
            changed = true;
        }
        if (!changed) throw HttpError(404, "No such passenger in this booking");
        BookingManifests::put(db, found->flightId, found->manifest.passengers, found->manifest.documents);
        // The tick alters none of the counters, but the new bookings stamp changes the flight's
        // record, and that is what reaches the devices.
        lineBookingsPublish(server, db, flight, found->manifest.passengers);
        return Reply::json(JsonObject{{"ok", true}});
    });

    routes.get(R"(/api/booking/documents/([^/]+))", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string documentId = request.pathPart(1);
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        LineBookings::ensureTables(db);
        std::optional<std::string> flightId;
        // The manifests say which flight a document belongs to, and the right to see it follows
        // from that flight. A document that no manifest names is therefore not found, even if its
        // bytes are stored.
        for (const std::string& f : lineBookingsFlightIds(db))
            for (const Json& item : lineBookingsManifest(db, f).documents)
                if (const auto* d = item.if_object(); d && JsonMembers::stdStringOr(*d, "id") == documentId) flightId = f;
        // Identity documents are shown to those who may see the flight's passengers, as the list.
        const std::optional<LineFlight> flight = flightId ? LineFlightLookups::lineFlight(lookup, toQString(*flightId)) : std::nullopt;
        // Also reached when the manifest is there but its flight no longer is: without a flight
        // the right cannot be judged.
        if (!flight) throw HttpError(404, "No such document");
        const std::optional<Person> me = callerPerson(lookup, request);
        if (!me || !BookingRules::canSeePassengers(*me, *flight, lookup))
            throw HttpError(403, "Only the office, the check-in desk and the crew of this flight may see its passengers");
        auto stmt = db.prepare("SELECT content_type, data FROM booking_documents WHERE id = ?");
        stmt.bind(1, documentId);
        // The manifest can name a document whose bytes were never stored.
        if (!stmt.step()) throw HttpError(404, "No such document");
        return Reply::bytes(stmt.blob(1), stmt.text(0));
    });

    routes.get("/api/booking/cancelled-passengers", RouteAccess::signedIn,
                guarded(server, lineBookingsPlannerRight(), [&server](const Request& request) {
        const QString daysText = QString::fromStdString(request.query("days"));
        bool ok = false;
        // A missing value means 7 days. ok is set only when there is a text to parse, hence the
        // second test for emptiness before it is looked at.
        const int days = daysText.isEmpty() ? 7 : daysText.toInt(&ok);
        if (!daysText.isEmpty() && (!ok || days < 1 || days > 366)) throw badRequest("\"days\" must be a number of days from 1 to 366");
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        LineBookings::ensureTables(db);
        // Newest first. Passengers cancelled in the same millisecond, as a group is, keep the
        // order in which they were recorded.
        auto stmt = db.prepare(R"(SELECT booking_id, traveller_id, flight_id, passenger, cancelled_by, cancelled_by_name, cancelled_at
FROM booking_cancellations WHERE cancelled_at >= ? ORDER BY cancelled_at DESC, rowid ASC)");
        // Widened before multiplying: 366 days are 31,622,400,000 milliseconds, more than a 32-bit
        // int holds.
        stmt.bind(1, server.clock().nowMillis() - std::int64_t(days) * 86'400'000);
        JsonArray out;
        while (stmt.step()) {
            const auto passenger = JsonText::tryParse(stmt.text(3));
            // A stored passenger that cannot be read still gives a row, with an empty name and
            // reference and the category "adult".
            const JsonObject p = passenger && passenger->is_object() ? passenger->as_object() : JsonObject();
            JsonObject row{{"bookingId", std::string_view(stmt.text(0))},
                           {"travellerId", std::string_view(stmt.text(1))},
                           {"flightId", std::string_view(stmt.text(2))},
                           {"name", p.if_contains("name") ? p.at("name") : Json("")},
                           {"category", p.if_contains("category") ? p.at("category") : Json("adult")},
                           {"ref", p.if_contains("bookingRef") ? p.at("bookingRef") : Json("")},
                           {"cancelledBy", std::string_view(stmt.text(4))},
                           {"cancelledByName", std::string_view(stmt.text(5))},
                           {"cancelledAt", toJson(FlightTime::isoUtc(QDateTime::fromMSecsSinceEpoch(stmt.integer(6), QTimeZone::utc())))}};
            out.push_back(std::move(row));
        }
        return Reply::json(JsonObject{{"passengers", std::move(out)}});
    }));

    // Moves or cancels chosen passengers of a flight. They are picked by traveller and not by
    // booking, so part of a booking can go while the rest stays. Each touched booking is then
    // noted in booking_resolutions, which is what later allows a notice mail about it.
    routes.post(R"(/api/booking/flights/([^/]+)/resolve)", RouteAccess::signedIn,
                guarded(server, lineBookingsPlannerRight(), [&server](const Request& request) {
        const std::string flightId = request.pathPart(1);
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const Person me = requireCaller(lookup, request);
        const JsonObject body = request.jsonBody();
        const std::string action = RequestJson::requireText(body, "action", 20);
        if (action != "move" && action != "cancel") throw badRequest("\"action\" must be \"move\" or \"cancel\"");
        std::vector<std::string> ids;
        for (const Json& v : RequestJson::requireArray(body, "travellerIds")) {
            if (!v.is_string()) throw badRequest("\"travellerIds\" must be a list of texts");
            ids.emplace_back(v.as_string());
        }
        if (ids.empty()) throw badRequest("No passenger given");
        const std::optional<std::string> toFlightId = RequestJson::optionalText(body, "toFlightId", 200);
        // For a cancellation the target is not needed, and one that is given is ignored.
        if (action == "move" && !toFlightId) throw badRequest("\"toFlightId\" is needed to move passengers");
        LineBookings::ensureTables(db);
        const LineFlight flight = lineBookingsFlight(lookup, flightId);
        BookingManifests::Manifest manifest = BookingManifests::get(db, flightId).value_or(BookingManifests::Manifest{});
        // As a set, an id given twice counts once. The comparison of sizes below relies on this:
        // "a", "a", "b" want two passengers, and finding only one of them refuses the request
        // before anything is written.
        const std::set<std::string> wanted(ids.begin(), ids.end());
        JsonArray kept, moving;
        for (const Json& item : manifest.passengers) {
            const auto* p = item.if_object();
            if (p && wanted.count(JsonMembers::stdStringOr(*p, "id"))) moving.push_back(item);
            else kept.push_back(item);
        }
        if (moving.size() != wanted.size()) throw badRequest("Not every passenger given is booked on this flight");
        // Collected now, because the move below empties the items of moving. Passengers without a
        // booking id add nothing.
        std::vector<std::string> bookingIds;
        for (const Json& item : moving) {
            const std::string b = JsonMembers::stdStringOr(item.as_object(), "bookingId");
            if (!b.empty() && std::find(bookingIds.begin(), bookingIds.end(), b) == bookingIds.end()) bookingIds.push_back(b);
        }
        if (action == "move") {
            // Without this refusal the passengers would be lost: they would be added to the
            // manifest and then overwritten by kept, which is stored last under the same flight
            // id.
            if (*toFlightId == flightId) throw badRequest("The passengers are already on this flight");
            const LineFlight target = lineBookingsFlight(lookup, *toFlightId);
            if (target.status() == LineFlightStatus::cancelled || target.status() == LineFlightStatus::draft)
                throw HttpError(409, "Passengers cannot be moved to a cancelled or draft flight");
            BookingManifests::Manifest other = BookingManifests::get(db, *toFlightId).value_or(BookingManifests::Manifest{});
            // The group must fit as a whole beside those already on the target flight; infants in
            // it need no seat.
            if (lineBookingsSeatsTaken(other.passengers) + lineBookingsSeatsTaken(moving) > target.maxPax())
                throw HttpError(409, "Too few free seats on that flight");
            for (Json& item : moving) {
                // Checked in, seated and boarded on the old flight only.
                for (const char* k : {"checkedIn", "boarded", "seat", "noShow"}) item.as_object().erase(k);
                other.passengers.push_back(std::move(item));
            }
            // The target flight is stored first and the old one after the branch, so both
            // manifests and both flights' counters are renewed by the end.
            BookingManifests::put(db, *toFlightId, other.passengers, other.documents);
            lineBookingsPublish(server, db, target, other.passengers);
        } else {
            // Unlike lineBookingsCancel, this does not look at bookingRef: when the flight itself
            // is the trouble, website bookings are cancelled here as well.
            for (const Json& item : moving)
                LineBookings::recordCancellation(db, {JsonMembers::stdStringOr(item.as_object(), "bookingId"), JsonMembers::stdStringOr(item.as_object(), "id"),
                                                      flightId, item.as_object(), "office", me.fullName().toStdString(),
                                                      server.clock().nowMillis()});
        }
        BookingManifests::put(db, flightId, kept, manifest.documents);
        lineBookingsPublish(server, db, flight, kept);
        JsonArray answerIds;
        for (const std::string& b : bookingIds) {
            // A booking can be touched twice, for instance when its passengers are moved one by
            // one. The key of flight and booking allows one row, and the repeat is ignored.
            db.prepare("INSERT OR IGNORE INTO booking_resolutions(flight_id, booking_id) VALUES(?, ?)").bind(1, flightId).bind(2, b).run();
            answerIds.push_back(Json(std::string_view(b)));
        }
        server.log("line resolve " + action + " flight=" + flightId + " by=" + request.signedIn().userId);
        return Reply::json(JsonObject{{"bookingIds", std::move(answerIds)}});
    }));

    // Drafts the mail without sending it. The subject and text go back to be edited, and the POST
    // of the same path sends what it is given. With a target flight in "to" the text speaks of a
    // move, otherwise of a cancellation.
    routes.get(R"(/api/booking/flights/([^/]+)/notice-mail)", RouteAccess::signedIn,
                guarded(server, lineBookingsPlannerRight(), [&server](const Request& request) {
        const std::string flightId = request.pathPart(1);
        std::vector<std::string> bookingIds;
        for (const QString& b : QString::fromStdString(request.query("bookings")).split(u',', Qt::SkipEmptyParts))
            bookingIds.push_back(b.trimmed().toStdString());
        const std::string to = request.query("to");
        // Line breaks and runs of blanks become single blanks, so the reason fits into the
        // sentence.
        const QString reason = QString::fromStdString(request.query("reason")).simplified();
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const LineFlight flight = lineBookingsFlight(lookup, flightId);
        // The same check as before sending, so bookings that could not be written to are refused
        // at the draft already.
        const std::vector<JsonObject> noticed = lineBookingsNoticed(db, flightId, bookingIds);
        const std::optional<LineFlight> target = to.empty() ? std::nullopt : LineFlightLookups::lineFlight(lookup, toQString(to));
        if (!to.empty() && !target) throw HttpError(404, "No such line flight");
        const QString when = lineBookingsWhen(flight);
        const QString flightText = flight.routeLabel() + (when.isEmpty() ? QString() : QStringLiteral(" of ") + when);
        const QString due = reason.isEmpty() ? QString() : QStringLiteral(" due to ") + reason;
        QString subject, text;
        if (target) {
            const QString toWhen = lineBookingsWhen(*target);
            subject = QStringLiteral("Your flight ") + flight.routeLabel() + QStringLiteral(" has changed");
            text = QStringLiteral("Dear passenger,\n\nyour booking on the flight ") + flightText + QStringLiteral(" was moved") + due
                   + QStringLiteral(" to the flight ") + target->routeLabel() + (toWhen.isEmpty() ? QString() : QStringLiteral(" of ") + toWhen)
                   + QStringLiteral(".\nPlease answer this e-mail if the new flight does not suit you.\n\nBrenvalda");
        } else {
            subject = QStringLiteral("Your booking on ") + flight.routeLabel() + QStringLiteral(" is cancelled");
            text = QStringLiteral("Dear passenger,\n\nyour booking on the flight ") + flightText + QStringLiteral(" was cancelled") + due
                   + QStringLiteral(".\nWe will refund your ticket or book you on another flight.\n\nBrenvalda");
        }
        // Only the number of addresses is answered, counted as the sending does it, so passengers
        // who share an address count once.
        return Reply::json(JsonObject{{"subject", toJson(subject)},
                                      {"text", toJson(text)},
                                      {"recipients", static_cast<std::int64_t>(lineBookingsRecipients(lookup, noticed).size())}});
    }));

    routes.post(R"(/api/booking/flights/([^/]+)/notice-mail)", RouteAccess::signedIn,
                guarded(server, lineBookingsPlannerRight(), [&server](const Request& request) {
        const std::string flightId = request.pathPart(1);
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const JsonObject body = request.jsonBody();
        std::vector<std::string> bookingIds;
        for (const Json& v : RequestJson::requireArray(body, "bookingIds")) {
            if (!v.is_string()) throw badRequest("\"bookingIds\" must be a list of texts");
            bookingIds.emplace_back(v.as_string());
        }
        const std::string subject = RequestJson::optionalText(body, "subject", 300).value_or("");
        const std::string text = RequestJson::optionalText(body, "text", 20000).value_or("");
        // A line break would end the subject's header line and turn what follows into further
        // headers.
        if (subject.find_first_of("\r\n") != std::string::npos) throw badRequest("The subject must be one line");
        if (QString::fromStdString(subject).trimmed().isEmpty() || QString::fromStdString(text).trimmed().isEmpty())
            throw badRequest("A subject and a text are needed");
        // Called for its 404; the flight itself is not used.
        lineBookingsFlight(lookup, flightId);
        const std::vector<JsonObject> noticed = lineBookingsNoticed(db, flightId, bookingIds);
        std::int64_t sent = 0, failed = 0;
        // One mail for each address, so no recipient sees another's. A failure is counted and the
        // rest still go out; with three addresses and one failing the answer is sent 2, failed 1.
        for (const std::string& to : lineBookingsRecipients(lookup, noticed)) {
            try {
                server.mail().send(Mail{to, subject, text});
                ++sent;
            } catch (const std::exception&) {
                ++failed;
            }
        }
        server.log("line notice mail flight=" + flightId + " sent=" + std::to_string(sent) + " by=" + request.signedIn().userId);
        return Reply::json(JsonObject{{"sent", sent}, {"failed", failed}});
    }));
}

} // namespace DevServer
