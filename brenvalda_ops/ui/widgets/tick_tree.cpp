#include "ui/widgets/tick_tree.h"

#include <QVBoxLayout>

TickTree::TickTree(QList<TickNode> roots, TickChange onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged))
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setRoots(std::move(roots));
}

void TickTree::setRoots(QList<TickNode> roots)
{
    // The old rows may be inside their own tap (the owner rebuilds from onChanged): they go
    // out of the tree now and away once that is over.
    for (TickBranch* old : std::as_const(branches_)) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    branches_.clear();
    for (const TickNode& root : roots) {
        auto* b = new TickBranch(root, 0, onChanged_, &openFlags_, this);
        branches_.append(b);
        column_->addWidget(b);
    }
}

QVariantMap TickTree::viewState() const
{
    QVariantMap folds;
    for (auto it = openFlags_.begin(); it != openFlags_.end(); ++it) folds.insert(it.key(), it.value());
    return folds;
}

void TickTree::setViewState(const QVariantMap& folds)
{
    openFlags_.clear();
    for (auto it = folds.begin(); it != folds.end(); ++it) openFlags_.insert(it.key(), it.value().toBool());
    for (TickBranch* b : findChildren<TickBranch*>()) b->showOpen();
}

TickBranch* TickTree::branch(const QString& id) const
{
    return findChild<TickBranch*>(QStringLiteral("tick-") + id);
}
