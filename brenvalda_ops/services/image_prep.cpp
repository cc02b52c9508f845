/*
 * Turns raw image bytes into a smaller, newly encoded picture. The public functions share one
 * path: decode and turn upright, reduce or cut to a square, then encode as JPEG or PNG, with none
 * returned as soon as decoding or encoding fails. Pictures are never enlarged. No state is kept
 * between calls.
 */
#include "services/image_prep.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace {

std::optional<QImage> decodeUpright(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    // The turn happens inside read(), so later sizes and crop positions refer to the upright
    // picture: 4000 × 3000 pixels tagged for a quarter turn come out as 3000 × 4000.
    reader.setAutoTransform(true); // applies the orientation tag
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

QImage fitWithin(const QImage& image, int maxSide)
{
    // A picture already within the limit keeps its size. With maxSide 1800, 4000 × 3000 becomes
    // 1800 × 1350.
    if (std::max(image.width(), image.height()) <= maxSide) return image;
    return image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

std::optional<QByteArray> encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no transparency: flatten onto white rather than black.
    QImage opaque = image;
    if (qstrcmp(format, "JPEG") == 0 && image.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        // Premultiplied colours already carry their alpha, so adding 255 - a blends them with
        // white and cannot exceed 255. Pure red at alpha 128 is stored as (128, 0, 0) and becomes
        // (255, 127, 127).
        QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            auto* to = reinterpret_cast<QRgb*>(opaque.scanLine(y));
            for (int x = 0; x < source.width(); ++x) {
                const QRgb p = from[x];
                const int a = qAlpha(p);
                to[x] = qRgb(qRed(p) + (255 - a), qGreen(p) + (255 - a), qBlue(p) + (255 - a));
            }
        }
    }
    if (!opaque.save(&buffer, format, quality)) return std::nullopt;
    return out;
}

QImage squareDown(const QImage& square, int size)
{
    if (square.width() <= size) return square;
    return square.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

std::optional<QByteArray> prepareDocumentPhoto(const QByteArray& bytes, int maxSide)
{
    const std::optional<QImage> image = decodeUpright(bytes);
    if (!image) return std::nullopt;
    // The lower bound of 1 keeps a zero or negative limit from asking for an empty picture.
    return encode(fitWithin(*image, std::max(1, maxSide)), "JPEG", 80);
}

std::optional<QByteArray> prepareLogo(const QByteArray& bytes, int maxSide)
{
    const std::optional<QImage> image = decodeUpright(bytes);
    if (!image) return std::nullopt;
    return encode(fitWithin(*image, std::max(1, maxSide)), "PNG");
}

std::optional<CropSource> prepareForCrop(const QByteArray& bytes, int maxSide)
{
    const std::optional<QImage> image = decodeUpright(bytes);
    if (!image) return std::nullopt;
    const QImage fitted = fitWithin(*image, std::max(1, maxSide));
    std::optional<QByteArray> jpeg = encode(fitted, "JPEG", 90);
    if (!jpeg) return std::nullopt;
    // The size is that of the scaled picture in the JPEG, not of the bytes passed in.
    return CropSource{fitted.width(), fitted.height(), std::move(*jpeg)};
}

std::optional<QByteArray> prepareProfilePhoto(const QByteArray& bytes, int size)
{
    const std::optional<QImage> image = decodeUpright(bytes);
    if (!image) return std::nullopt;
    const int side = std::min(image->width(), image->height());
    // For 1000 × 600 the side is 600 and the cut starts at (200, 0).
    const QImage square = image->copy((image->width() - side) / 2, (image->height() - side) / 2, side, side);
    return encode(squareDown(square, std::max(1, size)), "JPEG", 82);
}

std::optional<QByteArray> cropProfilePhoto(const QByteArray& jpeg, int side, int x, int y, int size)
{
    const std::optional<QImage> image = decodeUpright(jpeg);
    if (!image) return std::nullopt;
    // The side is clamped first so that the upper bounds for x and y below cannot be negative,
    // which std::clamp requires. In 800 × 600, a side of 700 at x 300 gives s = 600, left = 200
    // and top = 0.
    const int s = std::clamp(side, 1, std::min(image->width(), image->height()));
    const int left = std::clamp(x, 0, image->width() - s);
    const int top = std::clamp(y, 0, image->height() - s);
    return encode(squareDown(image->copy(left, top, s, s), std::max(1, size)), "JPEG", 82);
}

std::optional<QByteArray> prepareIdCardPhoto(const QByteArray& bytes)
{
    return prepareDocumentPhoto(bytes, 2800);
}
