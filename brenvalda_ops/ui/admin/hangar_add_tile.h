#pragma once

// The tile at the end of a section of the fleet board that adds one more.

#include "ui/widgets/tap_area.h"

#include <functional>

class HangarAddTile : public TapArea {
    Q_OBJECT
public:
    HangarAddTile(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
    // Replaces the action a tap runs.
    void setOnTap(std::function<void()> onTap);
};
