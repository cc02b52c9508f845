#pragma once

// The icon of a mission type, chosen by keywords in its free text: types come from the
// company settings, so an exact name cannot be relied upon.

#include <QString>

// A Material icon name. The type tiles pass "<type> <group>" so that the group's word decides
// when the name alone matches nothing.
QString missionTypeIcon(const QString& text);
