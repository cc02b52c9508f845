#pragma once

#include "ui/widgets/tap_area.h"

#include <functional>

// The map row that opens the weather page at the map view (key "map-windy").
class WindyTile : public TapArea {
    Q_OBJECT

public:
    explicit WindyTile(std::function<void()> onTap, QWidget* parent = nullptr);
};
