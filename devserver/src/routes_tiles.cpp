// GET /api/tiles/{z}/{x}/{y}.png: raster tiles of the demo area drawn from shipped open data
// (Natural Earth land and borders, the Italian region outlines), so that a first run shows a
// map without the internet. GET /api/positions: the fleet tracking answer, with no tracking
// feed behind this stand-in.

#include "http_error.h"
#include "http_routes.h"
#include "server.h"
#include "server_routes.h"
#include "planning/italy_regions.h"
#include "util/json.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QTimeZone>

#include <cmath>
#include <list>
#include <mutex>
#include <numbers>
#include <unordered_map>

namespace DevServer {

namespace {

// Draws map tiles on request and remembers the latest ones. The shapes are loaded and projected
// once when the routes are added, then only read, so requests can draw at the same time without a
// lock; only the tile memory needs its mutex. A request's numbers are checked, the memory is
// asked, and a tile not found there is drawn, stored and sent.
constexpr int tileMaxZoom = 17;
constexpr int tilePixels = 256;

// A ring or line in world pixels at zoom 0, with its bounds.
struct TileShape {
    QPolygonF points;
    QRectF bounds;
};

QPointF tileWorld(double lat, double lon)
{
    // Keeps the projection finite near the poles.
    const double phi = std::clamp(lat, -85.05112878, 85.05112878) * std::numbers::pi / 180;
    // Latitude 0 and longitude 0 fall on (128, 128), the middle of the single zoom-0 tile.
    return {(lon + 180) / 360 * tilePixels,
            (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / std::numbers::pi) / 2 * tilePixels};
}

TileShape tileShape(QPolygonF points)
{
    return {points, points.boundingRect()};
}

// Flat lists of longitude and latitude in 1/scale degrees, each pair after the first a
// difference to the one before.
std::vector<TileShape> tileDecoded(const JsonObject& data, std::string_view member, double scale)
{
    std::vector<TileShape> shapes;
    const Json* list = data.if_contains(member);
    if (!list || !list->is_array()) return shapes;
    for (const Json& entry : list->as_array()) {
        if (!entry.is_array()) continue;
        const JsonArray& flat = entry.as_array();
        QPolygonF points;
        std::int64_t x = 0, y = 0;
        // A last number without a partner is ignored.
        for (std::size_t i = 0; i + 1 < flat.size(); i += 2) {
            // A value that isn't a whole number ends this shape, but the points before it are
            // kept, since later differences would build on a lost position.
            if (!flat[i].is_int64() || !flat[i + 1].is_int64()) break;
            // With scale 10000, the list 120000, 450000, 100, -50 gives longitude 12 and latitude
            // 45, then 12.01 and 44.995.
            x += flat[i].as_int64();
            y += flat[i + 1].as_int64();
            points.append(tileWorld(double(y) / scale, double(x) / scale));
        }
        if (points.size() >= 2) shapes.push_back(tileShape(std::move(points)));
    }
    return shapes;
}

class TileArtist {
public:
    TileArtist()
    {
        QFile file(QStringLiteral(":/devserver/tiles/land.json"));
        // If the data can't be opened or parsed, the lists stay empty and tiles still show the
        // background and the region outlines.
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (auto value = JsonText::tryParse(std::string_view(bytes.constData(), std::size_t(bytes.size())));
                value && value->is_object()) {
                const JsonObject& data = value->as_object();
                const Json* scale = data.if_contains("scale");
                const double s = scale && scale->is_number() ? scale->to_number<double>() : 10000.0;
                land_ = tileDecoded(data, "land", s);
                borders_ = tileDecoded(data, "borders", s);
            }
        }
        for (const ItalyRegion& region : ItalyRegions::table()) {
            for (const QList<double>& ring : region.rings) {
                QPolygonF points;
                // Latitude comes first in these rings, the other way round from the land data.
                for (qsizetype i = 0; i + 1 < ring.size(); i += 2) points.append(tileWorld(ring[i], ring[i + 1]));
                if (points.size() >= 3) {
                    // The outline is drawn as an open line, so the first point is repeated to
                    // close it.
                    points.append(points.first());
                    regions_.push_back(tileShape(std::move(points)));
                }
            }
        }
    }

    bool hasLand() const { return !land_.empty(); }

