// The flight routes: GET /api/positions, the fleet's live positions, here fed from the
// recordings the devices synchronise (the last track row of each helicopter's running
// recording); and the folders of finished recorded flights, opened in a browser with a
// short-lived ticket for one folder instead of the session token, and the list of the documents' day
// folders with a ticket of its own.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/activity_log.h"
#include "store/secrets.h"
#include "store/store_lookup.h"

#include "flight/flight_folders.h"
#include "flight/flight_log.h"
#include "flight/position_fusion.h"
#include "model/lookups.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <memory>
#include <mutex>

namespace DevServer {

namespace {

// Three minutes. A helicopter whose last fix is older still appears among the fixes of
// /api/positions but no longer in its live list.
constexpr qint64 kLiveForMs = 180'000;

// The newest fix of the helicopter's running recording, if any.
std::optional<AircraftFix> positionsFixOf(const RecordLookup& lookup, const Helicopter& helicopter)
{
    // The first unfinished recording with at least one track point decides, in the order the
    // lookup returns them. An unfinished one without points does not end the search.
    for (const FlightLog& log : LandingSiteLookups::flightLogs(lookup, {.helicopterId = helicopter.id()})) {
        if (log.finished()) continue;
        const std::vector<TrackPoint> track = log.track();
        if (track.empty()) continue;
        const TrackPoint& last = track.back();
        AircraftFix fix;
        // A missing registration becomes an empty string, which the positions route uses to skip
        // the helicopter.
        fix.registration = helicopter.record().str("registration").value_or(QString());
        fix.lat = last.lat;
        fix.lon = last.lon;
        fix.at = last.time;
        // Metres to whole feet: 300 m / 0.3048 is 984.25, stored as 984. Without an altitude the
        // field stays unset instead of becoming 0.
        if (last.alt) fix.altitudeFt = std::llround(*last.alt / 0.3048);
        // Metres per second to knots, to one decimal: 50 m/s is 97.19, stored as 97.2.
        if (last.speed) fix.speedKt = JsonNumber::rounded(*last.speed * 1.943844, 1);
        fix.trackDeg = last.course;
        // False only between a recorded takeoff and a recorded landing, so a device that is
        // recording before departure counts as on the ground.
        fix.onGround = !log.recorded(FlightEvent::takeoff) || log.recorded(FlightEvent::landing);
        fix.source = QStringLiteral("devices");
        return fix;
    }
    return std::nullopt;
}

// Five minutes, counted from the issue. Using a ticket does not extend it.
constexpr std::int64_t kTicketMillis = 5 * 60 * 1000;

// Tickets live in memory only and end with the process. Handlers use the map from several
// requests, so each method takes the mutex itself and hands out copies, not references into the
// map.
struct FolderTickets {
    struct Ticket {
        // Empty for the ticket of the document list, otherwise the name of one flight folder.
        std::string folder;
        // First millisecond at which the ticket is no longer valid.
        std::int64_t until = 0;
        // Who asked for it and from which session, for the activity log.
        std::string userId;
        std::string sessionId;
    };
    std::mutex mutex;
    std::map<std::string, Ticket> byToken;

