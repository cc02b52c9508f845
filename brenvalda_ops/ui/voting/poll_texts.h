#pragma once

// The time texts and the state look the poll screens share.

#include "safety/poll.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <chrono>

// "2 d 07:05:09", "00:00:59"; a negative duration counts as zero.
QString pollCountdown(std::chrono::milliseconds remaining);
// Local "05/03/2024 07:05".
QString pollTime(const QDateTime& instant);

struct PollStateLook {
    QColor colour;
    QString icon;
};
PollStateLook pollStateLook(PollState state);
