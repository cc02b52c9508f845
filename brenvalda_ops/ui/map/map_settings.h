#pragma once

// The map settings sheet: what the map draws and how, each choice kept under a "map." meta key.

#include "ui/widgets/map_style.h"

#include <QWidget>

#include <functional>

class MapScreen;
class QVBoxLayout;

// The style row (key "map-style"): the sun or moon, the title, what the mode means now, and
// the three modes to choose from (key "map-style-switch").
class MapStyleTile : public QWidget {
    Q_OBJECT

public:
    MapStyleTile(MapStyleMode mode, bool day, std::function<void(MapStyleMode)> changed, QWidget* parent = nullptr);
    static QString subtitle(MapStyleMode mode, bool day);
};

// The sheet's content; rebuilt after every change.
class MapSettingsContent : public QWidget {
    Q_OBJECT

public:
    MapSettingsContent(MapScreen* map, QWidget* parent = nullptr);
    void refill();

private:
    MapScreen* map_;
    QVBoxLayout* rows_;
};