    std::string issue(const std::string& folder, std::int64_t now, const std::string& userId, const std::string& sessionId)
    {
        std::lock_guard lock(mutex);
        // Expired tickets are swept out whenever a new one is issued. That keeps the map small
        // without a timer.
        std::erase_if(byToken, [now](const auto& entry) { return entry.second.until <= now; });
        std::string token = Secrets::newToken();
        byToken[token] = {folder, now + kTicketMillis, userId, sessionId};
        return token;
    }
    // The ticket when it is valid for the folder now.
    std::optional<Ticket> admits(const std::string& token, const std::string& folder, std::int64_t now)
    {
        // The ticket is not used up here: the folder page and the files it links to share one
        // ticket until it expires.
        std::lock_guard lock(mutex);
        const auto found = byToken.find(token);
        // The folder must match exactly, so a ticket for one flight does not open another.
        if (found == byToken.end() || found->second.until <= now || found->second.folder != folder) return std::nullopt;
        return found->second;
    }
    void drop(const std::string& token)
    {
        std::lock_guard lock(mutex);
        byToken.erase(token);
    }
};

// A ticket ends with the session that asked for it (signing out, "sign out everywhere", an
// account switched off): it is valid only while that session runs.
std::optional<FolderTickets::Ticket> liveTicket(Server& server, FolderTickets& tickets, const std::string& token,
                                                const std::string& folder)
{
    // Cheap test in memory first; the database is asked only for a ticket that is otherwise valid.
    // This function takes the database lock itself, so handlers call it before taking their own.
    std::optional<FolderTickets::Ticket> ticket = tickets.admits(token, folder, server.clock().nowMillis());
    if (!ticket) return std::nullopt;
    auto db = server.database().lock();
    if (Accounts::sessionLive(db, ticket->userId, ticket->sessionId)) return ticket;
    // Runs with the database lock still held. That order is fine as long as no method of
    // FolderTickets takes the database lock while holding its mutex.
    tickets.drop(token);
    return std::nullopt;
}

// Goes through the flight records one by one, since the folder name is asked of each flight and is
// not a key. Deleted flights are passed over, so their folders count as not found.
std::optional<FlightLog> flightOfFolder(const RecordLookup& lookup, const QString& folder)
{
    for (const SyncRecord* record : lookup.ofType(FlightLog::recordType)) {
        const FlightLog flight(*record);
        if (!flight.isDeleted() && flight.folder() == folder) return flight;
    }
    return std::nullopt;
}

// Columns without a value stay empty but keep their commas, so each row has seven columns.
// Altitude, speed, course and accuracy get one decimal: 312.46 is written as 312.5.
// QString::number writes a decimal point whatever the locale, which the comma-separated format
// depends on.
std::string folderCsv(const FlightLog& flight)
{
    std::string out = "time,lat,lon,alt_m,speed_mps,course_deg,accuracy_m\n";
    const auto num = [](const std::optional<double>& v) { return v ? QString::number(*v, 'f', 1).toStdString() : std::string(); };
    for (const TrackPoint& p : flight.track())
        out += FlightTime::isoUtc(p.time).toStdString() + "," + QString::number(p.lat, 'f', 6).toStdString() + "," +
               QString::number(p.lon, 'f', 6).toStdString() + "," + num(p.alt) + "," + num(p.speed) + "," + num(p.course) +
               "," + num(p.acc) + "\n";
    return out;
}

// Carries position, altitude and time only; speed, course and accuracy are in the CSV. A point
// without altitude gets no ele element, as 0 would read as sea level. The GPX schema wants ele
// before time.
std::string folderGpx(const FlightLog& flight)
{
    std::string out = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                      "\n<gpx version=\"1.1\" creator=\"Brenvalda Ops\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><trkseg>\n";
    for (const TrackPoint& p : flight.track()) {
        out += "<trkpt lat=\"" + QString::number(p.lat, 'f', 6).toStdString() + "\" lon=\"" +
               QString::number(p.lon, 'f', 6).toStdString() + "\">";
        if (p.alt) out += "<ele>" + QString::number(*p.alt, 'f', 0).toStdString() + "</ele>";
        out += "<time>" + FlightTime::isoUtc(p.time).toStdString() + "</time></trkpt>\n";
    }
    return out + "</trkseg></trk>\n</gpx>\n";
}

// Gives the flight's fields without its track, which the CSV and GPX files hold. It works on a
// copy of the values, so the record itself is untouched.
std::string folderJson(const FlightLog& flight)
{
    JsonObject values = flight.record().values();
    // erase already returns the element to look at next, so the loop steps forward only when the
    // key is kept. Stepping after an erase would skip one.
    for (auto it = values.begin(); it != values.end();)
        it = FlightLog::isTrackKey(toQString(std::string_view(it->key()))) ? values.erase(it) : std::next(it);
    values["id"] = toJson(flight.id());
    return JsonText::serializeStd(Json(values));
}

// The folder of "/browse/<folder>/" or "/files/<folder>/<file>": refused unless every piece is
// a plain name.
QString checkedFolder(const std::string& text)
{
    const QString folder = QString::fromStdString(text);
    if (!FlightFolders::isFolder(folder)) throw badRequest("Invalid folder");
    return folder;
}

// Aerodrome charts: the PDFs put into "<data>/plates/<ICAO>/", each a chart named after its
// file; the list's AIRAC is the day of the newest file, so new files make a new cycle.
bool isIcao(const std::string& text)
{
    // Capitals and digits only: "LIRF" passes, "lirf" does not. As the text becomes a folder name,
    // this also keeps slashes and dots out of the path.
    return text.size() == 4 && std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The id becomes a file name, so slashes are not allowed and a leading dot is refused, which rules
// out "..". The cast is needed because isalnum is undefined for negative char values.
bool isChartId(const std::string& text)
{
    return !text.empty() && text.size() <= 100 && text.front() != '.' && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

// An empty path means that no data folder is configured. Callers must test for it before use, or a
// file name appended to it would be looked up in the working directory.
std::filesystem::path platesFolder(const Server& server, const std::string& icao)
{
    if (server.options().dataDir.empty()) return {};
    return std::filesystem::path(server.options().dataDir) / "plates" / icao;
}

// Binary mode keeps the bytes of a PDF unchanged on platforms that translate line ends. Nullopt
// means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> readWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

void addPositionRoutes(Routes& routes, Server& server)
{
    namespace fs = std::filesystem;
    // The handlers outlive this function, so those that issue or check tickets each hold a share
    // of this one store. A ticket issued by one is therefore known to the others.
    auto tickets = std::make_shared<FolderTickets>();

    // A ticket for one folder, for five minutes; the browser gets it in place of the token.
    routes.post("/api/flights/folder-ticket", RouteAccess::signedIn, [&server, tickets](const Request& request) {
        const JsonObject body = request.jsonBody();
        const Json* folderValue = body.if_contains("folder");
        if (!folderValue || !folderValue->is_string()) throw badRequest("Missing folder");
        // The name is checked before it is looked up or stored in a ticket.
        const QString folder = checkedFolder(std::string(folderValue->as_string()));
        {
            // The lock covers only the check that a flight with this folder exists; the ticket is
            // issued after it is released.
            auto db = server.database().lock();
            StoreLookup lookup(db);
            if (!flightOfFolder(lookup, folder)) throw HttpError(404, "Folder not found");
        }
        const std::int64_t now = server.clock().nowMillis();
        JsonObject answer;
        answer["ticket"] = tickets->issue(folder.toStdString(), now, request.signedIn().userId, request.signedIn().sessionId);
        // Uses the same now as issue, so the time told to the browser is exactly the one the
        // ticket is held to.
        answer["expiresAt"] = FlightTime::isoUtcJson(QDateTime::fromMSecsSinceEpoch(now + kTicketMillis, Qt::UTC));
        return Reply::json(answer);
    });

    routes.get(R"(/api/plates/([^/]+))", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string icao = request.pathPart(1);
        if (!isIcao(icao)) throw badRequest("Invalid ICAO code");
        namespace fs = std::filesystem;
        // The error_code overloads report failures here instead of throwing, so an aerodrome
        // without a folder ends in the 404 below.
        std::error_code ec;
        const fs::path folder = platesFolder(server, icao);
        std::vector<std::string> ids;
        fs::file_time_type newest{};
        if (!folder.empty() && fs::is_directory(folder, ec))
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
                const std::string stem = entry.path().stem().string();
                // The same id test as in the chart route, so that each listed url can be fetched.
                // A file such as "notes.txt" or "ILS 16L.pdf", with its space, is left out, and so
                // is one ending in ".PDF".
                if (!entry.is_regular_file(ec) || entry.path().extension() != ".pdf" || !isChartId(stem)) continue;
                ids.push_back(stem);
                newest = std::max(newest, entry.last_write_time(ec));
            }
        if (ids.empty()) throw HttpError(404, "No charts for this aerodrome");
        // A directory is read in no fixed order. Sorting keeps the list, and with it the ETag, the
        // same while the files are the same.
        std::sort(ids.begin(), ids.end());
        const auto newestSeconds = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(newest).time_since_epoch()).count();
        JsonArray charts;
        for (const std::string& id : ids) {
            // Only the shown title changes: "ILS_16L" becomes "ILS 16L", while the id keeps the
            // underscore because it is the file name.
            QString title = QString::fromStdString(id);
            title.replace(u'_', u' ');
            charts.push_back(JsonObject{{"id", id}, {"title", title.toStdString()}, {"kind", "other"},
                                        {"url", "/api/plates/" + icao + "/" + id}});
        }
        JsonObject list{{"icao", icao}, {"name", icao}, {"source", "devserver"},
                        {"airac", QDateTime::fromSecsSinceEpoch(newestSeconds, Qt::UTC).toString(QStringLiteral("yyyyMMdd")).toStdString()},
                        {"charts", std::move(charts)}};
        // Hashed before fetchedAt is added, since a time inside the hash would change it with each
        // request and the client could not reuse its copy. The quotes belong to the ETag, so the
        // comparison below includes them.
        const std::string etag = "\"" + Secrets::sha256Hex(JsonText::serializeStd(Json(list))).substr(0, 32) + "\"";
        // The client's copy still holds: an empty 304 that repeats the ETag.
        if (request.header("if-none-match") == etag) return Reply{304, {}, "text/plain", {{"ETag", etag}}};
        list["fetchedAt"] = FlightTime::isoUtcJson(QDateTime::fromMSecsSinceEpoch(server.clock().nowMillis(), Qt::UTC));
        Reply reply = Reply::json(list);
        reply.headers.emplace_back("ETag", etag);
        return reply;
    });

