/*
 * Mirrors the state of the sync service in an icon, a count and a tooltip. Changes of the service
 * or of its repository lead to refresh(), which reads everything anew, so the badge keeps no copy
 * of the state. A press starts a synchronisation and then reports the service's status line.
 */
#include "ui/widgets/sync_badge.h"

#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/decorated_icon.h"
#include "ui/widgets/message_bar.h"

#include <QEvent>
#include <QHBoxLayout>

SyncBadge::SyncBadge(SyncService& sync, QWidget* parent) : QToolButton(parent), sync_(sync)
{
    setObjectName(QStringLiteral("sync-badge"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    icon_ = new DecoratedIcon(QStringLiteral("cloud_done_outlined"), 24, palette().color(QPalette::ButtonText), {}, this);
    // Lets clicks through to the button; otherwise the icon, which covers its middle, would
    // receive them.
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon_, 0, Qt::AlignCenter);
    connect(this, &QToolButton::clicked, this, &SyncBadge::press);
    connect(&sync_, &SyncService::changed, this, &SyncBadge::refresh);
    connect(&sync_.repo(), &Repo::changed, this, &SyncBadge::refresh);
    // Comes last because refresh() writes to icon_, and gives the badge its first look before any
    // signal arrives.
    refresh();
}

SyncBadge::Look SyncBadge::lookFor(SyncState state, int pending)
{
    switch (state) {
    case SyncState::idle:
        // Only the idle state looks at pending: 3 unsent changes show the upload cloud, none the
        // done cloud. The other states keep their icon, and refresh() adds the count to it.
        return {pending > 0 ? QStringLiteral("cloud_upload_outlined") : QStringLiteral("cloud_done_outlined"), {}};
    case SyncState::syncing: return {QStringLiteral("cloud_sync_outlined"), {}};
    case SyncState::offline: return {QStringLiteral("cloud_off_outlined"), ScreenColours::now().orange};
    case SyncState::error: return {QStringLiteral("sync_problem_outlined"), ScreenColours::now().troubleOnDark};
    case SyncState::signedOut: return {QStringLiteral("lock_outline"), ScreenColours::now().troubleOnDark};
    }
    return {QStringLiteral("cloud_done_outlined"), {}};
}

// The 12 is the layout's margin of 6 on both sides.
QSize SyncBadge::sizeHint() const { return icon_->sizeHint() + QSize(12, 12); }

void SyncBadge::press()
{
    sync_.syncNow(); // runs on in the background
    hideMessage(this);
    // The line as it reads right after the request (syncing, or why it cannot).
    showMessage(this, sync_.label(), {.duration = std::chrono::milliseconds(3000)});
}

void SyncBadge::refresh()
{
    const int pending = sync_.repo().pendingCount();
    // A store that cannot write is a problem whatever the server says.
    const Look look = sync_.writeProblem().isEmpty() ? lookFor(sync_.state(), pending)
                                                            : Look{QStringLiteral("sync_problem_outlined"), ScreenColours::now().troubleOnDark};
    icon_->setIcon(look.icon);
    // The default colour is copied from the palette into the icon, which is why changeEvent() has
    // to refresh when the palette or style changes.
    icon_->setColour(look.colour.isValid() ? look.colour : palette().color(QPalette::ButtonText));
    icon_->setMarks({.badge = pending});
    setToolTip(sync_.label());
    setAccessibleName(sync_.label());
}

void SyncBadge::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) refresh();
    QToolButton::changeEvent(event);
}
