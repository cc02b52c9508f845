#pragma once

// Where the open expiries of a helicopter sit on the timeline's date and hours axes: spans,
// marks, ticks and the lanes that keep marks apart.

#include "maintenance/mx_rules.h"

#include <QList>
#include <QString>

struct MxTimelineMark {
    int entry = 0;         // index into the entries given
    double position = 0;   // 0 (start) .. 1 (end)
    bool projected = false;
    bool first = false;    // the limit that comes first for its item
};

struct MxTimelineTick {
    double position = 0;
    QString label;
};

struct MxTimelineLayout {
    int spanDays = 90;
    double spanHours = 50;
    QList<MxTimelineMark> dateMarks;
    QList<MxTimelineMark> hourMarks;
    QList<MxTimelineTick> monthTicks;
    QList<MxTimelineTick> hourTicks;
    int later = 0; // date marks beyond the span

    static MxTimelineLayout build(const QList<MxEntry>& entries, const QString& today);
};

// The lane (0..2) of each x, in the order given (sorted ascending by the caller).
QList<int> mxTimelineLanes(const QList<double>& xs);