    routes.get(R"(/api/plates/([^/]+)/([^/]+))", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string icao = request.pathPart(1);
        const std::string id = request.pathPart(2);
        // Both parts are checked before a path is built from them.
        if (!isIcao(icao) || !isChartId(id)) throw badRequest("Invalid chart");
        const fs::path folder = platesFolder(server, icao);
        // The id comes without its extension: "ILS_16L" reads "ILS_16L.pdf".
        const std::optional<std::string> pdf = folder.empty() ? std::nullopt : readWhole(folder / (id + ".pdf"));
        if (!pdf) throw HttpError(404, "Chart not found");
        return Reply::bytes(*pdf, "application/pdf");
    });

    // The stand-in has no weather source: every brief is "unknown" and says so.
    routes.post("/api/wx/brief", RouteAccess::signedIn, [&server](const Request& request) {
        const JsonObject body = request.jsonBody();
        const Json* points = body.if_contains("points");
        if (!points || !points->is_array() || points->as_array().empty()) throw badRequest("Missing route points");
        for (const Json& point : points->as_array()) {
            const JsonObject* p = point.if_object();
            // A missing coordinate is passed on as a null Json, so that an absent one and an
            // unusable one get the same refusal.
            if (!p || !JsonNumber::of(p->contains("lat") ? p->at("lat") : Json()) || !JsonNumber::of(p->contains("lon") ? p->at("lon") : Json()))
                throw badRequest("Each route point needs \"lat\" and \"lon\"");
        }
        const Json* atValue = body.if_contains("at");
        // Absent and unreadable times both end as nullopt and share one error.
        const std::optional<QDateTime> at = atValue ? FlightTime::parse(*atValue) : std::nullopt;
        if (!at) throw badRequest("Missing \"at\"");
        // Optional, unlike "at": if it is missing or cannot be parsed, the brief ends at the
        // moment it starts.
        std::optional<QDateTime> until;
        if (const Json* u = body.if_contains("until")) until = FlightTime::parse(*u);
        JsonObject brief{{"verdict", "unknown"},
                         {"checkedAt", FlightTime::isoUtcJson(QDateTime::fromMSecsSinceEpoch(server.clock().nowMillis(), Qt::UTC))},
                         {"from", FlightTime::isoUtcJson(*at)},
                         {"to", FlightTime::isoUtcJson(until ? *until : *at)},
                         {"findings", JsonArray()},
                         {"stations", JsonArray()},
                         {"notes", JsonArray{"No weather source on this server"}}};
        return Reply::json(JsonObject{{"brief", std::move(brief)}});
    });

