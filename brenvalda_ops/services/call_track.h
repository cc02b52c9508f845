#pragma once

#include <QImage>
#include <QObject>

#include <atomic>

// One track of sound or pictures. A disabled track passes nothing on; a stopped one never
// again. The media threads read both switches, so they are atomic.
class CallTrack : public QObject {
    Q_OBJECT

public:
    enum class Kind { audio, video };

    explicit CallTrack(Kind kind, QObject* parent = nullptr) : QObject(parent), kind_(kind) {}

    Kind kind() const { return kind_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool stopped() const { return stopped_; }
    void stop();

    // A picture for those who draw the track (sound goes from capture to connection unseen).
    void pushVideo(const QImage& picture);

Q_SIGNALS:
    void video(const QImage& picture);
    void ended();

private:
    Kind kind_;
    std::atomic<bool> enabled_ = true;
    std::atomic<bool> stopped_ = false;
};
