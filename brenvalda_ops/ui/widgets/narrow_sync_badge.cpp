/*
 * Creates the badge late and then only shows or hides it by the page's width. The first show that
 * finds the services makes it; from then on each show and each resize of the page calls follow.
 */
#include "ui/widgets/narrow_sync_badge.h"

#include "services/app_services.h"
#include "ui/widgets/sync_badge.h"

#include <QEvent>
#include <QHBoxLayout>

NarrowSyncBadge::NarrowSyncBadge(QWidget* page, QWidget* parent) : QWidget(parent), page_(page)
{
    setObjectName(QStringLiteral("narrow-sync-badge"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page_->installEventFilter(this);
}

// isHidden tells whether the badge itself was hidden, so this can be true while a parent is off
// screen.
bool NarrowSyncBadge::badgeShown() const { return badge_ && !badge_->isHidden(); }

void NarrowSyncBadge::showEvent(QShowEvent* event)
{
    if (!badge_)
        if (AppServices* services = AppScope::of(this)) {
            badge_ = new SyncBadge(services->sync());
            layout()->addWidget(badge_);
        }
    follow();
    QWidget::showEvent(event);
}

bool NarrowSyncBadge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == page_ && event->type() == QEvent::Resize) follow();
    return QWidget::eventFilter(watched, event);
}

void NarrowSyncBadge::follow()
{
    if (badge_) badge_->setVisible(page_->width() < 760);
}
