// POST /api/maps/<kind>/batch: the tiles of offline map packs, many per request. "vector"
// tiles are drawn from the same shipped region outlines as the raster tiles (one layer
// "regions", a polygon per outline with its "name"); this stand-in has no elevation source,
// so every "terrain" tile is answered as missing.

#include "http_error.h"
#include "http_routes.h"
#include "planning/italy_regions.h"
#include "server.h"
#include "server_routes.h"
#include "util/json.h"

#include <protozero/pbf_writer.hpp>

#include <QPolygonF>
#include <QRectF>

#include <cmath>
#include <numbers>

namespace DevServer {

namespace {

// Answers a batch of map tiles as one byte stream, each tile preceded by its length. The region
// outlines are projected once into world coordinates and shared by all requests. For each vector
// tile the outlines whose boxes touch it are scaled to the tile's grid and encoded as polygons,
// with the names collected in a table that the features refer to by index. The route checks each
// tile's numbers before drawing it, and the encoder relies on that for its ranges.
constexpr int offlinePacksMaxZoom = 15;
constexpr std::size_t offlinePacksMaxTiles = 500;
// Grid units along a tile's side. The points are scaled by it and the layer states it, so the two
// must stay the same value.
constexpr unsigned offlinePacksExtent = 4096;

// World position at zoom 0 in units of one tile (0 to 1).
QPointF offlinePacksWorld(double lat, double lon)
{
    // The projection runs to infinity at the poles; the limit is the latitude at which the world
    // map becomes square.
    const double phi = std::clamp(lat, -85.05112878, 85.05112878) * std::numbers::pi / 180;
    // Latitude 0 and longitude 0 give (0.5, 0.5); y grows towards the south.
    return {(lon + 180) / 360, (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / std::numbers::pi) / 2};
}

// Folds the sign into the lowest bit so that small steps stay short in either direction: 0, -1, 1,
// -2 become 0, 1, 2, 3.
std::uint32_t offlinePacksZigzag(std::int32_t v) { return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31); }

// The box is kept with the points, so a tile can pass over far outlines without walking them.
struct OfflinePacksRing {
    std::string name;
    QPolygonF world;
    QRectF bounds;
};

const std::vector<OfflinePacksRing>& offlinePacksRings()
{
    // Built at the first call; the language makes other threads wait for it, and afterwards it is
    // only read, so no lock is needed.
    static const std::vector<OfflinePacksRing> rings = [] {
        std::vector<OfflinePacksRing> out;
        for (const ItalyRegion& region : ItalyRegions::table())
            for (const QList<GeoPoint>& outline : region.outlines()) {
                // Fewer than three points enclose no area.
                if (outline.size() < 3) continue;
                QPolygonF world;
                for (const GeoPoint& p : outline) world << offlinePacksWorld(p.lat, p.lon);
                out.push_back({region.name.toStdString(), world, world.boundingRect()});
            }
        return out;
    }();
    return rings;
}

// One vector tile; empty when no outline reaches it.
std::string offlinePacksVectorTile(int z, int x, int y)
{
    // Tiles per side at this zoom: zoom 3 gives 8, each 0.125 of the world wide.
    const double n = std::ldexp(1.0, z);
    const QRectF tile(x / n, y / n, 1 / n, 1 / n);
    std::string layerBytes;
    std::vector<std::string> names;
    {
        // The block ends this writer before its bytes are read below.
        protozero::pbf_writer layer(layerBytes);
        layer.add_uint32(15, 2); // version
        layer.add_string(1, "regions");
        std::uint64_t id = 0;
        for (const OfflinePacksRing& ring : offlinePacksRings()) {
            // Compares boxes only, so an outline may be written though just its box overlaps the
            // tile.
            if (!ring.bounds.intersects(tile)) continue;
            std::vector<std::uint32_t> commands;
            std::int32_t cx = 0, cy = 0;
            std::vector<std::pair<std::int32_t, std::int32_t>> points;
            for (const QPointF& p : ring.world) {
                // At zoom 1 in tile x 0, a world x of 0.5 gives 0.5 * 2 * 4096 = 4096, the right
                // edge. Points are not clipped and may lie below 0 or beyond 4096; even at zoom 15
                // they stay within 2^27, which fits 32 bits.
                const auto px = static_cast<std::int32_t>(std::lround((p.x() - tile.x()) * n * offlinePacksExtent));
                const auto py = static_cast<std::int32_t>(std::lround((p.y() - tile.y()) * n * offlinePacksExtent));
                // At low zoom neighbouring points round to the same grid point; dropping the
                // repeats avoids steps of zero length.
                if (!points.empty() && points.back() == std::pair{px, py}) continue;
                points.push_back({px, py});
            }
            // The close command below draws the last side, so a repeated first point has to go.
            if (points.size() > 1 && points.front() == points.back()) points.pop_back();
            // An outline shrunk to a dot or a line is left out before it uses up an id or a name.
            if (points.size() < 3) continue;
            commands.push_back((1u << 3) | 1u); // move to, once
            // Coordinates are written as steps from the previous point; the cursor starts at 0, 0
            // in each feature.
            commands.push_back(offlinePacksZigzag(points[0].first - cx));
            commands.push_back(offlinePacksZigzag(points[0].second - cy));
            cx = points[0].first;
            cy = points[0].second;
            // The count sits above the three command bits: five points need four lines, so (4 <<
            // 3) | 2 = 34.
            commands.push_back((static_cast<std::uint32_t>(points.size() - 1) << 3) | 2u); // line to
            for (std::size_t i = 1; i < points.size(); ++i) {
                commands.push_back(offlinePacksZigzag(points[i].first - cx));
                commands.push_back(offlinePacksZigzag(points[i].second - cy));
                cx = points[i].first;
                cy = points[i].second;
            }
            commands.push_back((1u << 3) | 7u); // close path
            // A region with several outlines has its name stored once, and its features share the
            // index.
            auto nameAt = std::find(names.begin(), names.end(), ring.name);
            if (nameAt == names.end()) nameAt = names.insert(names.end(), ring.name);
            // Writes into the layer's buffer, so it must end before the layer is written to again;
            // it does so at the end of each round.
            protozero::pbf_writer feature(layer, 2);
            feature.add_uint64(1, ++id);
            // A pair of indexes: key 0, the single "name" key added below, and the place of this
            // region's name among the values.
            const std::uint32_t tags[] = {0, static_cast<std::uint32_t>(nameAt - names.begin())};
            feature.add_packed_uint32(2, std::begin(tags), std::end(tags));
            feature.add_enum(3, 3); // polygon
            feature.add_packed_uint32(4, commands.begin(), commands.end());
        }
        // A name is added with every feature, so no names means no features and the tile counts as
        // missing.
        if (names.empty()) return {};
        layer.add_string(3, "name");
        // Must keep the order of the list, as the features already written refer to these
        // positions.
        for (const std::string& name : names) {
            protozero::pbf_writer value(layer, 4);
            value.add_string(1, name);
        }
        layer.add_uint32(5, offlinePacksExtent);
    }
    std::string tileBytes;
    protozero::pbf_writer out(tileBytes);
    out.add_message(3, layerBytes);
    return tileBytes;
}

void offlinePacksAppendLength(std::string& out, std::uint32_t length)
{
    // Highest byte first: a length of 300 becomes the bytes 0, 0, 1, 44.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((length >> shift) & 0xFF));
}

} // namespace

