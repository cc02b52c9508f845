/*
 * Puts a tab bar above the fleet body and wraps both in a titled scaffold with a sync badge. The
 * single tab has nothing to switch, so the body sits directly in the column.
 */
#include "ui/admin/admin_screen.h"

#include "ui/admin/helicopters_admin_body.h"
#include "ui/widgets/narrow_sync_badge.h"
#include "ui/widgets/page_scaffold.h"

#include <QTabBar>
#include <QVBoxLayout>

AdminScreen::AdminScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("admin-screen"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabBar;
    tabs_->setObjectName(QStringLiteral("admin-tabs"));
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    tabs_->addTab(QStringLiteral("Hangar"));
    column->addWidget(tabs_);
    // Stretch 1 hands the body the height that the tab bar leaves over.
    column->addWidget(new HelicoptersAdminBody(repo), 1);
    scaffold_ = new PageScaffold(QStringLiteral("Admin"), content);
    scaffold_->addAction(new NarrowSyncBadge(this));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
}
