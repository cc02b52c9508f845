// GET /api/info, the update descriptor and the update packages.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/schema.h"

#include "model/json_members.h"
#include "util/build_info.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace DevServer {

namespace {

namespace fs = std::filesystem;

// The descriptor lies in the folder of the packages and passes isPlainFileName, so /download/
// serves it too.
const char* const descriptorName = "brenvalda-ops-windows.version.json";

// Nothing for a path that is no regular file or cannot be opened, while an existing empty file
// gives an empty string. The error_code overload keeps a failing file system check from throwing.
std::optional<std::string> readFile(const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Callers test dataDir for emptiness first; with an empty one this would be the relative folder
// "download" under the working directory.
fs::path downloads(const Server& server) { return fs::path(server.options().dataDir) / "download"; }

// The descriptor put beside the package, when there is one that reads as an object.
std::optional<JsonObject> descriptor(const Server& server)
{
    if (server.options().dataDir.empty()) return std::nullopt;
    const std::optional<std::string> text = readFile(downloads(server) / descriptorName);
    if (!text) return std::nullopt;
    std::optional<Json> value = JsonText::tryParse(*text);
    if (!value || !value->is_object()) return std::nullopt;
    return value->as_object();
}

// Built from the descriptor, which is read again for each answer, so a replaced file shows without
// a restart. Without one, the latest version is the server's own, the lowest accepted is "0.0.0"
// and there are no links.
JsonObject appInfo(const Server& server)
{
    JsonObject app;
    const std::optional<JsonObject> offer = descriptor(server);
    app["latestVersion"] = offer ? JsonMembers::stdStringOr(*offer, "version", BuildInfo::versionLabel) : BuildInfo::versionLabel;
    app["minVersion"] = offer ? JsonMembers::stdStringOr(*offer, "minVersion", "0.0.0") : "0.0.0";
    JsonObject links;
    if (offer) {
        const std::string url = JsonMembers::stdStringOr(*offer, "url", "");
        // Left out when the descriptor has no url, so an existing "windows" member is never an
        // empty link.
        if (!url.empty()) links["windows"] = url;
    }
    app["downloads"] = std::move(links);
    app["message"] = offer ? JsonMembers::stdStringOr(*offer, "message", "") : "";
    return app;
}

// A package file name: no folders, nothing hidden.
bool isPlainFileName(const std::string& name)
{
    // Refusing a leading dot also refuses "." and "..", and the characters allowed below include
    // neither slash nor backslash, so the name cannot leave the download folder.
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        // The cast is needed because isalnum is undefined for negative values, which a signed char
        // gives for bytes above 127.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == '+';
    });
}

} // namespace

void addInfoRoutes(Routes& routes, Server& server)
{
    routes.get("/api/info", RouteAccess::open, [&server](const Request&) {
        JsonObject info;
        info["name"] = std::string_view(server.options().name);
        info["serverVersion"] = BuildInfo::versionLabel;
        info["dataModelVersion"] = 1;
        std::string dataId;
        bool pec = false;
        {
            // One turn at the database, not two: each may wait for another answer's.
            auto db = server.database().lock();
            // A database without an id answers with an empty text.
            dataId = readMeta(db, "dataId").value_or("");
            pec = authorityPecReady(db);
        }
        info["dataId"] = std::string_view(dataId);
        info["email"] = false;
        info["pec"] = pec;
        info["servers"] = JsonArray();
        info["now"] = server.clock().nowMillis();
        // Reads the descriptor file after the database lock was released.
        info["app"] = appInfo(server);
        JsonObject limits;
        limits["maxJsonBytes"] = server.options().maxJsonBytes;
        limits["maxBlobBytes"] = server.options().maxBlobBytes;
        limits["maxSyncRecords"] = server.options().maxSyncRecords;
        limits["maxSyncAnswer"] = server.options().maxSyncAnswer;
        limits["maxRecordBytes"] = server.options().maxRecordBytes;
        info["limits"] = std::move(limits);
        return Reply::json(info);
    });

    routes.get(R"(/download/([^/]+))", RouteAccess::open, [&server](const Request& request) {
        const std::string name = request.pathPart(1);
        // A refused name gets the same 404 as a file that is not there.
        if (server.options().dataDir.empty() || !isPlainFileName(name)) throw HttpError(404, "Not found");
        std::optional<std::string> bytes = readFile(downloads(server) / name);
        if (!bytes) throw HttpError(404, "Not found");
        // The length test keeps the subtraction from wrapping round: "a.json" has 6 characters,
        // and its last 5 are compared.
        const bool json = name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0;
        return Reply::bytes(std::move(*bytes), json ? "application/json" : "application/octet-stream");
    });
}

} // namespace DevServer
