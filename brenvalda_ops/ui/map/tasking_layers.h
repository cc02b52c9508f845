#pragma once

// The routes drawn for the plan being edited (cyan, solid) and for the helicopters' current
// taskings (amber, dashed), each point numbered with its name.

#include "ui/widgets/map_layers.h"

#include <QColor>
#include <QDateTime>

#include <functional>
#include <optional>

class RecordLookup;
class TaskingPlan;

// Where a helicopter's line starts: its latest position, else its base; none when unknown.
class QPainter;
class QRectF;

// The name tag under a numbered point pin: the label cut to the box, in the colour given, on a
// dark rounded plate just below the circle.
void paintPointPinTag(QPainter& p, const QRectF& box, const QRectF& circle, const QString& label, const QColor& colour);

using TaskingStart = std::function<std::optional<GeoPoint>(const QString& helicopterId)>;

// The line layer and the marker layer, in that order; empty when there is nothing to draw.
// Without the taskings only the plan being made is drawn.
QList<MapLayer> taskingLayers(const RecordLookup& lookup, const TaskingPlan& plan, const TaskingStart& startOf,
                              const QDateTime& now, bool withTaskings = true);
