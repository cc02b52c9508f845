#include "ui/base/roster_tab.h"

#include "ui/base/roster_overview.h"

#include <QVBoxLayout>

RosterTab::RosterTab(Repo* repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("roster-tab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    board_ = new RosterOverview(repo, this);
    layout->addWidget(board_);
}
