#pragma once

// How a helicopter tag looks on the roster's painted grids: a move, a helicopter in
// maintenance and a plain one each have their colours; the full form carries an icon.

#include "roster/heli_tag.h"

#include <QRectF>

class QPainter;
class SpriteCache;
struct ColorScheme;

namespace HeliTagPaint {

// The tag's size on one line, at most maxWidth wide.
QSizeF size(const HeliTag& tag, double maxWidth);
// Draws the tag with its top-left corner at the point; returns where it went.
QRectF paint(QPainter& p, const QPointF& topLeft, double maxWidth, const HeliTag& tag, const ColorScheme& s);
// The same from a picture kept in sprites, for grids that paint thousands of tags of few looks.
void paint(QPainter& p, SpriteCache& sprites, const QPointF& topLeft, double maxWidth, const HeliTag& tag, const ColorScheme& s);

} // namespace HeliTagPaint
