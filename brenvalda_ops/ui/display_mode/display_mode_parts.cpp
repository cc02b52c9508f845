#include "ui/display_mode/display_mode_parts.h"

QString DisplayModeParts::css(const QColor& c) { return c.name(QColor::HexArgb); }
