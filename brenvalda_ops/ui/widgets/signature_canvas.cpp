/*
 * Records pen strokes as lists of points and draws them with the same routine on screen and into a
 * PNG. A press starts a stroke, moves extend the last one, and png() shifts them all so that the
 * picture starts just outside the drawing.
 */
#include "ui/widgets/signature_canvas.h"

#include "ui/theme/screen_colours.h"

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

SignatureCanvas::SignatureCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("signature-canvas"));
    setMinimumSize(320, 140);
    // Without this the paper colour set in the palette below would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ScreenColours::now().paper);
    setPalette(pal);
}

void SignatureCanvas::mousePressEvent(QMouseEvent* event)
{
    // The stroke starts with the pressed point, so a tap without a move is kept as a dot.
    strokes_.append({event->position()});
    update();
}

void SignatureCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (strokes_.isEmpty() || !(event->buttons() & Qt::LeftButton)) return;
    strokes_.last().append(event->position());
    update();
}

namespace {
void paintStrokes(QPainter& p, const QList<QList<QPointF>>& strokes, const QPointF& offset)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ScreenColours::now().ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const auto& s : strokes) {
        // A path with a single point has no line to draw, so a dot such as that on an i is drawn
        // by itself.
        if (s.size() == 1) {
            p.drawPoint(s.first() - offset);
            continue;
        }
        QPainterPath path(s.first() - offset);
        for (qsizetype i = 1; i < s.size(); ++i) path.lineTo(s[i] - offset);
        p.drawPath(path);
    }
}
} // namespace

void SignatureCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintStrokes(p, strokes_, {});
}

QByteArray SignatureCanvas::png() const
{
    QRectF box;
    // Each point counts as a 1 by 1 rectangle, since united() ignores null ones. Points (10, 20)
    // and (50, 40) give 41 by 21; the margin of 4 makes it 49 by 29 from (6, 16), so the first
    // point lands at (4, 4).
    for (const auto& s : strokes_)
        for (const QPointF& pt : s) box = box.isNull() ? QRectF(pt, QSizeF(1, 1)) : box.united(QRectF(pt, QSizeF(1, 1)));
    // The margin leaves room for the pen, which is 3 wide and reaches past the outermost points.
    box.adjust(-4, -4, 4, 4);
    QImage img(box.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&img);
        paintStrokes(p, strokes_, box.topLeft());
    }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}
