/*
 * Turns staged roster edits into change lines for each person, and turns such lines, or a course
 * assignment, into the fields of a notification. rosterChangesByPerson compares the two records of
 * a change: day states go through compareStates, while the other known types compare their marked
 * people and get their wording from whatOf. A Collector groups the lines by person and sorts them
 * by date at the end. One person's lines are what rosterNotification takes as its input. The
 * lookup is only read here, for names and course descriptions.
 */
#include "roster/roster_notices.h"

#include "model/day_status.h"
#include "model/lookups.h"
#include "model/notification.h"
#include "model/roster.h"
#include "model/sort_keys.h"
#include "roster/roster_category.h"
#include "roster/roster_events.h"
#include "roster/roster_members.h"
#include "skills/skills.h"
#include "util/dates.h"

#include <QHash>
#include <QSet>

namespace {

// An absent record and a field without text both read as the empty string, so callers need no null
// check but cannot tell the two apart.
QString recordTextOf(const SyncRecord* rec, FieldKey key)
{
    return rec ? rec->str(key).value_or(QString()) : QString();
}

// The people marked true; none for an absent or deleted record.
QStringList marked(const SyncRecord* rec)
{
    // A deleted record counts as having nobody on it, so deleting a shift reports its people as
    // removed and reviving it reports them as added.
    if (!rec || rec->isDeleted()) return {};
    return RosterMembers::marked(*rec);
}

// The lines under "Added to" a course event: its time, or the day to finish a self-paced
// course by, then the course description.
QString courseInfo(const RecordLookup& lookup, const SyncRecord& event)
{
    // A kind that names no course gives an empty text, which leaves the notice line as it is.
    const auto courseId = RosterEventKind::courseId(recordTextOf(&event, "kind"));
    if (!courseId) return {};
    const CourseBlueprint blueprint = CourseBlueprints::courseBlueprint(lookup, *courseId);
    const bool selfPaced = blueprint.mode == CourseMode::selfPaced;
    QStringList lines;
    // A self-paced course shows its date as a deadline instead, even when the event has a time.
    if (const QString time = recordTextOf(&event, "time"); !time.isEmpty() && !selfPaced)
        lines.append(QStringLiteral("At ") + time);
    if (selfPaced) lines.append(QStringLiteral("Do it online by ") + formDate(recordTextOf(&event, "date")));
    lines.append(blueprint.infoLines());
    if (lines.isEmpty()) return {};
    for (QString& line : lines) line.prepend(QStringLiteral("  "));
    // The leading line break lets the result be appended straight to the "Added to" text, so a
    // time of 09:00 shows as an indented "At 09:00" on the line below.
    return u'\n' + lines.join(u'\n');
}

// Words the record so that it can follow "Added to" or "Removed from". info is an output that is
// set for events only, so the caller passes it in empty. nullopt marks a record type that gives no
// notice, and the caller then skips the change.
std::optional<QString> whatOf(const RecordLookup& lookup, const SyncRecord& after, QString& info)
{
    if (after.type == Roster::recordType) {
        const Roster roster(after);
        // An activity that the lookup does not find still gives a readable line, one that starts
        // with "A shift".
        const auto activity = Lookups::activity(lookup, roster.activityId());
        const QString shift = roster.isExtra() ? roster.shiftLabel() : label(roster.shift()).toLower() + QStringLiteral(" shift");
        return (activity ? activity->displayName() : QStringLiteral("A shift")) + QStringLiteral(", ") + shift;
    }
    if (after.type == TeamRoster::recordType) {
        const auto category = TeamRoster(after).category();
        const auto base = Lookups::base(lookup, recordTextOf(&after, "baseId"));
        return (category ? label(*category) : QStringLiteral("Office")) + QStringLiteral(", ") + (base ? base->name() : QString());
    }
    if (after.type == RosterEvent::recordType) {
        info = courseInfo(lookup, after);
        return RosterEventLookups::eventName(lookup, recordTextOf(&after, "kind"));
    }
    return std::nullopt;
}

// Groups lines by person in the order in which people first appear. at_ holds indexes into out_
// and not pointers, because appending to the list can move its elements.
class Collector
{
public:
    void add(const QString& personId, const QString& date, const QString& text)
    {
        auto it = at_.find(personId);
        if (it == at_.end()) {
            it = at_.insert(personId, out_.size());
            out_.append(PersonRosterChanges{personId, {}});
        }
        out_[*it].lines.append(RosterChangeLine{date, text});
    }

