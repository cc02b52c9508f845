/*
 * Hands the first plane of a camera frame to the registered recogniser on a pool thread and
 * resumes the caller with the text. Failures cross the thread boundary as data in the answer and
 * are thrown again on the awaiting side.
 */
#include "services/text_reader.h"

#include "util/work_threads.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <optional>

namespace TextReader {

namespace {

struct TextReaderAnswer {
    QString text;
    std::optional<std::string> failure;
};

} // namespace

QCoro::Task<QString> read(const PluginRegistry* plugins, CameraFrame frame, int rotation)
{
    // Checked before the handler, so an empty frame gives "" even where no recogniser is
    // registered.
    if (frame.planes.isEmpty()) co_return QString();
    TextRecognizer* handler = plugins ? plugins->find<TextRecognizer>(TextRecognizer::channel) : nullptr;
    if (!handler || !handler->available())
        throw PlatformChannelError("No handler for the platform channel brenvalda/text");
    // Copying the plane shares its QByteArray data and keeps it alive for the worker. The handler
    // is captured as a plain pointer, so the plug-in must outlive the run.
    const CameraFrame::Plane plane = frame.planes.first();
    // Reading a frame takes a good part of a second: the screen goes on meanwhile.
    QFuture<TextReaderAnswer> running = QtConcurrent::run(WorkThreads::pool(), [handler, plane, width = frame.width, height = frame.height, rotation] {
        TextReaderAnswer answer;
        try {
            answer.text = handler->read(plane.bytes, width, height, plane.bytesPerRow, rotation, QStringLiteral("bgra"));
        } catch (const std::exception& e) {
            answer.failure = e.what();
        } catch (...) {
            answer.failure = "the text recogniser failed";
        }
        return answer;
    });
    const TextReaderAnswer answer = co_await running;
    if (answer.failure) throw std::runtime_error(*answer.failure);
    co_return answer.text;
}

} // namespace TextReader
