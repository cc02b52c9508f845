#include "ui/admin/admin_screen.h"

#include "services/app_services.h"
#include "ui/admin/fleet_view.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/sync_badge.h"

#include <QTabBar>
#include <QVBoxLayout>

namespace {
constexpr int adminScreenWide = 760;
}

HelicoptersAdminBody::HelicoptersAdminBody(Repo* repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("helicopters-admin-body"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    slot_ = new QWidget;
    slot_->setObjectName(QStringLiteral("admin-fleet-slot"));
    auto* slotLayout = new QVBoxLayout(slot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(new FleetView(repo));
    layout->addWidget(slot_, 1);
}

AdminScreen::AdminScreen(Repo* repo, QWidget* parent) : QWidget(parent)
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
    column->addWidget(new HelicoptersAdminBody(repo), 1);
    scaffold_ = new PageScaffold(QStringLiteral("Admin"), content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
}

void AdminScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeBadge();
}

void AdminScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBadge();
}

// The sync badge stands in the bar only below 760 logical pixels.
void AdminScreen::placeBadge()
{
    const bool narrow = width() < adminScreenWide;
    if (narrow && !badge_) {
        if (AppServices* services = AppScope::of(this)) {
            badge_ = new SyncBadge(services->sync());
            badge_->setObjectName(QStringLiteral("admin-sync-badge"));
            scaffold_->addAction(badge_);
        }
    }
    if (badge_) badge_->setVisible(narrow);
}
