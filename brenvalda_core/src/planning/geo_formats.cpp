/*
 * Converts WGS84 positions to and from text in degree and grid notations. Output runs from format
 * through utm, mgrs or gaussBoaga to a forward Transverse Mercator projection; parse tries one
 * notation after another and projects grid readings back with the inverse. Gauss-Boaga adds a
 * datum shift through earth-centred coordinates, on the way out before projecting and on the way
 * in after unprojecting. The order of attempts in parse matters, because the first pattern that
 * fits decides how ambiguous digits are read. The tables at the top are shared by both directions,
 * so changing one changes what is written and what is read.
 */
#include "planning/geo_formats.h"

#include <QRegularExpression>

#include <algorithm>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// Transverse Mercator on one ellipsoid, by the series of Snyder (USGS PP 1395).
class Tm {
public:
    constexpr Tm(double a, double f, double k0) : a_(a), f_(f), k0_(k0) {}

    double a() const { return a_; }
    double f() const { return f_; }
    // First eccentricity squared, derived from the flattening; ep2 below is the second
    // eccentricity squared.
    double e2() const { return f_ * (2 - f_); }
    double ep2() const { return e2() / (1 - e2()); }

    // Meridian arc from the equator to latitude phi (radians).
    double m(double phi) const
    {
        const double e2v = e2(), e4 = e2v * e2v, e6 = e4 * e2v;
        // The series stops at e6; inverse divides by the same leading factor, so the two must be
        // changed together.
        return a_ * ((1 - e2v / 4 - 3 * e4 / 64 - 5 * e6 / 256) * phi
                     - (3 * e2v / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * phi)
                     + (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * phi)
                     - (35 * e6 / 3072) * std::sin(6 * phi));
    }

    // (x, y) in metres before false easting and northing.
    std::pair<double, double> forward(double latDeg, double lonDeg, double lon0Deg) const
    {
        const double phi = latDeg * kDeg;
        const double e2v = e2(), ep2v = ep2();
        const double sinPhi = std::sin(phi), cosPhi = std::cos(phi), tanPhi = std::tan(phi);
        const double n = a_ / std::sqrt(1 - e2v * sinPhi * sinPhi);
        const double t = tanPhi * tanPhi;
        const double c = ep2v * cosPhi * cosPhi;
        // Longitude offset from the central meridian in radians, shrunk by the cosine of the
        // latitude. The powers of it below converge quickly while it is small, so accuracy falls
        // with distance from that meridian.
        const double aa = (lonDeg - lon0Deg) * kDeg * cosPhi;
        const double a2 = aa * aa, a3 = a2 * aa, a4 = a3 * aa, a5 = a4 * aa, a6 = a5 * aa;
        const double x = k0_ * n * (aa + (1 - t + c) * a3 / 6
                                    + (5 - 18 * t + t * t + 72 * c - 58 * ep2v) * a5 / 120);
        // m(phi) is the northing on the central meridian; the rest is the extra northing of a
        // point east or west of it, with even powers since both sides are alike.
        const double y = k0_ * (m(phi) + n * tanPhi * (a2 / 2 + (5 - t + 9 * c + 4 * c * c) * a4 / 24
                                                      + (61 - 58 * t + t * t + 600 * c - 330 * ep2v) * a6 / 720));
        return {x, y};
    }

