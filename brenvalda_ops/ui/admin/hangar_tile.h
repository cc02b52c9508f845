#pragma once

// The tile of one other aircraft or simulator on the fleet board.

#include "model/hangar.h"
#include "ui/widgets/tap_area.h"

#include <functional>

class Repo;

// A tile: icon, title, the non-blank lines, the service state; a tap runs the action.
class HangarTile : public TapArea {
    Q_OBJECT
public:
    HangarTile(const QString& icon, const QString& title, const QStringList& lines, bool active, std::function<void()> onTap,
               QWidget* parent = nullptr);
    // Replaces the action a tap runs.
    void setOnTap(std::function<void()> onTap);
};

namespace HangarTiles {
HangarTile* aircraft(Repo& repo, const Aircraft& aircraft);
HangarTile* simulator(Repo& repo, const Simulator& simulator);
} // namespace HangarTiles
