/*
 * Shows the polls the signed-in person may see in three groups: open, starting soon and results. A
 * five-second timer asks the page's builder for a rebuild, and build then reads the store and the
 * clock anew, sorts each poll into a group by its state at that moment and returns a fresh body.
 * The screen keeps no poll data between builds. The toolbar and the add button are set on the
 * lasting page, so build has to set them each time.
 */
#include "ui/voting/voting_screen.h"

#include "model/lookups.h"
#include "model/person.h"
#include "safety/poll.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/voting/poll_archive_screen.h"
#include "ui/voting/poll_card.h"
#include "ui/voting/poll_editor.h"
#include "ui/voting/voting_parts.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/narrow_sync_badge.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"

#include <QLabel>
#include <QToolButton>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QDateTime votingEndKey(const Poll& p)
{
    // A poll without an end gets a date beyond real ones and so sorts last: ends of 10:00, none
    // and 09:00 come out as 09:00, 10:00, none.
    return p.endAt().value_or(QDateTime(QDate(9999, 12, 31), QTime(0, 0), QTimeZone::utc()));
}

QWidget* votingHeading(const QString& title, const QString& subtitle = {})
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 8, 0, 4);
    auto* t = new QLabel(title);
    t->setObjectName(QStringLiteral("voting-heading"));
    t->setStyleSheet(QStringLiteral("font-weight: 700;"));
    l->addWidget(t);
    if (!subtitle.isEmpty()) {
        auto* s = new QLabel(subtitle);
        s->setProperty("textStyle", QStringLiteral("bodySmall"));
        l->addWidget(s);
    }
    return w;
}

} // namespace

bool VotingScreen::attentionDot(const Repo& repo)
{
    const std::optional<Person> me = repo.signedInPerson();
    // Nobody signed in gives false; the test of me must come first, as *me is read after it.
    return me && !PollLookups::unvotedPolls(repo, *me, pollNow(repo)).isEmpty();
}

VotingScreen::VotingScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("voting-screen"));
    page_ = new BuiltPage(repo, QStringLiteral("Voting"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
    // Polls move between the groups when a start or an end passes.
    tick_.setInterval(5000);
    connect(&tick_, &QTimer::timeout, page_->builder(), &RepoBuilder::scheduleRebuild);
    tick_.start();
}

QWidget* VotingScreen::build(BuiltPage* page)
{
    const std::optional<Person> me = repo_.signedInPerson();
    const bool managing = PollRules::canManage(me);
    // Read once, so that all polls are grouped and sorted against the same moment.
    const QDateTime now = pollNow(repo_);
    const QList<Poll> visible = votingVisible(repo_, me);
    QList<Poll> open, soon, results;
    int archived = 0;
    for (const Poll& p : visible) {
        switch (p.state(now)) {
        case PollState::open: open.append(p); break;
        case PollState::upcoming: soon.append(p); break;
        case PollState::closed: results.append(p); break;
        // Archived polls are only counted here, for the number on the archive button.
        case PollState::archived: ++archived; break;
        }
    }
    // Stable, so polls with the same end keep the store's order and do not swap places between
    // rebuilds.
    std::stable_sort(open.begin(), open.end(), [](const Poll& a, const Poll& b) { return votingEndKey(a) < votingEndKey(b); });
    std::stable_sort(soon.begin(), soon.end(), [&now](const Poll& a, const Poll& b) { return a.startAt().value_or(now) < b.startAt().value_or(now); });
    // The comparison is reversed: the poll that ended last comes first.
    std::stable_sort(results.begin(), results.end(), [&now](const Poll& a, const Poll& b) { return votingEnded(a, now) > votingEnded(b, now); });

    auto* archive = new QToolButton;
    archive->setObjectName(QStringLiteral("voting-archive"));
    archive->setIcon(materialIcon(QStringLiteral("inventory_2")));
    archive->setToolTip(QStringLiteral("Archived polls"));
    archive->setText(archived > 0 ? QString::number(archived) : QString());
    archive->setToolButtonStyle(archived > 0 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    archive->setProperty("badge", archived);
    connect(archive, &QToolButton::clicked, this, [this] { pushPage(this, new PollArchiveScreen(repo_)); });
    // Toolbar and add button are set before the early returns below, so they are also right when
    // only a hint is shown.
    page->setActions({archive, new NarrowSyncBadge(this)});
    if (managing) page->setFab(QStringLiteral("add"), QStringLiteral("New poll"), QStringLiteral("voting-new"), [this] {
        pushPage(this, new PollEditor(repo_, std::nullopt));
    });
    else page->setFab(QString(), QString(), QString(), {});

    // Has to stay above the group lambda, which reads *me for each card.
    if (!me) return new EmptyHint(QStringLiteral("person_off"), QStringLiteral("Profile not loaded yet - syncing..."));
    if (open.isEmpty() && soon.isEmpty() && results.isEmpty())
        return new EmptyHint(QStringLiteral("how_to_vote"), managing ? QStringLiteral("No polls right now. Make one with \"New poll\".")
                                                                     : QStringLiteral("No polls right now. The office, management and creators make them."));
    auto* body = new PageBody(900, {12, 12, 12, 88});
    const auto group = [&](const QString& title, const QList<Poll>& polls, const QString& subtitle = {}) {
        // An empty group leaves out its heading too.
        if (polls.isEmpty()) return;
        body->addWidget(votingHeading(title, subtitle));
        for (const Poll& p : polls) body->addWidget(new PollCard(repo_, p, *me));
    };
    group(QStringLiteral("Open"), open);
    group(QStringLiteral("Starting soon"), soon);
    group(QStringLiteral("Results"), results, QStringLiteral("Shown here for a week after the end, then in the archive."));
    return body;
}
