#include "text_recognition.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTransform>

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>

#include <memory>

namespace TextRecognition {

namespace {

// Larger pictures are scaled down first: card text stays well readable and reading takes a
// fraction of the time.
constexpr int textRecognitionMaxSide = 2000;
constexpr int textRecognitionMaxFrameSide = 16384;

struct TextRecognitionEngine {
    QMutex mutex;
    std::unique_ptr<tesseract::TessBaseAPI> api;
    bool failed = false;
    // The last picture read and its text.
    QByteArray lastKey;
    QString lastText;
};

TextRecognitionEngine& textRecognitionEngine()
{
    static TextRecognitionEngine engine;
    return engine;
}

// Called with the engine's mutex held.
tesseract::TessBaseAPI& textRecognitionStarted(TextRecognitionEngine& engine)
{
    if (engine.api) return *engine.api;
    if (engine.failed) throw Unavailable("the text recognition data (Italian and English) are not installed");
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init(nullptr, "ita+eng", tesseract::OEM_LSTM_ONLY) != 0) {
        engine.failed = true;
        throw Unavailable("the text recognition data (Italian and English) are not installed");
    }
    api->SetPageSegMode(tesseract::PSM_AUTO);
    // Its progress notes ("Estimating resolution as …") would go to the standard error.
    api->SetVariable("debug_file", "/dev/null");
    engine.api = std::move(api);
    return *engine.api;
}

QByteArray textRecognitionKey(const QImage& grey)
{
    QByteArray key = QByteArray::number(grey.width()) + 'x' + QByteArray::number(grey.height()) + ':';
    key += QByteArray::number(qHashBits(grey.constBits(), std::size_t(grey.sizeInBytes())));
    return key;
}

} // namespace

QString read(const QImage& picture)
{
    if (picture.isNull() || picture.width() < 8 || picture.height() < 8) return {};
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    if (qMax(grey.width(), grey.height()) > textRecognitionMaxSide)
        grey = grey.scaled(textRecognitionMaxSide, textRecognitionMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QByteArray key = textRecognitionKey(grey);

    TextRecognitionEngine& engine = textRecognitionEngine();
    QMutexLocker lock(&engine.mutex);
    if (key == engine.lastKey) return engine.lastText;
    tesseract::TessBaseAPI& api = textRecognitionStarted(engine);
    // Tesseract splits its inner loops into OpenMP teams; on a busy machine they wait for each
    // other and reading becomes many times slower. The calling thread reads the picture alone
    // (the setting is the thread's own, and readers come from several threads).
    omp_set_max_active_levels(0);
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    std::unique_ptr<char[]> text(api.GetUTF8Text());
    api.Clear();
    QString lines = text ? QString::fromUtf8(text.get()).trimmed() : QString();
    engine.lastKey = key;
    engine.lastText = lines;
    return lines;
}

bool usable()
{
    TextRecognitionEngine& engine = textRecognitionEngine();
    QMutexLocker lock(&engine.mutex);
    return !engine.failed;
}

QImage framePicture(const QByteArray& bytes, int width, int height, int bytesPerRow, int rotation, const QString& format)
{
    if (format != u"bgra") throw std::invalid_argument("unsupported frame format " + format.toStdString());
    if (width <= 0 || height <= 0 || width > textRecognitionMaxFrameSide || height > textRecognitionMaxFrameSide ||
        bytesPerRow < width * 4 || bytes.size() < qsizetype(bytesPerRow) * height)
        throw std::invalid_argument("the frame's bytes do not fit its size");
    // Four bytes a pixel, blue first: the memory order of a 32-bit RGB picture here.
    const QImage view(reinterpret_cast<const uchar*>(bytes.constData()), width, height, bytesPerRow, QImage::Format_RGB32);
    const int turn = ((rotation % 360) + 360) % 360;
    if (turn % 90 != 0) throw std::invalid_argument("the frame's rotation is no multiple of 90 degrees");
    if (turn == 0) return view.copy();
    return view.transformed(QTransform().rotate(turn));
}

} // namespace TextRecognition
