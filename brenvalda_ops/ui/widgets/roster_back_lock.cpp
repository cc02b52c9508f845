/*
 * Computes the local start of the day seven days back and provides a button that only forwards its
 * click to the given action.
 */
#include "ui/widgets/roster_back_lock.h"

#include "ui/widgets/material_icon.h"
#include "util/dates.h"

QDateTime rosterBackLimit(const std::optional<QDateTime>& now)
{
    const QDate today = (now ? toLocal(*now) : localNow()).date();
    // On 15 May this gives the start of 8 May; startOfDay also copes with days whose midnight a
    // clock change skips.
    return today.addDays(-7).startOfDay(localZone());
}

RosterBackLock::RosterBackLock(std::function<void()> onPressed, bool dense, QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("roster-back-lock"));
    setIcon(materialIcon(QStringLiteral("lock_outline")));
    setIconSize(QSize(24, 24));
    setToolTip(QStringLiteral("Earlier than 7 days ago is locked. Press to unlock."));
    if (dense) setStyleSheet(QStringLiteral("QToolButton { padding: 2px; }"));
    connect(this, &QToolButton::clicked, this, [onPressed] { if (onPressed) onPressed(); });
}
