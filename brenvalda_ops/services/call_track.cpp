/*
 * Stopping is final: a repeated stop() emits nothing and later pictures are dropped.
 */
#include "services/call_track.h"

void CallTrack::stop()
{
    if (stopped_) return;
    stopped_ = true;
    Q_EMIT ended();
}

void CallTrack::pushVideo(const QImage& picture)
{
    if (stopped_ || !enabled_) return;
    Q_EMIT video(picture);
}
