#include "services/text_reader.h"

namespace TextReader {

QString read(const PluginRegistry* plugins, const CameraFrame& frame, int rotation)
{
    if (frame.planes.isEmpty()) return {};
    auto* handler = plugins ? plugins->find<TextRecognizer>(TextRecognizer::channel) : nullptr;
    if (!handler || !handler->available())
        throw PlatformChannelError("No handler for the platform channel brenvalda/text");
    const CameraFrame::Plane& plane = frame.planes.first();
    return handler->read(plane.bytes, frame.width, frame.height, plane.bytesPerRow, rotation, QStringLiteral("bgra"));
}

} // namespace TextReader
