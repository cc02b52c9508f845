/*
 * Collects a handwritten signature as lists of points and paints it with the same code on the
 * screen and into a PNG. A press starts a stroke, moves add points to the last one, and a repaint
 * draws them all again. The stroke painting works in logical pixels and leaves scale and offset to
 * the painter it is given, which lets the picture reuse it enlarged. The changed() signal marks
 * the start of a stroke or a clearing, not each added point.
 */
#include "ui/profile/signature_box.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/paint_kit.h"

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabletEvent>
#include <algorithm>
#include <cmath>

namespace {

// The ink of a signature, which its saved picture keeps.
const QColor signatureInk(0x14, 0x20, 0x3C); // colour-data
// These sizes are in logical pixels, before the scale: a line of 2.6 comes out 7.8 pixels wide in
// the PNG.
constexpr double signatureLineWidth = 2.6;
constexpr double signatureDotRadius = 1.4;
constexpr double signatureMargin = 8;
constexpr double signatureScale = 3;

} // namespace

void paintSignatureStrokes(QPainter& painter, const QList<SignatureStroke>& strokes)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(signatureInk, signatureLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (const SignatureStroke& s : strokes) {
        if (s.isEmpty()) continue;
        // A path with a single point has no segment to stroke, so a mere tap is drawn as a filled
        // dot.
        if (s.size() == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(signatureInk);
            painter.drawEllipse(s.front(), signatureDotRadius, signatureDotRadius);
            continue;
        }
        QPainterPath path(s.front());
        // Inner points are control points and the midpoints between them are the joints, where
        // neighbouring curves share a tangent and leave no corner. Points at x 0, 10, 20, 30 give
        // curves ending at 15 and 25, then the line to 30. With two points the loop does not run
        // and a straight line remains.
        for (qsizetype i = 1; i + 1 < s.size(); ++i) path.quadTo(s[i], (s[i] + s[i + 1]) / 2);
        path.lineTo(s.back());
        painter.setPen(pen);
        // Without this the brush left by an earlier dot would fill the curve.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

QByteArray renderSignaturePng(const QList<SignatureStroke>& strokes)
{
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const SignatureStroke& s : strokes)
        for (const QPointF& p : s) {
            minX = std::min(minX, p.x());
            minY = std::min(minY, p.y());
            maxX = std::max(maxX, p.x());
            maxY = std::max(maxY, p.y());
        }
    // The bounds stay infinite when no stroke has a point, and the sizes below could not be
    // computed.
    if (!std::isfinite(minX)) return {};
    // Strokes 100 wide give (100 + 16) * 3 = 348 pixels; a lone dot gives 48, so the size is never
    // zero.
    const int w = int(std::ceil((maxX - minX + 2 * signatureMargin) * signatureScale));
    const int h = int(std::ceil((maxY - minY + 2 * signatureMargin) * signatureScale));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.scale(signatureScale, signatureScale);
        // The shift is in logical pixels because the scale was set first. With minX 50 it is -42:
        // a point at x 50 moves to 8 and lands on pixel 24.
        painter.translate(-(minX - signatureMargin), -(minY - signatureMargin));
        paintSignatureStrokes(painter, strokes);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return bytes;
}

SignatureBox::SignatureBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("signature-pad-box"));
    setMinimumHeight(160);
    // The corners outside the rounded frame are not painted, so Qt must go on filling the
    // background behind them.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void SignatureBox::clear()
{
    strokes_.clear();
    update();
    Q_EMIT changed();
}

void SignatureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(r, 12, 12);
    painter.fillPath(clip, ScreenColours::now().paper);
    // A drag can leave the box while the button is held. Such points are hidden on the screen but
    // stay in the stroke, and so count in the PNG.
    painter.setClipPath(clip);
    const double baseY = height() - height() * 0.28;
    painter.fillRect(QRectF(24, baseY, std::max(0, width() - 48), 1), withOpacity(ScreenColours::now().ink, 0.26));
    if (strokes_.isEmpty()) {
        QFont f = font();
        f.setPixelSize(22);
        painter.setFont(f);
        painter.setPen(withOpacity(ScreenColours::now().ink, 0.38));
        paintLabel(painter, rect(), Qt::AlignCenter, QStringLiteral("Sign here"));
    }
    paintSignatureStrokes(painter, strokes_);
    // The border is drawn unclipped, or the clip along its middle would cut off its outer half.
    painter.setClipping(false);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(r, 12, 12);
}

void SignatureBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    strokes_.push_back({event->position()});
    update();
    Q_EMIT changed();
}

void SignatureBox::mouseMoveEvent(QMouseEvent* event)
{
    // In a move event button() is empty, so the held buttons are asked. The list can be empty if
    // it was cleared in the middle of a drag; moves are then ignored until the next press.
    if (!(event->buttons() & Qt::LeftButton) || strokes_.isEmpty()) return;
    strokes_.back().push_back(event->position());
    update();
}

void SignatureBox::tabletEvent(QTabletEvent* event)
{
    // A pen draws like the mouse; the synthesised mouse events are not needed then.
    if (event->type() == QEvent::TabletPress) {
        strokes_.push_back({event->position()});
        Q_EMIT changed();
    } else if (event->type() == QEvent::TabletMove && event->buttons() && !strokes_.isEmpty()) {
        strokes_.back().push_back(event->position());
    }
    update();
    // Accepting the event keeps Qt from sending mouse events for the same pen, which would record
    // each stroke twice.
    event->accept();
}
