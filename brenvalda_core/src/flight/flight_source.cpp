#include "flight/flight_source.h"

#include "model/json_members.h"
#include "util/dates.h"

#include <cmath>

namespace {

std::optional<qint64> wholeOf(const JsonObject& map, std::string_view key)
{
    const auto number = JsonMembers::real(map, key);
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return std::llround(*number);
}

// The local clock time of an ISO value as hh:mm:ss; "" when it does not read.
QString clockOf(const JsonObject& map, std::string_view key)
{
    const auto time = FlightTime::parse(JsonMembers::member(map, key));
    return time ? toLocal(*time).toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString nameOrUnknown(const QString& id, const FlightSource::NameOf& nameOf)
{
    const QString name = id.isEmpty() || !nameOf ? QString() : nameOf(id);
    return name.isEmpty() ? QStringLiteral("unknown user") : name;
}

QString personOf(const JsonObject& source, const FlightLog& flight)
{
    return JsonMembers::stringOr(source, "by", flight.recordedBy());
}

QString describeGps(const JsonObject& source, FlightEvent event)
{
    QStringList parts;
    if (const auto kt = wholeOf(source, "kt")) parts << QString::number(*kt) + QStringLiteral(" kt");
    if (const auto ft = wholeOf(source, "ft")) parts << QString::number(*ft) + QStringLiteral(" ft above the ground");
    if (event == FlightEvent::takeoff) {
        if (const auto climb = wholeOf(source, "climb"))
            parts << QStringLiteral("climb +") + QString::number(*climb) + QStringLiteral(" ft");
    } else if (const auto stopped = wholeOf(source, "stopped")) {
        parts << QStringLiteral("stopped ") + QString::number(*stopped) + QStringLiteral(" s");
    }
    QString text = QStringLiteral("Auto · GPS trigger: ")
        + (parts.isEmpty() ? QStringLiteral("values not recorded") : parts.join(QStringLiteral(", ")));
    if (const QString seen = clockOf(source, "seen"); !seen.isEmpty()) text += QStringLiteral(" · confirmed ") + seen;
    if (JsonMembers::flag(source, "fb"))
        text += QStringLiteral(" · lift-off 30 s before the trigger (no fix near the ground)");
    return text;
}

QString describeFleet(const JsonObject& source)
{
    QStringList parts;
    if (const auto kt = wholeOf(source, "kt")) parts << QString::number(*kt) + QStringLiteral(" kt");
    if (const auto alt = wholeOf(source, "alt")) parts << QString::number(*alt) + QStringLiteral(" ft altitude");
    QString text = QStringLiteral("Auto · live tracking of the helicopter");
    if (!parts.isEmpty()) text += QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    if (const QString seen = clockOf(source, "seen"); !seen.isEmpty()) text += QStringLiteral(" · seen ") + seen;
    return text;
}

QString describeDerived(const JsonObject& source)
{
    const auto from = JsonMembers::string(source, "from");
    if (from == QLatin1String("turnaround"))
        return QStringLiteral("Auto · halfway between the landing and the next engine on (short turnaround)");
    const auto event = from ? tryParseFlightEvent(*from) : std::nullopt;
    const QString name = event ? label(*event).toLower() : QStringLiteral("another time");
    const auto minutes = wholeOf(source, "min");
    if (!minutes) return QStringLiteral("Auto · worked out from the ") + name;
    return QStringLiteral("Auto · ") + QString::number(std::abs(*minutes)) + QStringLiteral(" min ")
        + (*minutes < 0 ? QStringLiteral("before") : QStringLiteral("after")) + QStringLiteral(" the ") + name;
}

QString manualTag(const QString& id, const FlightSource::NameOf& nameOf)
{
    const QString name = id.isEmpty() || !nameOf ? QString() : nameOf(id);
    return name.isEmpty() ? QStringLiteral("manual") : QStringLiteral("manual · ") + name;
}

} // namespace

namespace FlightSource {

JsonObject manual(const QString& method, const std::optional<QString>& by)
{
    JsonObject map;
    map["m"] = toJson(method);
    if (by) map["by"] = toJson(*by);
    return map;
}

JsonObject derivedFrom(FlightEvent event, qint64 minutes)
{
    JsonObject map;
    map["m"] = "derived";
    map["from"] = toJson(key(event));
    map["min"] = minutes;
    return map;
}

std::optional<QString> describe(const FlightLog& flight, FlightEvent event, const NameOf& nameOf)
{
    if (!flight.time(event)) return std::nullopt;
    const JsonObject source = flight.source(event);
    const QString method = JsonMembers::stringOr(source, "m");
    if (method == QLatin1String("gps")) return describeGps(source, event);
    if (method == QLatin1String("fleet")) return describeFleet(source);
    if (method == QLatin1String("derived")) return describeDerived(source);
    if (method == QLatin1String("button"))
        return QStringLiteral("Manual · button pressed by ") + nameOrUnknown(personOf(source, flight), nameOf);
    if (method == QLatin1String("edit"))
        return QStringLiteral("Manual · time set by ") + nameOrUnknown(personOf(source, flight), nameOf);
    if (flight.isAuto(event)) return QStringLiteral("Auto · details not recorded");
    return QStringLiteral("Manual · ") + nameOrUnknown(flight.recordedBy(), nameOf);
}

std::optional<QString> brief(const FlightLog& flight, FlightEvent event, const NameOf& nameOf)
{
    if (!flight.time(event)) return std::nullopt;
    const JsonObject source = flight.source(event);
    const QString method = JsonMembers::stringOr(source, "m");
    if (method == QLatin1String("gps")) return QStringLiteral("GPS auto");
    if (method == QLatin1String("fleet")) return QStringLiteral("live tracking auto");
    if (method == QLatin1String("derived")) return QStringLiteral("auto");
    if (method == QLatin1String("button") || method == QLatin1String("edit"))
        return manualTag(personOf(source, flight), nameOf);
    if (flight.isAuto(event)) return QStringLiteral("auto");
    return manualTag(flight.recordedBy(), nameOf);
}

} // namespace FlightSource
