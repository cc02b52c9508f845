#include "services/call_media.h"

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

QList<std::shared_ptr<CallTrack>> CallStream::ofKind(CallTrack::Kind kind) const
{
    QList<std::shared_ptr<CallTrack>> out;
    for (const auto& track : tracks)
        if (track->kind() == kind) out.push_back(track);
    return out;
}

void CallRenderer::setSource(std::shared_ptr<CallStream> stream)
{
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