    // Open, because a browser following a link sends no session token. The ticket in the query
    // takes its place and is checked before anything is shown.
    routes.get(R"(/browse/(.+)/)", RouteAccess::open, [&server, tickets](const Request& request) {
        const QString folder = checkedFolder(request.pathPart(1));
        const std::string ticket = request.query("ticket");
        const auto admitted = liveTicket(server, *tickets, ticket, folder.toStdString());
        // One answer for an unknown, expired or mismatched ticket and for an ended session.
        if (!admitted) throw HttpError(403, "This link has expired. Open the folder again from the flight.");
        {
            // Taken anew, as liveTicket has released its own lock by now. The entry names the user
            // and session that asked for the ticket, since this request has no sign-in of its own.
            auto db = server.database().lock();
            ActivityLog::add(db, {.at = server.clock().nowMillis(), .kind = "opened", .userId = admitted->userId,
                                  .text = "Opened the folder " + folder.toStdString(), .sessionId = admitted->sessionId});
        }
        std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + folder.toStdString() +
                           "</title></head><body><h1>" + folder.toStdString() + "</h1><ul>";
        // Each file link carries the ticket that opened the page, so the links stop working
        // together with it.
        for (const QString& file : FlightFolders::files())
            page += "<li><a href=\"/files/" + folder.toStdString() + "/" + file.toStdString() + "?ticket=" + ticket + "\">" +
                    file.toStdString() + "</a></li>";
        page += "</ul></body></html>";
        return Reply::bytes(page, "text/html; charset=utf-8");
    });

