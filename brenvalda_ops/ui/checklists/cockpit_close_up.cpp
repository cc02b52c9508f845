/*
 * Paints the cut-out that CockpitGeometry::closeUp() gives for the boxes, centred and as large as
 * the widget allows; without boxes it paints nothing.
 */
#include "ui/checklists/cockpit_close_up.h"

#include "ui/checklists/cockpit_parts.h"
#include "ui/theme/display_theme.h"

#include <QPainter>

CockpitCloseUp::CockpitCloseUp(const CockpitMap* map, QList<CockpitArea> boxes, QWidget* parent)
    : QWidget(parent), image_(cockpitPicture(*map)), boxes_(std::move(boxes))
{
    setObjectName(QStringLiteral("cockpit-closeup"));
}

void CockpitCloseUp::paintEvent(QPaintEvent*)
{
    if (boxes_.isEmpty()) return;
    const QRectF cut = CockpitGeometry::closeUp(boxes_);
    const double c = CockpitMap::aspect * cut.width() / cut.height();
    const double W = width(), H = height();
    // The tighter side decides: with c = 2, a 300 by 100 widget shows 200 by 100.
    QSizeF shown = H < W / c ? QSizeF(c * H, H) : QSizeF(W, W / c);
    const QPointF origin((W - shown.width()) / 2, (H - shown.height()) / 2);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(QRectF(origin, shown));
    // Size of the whole picture at this zoom: a cut 0.25 wide shown at 200 makes it 800, and the
    // clip hides the rest.
    const double fullW = shown.width() / cut.width(), fullH = shown.height() / cut.height();
    p.translate(origin.x() - fullW * cut.left(), origin.y() - fullH * cut.top());
    p.drawImage(QRectF(0, 0, fullW, fullH), image_);
    CockpitParts::paintBoxes(p, fullW, fullH, boxes_, std::nullopt, displayThemeOf(this).look.warn);
}
