/*
 * Holds the editing state of a mission drawing and turns taps into marks, with a geodesic helper
 * beside it. Taps and pointer moves come in, tool_ decides what a tap means, and changed() tells
 * viewers to read the state again. Areas and arrows take two taps: the first sets the anchor, the
 * second stores the mark. marks_ and handles_ run in parallel, so both must be altered together.
 */
#include "ui/mission/mission_map_controller.h"

#include "model/geodesy.h"
#include "model/ids.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Due east along the equator the corrections vanish: cosSqAlpha, B and C are 0 and A is 1. The
// longitude then grows by metres / a radians, so 111319.49 m gives about one degree.
GeoPoint MissionGeodesy::destination(const GeoPoint& from, double metres, double bearingDeg)
{
    constexpr double a = 6378137.0, f = 1 / 298.257223563, b = a * (1 - f);
    constexpr double rad = std::numbers::pi / 180;
    const double alpha1 = bearingDeg * rad;
    const double sinAlpha1 = std::sin(alpha1), cosAlpha1 = std::cos(alpha1);
    const double tanU1 = (1 - f) * std::tan(from.lat * rad);
    const double cosU1 = 1 / std::sqrt(1 + tanU1 * tanU1), sinU1 = tanU1 * cosU1;
    const double sigma1 = std::atan2(tanU1, cosAlpha1);
    const double sinAlpha = cosU1 * sinAlpha1;
    const double cosSqAlpha = 1 - sinAlpha * sinAlpha;
    const double uSq = cosSqAlpha * (a * a - b * b) / (b * b);
    const double A = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
    const double B = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
    double sigma = metres / (b * A), cos2SigmaM = 0, sinSigma = 0, cosSigma = 0;
    for (int i = 0; i < 200; ++i) {
        cos2SigmaM = std::cos(2 * sigma1 + sigma);
        sinSigma = std::sin(sigma);
        cosSigma = std::cos(sigma);
        const double deltaSigma =
            B * sinSigma
            * (cos2SigmaM + B / 4 * (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)
                                     - B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * cos2SigmaM * cos2SigmaM)));
        const double previous = sigma;
        sigma = metres / (b * A) + deltaSigma;
        // 1e-12 radians is about 6 micrometres on the ground; the cap of 200 rounds guarantees an
        // end.
        if (std::abs(sigma - previous) < 1e-12) break;
    }
    // sigma changed after these three were last computed, so they are taken again from its final
    // value.
    cos2SigmaM = std::cos(2 * sigma1 + sigma);
    sinSigma = std::sin(sigma);
    cosSigma = std::cos(sigma);
    const double x = sinU1 * sinSigma - cosU1 * cosSigma * cosAlpha1;
    const double lat2 = std::atan2(sinU1 * cosSigma + cosU1 * sinSigma * cosAlpha1, (1 - f) * std::sqrt(sinAlpha * sinAlpha + x * x));
    const double lambda = std::atan2(sinSigma * sinAlpha1, cosU1 * cosSigma - sinU1 * sinSigma * cosAlpha1);
    const double C = f / 16 * cosSqAlpha * (4 + f * (4 - 3 * cosSqAlpha));
    const double L = lambda - (1 - C) * f * sinAlpha
                                  * (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
    return {lat2 / rad, from.lon + L / rad};
}

MissionMapController::MissionMapController(const QList<MapMark>& marks, std::optional<ChatPosition> position, QObject* parent)
    : QObject(parent), position_(std::move(position))
{
    for (const MapMark& m : marks) append(m);
}

void MissionMapController::append(const MapMark& mark)
{
    marks_.append(mark);
    // A handle is never reused, even after clearing, so an old one can't hit another mark. They
    // start at 1, which leaves 0 as handleOf()'s answer for an index out of range.
    handles_.append(nextHandle_++);
}

