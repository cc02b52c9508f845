#pragma once

// The line timetable's texts. The card summing up the stored seasons is timetable_card, the
// page that edits them timetable_editor.

#include <QString>

// "07-01" as "1 Jul".
QString seasonStartLabel(const QString& start);
