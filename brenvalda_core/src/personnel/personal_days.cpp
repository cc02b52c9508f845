/*
 * Builds one person's calendar from four kinds of records and counts its days by kind.
 * personalDays reads duty rosters, team rosters, events and day statuses in turn; each pass
 * appends entries to one map keyed by ISO day, and a last step sorts each day's list. Rosters and
 * day statuses mark the person under the key "p." plus the person's id, while events name people
 * directly or reach them as attendees. personalCounts reduces the same collection to days per
 * kind, so the two agree for the same range.
 */
#include "personnel/personal_days.h"

#include "duty/preset_route.h"
#include "model/day_status.h"
#include "model/activity.h"
#include "model/base.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "model/roster.h"
#include "roster/roster_category.h"
#include "roster/roster_events.h"
#include "travel/travel.h"
#include "util/dates.h"

#include <QSet>

#include <algorithm>

namespace {

// An id that resolves to no base gives an empty text; both callers test for it, so a title gets no
// stray space.
QString baseName(const RecordLookup& lookup, const SyncRecord& r)
{
    const auto base = Lookups::base(lookup, r.str("baseId"));
    return base ? base->name() : QString();
}

// Compares text, which matches date order only while all three are ISO dates, year first and zero
// padded.
bool within(const QString& d, const QString& from, const QString& to) { return from <= d && d <= to; }

} // namespace

// off leaves the switch for the final return, which also serves a value outside the enum.
QString label(PersonalKind kind)
{
    switch (kind) {
    case PersonalKind::shift: return QStringLiteral("Duty");
    case PersonalKind::office: return QStringLiteral("Office");
    case PersonalKind::maintenance: return QStringLiteral("Maintenance");
    case PersonalKind::event: return QStringLiteral("Event");
    case PersonalKind::travelling: return QStringLiteral("Travelling");
    case PersonalKind::standby: return QStringLiteral("Standby");
    case PersonalKind::off: break;
    }
    return QStringLiteral("Off");
}