void addOfflinePackRoutes(Routes& routes, Server& /*server*/)
{
    routes.post(R"(/api/maps/([a-z]+)/batch)", Access::signedIn, [](const Request& request) {
        const std::string kind = request.pathPart(1);
        if (kind != "vector" && kind != "terrain") throw HttpError(404, "No such tile kind");
        const JsonObject body = request.jsonBody();
        const Json* list = body.if_contains("tiles");
        if (!list || !list->is_array()) throw badRequest("\"tiles\" must be a list");
        // Limits the work of one request before any tile is drawn.
        if (list->as_array().size() > offlinePacksMaxTiles) throw badRequest("Too many tiles in one request");
        std::string answer;
        for (const Json& entry : list->as_array()) {
            // One bad entry refuses the whole batch; tiles already drawn are thrown away with it.
            if (!entry.is_array() || entry.as_array().size() != 3) throw badRequest("A tile must be [z, x, y]");
            std::int64_t zxy[3];
            for (int i = 0; i < 3; ++i) {
                const Json& v = entry.as_array()[static_cast<std::size_t>(i)];
                if (!v.is_int64() && !v.is_uint64()) throw badRequest("A tile must be [z, x, y] in whole numbers");
                zxy[i] = v.to_number<std::int64_t>();
            }
            const std::int64_t z = zxy[0], x = zxy[1], y = zxy[2];
            // The zoom is tested first, which keeps the shifts within 15 bits. At zoom 2, x and y
            // run from 0 to 3.
            if (z < 0 || z > offlinePacksMaxZoom || x < 0 || y < 0 || x >= (std::int64_t(1) << z) || y >= (std::int64_t(1) << z))
                throw badRequest("No such tile: " + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y));
            const std::string tile = kind == "vector" ? offlinePacksVectorTile(static_cast<int>(z), static_cast<int>(x), static_cast<int>(y))
                                                      : std::string();
            if (tile.empty()) {
                // Marks a missing tile, with no bytes after it. Each requested tile thus has its
                // entry, and the reader matches them by order.
                offlinePacksAppendLength(answer, 0xFFFFFFFFu);
                continue;
            }
            offlinePacksAppendLength(answer, static_cast<std::uint32_t>(tile.size()));
            answer += tile;
        }
        return Reply::bytes(std::move(answer), "application/octet-stream");
    });
}

} // namespace DevServer
