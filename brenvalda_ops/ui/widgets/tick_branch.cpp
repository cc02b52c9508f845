/*
 * Builds one row for a node and, by recursion, one for each node below it, and turns a tap on a
 * row into a list of leaves to change. A tap runs through tap() to the callback and leaves node_
 * and the checkbox as they were; a new state shows once rows are built from new nodes. The fold
 * flags live in a hash outside the rows that parent and child rows share by pointer, so the hash
 * must outlive them, and a rebuilt row finds its old fold there by id.
 */
#include "ui/widgets/tick_branch.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

QList<TickNode> TickNode::leaves() const
{
    if (children.isEmpty()) return {*this};
    QList<TickNode> out;
    for (const TickNode& c : children) out.append(c.leaves());
    return out;
}

Qt::CheckState TickNode::state() const
{
    // The list is never empty, since a childless node returns itself. Two ticked leaves out of
    // three give a mixed state; a lone leaf can only be ticked or unticked.
    const QList<TickNode> all = leaves();
    const auto ticked = std::count_if(all.begin(), all.end(), [](const TickNode& n) { return n.ticked; });
    if (ticked == 0) return Qt::Unchecked;
    return ticked == all.size() ? Qt::Checked : Qt::PartiallyChecked;
}

TickBranch::TickBranch(const TickNode& node, int depth, TickChange onChanged, QHash<QString, bool>* openFlags,
                       QWidget* parent)
    : QWidget(parent), node_(node), depth_(depth), onChanged_(std::move(onChanged)), openFlags_(openFlags)
{
    // TickTree::branch() finds a row by this name, and the fold flags use the same id, so ids must
    // be unique in the whole tree.
    setObjectName(QStringLiteral("tick-") + node.id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(12 * depth, 0, 0, 0);
    row->setSpacing(0);
    // The slot keeps its 28 pixels even without a fold button, so the checkboxes of leaves and
    // branches at one depth line up.
    auto* slot = new QWidget(this);
    slot->setFixedWidth(28);
    auto* slotRow = new QHBoxLayout(slot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    if (!node.children.isEmpty()) {
        fold_ = new QToolButton(slot);
        fold_->setObjectName(QStringLiteral("tick-fold-") + node.id);
        fold_->setIconSize(QSize(20, 20));
        fold_->setFixedSize(24, 24);
        fold_->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
        slotRow->addWidget(fold_);
        connect(fold_, &QToolButton::clicked, this, &TickBranch::flip);
    }
    row->addWidget(slot);

    box_ = new TickBox(this);
    box_->setTristate(true);
    box_->setCheckState(node.state());
    box_->setEnabled(canTap());
    // clicked comes from the user and not from setCheckState(), so filling in the state above
    // reports no change.
    connect(box_, &QCheckBox::clicked, this, &TickBranch::tap);
    row->addWidget(box_);

    const ColorScheme& s = displayThemeOf(this).scheme;
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("tick-label"));
    label->setTextFormat(Qt::RichText);
    // The label is shown as rich text, so label and note are escaped; a "<" in them would
    // otherwise be read as markup.
    QString html = node.label.toHtmlEscaped();
    if (node.note)
        html += QStringLiteral("&nbsp;&nbsp;<span style=\"font-size: 12px; color: %1;\">%2</span>")
                    .arg(s.primary.name(), node.note->toHtmlEscaped());
    label->setText(html);
    if (!node.children.isEmpty()) label->setProperty("textStyle", QStringLiteral("labelLarge"));
    row->addWidget(label, 1);
    column->addLayout(row);

    if (!node.children.isEmpty()) {
        childBox_ = new QWidget(this);
        auto* childColumn = new QVBoxLayout(childBox_);
        childColumn->setContentsMargins(0, 0, 0, 0);
        childColumn->setSpacing(0);
        for (const TickNode& child : node.children) {
            auto* b = new TickBranch(child, depth + 1, onChanged_, openFlags_, childBox_);
            children_.append(b);
            childColumn->addWidget(b);
        }
        column->addWidget(childBox_);
    }
    // Comes last because it shows or hides childBox_, which must exist by then.
    showOpen();
}

bool TickBranch::isOpen() const
{
    // A fold the user chose wins. Without one, a branch starts open if at least one of its leaves
    // is ticked.
    if (const auto it = openFlags_->constFind(node_.id); it != openFlags_->constEnd()) return *it;
    return node_.state() != Qt::Unchecked;
}

void TickBranch::flip()
{
    (*openFlags_)[node_.id] = !isOpen();
    showOpen();
}

void TickBranch::showOpen()
{
    // fold_ and childBox_ are both made only for nodes with children, so this check also guards
    // childBox_ below.
    if (!fold_) return;
    const bool open = isOpen();
    fold_->setIcon(materialIcon(open ? QStringLiteral("expand_more") : QStringLiteral("chevron_right")));
    fold_->setToolTip(open ? QStringLiteral("Fold") : QStringLiteral("Open"));
    childBox_->setVisible(open);
}

bool TickBranch::canTap() const
{
    const QList<TickNode> all = node_.leaves();
    return std::any_of(all.begin(), all.end(), [](const TickNode& n) { return n.enabled; });
}

void TickBranch::tap()
{
    if (!canTap()) return;
    // Unticked and mixed both go to ticked; only a fully ticked branch is unticked. With A ticked
    // and B unticked, next is true and the change holds just B.
    const bool next = node_.state() != Qt::Checked;
    QList<TickNode> change;
    for (const TickNode& leaf : node_.leaves())
        if (leaf.enabled && leaf.ticked != next) change.append(leaf);
    // The owner may replace the rows from inside this call, so it is the last step.
    if (onChanged_) onChanged_(change, next);
}

QString TickBranch::rowText() const
{
    return node_.note ? node_.label + QStringLiteral("  ") + *node_.note : node_.label;
}

void TickBranch::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the row itself; the open children below handle their own rows.
    if (event->button() == Qt::LeftButton && (!childBox_ || !childBox_->isVisible() || event->position().y() < childBox_->y()))
        tap();
}
