#include "ui/widgets/paint_kit.h"

#include <QPainter>

#include <cmath>

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

QColor blendOver(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    const double b = bottom.alphaF() * (1 - a);
    const double out = a + b;
    if (out <= 0) return QColor(0, 0, 0, 0);
    auto mix = [&](double t, double u) { return (t * a + u * b) / out; };
    QColor c;
    c.setRgbF(static_cast<float>(mix(top.redF(), bottom.redF())), static_cast<float>(mix(top.greenF(), bottom.greenF())),
              static_cast<float>(mix(top.blueF(), bottom.blueF())), static_cast<float>(out));
    return c;
}

QFont sizedFont(QFont base, double pixels, int weight)
{
    if (std::floor(pixels) == pixels)
        base.setPixelSize(static_cast<int>(pixels));
    else // points at the 96 dots per inch of logical pixels
        base.setPointSizeF(pixels * 72.0 / 96.0);
    base.setWeight(static_cast<QFont::Weight>(weight));
    return base;
}

void paintPill(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& border)
{
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = std::min(20.0, box.height() / 2);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, r, r);
}

namespace {
std::function<void(const PaintedLabels::Label&)>& labelListener()
{
    static std::function<void(const PaintedLabels::Label&)> listener;
    return listener;
}
} // namespace

void PaintedLabels::listen(std::function<void(const Label&)> listener) { labelListener() = std::move(listener); }

void paintLabel(QPainter& p, const QRectF& rect, int flags, const QString& text)
{
    p.drawText(rect, flags, text);
    if (const auto& listener = labelListener())
        if (auto* widget = dynamic_cast<QWidget*>(p.device()))
            listener({widget, p.worldTransform().mapRect(rect), flags, text, p.font(), p.pen().color()});
}
