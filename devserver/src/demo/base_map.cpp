/*
 * Loads land, borders, lakes, rivers and places from the program's resources, and the Italian
 * regions from their table, and cuts vector tiles out of them in memory. The constructor turns all
 * coordinates into Web Mercator positions from 0 to 1, and the shapes stay unchanged after that.
 * For a tile, shapes are picked by their bounds, clipped to the tile with a margin, and given to
 * one writer for each layer, which rounds them to tile units and encodes them. The one thing
 * worked out later is the choice of labelled places, made once for each zoom.
 */
#include "demo/base_map.h"

#include "planning/italy_regions.h"
#include "util/json.h"

#include <protozero/pbf_writer.hpp>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>

namespace DevServer {

namespace {

// A file that is missing, does not parse or holds no object gives no value. The constructor then
// leaves the lists of that file empty, and the tiles come out without them.
std::optional<JsonObject> baseMapFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    auto value = JsonText::tryParse(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!value || !value->is_object()) return std::nullopt;
    return value->as_object();
}

BaseMapShape baseMapShape(QPolygonF points, int kind = 0, QString name = {})
{
    // Taken before the points are moved into the result; afterwards the polygon may be empty.
    const QRectF bounds = points.boundingRect();
    return {std::move(points), bounds, kind, std::move(name)};
}

// Flat lists of longitude and latitude in 1/scale degrees, each pair after the first a
// difference to the one before; with a class first where classed.
std::vector<BaseMapShape> baseMapDecoded(const Json* list, double scale, bool classed, bool closed)
{
    std::vector<BaseMapShape> shapes;
    if (!list || !list->is_array()) return shapes;
    for (const Json& entry : list->as_array()) {
        if (!entry.is_array()) continue;
        const JsonArray& flat = entry.as_array();
        std::size_t i = 0;
        int kind = 0;
        if (classed) {
            // Without a whole number as its class the entry is skipped altogether, since the pairs
            // after it could not be told apart from it.
            if (flat.empty() || !flat[0].is_int64()) continue;
            kind = int(flat[0].as_int64());
            i = 1;
        }
        QPolygonF points;
        // Sums whole numbers, so rounding does not build up along a line. With a scale of 10000,
        // the list 120000, 450000, 100, -50 gives longitude 12 and latitude 45, then 12.01 and
        // 44.995.
        std::int64_t x = 0, y = 0;
        for (; i + 1 < flat.size(); i += 2) {
            // A pair that is not whole numbers ends the shape, because everything after it is
            // relative to it. The points before it are kept if there are enough of them.
            if (!flat[i].is_int64() || !flat[i + 1].is_int64()) break;
            x += flat[i].as_int64();
            y += flat[i + 1].as_int64();
            points.append(BaseMap::world(double(y) / scale, double(x) / scale));
        }
        if (points.size() < (closed ? 3 : 2)) continue;
        // Closed shapes repeat their first point at the end, so that clipping them as a line also
        // draws the last side.
        if (closed && points.first() != points.last()) points.append(points.first());
        shapes.push_back(baseMapShape(std::move(points), kind));
    }
    return shapes;
}

double baseMapScale(const JsonObject& data, double fallback)
{
    const Json* scale = data.if_contains("scale");
    return scale && scale->is_number() ? scale->to_number<double>() : fallback;
}

// Where a place's label goes, in pixels of the zoom: a box around the point, wide as the name.
QRectF baseMapLabelBox(const BaseMapPlace& place, int z)
{
    // The whole world is 256 pixels wide at zoom 0 and doubles with each zoom. The box is centred
    // on the place and estimates seven pixels a letter: "Bolzano" gives 7 × 7 + 12 = 61.
    const double pixels = 256 * std::exp2(z);
    const double width = 7.0 * double(place.name.size()) + 12;
    const double height = 26;
    return {place.at.x() * pixels - width / 2, place.at.y() * pixels - height / 2, width, height};
}

// The lowest zoom at which a place of this size may get a label: 40,000 people give 8. Whether it
// does get one also depends on the room left by larger places.
int baseMapPlaceMinZoom(int people)
{
    if (people >= 500'000) return 4;
    if (people >= 100'000) return 6;
    if (people >= 30'000) return 8;
    if (people >= 10'000) return 9;
    if (people >= 3'000) return 10;
    return 11;
}

// Folds the sign into the lowest bit, so 0, -1, 1, -2 become 0, 1, 2, 3 and small steps in either
// direction stay short when encoded. The shift to the left is done unsigned, where it cannot
// overflow.
std::uint32_t baseMapZigzag(std::int32_t v)
{
    return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}

// One layer of a vector tile: its features with their geometry in tile units, and the key and
// value tables their tags point into.
class BaseMapLayer {
public:
    // The scale is the width of the whole world in tile units at this zoom; local() then takes off
    // the corner of the tile.
    BaseMapLayer(const char* name, int z, int x, int y) : name_(name), scale_(std::exp2(z) * BaseMap::extent), x_(x), y_(y) {}

    using Tags = std::vector<std::pair<const char*, std::variant<std::string, std::int64_t>>>;

    void addPoint(const QPointF& world, const Tags& tags)
    {
        const auto p = local(world);
        add(1, {(1u << 3) | 1u, baseMapZigzag(p.first), baseMapZigzag(p.second)}, tags);
    }

    void addLine(const QPolygonF& world, const Tags& tags)
    {
        const auto points = localPoints(world, false);
        // A line shorter than a tile unit may round to a single point and is then left out.
        if (points.size() < 2) return;
        add(2, commands(points, false), tags);
    }

    void addRing(const QPolygonF& world, const Tags& tags)
    {
        auto points = localPoints(world, true);
        if (points.size() < 3) return;
        // Outer rings turn clockwise on the tile (y down), so their area is positive.
        double area = 0;
        // The shoelace sum, twice the signed area. The square (0,0), (10,0), (10,10), (0,10) gives
        // 200 and keeps its order; listed the other way round it gives -200 and is reversed.
        // Working in doubles keeps the products from overflowing.
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto& a = points[i];
            const auto& b = points[(i + 1) % points.size()];
            area += double(a.first) * b.second - double(b.first) * a.second;
        }
        // Points that all lie on one line enclose nothing and have no direction of turn.
        if (area == 0) return;
        if (area < 0) std::reverse(points.begin(), points.end());
        add(3, commands(points, true), tags);
    }

    bool empty() const { return features_.empty(); }

    void writeTo(protozero::pbf_writer& tile) const
    {
        // The layer is built in a buffer of its own and then added to the tile as one message. The
        // inner block ends the layer's writer before the buffer is used.
        std::string bytes;
        {
            protozero::pbf_writer layer(bytes);
            layer.add_uint32(15, 2); // version
            layer.add_string(1, name_);
            for (const std::string& feature : features_) layer.add_message(2, feature);
            for (const std::string& key : keys_) layer.add_string(3, key);
            for (const auto& value : values_) {
                // This nested writer fills in the length of its message when it is destroyed, so
                // it has to end with each round, before the layer is written to again.
                protozero::pbf_writer v(layer, 4);
                if (const auto* text = std::get_if<std::string>(&value)) v.add_string(1, *text);
                else v.add_int64(4, std::get<std::int64_t>(value));
            }
            layer.add_uint32(5, BaseMap::extent);
        }
        tile.add_message(3, bytes);
    }

private:
    using Point = std::pair<std::int32_t, std::int32_t>;

    // At zoom 1 in column 1, a world x of 0.75 is 1.5 extents less 1, so half an extent. Points in
    // the margin come out below zero or above the extent, which is intended.
    Point local(const QPointF& world) const
    {
        return {std::int32_t(std::lround(world.x() * scale_ - double(x_) * BaseMap::extent)),
                std::int32_t(std::lround(world.y() * scale_ - double(y_) * BaseMap::extent))};
    }

    std::vector<Point> localPoints(const QPolygonF& world, bool ring) const
    {
        std::vector<Point> points;
        points.reserve(std::size_t(world.size()));
        for (const QPointF& p : world) {
            const Point q = local(p);
            // Neighbours that round to the same unit are merged, so no step of length zero is
            // written.
            if (points.empty() || points.back() != q) points.push_back(q);
        }
        // The repeated first point is dropped, because the close command draws that side.
        if (ring && points.size() > 1 && points.front() == points.back()) points.pop_back();
        return points;
    }

    // Encodes the first point in full and the others as steps from the one before. The ring (5,5),
    // (8,5), (8,9) becomes 9, 10, 10, 18, 6, 0, 0, 8, 15, where 18 stands for two line steps. The
    // points must not be empty; the callers check for at least two or three.
    static std::vector<std::uint32_t> commands(const std::vector<Point>& points, bool ring)
    {
        std::vector<std::uint32_t> out;
        out.reserve(points.size() * 2 + 3);
        out.push_back((1u << 3) | 1u); // move to, once
        out.push_back(baseMapZigzag(points[0].first));
        out.push_back(baseMapZigzag(points[0].second));
        out.push_back((static_cast<std::uint32_t>(points.size() - 1) << 3) | 2u); // line to
        for (std::size_t i = 1; i < points.size(); ++i) {
            out.push_back(baseMapZigzag(points[i].first - points[i - 1].first));
            out.push_back(baseMapZigzag(points[i].second - points[i - 1].second));
        }
        if (ring) out.push_back((1u << 3) | 7u); // close path
        return out;
    }

    void add(std::uint32_t type, const std::vector<std::uint32_t>& geometry, const Tags& tags)
    {
        std::vector<std::uint32_t> tagIndexes;
        for (const auto& [key, value] : tags) {
            tagIndexes.push_back(indexOf(keyIndex_, keys_, std::string(key)));
            tagIndexes.push_back(indexOf(valueIndex_, values_, value));
        }
        std::string bytes;
        protozero::pbf_writer feature(bytes);
        // Ids count from 1 within this layer of this tile, so they do not identify a shape across
        // tiles.
        feature.add_uint64(1, features_.size() + 1);
        if (!tagIndexes.empty()) feature.add_packed_uint32(2, tagIndexes.begin(), tagIndexes.end());
        feature.add_enum(3, std::int32_t(type));
        feature.add_packed_uint32(4, geometry.begin(), geometry.end());
        features_.push_back(std::move(bytes));
    }

    // Gives the position of a value in its table and appends it when it is new, so a hundred lakes
    // share a single "kind" and a single "lake".
    template <typename T>
    static std::uint32_t indexOf(std::map<T, std::uint32_t>& index, std::vector<T>& list, const T& value)
    {
        auto [it, added] = index.emplace(value, std::uint32_t(list.size()));
        if (added) list.push_back(value);
        return it->second;
    }

    std::string name_;
    double scale_;
    int x_, y_;
    std::vector<std::string> features_;
    // Each list and its index map grow together in indexOf. The order of the lists must not change
    // once a feature is added, since its tags hold positions in them.
    std::vector<std::string> keys_;
    std::map<std::string, std::uint32_t> keyIndex_;
    std::vector<std::variant<std::string, std::int64_t>> values_;
    std::map<std::variant<std::string, std::int64_t>, std::uint32_t> valueIndex_;
};

// The limit at 5 is also the one in riverShown: what is named a stream or canal here stays hidden
// below zoom 11.
const char* baseMapRiverKind(int kind)
{
    if (kind >= 8) return "canal";
    if (kind >= 5) return "stream";
    return "river";
}

} // namespace

const char* BaseMapPlace::kind() const
{
    if (people >= 100'000) return "city";
    if (people >= 10'000) return "town";
    return "village";
}

// Built on the first call, which therefore carries the cost of loading. The language makes this
// safe when several threads arrive at once.
const BaseMap& BaseMap::shared()
{
    static const BaseMap map;
    return map;
}

// Latitude 0 and longitude 0 give (0.5, 0.5), and y grows to the south. The clamp is where y
// reaches 0 and 1, making the map square; the formula runs off to infinity at the poles.
QPointF BaseMap::world(double lat, double lon)
{
    const double phi = std::clamp(lat, -85.05112878, 85.05112878) * std::numbers::pi / 180;
    return {(lon + 180) / 360, (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / std::numbers::pi) / 2};
}

// At zoom 2 a side is 0.25, so column 1 in row 0 spans x from 0.25 to 0.5 and y from 0 to 0.25.
QRectF BaseMap::tileBox(int z, int x, int y)
{
    const double side = 1 / std::exp2(z);
    return {x * side, y * side, side, side};
}

BaseMap::BaseMap()
{
    if (const auto land = baseMapFile(QStringLiteral(":/devserver/tiles/land.json"))) {
        const double scale = baseMapScale(*land, 10000);
        land_ = baseMapDecoded(land->if_contains("land"), scale, false, true);
        borders_ = baseMapDecoded(land->if_contains("borders"), scale, false, false);
    }
    if (const auto data = baseMapFile(QStringLiteral(":/devserver/tiles/basemap.json"))) {
        const double scale = baseMapScale(*data, 100000);
        // Gives null when the member or the resolution is absent, which baseMapDecoded takes as an
        // empty list.
        const auto level = [&](const char* member, const char* resolution) -> const Json* {
            const Json* part = data->if_contains(member);
            return part && part->is_object() ? part->as_object().if_contains(resolution) : nullptr;
        };
        lakesCoarse_ = baseMapDecoded(level("lakes", "i"), scale, false, true);
        lakesFull_ = baseMapDecoded(level("lakes", "f"), scale, false, true);
        riversCoarse_ = baseMapDecoded(level("rivers", "i"), scale, true, false);
        riversFull_ = baseMapDecoded(level("rivers", "f"), scale, true, false);
        if (const Json* list = data->if_contains("places"); list && list->is_array())
            for (const Json& entry : list->as_array()) {
                if (!entry.is_array() || entry.as_array().size() < 4) continue;
                const JsonArray& p = entry.as_array();
                // A place is its name, longitude, latitude and number of people. Its coordinates
                // are absolute, not differences as in the shapes.
                if (!p[0].is_string() || !p[1].is_int64() || !p[2].is_int64() || !p[3].is_int64()) continue;
                places_.push_back({QString::fromUtf8(p[0].as_string().data(), qsizetype(p[0].as_string().size())),
                                   world(double(p[2].as_int64()) / scale, double(p[1].as_int64()) / scale),
                                   int(p[3].as_int64())});
            }
        // Largest first, because places() gives room to whoever comes first. The stable sort keeps
        // the file's order among equals, so the same labels win each time.
        std::stable_sort(places_.begin(), places_.end(), [](const BaseMapPlace& a, const BaseMapPlace& b) { return a.people > b.people; });
    }
    for (const ItalyRegion& region : ItalyRegions::table())
        for (const QList<GeoPoint>& outline : region.outlines()) {
            QPolygonF points;
            for (const GeoPoint& p : outline) points.append(world(p.lat, p.lon));
            if (points.size() < 3) continue;
            if (points.first() != points.last()) points.append(points.first());
            regionRings_.push_back(baseMapShape(std::move(points), 0, region.name));
        }
}

// The coarse outlines serve up to zoom 8, the full ones from 9 on; rivers switch at the same zoom.
const std::vector<BaseMapShape>& BaseMap::lakes(int z) const { return z <= 8 ? lakesCoarse_ : lakesFull_; }

const std::vector<BaseMapShape>& BaseMap::rivers(int z) const { return z <= 8 ? riversCoarse_ : riversFull_; }

// Smaller classes come in as the zoom grows: class 3 is hidden at zoom 7 and shown from 8, class 4
// from 10.
bool BaseMap::riverShown(int kind, int z)
{
    if (kind >= 5) return z >= 11; // intermittent rivers and canals
    if (z < 6) return kind <= 1;
    if (z < 8) return kind <= 2;
    if (z < 10) return kind <= 3;
    return true;
}

const std::vector<const BaseMapPlace*>& BaseMap::places(int z) const
{
    // The zoom is an index into the arrays below, so one beyond the range uses the list of the
    // nearest zoom.
    z = std::clamp(z, 0, maxZoom);
    // The first caller at a zoom builds its list while others at that zoom wait; afterwards it is
    // only read. The list points into places_, which therefore must not change after construction.
    std::call_once(placesOnce_[std::size_t(z)], [this, z] {
        std::vector<const BaseMapPlace*>& chosen = placesAt_[std::size_t(z)];
        // Kept label boxes by grid cell of 128 pixels; no box is wider than a few cells.
        constexpr double cell = 128;
        std::unordered_map<std::int64_t, std::vector<QRectF>> grid;
        // The mask keeps a negative row from spilling its sign bits over the column in the upper
        // half.
        const auto cellKey = [](std::int64_t cx, std::int64_t cy) { return (cx << 32) ^ (cy & 0xFFFFFFFF); };
        for (const BaseMapPlace& place : places_) {
            if (z < baseMapPlaceMinZoom(place.people)) continue;
            const QRectF box = baseMapLabelBox(place, z);
            // Rounding down, not towards zero, keeps a box that reaches past the left edge in cell
            // -1. A box from 100 to 161 covers cells 0 and 1.
            const auto x0 = std::int64_t(std::floor(box.left() / cell)), x1 = std::int64_t(std::floor(box.right() / cell));
            const auto y0 = std::int64_t(std::floor(box.top() / cell)), y1 = std::int64_t(std::floor(box.bottom() / cell));
            // A kept box is entered in each cell it touches, so two boxes that overlap share a
            // cell, and looking through the new box's own cells is enough.
            bool crowded = false;
            for (auto cx = x0; cx <= x1 && !crowded; ++cx)
                for (auto cy = y0; cy <= y1 && !crowded; ++cy)
                    if (auto it = grid.find(cellKey(cx, cy)); it != grid.end())
                        crowded = std::any_of(it->second.begin(), it->second.end(), [&](const QRectF& r) { return r.intersects(box); });
            if (crowded) continue;
            // Entered only once the place is kept: a name that was dropped takes no room from
            // smaller ones.
            for (auto cx = x0; cx <= x1; ++cx)
                for (auto cy = y0; cy <= y1; ++cy) grid[cellKey(cx, cy)].push_back(box);
            chosen.push_back(&place);
        }
    });
    return placesAt_[std::size_t(z)];
}

std::string BaseMap::vectorTile(int z, int x, int y) const
{
    const QRectF box = tileBox(z, x, y);
    // A margin of 1/16 tile, so that lines and fills join across tile edges.
    const double margin = box.width() / 16;
    const QRectF near = box.adjusted(-margin, -margin, margin, margin);

    BaseMapLayer earth("earth", z, x, y);
    for (const BaseMapShape& s : land_)
        if (s.bounds.intersects(near)) earth.addRing(BaseMapClip::ring(s.points, near), {{"kind", std::string("earth")}});

    BaseMapLayer water("water", z, x, y);
    for (const BaseMapShape& s : lakes(z))
        if (s.bounds.intersects(near)) water.addRing(BaseMapClip::ring(s.points, near), {{"kind", std::string("lake")}});
    for (const BaseMapShape& s : rivers(z)) {
        if (!riverShown(s.kind, z) || !s.bounds.intersects(near)) continue;
        // A river that leaves the tile and comes back gives several runs, each a feature of its
        // own.
        for (const QPolygonF& run : BaseMapClip::line(s.points, near))
            water.addLine(run, {{"kind", std::string(baseMapRiverKind(s.kind))}, {"class", std::int64_t(s.kind)}});
    }

    BaseMapLayer boundaries("boundaries", z, x, y);
    for (const BaseMapShape& s : borders_)
        if (s.bounds.intersects(near))
            for (const QPolygonF& run : BaseMapClip::line(s.points, near))
                boundaries.addLine(run, {{"kind", std::string("country")}, {"admin_level", std::int64_t(2)}});
    // Regional borders are clipped as lines, not as rings: a clipped ring also runs along the edge
    // of the box, and that would be drawn as a border.
    if (z >= 5)
        for (const BaseMapShape& s : regionRings_)
            if (s.bounds.intersects(near))
                for (const QPolygonF& run : BaseMapClip::line(s.points, near))
                    boundaries.addLine(run, {{"kind", std::string("region")}, {"admin_level", std::int64_t(4)}});

    // Labels reach into the next tiles: a place near the edge is in both, each drawing its part.
    BaseMapLayer placeLayer("places", z, x, y);
    // On a tile of 256 pixels this reaches 128 pixels sideways and 32 up and down. A label of 34
    // letters is estimated at 250 pixels, so half of it, 125, still fits.
    const QRectF labelReach = box.adjusted(-box.width() / 2, -box.height() / 8, box.width() / 2, box.height() / 8);
    for (const BaseMapPlace* p : places(z))
        if (labelReach.contains(p->at))
            placeLayer.addPoint(p->at, {{"name", p->name.toStdString()}, {"kind", std::string(p->kind())},
                                        {"population", std::int64_t(p->people)}});

    BaseMapLayer regions("regions", z, x, y);
    for (const BaseMapShape& s : regionRings_)
        if (s.bounds.intersects(near)) regions.addRing(BaseMapClip::ring(s.points, near), {{"name", s.name.toStdString()}});

    std::string bytes;
    protozero::pbf_writer tile(bytes);
    // Layers without features are left out, so a tile with nothing in it is an empty string.
    for (const BaseMapLayer* layer : {&earth, &water, &boundaries, &placeLayer, &regions})
        if (!layer->empty()) layer->writeTo(tile);
    return bytes;
}

namespace BaseMapClip {

QPolygonF ring(const QPolygonF& ring, const QRectF& box)
{
    // Plain vectors and pointers: a debug build checks a Qt list for sharing on every index and
    // append, which made this loop most of a tile's time.
    std::vector<QPointF> out(ring.constBegin(), ring.constEnd());
    // The cuts join the last point to the first themselves. The result is not closed again;
    // addRing accepts it either way.
    if (!out.empty() && out.front() == out.back()) out.pop_back();
    // Each edge of the box: what is inside, with the crossing points where the ring passes it.
    const auto cut = [&out](auto inside, auto crossing) {
        // Cuts the ring by one side of the box at a time, each cut working on the result of the
        // one before. A ring that falls into several pieces stays a single ring, joined along the
        // edge of the box.
        if (out.empty()) return;
        const std::vector<QPointF> source = std::exchange(out, std::vector<QPointF>());
        out.reserve(source.size() + 4);
        const QPointF* points = source.data();
        const std::size_t n = source.size();
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF& current = points[i];
            // The first point's predecessor is the last one, which covers the closing side.
            const QPointF& previous = points[i == 0 ? n - 1 : i - 1];
            if (inside(current)) {
                if (!inside(previous)) out.push_back(crossing(previous, current));
                out.push_back(current);
            } else if (inside(previous)) {
                out.push_back(crossing(previous, current));
            }
        }
    };
    // Called only for two points on different sides of the cut, so their x differ and the division
    // holds; the same goes for y below.
    const auto atX = [](const QPointF& a, const QPointF& b, double x) {
        return QPointF(x, a.y() + (x - a.x()) / (b.x() - a.x()) * (b.y() - a.y()));
    };
    const auto atY = [](const QPointF& a, const QPointF& b, double y) {
        return QPointF(a.x() + (y - a.y()) / (b.y() - a.y()) * (b.x() - a.x()), y);
    };
    const double l = box.left(), r = box.right(), t = box.top(), b = box.bottom();
    cut([l](const QPointF& p) { return p.x() >= l; }, [&](const QPointF& a, const QPointF& c) { return atX(a, c, l); });
    cut([r](const QPointF& p) { return p.x() <= r; }, [&](const QPointF& a, const QPointF& c) { return atX(a, c, r); });
    cut([t](const QPointF& p) { return p.y() >= t; }, [&](const QPointF& a, const QPointF& c) { return atY(a, c, t); });
    cut([b](const QPointF& p) { return p.y() <= b; }, [&](const QPointF& a, const QPointF& c) { return atY(a, c, b); });
    return QPolygonF(QList<QPointF>(out.begin(), out.end()));
}

std::vector<QPolygonF> line(const QPolygonF& line, const QRectF& box)
{
    std::vector<QPolygonF> runs;
    QPolygonF run;
    // Also called when no run is open; the size test then adds nothing.
    const auto finish = [&] {
        if (run.size() >= 2) runs.push_back(run);
        run.clear();
    };
    const QPointF* points = line.constData();
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        // Liang-Barsky: the part of the segment inside the box, as fractions t0 … t1 of it.
        const QPointF a = points[i], d = points[i + 1] - points[i];
        double t0 = 0, t1 = 1;
        // One entry for each side, in the order left, right, top, bottom: the movement towards
        // that side and the distance to it. In a box from 0 to 10, the segment from (-5,5) to
        // (15,5) enters at -5 / -20 = 0.25 and leaves at 15 / 20 = 0.75.
        const double p[] = {-d.x(), d.x(), -d.y(), d.y()};
        const double q[] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
        bool outside = false;
        for (int k = 0; k < 4 && !outside; ++k) {
            if (p[k] == 0) {
                // The segment runs parallel to this side, so it is either beyond it for its whole
                // length or not limited by it.
                outside = q[k] < 0;
            } else {
                const double t = q[k] / p[k];
                if (p[k] < 0) t0 = std::max(t0, t);
                else t1 = std::min(t1, t);
                outside = t0 > t1;
            }
        }
        if (outside) {
            finish();
            continue;
        }
        const QPointF from = a + d * t0, to = a + d * t1;
        // A segment that starts where the last one ended continues the run; otherwise it has just
        // entered the box and begins a new one.
        if (run.isEmpty() || run.last() != from) {
            finish();
            run.append(from);
        }
        run.append(to);
        // The segment left the box before its end, so whatever comes back in later belongs to
        // another run.
        if (t1 < 1) finish();
    }
    finish();
    return runs;
}

} // namespace BaseMapClip

} // namespace DevServer
