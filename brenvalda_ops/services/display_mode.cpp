/*
 * Turns display modes into keys, labels and icon names, reads keys back, and settles which display
 * applies. A fixed mode decides by itself; only the automatic one needs a place and a time, and
 * displayPlace() picks such a place from the fixes and bases it is given. Nothing here keeps
 * state, so each result depends on the arguments alone.
 */
#include "services/display_mode.h"

#include "flight/daylight.h"

#include <cstdlib>

QString key(DisplayMode mode)
{
    switch (mode) {
    case DisplayMode::automatic: return QStringLiteral("auto");
    case DisplayMode::day: return QStringLiteral("day");
    case DisplayMode::night: return QStringLiteral("night");
    case DisplayMode::nvis: return QStringLiteral("nvis");
    }
    return QStringLiteral("auto");
}

QString label(DisplayMode mode)
{
    switch (mode) {
    case DisplayMode::automatic: return QStringLiteral("Auto");
    case DisplayMode::day: return QStringLiteral("Day");
    case DisplayMode::night: return QStringLiteral("Night");
    case DisplayMode::nvis: return QStringLiteral("NVIS");
    }
    return QStringLiteral("Auto");
}

QString iconName(DisplayMode mode)
{
    switch (mode) {
    case DisplayMode::automatic: return QStringLiteral("brightness_auto");
    case DisplayMode::day: return QStringLiteral("light_mode");
    case DisplayMode::night: return QStringLiteral("dark_mode");
    case DisplayMode::nvis: return QStringLiteral("visibility");
    }
    return QStringLiteral("brightness_auto");
}

std::optional<DisplayMode> tryParseDisplayMode(const QString& text)
{
    // Comparing with key() keeps one spelling for both directions. The match is exact: "day" is
    // found, "Day" gives nullopt, and a mode absent from kDisplayModes is never recognised.
    for (DisplayMode mode : kDisplayModes)
        if (key(mode) == text) return mode;
    return std::nullopt;
}

DisplayMode displayModeFromKey(const QString& text)
{
    return tryParseDisplayMode(text).value_or(DisplayMode::automatic);
}

QString key(ResolvedDisplay resolved)
{
    switch (resolved) {
    case ResolvedDisplay::day: return QStringLiteral("day");
    case ResolvedDisplay::night: return QStringLiteral("night");
    case ResolvedDisplay::nvis: return QStringLiteral("nvis");
    }
    return QStringLiteral("night");
}

namespace DisplayModes {

ResolvedDisplay resolve(DisplayMode mode, const GeoPoint& place, const QDateTime& time)
{
    switch (mode) {
    case DisplayMode::day: return ResolvedDisplay::day;
    case DisplayMode::night: return ResolvedDisplay::night;
    case DisplayMode::nvis: return ResolvedDisplay::nvis;
    case DisplayMode::automatic: break;
    }
    return Daylight::isNight(place, time) ? ResolvedDisplay::night
                                                                    : ResolvedDisplay::day;
}

} // namespace DisplayModes

namespace {

bool recentEnough(const std::optional<TimedFix>& fix, const QDateTime& now)
{
    constexpr qint64 twelveHoursMs = 12LL * 3600 * 1000;
    // The absolute difference also limits fixes dated ahead of now: 13 h old and 13 h ahead both
    // fail, exactly 12 h passes.
    return fix && fix->time.isValid() && std::llabs(fix->time.msecsTo(now)) <= twelveHoursMs;
}

} // namespace

GeoPoint displayPlace(const DisplayPlaceInputs& inputs, const QDateTime& now)
{
    const bool recorder = recentEnough(inputs.recorderFix, now);
    const bool device = recentEnough(inputs.deviceFix, now);
    // With two recent fixes the later one wins, and a tie goes to the recorder: recorder 10:00
    // against device 10:05 gives the device's position.
    if (recorder && device)
        return inputs.recorderFix->time >= inputs.deviceFix->time ? inputs.recorderFix->position
                                                                  : inputs.deviceFix->position;
    if (recorder) return inputs.recorderFix->position;
    if (device) return inputs.deviceFix->position;
    // Bases carry no time, so they count only when neither fix is recent; the constant at the end
    // ensures there is always a place.
    if (inputs.activityBase) return *inputs.activityBase;
    if (inputs.homeBase) return *inputs.homeBase;
    return kDefaultDisplayPlace;
}
