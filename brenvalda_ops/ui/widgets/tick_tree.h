#pragma once

// A tree of labelled checkboxes: a branch ticks and unticks all its leaves at once and shows a
// mixed state while only some are ticked. The tree keeps no ticked state of its own: it
// reports the leaves to change and their new state, and the owner gives it new nodes.

#include "ui/widgets/tick_branch.h"

#include <QHash>
#include <QList>
#include <QVariantMap>
#include <QWidget>

class QVBoxLayout;

class TickTree : public QWidget {
    Q_OBJECT
    // The branches the user folded or unfolded, carried into a new build of the page around it.
    Q_PROPERTY(QVariantMap viewState READ viewState WRITE setViewState)
public:
    TickTree(QList<TickNode> roots, TickChange onChanged, QWidget* parent = nullptr);

    // New nodes; branches the user folded or unfolded stay so.
    void setRoots(QList<TickNode> roots);
    TickBranch* branch(const QString& id) const;
    QList<TickBranch*> rootBranches() const { return branches_; }
    QVariantMap viewState() const;
    void setViewState(const QVariantMap& folds);

private:
    TickChange onChanged_;
    QVBoxLayout* column_;
    QList<TickBranch*> branches_;
    QHash<QString, bool> openFlags_;
};
