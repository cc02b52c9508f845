// The full backups: GET/POST /api/backups, POST /api/backups/cancel, POST /api/backups/<name>/link,
// the one-time download GET /api/backups/download/<ticket>, POST /api/backups/saved and
// /api/backups/settings. The office, the management and the creators (the right pageBackup) use
// them; the state of the last backup and of the last copy saved away reaches the devices as
// "backup:status".

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/request_json.h"
#include "routes/admin_access.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/activity_log.h"
#include "store/backups.h"
#include "store/secrets.h"
#include "store/server_records.h"

#include "model/access.h"
#include "model/backup_status.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace DevServer {

namespace {

namespace fs = std::filesystem;

// Handed to the prune after each new backup and also told to the page as "keep", so both speak of
// the same number.
constexpr int backupRoutesKeep = 10;
// Ten minutes in milliseconds, 10 * 60 * 1000 = 600000, the unit of the server clock it is added
// to.
constexpr std::int64_t backupRoutesTicketMillis = 10LL * 60 * 1000;

// What a download link stands for. The download route has no signed-in caller, so the file, the
// person and the session all have to be remembered here when the link is made.
struct BackupTicket {
    std::string name;
    std::string userId;
    // The session that asked for it: the ticket ends with it.
    std::string sessionId;
    // Milliseconds on the server clock. The last millisecond still counts: a ticket made at
    // 1000000 expires at 1600000 and is refused from 1600001 on.
    std::int64_t expires = 0;
};

// One-time download tickets by digest: the link carries a ticket, never the sign-in token; and
// the backup being made, if any.
struct BackupRoutesState {
    // Guards the tickets only. The two flags are atomic and are read and set without it.
    std::mutex mutex;
    std::map<std::string, BackupTicket> tickets;
    // Claimed with an exchange by the request that makes a backup, so that a second one is refused
    // while it runs.
    std::atomic<bool> making = false;
    // Set by the cancel route and polled by the running backup through its callback; it is cleared
    // again when the next backup starts.
    std::atomic<bool> cancel = false;
};

fs::path backupRoutesFolder(const Server& server) { return fs::path(server.options().dataDir) / "backups"; }

void backupRoutesNeedFolder(const Server& server)
{
    // With an empty data folder the path would become the relative "backups", under whatever
    // directory the server was started in.
    if (server.options().dataDir.empty()) throw HttpError(409, "Backups need a data folder on the server");
}

// The right of every backup route: those who may use the backups.
RouteRight backupRoutesRight()
{
    return {[](const Person& p) { return BackupStatus::canUse(p); }, "Backups are for the company (office, management, creator)"};
}

// The caller of a backup route, whom its right admitted.
SyncRecord backupRoutesCaller(LockedDb& db, const Request& request)
{
    std::optional<SyncRecord> caller = AdminAccess::callerRecord(db, request.signedIn().userId);
    if (!caller) throw HttpError(403, "unknown user");
    // The optional is a local, and its content is an lvalue: without the move the whole record
    // would be copied.
    return std::move(*caller);
}

// The common answer of the listing, making, cancelling and saved routes, so the page gets the
// whole current state back after each of these actions. It needs no database lock: it reads the
// folder, the options and the atomic flag.
JsonObject backupRoutesListing(const Server& server, const BackupRoutesState& state)
{
    JsonObject listing;
    listing["making"] = state.making.load();
    JsonArray items;
    for (const Backups::BackupFile& file : Backups::list(backupRoutesFolder(server))) {
        JsonObject item;
        item["name"] = std::string_view(file.name);
        item["at"] = isoTime(file.atMillis);
        item["size"] = file.size;
        items.push_back(std::move(item));
    }
    listing["backups"] = std::move(items);
    listing["server"] = std::string_view(server.options().name);
    listing["folder"] = fs::absolute(backupRoutesFolder(server)).string();
    listing["keep"] = backupRoutesKeep;
    return listing;
}

std::string backupRoutesName(const SyncRecord& person)
{
    // A person whose name is empty or only spaces is shown by their id, so the status always says
    // who acted.
    const QString name = Person(person).fullName().trimmed();
    return (name.isEmpty() ? person.id : name).toStdString();
}

// Everything the devices see about backups lies in one record. Callers pass just the fields they
// change, and must hold the database lock they hand in.
void backupRoutesStatus(Server& server, LockedDb& db, const FieldChanges& changes, const std::string& by)
{
    ServerRecords::write(server, db, BackupStatus::recordType, BackupStatus::recordId, changes, by);
}

// Called with "download" when a ticket is used and with "copy" when a copy to an external disk is
// reported; both fill the same four fields, so the latest saving replaces the one before.
void backupRoutesSaved(Server& server, LockedDb& db, const SyncRecord& person, const std::string& name,
                       const char* how)
{
    backupRoutesStatus(server, db,
                       {{QStringLiteral("savedAt"), toJson(QString::fromStdString(isoTime(server.clock().nowMillis())))},
                        {QStringLiteral("savedBy"), toJson(QString::fromStdString(backupRoutesName(person)))},
                        {QStringLiteral("savedHow"), toJson(QString::fromLatin1(how))},
                        {QStringLiteral("savedName"), toJson(QString::fromStdString(name))}},
                       person.id.toStdString());
}

void backupRoutesNeedBackup(const Server& server, const std::string& name)
{
    // The form of the name is tested first, and the || stops there: a name of any other form is
    // never joined to the folder path. Both cases give the same 404.
    if (!Backups::isBackupName(name) || !fs::is_regular_file(backupRoutesFolder(server) / name))
        throw HttpError(404, "No such backup");
}

} // namespace

