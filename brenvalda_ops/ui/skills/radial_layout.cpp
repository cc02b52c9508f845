/*
 * Turns a skill tree into an angle and a ring for each node reached from the top: the constructor
 * weighs the leaves, walks the tree once with place and sizes the rings from the total weight.
 * position then combines the stored values into a point.
 */
#include "ui/skills/radial_layout.h"

#include <QtMath>

#include <algorithm>

RadialLayout::RadialLayout(SkillTree tree) : tree_(std::move(tree))
{
    QList<SkillNode> leaves;
    for (const SkillNode& c : tree_.courses())
        if (tree_.depth(c.id) > 0) leaves.append(c);
    for (const SkillNode& c : leaves) deepest_ = std::max(deepest_, tree_.depth(c.id));
    double total = 0;
    for (const SkillNode& c : leaves) total += double(deepest_) / tree_.depth(c.id);
    totalWeight_ = leaves.isEmpty() ? 1.0 : total;
    cursor_ = -M_PI / 2;
    for (const SkillNode& top : tree_.children(std::nullopt)) place(top, 1);
    // With a total weight of 20 and a deepest level of 2 this gives 20 * 130 / (4π), about 207;
    // light trees stay at 150.
    ringGap_ = std::max(150.0, totalWeight_ * 130.0 / (2 * M_PI * deepest_));
    radius_ = deepest_ * ringGap_ + 110;
}

void RadialLayout::place(const SkillNode& node, int ring)
{
    // A stored loop of parents must not recurse for ever.
    if (visiting_.value(node.id) || ring_.contains(node.id)) return;
    visiting_[node.id] = true;
    const QList<SkillNode> kids = tree_.children(node.id);
    if (!kids.isEmpty()) {
        for (const SkillNode& k : kids) place(k, ring + 1);
        // The children must be placed first, as a branch sits midway between its outer two.
        angle_[node.id] = (angle_.value(kids.first().id) + angle_.value(kids.last().id)) / 2;
    } else {
        const double share = (double(deepest_) / tree_.depth(node.id)) * 2 * M_PI / totalWeight_;
        // Half a share back puts the first leaf exactly at the top.
        if (firstLeaf_) {
            cursor_ -= share / 2;
            firstLeaf_ = false;
        }
        angle_[node.id] = cursor_ + share / 2;
        cursor_ += share;
    }
    ring_[node.id] = ring;
    visiting_[node.id] = false;
}

QPointF RadialLayout::position(const QString& id) const
{
    const double a = angle(id);
    const double r = ring(id) * ringGap_;
    return center() + QPointF(std::cos(a), std::sin(a)) * r;
}

int RadialLayout::maxRing() const
{
    int m = 0;
    for (int r : ring_) m = std::max(m, r);
    return m;
}
