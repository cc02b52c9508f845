/*
 * Keeps the newest picture of a call stream for display and signals as pictures arrive; a null
 * source, a stream without video or a new source leaves the frame empty until the next picture.
 */
#pragma once

#include "services/call_media.h"

#include <QImage>
#include <QObject>

#include <memory>

// Holds the last picture of the first video track of its source stream.
class CallRenderer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void initialise() { initialised_ = true; }
    bool initialised() const { return initialised_; }
    void setSource(std::shared_ptr<CallStream> stream);
    void clearSource() { setSource(nullptr); }
    const std::shared_ptr<CallStream>& source() const { return source_; }
    void dispose();
    bool disposed() const { return disposed_; }

    const QImage& frame() const { return frame_; }
    int frames() const { return frames_; }

Q_SIGNALS:
    void frameChanged();

private:
    std::shared_ptr<CallStream> source_;
    QMetaObject::Connection feed_;
    QImage frame_;
    // Runs on across source changes; setSource() does not reset it.
    int frames_ = 0;
    bool initialised_ = false;
    bool disposed_ = false;
};