double MissionMapController::areaRadius(const GeoPoint& centre, const GeoPoint& point)
{
    // A distance of 37.6 m gives 38 and one of 3 m gives 10; preview() and tap() share this rule,
    // so the stored area matches the drawn one.
    return std::max(10.0, std::round(Geodesy::distanceMetres(centre, point)));
}

std::optional<MapMark> MissionMapController::preview() const
{
    if (!anchor_ || !hover_) return std::nullopt;
    MapMark m;
    m.id = QStringLiteral("preview");
    m.lat = anchor_->lat;
    m.lon = anchor_->lon;
    if (tool_ == u"arrow") {
        m.kind = tool_;
        m.endLat = hover_->lat;
        m.endLon = hover_->lon;
        return m;
    }
    if (tool_ == u"area") {
        m.kind = tool_;
        m.radiusM = areaRadius(*anchor_, *hover_);
        return m;
    }
    return std::nullopt;
}

void MissionMapController::setPosition(std::optional<ChatPosition> position, bool centre)
{
    position_ = std::move(position);
    if (position_ && centre) {
        focus_ = GeoPoint{position_->lat, position_->lon};
        // The tick lets viewers notice a repeated request for the same point, which focus_ alone
        // wouldn't show.
        ++focusTick_;
    }
    Q_EMIT changed();
}

void MissionMapController::setTool(const QString& tool)
{
    tool_ = tool;
    // Drops a half-drawn shape; otherwise the next tap with a new tool could finish a shape begun
    // with the old one.
    anchor_.reset();
    hover_.reset();
    Q_EMIT changed();
}

void MissionMapController::setHover(const GeoPoint& point)
{
    // With no anchor there is nothing to preview, so plain pointer moves cause no notification.
    if (!anchor_) return;
    hover_ = point;
    Q_EMIT changed();
}

void MissionMapController::tap(const GeoPoint& point)
{
    if (tool_ == u"pan") return;
    if (tool_ == u"position") {
        ChatPosition p;
        p.lat = point.lat;
        p.lon = point.lon;
        p.label = position_ ? position_->label : QString();
        position_ = p;
        // Back to pan after one tap, so that the next tap doesn't move the position again.
        tool_ = QStringLiteral("pan");
    } else if (tool_ == u"area" || tool_ == u"arrow") {
        if (!anchor_) {
            anchor_ = point;
            hover_ = point;
        } else {
            MapMark m;
            m.id = newId();
            m.kind = tool_;
            m.lat = anchor_->lat;
            m.lon = anchor_->lon;
            if (tool_ == u"area") {
                m.radiusM = areaRadius(*anchor_, point);
            } else {
                m.endLat = point.lat;
                m.endLon = point.lon;
            }
            append(m);
            anchor_.reset();
            hover_.reset();
        }
    } else {
        // Counted before the new mark goes in: with two of the kind present, the next is numbered
        // 3.
        const auto same = std::count_if(marks_.begin(), marks_.end(), [this](const MapMark& m) { return m.kind == tool_; });
        MapMark m;
        m.id = newId();
        m.kind = tool_;
        m.lat = point.lat;
        m.lon = point.lon;
        if (tool_ != u"note") m.label = MapMark::nameOf(tool_) + QLatin1Char(' ') + QString::number(same + 1);
        append(m);
    }
    Q_EMIT changed();
}

void MissionMapController::removeMark(quint64 handle)
{
    const qsizetype at = handles_.indexOf(handle);
    if (at >= 0) {
        marks_.removeAt(at);
        handles_.removeAt(at);
    }
    Q_EMIT changed();
}

void MissionMapController::clearMarks()
{
    marks_.clear();
    handles_.clear();
    Q_EMIT changed();
}

void MissionMapController::focusOn(const GeoPoint& point)
{
    focus_ = point;
    ++focusTick_;
    Q_EMIT changed();
}

void MissionMapController::replaceMarks(const QList<MapMark>& marks)
{
    // Marks that were there before get new handles too, so handles read earlier no longer match.
    marks_.clear();
    handles_.clear();
    for (const MapMark& m : marks) append(m);
}
