// GET /api/tiles/{z}/{x}/{y}.png: raster tiles of the demo area drawn from the shipped base map
// (Natural Earth land and borders, GSHHG lakes and rivers, GeoNames places, the Italian region
// outlines), so that a first run shows a map without the internet. GET /api/positions: the fleet tracking answer, with no tracking
// feed behind this stand-in.

#include "demo/base_map.h"
#include "http/http_error.h"
#include "http/http_routes.h"
#include "routes/server_routes.h"
#include "server.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <cmath>
#include <list>
#include <mutex>
#include <unordered_map>

namespace DevServer {

namespace {

// Width and height of a tile in pixels; at zoom z the whole world is 2^z tiles wide, so this also
// sets the drawing scale.
constexpr int tilePixels = 256;

// Draws the base map: land on the sea, lakes and rivers, the region outlines and the country
// borders, then the places with their names, each label where the map chose it for the zoom.
class TileArtist {
public:
    // Expects numbers already checked by the route: x and y below 2^z. Everything painted goes
    // through a local image, so the artist keeps no state between calls.
    std::string png(int z, int x, int y) const
    {
        const BaseMap& map = BaseMap::shared();
        const QColor sea(0xAA, 0xD3, 0xDF);
        QImage image(tilePixels, tilePixels, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so the fill must come first; wherever no land is
        // drawn later, this colour remains as the sea.
        image.fill(sea);
        {
            // The painter lives in this inner block so that it has let go of the image before the
            // PNG is saved below.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // World coordinates run from 0 to 1 across the map, so this is the width of the world
            // in pixels: at zoom 3 it is 8 * 256 = 2048.
            const double scale = std::exp2(z) * tilePixels;
            const QRectF box = BaseMap::tileBox(z, x, y);
            // A little wider for line widths.
            const QRectF near = box.adjusted(-box.width() / 32, -box.height() / 32, box.width() / 32, box.height() / 32);
            painter.save();
            // Qt applies the later call to the points first: they are scaled to world pixels, then
            // shifted by the tile's corner. With z = 3 and x = 5, world x 0.7 becomes 1433.6 -
            // 1280 = 153.6. In the other order the shift itself would be multiplied by the scale.
            painter.translate(-x * tilePixels, -y * tilePixels);
            painter.scale(scale, scale);
            // Pen widths are scaled like the points, so each width below is multiplied by this to
            // come out in pixels.
            const double px = 1 / scale; // one pixel in world units

            QPainterPath land;
            // All polygons go into one path, so under the odd-even rule a ring inside another one
            // leaves a hole instead of being filled twice.
            land.setFillRule(Qt::OddEvenFill);
            for (const BaseMapShape& s : map.land())
                if (s.bounds.intersects(near)) land.addPolygon(s.points);
            painter.setPen(QPen(QColor(0x8F, 0xB8, 0xC8), 0.8 * px));
            painter.setBrush(QColor(0xF2, 0xEF, 0xE9));
            painter.drawPath(land);

            QPainterPath lakes;
            // As with the land, an inner ring stays unpainted here, and the land drawn before
            // shows through it.
            lakes.setFillRule(Qt::OddEvenFill);
            for (const BaseMapShape& s : map.lakes(z))
                if (s.bounds.intersects(near)) lakes.addPolygon(s.points);
            painter.setPen(QPen(QColor(0x8F, 0xB8, 0xC8), 0.6 * px));
            painter.setBrush(sea);
            painter.drawPath(lakes);

            painter.setBrush(Qt::NoBrush);
            for (const BaseMapShape& s : map.rivers(z)) {
                if (!BaseMap::riverShown(s.kind, z) || !s.bounds.intersects(near)) continue;
                // The width depends on the kind and grows by half from zoom 11: kind 2 is 1.2
                // pixels wide at zoom 10 and 1.8 at zoom 12.
                const double width = (s.kind <= 1 ? 1.6 : s.kind <= 2 ? 1.2 : 0.8) * (z >= 11 ? 1.5 : 1.0);
                painter.setPen(QPen(QColor(0x7E, 0xB3, 0xD3), width * px, s.kind >= 5 && s.kind <= 7 ? Qt::DashLine : Qt::SolidLine,
                                    Qt::RoundCap, Qt::RoundJoin));
                painter.drawPolyline(s.points);
            }

            painter.setPen(QPen(QColor(0xC4, 0xB3, 0xCF), (z >= 8 ? 1.2 : 0.8) * px, Qt::DashLine));
            for (const BaseMapShape& s : map.regionRings())
                if (s.bounds.intersects(near)) painter.drawPolyline(s.points);
            // Drawn after the dashed region outlines, so that the solid border covers them where
            // the two coincide.
            painter.setPen(QPen(QColor(0x9E, 0x87, 0xB0), (z >= 6 ? 1.8 : 1.2) * px));
            for (const BaseMapShape& s : map.borders())
                if (s.bounds.intersects(near)) painter.drawPolyline(s.points);
            // Back to plain tile pixels: the dots and letters below have fixed pixel sizes and
            // must not be scaled.
            painter.restore();

            // Places near the tile too: their labels may reach into it.
            const QRectF reach = box.adjusted(-box.width() / 2, -box.height() / 8, box.width() / 2, box.height() / 8);
            for (const BaseMapPlace* place : map.places(z)) {
                // The reach is 128 pixels to each side and 32 above and below. Neighbouring tiles
                // each draw the same label and keep their own part of it, so the pieces meet at
                // the tile edge.
                if (!reach.contains(place->at)) continue;
                const QPointF at(place->at.x() * scale - x * tilePixels, place->at.y() * scale - y * tilePixels);
                drawPlace(painter, *place, at);
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The format is named because a buffer has no file name to take it from.
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    }

private:
    // The point is in tile pixels and may lie outside the image; the painter then cuts off what
    // falls beyond the edge.
    static void drawPlace(QPainter& painter, const BaseMapPlace& place, const QPointF& at)
    {
        const bool city = place.people >= 100'000;
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(QColor(0x44, 0x44, 0x44));
        const double r = city ? 3.2 : 2.4;
        painter.drawEllipse(at, r, r);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(city ? 12 : 11);
        font.setBold(city);
        const QFontMetricsF metrics(font);
        const double width = metrics.horizontalAdvance(place.name);
        QPainterPath text;
        // The text is placed by the left end of its baseline: half its width to the left centres
        // it, and the descent keeps letters such as "g" 3 pixels clear of the dot.
        text.addText(at.x() - width / 2, at.y() - r - 3 - metrics.descent(), font, place.name);
        // The pale outline goes first, because half of its width lies inside the letters and the
        // dark fill must cover that half.
        painter.strokePath(text, QPen(QColor(255, 255, 255, 220), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(text, QColor(0x33, 0x33, 0x33));
    }
};

// The last tiles drawn, by key; tiles are the same for every caller.
class TileMemory {
public:
    std::optional<std::string> find(const std::string& key)
    {
        std::lock_guard lock(mutex_);
        auto it = index_.find(key);
        if (it == index_.end()) return std::nullopt;
        // Moves the entry to the front as the most recently used; splice keeps list iterators
        // valid, so the index needs no change.
        order_.splice(order_.begin(), order_, it->second);
        return it->second->second;
    }

    void put(const std::string& key, std::string bytes)
    {
        std::lock_guard lock(mutex_);
        // Two requests may miss the same tile and both draw it. A second entry under one key would
        // break the index: dropping the older would erase the key of the newer.
        if (index_.count(key)) return;
        order_.emplace_front(key, std::move(bytes));
        index_[key] = order_.begin();
        while (order_.size() > limit) {
            // The index entry goes first, since its key is read from the list entry that is
            // removed next.
            index_.erase(order_.back().first);
            order_.pop_back();
        }
    }

private:
    // Counts tiles, not bytes.
    static constexpr std::size_t limit = 2000;
    std::mutex mutex_;
    std::list<std::pair<std::string, std::string>> order_;
    // Points into order_, so both must change together while mutex_ is held.
    std::unordered_map<std::string, std::list<std::pair<std::string, std::string>>::iterator> index_;
};

int tileNumber(const std::string& text)
{
    // Seven digits give at most 9999999, which fits an int, so the sum below cannot overflow.
    // Leading zeros count towards the length.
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
    // The handler outlives this function, so it shares ownership of the artist and the memory.
    auto artist = std::make_shared<TileArtist>();
    auto memory = std::make_shared<TileMemory>();
    routes.get(R"(/api/tiles/(\d+)/(\d+)/(\d+)\.png)", RouteAccess::signedIn, [artist, memory](const Request& request) {
        const int z = tileNumber(request.pathPart(1));
        const int x = tileNumber(request.pathPart(2));
        const int y = tileNumber(request.pathPart(3));
        // The zoom is tested first, so the shifts run only for a zoom within the limit. At zoom 3,
        // x and y may be 0 to 7.
        if (z > BaseMap::maxZoom || x >= (1 << z) || y >= (1 << z)) throw HttpError(404, "No such tile");
        // Built from the parsed numbers, so "03/5/2" and "3/5/2" share one entry.
        const std::string key = std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y);
        if (auto known = memory->find(key)) return Reply::bytes(std::move(*known), "image/png");
        // Drawn without holding the memory's lock, so a slow tile does not hold up requests for
        // stored ones.
        std::string png = artist->png(z, x, y);
        memory->put(key, png);
        return Reply::bytes(std::move(png), "image/png");
    });
}

} // namespace DevServer
