/*
 * Builds a helicopter's body as one triangle mesh from a handful of measures. body() derives a
 * Frame from the shape once, then hands it with one MeshWriter to the fuselage, cowling, tail and
 * gear in turn, and they append their vertices and indices to the same mesh. The writer asks the
 * paint function for a colour at each added vertex, so the parts deal in BodyPaint values and not
 * in colours. Parts are not welded together but overlap, and their offsets are relative to the
 * Frame's values, so a changed measure has to be checked against the neighbouring parts too.
 */
#include "ui/map/heli_mesh_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using HeliMeshes::BodyPaint;
using HeliMeshes::Vertex;
using Paint = std::function<std::array<int, 3>(BodyPaint)>;

struct Vec {
    double x = 0, y = 0, z = 0;
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double k) const { return {x * k, y * k, z * k}; }
    double dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec cross(const Vec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    Vec unit() const
    {
        const double l = std::sqrt(dot(*this));
        // A vector too short to normalise becomes straight up instead of dividing by zero, so
        // normals and axes stay finite.
        return l > 1e-12 ? *this * (1 / l) : Vec{0, 0, 1};
    }
};

double lerp(double a, double b, double t) { return a + (b - a) * t; }
double smooth(double t)
{
    // The curve has zero slope at both ends, so a blend driven by it starts and stops without a
    // kink: 0.25 gives 0.0625 * 2.5 = 0.156. The clamp holds values outside 0 … 1 at the ends.
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}
// The superellipse's signed power: |v|^e with the sign of v.
double signedPow(double v, double e) { return std::copysign(std::pow(std::abs(v), e), v); }

class MeshWriter {
public:
    MeshWriter(HeliMeshes::BodyMesh& mesh, const Paint& paint) : mesh_(mesh), paint_(paint) {}

