#pragma once

// What the operational map's controllers ask of the screen that owns them: the widget their
// controls sit on, its clock and layout, the camera moves, the rebuilds, the selection, and a
// place among the controls that every build makes again.

#include "model/geo_point.h"
#include "model/kinds.h"
#include "ui/map/map_bases.h"
#include "ui/shared/map/map_aircraft.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class FlightTrackReplay;
class HudButton;
class MapFocusState;
class MapPickState;
class QWidget;

// What the map shows now: its look, its switches and what is selected or being placed.
struct MapShown {
    bool day = false;
    bool routes = false;
    bool sites = true;
    bool procedures = true;
    // Planned flights, or the next flight of each helicopter.
    bool planned = false;
    QList<LandingSiteKind> hiddenKinds{};
    std::optional<QString> focusId{};
    std::optional<QString> dutyHelicopterId{};
    std::optional<QString> buildingBaseId{};
    QString buildingId = QStringLiteral("main");
};

class MapHost {
public:
    // The parent of the controllers' widgets, and the context of their menus and dialogs.
    virtual QWidget* hostWidget() = 0;
    virtual QDateTime clockNow() const = 0;
    virtual bool wide() const = 0;
    // The map view was laid out at least once.
    virtual bool mapReady() const = 0;
    virtual void scheduleRebuild() = 0;
    virtual void rebuild() = 0;
    virtual void moveMap(const GeoPoint& point, double zoom) = 0;
    virtual void fitAll(QList<GeoPoint> points, double maxZoom = 10) = 0;
    // The aircraft or base selected, and its card.
    virtual MapFocusState& focus() const = 0;
    virtual bool mayTask() const = 0;
    // The aircraft and the bases of the last build.
    virtual const QList<Craft>& crafts() const = 0;
    virtual const QList<BasePlace>& basePlaces() const = 0;
    virtual MapShown shown() const = 0;
    // The pick served now and the flight replayed; nullptr when there is none.
    virtual MapPickState* servedPick() const = 0;
    virtual FlightTrackReplay* replay() const = 0;
    // Shown with this build's controls and taken away with them.
    virtual void addControl(QWidget* control) = 0;
    // A round button in the column, below those added before it.
    virtual HudButton* addButton(const QString& key, const QString& icon, const QString& tooltip, bool on,
                                 std::function<void()> action) = 0;

protected:
    ~MapHost() = default;
};
