/*
 * Converts a map's style choice to and from its key, names it for display, and decides whether the
 * map is drawn in day or night colours. Only the automatic choice looks at the sun.
 */
#include "ui/shared/map/map_style.h"

#include "flight/daylight.h"
#include "ui/theme/screen_colours.h"

namespace MapStyle {

QString key(MapStyleMode mode)
{
    switch (mode) {
    case MapStyleMode::day: return QStringLiteral("day");
    case MapStyleMode::night: return QStringLiteral("night");
    case MapStyleMode::automatic: break;
    }
    return QStringLiteral("auto");
}

QString label(MapStyleMode mode)
{
    switch (mode) {
    case MapStyleMode::day: return QStringLiteral("Day");
    case MapStyleMode::night: return QStringLiteral("Night");
    case MapStyleMode::automatic: break;
    }
    return QStringLiteral("Auto");
}

MapStyleMode parse(const QString& text)
{
    // Reverses key() by trying the modes of all(), so a mode missing there is never recognised.
    // The comparison is case-sensitive: "Night" gives automatic.
    for (MapStyleMode mode : all())
        if (key(mode) == text) return mode;
    return MapStyleMode::automatic;
}

const QList<MapStyleMode>& all()
{
    static const QList<MapStyleMode> modes{MapStyleMode::automatic, MapStyleMode::day, MapStyleMode::night};
    return modes;
}

} // namespace MapStyle

bool mapIsDay(MapStyleMode mode, const GeoPoint& point, const QDateTime& time)
{
    // A fixed choice returns before point and time are looked at.
    if (mode == MapStyleMode::night) return false;
    if (mode == MapStyleMode::day) return true;
    return !Daylight::isNight(point, time);
}

QColor mapBackground(bool day) { return day ? ScreenColours::now().mapGroundDay : ScreenColours::now().mapGroundNight; }
