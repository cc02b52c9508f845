/*
 * Listens to the store and calls told_ for notices that pass the filters in check(). The
 * constructor notes the ids already stored, and check() then runs on each change signal of the
 * store. An id joins known_ once its notice has a publication time, so a notice is told at most
 * once.
 */
#include "services/notice_watch.h"

#include "model/person.h"
#include "planning/ntc.h"
#include "services/repo.h"
#include "util/dates.h"

#include <QDateTime>

namespace {
const QString kNotice = QStringLiteral("notice");
} // namespace

NoticeWatch::NoticeWatch(Repo& repo, Told told, QObject* parent) : QObject(parent), repo_(repo), told_(std::move(told))
{
    for (const SyncRecord* record : repo_.ofType(kNotice)) known_.insert(record->id);
    connect(&repo_, &Repo::changed, this, &NoticeWatch::check);
}

void NoticeWatch::check()
{
    const RecordChanges& changes = repo_.changes();
    if (!changes.touches(kNotice) || !told_) return;
    const std::optional<Person> me = repo_.signedInPerson();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC);
    const QString today = todayIso(now);
    for (const QString& id : changes.ids) {
        const SyncRecord* record = repo_.get(id);
        if (!record || record->type != kNotice || known_.contains(id)) continue;
        const Notice notice(record);
        // Still being written (a draft has no publication time yet): it counts once published.
        const std::optional<QDateTime> published = tryParseLocalTime(notice.publishedAt());
        if (!published || record->isDeleted()) continue;
        // Marked before the filters, so a notice they refuse now stays silent even if a later
        // change would let it pass.
        known_.insert(id);
        // Published at 12:00:00, a notice passes up to 12:01:59.999; a difference of 120'000 ms is
        // too old.
        if (!me || notice.authorId() == me->id() || published->msecsTo(now) >= recentMillis) continue;
        if (notice.state(today) != NtcState::active || !notice.isFor(*me) || notice.isReadBy(me->id())) continue;
        told_(id, notice.title(), notice.body());
    }
}
