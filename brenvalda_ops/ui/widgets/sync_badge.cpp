#include "ui/widgets/sync_badge.h"

#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/widgets/badges.h"

#include <QHBoxLayout>

SyncBadge::SyncBadge(SyncService& sync, QWidget* parent) : QToolButton(parent), sync_(sync)
{
    setObjectName(QStringLiteral("sync-badge"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    icon_ = new DecoratedIcon(iconFor(static_cast<int>(sync.state())), 24, palette().color(QPalette::ButtonText), {},
                              this);
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon_, 0, Qt::AlignCenter);
    connect(this, &QToolButton::clicked, this, [this] { sync_.kick(0); });
    connect(&sync_, &SyncService::changed, this, &SyncBadge::refresh);
    connect(&sync_.repo(), &Repo::changed, this, &SyncBadge::refresh);
    refresh();
}

QString SyncBadge::iconFor(int state)
{
    switch (static_cast<SyncState>(state)) {
    case SyncState::idle: return QStringLiteral("cloud_done");
    case SyncState::syncing: return QStringLiteral("sync");
    case SyncState::offline: return QStringLiteral("cloud_off");
    case SyncState::error: return QStringLiteral("sync_problem");
    case SyncState::signedOut: return QStringLiteral("cloud_off");
    }
    return QStringLiteral("cloud");
}

QSize SyncBadge::sizeHint() const
{
    return icon_->sizeHint() + QSize(12, 12);
}

void SyncBadge::refresh()
{
    const SyncState state = sync_.state();
    icon_->setIcon(iconFor(static_cast<int>(state)));
    QColor colour = palette().color(QPalette::ButtonText);
    if (state == SyncState::error) colour = QColor(0xFFFF4D4F);
    icon_->setColour(colour);
    icon_->setMarks({.badge = sync_.repo().pendingCount()});
    setToolTip(sync_.label());
    setAccessibleName(sync_.label());
}