    // (latitude, longitude) in degrees from x, y with false easting and northing removed.
    std::pair<double, double> inverse(double x, double y, double lon0Deg) const
    {
        const double e2v = e2(), e4 = e2v * e2v, e6 = e4 * e2v, ep2v = ep2();
        // Undoes the scale and the leading term of m, giving an angle proportional to the distance
        // along the meridian.
        const double mu = (y / k0_) / (a_ * (1 - e2v / 4 - 3 * e4 / 64 - 5 * e6 / 256));
        const double r = std::sqrt(1 - e2v);
        const double e1 = (1 - r) / (1 + r);
        const double e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1;
        // Footpoint latitude: the one on the central meridian that has this northing. The sine
        // terms turn the even-distance angle back into a geographic latitude.
        const double phi1 = mu + (3 * e1 / 2 - 27 * e1_3 / 32) * std::sin(2 * mu)
                            + (21 * e1_2 / 16 - 55 * e1_4 / 32) * std::sin(4 * mu)
                            + (151 * e1_3 / 96) * std::sin(6 * mu)
                            + (1097 * e1_4 / 512) * std::sin(8 * mu);
        const double sin1 = std::sin(phi1), cos1 = std::cos(phi1), tan1 = std::tan(phi1);
        const double c1 = ep2v * cos1 * cos1;
        const double t1 = tan1 * tan1;
        const double w = 1 - e2v * sin1 * sin1;
        // n1 and r1 are the radii of curvature across and along the meridian at the footpoint.
        const double n1 = a_ / std::sqrt(w);
        const double r1 = a_ * (1 - e2v) / std::pow(w, 1.5);
        // The easting as an angle, with the scale removed; it drives the corrections below as aa
        // does in forward.
        const double d = x / (n1 * k0_);
        const double d2 = d * d, d3 = d2 * d, d4 = d3 * d, d5 = d4 * d, d6 = d5 * d;
        // Moves from the footpoint to the real latitude; for x = 0 the correction is zero and phi1
        // is the answer.
        const double phi = phi1 - (n1 * tan1 / r1)
                                      * (d2 / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * ep2v) * d4 / 24
                                         + (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * ep2v - 3 * c1 * c1) * d6 / 720);
        const double lam = (d - (1 + 2 * t1 + c1) * d3 / 6
                            + (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * ep2v + 24 * t1 * t1) * d5 / 120)
                           / cos1;
        return {phi / kDeg, lon0Deg + lam / kDeg};
    }

private:
    double a_;
    double f_;
    double k0_;
};

// Semi-major axis in metres, flattening and scale on the central meridian. Both grids use the same
// scale but different ellipsoids, so coordinates of one must not go through the other's
// projection.
constexpr Tm kWgs84(6378137.0, 0.0033528106647474805, 0.9996);
constexpr Tm kHayford(6378388.0, 0.003367003367003367, 0.9996);

struct Ecef {
    double x, y, z;
};

// Places the point on the ellipsoid's surface, at height zero, as GeoPoint input here brings no
// height.
Ecef toEcef(double latDeg, double lonDeg, double a, double f)
{
    const double e2 = f * (2 - f);
    const double phi = latDeg * kDeg, lam = lonDeg * kDeg;
    const double n = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
    return {n * std::cos(phi) * std::cos(lam), n * std::cos(phi) * std::sin(lam), n * (1 - e2) * std::sin(phi)};
}

std::pair<double, double> fromEcef(const Ecef& p, double a, double f)
{
    const double e2 = f * (2 - f);
    const double r = std::sqrt(p.x * p.x + p.y * p.y);
    // The start value is exact for height zero. The shift leaves points slightly off the new
    // ellipsoid, so the loop refines height and latitude in turn, a fixed six times.
    double phi = std::atan2(p.z, (1 - e2) * r);
    for (int i = 0; i < 6; ++i) {
        const double n = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
        const double h = r / std::cos(phi) - n;
        phi = std::atan2(p.z, (1 - e2 * n / (n + h)) * r);
    }
    return {phi / kDeg, std::atan2(p.y, p.x) / kDeg};
}

// Seven-parameter shift between WGS84 and Roma 40 (rotations in radians).
struct Shift {
    double rx, ry, rz, s;
};
// Translation in metres, added before rotating to Roma 40 and subtracted after rotating back to
// WGS84. Swapping that order would break the round trip.
constexpr double kTx = 104.1, kTy = 49.1, kTz = 9.9;
constexpr Shift kToRoma40{-4.707540843573594e-6, 1.4142015077965163e-5, -3.461569683122087e-6, 1.00001168};
// The reverse of kToRoma40 to first order: rotations negated, scale 2 - 1.00001168 = 0.99998832.
// Change both together.
constexpr Shift kToWgs84{4.707540843573594e-6, -1.4142015077965163e-5, 3.461569683122087e-6, 0.99998832};

