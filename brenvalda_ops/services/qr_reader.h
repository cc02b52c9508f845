#pragma once

// Reads the text of a QR code in a picture (a photo or a screenshot of a sign-in code).

#include <QByteArray>
#include <QString>

#include <optional>

class QImage;

namespace QrReader {

// The code's text; none when the picture holds no readable QR code.
std::optional<QString> read(const QImage& image);
// The same from encoded picture bytes (JPEG, PNG, ...); none as well for bytes that are no image.
std::optional<QString> readBytes(const QByteArray& bytes);

} // namespace QrReader
