/*
 * Reads and writes room plans as JSON, answers which room lies where, and builds a changed plan
 * for each edit. Edits copy the room list, change the copy and hand it to make, so a plan that is
 * already held stays as it was. Joining two rooms takes the longest path: unionOutline marks grid
 * cells with pointInPolygon, traceOutline turns them back into a boundary, polygonArea tells
 * whether that boundary covers both rooms, and then either simplifyPolygon or convexHull gives the
 * outline. Lookups answer pointers into the plan's own list, so they hold only as long as the plan
 * does.
 */
#include "scan/room_plan.h"
#include "model/json_members.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Edge of a grid cell in metres. unionOutline lays out the cells with it and traceOutline turns
// cell corners back into metres with it, so both must use the same value.
constexpr double kRoomPlanCell = 0.05;
// Two rooms that span more cells than this (about 100 m by 100 m) are no one room of a building:
// a corner far away (a misplaced point, a room dragged off) must not take all the memory.
constexpr double kRoomPlanMaxCells = 4'000'000;

// Rounds metres to whole millimetres, 1.23456 to 1.235. Used when writing JSON, so a plan read
// back may differ slightly from the one in memory.
double roomPlanMm(double v) { return std::round(v * 1000.0) / 1000.0; }

// Twice the signed area of the triangle a, b, p: positive when p lies left of a→b with x to the
// right and z up, zero when the three are in line. For (0,0), (1,0), (0,1) it is 1.
double roomPlanCross(const PlanPoint& a, const PlanPoint& b, const PlanPoint& p)
{
    return (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
}

// Thins an open chain: keeps both ends, finds the point farthest from the line between them, and
// splits there while that distance exceeds epsilon. Both halves are shorter than the whole, so the
// recursion ends. Epsilon must not be negative, or a straight chain would split at index 0
// forever.
QList<PlanPoint> roomPlanRdp(const QList<PlanPoint>& points, double epsilon)
{
    const qsizetype n = points.size();
    if (n < 3) return points;
    const PlanPoint first = points.front();
    const PlanPoint last = points.back();
    const double dx = last.x - first.x;
    const double dz = last.z - first.z;
    const double chord = std::hypot(dx, dz);
    double best = 0;
    qsizetype bestIndex = 0;
    for (qsizetype i = 1; i < n - 1; ++i) {
        const PlanPoint& p = points[i];
        // When the ends coincide there is no line to measure from, so the distance to the first
        // point stands in and a chain that returns to its start still splits.
        const double d = chord >= 1e-9 ? std::abs((p.x - first.x) * dz - (p.z - first.z) * dx) / chord
                                       : std::hypot(p.x - first.x, p.z - first.z);
        if (d > best) {
            best = d;
            bestIndex = i;
        }
    }
    if (best <= epsilon) return {first, last};
    QList<PlanPoint> left = roomPlanRdp(points.mid(0, bestIndex + 1), epsilon);
    // The split point ends the left half and begins the right one; one of the two copies has to
    // go.
    left.removeLast();
    left.append(roomPlanRdp(points.mid(bestIndex), epsilon));
    return left;
}

} // namespace

namespace RoomGeometry {

// Shoelace formula. The sign tells the direction of the outline: (0,0), (4,0), (4,3), (0,3) sums
// to 24 and gives 12, the same corners reversed give -12. Callers that want a size take the
// absolute value.
double polygonArea(const QList<PlanPoint>& p)
{
    const qsizetype n = p.size();
    if (n < 3) return 0;
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const PlanPoint& a = p[i];
        const PlanPoint& b = p[(i + 1) % n];
        sum += a.x * b.z - b.x * a.z;
    }
    return sum / 2;
}

// Centre of the area, not the mean of the corners, so extra corners along a wall do not pull it
// aside. In a concave outline it can fall outside the room.
PlanPoint centroid(const QList<PlanPoint>& p)
{
    const qsizetype n = p.size();
    if (n == 0) return {};
    double s = 0, x = 0, z = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const PlanPoint& a = p[i];
        const PlanPoint& b = p[(i + 1) % n];
        const double c = a.x * b.z - b.x * a.z;
        s += c;
        x += (a.x + b.x) * c;
        z += (a.z + b.z) * c;
    }
    // s is twice the signed area, so dividing by 3s is the usual division by six areas, and the
    // sign cancels for either direction. An outline with almost no area would divide by about
    // zero; it gets the mean of its corners instead.
    if (std::abs(s) >= 1e-9) return {x / (3 * s), z / (3 * s)};
    double mx = 0, mz = 0;
    for (const PlanPoint& q : p) {
        mx += q.x;
        mz += q.z;
    }
    return {mx / n, mz / n};
}

