#pragma once

#include "ui/data_flow/flow_geometry.h"
#include "ui/widgets/tap_area.h"

class QVariantAnimation;

// One box of the map: a node's icon and label, fading when it is not connected to the selection.
class FlowMapBox : public TapArea {
    Q_OBJECT
public:
    FlowMapBox(const FlowNode& node, QWidget* parent);
    const FlowNode& node() const { return node_; }
    void setLook(bool lit, bool selected);
    double targetOpacity() const { return target_; }
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    FlowNode node_;
    QVariantAnimation* fade_;
    double opacity_ = 1;
    double target_ = 1;
    bool selected_ = false;
};
