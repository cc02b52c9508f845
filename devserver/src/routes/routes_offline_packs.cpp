// POST /api/maps/<kind>/batch: the tiles of offline map packs, many per request. "vector"
// tiles are cut from the same shipped base map as the raster tiles (layers "earth", "water",
// "boundaries", "places" and "regions"); a tile that nothing reaches is answered as an empty
// tile. This stand-in has no elevation source, so every "terrain" tile is answered as missing.

#include "demo/base_map.h"
#include "model/number.h"
#include "http/http_error.h"
#include "http/http_routes.h"
#include "routes/server_routes.h"
#include "server.h"
#include "util/json.h"

namespace DevServer {

namespace {

constexpr int offlinePacksMaxZoom = 15;
constexpr std::size_t offlinePacksMaxTiles = 500;

void offlinePacksAppendLength(std::string& out, std::uint32_t length)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((length >> shift) & 0xFF));
}

} // namespace

void addOfflinePackRoutes(Routes& routes, Server& /*server*/)
{
    routes.post(R"(/api/maps/([a-z]+)/batch)", RouteAccess::signedIn, [](const Request& request) {
        const std::string kind = request.pathPart(1);
        if (kind != "vector" && kind != "terrain") throw HttpError(404, "No such tile kind");
        const JsonObject body = request.jsonBody();
        const Json* list = body.if_contains("tiles");
        if (!list || !list->is_array()) throw badRequest("\"tiles\" must be a list");
        if (list->as_array().size() > offlinePacksMaxTiles) throw badRequest("Too many tiles in one request");
        std::string answer;
        for (const Json& entry : list->as_array()) {
            if (!entry.is_array() || entry.as_array().size() != 3) throw badRequest("A tile must be [z, x, y]");
            std::int64_t zxy[3];
            for (int i = 0; i < 3; ++i) {
                const Json& v = entry.as_array()[static_cast<std::size_t>(i)];
                if (!v.is_int64() && !v.is_uint64()) throw badRequest("A tile must be [z, x, y] in whole numbers");
                // Past 2^63 - 1 it is no tile of any zoom.
                const std::optional<std::int64_t> n = Numbers::whole<std::int64_t>(v);
                if (!n) throw badRequest("No such tile: " + JsonText::serializeStd(entry));
                zxy[i] = *n;
            }
            const std::int64_t z = zxy[0], x = zxy[1], y = zxy[2];
            if (z < 0 || z > offlinePacksMaxZoom || x < 0 || y < 0 || x >= (std::int64_t(1) << z) || y >= (std::int64_t(1) << z))
                throw badRequest("No such tile: " + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y));
            if (kind != "vector") {
                offlinePacksAppendLength(answer, 0xFFFFFFFFu);
                continue;
            }
            const std::string tile = BaseMap::shared().vectorTile(static_cast<int>(z), static_cast<int>(x), static_cast<int>(y));
            offlinePacksAppendLength(answer, static_cast<std::uint32_t>(tile.size()));
            answer += tile;
        }
        return Reply::bytes(std::move(answer), "application/octet-stream");
    });
}

} // namespace DevServer