Ecef rotate(const Ecef& p, const Shift& t)
{
    // Small-angle form of the rotation, with each sine replaced by its angle and each cosine by 1;
    // this holds because the angles are near 1e-5 radians.
    return {t.s * (p.x - t.rz * p.y + t.ry * p.z), t.s * (t.rz * p.x + p.y - t.rx * p.z),
            t.s * (-t.ry * p.x + t.rx * p.y + p.z)};
}

struct GbZone {
    const char* name;
    double centralMeridian;
    double falseEasting;
};
// The false eastings keep the zones apart: values around 1,500,000 belong to Ovest and around
// 2,520,000 to Est, so an easting alone tells its zone.
constexpr GbZone kOvest{"Ovest", 9, 1500000};
constexpr GbZone kEst{"Est", 15, 2520000};

const QString kBands = QStringLiteral("CDEFGHJKLMNPQRSTUVWX");
// The 20 row letters repeat every 2,000 km of northing, and the three column sets below repeat
// every three zones.
const QString kRowLetters = QStringLiteral("ABCDEFGHJKLMNPQRSTUV");
const QString kColumnSets[3] = {QStringLiteral("ABCDEFGH"), QStringLiteral("JKLMNPQR"), QStringLiteral("STUVWXYZ")};

QChar band(double lat)
{
    // The last band is taller than the others, from 72 up to 84, so 80 and above must not run past
    // the table.
    if (lat >= 72) return QLatin1Char('X');
    const double idx = std::floor((lat + 80) / 8);
    return kBands.at(static_cast<int>(std::clamp(idx, 0.0, 19.0)));
}

// Zone 32 gives 9 degrees east, zone 1 gives 177 west.
int centralMeridian(int zone) { return zone * 6 - 183; }

// Non-negative remainder.
long long modPositive(long long a, long long m) { return ((a % m) + m) % m; }

QChar hemisphere(double value, bool latitude)
{
    // Zero counts as north or east.
    if (value < 0) return QLatin1Char(latitude ? 'S' : 'W');
    return QLatin1Char(latitude ? 'N' : 'E');
}

// Whole degrees of a finite value; a non-finite one has no sensible text and reads as 0.
double magnitude(double value) { return std::isfinite(value) ? std::fabs(value) : 0.0; }

QString dmsOne(double value, bool latitude)
{
    const double a = magnitude(value);
    long long deg = static_cast<long long>(std::floor(a));
    const double minutes = (a - static_cast<double>(deg)) * 60;
    long long min = static_cast<long long>(std::floor(minutes));
    // Rounding to tenths can reach 60, which has to carry. 45.99999 has 59 minutes and 59.964
    // seconds, rounds to 60.0 and becomes 46°00'00.0" instead of 45°59'60.0".
    double sec = std::round((minutes - static_cast<double>(min)) * 60 * 10) / 10;
    if (sec >= 60.0) {
        sec = 0;
        if (++min >= 60) {
            min = 0;
            ++deg;
        }
    }
    return QString::number(deg) + QChar(0x00B0) + QStringLiteral("%1").arg(min, 2, 10, QLatin1Char('0'))
           + QLatin1Char('\'') + QString::asprintf("%04.1f", sec) + QLatin1Char('"') + hemisphere(value, latitude);
}

QString ddmOne(double value, bool latitude)
{
    const double a = magnitude(value);
    long long deg = static_cast<long long>(std::floor(a));
    // Same carry as in dmsOne: 9.999995 rounds to 60.000 minutes and is written as 10 degrees 0
    // minutes.
    double minutes = std::round((a - static_cast<double>(deg)) * 60 * 1000) / 1000;
    if (minutes >= 60.0) {
        minutes = 0;
        ++deg;
    }
    // Degrees take two digits for latitude and three for longitude, so 9.5 east reads
    // E009°30.000'.
    return hemisphere(value, latitude) + QStringLiteral("%1").arg(deg, latitude ? 2 : 3, 10, QLatin1Char('0'))
           + QChar(0x00B0) + QString::asprintf("%06.3f", minutes) + QLatin1Char('\'');
}

bool inRange(const GeoPoint& p)
{
    return !std::isnan(p.lat) && !std::isnan(p.lon) && p.lat >= -90 && p.lat <= 90 && p.lon >= -180 && p.lon <= 180;
}

