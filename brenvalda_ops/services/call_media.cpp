/*
 * Collects a stream's tracks of one kind in their order, possibly none.
 */
#include "services/call_media.h"

QList<std::shared_ptr<CallTrack>> CallStream::ofKind(CallTrack::Kind kind) const
{
    QList<std::shared_ptr<CallTrack>> out;
    for (const auto& track : tracks)
        if (track->kind() == kind) out.push_back(track);
    return out;
}
