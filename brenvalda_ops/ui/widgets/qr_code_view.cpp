#include "ui/widgets/qr_code_view.h"

#include "ui/theme/screen_colours.h"
#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <cmath>

std::optional<QrImage> QrImage::encode(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Byte mode throughout, level M, version 0: the smallest that holds the data.
    QRcode* code = QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                     0, QR_ECLEVEL_M);
    if (!code) return std::nullopt;
    QrImage image;
    image.version = code->version;
    image.size = code->width;
    image.dark.resize(code->width * code->width);
    for (int i = 0; i < code->width * code->width; ++i) image.dark[i] = code->data[i] & 1;
    QRcode_free(code);
    return image;
}

void paintQrModules(QPainter& painter, const QRectF& area, const QrImage& image)
{
    if (image.size <= 0) return;
    const double side = std::min(area.width(), area.height()) / image.size;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < image.size; ++y)
        for (int x = 0; x < image.size; ++x)
            if (image.isDark(x, y)) path.addRect(area.x() + x * side, area.y() + y * side, side + 0.4, side + 0.4);
    painter.fillPath(path, ScreenColours::now().ink);
}

QrCodeView::QrCodeView(const QString& link, double size, QWidget* parent)
    : QWidget(parent), image_(QrImage::encode(link)), size_(size)
{
    setObjectName(QStringLiteral("qr-code"));
    setAccessibleName(QStringLiteral("QR code"));
    setFixedSize(sizeHint());
}

QSize QrCodeView::sizeHint() const
{
    const int s = static_cast<int>(std::lround(size_));
    return {s, s};
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF square(0, 0, size_, size_);
    p.fillRect(square, ScreenColours::now().paper);
    if (!image_) return;
    const double quiet = size_ / 14;
    paintQrModules(p, square.adjusted(quiet, quiet, -quiet, -quiet), *image_);
}
