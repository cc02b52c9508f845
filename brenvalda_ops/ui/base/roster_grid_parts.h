#pragma once

// What the roster grid's painting and its pointer handling share.

#include "ui/base/roster_board_model.h"

#include <QFontMetrics>
#include <QRectF>
#include <QString>

namespace RosterGridParts {
inline constexpr double kHeader = RosterBoardModel::kHeaderHeight;
// How far a press moves before it is a drag.
inline constexpr double kDragSlop = 4;
// Whether the text fits the box over several lines, broken between words.
bool labelWraps(const QFontMetrics& metrics, const QString& text, const QRectF& box);
} // namespace RosterGridParts
