// The passenger line of North Valley as the office runs it: the helipads of its four stops with
// their check-in desks, the website's stops and leg minutes, the crews' routes of the trip types,
// the timetable's seasons, special fares, the day plans painted into the line flights of three
// weeks, and the bookings of those flights taken by the booking service. The flights of the last
// days were checked in and boarded at the desk and flown; two were cancelled, and some passengers
// cancelled their bookings. The flights still to come are on sale, not yet checked in, but for
// the next one of today, whose check-in has begun.

#include "demo/demo_areas.h"

#include "http/http_error.h"
#include "routes/booking_manifests.h"
#include "routes/line_bookings.h"
#include "server.h"

#include "duty/duty_start.h"
#include "duty/preset_route.h"
#include "duty/tasking.h"
#include "flight/flight_log.h"
#include "line/booking.h"
#include "line/line_plan.h"
#include "line/line_prices.h"
#include "line/line_swap.h"
#include "line/line_terminal.h"
#include "line/line_timetable.h"
#include "line/line_types.h"
#include "line/planned_links.h"
#include "line/terminal_desk.h"
#include "line/website.h"
#include "model/landing_site.h"
#include "model/leg.h"
#include "model/roster.h"
#include "model/settings.h"
#include "util/dates.h"

#include <QTimeZone>

#include <map>

