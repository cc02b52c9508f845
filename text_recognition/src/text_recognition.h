#pragma once

// Printed text read off a picture (an identity card in a camera frame or a photo), by the
// Tesseract engine with its Italian and English data. Used by the host's text channel and by
// the stand-in company server, so both read a card alike.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stdexcept>

namespace TextRecognition {

class Unavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The recognised lines joined by "\n"; "" when the picture holds no text. Safe from any thread;
// readings are serialised (one engine per process, started on first use). The same picture
// twice in a row is read once. Throws Unavailable when the engine or its data are missing.
QString read(const QImage& picture);

// False once starting the engine has failed (its data not installed); true before the first try.
bool usable();

// A camera frame as an upright picture: "bgra" rows of bytesPerRow bytes, turned clockwise by
// rotation degrees (a multiple of 90). Throws std::invalid_argument for a frame that does not
// fit its sizes or an unknown format.
QImage framePicture(const QByteArray& bytes, int width, int height, int bytesPerRow, int rotation, const QString& format);

} // namespace TextRecognition
