/*
 * Makes up METAR, TAF and NOTAM texts from SHA-1 hashes of the station code and, for METAR and
 * TAF, a time, so the same input gives the same report without anything being stored. reports()
 * rounds the given moment to an observation, an issue time and a day start, and hands these to the
 * text builders, which cut wind, cloud and temperatures out of bit ranges of the hash. The one
 * piece of state is a meta value in the store, written by switchOn and compared by on. reports()
 * does not look at it, so its caller has to ask on first.
 */
#include "demo/demo_weather.h"

#include "store/schema.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <numbers>

namespace DevServer::DemoWeather {

namespace {

constexpr std::string_view demoWeatherSourceMeta = "weatherSource";
constexpr std::int64_t demoWeatherHalfHour = 30LL * 60 * 1000;

// A number from the text that stays the same from run to run.
std::uint32_t demoWeatherHash(const QString& text)
{
    // A digest depends on the bytes alone, whereas qHash may be seeded anew in each process.
    const QByteArray d = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
    // The bytes pass through uint8 first, as a signed char of 0x80 or more would otherwise
    // sign-extend over the higher bits.
    return (std::uint32_t(std::uint8_t(d[0])) << 24) | (std::uint32_t(std::uint8_t(d[1])) << 16) |
           (std::uint32_t(std::uint8_t(d[2])) << 8) | std::uint32_t(std::uint8_t(d[3]));
}

// Pads but does not cut: 7 gives "07", 104 stays "104".
QString demoWeatherTwo(int n) { return QString::number(n).rightJustified(2, u'0'); }

// "08" or "M02", as a METAR writes temperatures.
QString demoWeatherCelsius(int c) { return (c < 0 ? QStringLiteral("M") : QString()) + demoWeatherTwo(std::abs(c)); }

QString demoWeatherDayHour(const QDateTime& t) { return demoWeatherTwo(t.date().day()) + demoWeatherTwo(t.time().hour()); }

// Wind, visibility and cloud of the station at that hour, as METAR and TAF groups.
struct DemoSky {
    QString wind;
    QString visibility;
    QString cloud;
};

// Hash 0 gives 36002KT, 6000 and FEW025.
DemoSky demoWeatherSky(std::uint32_t h)
{
    const int direction = int(h % 36) * 10;
    const int speed = 2 + int((h >> 6) % 14);
    // North is written 360, because 000 in a METAR stands for calm. From 12 knots a gust group
    // follows, 8 knots higher: 14 gives G22.
    QString wind = QString::number(direction == 0 ? 360 : direction).rightJustified(3, u'0') + demoWeatherTwo(speed);
    if (speed >= 12) wind += u'G' + demoWeatherTwo(speed + 8);
    wind += QStringLiteral("KT");
    static const char* const covers[] = {"FEW", "SCT", "BKN"};
    // The height is in hundreds of feet, 025 to 074.
    const QString cloud = QString::fromLatin1(covers[(h >> 10) % 3]) + QString::number(25 + int((h >> 12) % 50)).rightJustified(3, u'0');
    return {wind, (h >> 18) % 5 == 0 ? QStringLiteral("6000") : QStringLiteral("9999"), cloud};
}

QString demoWeatherMetar(const QString& station, const QDateTime& observed)
{
    const std::uint32_t h = demoWeatherHash(station + observed.toString(Qt::ISODate));
    const DemoSky sky = demoWeatherSky(h);
    // Cold in January, warm in July, a few degrees either way.
    const double season = -std::cos(2 * std::numbers::pi * (observed.date().dayOfYear() - 15) / 365.0);
    // The season swings the mean between 2 and 22 degrees and the hash adds -3 to 3, so the range
    // is -1 to 25.
    const int temperature = int(std::lround(12 + 10 * season)) + int((h >> 20) % 7) - 3;
    // Lies 2 to 9 degrees below the temperature, so it cannot exceed it.
    const int dewPoint = temperature - 2 - int((h >> 23) % 8);
    const int qnh = 1005 + int((h >> 26) % 26);
    return station + u' ' + demoWeatherDayHour(observed) + demoWeatherTwo(observed.time().minute()) + QStringLiteral("Z ") +
           sky.wind + u' ' + sky.visibility + u' ' + sky.cloud + u' ' + demoWeatherCelsius(temperature) + u'/' +
           demoWeatherCelsius(dewPoint) + QStringLiteral(" Q") + QString::number(qnh) + QStringLiteral(" RMK DEMO");
}

// Valid for 24 hours from one hour after issue, with a change six hours in: issued on the 3rd at
// 05 UTC it reads 030500Z 0306/0406 and BECMG 0312/0314.
QString demoWeatherTaf(const QString& station, const QDateTime& issued)
{
    const DemoSky sky = demoWeatherSky(demoWeatherHash(QStringLiteral("TAF ") + station + issued.toString(Qt::ISODate)));
    const QDateTime from = issued.addSecs(3600);
    const QDateTime to = from.addSecs(24 * 3600);
    const QDateTime change = from.addSecs(6 * 3600);
    return QStringLiteral("TAF ") + station + u' ' + demoWeatherDayHour(issued) + QStringLiteral("00Z ") + demoWeatherDayHour(from) + u'/' +
           demoWeatherDayHour(to) + u' ' + sky.wind + u' ' + sky.visibility + u' ' + sky.cloud + QStringLiteral(" BECMG ") +
           demoWeatherDayHour(change) + u'/' + demoWeatherDayHour(change.addSecs(2 * 3600)) + QStringLiteral(" VRB03KT RMK DEMO");
}

// The end comes as text, since it is either an ISO time or PERM.
JsonObject demoWeatherNotam(const QString& station, int number, const QDateTime& start, const QString& end, const char* text)
{
    return JsonObject{{"location", toJson(station)},
                      {"number", toJson(QStringLiteral("A%1/%2").arg(number, 4, 10, QLatin1Char('0')).arg(demoWeatherTwo(start.date().year() % 100)))},
                      {"start", toJson(start.toString(Qt::ISODate))},
                      {"end", toJson(end)},
                      {"text", text}};
}

} // namespace

bool on(LockedDb& db) { return readMeta(db, demoWeatherSourceMeta) == "demo"; }

void switchOn(LockedDb& db) { writeMeta(db, demoWeatherSourceMeta, "demo"); }

// 10:35 UTC gives the 10:20 observation (back to 10:15, down to 10:00, forward again) and the
// 05:00 forecast. At 02:10 the loop walks past midnight to 23:00 of the day before.
Reports reports(const QStringList& stations, std::int64_t nowMillis)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMillis, QTimeZone::utc());
    // Observations at twenty and fifty past the hour.
    const QDateTime observed = QDateTime::fromMSecsSinceEpoch((nowMillis - 20 * 60 * 1000) / demoWeatherHalfHour * demoWeatherHalfHour + 20 * 60 * 1000,
                                                              QTimeZone::utc());
    // Forecasts issued at 05, 11, 17 and 23 UTC.
    QDateTime issued(now.date(), QTime(now.time().hour(), 0), QTimeZone::utc());
    while ((issued.time().hour() + 1) % 6 != 0) issued = issued.addSecs(-3600);
    // A fixed hour keeps the NOTAM periods unchanged throughout a UTC day.
    const QDateTime dayStart(now.date(), QTime(6, 0), QTimeZone::utc());

    Reports out;
    for (const QString& station : stations) {
        out.metars[station.toStdString()] = toJson(demoWeatherMetar(station, observed));
        out.tafs[station.toStdString()] = toJson(demoWeatherTaf(station, issued));
        // Hashed from the station alone, so the number stays the same from day to day. It lies in
        // 1000 to 8999, which leaves the second NOTAM's number + 1 at four digits too.
        const int number = 1000 + int(demoWeatherHash(QStringLiteral("NOTAM ") + station) % 8000);
        out.notams.push_back(demoWeatherNotam(station, number, dayStart.addDays(-2), dayStart.addDays(5).toString(Qt::ISODate),
                                              "DEMO NOTAM. TWY B CLSD DUE TO MAINT."));
        out.notams.push_back(demoWeatherNotam(station, number + 1, dayStart.addDays(-30), QStringLiteral("PERM"),
                                              "DEMO NOTAM. OBST CRANE ERECTED 600M NE OF ARP, HGT 45M AGL. LGT."));
    }
    return out;
}

} // namespace DevServer::DemoWeather
