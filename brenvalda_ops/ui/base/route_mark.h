#pragma once

// The mark of a shift's route on a roster cell.

#include "duty/preset_route.h"

#include <QLabel>
#include <QString>

// The route icon with the hint "Route: <name> (<label>)".
class RouteMark : public QLabel {
    Q_OBJECT
public:
    explicit RouteMark(const PresetRoute& route, QWidget* parent = nullptr);
    static QString tipOf(const PresetRoute& route);
};