// Even-odd rule: each edge crossed on the way from the point towards larger x flips the answer.
// The direction of the outline does not matter, and an empty one holds nothing.
bool pointInPolygon(const QList<PlanPoint>& p, double x, double z)
{
    bool inside = false;
    const qsizetype n = p.size();
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const PlanPoint& a = p[i];
        const PlanPoint& b = p[j];
        // The first comparison counts a corner lying exactly at z for just one side, so two edges
        // meeting there are not miscounted. It also rules out edges of constant z, which keeps the
        // division from having a zero divisor.
        if ((a.z > z) != (b.z > z) && x < (b.x - a.x) * (z - a.z) / (b.z - a.z) + a.x) inside = !inside;
    }
    return inside;
}

// Each side between a filled and an empty cell becomes a directed edge, all running the same way
// round their cell, so the edges chain into closed loops. A hole forms a loop of its own, smaller
// than the one around it, and so is dropped. The result still has a point at each cell corner
// along straight walls; simplifyPolygon removes those.
QList<PlanPoint> traceOutline(const QList<bool>& cells, int columns, int rows, double x0, double z0)
{
    // A row has one more vertex than cells. With 3 columns the stride is 4, vertex (1, 2) has key
    // 9, and 9 % 4 and 9 / 4 give 1 and 2 back.
    const int stride = columns + 1;
    auto filled = [&](int c, int r) {
        return c >= 0 && r >= 0 && c < columns && r < rows && cells[columns * r + c];
    };
    // Vertex key → outgoing edges, vertices in order of first appearance.
    std::vector<int> order;
    // A vertex where two filled cells touch only diagonally has two outgoing edges, hence a list
    // for each vertex.
    std::map<int, std::vector<int>> edges;
    auto add = [&](int fu, int fv, int tu, int tv) {
        const int from = stride * fv + fu;
        auto [it, fresh] = edges.try_emplace(from);
        if (fresh) order.push_back(from);
        it->second.push_back(stride * tv + tu);
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (!filled(c, r)) continue;
            if (!filled(c, r - 1)) add(c, r, c + 1, r);
            if (!filled(c + 1, r)) add(c + 1, r, c + 1, r + 1);
            if (!filled(c, r + 1)) add(c + 1, r + 1, c, r + 1);
            if (!filled(c - 1, r)) add(c, r + 1, c, r);
        }
    QList<PlanPoint> best;
    double bestArea = 0;
    std::size_t next = 0;
    while (true) {
        while (next < order.size() && !edges.count(order[next])) ++next;
        if (next >= order.size()) break;
        const int start = order[next];
        std::vector<int> loop;
        int at = start;
        // Each vertex has as many edges in as out, so following unused edges leads back to the
        // start.
        while (true) {
            auto it = edges.find(at);
            if (it == edges.end()) break;
            const int to = it->second.back();
            // Using up edges puts each one in a single loop. A vertex with an edge left over stays
            // in the map and can start another loop.
            it->second.pop_back();
            if (it->second.empty()) edges.erase(it);
            loop.push_back(at);
            at = to;
            if (at == start) break;
        }
        if (loop.size() < 4) continue;
        QList<PlanPoint> corners;
        corners.reserve(static_cast<qsizetype>(loop.size()));
        for (int key : loop) corners.append({x0 + kRoomPlanCell * (key % stride), z0 + kRoomPlanCell * (key / stride)});
        const double a = std::abs(polygonArea(corners));
        if (a > bestArea) {
            bestArea = a;
            best = corners;
        }
    }
    return best;
}

