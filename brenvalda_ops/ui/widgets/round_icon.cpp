/*
 * Paints a filled disc and an icon centred on it, both from values fixed at construction.
 */
#include "ui/widgets/round_icon.h"

#include "ui/widgets/material_icon.h"

#include <QPainter>

RoundIcon::RoundIcon(const QString& icon, int size, int iconSize, const QColor& background, const QColor& foreground, QWidget* parent)
    : QWidget(parent), icon_(icon), iconSize_(iconSize), background_(background), foreground_(foreground)
{
    setFixedSize(size, size);
}

void RoundIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background_);
    p.drawEllipse(rect());
    // Equal margins on both sides: a size of 40 with an icon of 24 starts it at (40 - 24) / 2 = 8.
    const QRectF glyph((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_, iconSize_);
    paintMaterialIcon(p, glyph, icon_, foreground_);
}
