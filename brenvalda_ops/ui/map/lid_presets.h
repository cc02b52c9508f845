#pragma once

// Every LID preset of the settings and the activities in one list, and the LID a planned route
// point takes from them.

#include "duty/tasking.h"
#include "model/lid_preset.h"

#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

struct GatheredLidPreset {
    LidPreset preset;
    QString source; // "Global" or the activity's display name
};

// The global presets, then those of each activity; the first of each LID and route wins.
QList<GatheredLidPreset> allLidPresets(const RecordLookup& lookup);
// The point with the one LID the presets give for flying to it (from the previous point when
// several do); unchanged when none or several different LIDs remain.
TaskPoint withPresetLid(const RecordLookup& lookup, const TaskPoint& point, const std::optional<TaskPoint>& previous);
