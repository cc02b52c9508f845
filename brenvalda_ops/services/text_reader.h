#pragma once

// Text recognition of camera frames through the platform channel "brenvalda/text", method
// "read". A host with a recognition engine registers a TextRecognizer plug-in under that name;
// without one every call fails with PlatformChannelError.

#include "services/platform/plugin_registry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <stdexcept>

struct CameraFrame {
    struct Plane {
        QByteArray bytes;
        int bytesPerRow = 0;
    };
    QList<Plane> planes;
    int width = 0;
    int height = 0;
};

class PlatformChannelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The handler of "brenvalda/text" as a platform plug-in.
class TextRecognizer : public PlatformPlugin {
public:
    static inline const QString channel = QStringLiteral("brenvalda/text");
    QString name() const override { return channel; }
    // The arguments "bytes", "width", "height", "bytesPerRow", "rotation", "format" ("bgra");
    // the recognised lines joined by line breaks. Called on a worker thread, one call at a time
    // per caller; throws std::exception when the frame cannot be read.
    virtual QString read(const QByteArray& bytes, int width, int height, int bytesPerRow, int rotation,
                         const QString& format) = 0;
};

namespace TextReader {

// The first plane of the frame to the handler, which reads it on a worker thread while the
// caller's events go on; "" for a frame without planes (no call) and for an empty answer.
// Throws PlatformChannelError when no handler is registered, and the handler's failure.
QCoro::Task<QString> read(const PluginRegistry* plugins, CameraFrame frame, int rotation);

} // namespace TextReader