// A closed outline has no ends to thin between, so it is cut at its first corner and the corner
// farthest from that, and the two chains are thinned separately. Both cut corners survive. For a 4
// by 3 rectangle the cut falls at corner 2, and all four corners remain.
QList<PlanPoint> simplifyPolygon(const QList<PlanPoint>& points, double epsilon)
{
    if (points.size() < 4) return points;
    const PlanPoint origin = points.front();
    qsizetype k = 1;
    double far = -1;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const double d = std::pow(points[i].x - origin.x, 2) + std::pow(points[i].z - origin.z, 2);
        if (d > far) {
            far = d;
            k = i;
        }
    }
    QList<PlanPoint> left = roomPlanRdp(points.mid(0, k + 1), epsilon);
    QList<PlanPoint> tail = points.mid(k);
    tail.append(origin);
    QList<PlanPoint> right = roomPlanRdp(tail, epsilon);
    // The left chain ends where the right one begins, and the right one ends at the origin that
    // begins the left; without these removals both corners would appear twice.
    left.removeLast();
    right.removeLast();
    left.append(right);
    return left.size() >= 3 ? left : points;
}

// Sorts the points by x, then z, and builds the hull from two chains, one over the sorted points
// and one over the same points backwards. Fewer than three points come back sorted.
QList<PlanPoint> convexHull(const QList<PlanPoint>& points)
{
    QList<PlanPoint> sorted = points;
    std::sort(sorted.begin(), sorted.end(),
              [](const PlanPoint& a, const PlanPoint& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    if (sorted.size() < 3) return sorted;
    auto chain = [](auto begin, auto end) {
        QList<PlanPoint> c;
        for (auto it = begin; it != end; ++it) {
            while (c.size() >= 2 && roomPlanCross(c[c.size() - 2], c.back(), *it) <= 0) c.removeLast();
            c.append(*it);
        }
        // The last point of each chain is the first of the other.
        c.removeLast();
        return c;
    };
    QList<PlanPoint> hull = chain(sorted.cbegin(), sorted.cend());
    hull.append(chain(sorted.crbegin(), sorted.crend()));
    return hull;
}

QList<PlanPoint> unionOutline(const QList<PlanPoint>& a, const QList<PlanPoint>& b)
{
    if (a.isEmpty() && b.isEmpty()) return a;
    double minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
    for (const QList<PlanPoint>* list : {&a, &b})
        for (const PlanPoint& p : *list) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
    QList<PlanPoint> all = a;
    all.append(b);
    // Must come before the grid is sized: converting an infinite width to int is undefined.
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minZ) || !std::isfinite(maxZ)) return a;
    // Worked out in double before the conversions to int below, so a huge span cannot overflow
    // them. The 4 covers the margin and the rounding: 99 m by 99 m gives 1984 * 1984, about 3.94
    // million, and still fits.
    if (((maxX - minX) / kRoomPlanCell + 4) * ((maxZ - minZ) / kRoomPlanCell + 4) > kRoomPlanMaxCells) return convexHull(all);
    // One cell of margin on each side keeps the rooms off the rim of the grid.
    const double x0 = minX - kRoomPlanCell;
    const double z0 = minZ - kRoomPlanCell;
    const int columns = static_cast<int>(std::ceil((maxX + kRoomPlanCell - x0) / kRoomPlanCell)) + 1;
    const int rows = static_cast<int>(std::ceil((maxZ + kRoomPlanCell - z0) / kRoomPlanCell)) + 1;
    QList<bool> cells(static_cast<qsizetype>(columns) * rows, false);
    qsizetype filledCount = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // A cell counts when its centre lies in either room, so a strip thinner than a cell
            // may leave no trace.
            const double x = x0 + (c + 0.5) * kRoomPlanCell;
            const double z = z0 + (r + 0.5) * kRoomPlanCell;
            if (pointInPolygon(a, x, z) || pointInPolygon(b, x, z)) {
                cells[static_cast<qsizetype>(columns) * r + c] = true;
                ++filledCount;
            }
        }
    const QList<PlanPoint> traced = traceOutline(cells, columns, rows, x0, z0);
    if (traced.size() < 3) return a;
    // Compares the largest loop with the area of all filled cells. Two separate rooms of 12 m²
    // give 12 against 23.28, so they get the hull. A gap enclosed by the rooms only enlarges the
    // loop and is filled in. The tolerance of 0.075 is one and a half cells, enough to flatten the
    // one-cell steps of a slanting wall.
    if (std::abs(polygonArea(traced)) >= filledCount * kRoomPlanCell * kRoomPlanCell * 0.97)
        return simplifyPolygon(traced, 0.075);
    return convexHull(all);
}

} // namespace RoomGeometry

