/*
 * Shows a strip once the stored time of last server contact is too old, and lets the user check
 * the server by hand. Both sync notifications and a successful check write that time through
 * noteReached, and refresh derives visibility from it. The check is a coroutine, so busy_ spans
 * its wait and keeps a second one from starting.
 */
#include "ui/shell/reconnect_banner.h"

#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/server_call.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {
const QString kLastReachedKey = QStringLiteral("server.lastReached");
}

namespace ServerContact {

std::optional<QDateTime> lastReached(const Repo& repo)
{
    const std::optional<Json> value = repo.meta(kLastReachedKey);
    // A missing value and one that is not an integer both count as never reached.
    if (!value || !value->is_int64()) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(value->as_int64(), QTimeZone::utc());
}

void noteReached(Repo& repo, const QDateTime& at)
{
    const std::optional<QDateTime> known = lastReached(repo);
    // The stored time only moves forward, so repeated or older reports cause no write.
    if (known && *known >= at) return;
    repo.setMeta(kLastReachedKey, static_cast<std::int64_t>(at.toMSecsSinceEpoch()));
}

bool isStale(Repo& repo, const QDateTime& now)
{
    const std::optional<QDateTime> known = lastReached(repo);
    if (!known) {
        noteReached(repo, now);
        return false;
    }
    // Exactly 604800000 ms is not yet stale, one more is; a contact later than now gives a
    // negative span and is not stale.
    return known->msecsTo(now) > kStaleMillis;
}

} // namespace ServerContact

ReconnectBanner::ReconnectBanner(Session& session, SyncService& sync, Repo& repo, QWidget* parent)
    : QFrame(parent), session_(session), sync_(sync), repo_(repo)
{
    setObjectName(QStringLiteral("reconnect-banner"));
    setProperty("banner", true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 8);
    auto* row = new QHBoxLayout;
    notice_ = new QLabel(ReconnectTexts::notice, this);
    notice_->setWordWrap(true);
    row->addWidget(notice_, 1);
    button_ = new QPushButton(ReconnectTexts::button, this);
    button_->setObjectName(QStringLiteral("reconnect"));
    button_->setProperty("outlined", true);
    row->addWidget(button_);
    outer->addLayout(row);
    failure_ = new QLabel(ReconnectTexts::failed, this);
    failure_->setWordWrap(true);
    failure_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(ScreenColours::now().red)));
    failure_->hide();
    outer->addWidget(failure_);
    connect(button_, &QPushButton::clicked, this, &ReconnectBanner::reconnect);
    connect(&sync_, &SyncService::changed, this, &ReconnectBanner::syncChanged);
    syncChanged();
}

void ReconnectBanner::syncChanged()
{
    if (sync_.lastSync()) ServerContact::noteReached(repo_, *sync_.lastSync());
    refresh();
}

void ReconnectBanner::refresh()
{
    // A running check keeps the strip up even if a sync refreshes the contact time meanwhile.
    setVisible(busy_ || ServerContact::isStale(repo_, pollNow(repo_)));
}

void ReconnectBanner::reconnect()
{
    if (busy_) return;
    check();
}

QCoro::Task<> ReconnectBanner::check()
{
    // The banner may be destroyed during the wait, so no member may be touched after it until this
    // pointer is tested.
    QPointer<ReconnectBanner> self(this);
    busy_ = true;
    failed_ = false;
    button_->setText(ReconnectTexts::busy);
    button_->setEnabled(false);
    failure_->hide();
    bool reached = false;
    const std::optional<QString> address = session_.serverAddress();
    // Without a server address no call is made and the attempt counts as failed.
    if (address) reached = static_cast<bool>(co_await tryCall(session_.serverInfo(*address)));
    if (!self) co_return;
    busy_ = false;
    failed_ = !reached;
    button_->setText(ReconnectTexts::button);
    button_->setEnabled(true);
    failure_->setVisible(failed_);
    if (reached) {
        ServerContact::noteReached(repo_, pollNow(repo_));
        sync_.kick();
    }
    // Needs busy_ cleared and the new contact stored first, or the strip would stay up after a
    // success.
    refresh();
}
