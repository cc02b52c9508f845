#pragma once

// The map settings sheet: what the map draws and how, each choice kept under a "map." meta key.

#include "ui/widgets/map_style.h"

#include <QWidget>

#include <functional>

class MapScreen;
class QVBoxLayout;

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
