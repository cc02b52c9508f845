#pragma once

// How a mission drawing looks on a map and how it is acted on while edited: the look of each
// mark kind, the layers of areas, arrows and point marks, the big map's extra editing layers,
// the menus of a mark and of the mission pin, removal near a secondary tap, and the hint line.

#include "comms/coc_mission.h"
#include "ui/widgets/map_layers.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

class MissionMapController;
class QWidget;

QString markIcon(const QString& kind);
QColor markColor(const QString& kind);

// Without onTapMark nothing in the layers takes the pointer.
QList<MapLayer> markLayers(const QList<MapMark>& marks, std::function<void(qsizetype index)> onTapMark = {});
// What the big map adds while it hosts an edit: the marks with the preview, the anchor and the pin.
QList<MapLayer> missionEditLayers(QWidget* context, MissionMapController& controller);

// "1 km" from 1000 m on (truncated), else whole metres.
QString radiusText(double metres);
QString missionEditHint(const MissionMapController& controller);

// The arrowhead's clockwise turn in radians for an arrow from (lat, lon) to its end.
double arrowHeadAngle(const MapMark& mark);

// A secondary tap or a long press: clears the position or removes the nearest mark within 28 px.
void removeMissionItemNear(const std::function<QPointF(const GeoPoint&)>& camera, MissionMapController& controller,
                           const GeoPoint& point);

QCoro::Task<> showMarkMenu(QWidget* context, MissionMapController* controller, quint64 handle);
QCoro::Task<> showPositionMenu(QWidget* context, MissionMapController* controller);
