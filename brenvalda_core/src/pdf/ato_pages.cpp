/*
 * Draws each image on its own PDF page and returns the file as bytes held in memory. One writer
 * and one painter serve all pages, and an unreadable image throws, so no partial file is returned.
 */
#include "pdf/ato_pages.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>

namespace AtoPages {

QByteArray merge(const QList<QByteArray>& images)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the painter and then the writer before the bytes are returned.
        QPdfWriter writer(&buffer);
        writer.setResolution(144);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(595.28, 841.89), QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        bool first = true;
        for (const QByteArray& bytes : images) {
            QImage image;
            if (!image.loadFromData(bytes) || image.isNull()) throw std::runtime_error("A page is not an image");
            // begin() already provides the first page, so newPage() is called only from the second
            // image on.
            if (first) {
                if (!painter.begin(&writer)) throw std::runtime_error("The PDF cannot be written");
                first = false;
            } else {
                writer.newPage();
            }
            const QRectF page(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
            QSizeF size = QSizeF(image.size()).scaled(page.size(), Qt::KeepAspectRatio);
            const QRectF target(page.center() - QPointF(size.width() / 2, size.height() / 2), size);
            painter.drawImage(target, image);
        }
        // An empty list still gives a valid PDF with one blank page.
        if (first) {
            if (!painter.begin(&writer)) throw std::runtime_error("The PDF cannot be written");
        }
        painter.end();
    }
    return out;
}

} // namespace AtoPages