namespace PersonalDays {

QMap<QString, QList<PersonalEntry>> personalDays(const RecordLookup& lookup, const QString& personId,
                                                 const QString& from, const QString& to)
{
    const QString p = QStringLiteral("p.") + personId;
    QMap<QString, QList<PersonalEntry>> days;

    const QString dateKey = QStringLiteral("date");
    for (const SyncRecord* r : lookup.indexedIn(RecordIndexSpec::field(Roster::recordType, dateKey), from, to)) {
        // A roster without an activity is no duty yet for this calendar, even when the person is
        // flagged on it.
        if (r->isDeleted() || r->str("activityId").value_or(QString()).isEmpty() || !r->flag(p)) continue;
        const Roster roster(*r);
        const QString date = roster.date();
        // Tested again on the date that becomes the map key, so this pass adds no day outside the
        // range.
        if (!within(date, from, to)) continue;
        QStringList title;
        if (const QString b = baseName(lookup, *r); !b.isEmpty()) title.append(b);
        if (const auto activity = Lookups::activity(lookup, roster.activityId()); activity && !activity->name().isEmpty())
            title.append(activity->name());
        PersonalEntry e{.kind = PersonalKind::shift, .title = title.join(u' '), .details = {roster.shiftLabel()},
                        .time = {}, .note = {}, .eventKind = std::nullopt};
        if (const auto slot = roster.slotOf(personId)) e.details.append(label(*slot));
        if (const auto heli = roster.helicopterId(); heli && !heli->isEmpty())
            if (const auto h = Lookups::helicopter(lookup, *heli)) e.details.append(h->registration());
        // A missing phoneUserId is an empty optional, which never equals a text, so it needs no
        // test of its own.
        if (r->str("phoneUserId") == personId) e.details.append(QStringLiteral("Base phone"));
        if (const QString routeId = r->str("routeId").value_or(QString()); !routeId.isEmpty())
            if (const auto route = PresetRouteLookups::presetRoute(lookup, routeId)) {
                QStringList stops;
                for (const TaskPoint& point : route->points()) stops.append(PresetRoute::pointLabel(point));
                e.details.append(QStringLiteral("Route: ") + route->name() + QStringLiteral(" (") +
                                 stops.join(QStringLiteral(" → ")) + u')');
            }
        // Only a roster flagged "extra" shows its hours. With both ends the time reads like
        // "08:00–14:00"; with one end it is that time alone, without the dash.
        if (r->flag("extra")) {
            QStringList span;
            for (const char* k : {"start", "end"})
                if (const QString t = r->str(k).value_or(QString()); !t.isEmpty()) span.append(t);
            e.time = span.join(QStringLiteral("–"));
        }
        days[date].append(e);
    }

    for (const SyncRecord* r : lookup.indexedIn(RecordIndexSpec::field(TeamRoster::recordType, dateKey), from, to)) {
        if (r->isDeleted() || !r->flag(p)) continue;
        const QString date = r->str("date").value_or(QString());
        if (!within(date, from, to)) continue;
        // A team roster without a category counts as office work.
        const RosterCategory category = TeamRoster(*r).category().value_or(RosterCategory::office);
        QString title = label(category);
        if (const QString b = baseName(lookup, *r); !b.isEmpty()) title += u' ' + b;
        // Every category but maintenance is filed under office, while the title keeps the
        // category's own label.
        days[date].append({.kind = category == RosterCategory::maintenance ? PersonalKind::maintenance : PersonalKind::office,
                           .title = title, .details = {}, .time = {}, .note = {}, .eventKind = std::nullopt});
    }

    EventAttendees attendees(lookup);
    for (const RosterEvent& event : RosterEventLookups::rosterEventsBetween(lookup, from, to)) {
        // A person named directly needs no attendee lookup; otherwise the person must be among the
        // attendees, or the event is skipped.
        const bool named = event.includes(personId);
        if (!named) {
            const QList<Person> people = attendees.of(event);
            if (std::none_of(people.begin(), people.end(), [&](const Person& x) { return x.id() == personId; })) continue;
        }
        PersonalEntry e{.kind = PersonalKind::event, .title = RosterEventLookups::eventName(lookup, event.kind()),
                        .details = {}, .time = event.time(), .note = event.note(), .eventKind = event.kind()};
        // The groups explain why an event appears for someone it does not name. All groups of the
        // event are listed, not just those of the person.
        if (const QStringList groups = event.groups(); !named && !groups.isEmpty()) {
            QStringList names;
            for (const QString& g : groups) names.append(RosterEventLookups::eventGroupName(lookup, g));
            e.details.append(QStringLiteral("For ") + names.join(QStringLiteral(", ")));
        }
        days[event.date()].append(e);
    }

    // day() reads the whole rest of the id where this reads ten characters: the range reaches
    // past `to` for such ids.
    for (const SyncRecord* r : lookup.indexedIn(DayStatus::byDay(), from, to + QChar(0xFFFF))) {
        if (r->isDeleted()) continue;
        const DayStatus status(*r);
        // Without a date field the day is read from the id, the ten characters from index 10 on.
        const QString date = r->has("date") ? r->str("date").value_or(QString()) : r->id.mid(10, 10);
        if (!within(date, from, to)) continue;
        const auto state = dayStateOf((*r)[p]);
        if (!state) continue;
        // Starts as off, and only standby and travelling change the kind below. The title keeps
        // the label of the actual state, so other states can still be told apart.
        PersonalEntry e{.kind = PersonalKind::off, .title = label(*state), .details = {}, .time = {}, .note = {},
                        .eventKind = std::nullopt};
        if (*state == DayState::standby) e.kind = PersonalKind::standby;
        if (*state == DayState::travelling) {
            e.kind = PersonalKind::travelling;
            // Each trip of the day adds its route and means. The time comes from the first timed
            // trip dated on this very day, so a trip with another date adds details but no time.
            for (const Trip& trip : TravelLookups::tripsOn(lookup, personId, date)) {
                e.details.append(TravelLookups::tripRoute(lookup, trip));
                if (const auto means = trip.means()) e.details.append(label(*means));
                if (e.time.isEmpty() && trip.date() == date && !trip.time().isEmpty()) e.time = trip.time();
            }
        }
        days[date].append(e);
    }

    // Kinds follow the order of the enum, then times compare as text, so an entry without a time
    // comes before the timed ones of its kind. Full ties keep the order in which they were added.
    for (auto& list : days)
        std::stable_sort(list.begin(), list.end(), [](const PersonalEntry& a, const PersonalEntry& b) {
            return a.kind != b.kind ? a.kind < b.kind : a.time < b.time;
        });
    return days;
}

// The set lets a kind count once a day: two events and a duty on one day add 1 to event and 1 to
// shift. A kind without days has no key in the result, not a zero.
QMap<PersonalKind, int> personalCounts(const RecordLookup& lookup, const QString& personId, const QString& from,
                                       const QString& to)
{
    QMap<PersonalKind, int> counts;
    for (const auto& list : personalDays(lookup, personId, from, to)) {
        QSet<int> kinds;
        for (const PersonalEntry& e : list) kinds.insert(static_cast<int>(e.kind));
        for (const int k : kinds) ++counts[static_cast<PersonalKind>(k)];
    }
    return counts;
}

// Steps to the next month and back one day, so month lengths and leap years need no table:
// 2024-02-10 gives 2024-02-01 and, from 2024-03-01 less a day, 2024-02-29.
std::pair<QString, QString> monthRange(const QDate& date)
{
    const QDate first(date.year(), date.month(), 1);
    return {isoDate(first), isoDate(first.addMonths(1).addDays(-1))};
}

} // namespace PersonalDays