std::optional<GeoPoint> checked(const GeoPoint& p)
{
    if (!inRange(p)) return std::nullopt;
    return p;
}

// A grid text of a point on the antimeridian, in whole metres, reads back up to a metre past
// it; such a point is on it, farther out is no point.
std::optional<GeoPoint> checkedGrid(GeoPoint p)
{
    if (std::abs(p.lon) > 180 && std::abs(p.lat) < 90) {
        // Length of a degree of longitude here, which shrinks toward the poles. On the equator
        // 0.00001 degrees past 180 is 1.1 m and is pulled back; 0.00002 is 2.2 m and is then
        // refused by checked.
        const double metrePerDegree = 111320.0 * std::cos(p.lat * M_PI / 180);
        if ((std::abs(p.lon) - 180) * metrePerDegree <= 1.5) p.lon = std::copysign(180.0, p.lon);
    }
    return checked(p);
}

// Degrees, minutes and optional seconds of one coordinate, with its hemisphere letters.
constexpr const char* kCoordinate =
    "([NSEW])? *(\\d{1,3}) *(?:°|D|:| ) *(\\d{1,2}(?:\\.\\d+)?)"
    "(?: *(?:'|′|M|:| ) *(\\d{1,2}(?:\\.\\d+)?) *(?:\"|″|''|S(?![A-Z]))?)?"
    " *(?:'|′)? *([NSEW])?";

std::optional<GeoPoint> parseDegrees(const QString& text)
{
    // The coordinate pattern appears twice, each with five groups: letter, degrees, minutes,
    // seconds, letter. Groups 1 to 5 are the first coordinate and 6 to 10 the second; a new group
    // would shift the numbers used below.
    static const QString pattern = QStringLiteral("^") + QString::fromUtf8(kCoordinate) + QStringLiteral(" *")
                                   + QString::fromUtf8(kCoordinate) + QStringLiteral("$");
    static const QRegularExpression coords(pattern);
    const auto m = coords.match(text);
    if (!m.hasMatch()) return std::nullopt;

    QString lead1 = m.captured(1), trail1 = m.captured(5), lead2 = m.captured(6), trail2 = m.captured(10);
    // With a leading letter on the first, a single letter between the two belongs to the second.
    if (!lead1.isEmpty() && !trail1.isEmpty() && lead2.isEmpty()) {
        lead2 = trail1;
        trail1.clear();
    }
    // Without letters both values are positive and the first is the latitude.
    const QString hemi1 = lead1.isEmpty() ? trail1 : lead1;
    const QString hemi2 = lead2.isEmpty() ? trail2 : lead2;

    auto value = [&](int first, const QString& hemi) -> std::optional<double> {
        const double deg = m.captured(first).toDouble();
        const double min = m.captured(first + 1).toDouble();
        const double sec = m.captured(first + 2).isEmpty() ? 0 : m.captured(first + 2).toDouble();
        // Minutes or seconds of 60 and above make the whole text unreadable rather than carrying
        // over.
        if (min >= 60 || sec >= 60) return std::nullopt;
        const double v = deg + min / 60 + sec / 3600;
        return (hemi == QLatin1String("S") || hemi == QLatin1String("W")) ? -v : v;
    };
    const auto v1 = value(2, hemi1);
    const auto v2 = value(7, hemi2);
    if (!v1 || !v2) return std::nullopt;
    // The first coordinate's letter alone sets the order, so "9 11 E 45 27 N" is read as longitude
    // first.
    const bool lonFirst = hemi1 == QLatin1String("E") || hemi1 == QLatin1String("W");
    return checked(lonFirst ? GeoPoint{*v2, *v1} : GeoPoint{*v1, *v2});
}

} // namespace

const QList<GeoFormat>& allGeoFormats()
{
    // Display order for every caller of all. A new notation must be added here and to the switches
    // in label and format, which otherwise give empty text.
    static const QList<GeoFormat> formats{GeoFormat::decimal, GeoFormat::dms,  GeoFormat::ddm,
                                          GeoFormat::utm,     GeoFormat::mgrs, GeoFormat::gaussBoaga};
    return formats;
}