namespace DevServer::Demo {

namespace LineArea {

struct StopSiteDef {
    const char* stop;
    const char* key;
    const char* name;
    const char* kind;
    double lat;
    double lon;
    int elevationFt;
    const char* lid;
};

// The helipads of the line's built-in stops: the home town's next to the North Valley base, two
// villages up the valley and the hut by the lake.
const StopSiteDef stopSites[] = {
    {"valdora", "site-line-valdora", "Valdora heliport", "helipad", 46.4925, 11.3390, 870, "VLD"},
    {"pralto", "site-line-pralto", "Pralto helipad", "helipad", 46.5612, 11.4318, 3900, "PRL"},
    {"fenice", "site-line-fenice", "Fenice sports field", "field", 46.6064, 11.5186, 3350, "FNC"},
    {"lago", "site-line-lago", "Rifugio Lago Alto", "confined", 46.6282, 11.6391, 7050, "LGA"},
};

QString siteId(const StopSiteDef& site) { return QStringLiteral("landingSite:") + demoId(site.key); }

const StopSiteDef& siteOf(std::string_view stop)
{
    for (const StopSiteDef& site : stopSites)
        if (stop == site.stop) return site;
    throw SeedError("The line has no stop " + std::string(stop));
}

TaskPoint pointOf(std::string_view stop, bool withLid = true)
{
    const StopSiteDef& site = siteOf(stop);
    return TaskPoint{site.lat, site.lon, QString::fromLatin1(site.name), siteId(site), withLid ? QString::fromLatin1(site.lid) : QString(),
                     false};
}

QList<TaskPoint> pointsOf(std::initializer_list<const char*> stops)
{
    QList<TaskPoint> points;
    for (const char* stop : stops) points.append(pointOf(stop));
    return points;
}

struct TravellerDef {
    const char* name;
    const char* gender;
    PaxCategory category;
    int kg;
    const char* document;
};

// The people who fly the line; several come back again and again.
const TravellerDef travellers[] = {
    {"Greta Lanz", "F", PaxCategory::adult, 64, "CA31207GL"},
    {"Karl Lanz", "M", PaxCategory::adult, 88, "CA31208KL"},
    {"Mia Lanz", "F", PaxCategory::child, 0, nullptr},
    {"Theo Lanz", "M", PaxCategory::infant, 0, nullptr},
    {"Eva Moser", "F", PaxCategory::adult, 61, "CA55190EM"},
    {"Jakob Pircher", "M", PaxCategory::adult, 79, "CA80311JP"},
    {"Lisa Pircher", "F", PaxCategory::adult, 67, nullptr},
    {"Hannes Rainer", "M", PaxCategory::adult, 92, "CA10442HR"},
    {"Sofia Kerschbaumer", "F", PaxCategory::adult, 58, "CA77012SK"},
    {"Lukas Kerschbaumer", "M", PaxCategory::child, 0, nullptr},
    {"Anton Gruber", "M", PaxCategory::adult, 84, "CA62009AG"},
    {"Maria Gruber", "F", PaxCategory::adult, 70, "CA62010MG"},
    {"Paul Gruber", "M", PaxCategory::child, 0, nullptr},
    {"Ida Gruber", "F", PaxCategory::infant, 0, nullptr},
    {"Chiara Rossi", "F", PaxCategory::adult, 55, "CA90876CR"},
    {"Marco Bianchi", "M", PaxCategory::adult, 81, nullptr},
    {"Elena Bianchi", "F", PaxCategory::adult, 63, "CA44501EB"},
    {"Stefan Unterhofer", "M", PaxCategory::adult, 97, "CA23450SU"},
    {"Julia Mayr", "F", PaxCategory::adult, 60, nullptr},
    {"Walter Kofler", "M", PaxCategory::adult, 86, "CA36789WK"},
};

// The bookings, each a party of travellers, infants after the adult they sit with.
const std::vector<std::vector<int>> parties = {
    {0, 1, 2, 3}, {4}, {5, 6}, {7}, {8, 9}, {10, 11, 12, 13}, {14}, {15, 16}, {17}, {18}, {19},
};

QString travellerId(const TravellerDef& t) { return QStringLiteral("tr-") + demoId(t.name).left(8); }

QString emailOf(const TravellerDef& t)
{
    return QString::fromLatin1(t.name).toLower().replace(u' ', u'.') + QStringLiteral("@mail.example");
}

// A booking of the website: its passengers as the booking side sends them, with the masses it
// counts (a declared mass plus the allowance, else the category's standard mass).
JsonArray websiteBooking(const std::vector<int>& party, int number, const PaxStandardMasses& masses,
                         std::optional<std::pair<int, int>> stops)
{
    JsonArray out;
    QString adult;
    const QString ref = QStringLiteral("BV%1").arg(4100 + number * 37);
    for (const int index : party) {
        const TravellerDef& t = travellers[index];
        JsonObject p{{"id", toJson(travellerId(t))}, {"name", t.name}, {"category", toJson(key(t.category))}};
        double kg = t.category == PaxCategory::child ? masses.childKg.toDouble() : masses.infantKg.toDouble();
        if (t.kg > 0) {
            p["declaredKg"] = t.kg;
            kg = t.kg + masses.allowanceKg.toDouble();
        }
        p["massKg"] = kg;
        p["bookingRef"] = toJson(ref);
        p["documents"] = 0;
        p["gender"] = t.gender;
        p["email"] = toJson(emailOf(t));
        if (t.document) {
            p["docType"] = "CI";
            p["docNumber"] = t.document;
        }
        if (t.category == PaxCategory::infant && !adult.isEmpty()) p["withAdultId"] = toJson(adult);
        if (t.category == PaxCategory::adult && adult.isEmpty()) adult = travellerId(t);
        if (stops) {
            if (stops->first > 0) p["fromStop"] = stops->first;
            p["toStop"] = stops->second;
        }
        p["fare"] = party.size() >= 3 ? "Family" : "Standard";
        p["ticket"] = toJson(QStringLiteral("T%1-%2").arg(ref).arg(out.size() + 1));
        out.push_back(std::move(p));
    }
    return out;
}

int seatsOf(const std::vector<int>& party)
{
    int n = 0;
    for (const int index : party) n += travellers[index].category == PaxCategory::infant ? 0 : 1;
    return n;
}

// The office's configuration of the line: stops and their sites, website, trip types with the
// crews' routes, standard masses, timetable, special fares and day plans.
void writeConfiguration(Context& demo)
{
    const Author office = demo.as("olga.office");
    for (const StopSiteDef& site : stopSites)
        office.put(LandingSite::recordType, siteId(site),
                   {{"name", site.name},
                    {"kind", site.kind},
                    {"lat", site.lat},
                    {"lon", site.lon},
                    {"elevation", site.elevationFt},
                    {"code", site.lid},
                    {"notes", "Passenger line stop: the check-in desk and the waiting room are next to the pad"}});

    JsonObject stops;
    for (const StopSiteDef& site : stopSites) stops[site.stop] = toJson(siteId(site));
    const JsonObject website{
        {"texts", JsonObject{{"home.title", "Valley line flights"},
                             {"home.subtitle", "Valdora · Pralto · Fenice · Lago Alto, all year round"},
                             {"home.empty", "No flights on this day: try the day after."}}},
        {"pages", JsonObject{{"medical", true}, {"offshore", false}, {"maintenance", true}}},
        {"contacts", JsonArray{JsonObject{{"label", "Bookings"}, {"value", "+39 0471 000 100"}},
                               JsonObject{{"label", "Valdora heliport desk"}, {"value", "+39 0471 000 101"}},
                               JsonObject{{"label", "E-mail"}, {"value", "line@brenvalda.example"}}}},
        {"stops", std::move(stops)},
        {"legs", JsonObject{{"valdora-lago", 20}, {"valdora-pralto", 10}, {"pralto-fenice", 8}, {"fenice-lago", 9}}},
        {"groundMinutes", 5}};
    office.put(QStringLiteral("settings"), Ids::settings,
               {{"website", website},
                {"paxStandardMasses", PaxStandardMasses{.confirmedBy = office.userId(),
                                                        .confirmedAt = FlightTime::isoUtc(demo.now.addDays(-90))}
                                          .toJson()}});
    demo.flush();

    // The routes the crews fly for the trip types, with the LIDs of the pads.
    const struct {
        QString id;
        const char* name;
        std::initializer_list<const char*> stops;
    } crewRoutes[] = {
        {LinePlanner::presetIdOf(QStringLiteral("short")), "Line short: Valdora – Lago Alto", {"valdora", "lago", "valdora"}},
        {LinePlanner::presetIdOf(QStringLiteral("longCw")), "Line long clockwise", {"valdora", "pralto", "fenice", "lago", "valdora"}},
        {LinePlanner::presetIdOf(QStringLiteral("longCcw")), "Line long counterclockwise", {"valdora", "lago", "fenice", "pralto", "valdora"}},
        {QStringLiteral("presetRoute:line-fenice"), "Fenice shuttle", {"valdora", "fenice", "valdora"}},
    };
    for (const auto& route : crewRoutes)
        office.put(PresetRoute::recordType, route.id,
                   PresetRoute::fields(QString::fromUtf8(route.name), pointsOf(route.stops),
                                       {.note = QStringLiteral("Line route: land on the marked pads, passengers board at the desk side")}));
    // A trip type of the office's own: the shuttle to Fenice on market days.
    auto [typeId, typePatch] = LineTypes::add(demo.records(), QStringLiteral("Fenice shuttle"), demo.now.addDays(-120));
    JsonObject types = typePatch.find(u"lineTypes")->as_object();
    JsonObject& shuttle = types.at(toStdView(typeId.toUtf8())).as_object();
    shuttle["code"] = "FEN";
    shuttle["preset"] = "presetRoute:line-fenice";
    office.put(QStringLiteral("settings"), Ids::settings, {{"lineTypes", types}});
    demo.flush();

    const auto route = [&](const char* id) { return *LineTypeLookups::lineType(demo.records(), QString::fromLatin1(id)); };
    const QString heli = demoId("heli-d");
    LineTimetable timetable;
    timetable.enabled = true;
    timetable.daysAhead = 30;
    timetable.seasons = {
        {.name = QStringLiteral("Spring"), .start = QStringLiteral("04-01"), .times = {QStringLiteral("09:00"), QStringLiteral("14:00")},
         .route = route("short"), .helicopterId = heli, .maxPax = 6, .priceAdult = 4900, .priceChild = 2900, .priceInfant = 0},
        {.name = QStringLiteral("Summer"), .start = QStringLiteral("06-15"),
         .times = {QStringLiteral("08:30"), QStringLiteral("11:00"), QStringLiteral("15:30")}, .route = route("longCw"),
         .routes = {{QStringLiteral("15:30"), route("longCcw")}}, .helicopterId = heli, .maxPax = 6, .priceAdult = 6900,
         .priceChild = 3900, .priceInfant = 0},
        {.name = QStringLiteral("Autumn"), .start = QStringLiteral("09-20"), .times = {QStringLiteral("09:00"), QStringLiteral("14:00")},
         .weekdays = {1, 2, 3, 4, 5, 6}, .route = route("short"), .helicopterId = heli, .maxPax = 6, .priceAdult = 4900,
         .priceChild = 2900},
        {.name = QStringLiteral("Winter"), .start = QStringLiteral("12-01"), .times = {QStringLiteral("09:00"), QStringLiteral("14:00")},
         .route = route("short"), .helicopterId = heli, .maxPax = 6, .priceAdult = 5400, .priceChild = 3200, .priceInfant = 0},
    };

    // Special fares: a market day to Fenice and a week of spring offers to the lake.
    const auto fare = [&](int id, const char* from, const char* to, int firstDay, int lastDay, int adult, std::optional<int> child) {
        return LinePriceRule{LinePrices::newId(demo.now.addSecs(-3600 * id)), QString::fromLatin1(from), QString::fromLatin1(to),
                             isoDate(demo.today.addDays(firstDay)), isoDate(demo.today.addDays(lastDay)), adult, child, std::nullopt};
    };
    const LinePrices prices{{fare(3, "valdora", "fenice", 4, 4, 1900, 900), fare(2, "valdora", "lago", 8, 14, 3900, 1900),
                             fare(1, "lago", "valdora", 8, 14, 3900, std::nullopt)}};

    const QString now = QString::number(demo.now.addDays(-100).toMSecsSinceEpoch());
    const LineDayPlan weekday{QStringLiteral("plan-") + now, QStringLiteral("Weekday"),
                              {{QStringLiteral("09:00"), route("short"), {}}, {QStringLiteral("14:00"), route("short"), {}}}};
    const LineDayPlan weekend{QStringLiteral("plan-") + QString::number(demo.now.addDays(-99).toMSecsSinceEpoch()), QStringLiteral("Weekend"),
                              {{QStringLiteral("09:00"), route("short"), {}},
                               {QStringLiteral("11:00"), route("longCw"), {}},
                               {QStringLiteral("15:30"), route("longCcw"), {}}}};
    const LineDayPlan market{QStringLiteral("plan-") + QString::number(demo.now.addDays(-98).toMSecsSinceEpoch()),
                             QStringLiteral("Market day"),
                             {{QStringLiteral("08:30"), *LineTypeLookups::lineType(demo.records(), typeId), {}},
                              {QStringLiteral("14:00"), route("short"), {}}}};
    office.put(QStringLiteral("settings"), Ids::settings,
               {{"lineTimetable", timetable.toJson()},
                {"linePrices", prices.toJson()},
                {"linePlans", JsonArray{weekday.toJson(), weekend.toJson(), market.toJson()}}});
    demo.flush();
}

// The two check-in desks of the line, and the shared login of the Valdora desk, as the server
// makes a terminal's station login: staff of its desk, where the passengers are checked in.
void writeTerminals(Context& demo)
{
    const Author office = demo.as("olga.office");
    const struct {
        const char* key;
        const char* name;
        const char* phone;
        const char* stop;
        int order;
    } desks[] = {{"terminal-valdora", "Valdora heliport", "+39 0471 000 101", "valdora", 0},
                 {"terminal-lago", "Rifugio Lago Alto", "+39 0471 000 140", "lago", 1}};
    for (const auto& desk : desks) {
        const StopSiteDef& site = siteOf(desk.stop);
        office.put(LineTerminal::recordType, QStringLiteral("terminal:") + demoId(desk.key),
                   {{"name", desk.name},
                    {"phone", desk.phone},
                    {"active", true},
                    {"order", desk.order},
                    {"stop", desk.stop},
                    {"lat", site.lat},
                    {"lon", site.lon}});
    }
    const QString valdora = QStringLiteral("terminal:") + demoId("terminal-valdora");
    const QString station = QStringLiteral("station-terminal-") + valdora;
    demo.writeAsServer(Person::recordType, station,
                       {{"firstName", "Valdora heliport"},
                        {"roles", texts({"station"})},
                        {"active", true},
                        {"username", "station.valdora"},
                        {"stationTerminalId", toJson(valdora)},
                        {"terminalStaff", true}});
    demo.addLogin(station);
}

// The day plans painted over three weeks, as the line roster paints them; today's flights
// keep their times whatever the hour of the seed.
void paintFlights(Context& demo)
{
    const Author office = demo.as("olga.office");
    const QList<LineDayPlan> plans = LinePlanner::plans(demo.records());
    std::map<QString, QStringList> datesOf;
    for (int day = -7; day <= 13; ++day) {
        const QDate date = demo.today.addDays(day);
        const QString plan = day == 4 ? QStringLiteral("Market day") : date.dayOfWeek() >= 6 ? QStringLiteral("Weekend") : QStringLiteral("Weekday");
        datesOf[plan].append(isoDate(date));
    }
    for (const LineDayPlan& plan : plans)
        for (const RecordWrite& write : LinePlanner::paint(demo.records(), datesOf[plan.name], plan.trips))
            office.put(write.type, write.id, write.values);
    demo.flush();
}

// Bookings of every flight of the three weeks: parties from the website, now and then one made
// by the office.
void takeBookings(Context& demo)
{
    const QString office = demo.userId("olga.office");
    const QList<LineFlight> flights = LineFlightLookups::lineFlights(demo.records());
    const PaxStandardMasses masses = LineFlightLookups::paxStandardMasses(demo.records());
    const QString fritz = demo.userId("fritz.technician");
    int number = 0;
    demo.withDatabase([&](LockedDb& db) {
        for (int i = 0; i < int(flights.size()); ++i) {
            const LineFlight& flight = flights[i];
            const std::string id = flight.id().toStdString();
            const bool past = flight.departAt() && *flight.departAt() < demo.now;
            const int stops = flight.stopCount();
            int free = flight.maxPax();
            const int wanted = past ? 3 : 1 + i % 3;
            for (int b = 0; b < wanted; ++b) {
                const std::vector<int>& party = parties[std::size_t(i * 3 + b * 5) % parties.size()];
                if (seatsOf(party) > free) continue;
                // On the long round trips some travel only part of the way.
                std::optional<std::pair<int, int>> part;
                if (stops > 3 && b == 1) part = std::pair{1, 3};
                try {
                    LineBookings::takeBooking(demo.server, db, id, websiteBooking(party, number++, masses, part));
                } catch (const HttpError& e) {
                    // A party already on the flight books another one.
                    if (e.status() != 409) throw;
                    continue;
                }
                free -= seatsOf(party);
            }
            if (free >= 1 && i % 4 == 1)
                LineBookings::bookByOffice(demo.server, db, office.toStdString(), id,
                                           i % 8 == 1 ? JsonObject{{"userId", toJson(fritz)}}
                                                      : JsonObject{{"name", "Rosa Thaler"}, {"category", "adult"}, {"declaredKg", 66}});
        }
    });
}

// The desk's work on a flight that left: everyone checked in, weighed and seated, boarded but a
// no-show now and then, the baggage in the rear hold and the cargo loaded; a walk-in on one of
// them; then the check-in closed.
void checkInAndBoard(Context& demo, const LineFlight& flight, int index, const QString& station)
{
    const std::string deskUser = station.toStdString();
    const std::string flightId = flight.id().toStdString();
    demo.withDatabase([&](LockedDb& db) {
        const BookingManifests::Manifest manifest = BookingManifests::get(db, flightId).value_or(BookingManifests::Manifest{});
        const QList<ManifestPax> pax = ManifestPax::listFromJson(Json(manifest.passengers));
        const std::optional<MbDefinition> definition =
            LineHelicopterLookups::legDefinition(demo.records(), flight, 0, flight.helicopterId());
        const std::optional<PaxSeatPlan> plan = TerminalDesk::legPlan(demo.records(), flight, 0, definition, pax);
        for (int n = 0; n < int(pax.size()); ++n) {
            const ManifestPax& p = pax[n];
            const std::string bookingId = p.bookingId.toStdString();
            if (n == 1 && index % 3 == 0) {
                JsonObject body = TerminalDesk::noShow();
                body["travellerId"] = toJson(p.id);
                LineBookings::changeAtDesk(demo.server, db, deskUser, bookingId, body);
                continue;
            }
            TerminalDesk::CheckInForm form = TerminalDesk::CheckInForm::of(p);
            if (p.category != PaxCategory::infant) {
                const double declared = p.declaredKg ? p.declaredKg->toDouble() : p.massKg.toDouble() - 4;
                form.weighed = QString::number(declared + 3 + (n + index) % 5);
                form.bag = QString::number(4 + (n * 3 + index) % 9);
            }
            if (form.docNumber.isEmpty() && p.category == PaxCategory::adult)
                form.docNumber = QStringLiteral("CA%1").arg(70000 + index * 31 + n);
            JsonObject body = form.changes();
            body["travellerId"] = toJson(p.id);
            body["boarded"] = true;
            if (plan)
                if (const std::optional<QString> seat = plan->seatOf(p.id)) body["seat"] = toJson(*seat);
            LineBookings::changeAtDesk(demo.server, db, deskUser, bookingId, body);
        }
        if (index % 4 == 2) {
            const JsonObject walkIn =
                LineBookings::addWalkIn(demo.server, db, deskUser, flightId,
                                        {{"name", "Peter Obexer"}, {"category", "adult"}, {"weighedKg", 83}, {"bagKg", 7}});
            LineBookings::changeAtDesk(demo.server, db, deskUser, std::string(walkIn.at("bookingId").as_string()),
                                       {{"boarded", true}});
        }
    });
    const QDateTime departs = *flight.departAt();
    JsonArray cargo;
    cargo.push_back(CargoItem{TerminalIds::cargo(), 12.5, CargoKind::other, CargoHold::rear, QStringLiteral("Mail for the hut"), 0, std::nullopt}
                        .toJson());
    if (index % 2 == 0)
        cargo.push_back(CargoItem{TerminalIds::cargo(), 4, CargoKind::medicine, CargoHold::front,
                                  QStringLiteral("Pharmacy order, keep cool"), 0, 1}
                            .toJson());
    demo.asUser(station).put(LineFlight::recordType, flight.id(),
                             {{"cargo", std::move(cargo)},
                              {"bagHold", toJson(key(CargoHold::rear))},
                              {"terminalClosedAt", FlightTime::isoUtcJson(departs.addSecs(-10 * 60))},
                              {"terminalClosedBy", toJson(station)}});
}

// The next flight of today: check-in has begun at the desk.
void beginCheckIn(Context& demo, const LineFlight& flight, const QString& station)
{
    demo.withDatabase([&](LockedDb& db) {
        const BookingManifests::Manifest manifest =
            BookingManifests::get(db, flight.id().toStdString()).value_or(BookingManifests::Manifest{});
        const QList<ManifestPax> pax = ManifestPax::listFromJson(Json(manifest.passengers));
        for (int n = 0; n < int(pax.size()) && n < 2; ++n) {
            JsonObject body = TerminalDesk::checkIn(pax[n].docNumber.isEmpty() ? std::optional(QStringLiteral("CA90001")) : std::nullopt);
            body["travellerId"] = toJson(pax[n].id);
            LineBookings::changeAtDesk(demo.server, db, station.toStdString(), pax[n].bookingId.toStdString(), body);
        }
    });
}

// What followed the bookings: the past flights flown, two flights cancelled (the one of last
// week already dealt with), a website booking cancelled by its passengers and an office booking
// taken off.
void workTheFlights(Context& demo)
{
    const Author office = demo.as("olga.office");
    const QString station = demo.userId("station.valdora");
    const QList<LineFlight> flights = LineFlightLookups::lineFlights(demo.records());
    // The first flight of two days ago and the last one three days ahead.
    QString cancelledPast, cancelledNext;
    for (const LineFlight& flight : flights) {
        if (cancelledPast.isEmpty() && flight.date() == isoDate(demo.today.addDays(-2))) cancelledPast = flight.id();
        if (flight.date() == isoDate(demo.today.addDays(3))) cancelledNext = flight.id();
    }
    bool begun = false;
    int index = 0;
    for (const LineFlight& flight : flights) {
        if (flight.id() == cancelledPast || flight.id() == cancelledNext) continue;
        if (*flight.departAt() < demo.now) {
            checkInAndBoard(demo, flight, index++, station);
            // The one in the air is flown once it lands.
            if (!flight.arriveAt() || *flight.arriveAt() < demo.now)
                office.put(LineFlight::recordType, flight.id(), {{"status", toJson(key(LineFlightStatus::flown))}});
        } else if (!begun && flight.date() == isoDate(demo.today)) {
            beginCheckIn(demo, flight, station);
            begun = true;
        }
    }
    demo.flush();

    demo.withDatabase([&](LockedDb& db) {
        LineBookings::cancelFlight(demo.server, db, office.userId().toStdString(), cancelledPast.toStdString(),
                                   "Helicopter unserviceable: tail rotor inspection");
        LineBookings::cancelFlight(demo.server, db, office.userId().toStdString(), cancelledNext.toStdString(),
                                   "Foehn storm forecast over the lake");
    });
    office.put(LineFlight::recordType, cancelledPast,
               LineSectorDecision::handledFields(QStringLiteral("all"), QStringLiteral("cancelled"), office.userId(), false,
                                                 demo.now.addSecs(-20 * 3600)));

    // Of the flights to come, the first website booking on the fifth day is cancelled by its
    // passengers, and the office's booking on the next flight that has one is taken off.
    demo.withDatabase([&](LockedDb& db) {
        bool passengers = false;
        bool byOffice = false;
        for (const LineFlight& flight : LineFlightLookups::lineFlights(demo.records(), {.from = demo.now})) {
            if (flight.status() != LineFlightStatus::open) continue;
            const BookingManifests::Manifest manifest =
                BookingManifests::get(db, flight.id().toStdString()).value_or(BookingManifests::Manifest{});
            for (const ManifestPax& p : ManifestPax::listFromJson(Json(manifest.passengers))) {
                if (!passengers && flight.date() == isoDate(demo.today.addDays(5)) && p.bookingRef != u"OFFICE") {
                    LineBookings::cancelOnWebsite(demo.server, db, p.bookingId.toStdString());
                    passengers = true;
                    break;
                }
                if (!byOffice && p.bookingRef == u"OFFICE" && flight.date() > isoDate(demo.today.addDays(1))) {
                    LineBookings::cancelByOffice(demo.server, db, office.userId().toStdString(), p.bookingId.toStdString());
                    byOffice = true;
                    break;
                }
            }
        }
    });
}

// The line's activity at North Valley, before the day plans are painted: the line roster takes
// the painted trips.
void writeLineActivity(Context& demo)
{
    const Author office = demo.as("olga.office");
    const QString activityId = demoId("act-line-north");
    office.put(QStringLiteral("activity"), activityId,
               {{"name", "Passenger line"},
                {"baseId", toJson(demoId("base-north"))},
                {"operation", "line"},
                {"category", toJson(key(ActivityCategory::line))},
                {"roles", texts({"commander"})},
                {"shifts", texts({"day"})},
                {"shiftTimes", JsonObject{{"day", JsonObject{{"start", "07:00"}, {"end", "19:00"}}}}},
                {"forms", texts({"ofp", "loadsheet"})},
                {"lidStart", 1},
                {"order", 3}});
    demo.flush();
}

// The line's crew of today: the office rosters the line pilot on the line helicopter, who
// starts the duty and plans the day's flights from their crew routes, each leg linked to its
// sector, so that the leg's loadsheet takes the flight's passengers.
void crewTheLine(Context& demo)
{
    const Author office = demo.as("olga.office");
    const QString activityId = demoId("act-line-north");
    const QString today = isoDate(demo.today);
    const QString heli = demoId("heli-d");
    const QString pilot = demo.userId("nico.pilot");
    office.put(Roster::recordType, Ids::roster(activityId, today, key(Shift::day)),
               {{"baseId", toJson(demoId("base-north"))},
                {"activityId", toJson(activityId)},
                {"date", toJson(today)},
                {"shift", toJson(key(Shift::day))},
                {"helicopterId", toJson(heli)},
                {"p." + pilot, true},
                {"team.captain", toJson(pilot)}});
    demo.flush();

    Desk desk = demo.desk("nico.pilot");
    const std::optional<Activity> activity = Lookups::activity(desk, activityId);
    const std::optional<Roster> roster = Lookups::roster(desk, activityId, today, Shift::day);
    if (!activity || !roster) throw SeedError("The line's roster of today was not kept");
    const PatchFunction patch = [&desk](const QString& type, const QString& id, const FieldChanges& changes) { desk.patch(type, id, changes); };
    // Before the company's day starts the line pilot has not come in yet.
    if (GlobalSettings::dutyDate(desk, demo.now) != today) return;
    const QString dutyId = DutyStart::ensureDuty(desk, patch, *activity, today, Shift::day);
    const QDateTime start = std::min(DutyStart::startTime(desk, *roster).value_or(demo.now), demo.now);
    if (const std::optional<Duty> duty = Lookups::duty(desk, dutyId))
        desk.patch(Duty::recordType, dutyId, DutyStart::crewFromRoster(desk, *roster, *activity, *duty, start.toUTC()));

    // Every flight of the day in turn, planned from its crew route, each leg linked to its
    // sector; those flown and the one in the air with their times.
    QList<LineFlight> todays;
    for (const LineFlight& flight : LineFlightLookups::lineFlights(desk))
        if (flight.date() == today && flight.status() != LineFlightStatus::cancelled && flight.helicopterId() == heli && flight.departAt() &&
            flight.route())
            todays.append(flight);
    for (const LineFlight& flight : todays) {
        const std::optional<Duty> duty = Lookups::duty(desk, dutyId);
        const std::optional<PresetRoute> route = PresetRouteLookups::presetRoute(desk, LinePlanner::presetFor(desk, *flight.route()));
        if (!duty || !route) continue;
        const TaskingRules::AddedRoute added = TaskingRules::addRoute(desk, patch, *duty, route->points(), toLocal(demo.now));
        // One leg per landing, the first from where the helicopter is to the first stop: the
        // sectors are the last ones.
        const Duty planned = *Lookups::duty(desk, dutyId);
        QList<PlannedBlock> sectors;
        for (const PlannedBlock& block : PlannedLinks::flightBlocks(desk, planned))
            if (block.lineFlight && block.lineFlight->id() == flight.id()) sectors.append(block);
        const qsizetype first = added.legIds.size() - sectors.size();
        if (sectors.isEmpty() || first < 0) throw SeedError("The line's crew route does not fly the sectors of " + flight.id().toStdString());
        FieldChanges links;
        for (const PlannedBlock& block : sectors)
            for (const auto& [k, v] : PlannedLinks::link(planned, block, added.legIds[first + block.sector])) links.set(k, v);
        desk.patch(Duty::recordType, dutyId, links);
        // The times flown so far: each sector from its departure to the next one's, the first
        // leg to the first stop just before.
        QList<QDateTime> departures;
        for (const PlannedBlock& block : sectors) departures.append(block.time.value_or(*flight.departAt()).toUTC());
        const QDateTime arrival = flight.arriveAt().value_or(departures.back().addSecs(20 * 60));
        for (qsizetype i = 0; i < added.legIds.size(); ++i) {
            const qsizetype sector = i - first;
            const QDateTime off = sector >= 0 ? departures[sector] : departures.front().addSecs(-15 * 60);
            const QDateTime on = sector >= 0 ? (sector + 1 < departures.size() ? departures[sector + 1] : arrival).addSecs(-3 * 60)
                                             : departures.front().addSecs(-5 * 60);
            if (off >= demo.now) break;
            FieldChanges times{{"blockOff", toJson(hhmm(toLocal(off)))}, {"takeoff", toJson(hhmm(toLocal(off.addSecs(120))))}};
            if (on < demo.now) {
                times.set("landing", toJson(hhmm(toLocal(on))));
                times.set("blockOn", toJson(hhmm(toLocal(on.addSecs(120)))));
            }
            desk.patch(Leg::recordType, added.legIds[i], times);
        }
    }
}

// An extra flight the office added for a group, whose booking side sent one passenger's name as
// a number: the strict reader of the manifest refuses it, so that the refusal can be seen.
void writeExtraFlight(Context& demo)
{
    const Author office = demo.as("olga.office");
    const QString id = QStringLiteral("lineFlight:") + demoId("line-extra");
    const QDateTime departAt(demo.today.addDays(6), QTime(16, 30), localZone());
    const std::optional<LineRoute> route = LineTypeLookups::lineType(demo.records(), QStringLiteral("short"));
    office.put(LineFlight::recordType, id,
               FieldChanges::fromJson(LineFlight::fields({.departAt = departAt,
                                                          .from = pointOf("valdora"),
                                                          .to = pointOf("lago"),
                                                          .helicopterId = demoId("heli-d"),
                                                          .maxPax = 6,
                                                          .status = LineFlightStatus::open,
                                                          .arriveAt = departAt.addSecs(45 * 60),
                                                          .route = route})));
    office.put(LineFlight::recordType, id, {{"note", "Extra flight for the hiking club"}});
    demo.withDatabase([&](LockedDb& db) {
        LineBookings::takeBooking(demo.server, db, id.toStdString(),
                                  JsonText::parse(std::string_view(R"([{"id":"tr-club-1","name":12,"category":"adult","massKg":90}])")).as_array());
    });
}

} // namespace LineArea

void lineServices(Context& demo)
{
    using namespace LineArea;
    writeConfiguration(demo);
    writeTerminals(demo);
    writeLineActivity(demo);
    paintFlights(demo);
    takeBookings(demo);
    workTheFlights(demo);
    crewTheLine(demo);
    writeExtraFlight(demo);
}

} // namespace DevServer::Demo