    // Returns the new vertex's index in the whole mesh, not within the current part, so it can go
    // straight into triangle(). The paint is resolved here, one colour per vertex.
    unsigned add(const Vec& p, const Vec& n, BodyPaint colour)
    {
        const std::array<int, 3> c = paint_(colour);
        mesh_.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, c[0], c[1], c[2]});
        return unsigned(mesh_.vertices.size() - 1);
    }
    void triangle(unsigned a, unsigned b, unsigned c)
    {
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
    // A flat quad, corners in order around it.
    void quad(const Vec& a, const Vec& b, const Vec& c, const Vec& d, BodyPaint colour)
    {
        // The normal comes from the two edges at a, so the four corners must lie in one plane.
        // They get vertices of their own, which keeps the edge to a neighbouring face hard; the
        // two triangles share the diagonal from a to c.
        Vec n = (b - a).cross(d - a).unit();
        const unsigned i = add(a, n, colour), j = add(b, n, colour), k = add(c, n, colour), l = add(d, n, colour);
        triangle(i, j, k);
        triangle(i, k, l);
    }
    // A box with face normals.
    void box(const Vec& centre, const Vec& size, BodyPaint colour)
    {
        const double hx = size.x / 2, hy = size.y / 2, hz = size.z / 2;
        const auto at = [&](double sx, double sy, double sz) { return centre + Vec{sx * hx, sy * hy, sz * hz}; };
        quad(at(1, -1, -1), at(1, 1, -1), at(1, 1, 1), at(1, -1, 1), colour);
        quad(at(-1, 1, -1), at(-1, -1, -1), at(-1, -1, 1), at(-1, 1, 1), colour);
        quad(at(-1, 1, -1), at(1, 1, -1), at(1, 1, 1), at(-1, 1, 1), colour);
        quad(at(1, -1, -1), at(-1, -1, -1), at(-1, -1, 1), at(1, -1, 1), colour);
        quad(at(-1, -1, 1), at(1, -1, 1), at(1, 1, 1), at(-1, 1, 1), colour);
        quad(at(-1, 1, -1), at(1, 1, -1), at(1, -1, -1), at(-1, -1, -1), colour);
    }
    // A closed cylinder between two points.
    void cylinder(const Vec& from, const Vec& to, double radius, int sides, BodyPaint colour)
    {
        const Vec axis = (to - from).unit();
        // The helper must not be parallel to the axis, or the cross product below would vanish. An
        // upright mast (axis.z = 1) therefore takes x as its helper, and a wheel's sideways axis
        // takes z.
        const Vec helper = std::abs(axis.z) < 0.9 ? Vec{0, 0, 1} : Vec{1, 0, 0};
        const Vec u = axis.cross(helper).unit(), v = axis.cross(u).unit();
        const auto rim = [&](int k) {
            const double a = 2 * std::numbers::pi * k / sides;
            return u * std::cos(a) + v * std::sin(a);
        };
        for (int k = 0; k < sides; ++k) {
            // The last step's rim(sides) is a full turn and meets rim(0), which closes the wall
            // without wrapping an index. Wall vertices carry the radial normal, so the wall shades
            // as round.
            const Vec r0 = rim(k), r1 = rim(k + 1);
            const unsigned a = add(from + r0 * radius, r0, colour), b = add(to + r0 * radius, r0, colour);
            const unsigned c = add(to + r1 * radius, r1, colour), d = add(from + r1 * radius, r1, colour);
            triangle(a, b, c);
            triangle(a, c, d);
            // The caps need their own vertices because their normal runs along the axis. One side
            // thus adds 4 wall and 6 cap vertices, so 12 sides make 120.
            for (const auto& [end, normal] : {std::pair{to, axis}, std::pair{from, axis * -1}}) {
                const unsigned m = add(end, normal, colour);
                triangle(m, add(end + r0 * radius, normal, colour), add(end + r1 * radius, normal, colour));
            }
        }
    }
    // A flat plate: a convex outline given in its plane, thickened both ways along the normal.
    void plate(const std::vector<Vec>& outline, const Vec& normal, double thickness, BodyPaint colour)
    {
        const Vec off = normal.unit() * (thickness / 2);
        const size_t n = outline.size();
        for (const double side : {1.0, -1.0}) {
            const Vec face = normal.unit() * side;
            // Each face is a fan from the first corner, which is why the outline must be convex
            // and have at least three points. Four corners give two triangles per face, and the
            // loop below adds four edge quads.
            const unsigned first = add(outline[0] + off * side, face, colour);
            for (size_t k = 1; k + 1 < n; ++k)
                triangle(first, add(outline[k] + off * side, face, colour), add(outline[k + 1] + off * side, face, colour));
        }
        for (size_t k = 0; k < n; ++k) {
            const Vec& a = outline[k];
            const Vec& b = outline[(k + 1) % n];
            quad(a + off, b + off, b - off, a - off, colour);
        }
    }

    // A smooth body through cross-sections: rings of `ring` points, each a superellipse about a
    // centre line on the x axis (half width, half height, exponent), with normals from the
    // neighbouring points. `colour` paints each point.
    struct Section {
        // Sections run from tail to nose: loft takes the first one as the rear end when it sets
        // the end normals.
        double x;
        double zc;
        double halfWidth;
        double halfHeight;
        double exponent;
        // Sideways shift of the centre line, used by the side pods; the other bodies stay on y =
        // 0.
        double yc = 0;
    };
    void loft(const std::vector<Section>& sections, int ring, const std::function<BodyPaint(const Section&, const Vec&)>& colour)
    {
        const int s = int(sections.size());
        std::vector<Vec> points(size_t(s * ring));
        const auto pointOf = [&](const Section& sec, int j) {
            const double a = 2 * std::numbers::pi * j / ring;
            // An exponent of 2 gives an ellipse, larger ones a squarer outline. At 45° the cosine
            // is 0.707: exponent 2 keeps 0.707 of the half width, exponent 3 raises it to the
            // power 2/3 and reaches 0.794. The signed power is needed because a fractional power
            // of a negative cosine or sine is not a number.
            const double e = 2 / sec.exponent;
            return Vec{sec.x, sec.yc + sec.halfWidth * signedPow(std::cos(a), e), sec.zc + sec.halfHeight * signedPow(std::sin(a), e)};
        };
        // All points are placed before the first normal, since a normal reads the sections before
        // and after its own.
        for (int i = 0; i < s; ++i)
            for (int j = 0; j < ring; ++j) points[size_t(i * ring + j)] = pointOf(sections[size_t(i)], j);
        // The mesh may already hold other parts, so ring indices are counted from here; it has to
        // be taken before the first add below.
        const unsigned base = unsigned(mesh_.vertices.size());
        for (int i = 0; i < s; ++i) {
            for (int j = 0; j < ring; ++j) {
                const Vec& p = points[size_t(i * ring + j)];
                // Differences between neighbours on both sides approximate the surface's two
                // tangents. Along the body the neighbour is clamped at the first and last section;
                // around the ring it wraps.
                const Vec along = points[size_t(std::min(i + 1, s - 1) * ring + j)] - points[size_t(std::max(i - 1, 0) * ring + j)];
                const Vec around = points[size_t(i * ring + (j + 1) % ring)] - points[size_t(i * ring + (j + ring - 1) % ring)];
                Vec n = along.cross(around);
                const Vec outward{0, p.y - sections[size_t(i)].yc, p.z - sections[size_t(i)].zc};
                // The cross product's sign depends on the ring's direction, so it is compared with
                // the way from the centre line to the point and turned outward.
                if (n.dot(outward) < 0) n = n * -1;
                // The closed ends look along the body.
                if (sections[size_t(i)].halfWidth < 0.02) n = Vec{i == 0 ? -1.0 : 1.0, 0, 0};
                add(p, n.unit(), colour(sections[size_t(i)], p));
            }
        }
        for (int i = 0; i + 1 < s; ++i)
            for (int j = 0; j < ring; ++j) {
                // Point j of section i has index base + i * ring + j. The wrap of j + 1 joins the
                // last point of a ring to its first; no caps are added at the two ends.
                const unsigned a = base + unsigned(i * ring + j), b = base + unsigned(i * ring + (j + 1) % ring);
                const unsigned c = base + unsigned((i + 1) * ring + (j + 1) % ring), d = base + unsigned((i + 1) * ring + j);
                triangle(a, b, c);
                triangle(a, c, d);
            }
    }

private:
    HeliMeshes::BodyMesh& mesh_;
    // Held by reference, like the mesh: both must outlive the writer. body() passes its own
    // parameter, whose type is exactly Paint, so no temporary copy is bound here.
    const Paint& paint_;
};

} // namespace

