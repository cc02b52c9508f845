#pragma once

// The display modes a user picks (auto, day, night, NVIS) and the look in force they resolve to.

#include "model/geo_point.h"

#include <QDateTime>
#include <QString>

#include <optional>

enum class DisplayMode { automatic, day, night, nvis };

// The look in force: automatic mode never resolves to NVIS.
enum class ResolvedDisplay { day, night, nvis };

inline constexpr DisplayMode kDisplayModes[] = {DisplayMode::automatic, DisplayMode::day,
                                                DisplayMode::night, DisplayMode::nvis};

QString key(DisplayMode mode);       // stored name: "auto", "day", "night", "nvis"
QString label(DisplayMode mode);     // "Auto", "Day", "Night", "NVIS"
QString iconName(DisplayMode mode);  // Material icon name
std::optional<DisplayMode> tryParseDisplayMode(const QString& key);
// Unknown or missing names read as auto.
DisplayMode displayModeFromKey(const QString& key);

QString key(ResolvedDisplay resolved);

namespace DisplayModes {

// Day, night and NVIS give themselves; auto gives night while the sun is more than 6 degrees
// below the horizon at the place, day otherwise.
ResolvedDisplay resolve(DisplayMode mode, const GeoPoint& place, const QDateTime& time);

} // namespace DisplayModes

// A position fix with the time it was taken.
struct TimedFix {
    GeoPoint position;
    QDateTime time;
};

// What the automatic mode may be resolved at, in order of preference.
struct DisplayPlaceInputs {
    std::optional<TimedFix> recorderFix;     // the flight recorder's last fix
    std::optional<TimedFix> deviceFix;       // the device's own last fix
    std::optional<GeoPoint> activityBase; // base of the chosen activity
    std::optional<GeoPoint> homeBase;     // the user's home base
};

inline constexpr GeoPoint kDefaultDisplayPlace{41.4, 15.5};

// The newer of the two fixes, each only when not more than 12 hours from now; else the
// activity's base, else the home base, else 41.4 N 15.5 E.
GeoPoint displayPlace(const DisplayPlaceInputs& inputs, const QDateTime& now);
