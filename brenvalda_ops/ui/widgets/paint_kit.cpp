#include "ui/widgets/paint_kit.h"

#include <QFontMetricsF>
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
    if (out <= 0) return QColor(Qt::transparent);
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

QFont fontOfItsOwn(const QFont& font)
{
    // Made from the description alone: a font built from families starts a private of its own,
    // and setting what it holds on a private it alone has keeps it its own.
    QFont own(font.families());
    own.fromString(font.toString());
    own.setFamilies(font.families());
    own.setStyleStrategy(font.styleStrategy());
    own.setHintingPreference(font.hintingPreference());
    return own;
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
// The listening and the recording are scopes on the stack of the thread that paints, never
// left behind: pictures are also made off the interface thread (a map's shapes), and each
// thread records its own.
PaintedLabels::Listening*& currentListening()
{
    thread_local PaintedLabels::Listening* listening = nullptr;
    return listening;
}

PaintedLabels::Recording*& currentRecording()
{
    thread_local PaintedLabels::Recording* recording = nullptr;
    return recording;
}

void tell(QPainter& p, const QRectF& rect, int flags, const QString& text, const QColor& ground)
{
    if (!currentListening() && !currentRecording()) return;
    auto* widget = dynamic_cast<QWidget*>(p.device());
    if (widget) {
        if (const PaintedLabels::Listening* listening = currentListening())
            listening->tell({widget, p.worldTransform().mapRect(rect), flags, text, p.font(), p.pen().color(), ground});
    } else if (currentRecording()) {
        // A recording may be made off the interface thread and shown on it.
        currentRecording()->add({nullptr, p.worldTransform().mapRect(rect), flags, text, fontOfItsOwn(p.font()), p.pen().color(), ground});
    }
}
} // namespace

PaintedLabels::Listening::Listening(std::function<void(const Label&)> listener)
    : listener_(std::move(listener)), outer_(currentListening())
{
    currentListening() = this;
}

PaintedLabels::Listening::~Listening() { currentListening() = outer_; }

PaintedLabels::Recording::Recording() : outer_(currentRecording()) { currentRecording() = this; }

PaintedLabels::Recording::~Recording() { currentRecording() = outer_; }

void PaintedLabels::replay(QPainter& p, const QList<Label>& labels, const QPointF& at)
{
    if (!currentListening() && !currentRecording()) return;
    for (const Label& label : labels) {
        p.save();
        p.translate(at);
        p.setFont(label.font);
        p.setPen(label.colour);
        tell(p, label.rect, label.flags, label.text, label.ground);
        p.restore();
    }
}

void paintLabel(QPainter& p, const QRectF& rect, int flags, const QString& text, const QColor& ground)
{
    p.drawText(rect, flags, text);
    tell(p, rect, flags, text, ground);
}

void paintLabel(QPainter& p, const QPointF& baseline, const QString& text, const QColor& ground)
{
    p.drawText(baseline, text);
    if (!currentListening() && !currentRecording()) return;
    // Drawn from a point the text is never cut: its box is the one it takes.
    const QFontMetricsF fm(p.font());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    tell(p, fm.boundingRect(QRectF(baseline.x(), baseline.y() - fm.ascent(), 0, 0), flags | Qt::TextDontClip, text), flags, text, ground);
}

void paintHaloLabel(QPainter& p, const QRectF& rect, int flags, const QString& text, const QColor& halo)
{
    const QPen pen = p.pen();
    p.setPen(halo);
    for (const QPointF step : {QPointF(-1, -1), QPointF(0, -1), QPointF(1, -1), QPointF(-1, 0), QPointF(1, 0), QPointF(-1, 1), QPointF(0, 1),
                               QPointF(1, 1)})
        p.drawText(rect.translated(step), flags, text);
    p.setPen(pen);
    paintLabel(p, rect, flags, text, halo);
}
