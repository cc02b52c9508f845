#include "ui/widgets/sprite_cache.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

SpriteCache::SpriteCache(qsizetype maxPixels) : sprites_(maxPixels) {}

void SpriteCache::paint(QPainter& p, const QString& key, const QRectF& box, const QRectF& content, Place place, const Draw& draw)
{
    const QRect part = content.intersected(QRectF(QPointF(0, 0), box.size())).toAlignedRect();
    if (part.isEmpty()) return;
    const auto drawHere = [&] {
        p.save();
        p.translate(box.topLeft());
        draw(p, QRectF(QPointF(0, 0), box.size()));
        p.restore();
    };
    // A picture is copied pixel for pixel: under a turn or a scale it is painted in place.
    if (p.worldTransform().type() > QTransform::TxTranslate || p.viewTransformEnabled()) return drawHere();

    const qreal ratio = std::max<qreal>(1, p.device() ? p.device()->devicePixelRatioF() : 1);
    const QPointF at = p.worldTransform().map(box.topLeft() + QPointF(part.topLeft()));
    QPointF whole(std::round(at.x()), std::round(at.y()));
    QPointF phase(0, 0);
    if (place == Place::exact) {
        // To a quarter of a device pixel, split into the whole pixel and what lies past it.
        const double step = 4 * ratio;
        const QPointF quartered(std::round(at.x() * step) / step, std::round(at.y() * step) / step);
        whole = QPointF(std::floor(quartered.x()), std::floor(quartered.y()));
        phase = quartered - whole;
    }
    QString full;
    full.reserve(key.size() + 16);
    full += key;
    full += u'@';
    full += QString::number(qRound(ratio * 100));
    full += u'+';
    full += QString::number(qRound(phase.x() * ratio * 4));
    full += u',';
    full += QString::number(qRound(phase.y() * ratio * 4));
    Sprite* sprite = sprites_.object(full);
    if (!sprite) {
        const QSize pixels = ((QSizeF(part.size()) + QSizeF(phase.x() > 0 ? 1 : 0, phase.y() > 0 ? 1 : 0)) * ratio).toSize();
        const qsizetype cost = std::max<qsizetype>(1, qsizetype(pixels.width()) * pixels.height());
        // Larger than all the room: painted in place, not kept.
        if (cost > sprites_.maxCost()) return drawHere();
        auto made = std::make_unique<Sprite>(Sprite{QImage(pixels, QImage::Format_ARGB32_Premultiplied), {}});
        made->image.setDevicePixelRatio(ratio);
        made->image.fill(Qt::transparent);
        const PaintedLabels::Recording recording;
        QPainter sp(&made->image);
        sp.setRenderHints(p.renderHints());
        sp.translate(phase - QPointF(part.topLeft()));
        draw(sp, QRectF(QPointF(0, 0), box.size()));
        sp.end();
        made->labels = recording.labels();
        sprite = made.get();
        sprites_.insert(full, made.release(), cost);
    }
    // At whole device-independent pixels: a picture at a fractional place is resampled.
    const QTransform world = p.worldTransform();
    p.setWorldTransform(QTransform());
    p.drawImage(whole, sprite->image);
    p.setWorldTransform(world);
    PaintedLabels::replay(p, sprite->labels, world.inverted().map(whole));
}
