/*
 * Picks the colour a trip type is drawn in.
 */
#include "ui/line/trips.h"

#include "ui/theme/screen_colours.h"

// The stored number is read as ARGB, so its alpha counts; 0 means no colour.
QColor tripColor(const LineRoute& type) { return type.color == 0 ? ScreenColours::now().tripUncoloured : QColor::fromRgba(type.color); }