double ScanRoom::area() const { return std::abs(RoomGeometry::polygonArea(outline)); }
PlanPoint ScanRoom::centroid() const { return RoomGeometry::centroid(outline); }
bool ScanRoom::contains(double x, double z) const { return RoomGeometry::pointInPolygon(outline, x, z); }

std::optional<ScanRoom> ScanRoom::fromJson(const Json& value)
{
    const JsonObject* o = value.if_object();
    if (!o) return std::nullopt;
    const Json* id = o->if_contains("id");
    const Json* outline = o->if_contains("outline");
    if (!id || !id->is_string() || !outline || !outline->is_array()) return std::nullopt;
    ScanRoom room;
    room.id = toQString(id->as_string());
    for (const Json& corner : outline->as_array()) {
        const JsonArray* pair = corner.if_array();
        // An unreadable corner is skipped by itself; the room is given up only when fewer than
        // three remain.
        if (!pair || pair->size() < 2 || !(*pair)[0].is_number() || !(*pair)[1].is_number()) continue;
        room.outline.append({(*pair)[0].to_number<double>(), (*pair)[1].to_number<double>()});
    }
    if (room.outline.size() < 3) return std::nullopt;
    if (const std::optional<QString> name = JsonMembers::textOrJson(*o, "name")) room.name = *name;
    // A refused height throws out of the whole plan's reading, unlike the other defects here,
    // which cost one corner or one room.
    auto height = [o](const char* key, double fallback) {
        const auto refuse = [](std::string_view k) { return RoomPlanFormatError("\"" + std::string(k) + "\" is not a number"); };
        return JsonMembers::strictReal(*o, key, refuse).value_or(fallback);
    };
    room.floorY = height("floorY", 0);
    room.ceilingY = height("ceilingY", 2.7);
    return room;
}

JsonObject ScanRoom::toJson() const
{
    JsonObject o;
    // The leading :: is needed because the member toJson hides the free function of that name.
    o["id"] = ::toJson(id);
    o["name"] = ::toJson(name);
    JsonArray corners;
    for (const PlanPoint& p : outline) corners.push_back(JsonArray{roomPlanMm(p.x), roomPlanMm(p.z)});
    o["outline"] = std::move(corners);
    o["floorY"] = roomPlanMm(floorY);
    o["ceilingY"] = roomPlanMm(ceilingY);
    return o;
}

RoomPlanPtr RoomPlan::make(QList<ScanRoom> rooms) { return std::make_shared<RoomPlan>(std::move(rooms)); }

RoomPlanPtr RoomPlan::fromJson(const Json& value)
{
    const JsonObject* o = value.if_object();
    const Json* rooms = o ? o->if_contains("rooms") : nullptr;
    if (!rooms || !rooms->is_array()) return empty();
    QList<ScanRoom> list;
    for (const Json& r : rooms->as_array())
        if (std::optional<ScanRoom> room = ScanRoom::fromJson(r)) list.append(std::move(*room));
    return make(std::move(list));
}

JsonObject RoomPlan::toJson() const
{
    JsonArray list;
    for (const ScanRoom& r : rooms_) list.push_back(r.toJson());
    JsonObject o;
    o["rooms"] = std::move(list);
    return o;
}

// Ids are not checked for being unique when a plan is read; the first match wins. Null when there
// is none.
const ScanRoom* RoomPlan::room(const QString& id) const
{
    for (const ScanRoom& r : rooms_)
        if (r.id == id) return &r;
    return nullptr;
}

// Taking the smallest lets a closet drawn inside a larger room be picked.
const ScanRoom* RoomPlan::roomAt(double x, double z) const
{
    const ScanRoom* best = nullptr;
    double bestArea = 0;
    for (const ScanRoom& r : rooms_) {
        if (!r.contains(x, z)) continue;
        const double a = r.area();
        if (!best || a < bestArea) {
            best = &r;
            bestArea = a;
        }
    }
    return best;
}

// Runs change on a copy of each room with this id. An unknown id still gives a new plan, equal to
// this one.
template <typename Change>
RoomPlanPtr RoomPlan::replaced(const QString& id, Change change) const
{
    QList<ScanRoom> list = rooms_;
    for (ScanRoom& r : list)
        if (r.id == id) r = change(r);
    return make(std::move(list));
}

