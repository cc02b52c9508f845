/*
 * Shows a line with the time to a poll's start or end, or the time it ended. A one-second timer
 * calls refresh, which looks the poll up by id each time, so changes in the store show at the next
 * tick.
 */
#include "ui/voting/poll_time_label.h"

#include "model/lookups.h"
#include "safety/poll.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/voting/poll_texts.h"
#include "ui/voting/voting_parts.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>

#include <chrono>

PollTimeLabel::PollTimeLabel(Repo& repo, const QString& pollId, bool large, QWidget* parent)
    : QWidget(parent), repo_(repo), pollId_(pollId), icon_(new IconLabel(QStringLiteral("schedule"), large ? 22 : 15)),
      text_(new QLabel)
{
    setObjectName(QStringLiteral("poll-time"));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(icon_);
    l->addWidget(text_);
    l->addStretch();
    text_->setStyleSheet(large ? QStringLiteral("font-weight: 700; font-size: 16px;") : QStringLiteral("font-weight: 600; font-size: 12px;"));
    // Without this first call the text would stay blank until the timer fires a second later.
    refresh();
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, &PollTimeLabel::refresh);
    tick_.start();
}

QString PollTimeLabel::text() const { return text_->text(); }

void PollTimeLabel::refresh()
{
    const std::optional<Poll> poll = PollLookups::poll(repo_, pollId_);
    // A poll that is no longer in the store leaves the last icon and text standing.
    if (!poll) return;
    // One reading of the clock serves both the state and the remaining time, so the two agree.
    const QDateTime now = pollNow(repo_);
    const auto until = [&now](const QDateTime& t) { return std::chrono::milliseconds(now.msecsTo(t)); };
    QString icon, text;
    switch (poll->state(now)) {
    case PollState::upcoming:
        icon = QStringLiteral("schedule");
        // A start 90 seconds away gives "Starts in 00:01:30"; a missing start counts as now and
        // gives 00:00:00.
        text = QStringLiteral("Starts in ") + pollCountdown(until(poll->startAt().value_or(now)));
        break;
    case PollState::open:
        if (const std::optional<QDateTime> end = poll->endAt()) {
            icon = QStringLiteral("timer");
            text = pollCountdown(until(*end)) + QStringLiteral(" left");
        } else {
            icon = QStringLiteral("all_inclusive");
            text = QStringLiteral("Open until closed");
        }
        break;
    case PollState::closed:
    case PollState::archived:
        icon = QStringLiteral("event_available");
        text = QStringLiteral("Ended ") + pollTime(votingEnded(*poll, now));
        break;
    }
    icon_->setIcon(icon);
    text_->setText(text);
}
