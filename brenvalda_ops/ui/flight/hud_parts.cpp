#include "ui/flight/hud_parts.h"

#include <QColor>