    // The day folders of the documents: one ticket for the whole list, never the session token.
    routes.post("/api/documents/folder-ticket", RouteAccess::signedIn, [&server, tickets](const Request& request) {
        const std::int64_t now = server.clock().nowMillis();
        JsonObject answer;
        // The empty folder name marks the list. The flight routes need at least one character in
        // the folder, so this ticket opens no flight, and a flight's ticket does not open the
        // list.
        answer["ticket"] = tickets->issue(std::string(), now, request.signedIn().userId, request.signedIn().sessionId);
        answer["expiresAt"] = FlightTime::isoUtcJson(QDateTime::fromMSecsSinceEpoch(now + kTicketMillis, Qt::UTC));
        return Reply::json(answer);
    });

    routes.get("/browse/", RouteAccess::open, [&server, tickets](const Request& request) {
        const auto admitted = liveTicket(server, *tickets, request.query("ticket"), std::string());
        if (!admitted) throw HttpError(403, "This link has expired. Open the document folders again from the program.");
        {
            auto db = server.database().lock();
            ActivityLog::add(db, {.at = server.clock().nowMillis(), .kind = "opened", .userId = admitted->userId,
                                  .text = "Opened the document folders", .sessionId = admitted->sessionId});
        }
        // The map keeps the folders sorted by name; the files inside each are sorted when the page
        // is written.
        std::map<QString, QStringList> folders;
        // Asked for the user who requested the ticket, and after the block above has released the
        // database lock.
        for (const QString& path : dayFolderFilePaths(server, admitted->userId)) {
            // Splits at the last slash: "a/b/c.pdf" gives folder "a/b" and file "c.pdf". Paths
            // without a slash, with nothing before it or with nothing after it are skipped.
            const qsizetype cut = path.lastIndexOf(u'/');
            if (cut <= 0 || cut == path.size() - 1) continue;
            folders[path.left(cut)].append(path.mid(cut + 1));
        }
        // Names come from records: escaped, so a name cannot become markup.
        const auto html = [](const QString& text) { return text.toHtmlEscaped().toStdString(); };
        std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Documents</title></head><body><h1>Documents</h1>";
        if (folders.empty()) page += "<p>No documents yet.</p>";
        for (auto& [folder, files] : folders) {
            files.sort();
            page += "<h2>" + html(folder) + "</h2><ul>";
            for (const QString& file : files) page += "<li>" + html(file) + "</li>";
            page += "</ul>";
        }
        page += "</body></html>";
        return Reply::bytes(page, "text/html; charset=utf-8");
    });

