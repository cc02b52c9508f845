#pragma once

// Places the nodes of a skill tree on rings around a centre: the top-level nodes on the first
// ring, each further level one ring out. Every leaf gets the same length of arc on its own
// ring (deeper leaves a smaller angle), and the rings stand far enough apart that no leaf gets
// less than 130 of arc. Built once, never changed.

#include "skills/skills.h"

#include <QHash>
#include <QPointF>
#include <QSizeF>

class RadialLayout
{
public:
    explicit RadialLayout(SkillTree tree);

    const SkillTree& tree() const { return tree_; }
    double ringGap() const { return ringGap_; }
    double radius() const { return radius_; }
    QPointF center() const { return {radius_, radius_}; }
    QSizeF size() const { return {2 * radius_, 2 * radius_}; }
    // The centre for an id that was not placed.
    QPointF position(const QString& id) const;
    bool placed(const QString& id) const { return ring_.contains(id); }
    // Radians, 0 to the right, growing clockwise (screen axes).
    double angle(const QString& id) const { return angle_.value(id, 0.0); }
    int ring(const QString& id) const { return ring_.value(id, 0); }
    int maxRing() const;

private:
    void place(const SkillNode& node, int ring);

    SkillTree tree_;
    QHash<QString, double> angle_;
    QHash<QString, int> ring_;
    QHash<QString, bool> visiting_;
    double ringGap_ = 150;
    double radius_ = 260;
    int deepest_ = 1;
    double totalWeight_ = 1;
    double cursor_ = 0;
    bool firstLeaf_ = true;
};
