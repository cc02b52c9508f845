#pragma once

// The painted markers of the operational map: the helicopter symbol, the pulse rings, the full
// aircraft marker with its label, the aircraft dot and the base pin with its tank bars.

#include "ui/shared/map/map_aircraft.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class SpriteCache;

class QPainter;
class Repo;

struct MapTankLook {
    QString id;
    QString name;  // the tank's name, else its fuel type
    std::optional<double> litres;
    std::optional<double> fraction;
    bool low = false;
    bool estimated = false;

    QColor colour() const;
    // "no reading", or "1200 L · 60% · est." of what is known.
    QString text() const;
};

struct BaseMarkerLook {
    QString name;
    QString callsign;
    QStringList activities;
    bool moving = false;
    bool compact = false;
    bool selected = false;
    QList<MapTankLook> tanks;
};

struct CraftMarkerLook {
    const Craft* craft = nullptr;
    bool onDuty = false;
    bool selected = false;
    double rotorPhase = 0; // taken when the marker is built
    QString secondLine;    // flight line, "LIVE" or "LAST …"
};

namespace MapMarkers {

// What the markers keep between frames, since they repaint on every frame of the pulse: their
// pictures by look and the measured widths of the registrations. The maps of a store share it.
class Pictures {
public:
    Pictures();
    ~Pictures();
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;
    static Pictures& of(const Repo& store);

    struct Kept;
    Kept& kept() { return *kept_; }
    // The pictures of the marks by what they show, for the other marks of the map too.
    SpriteCache& sprites();

private:
    std::unique_ptr<Kept> kept_;
};

constexpr QSizeF craftBox{220, 160};
constexpr QSizeF dotBox{22, 22};
constexpr QSizeF baseBox{220, 190};
// The rings of a base take 30 pictures a beat of the pulse; those of a live craft beat twice
// as fast, 60.
constexpr int basePulseSteps = 30;
constexpr int craftPulseSteps = 60;

// The 18 × 18 symbol turned by the track, nose up at 0.
void paintHelicopter(QPainter& painter, const QRectF& area, const QColor& colour, double rotorPhase, double trackDeg);
// Two growing, fading rings at phases (k + ringPhase) mod 1 for k = 0 and 0.5.
void paintPulse(QPainter& painter, const QRectF& area, double ringPhase, const QColor& colour, double minRadius);

// The rings follow the pulse on every frame; the rest of a marker is drawn once per look and
// kept as a picture.
void paintCraftMarker(QPainter& painter, Pictures& pictures, const QRectF& box, const CraftMarkerLook& look, double pulse);
void paintCraftDot(QPainter& painter, const QRectF& box, const QColor& colour);
void paintBaseMarker(QPainter& painter, Pictures& pictures, const QRectF& box, const BaseMarkerLook& look, double pulse);

// Where the rings lie in a marker's box.
QRectF craftPulseArea(const QRectF& box);
QRectF basePulseArea(const QRectF& box, const BaseMarkerLook& look);

// The parts of the boxes that take the pointer, in box coordinates.
QRectF craftHitBox(Pictures& pictures, const QString& registration);
QRectF baseHitBox(const BaseMarkerLook& look);

} // namespace MapMarkers
