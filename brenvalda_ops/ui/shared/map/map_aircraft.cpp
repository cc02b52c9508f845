/*
 * Builds the map's list of aircraft from the records and the known positions, and turns an entry
 * into its colour and texts. crafts() settles fix and signal together, and the methods and texts
 * of an entry then rely on that pairing. It sets live or last only beside a fix, so an entry with
 * the signal none has no position.
 */
#include "ui/shared/map/map_aircraft.h"

#include "model/base_places.h"
#include "model/geodesy.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "services/aircraft_position.h"
#include "ui/theme/screen_colours.h"
#include "util/dates.h"

#include <algorithm>
#include <cmath>
#include <numbers>

bool Craft::plottable(const QDateTime& now) const
{
    if (!fix) return false;
    if (signal == CraftSignal::live) return true;
    // An invalid time is refused first, since msecsTo() gives 0 for it and it would pass as fresh.
    // With now at 12:00, a fix of 06:00 still counts and one of 05:59 does not.
    return fix->at.isValid() && fix->at.msecsTo(now) <= 6LL * 3600 * 1000;
}

QColor Craft::colour() const
{
    switch (signal) {
    case CraftSignal::live: return ScreenColours::now().green;
    case CraftSignal::last: return ScreenColours::now().amber;
    case CraftSignal::none: break;
    }
    return ScreenColours::now().hint;
}

namespace MapAircraft {

QList<Craft> crafts(const RecordLookup& lookup, const Inputs& inputs)
{
    QList<Craft> list;
    for (const Helicopter& helicopter : Lookups::helicopters(lookup)) {
        const QString registration = helicopter.registration().trimmed();
        if (registration.isEmpty() || AircraftFix::normReg(registration) == QLatin1String("INEW")) continue;
        Craft craft{helicopter, std::nullopt, std::nullopt, CraftSignal::none};
        std::optional<AircraftFix> tracked;
        if (inputs.positions)
            if (const AircraftFix* fix = inputs.positions->fixOf(registration)) tracked = *fix;
        // The phones of the crew recording a running flight move the fix and make it live.
        const AircraftPosition position = aircraftPosition(
            lookup, helicopter, tracked, inputs.now.isValid() ? inputs.now.toUTC() : QDateTime::currentDateTimeUtc());
        // The tracked fix went in only as one source; what counts from here on is the fused
        // result.
        craft.fix = position.fix;
        if (craft.fix)
            craft.signal = position.phones > 0 || (inputs.positions && inputs.positions->isLive(registration))
                               ? CraftSignal::live
                               : CraftSignal::last;
        craft.base = Lookups::base(lookup, HelicopterLocation::heliBaseId(lookup, helicopter));
        // Only the duty helicopter gets a substitute position, and only while it has no fix of its
        // own.
        if (!craft.fix && craft.base && inputs.dutyHelicopterId == helicopter.id()) {
            if (const auto place = BasePlaces::of(*craft.base)) {
                AircraftFix fix;
                fix.registration = helicopter.registration();
                fix.lat = place->lat;
                fix.lon = place->lon;
                // Stamped with the current time, the base position has age 0 in plottable(), yet
                // it is marked last and not live.
                fix.at = inputs.now.toUTC();
                fix.onGround = true;
                fix.source = QStringLiteral("base");
                craft.fix = fix;
                craft.signal = CraftSignal::last;
            }
        }
        list.append(std::move(craft));
    }
    // The signals are compared as numbers, so this order depends on the order of the enumerators
    // in CraftSignal.
    std::stable_sort(list.begin(), list.end(), [](const Craft& a, const Craft& b) {
        if (a.signal != b.signal) return int(a.signal) < int(b.signal);
        return a.helicopter.registration() < b.helicopter.registration();
    });
    return list;
}

bool nearBase(const GeoPoint& point, const QList<GeoPoint>& places)
{
    return std::any_of(places.begin(), places.end(), [&](const GeoPoint& p) { return Geodesy::distanceMetres(point, p) < 3000; });
}

QString when(const QDateTime& time, const QDateTime& now)
{
    const QDateTime local = toLocal(time);
    // Calendar days decide, not elapsed time: at 00:10 a fix from 23:50 is shown with its date,
    // though it is 20 minutes old.
    if (local.date() == toLocal(now).date()) return hhmm(local);
    return formDate(isoDate(local.date())) + QLatin1Char(' ') + hhmm(local);
}

QString ago(const QDateTime& time, const QDateTime& now)
{
    const qint64 seconds = time.secsTo(now);
    // A time ahead of now gives negative seconds and also reads "now". Divisions round down: 3599
    // s is "59 min ago", and 48 h is the first value in days, "2 days ago".
    if (seconds < 60) return QStringLiteral("now");
    if (seconds / 60 < 60) return QString::number(seconds / 60) + QStringLiteral(" min ago");
    if (seconds / 3600 < 48) return QString::number(seconds / 3600) + QStringLiteral(" h ago");
    return QString::number(seconds / 86400) + QStringLiteral(" days ago");
}

QString flightLine(const AircraftFix& fix)
{
    if (fix.onGround) return QStringLiteral("on ground");
    QStringList parts;
    if (fix.altitudeFt) parts << QString::number(*fix.altitudeFt) + QStringLiteral(" ft");
    if (fix.speedKt) parts << QString::number(std::llround(*fix.speedKt)) + QStringLiteral(" kt");
    // Padded to three digits, so 45.4 becomes "HDG 045".
    if (fix.trackDeg)
        parts << QStringLiteral("HDG ") + QStringLiteral("%1").arg(std::llround(*fix.trackDeg), 3, 10, QLatin1Char('0'));
    return parts.join(QStringLiteral(" · "));
}

QString statusLine(const Craft& craft, const QDateTime& now)
{
    switch (craft.signal) {
    case CraftSignal::live: {
        // A fix in the air without altitude, speed or track gives an empty line, and then no
        // separator may follow LIVE.
        const QString line = craft.fix ? flightLine(*craft.fix) : QString();
        return line.isEmpty() ? QStringLiteral("LIVE") : QStringLiteral("LIVE · ") + line;
    }
    case CraftSignal::last:
        // The fix is read unchecked here, which holds as long as last is set only together with a
        // fix.
        return QStringLiteral("LAST SEEN ") + when(craft.fix->at, now) + QStringLiteral(" · ") + ago(craft.fix->at, now);
    case CraftSignal::none: break;
    }
    return QStringLiteral("NO SIGNAL YET");
}

} // namespace MapAircraft
