#pragma once

#include "ui/shared/map/map_style.h"

#include <QWidget>

#include <functional>

class QLabel;

// A line of the map settings sheet: its bold title, or a muted line below one.
QLabel* mapSettingsText(const QString& text, bool title, QWidget* parent);

// The style row (key "map-style"): the sun or moon, the title, what the mode means now, and
// the three modes to choose from (key "map-style-switch").
class MapStyleTile : public QWidget {
    Q_OBJECT

public:
    MapStyleTile(MapStyleMode mode, bool day, std::function<void(MapStyleMode)> changed, QWidget* parent = nullptr);
    static QString subtitle(MapStyleMode mode, bool day);
};