    // The file part cannot contain a slash, so the last slash divides folder and file.
    routes.get(R"(/files/(.+)/([^/]+))", RouteAccess::open, [&server, tickets](const Request& request) {
        const QString folder = checkedFolder(request.pathPart(1));
        const QString file = QString::fromStdString(request.pathPart(2));
        // Only the fixed names that the folder page lists are served. The contents are built from
        // the record, not read from a disk folder.
        if (!FlightFolders::files().contains(file)) throw HttpError(404, "File not found");
        const auto admitted = liveTicket(server, *tickets, request.query("ticket"), folder.toStdString());
        if (!admitted) throw HttpError(403, "This link has expired. Open the folder again from the flight.");
        auto db = server.database().lock();
        StoreLookup lookup(db);
        // Looked up again although the ticket was issued for an existing flight, which may have
        // been deleted since.
        const std::optional<FlightLog> flight = flightOfFolder(lookup, folder);
        if (!flight) throw HttpError(404, "Folder not found");
        ActivityLog::add(db, {.at = server.clock().nowMillis(), .kind = "opened", .userId = admitted->userId,
                              .text = "Opened " + folder.toStdString() + "/" + file.toStdString(), .sessionId = admitted->sessionId});
        if (file == u"track.csv") return Reply::bytes(folderCsv(*flight), "text/csv; charset=utf-8");
        if (file == u"track.gpx") return Reply::bytes(folderGpx(*flight), "application/gpx+xml");
        // Reached by every listed name other than the two above, so a new entry in
        // FlightFolders::files() needs a branch of its own before this line.
        return Reply::bytes(folderJson(*flight), "application/json");
    });

    routes.get("/api/positions", RouteAccess::signedIn, [&server](const Request&) {
        // Read once, so that all helicopters are measured against the same moment, which is also
        // reported as polledAt.
        const qint64 now = server.clock().nowMillis();
        JsonArray fixes;
        JsonArray live;
        {
            auto db = server.database().lock();
            StoreLookup lookup(db);
            // No base filter and inactive helicopters included: whichever has a running recording
            // is shown.
            for (const Helicopter& helicopter : Lookups::helicopters(lookup, {.baseId = std::nullopt, .includeInactive = true})) {
                const std::optional<AircraftFix> fix = positionsFixOf(lookup, helicopter);
                if (!fix || fix->registration.isEmpty()) continue;
                fixes.push_back(fix->toJson());
                // The absolute difference allows for a device clock ahead of the server's. A fix
                // 170 s old counts as live, one 200 s old stays in fixes only. Both limits are
                // inclusive.
                if (std::llabs(now - fix->at.toMSecsSinceEpoch()) <= kLiveForMs)
                    live.push_back(toJson(AircraftFix::normReg(fix->registration)));
            }
        }
        JsonObject answer;
        answer["fixes"] = std::move(fixes);
        answer["live"] = std::move(live);
        answer["polledAt"] = FlightTime::isoUtcJson(QDateTime::fromMSecsSinceEpoch(now, Qt::UTC));
        answer["source"] = "devices";
        answer["attribution"] = "";
        answer["enabled"] = true;
        return Reply::json(answer);
    });
}

} // namespace DevServer
