#include "ui/widgets/todo_grid.h"

#include "ui/widgets/flow_layout.h"

TodoGrid::TodoGrid(const QList<QWidget*>& tiles, QWidget* parent) : QWidget(parent)
{
    auto* flow = new FlowLayout(this, 8, 8);
    // Room for the badges, which reach 6 above and 4 beyond their tiles.
    flow->setContentsMargins(0, 6, 4, 0);
    for (QWidget* t : tiles) flow->addWidget(t);
}