    // Ends the collecting: out_ is moved away while at_ keeps its old indexes, so add must not be
    // called afterwards.
    QList<PersonRosterChanges> take()
    {
        for (PersonRosterChanges& p : out_) sortByKey(p.lines, [](const RosterChangeLine& l) { return l.date; });
        return std::move(out_);
    }

private:
    QList<PersonRosterChanges> out_;
    QHash<QString, qsizetype> at_;
};

// Adds a line for each person whose day state differs between the two records. A switch from one
// state to another gives a single line with the new label, not a removal and an addition.
void compareStates(const SyncRecord& after, const SyncRecord* before, const QString& date, Collector& out)
{
    // The ids come from the "p." fields of both records, so a state that only the earlier record
    // holds is still found; seen keeps a person who is in both from being compared twice.
    QStringList ids;
    QSet<QString> seen;
    for (const SyncRecord* rec : {&after, before})
        if (rec)
            for (const auto& e : rec->fields())
                if (e.key.startsWith(u"p.") && !seen.contains(e.key)) {
                    seen.insert(e.key);
                    ids.append(e.key.mid(2));
                }
    const auto stateIn = [](const SyncRecord* rec, const QString& id) -> std::optional<DayState> {
        // A new day status therefore reports its states as new, and a deleted one reports them as
        // "No longer".
        if (!rec || rec->isDeleted()) return std::nullopt;
        return dayStateOf((*rec)[QStringLiteral("p.") + id]);
    };
    for (const QString& id : ids) {
        const auto was = stateIn(before, id);
        const auto now = stateIn(&after, id);
        if (was == now) continue;
        // was and now differ at this point, so a missing now means that was is set and may be
        // dereferenced.
        out.add(id, date, now ? label(*now) : QStringLiteral("No longer ") + label(*was).toLower());
    }
}

} // namespace

QList<PersonRosterChanges> RosterNotices::rosterChangesByPerson(const QList<StagedRecordChange>& changes,
                                                                const RecordLookup& lookup)
{
    Collector out;
    for (const StagedRecordChange& change : changes) {
        if (!change.after) continue;
        const SyncRecord& after = *change.after;
        QString date = recordTextOf(&after, "date");
        // A staged copy without a date falls back on the shared record, so that the line can still
        // name its day.
        if (!after.has("date")) date = recordTextOf(change.before, "date");

        if (after.type == DayStatus::recordType) {
            compareStates(after, change.before, date, out);
            continue;
        }
        QString info;
        const auto what = whatOf(lookup, after, info);
        if (!what) continue;
        const QStringList now = marked(&after);
        const QStringList was = marked(change.before);
        // With A and B marked before and B and C now, C gets an "Added to" line, A a "Removed
        // from" line and B none. An edit that leaves the marked people alone gives no line at all.
        for (const QString& id : now)
            if (!was.contains(id)) out.add(id, date, QStringLiteral("Added to ") + *what + info);
        for (const QString& id : was)
            if (!now.contains(id)) out.add(id, date, QStringLiteral("Removed from ") + *what);
    }
    return out.take();
}

FieldChanges RosterNotices::rosterNotification(const QString& userId, const QList<RosterChangeLine>& changes,
                                               const std::optional<Person>& by, const QDateTime& now)
{
    QStringList dates;
    QStringList body;
    for (const RosterChangeLine& line : changes) {
        // dates holds each day once, while body keeps one line per change in the order given.
        if (!dates.contains(line.date)) dates.append(line.date);
        body.append(formDate(line.date) + QStringLiteral(" · ") + line.text);
    }
    dates.sort();

    NotificationContent content;
    content.userId = userId;
    content.kind = NotificationKind::roster;
    // The title counts days, not lines: two changes on one day name that day, and a third on
    // another day makes it "2 days".
    content.title = QStringLiteral("Your roster changed on ")
        + (dates.size() == 1 ? formDate(dates.front()) : QString::number(dates.size()) + QStringLiteral(" days"));
    content.body = body.join(u'\n');
    content.link = QStringLiteral("roster");
    if (by) {
        content.by = by->id();
        content.byName = by->fullName();
    }
    content.dates = dates;
    return AppNotification::fields(content, now);
}

bool RosterNotices::canSendRosterNotice(const std::optional<Person>& sender, const QString& userId)
{
    // Without a sender the answer is no, even for a notice to oneself.
    return sender && (sender->id() == userId || sender->canManageBases());
}

FieldChanges RosterNotices::courseTaskNotification(const QString& userId, const QString& courseId,
                                                   const RecordLookup& lookup, const std::optional<Person>& by,
                                                   const std::optional<QString>& due, const QDateTime& now)
{
    const auto course = SkillLookups::courseList(lookup).node(courseId);
    QStringList body;
    // A missing and an empty due day both leave this line out.
    if (due && !due->isEmpty()) body.append(QStringLiteral("Due by ") + formDate(*due));
    body.append(CourseBlueprints::courseBlueprint(lookup, courseId).infoLines());

    NotificationContent content;
    content.userId = userId;
    content.kind = NotificationKind::course;
    // A course id that is not in the list still gives a notification, titled with the plain word
    // "Course".
    content.title = QStringLiteral("New course for you: ") + (course ? course->name : QStringLiteral("Course"));
    content.body = body.join(u'\n');
    content.link = QStringLiteral("courses");
    if (by) {
        content.by = by->id();
        content.byName = by->fullName();
    }
    return AppNotification::fields(content, now);
}
