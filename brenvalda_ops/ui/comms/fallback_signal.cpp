/*
 * Decides whether the phone fallback is called for and shows that on a button. reasonOf weighs the
 * server first, then the user's unsent messages, then unread missions, and the first match is the
 * one reason given. FallbackButton starts hidden, looks up the services when it is shown and from
 * then on evaluates again at each change notice. evaluate keeps the result in reason_, which a
 * click passes on to the checklist page.
 */
#include "ui/comms/fallback_signal.h"

#include "comms/comms_lookups.h"
#include "comms/fallback.h"
#include "model/lookups.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/server_pool.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "ui/comms/chat_messages.h"
#include "ui/comms/fallback_page.h"
#include "ui/comms/oc_view.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"

#include <QHBoxLayout>

namespace FallbackSignal {

// Server trouble is reported even when nobody is signed in; the message and mission checks need a
// person the store knows.
std::optional<QString> reasonOf(std::optional<bool> serverReachable, SyncState sync, const Repo& repo,
                                const std::optional<QString>& actingForId)
{
    if (serverReachable == false) return serverReason;
    // The sync state counts only while reachability is unknown: with true and SyncState::error
    // this line is passed over and the messages are checked next.
    if (!serverReachable && (sync == SyncState::offline || sync == SyncState::error)) return serverReason;
    const std::optional<QString>& me = repo.userId();
    if (!me || !Lookups::person(repo, *me)) return std::nullopt;
    const QDateTime now = commsNow(repo);
    for (const SyncRecord* record : repo.indexed(ChatMessage::bySender(), *me)) {
        const ChatMessage message(*record);
        if (message.isDeleted() || message.from() != *me) continue;
        const std::optional<QDateTime> at = message.at();
        // The age must exceed the limit: a message pending for 60,000 ms is passed over, at 60,001
        // ms it counts. A time in the future gives a negative age and does not count.
        if (at && repo.hasPending(record->id) && at->msecsTo(now) > unsentMillis) return messageReason;
    }
    for (const ChatMessage& mission : OpenMissions::openMissions(repo, now)) {
        // Without a centre to act for, only missions the user sent count.
        const bool own = mission.from() == *me || (actingForId && mission.onBehalfOf() == actingForId);
        const std::optional<QDateTime> at = mission.at();
        // A mission without recipients has nobody to read it, and a single reader is enough to
        // settle it; otherwise it counts after more than 180,000 ms.
        if (own && at && !mission.recipients().isEmpty() && mission.readers().isEmpty() &&
            at->msecsTo(now) > unreadMissionMillis)
            return missionReason;
    }
    return std::nullopt;
}

std::optional<QString> reason(const AppServices& services)
{
    const std::shared_ptr<ServerPool>& pool = services.session().serverPool();
    const std::optional<Person> centre = OcView::centre(services.repo(), services.repo().userId());
    // No pool leaves reachability unknown, so reasonOf then judges the server by the sync state
    // alone.
    return reasonOf(pool ? pool->serverReachable() : std::nullopt, services.sync().state(), services.repo(),
                    centre ? std::optional<QString>(centre->id()) : std::nullopt);
}

} // namespace FallbackSignal


FallbackButton::FallbackButton(std::optional<QString> baseId, bool compact, QWidget* parent)
    : QWidget(parent), baseId_(std::move(baseId)), compact_(compact)
{
    setObjectName(QStringLiteral("fallback-button"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, compact ? 0 : 4, 0, compact ? 0 : 4);
    if (compact) {
        auto* b = new QToolButton(this);
        b->setAutoRaise(true);
        button_ = b;
    } else {
        button_ = new QPushButton(this);
    }
    button_->setObjectName(QStringLiteral("fallback-open"));
    layout->addWidget(button_);
    // Hidden inside, never itself: the first show is when it finds the services.
    button_->setVisible(false);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(button_, &QAbstractButton::clicked, this, [this] {
        if (AppServices* services = AppScope::of(this))
            pushPage(this, FallbackPage::scaffold(services->repo(), baseId_, reason_));
    });
}

void FallbackButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    hookUp();
}

void FallbackButton::hookUp()
{
    // hooked_ is set only once services are found, so a show without them leaves the next show to
    // try again, while later shows cannot connect twice.
    if (hooked_) return;
    AppServices* services = AppScope::of(this);
    if (!services) return;
    hooked_ = true;
    connect(&services->repo(), &Repo::changed, this, &FallbackButton::evaluate);
    connect(&services->sync(), &SyncService::changed, this, &FallbackButton::evaluate);
    if (const std::shared_ptr<ServerPool>& pool = services->session().serverPool())
        connect(pool.get(), &ServerPool::reachableChanged, this, &FallbackButton::evaluate);
    // The signals report only later changes, so the present state is worked out here.
    evaluate();
}

void FallbackButton::evaluate()
{
    AppServices* services = AppScope::of(this);
    if (!services) return;
    const std::optional<Person> me = services->repo().signedInPerson();
    if (!me || !FallbackRules::canRun(*me)) {
        button_->setVisible(false);
        layout()->setContentsMargins(0, 0, 0, 0);
        return;
    }
    reason_ = FallbackSignal::reason(*services);
    const QColor red = kAlertRed;
    if (compact_) {
        button_->setIcon(materialIcon(QStringLiteral("phone_forwarded"), reason_ ? red : QColor()));
        button_->setToolTip(reason_ ? QStringLiteral("Fallback: ") + *reason_ : QStringLiteral("Fallback checklist (phone)"));
        // HexArgb keeps the alpha: 0.15 becomes 26 in hex, giving #26 followed by the red, where
        // plain name() would drop it.
        QColor light = red;
        light.setAlphaF(0.15f);
        button_->setStyleSheet(reason_ ? QStringLiteral("background: %1; border-radius: 16px;").arg(light.name(QColor::HexArgb))
                                       : QString());
    } else {
        button_->setIcon(materialIcon(QStringLiteral("phone_forwarded"), reason_ ? ScreenColours::now().onFill : QColor()));
        button_->setText(reason_ ? *reason_ + QStringLiteral(": fallback by phone") : QStringLiteral("Fallback checklist (phone)"));
        button_->setMinimumHeight(reason_ ? 52 : 44);
        button_->setStyleSheet(reason_ ? QStringLiteral("QPushButton { background: %1; color: %2; font-weight: bold; }")
                                             .arg(red.name(), cssColour(ScreenColours::now().onFill))
                                       : QString());
        button_->setProperty("alarm", reason_.has_value());
    }
    if (!compact_) layout()->setContentsMargins(0, 4, 0, 4);
    button_->setVisible(true);
}
