/*
 * Paints the round map buttons and the shade, places a card beside a point and fills a frame as a
 * banner. A button's setters only store state and ask for a repaint; paintEvent() then derives all
 * colours from that state and the current look. The functions in MapOverlays keep nothing between
 * calls, and banner() hands its row and labels back for the caller to extend.
 */
#include "ui/map/map_overlays.h"

#include "ui/theme/map_look.h"
#include "ui/widgets/material_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <algorithm>

HudButton::HudButton(const QString& key, const QString& icon, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent), icon_(icon)
{
    setObjectName(key);
    setToolTip(tooltip);
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
}

void HudButton::setActive(bool on)
{
    // An unchanged state asks for no repaint, so this may be called on every build.
    if (active_ == on) return;
    active_ = on;
    update();
}

void HudButton::setDot(bool on)
{
    if (dot_ == on) return;
    dot_ = on;
    update();
}

void HudButton::setIconName(const QString& icon)
{
    icon_ = icon;
    update();
}

void HudButton::paintEvent(QPaintEvent*)
{
    const MapLook& look = mapLookOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the 1-wide outline falls on whole pixels and is not cut at
    // the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(active_ ? look.accent : mapAlpha(look.accent, 0x55), 1));
    p.setBrush(active_ ? look.accent : mapAlpha(look.glass, 0xE6));
    p.drawEllipse(box);
    const QRectF iconBox(box.center().x() - 10, box.center().y() - 10, 20, 20);
    paintMaterialIcon(p, iconBox, icon_, active_ ? look.glass : look.accent);
    if (dot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(look.amber);
        p.drawEllipse(QRectF(width() - 8 - 8, 8, 8, 8));
    }
}

namespace MapOverlays {

void paintShade(QPainter& painter, const QRectF& area, bool day)
{
    const QColor glass = MapLook::current().glass;
    const double radius = 1.1 * std::min(area.width(), area.height());
    QRadialGradient gradient(area.center(), radius);
    gradient.setColorAt(0, day ? mapAlpha(glass, 0x00) : mapAlpha(glass, 0x33));
    gradient.setColorAt(1, day ? mapAlpha(glass, 0x33) : mapAlpha(glass, 0xAA));
    painter.fillRect(area, gradient);
}

QRectF atPoint(const QPointF& anchor, const QSizeF& layout, double width, double height)
{
    const double W = layout.width(), H = layout.height();
    const double h = std::clamp(height, 0.0, std::max(0.0, H - 24));
    double x = anchor.x() + 8;
    // With a layout 400 wide, a card 200 wide and an anchor at 300, 308 + 200 passes 388, so the
    // card flips to 300 - 8 - 200 = 92.
    if (x + width > W - 12) x = anchor.x() - 8 - width;
    double y = anchor.y() + 8;
    if (y + h > H - 12) y = anchor.y() - 8 - h;
    // The inner max keeps the upper bound from falling below 12, which std::clamp requires. A card
    // too wide for the layout starts at 12 and runs over on the right.
    x = std::clamp(x, 12.0, std::max(12.0, W - width - 12));
    y = std::clamp(y, 12.0, std::max(12.0, H - h - 12));
    return {x, y, width, h};
}

} // namespace MapOverlays

MapOverlays::Banner MapOverlays::banner(QFrame* frame, const QString& key, const QString& border, const QString& icon,
                                        const QColor& iconColour, const QString& title, const QString& line)
{
    frame->setObjectName(key);
    frame->setMaximumWidth(520);
    // The selector names the frame by its key, so the border stays off the labels inside, which
    // are QFrames too. The key must therefore match the object name set above.
    frame->setStyleSheet(mapSheet(QStringLiteral("#%1 { background: @glass/f0; border: 1px solid %2; border-radius: 12px; }"
                                                 " QLabel { color: @text; }")
                                      .arg(key, border)));
    Banner parts;
    parts.row = new QHBoxLayout(frame);
    parts.row->setContentsMargins(14, 10, 10, 10);
    parts.row->addWidget(new IconLabel(icon, 22, iconColour, frame));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    parts.title = new QLabel(title, frame);
    QFont bold = parts.title->font();
    bold.setBold(true);
    parts.title->setFont(bold);
    texts->addWidget(parts.title);
    parts.line = new QLabel(line, frame);
    parts.line->setWordWrap(true);
    parts.line->setMaximumHeight(parts.line->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(parts.line);
    parts.row->addLayout(texts, 1);
    return parts;
}
