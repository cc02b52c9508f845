/*
 * Paints one node of the map as a tappable box and fades it as the selection changes. setLook
 * picks a target opacity, the animation moves opacity_ towards it, and paintEvent draws with
 * whatever opacity_ holds at that moment.
 */
#include "ui/data_flow/flow_map_box.h"

#include "ui/data_flow/data_flow_parts.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QPainter>
#include <QVariantAnimation>

FlowMapBox::FlowMapBox(const FlowNode& node, QWidget* parent) : TapArea(parent), node_(node)
{
    setHighlight(false);
    setObjectName(QStringLiteral("flow-") + node.id);
    setToolTip(node.about);
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(150);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacity_ = v.toDouble();
        update();
    });
}

void FlowMapBox::setLook(bool lit, bool selected)
{
    const double target = lit ? 1.0 : 0.25;
    if (selected != selected_) {
        selected_ = selected;
        update();
    }
    // Repeating the same target leaves a running fade alone. A new target starts from the present
    // opacity_, so a fade reversed at 0.6 goes on from there without a jump.
    if (target == target_) return;
    target_ = target;
    fade_->stop();
    fade_->setStartValue(opacity_);
    fade_->setEndValue(target);
    fade_->start();
}

void FlowMapBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    const QColor color = flowNodeColor(node_);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(color, 0.7), 1));
    p.setBrush(selected_ ? withOpacity(color, 0.3) : ScreenColours::now().flowCanvas);
    p.drawRoundedRect(box, 4, 4);
    paintMaterialIcon(p, QRectF(4, 3, 16, 16), node_.icon, color);
    // A node with a doc gives up room for the corner icon: at width 150 the label spans 24 to 132
    // and the icon 134 to 146.
    const double right = node_.doc ? width() - 18 : width() - 4;
    p.setPen(ScreenColours::now().flowNearWhite);
    DataFlowUi::fittedText(p, QRectF(24, 0, right - 24, height()), node_.label, sizedFont(font(), 12, selected_ ? 700 : 400),
                         Qt::AlignLeft);
    if (node_.doc) paintMaterialIcon(p, QRectF(width() - 16, 5, 12, 12), QStringLiteral("open_in_full"), withOpacity(color, 0.8));
}