    std::string png(int z, int x, int y) const
    {
        QImage image(tilePixels, tilePixels, QImage::Format_RGB32);
        image.fill(QColor(0xAA, 0xD3, 0xDF));
        {
            // Lives in its own block so that it has finished painting before the image is saved.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            const double scale = std::exp2(z);
            // The tile's box in zoom-0 world pixels, a little wider for line widths.
            const double side = tilePixels / scale;
            const QRectF box(x * side, y * side, side, side);
            // The margin is 1/32 of a tile, which is 8 pixels at any zoom. Without it, a line just
            // across the edge would lose the part of its width that reaches into this tile.
            const QRectF near = box.adjusted(-side / 32, -side / 32, side / 32, side / 32);
            // The shift is given before the scaling, so it counts in final pixels: at zoom 1 in
            // tile x 1, world x 128 lands at 128 * 2 - 256 = 0.
            painter.translate(-x * tilePixels, -y * tilePixels);
            painter.scale(scale, scale);
            // The painter scales pen widths too; multiplying by this keeps lines equally thin at
            // every zoom.
            const double px = 1 / scale; // one pixel in world units

            QPainterPath land;
            // All rings go into one path, so a ring inside another is left unfilled and shows the
            // background as water.
            land.setFillRule(Qt::OddEvenFill);
            for (const TileShape& s : land_)
                if (s.bounds.intersects(near)) land.addPolygon(s.points);
            painter.setPen(QPen(QColor(0x8F, 0xB8, 0xC8), 0.8 * px));
            painter.setBrush(QColor(0xF2, 0xEF, 0xE9));
            painter.drawPath(land);

            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor(0xC4, 0xB3, 0xCF), (z >= 8 ? 1.2 : 0.8) * px, Qt::DashLine));
            // Drawn before the borders, so a border covers a region line on the same course.
            for (const TileShape& s : regions_)
                if (s.bounds.intersects(near)) painter.drawPolyline(s.points);
            painter.setPen(QPen(QColor(0x9E, 0x87, 0xB0), (z >= 6 ? 1.8 : 1.2) * px));
            for (const TileShape& s : borders_)
                if (s.bounds.intersects(near)) painter.drawPolyline(s.points);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    }

private:
    std::vector<TileShape> land_;
    std::vector<TileShape> borders_;
    std::vector<TileShape> regions_;
};

// The last tiles drawn, by key; tiles are the same for every caller.
class TileMemory {
public:
    std::optional<std::string> find(const std::string& key)
    {
        std::lock_guard lock(mutex_);
        auto it = index_.find(key);
        if (it == index_.end()) return std::nullopt;
        // Moves the entry to the front without copying it; the iterators held in the map stay
        // valid.
        order_.splice(order_.begin(), order_, it->second);
        return it->second->second;
    }

    void put(const std::string& key, std::string bytes)
    {
        std::lock_guard lock(mutex_);
        // Two requests may miss the same tile and both draw it; the second result is dropped,
        // which keeps one list entry per key.
        if (index_.count(key)) return;
        order_.emplace_front(key, std::move(bytes));
        index_[key] = order_.begin();
        while (order_.size() > limit) {
            // The map entry goes first, because its key is read from the list entry removed next.
            index_.erase(order_.back().first);
            order_.pop_back();
        }
    }

private:
    // Counts tiles, not bytes.
    static constexpr std::size_t limit = 2000;
    std::mutex mutex_;
    std::list<std::pair<std::string, std::string>> order_;
    std::unordered_map<std::string, std::list<std::pair<std::string, std::string>>::iterator> index_;
};

int tileNumber(const std::string& text)
{
    // Seven digits at most, so the sum below can't overflow an int.
    if (text.empty() || text.size() > 7) throw HttpError(404, "No such tile");
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') throw HttpError(404, "No such tile");
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

void addTileRoutes(Routes& routes, Server& /*server*/)
{
    // Made once and shared with the handler, which keeps both alive as long as the route exists.
    auto artist = std::make_shared<TileArtist>();
    auto memory = std::make_shared<TileMemory>();
    routes.get(R"(/api/tiles/(\d+)/(\d+)/(\d+)\.png)", Access::signedIn, [artist, memory](const Request& request) {
        const int z = tileNumber(request.pathPart(1));
        const int x = tileNumber(request.pathPart(2));
        const int y = tileNumber(request.pathPart(3));
        // The zoom is tested first, so the shift goes no further than 17 bits; zoom 17 allows x
        // and y up to 131071.
        if (z > tileMaxZoom || x >= (1 << z) || y >= (1 << z)) throw HttpError(404, "No such tile");
        // Built from the parsed numbers, so "07" and "7" share one entry.
        const std::string key = std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y);
        if (auto known = memory->find(key)) return Reply::bytes(std::move(*known), "image/png");
        std::string png = artist->png(z, x, y);
        // The memory gets its own copy, as the reply takes the original on the next line.
        memory->put(key, png);
        return Reply::bytes(std::move(png), "image/png");
    });
}

} // namespace DevServer
