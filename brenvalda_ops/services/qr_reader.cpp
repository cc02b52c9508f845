#define ZX_USE_UTF8 1
#include "services/qr_reader.h"

#include <QImage>

#include <ZXing/ReadBarcode.h>

// The library's error macros would rename the identity-document errors of files built after
// this one in the same batch.
#undef FormatError
#undef ChecksumError
#undef UnsupportedError

namespace QrReader {

std::optional<QString> read(const QImage& image)
{
    if (image.isNull()) return std::nullopt;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return std::nullopt;
    return QString::fromStdString(result.text());
}

std::optional<QString> readBytes(const QByteArray& bytes)
{
    QImage image;
    if (!image.loadFromData(bytes)) return std::nullopt;
    return read(image);
}

} // namespace QrReader