// Makes the archive, thins out the old ones, then records the result. Call it without holding the
// database lock, since it takes that lock itself. It does not look at the "making" flag: keeping
// two backups apart is up to the caller, as the POST route does. An empty "cancelled" means the
// backup can't be stopped.
std::string makeFullBackup(Server& server, const SyncRecord& caller, const std::string& sessionId, const std::function<bool()>& cancelled)
{
    backupRoutesNeedFolder(server);
    const fs::path folder = backupRoutesFolder(server);
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Owner only, since the archives hold the company's data. It is set at each backup, so a
    // folder that existed before gets it too.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    const std::string userId = caller.id.toStdString();
    // Read once, before the copying: the file name, "madeAt" and the activity entry all carry the
    // start of the backup, however long it takes.
    const std::int64_t now = server.clock().nowMillis();
    std::string name = Backups::nameAt(now);
    // Two backups can fall on the same name. Cutting after the first Z drops the ending and any
    // earlier number, so "...Z.zip" is followed by "...Z-2.zip" and then "...Z-3.zip", not
    // "...Z-2-3.zip". This relies on the name having a Z.
    for (int n = 2; fs::exists(folder / name); ++n)
        name = name.substr(0, name.find('Z') + 1) + "-" + std::to_string(n) + ".zip";
    // Requests go on while the copy is made; it holds every write acknowledged until it ends.
    const std::function<void()>& pause = server.options().betweenBackupSteps;
    // The callback runs between the steps of the copy: it first runs the optional pause, then
    // reports whether to stop. Asking after the pause means a cancel that arrives during it is
    // noticed at once.
    Backups::makeArchive(server.database(), server.options().dataDir, folder / name, server.options().name, [&pause, &cancelled] {
        if (pause) pause();
        return cancelled && cancelled();
    });
    // Locked only now, after the long copy. Pruning comes after the new archive is complete, so a
    // backup that fails or is cancelled costs no older one.
    auto db = server.database().lock();
    Backups::prune(folder, backupRoutesKeep);
    backupRoutesStatus(server, db,
                       {{QStringLiteral("madeAt"), toJson(QString::fromStdString(isoTime(now)))},
                        {QStringLiteral("madeBy"), toJson(QString::fromStdString(backupRoutesName(caller)))},
                        {QStringLiteral("madeOn"), toJson(QString::fromStdString(server.options().nodeName))},
                        {QStringLiteral("madeSize"), static_cast<std::int64_t>(fs::file_size(folder / name))}},
                       userId);
    ActivityLog::add(db, {.at = now, .kind = "action", .userId = userId, .text = "Made the full backup " + name,
                          .sessionId = sessionId});
    return name;
}

// Stores the number as given; the settings route checks the range of 1 to 60 before it calls this.
void setBackupWarnDays(Server& server, LockedDb& db, std::int64_t days, const std::string& by)
{
    backupRoutesStatus(server, db, {{QStringLiteral("warnDays"), days}}, by);
}