QString label(GeoFormat format)
{
    switch (format) {
    case GeoFormat::decimal: return QStringLiteral("WGS84 decimal degrees");
    case GeoFormat::dms: return QStringLiteral("Degrees, minutes, seconds");
    case GeoFormat::ddm: return QStringLiteral("Degrees, decimal minutes (aviation)");
    case GeoFormat::utm: return QStringLiteral("UTM (WGS84)");
    case GeoFormat::mgrs: return QStringLiteral("MGRS");
    case GeoFormat::gaussBoaga: return QStringLiteral("Gauss-Boaga (Roma40, Monte Mario)");
    }
    return {};
}

QString UtmPosition::text() const
{
    // Northings are read with six to eight digits, so those below 100 km just north of the
    // equator are written with leading zeros.
    return QString::number(zone) + band + QLatin1Char(' ') + QString::number(std::llround(easting))
           + QLatin1Char(' ') + QStringLiteral("%1").arg(std::llround(northing), 6, 10, QLatin1Char('0'));
}

namespace GeoFormats {

std::optional<UtmPosition> utm(const GeoPoint& point)
{
    const double lat = point.lat, lon = point.lon;
    // Written as a negated range so that a NaN latitude is refused too.
    if (!(lat >= -80 && lat <= 84) || !std::isfinite(lon)) return std::nullopt;
    // Six-degree zones from 180 west: 9.19 gives floor(31.53) + 1 = 32. Longitude 180 itself would
    // give 61 and is clamped to 60.
    int zone = static_cast<int>(std::clamp(std::floor((lon + 180) / 6) + 1, 1.0, 60.0));
    // The standard exceptions: zone 32 is widened over south-western Norway, and around Svalbard
    // zones 32, 34 and 36 give way to their odd neighbours.
    if (lat >= 56 && lat < 64 && lon >= 3 && lon < 12) zone = 32;
    if (lat >= 72 && lat < 84) {
        if (lon >= 0 && lon < 9) zone = 31;
        else if (lon >= 9 && lon < 21) zone = 33;
        else if (lon >= 21 && lon < 33) zone = 35;
        else if (lon >= 33 && lon < 42) zone = 37;
    }
    const auto [x, y] = kWgs84.forward(lat, lon, centralMeridian(zone));
    // The false easting keeps x positive across the zone; south of the equator y is negative and
    // 10,000,000 makes it positive.
    return UtmPosition{zone, band(lat), x + 500000, lat < 0 ? y + 10000000 : y};
}

std::optional<QString> mgrs(const GeoPoint& point)
{
    const auto u = utm(point);
    if (!u) return std::nullopt;
    // Cut down, not rounded, since a grid reference names the square that holds the point;
    // rounding could push it into the next one.
    const long long e = static_cast<long long>(std::floor(u->easting));
    const long long n = static_cast<long long>(std::floor(u->northing));
    const QString& columns = kColumnSets[(u->zone - 1) % 3];
    // Inside a valid zone the 100 km column is 1 to 8; the clamp only guards the table.
    const long long column = std::clamp(e / 100000 - 1, 0LL, 7LL);
    // Even zones start five letters further on. For 32T with easting 514852 and northing 5034537,
    // the column is 5 - 1 = 4 in the second set, N, and the row is (50 + 5) % 20 = 15, R, giving
    // "32T NR 14852 34537".
    const long long row = modPositive(n / 100000 + (u->zone % 2 == 0 ? 5 : 0), 20);
    return QString::number(u->zone) + u->band + QLatin1Char(' ') + columns.at(static_cast<int>(column))
           + kRowLetters.at(static_cast<int>(row)) + QLatin1Char(' ')
           + QStringLiteral("%1").arg(modPositive(e, 100000), 5, 10, QLatin1Char('0')) + QLatin1Char(' ')
           + QStringLiteral("%1").arg(modPositive(n, 100000), 5, 10, QLatin1Char('0'));
}

GaussBoagaPosition gaussBoaga(const GeoPoint& point)
{
    const Ecef w = toEcef(point.lat, point.lon, kWgs84.a(), kWgs84.f());
    // Shift to the Roma 40 datum first, then project on its own ellipsoid.
    const Ecef r = rotate({w.x + kTx, w.y + kTy, w.z + kTz}, kToRoma40);
    const auto [lat, lon] = fromEcef(r, kHayford.a(), kHayford.f());
    // The zone is chosen from the shifted longitude, not the WGS84 one.
    const GbZone& zone = lon < 12 ? kOvest : kEst;
    const auto [x, y] = kHayford.forward(lat, lon, zone.centralMeridian);
    return {x + zone.falseEasting, y, QString::fromLatin1(zone.name)};
}

GeoPoint fromUtm(int zone, bool north, double easting, double northing)
{
    const auto [lat, lon] =
        kWgs84.inverse(easting - 500000, north ? northing : northing - 10000000, centralMeridian(zone));
    return {lat, lon};
}

GeoPoint fromGaussBoaga(double easting, double northing)
{
    // 2,000,000 lies between the two zones' eastings, so no zone name is needed.
    const GbZone& zone = easting < 2000000 ? kOvest : kEst;
    const auto [lat, lon] = kHayford.inverse(easting - zone.falseEasting, northing, zone.centralMeridian);
    // Exact reverse of gaussBoaga: unproject, rotate back, then take off the translation.
    const Ecef r = rotate(toEcef(lat, lon, kHayford.a(), kHayford.f()), kToWgs84);
    const auto [wl, wn] = fromEcef({r.x - kTx, r.y - kTy, r.z - kTz}, kWgs84.a(), kWgs84.f());
    return {wl, wn};
}

std::optional<GeoPoint> fromMgrs(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2}) *([C-HJ-NP-X]) *([A-HJ-NP-Z])([A-HJ-NP-V]) *(\\d+) *(\\d*)$"));
    const auto m = pattern.match(text.trimmed().toUpper());
    if (!m.hasMatch()) return std::nullopt;
    const int zone = m.captured(1).toInt();
    if (zone < 1 || zone > 60) return std::nullopt;
    // The digits may come as one run or two groups; joined, they are split in half again, so their
    // total must be even and at most ten.
    const QString digits = m.captured(5) + m.captured(6);
    if (digits.size() % 2 != 0 || digits.size() > 10) return std::nullopt;
    const int k = static_cast<int>(digits.size() / 2);
    // Fewer digits mean a coarser square: "1434" gives 14 and 34 times 1000 m. The result is the
    // square's south-west corner, not its centre.
    const double scale = std::pow(10.0, 5 - k);
    const double eIn = digits.left(k).toDouble() * scale;
    const double nIn = digits.mid(k).toDouble() * scale;

    const int column = static_cast<int>(kColumnSets[(zone - 1) % 3].indexOf(m.captured(3)));
    // The letter is valid in some zone but not in this one's column set.
    if (column < 0) return std::nullopt;
    const double easting = (column + 1) * 100000.0 + eIn;

    // Takes back the even-zone offset; a negative index wraps around in the next step, as in row A
    // of an even zone, which becomes 15.
    const long long rowIdx = kRowLetters.indexOf(m.captured(4)) - (zone % 2 == 0 ? 5 : 0);
    double northing = static_cast<double>(modPositive(rowIdx, 20)) * 100000.0 + nIn;

    const QChar bandLetter = m.captured(2).at(0);
    const bool north = bandLetter >= QLatin1Char('N');
    const double floorLat = static_cast<double>(kBands.indexOf(bandLetter)) * 8 - 80;
    // Row letters give the northing only modulo 2,000 km, so the band settles it: whole cycles are
    // added until it is no more than 100 km below the band's southern edge on the central
    // meridian. For 32T NR, 1,034,537 grows to 5,034,537, as 40 degrees lies near 4,430,000.
    const double y0 = kWgs84.forward(floorLat, centralMeridian(zone), centralMeridian(zone)).second
                      + (north ? 0 : 10000000);
    while (northing < y0 - 100000) northing += 2000000;
    return fromUtm(zone, north, easting, northing);
}

