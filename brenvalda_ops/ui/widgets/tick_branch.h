#pragma once

// The nodes of a TickTree and its rows: a branch ticks and unticks all its leaves at once and
// shows a mixed state while only some are ticked.

#include "ui/widgets/tick_box.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

struct TickNode {
    QString id;
    QString label;
    QList<TickNode> children = {};
    // A leaf's state; branches take theirs from their leaves.
    bool ticked = false;
    bool enabled = true;
    // A short remark after the label ("added", "removed").
    std::optional<QString> note = {};

    // The node itself when it has no children, else its children's leaves depth first.
    QList<TickNode> leaves() const;
    // Unticked, ticked or mixed, from the leaves.
    Qt::CheckState state() const;
};

using TickChange = std::function<void(const QList<TickNode>& leaves, bool ticked)>;

// One row of the tree and, below it, its open children.
class TickBranch : public QWidget {
    Q_OBJECT
public:
    TickBranch(const TickNode& node, int depth, TickChange onChanged, QHash<QString, bool>* openFlags,
               QWidget* parent = nullptr);

    const TickNode& node() const { return node_; }
    bool isOpen() const;
    // Flips open, as the fold button does.
    void flip();
    // Taps the row (or the checkbox): ticks or unticks the changeable leaves.
    void tap();
    bool canTap() const;

    TickBox* checkBox() const { return box_; }
    QToolButton* foldButton() const { return fold_; }
    // The label, and two spaces and the note when there is one.
    QString rowText() const;
    QList<TickBranch*> childBranches() const { return children_; }
    // Shows the children or hides them, as the tree's folds say now.
    void showOpen();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TickNode node_;
    int depth_;
    TickChange onChanged_;
    QHash<QString, bool>* openFlags_;
    TickBox* box_;
    QToolButton* fold_ = nullptr;
    QWidget* childBox_ = nullptr;
    QList<TickBranch*> children_;
};
