#include "ui/shared/fleet/generated_helicopter_picture.h"

#include "planning/model_text.h"
#include "ui/widgets/paint_kit.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <utility>

bool hasSkids(const QString& model)
{
    // The entries must be in the form ModelText::key gives, upper case without spaces or dashes,
    // so "BELL206" and not "Bell 206".
    static const QStringList skids{"AS350", "H125", "EC130", "H130", "EC135", "H135", "EC145", "H145", "BK117",
                                   "B206", "B407", "BELL206", "BELL407", "R22", "R44", "R66", "AW119", "A119",
                                   "MD500", "MD902", "AS355", "H120", "EC120"};
    const QString k = ModelText::key(model);
    // A match anywhere in the key counts, so a model such as "H145 D3" is found through "H145". A
    // model that matches no entry, an empty one included, is drawn with wheels.
    return std::any_of(skids.begin(), skids.end(), [&](const QString& s) { return k.contains(s); });
}

void paintGeneratedHelicopter(QPainter& p, const QRectF& box, const GeneratedHelicopter& in)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(box);
    const double w = box.width(), h = box.height(), x = box.x(), y = box.y();
    // colour-data begin: the silhouette stands for a photograph and is drawn in the colours of one.
    QLinearGradient sky(box.topLeft(), box.bottomLeft());
    sky.setColorAt(0, QColor(0xDC, 0xEB, 0xF7));
    sky.setColorAt(0.72, QColor(0xF2, 0xF7, 0xFB));
    p.fillRect(box, sky);
    p.fillRect(QRectF(x, y + 0.78 * h, w, 0.22 * h), QColor(0xD9, 0xE3, 0xD0));

    // The silhouette, side on, nose to the left.
    const double s = std::min(w / 1.6, h);
    // s is the height of the largest 1.6 to 1 area that fits, and o centres that area sideways. A
    // box of 320 by 100 gives s = 100 and a silhouette area 160 wide, starting 80 from the left
    // edge.
    const QPointF o(x + (w - 1.6 * s) / 2, y);
    // Takes fractions of that area, so (0, 0) is its top left corner and (1, 1) its bottom right.
    auto at = [&](double u, double v) { return o + QPointF(u * 1.6 * s, v * s); };
    QPainterPath body;
    body.moveTo(at(0.16, 0.52));
    body.cubicTo(at(0.14, 0.30), at(0.36, 0.27), at(0.52, 0.31));
    body.lineTo(at(0.60, 0.38));
    body.lineTo(at(0.90, 0.38));
    body.lineTo(at(0.93, 0.24));
    body.lineTo(at(0.96, 0.24));
    body.lineTo(at(0.95, 0.45));
    body.lineTo(at(0.60, 0.50));
    body.cubicTo(at(0.54, 0.64), at(0.24, 0.66), at(0.16, 0.52));
    p.setPen(QPen(QColor(0x33, 0x3B, 0x45), std::max(1.0, s / 120)));
    p.setBrush(QColor(0xFA, 0xFA, 0xFA));
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3E, 0x5A, 0x78));
    QPainterPath glass;
    glass.moveTo(at(0.18, 0.44));
    glass.cubicTo(at(0.18, 0.33), at(0.27, 0.31), at(0.31, 0.32));
    glass.lineTo(at(0.31, 0.44));
    glass.closeSubpath();
    p.drawPath(glass);
    p.setBrush(QColor(0x2B, 0x2F, 0x36));
    p.drawRect(QRectF(at(0.38, 0.22), at(0.41, 0.30)));
    p.drawRect(QRectF(at(0.06, 0.20), at(0.76, 0.215)));
    if (hasSkids(in.model)) {
        p.drawRect(QRectF(at(0.20, 0.72), at(0.60, 0.735)));
        p.drawRect(QRectF(at(0.27, 0.62), at(0.28, 0.72)));
        p.drawRect(QRectF(at(0.50, 0.62), at(0.51, 0.72)));
    } else {
        // The two wheels stand where the skid struts would, each under a short leg.
        for (double u : {0.28, 0.50}) {
            p.drawRect(QRectF(at(u - 0.005, 0.62), at(u + 0.005, 0.70)));
            p.drawEllipse(at(u, 0.71), 0.025 * s, 0.025 * s);
        }
    }

    QFont f(in.fontFamily);
    f.setBold(true);
    // Text sizes are stated for an area 300 high. At s = 200 the 18, 56 and 32 become 12, 37 and
    // 21 pixels, and the lower bounds keep the sizes positive in tiny boxes.
    const double scale = s / 300.0;
    f.setPixelSize(std::max(6, qRound(18 * scale)));
    p.setFont(f);
    p.setPen(QColor(0x33, 0x3B, 0x45));
    paintLabel(p, QRectF(at(0.33, 0.40), at(0.60, 0.50)), Qt::AlignCenter, in.registration);
    f.setPixelSize(std::max(8, qRound(56 * scale)));
    p.setFont(f);
    p.setPen(QColor::fromRgba(0xFF0B4584));
    paintLabel(p, QRectF(x, y + 0.76 * h, w * 0.62, 0.24 * h), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("  ") + in.model.toUpper());
    f.setPixelSize(std::max(6, qRound(32 * scale)));
    p.setFont(f);
    p.setPen(QColor::fromRgba(0xFFE31E24));
    paintLabel(p, QRectF(x + w * 0.6, y + 0.76 * h, w * 0.4 - 8, 0.24 * h), Qt::AlignRight | Qt::AlignVCenter,
               in.callsign.toUpper());
    // colour-data end
    p.restore();
}

GeneratedHelicopterPicture::GeneratedHelicopterPicture(GeneratedHelicopter inputs, int width, int height, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), width_(width), height_(height)
{
    setObjectName(QStringLiteral("generated-helicopter"));
    if (width_ > 0) setFixedWidth(width_);
    if (height_ > 0) setFixedHeight(height_);
    // The height follows the width only while both sizes are 0, so width_ and height_ have to be
    // set before this test.
    if (hasHeightForWidth()) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
}

int GeneratedHelicopterPicture::heightForWidth(int width) const { return qRound(width / 1.6); }

QSize GeneratedHelicopterPicture::sizeHint() const
{
    if (width_ > 0 && height_ > 0) return {width_, height_};
    // One fixed side gives the other by the 1.6 ratio: a height of 170 yields 272 by 170.
    if (width_ > 0) return {width_, height_ > 0 ? height_ : qRound(width_ / 1.6)};
    if (height_ > 0) return {qRound(height_ * 1.6), height_};
    return {320, 200};
}

void GeneratedHelicopterPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRectF box = rect();
    if (hasHeightForWidth()) {
        // Keeps 1.6 to 1 in whatever space it gets.
        const double w = std::min(box.width(), box.height() * 1.6);
        // w / 3.2 is half of the height w / 1.6. In 400 by 200, w is 320 and the box starts at
        // (40, 0).
        box = QRectF(box.center() - QPointF(w / 2, w / 3.2), QSizeF(w, w / 1.6));
    }
    paintGeneratedHelicopter(p, box, inputs_);
}
