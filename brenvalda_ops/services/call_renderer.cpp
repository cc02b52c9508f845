/*
 * Feeds pictures from a stream's first video track into a renderer, one source at a time.
 */
#include "services/call_renderer.h"

void CallRenderer::setSource(std::shared_ptr<CallStream> stream)
{
    // Cut first, so the old track can't refill the emptied frame.
    disconnect(feed_);
    source_ = std::move(stream);
    frame_ = QImage();
    if (!source_) return;
    const auto videos = source_->videoTracks();
    if (videos.isEmpty()) return;
    feed_ = connect(videos.front().get(), &CallTrack::video, this, [this](const QImage& picture) {
        frame_ = picture;
        ++frames_;
        Q_EMIT frameChanged();
    });
}

void CallRenderer::dispose()
{
    clearSource();
    disposed_ = true;
}
