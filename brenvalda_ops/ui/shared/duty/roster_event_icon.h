#pragma once

// The icon of a roster event kind, the same on the board and in a person's calendar.

#include <QString>

// Material icon name: meetings, courses, simulator and aircraft days, and labels for the rest.
QString rosterEventIcon(const QString& kind);
