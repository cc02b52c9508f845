/*
 * Shows the archived polls visible to the signed-in person as a list of cards, or a hint when
 * there are none.
 */
#include "ui/voting/poll_archive_screen.h"

#include "model/person.h"
#include "safety/poll.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/voting/poll_card.h"
#include "ui/voting/voting_parts.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/page_body.h"

#include <QVBoxLayout>

#include <algorithm>

PollArchiveScreen::PollArchiveScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("poll-archive-screen"));
    // The builder keeps only a reference to the repo, so the repo must outlive this page.
    auto* page = new BuiltPage(repo, QStringLiteral("Archived polls"), [&repo](BuiltPage*) -> QWidget* {
        const std::optional<Person> me = repo.signedInPerson();
        // One moment serves both the filter and the sort, so a poll cannot change state between
        // the two steps.
        const QDateTime now = pollNow(repo);
        QList<Poll> archived;
        for (const Poll& p : votingVisible(repo, me))
            if (p.state(now) == PollState::archived) archived.append(p);
        // Greater-than puts the latest end first; polls that ended at the same moment keep the
        // order votingVisible() gave them.
        std::stable_sort(archived.begin(), archived.end(), [&now](const Poll& a, const Poll& b) { return votingEnded(a, now) > votingEnded(b, now); });
        if (archived.isEmpty())
            return new EmptyHint(QStringLiteral("inventory_2"), QStringLiteral("No archived polls yet. Polls come here a week after they end."));
        auto* body = new PageBody(900);
        for (const Poll& p : archived) body->addWidget(new PollCard(repo, p, *me));
        return body;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}