namespace heliBodyParts {

// The body's measures, taken from the shape once and shared by its parts.
struct Frame {
    // A reference to the caller's shape, so a Frame must not outlive it.
    const HeliMeshes::BodyShape& shape;
    double W, bottom, top;
    double zCabin, hCabin;
    double noseLength, noseStart;
    double cabinRear, boomStart;
    double tailEnd, tailZc;
    double boomZc;
    // The horizontal stabiliser: where along the boom, its half span and its height.
    double stabX, span, stabZ;
};

// For the default shape the nose starts to taper at 3.0, the boom runs from -7.89 to -2.8, and the
// cabin's centre height is 1.45. The tail hub must lie far enough back that tailEnd is behind
// boomStart, as their distance is a divisor here and in fuselage().
Frame frameOf(const HeliMeshes::BodyShape& shape)
{
    const double W = shape.cabinHalfWidth, bottom = shape.cabinBottom, top = shape.cabinTop;
    const double zCabin = (top + bottom) / 2, hCabin = (top - bottom) / 2;
    const double noseLength = 1.9, noseStart = shape.noseX - noseLength;
    const double cabinRear = -1.6, boomStart = cabinRear - 1.2;
    const double tailEnd = shape.tailHubX - 0.55, tailZc = shape.tailHubZ - 1.15;
    const double boomZc = 2.1;
    const double stabX = shape.tailHubX + 1.7, span = shape.stabiliserSpan;
    // The same curve as the boom's centre line in fuselage(), so the stabiliser sits on the boom;
    // change both together. Default: t = 2.25 / 5.09 = 0.442, its root 0.665, height 2.4 - 0.3 *
    // 0.665 = 2.20.
    const double stabZ = lerp(tailZc, boomZc, std::sqrt((stabX - tailEnd) / (boomStart - tailEnd)));
    // The values are matched to Frame's fields by position, and nearly all are doubles, so a
    // swapped pair would still compile.
    return {shape, W, bottom, top, zCabin, hCabin, noseLength, noseStart, cabinRear, boomStart, tailEnd, tailZc, boomZc,
            stabX, span, stabZ};
}

// The fuselage from the boom's end to the nose.
void fuselage(MeshWriter& w, const Frame& f)
{
    const HeliMeshes::BodyShape& shape = f.shape;
    const double W = f.W, bottom = f.bottom, top = f.top, zCabin = f.zCabin, hCabin = f.hCabin;
    const double noseLength = f.noseLength, noseStart = f.noseStart, cabinRear = f.cabinRear, boomStart = f.boomStart;
    const double tailEnd = f.tailEnd, tailZc = f.tailZc, boomZc = f.boomZc;
    std::vector<MeshWriter::Section> sections;
    // The default shape gets 160 sections of 48 points, 7680 vertices; a smaller step raises that
    // in proportion.
    for (double x = tailEnd; x <= shape.noseX + 1e-9; x += 0.08) {
        MeshWriter::Section sec{x, zCabin, W, hCabin, 3.0};
        // The pieces meet without a step because each starts with the values its neighbour ends
        // on. The boom ends at height 2.1 with half sizes 0.34 and exponent 2, where the next
        // piece starts; that one ends on the full cabin section preset above, and the nose starts
        // from it.
        if (x < boomStart) {
            const double t = (x - tailEnd) / (boomStart - tailEnd);
            sec = {x, lerp(tailZc, boomZc, std::sqrt(t)), lerp(0.16, 0.34, t), lerp(0.2, 0.34, t), 2.0};
            if (x - tailEnd < 0.12) sec.halfWidth = sec.halfHeight = 0.01;
        } else if (x < cabinRear + 1.0) {
            const double t = smooth((x - boomStart) / (cabinRear + 1.0 - boomStart));
            // The powers below 1 let the top and the width approach the cabin's size sooner than
            // the bottom does.
            const double secTop = lerp(boomZc + 0.34, top, std::pow(t, 0.6)), secBottom = lerp(boomZc - 0.34, bottom, t);
            sec = {x, (secTop + secBottom) / 2, lerp(0.34, W, std::pow(t, 0.8)), (secTop - secBottom) / 2, lerp(2.0, 3.0, t)};
        } else if (x > noseStart) {
            // Halfway along the nose s = 0.5, fall = sqrt(1 - 0.218) = 0.885 and the half width is
            // 0.91 of the cabin's. The limits on s and under the root guard against rounding past
            // the tip.
            const double s = std::min(1.0, (x - noseStart) / noseLength);
            const double fall = std::sqrt(std::max(0.0, 1 - std::pow(s, 2.2)));
            sec = {x, lerp(zCabin, bottom + 0.6, std::pow(s, 1.4)), std::max(0.01, W * std::pow(fall, 0.8)),
                   std::max(0.01, hCabin * std::pow(fall, 0.9)), lerp(3.0, 2.3, s)};
        }
        sections.push_back(sec);
    }
    const auto fuselagePaint = [&](const MeshWriter::Section& sec, const Vec& p) {
        // Position within the section: up runs from -1 at the bottom to 1 at the top, side from 0
        // on the centre line to 1 at the widest point. The first matching test below wins, so
        // glass goes before belly and stripes.
        const double up = (p.z - sec.zc) / std::max(0.01, sec.halfHeight);
        const double side = std::abs(p.y) / std::max(0.01, sec.halfWidth);
        if (p.x > noseStart - 0.2 && p.x < shape.noseX - 0.45 && up > 0.2 && side < 0.97) return BodyPaint::glass;
        if (p.x > cabinRear + 1.2 && p.x < noseStart - 0.25 && side > 0.75 && up > -0.1 && up < 0.62) {
            // Cabin windows with narrow frames between them.
            const double along = std::fmod(noseStart - 0.25 - p.x, 1.05);
            // The pattern repeats every 1.05 backwards from the front window edge, 0.18 frame and
            // then 0.87 glass. With noseStart at 3.0, x = 2.70 gives 0.05, a frame, and x = 2.0
            // gives 0.75, glass. Sections are 0.08 apart, so a much narrower frame could fall
            // between two of them.
            if (along > 0.18) return BodyPaint::glass;
        }
        if (up < -0.82 && p.x > boomStart) return BodyPaint::belly;
        if (up > -0.6 && up < -0.38 && side > 0.55 && p.x > boomStart + 0.4) return BodyPaint::stripe;
        if (p.x < tailEnd + 1.4 && p.x > tailEnd + 0.8) return BodyPaint::stripe;
        return BodyPaint::body;
    };
    w.loft(sections, 48, fuselagePaint);
}

// The engine cowling on the roof, with its exhausts at the back; the mast and hub of the main
// rotor (the blades are the page's).
void cowlingAndHub(MeshWriter& w, const Frame& f)
{
    const double top = f.top;
    std::vector<MeshWriter::Section> cowl;
    const double cowlFrom = -2.7, cowlTo = 1.1;
    for (double x = cowlFrom; x <= cowlTo + 1e-9; x += 0.1) {
        // Rounding can carry the last x just past cowlTo, where the sine turns negative and the
        // power is not a number. std::max then returns its first argument, so 0.01 has to stay
        // first in the calls below.
        const double g = std::pow(std::sin(std::numbers::pi * (x - cowlFrom) / (cowlTo - cowlFrom)), 0.45);
        const double h = std::max(0.01, 0.42 * g);
        // The lower edge lies 0.08 + 0.45 * h below the cabin top, which sinks the cowling into
        // the roof and leaves no gap.
        cowl.push_back({x, top - 0.08 + h * 0.55, std::max(0.01, 0.74 * g), h, 2.6});
    }
    w.loft(cowl, 32, [&](const MeshWriter::Section&, const Vec& p) {
        return p.x < cowlFrom + 0.7 && std::abs(p.y) > 0.35 ? BodyPaint::dark : BodyPaint::body;
    });

    const Vec hub{0, 0, f.shape.mainHubZ};
    // The mast starts inside the cowling and ends 0.04 inside the hub, so neither joint shows a
    // gap.
    w.cylinder({0, 0, top + 0.3}, hub - Vec{0, 0, 0.1}, 0.17, 12, BodyPaint::dark);
    w.cylinder(hub - Vec{0, 0, 0.14}, hub + Vec{0, 0, 0.12}, 0.34, 14, BodyPaint::gear);
}

// Fin, swept back, the small fin under the boom, and the horizontal stabiliser with its end
// plates.
void tail(MeshWriter& w, const Frame& f)
{
    const HeliMeshes::BodyShape& shape = f.shape;
    const double tailEnd = f.tailEnd, tailZc = f.tailZc;
    const double finBase = tailZc + 0.05;
    w.plate({{tailEnd - 0.05, 0, finBase}, {tailEnd + 1.35, 0, finBase}, {shape.tailHubX + 0.5, 0, shape.tailHubZ + 0.35},
             {shape.tailHubX - 0.4, 0, shape.tailHubZ + 0.45}},
            {0, 1, 0}, 0.12, BodyPaint::body);
    // Slightly thicker than the fin (0.13 against 0.12), so its sides stand clear of the fin's
    // instead of lying in the same plane.
    w.box({shape.tailHubX + 0.02, 0, shape.tailHubZ + 0.38}, {0.8, 0.13, 0.12}, BodyPaint::red);
    w.plate({{tailEnd + 0.2, 0, tailZc - 0.1}, {tailEnd + 0.9, 0, tailZc - 0.1}, {tailEnd + 0.35, 0, tailZc - 0.65}}, {0, 1, 0}, 0.08,
            BodyPaint::body);

    const double stabX = f.stabX, span = f.span, stabZ = f.stabZ;
    w.plate({{stabX - 0.45, -span, stabZ}, {stabX + 0.35, -span, stabZ}, {stabX + 0.55, span, stabZ}, {stabX - 0.45, span, stabZ}}, {0, 0, 1},
            0.07, BodyPaint::body);
    for (const double y : {-span, span})
        w.plate({{stabX - 0.5, y, stabZ - 0.25}, {stabX + 0.3, y, stabZ - 0.2}, {stabX + 0.3, y, stabZ + 0.3}, {stabX - 0.4, y, stabZ + 0.35}},
                {0, 1, 0}, 0.05, BodyPaint::stripe);
}

// Landing gear: the nose wheel, and the main wheels under the cabin or in side pods.
void gear(MeshWriter& w, const Frame& f)
{
    const HeliMeshes::BodyShape& shape = f.shape;
    const double W = f.W, bottom = f.bottom, noseStart = f.noseStart;
    // Also the height of the wheel centres, which puts the bottom of the main wheels at z = 0.
    const double wheelR = 0.28;
    w.cylinder({noseStart + 0.3, -0.1, wheelR}, {noseStart + 0.3, 0.1, wheelR}, wheelR * 0.85, 14, BodyPaint::gear);
    // The strut reaches from the wheel's centre to 0.1 above the cabin bottom: by default from
    // 0.28 to 0.65, with the bottom at 0.55.
    w.box({noseStart + 0.3, 0, (wheelR + bottom) / 2 + 0.05}, {0.1, 0.08, bottom - wheelR + 0.1}, BodyPaint::dark);
    const double mainX = -0.9, mainY = shape.sponsons ? W + 0.28 : W - 0.15;
    if (shape.sponsons) {
        for (const double side : {-1.0, 1.0}) {
            std::vector<MeshWriter::Section> pod;
            for (double x = -1.9; x <= 0.9 + 1e-9; x += 0.1) {
                const double g = std::pow(std::sin(std::numbers::pi * (x + 1.9) / 2.8), 0.5);
                // The pod's centre is 0.12 outside the cabin wall and its half width up to 0.32,
                // so its inner side runs into the cabin. As with the cowling, 0.01 stays first in
                // std::max for the sine at the pod's end.
                pod.push_back({x, bottom + 0.28, std::max(0.01, 0.32 * g), std::max(0.01, 0.3 * g), 2.4, side * (W + 0.12)});
            }
            w.loft(pod, 24, [](const MeshWriter::Section&, const Vec&) { return BodyPaint::body; });
        }
    }
    for (const double side : {-1.0, 1.0}) {
        w.cylinder({mainX, side * (mainY - 0.1), wheelR}, {mainX, side * (mainY + 0.1), wheelR}, wheelR, 14, BodyPaint::gear);
        // Set 0.18 inward from the wheel's centre, so the strut's outer side at 0.13 clears the
        // wheel's inner face at 0.1.
        w.box({mainX, side * (mainY - 0.18), (wheelR + bottom) / 2 + 0.05}, {0.12, 0.1, bottom - wheelR + 0.15}, BodyPaint::dark);
    }
}

} // namespace heliBodyParts

namespace HeliMeshes {

BodyMesh body(const BodyShape& shape, const std::function<std::array<int, 3>(BodyPaint)>& paint)
{
    BodyMesh mesh;
    MeshWriter w(mesh, paint);
    const heliBodyParts::Frame f = heliBodyParts::frameOf(shape);
    heliBodyParts::fuselage(w, f);
    heliBodyParts::cowlingAndHub(w, f);
    heliBodyParts::tail(w, f);
    heliBodyParts::gear(w, f);
    // Position lights: red on the left (positive y), green on the right.
    w.box({f.stabX + 0.2, f.span + 0.06, f.stabZ}, {0.12, 0.06, 0.08}, BodyPaint::red);
    // The lights start 0.03 beyond the span, just outside the end plates, whose outer faces lie at
    // 0.025.
    w.box({f.stabX + 0.2, -f.span - 0.06, f.stabZ}, {0.12, 0.06, 0.08}, BodyPaint::green);
    return mesh;
}

} // namespace HeliMeshes