std::optional<GeoPoint> parse(const QString& typed)
{
    // Common form for the grid and degree patterns: upper case, commas as spaces, single spaces.
    const QString norm = typed.trimmed().toUpper().replace(QLatin1Char(','), QLatin1Char(' ')).simplified();
    if (norm.isEmpty()) return std::nullopt;

    // Decimal pair, read from the text as typed.
    {
        static const QRegularExpression separators(QStringLiteral("[;,]\\s*|\\s+"));
        static const QRegularExpression pair(
            QStringLiteral("^(-?\\d{1,2}(?:\\.\\d+)?) +(-?\\d{1,3}(?:\\.\\d+)?)$"));
        const QString spaced = typed.trimmed().replace(separators, QStringLiteral(" "));
        const auto m = pair.match(spaced);
        // A text that fits as a decimal pair is settled here: "95 10" gives no point instead of
        // being tried as another notation.
        if (m.hasMatch()) return checked({m.captured(1).toDouble(), m.captured(2).toDouble()});
    }

    // Spaces are removed so digits typed in several groups still join. UTM text fails here,
    // lacking the two square letters, and goes on to the next pattern.
    if (const auto p = fromMgrs(QString(norm).remove(QLatin1Char(' ')))) return checkedGrid(*p);

    {
        static const QRegularExpression utmText(QStringLiteral(
            "^(\\d{1,2}) *([C-HJ-NP-X]) +(\\d{5,7}(?:\\.\\d+)?) *(?:E *)? +(\\d{6,8}(?:\\.\\d+)?) *N?$"));
        const auto m = utmText.match(norm);
        if (m.hasMatch()) {
            // The letter is a latitude band, not a hemisphere: N and later are north of the
            // equator, so "32S" is northern too.
            const bool north = m.captured(2).at(0) >= QLatin1Char('N');
            return checkedGrid(fromUtm(m.captured(1).toInt(), north, m.captured(3).toDouble(), m.captured(4).toDouble()));
        }
    }

    {
        static const QRegularExpression gb(QStringLiteral(
            "^(?:FUSO +\\S+ +)?(?:E *)?(\\d{7}(?:\\.\\d+)?) +(?:N *)?(\\d{7}(?:\\.\\d+)?)$"));
        const auto m = gb.match(norm);
        if (m.hasMatch()) {
            const double e = m.captured(1).toDouble();
            // The word after FUSO is accepted but not used, since the easting decides the zone.
            // Eastings outside this range fall through to the degree reader.
            if (e > 1000000 && e < 3000000) return checked(fromGaussBoaga(e, m.captured(2).toDouble()));
        }
    }

    return parseDegrees(norm);
}

