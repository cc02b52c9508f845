/*
 * Holds the poll lookups, which read the repo at each call and cache nothing.
 */
#include "ui/voting/voting_parts.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "util/counted.h"

QString votingPeople(qint64 n) { return counted(n, QStringLiteral("person"), QStringLiteral("people")); }

QList<Poll> votingVisible(const Repo& repo, const std::optional<Person>& me)
{
    QList<Poll> out;
    // Nobody signed in means no polls, not an unfiltered list.
    if (!me) return out;
    for (const Poll& p : PollLookups::polls(repo))
        if (p.visibleFor(*me, repo)) out.append(p);
    return out;
}

QDateTime votingEnded(const Poll& p, const QDateTime& now)
{
    // Without an end the result is an invalid QDateTime.
    return p.endedAt(now).value_or(QDateTime());
}
