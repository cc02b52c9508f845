#pragma once

// The colour of a line trip type, as the trip labels (trip_label) and the trip type screens
// show it. The dialog that edits a list of trips is trips_dialog.

#include "line/line_plan.h"

#include <QColor>

// The type's colour; a grey blue when it has none.
QColor tripColor(const LineRoute& type);