void addBackupRoutes(Routes& routes, Server& server)
{
    // Shared by the handlers, which each hold a copy of the pointer: the state has to outlive this
    // function, which returns once the routes are added.
    auto state = std::make_shared<BackupRoutesState>();

    routes.get("/api/backups", RouteAccess::signedIn,
                guarded(server, backupRoutesRight(), [&server, state](const Request&) {
        return Reply::json(backupRoutesListing(server, *state));
    }));

    routes.post("/api/backups", RouteAccess::signedIn,
                guarded(server, backupRoutesRight(), [&server, state](const Request& request) {
        SyncRecord caller;
        {
            // The lock ends with this block, because makeFullBackup locks the database again
            // further on.
            auto db = server.database().lock();
            caller = backupRoutesCaller(db, request);
        }
        backupRoutesNeedFolder(server);
        // Reading and setting in one step lets just one of two simultaneous requests through. The
        // folder check stands before it, so its refusal can't leave the flag set.
        if (state->making.exchange(true)) throw HttpError(409, "A backup is being made already");
        state->cancel = false;
        // Clears the flag however the handler ends, also on an error other than a cancel. It is
        // created after the exchange, so a refused request doesn't clear the flag of the backup
        // that is running.
        struct Done {
            BackupRoutesState& state;
            ~Done() { state.making = false; }
        } done{*state};
        try {
            makeFullBackup(server, caller, request.signedIn().sessionId, [&state] { return state->cancel.load(); });
        } catch (const Backups::BackupCancelled& e) {
            throw HttpError(409, e.what());
        }
        // The listing reads this flag, and the guard above would clear it only after the reply was
        // built, which would then still say "making".
        state->making = false;
        return Reply::json(backupRoutesListing(server, *state));
    }));

    // Stops the backup being made; its POST answers 409 and no file is left.
    routes.post("/api/backups/cancel", RouteAccess::signedIn,
                guarded(server, backupRoutesRight(), [&server, state](const Request&) {
        // Only asks: the backup stops at its next callback, so this answer can still show it as
        // being made.
        if (state->making) state->cancel = true;
        return Reply::json(backupRoutesListing(server, *state));
    }));

    routes.post(R"(/api/backups/([^/]+)/link)", RouteAccess::signedIn,
                guarded(server, backupRoutesRight(), [&server, state](const Request& request) {
        const std::string name = request.pathPart(1);
        backupRoutesNeedBackup(server, name);
        const std::string ticket = Secrets::newToken();
        {
            std::lock_guard lock(state->mutex);
            const std::int64_t now = server.clock().nowMillis();
            // Expired tickets are swept out whenever a new link is made, which keeps unused links
            // from piling up.
            std::erase_if(state->tickets, [now](const auto& entry) { return entry.second.expires < now; });
            // Only the digest is kept; the ticket itself exists just in the answer below.
            state->tickets[Secrets::tokenDigest(ticket)] = {name, request.signedIn().userId, request.signedIn().sessionId,
                                                             now + backupRoutesTicketMillis};
        }
        JsonObject answer;
        answer["path"] = "/api/backups/download/" + ticket;
        return Reply::json(answer);
    }));

    // Open, because the ticket takes the place of the sign-in.
    routes.get(R"(/api/backups/download/([^/]+))", RouteAccess::open, [&server, state](const Request& request) {
        BackupTicket ticket;
        {
            std::lock_guard lock(state->mutex);
            const auto it = state->tickets.find(Secrets::tokenDigest(request.pathPart(1)));
            if (it == state->tickets.end() || it->second.expires < server.clock().nowMillis())
                throw HttpError(404, "This download link is not valid (any more)");
            ticket = it->second;
            // Found and erased under one lock, so two requests with the same link can't both
            // succeed. The ticket is spent even if a later check fails; the person then needs a
            // new link.
            state->tickets.erase(it);
        }
        {
            auto db = server.database().lock();
            if (!Accounts::sessionLive(db, ticket.userId, ticket.sessionId))
                throw HttpError(404, "This download link is not valid (any more)");
        }
        // The file may have been pruned since the link was made.
        backupRoutesNeedBackup(server, ticket.name);
        std::ifstream in(backupRoutesFolder(server) / ticket.name, std::ios::binary);
        std::ostringstream bytes;
        // The archive is read into memory before the database is locked, so other requests don't
        // wait for the disk.
        bytes << in.rdbuf();
        {
            auto db = server.database().lock();
            if (const std::optional<SyncRecord> person = AdminAccess::callerRecord(db, ticket.userId))
                backupRoutesSaved(server, db, *person, ticket.name, "download");
        }
        Reply reply = Reply::bytes(bytes.str(), "application/zip");
        reply.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + ticket.name + "\"");
        return reply;
    });

    routes.post("/api/backups/saved", RouteAccess::signedIn,
                guarded(server, backupRoutesRight(), [&server, state](const Request& request) {
        const std::string name = RequestJson::requireText(request.jsonBody(), "name", 100);
        backupRoutesNeedBackup(server, name);
        {
            auto db = server.database().lock();
            const SyncRecord caller = backupRoutesCaller(db, request);
            backupRoutesSaved(server, db, caller, name, "copy");
            ActivityLog::add(db, {.at = server.clock().nowMillis(), .kind = "action", .userId = request.signedIn().userId,
                                  .text = "Copied " + name + " to an external disk",
                                  .sessionId = request.signedIn().sessionId});
        }
        return Reply::json(backupRoutesListing(server, *state));
    }));

    routes.post("/api/backups/settings", RouteAccess::signedIn,
                guarded(server, backupRoutesRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        // A missing "warnDays" comes back as -1 and is refused by the next test, so the field is
        // required after all.
        const std::int64_t days = RequestJson::optionalInteger(request.jsonBody(), "warnDays", -1, 1, 60);
        if (days < 1) throw badRequest("\"warnDays\" must be a number of days from 1 to 60");
        setBackupWarnDays(server, db, days, request.signedIn().userId);
        JsonObject answer;
        answer["warnDays"] = days;
        return Reply::json(answer);
    }));
}

} // namespace DevServer