RoomPlanPtr RoomPlan::translate(const QString& id, double dx, double dz) const
{
    return replaced(id, [dx, dz](ScanRoom r) {
        for (PlanPoint& p : r.outline) {
            p.x += dx;
            p.z += dz;
        }
        return r;
    });
}

RoomPlanPtr RoomPlan::movePoint(const QString& id, int index, double x, double z) const
{
    return replaced(id, [index, x, z](ScanRoom r) {
        if (index >= 0 && index < r.outline.size()) r.outline[index] = {x, z};
        return r;
    });
}

// Puts a corner halfway along the edge that starts at index. The last edge wraps: with four
// corners, index 3 lies between corners 3 and 0 and the new one goes to the end.
RoomPlanPtr RoomPlan::insertPointAfter(const QString& id, int index) const
{
    return replaced(id, [index](ScanRoom r) {
        const qsizetype n = r.outline.size();
        if (index < 0 || index >= n) return r;
        const PlanPoint a = r.outline[index];
        const PlanPoint b = r.outline[(index + 1) % n];
        r.outline.insert(index + 1, {(a.x + b.x) / 2, (a.z + b.z) / 2});
        return r;
    });
}

RoomPlanPtr RoomPlan::removePoint(const QString& id, int index) const
{
    return replaced(id, [index](ScanRoom r) {
        // Three corners are the least an outline can have; fromJson rejects fewer too.
        if (r.outline.size() > 3 && index >= 0 && index < r.outline.size()) r.outline.removeAt(index);
        return r;
    });
}

// Adds a room 4 m by 3 m around the point under the lowest free number: with r1 and r3 present it
// becomes r2, so the id of a removed room can come back.
RoomPlanPtr RoomPlan::addRectangle(double x, double z) const
{
    int k = 1;
    while (room(QStringLiteral("r%1").arg(k))) ++k;
    ScanRoom r;
    r.id = QStringLiteral("r%1").arg(k);
    r.name = QStringLiteral("Room %1").arg(k);
    r.outline = {{x - 2, z - 1.5}, {x + 2, z - 1.5}, {x + 2, z + 1.5}, {x - 2, z + 1.5}};
    QList<ScanRoom> list = rooms_;
    list.append(std::move(r));
    return make(std::move(list));
}

RoomPlanPtr RoomPlan::remove(const QString& id) const
{
    QList<ScanRoom> list;
    for (const ScanRoom& r : rooms_)
        if (r.id != id) list.append(r);
    return make(std::move(list));
}

// The joined room keeps the id, name and list position of the first, and takes the lower floor and
// the higher ceiling.
RoomPlanPtr RoomPlan::merge(const QString& id, const QString& other) const
{
    const ScanRoom* first = room(id);
    const ScanRoom* second = room(other);
    // shared_from_this needs a plan owned by a shared pointer, as make gives; on any other it
    // throws.
    if (!first || !second || id == other) return shared_from_this();
    ScanRoom joined = *first;
    joined.outline = RoomGeometry::unionOutline(first->outline, second->outline);
    joined.floorY = std::min(first->floorY, second->floorY);
    joined.ceilingY = std::max(first->ceilingY, second->ceilingY);
    QList<ScanRoom> list;
    bool placed = false;
    for (const ScanRoom& r : rooms_) {
        if (r.id == id && !placed) {
            list.append(joined);
            placed = true;
        } else if (r.id != other && r.id != id) {
            list.append(r);
        }
    }
    return make(std::move(list));
}

RoomPlanPtr RoomPlan::setHeights(const QString& id, std::optional<double> floorY, std::optional<double> ceilingY) const
{
    return replaced(id, [floorY, ceilingY](ScanRoom r) {
        const double f = floorY.value_or(r.floorY);
        const double c = ceilingY.value_or(r.ceilingY);
        // The two heights are judged together and taken or refused together. With a floor at 0 and
        // a ceiling at 2.7, raising the floor alone to 2.5 leaves 0.2 and changes nothing, while
        // 2.5 and 5 in one call are accepted. NaN fails the comparison and is refused as well.
        if (c - f >= 0.5) {
            r.floorY = f;
            r.ceilingY = c;
        }
        return r;
    });
}

RoomPlanPtr RoomPlan::rename(const QString& id, const QString& name) const
{
    const QString trimmed = name.trimmed();
    return replaced(id, [&trimmed](ScanRoom r) {
        r.name = trimmed;
        return r;
    });
}