QString format(const GeoPoint& point, GeoFormat format)
{
    switch (format) {
    case GeoFormat::decimal:
        return QString::number(point.lat, 'f', 6) + QStringLiteral(", ") + QString::number(point.lon, 'f', 6);
    case GeoFormat::dms: return dmsOne(point.lat, true) + QLatin1Char(' ') + dmsOne(point.lon, false);
    case GeoFormat::ddm: return ddmOne(point.lat, true) + QLatin1Char(' ') + ddmOne(point.lon, false);
    case GeoFormat::utm: {
        const auto u = utm(point);
        return u ? u->text() : QStringLiteral("Outside UTM (polar)");
    }
    case GeoFormat::mgrs: return mgrs(point).value_or(QStringLiteral("Outside MGRS (polar)"));
    case GeoFormat::gaussBoaga: {
        // Rough box around Italy; the negated form also catches NaN.
        if (!(point.lat >= 35 && point.lat <= 48 && point.lon >= 5 && point.lon <= 20))
            return QStringLiteral("Only for Italy");
        const auto gb = gaussBoaga(point);
        return QStringLiteral("Fuso ") + gb.zone + QStringLiteral(" E ") + QString::number(std::llround(gb.easting))
               + QStringLiteral(" N ") + QString::number(std::llround(gb.northing));
    }
    }
    return {};
}

QList<std::pair<GeoFormat, QString>> all(const GeoPoint& point)
{
    QList<std::pair<GeoFormat, QString>> out;
    // Every notation gets a row, as format returns a message for points a grid does not cover.
    for (GeoFormat f : allGeoFormats()) out.append({f, format(point, f)});
    return out;
}

} // namespace GeoFormats
