#pragma once

// Synthetic GPS tracks at 1 Hz for the flight tests: a helicopter moved by simple segments of
// constant ground speed, heading and vertical speed.

#include "flight/flight_log.h"
#include "util/dates.h"

#include <QBuffer>
#include <QImage>
#include <QTimeZone>

#include <cmath>
#include <functional>
#include <ostream>
#include <numbers>
#include <vector>

#include "support/qt_printers.h"
#include "support/png_fixture.h"

namespace FlightFixture {

inline double mps(double knots) { return knots / 1.943844; }
inline double metres(double feet) { return feet * 0.3048; }

inline QDateTime utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC();
}

// A local wall-clock time on 1 May 2024, so that texts in local time read as written.
inline QDateTime local(int hour, int minute, int second = 0, int day = 1)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute, second), localZone()).toUTC();
}

inline QString iso(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

class TrackBuilder
{
public:
    TrackBuilder(QDateTime start, double lat, double lon, double altMetres)
        : time_(std::move(start)), lat_(lat), lon_(lon), alt_(altMetres)
    {
    }

    // `seconds` fixes one second apart at `knots` towards `headingDeg`, changing altitude by
    // `climbFtPerSec` per second.
    TrackBuilder& fly(int seconds, double knots, double climbFtPerSec = 0, double headingDeg = 90)
    {
        for (int i = 0; i < seconds; ++i) {
            time_ = time_.addSecs(1);
            const double step = mps(knots);
            const double heading = headingDeg * std::numbers::pi / 180.0;
            lat_ += step * std::cos(heading) / 111'195.0;
            lon_ += step * std::sin(heading) / (111'195.0 * std::cos(lat_ * std::numbers::pi / 180.0));
            alt_ += metres(climbFtPerSec);
            TrackPoint fix;
            fix.time = time_;
            fix.lat = lat_;
            fix.lon = lon_;
            fix.alt = alt_;
            fix.speed = step;
            fix.acc = 5;
            points_.push_back(fix);
        }
        return *this;
    }

    TrackBuilder& hold(int seconds, double knots = 0) { return fly(seconds, knots); }

    const std::vector<TrackPoint>& points() const { return points_; }
    double altitude() const { return alt_; }

private:
    QDateTime time_;
    double lat_;
    double lon_;
    double alt_;
    std::vector<TrackPoint> points_;
};

// A Terrarium-encoded PNG tile whose pixel (x, y) holds `metres(x, y)`.
inline QByteArray terrariumPng(int width, int height, const std::function<double(int, int)>& metres)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double value = metres(x, y) + 32768.0;
            const int r = static_cast<int>(std::floor(value / 256.0));
            const int g = static_cast<int>(std::floor(value)) % 256;
            const int b = static_cast<int>(std::round((value - std::floor(value)) * 256.0));
            image.setPixel(x, y, qRgb(r, g, std::min(b, 255)));
        }
    }
    const QByteArray bytes = TestPng::encoded(image);
    return bytes;
}

} // namespace FlightFixture
