#pragma once

// What the device's sensors see, above the Flight tab's tiles: GPS state, GPS altitude, ground
// speed, pressure and, on a tap, the position. Narrow windows fold it into one bar.

#include "flight/flight_log.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class FlightRecorder;
class QLabel;
class QVBoxLayout;

struct SensorValues {
    bool fresh = false;
    // The user's shared position, used only while the recorder has no fresh fix.
    std::optional<TrackPoint> phone;
    std::optional<double> altitudeFeet;
    std::optional<double> speedKnots;
    std::optional<double> pressure;
    QString gps;
    QString position;

    bool gpsOk() const { return fresh || phone.has_value(); }
    QString gpsCaption() const { return phone ? QStringLiteral("GPS (PHONE)") : QStringLiteral("GPS"); }
    QString altitudeText() const;
    QString speedText() const;
    QString pressureText() const;

    static SensorValues of(const std::optional<TrackPoint>& lastFix, bool fixFresh, bool sensorsOn, std::optional<double> lastPressure,
                           const std::optional<TrackPoint>& phoneFix);
    static SensorValues of(const FlightRecorder& recorder, const std::optional<TrackPoint>& phoneFix);
};

class SensorStrip : public QWidget {
    Q_OBJECT
public:
    // phoneFix: the shared position of the user, asked at each build.
    SensorStrip(FlightRecorder* recorder, bool collapsible, std::function<std::optional<TrackPoint>()> phoneFix = {},
                QWidget* parent = nullptr);

    FlightRecorder* recorder() const;
    void setCollapsible(bool on) { collapsible_ = on; }
    bool expanded() const { return expanded_; }
    bool showPosition() const { return showPosition_; }
    void rebuild();

private:
    QPointer<FlightRecorder> recorder_;
    bool collapsible_;
    std::function<std::optional<TrackPoint>()> phoneFix_;
    bool expanded_ = false;
    bool showPosition_ = false;
    QVBoxLayout* column_ = nullptr;
};
