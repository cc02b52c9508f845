/*
 * Gathers the recordings that several devices made of one flight and settles on one time per
 * event. Recordings are first narrowed to one helicopter, through the day index or a prepared
 * candidate set, and then joined while their event spans lie within ten minutes of the growing
 * group. The joined recordings feed one filtered, sorted list of times per event, and the mean,
 * the outliers and the agreement count are all measured against its median. The leg values take
 * their times from the whole group but their places from the one flight passed in.
 */
#include "flight/flight_merge.h"

#include "model/record_lookup.h"
#include "model/record_index.h"
#include "util/dates.h"

#include <QTimeZone>

#include <algorithm>

namespace {

// The largest gap between two spans that still joins them; a gap of exactly ten minutes is
// accepted.
constexpr qint64 joinMarginMs = 10 * 60'000;
// Distance from the median, to either side, that still counts as agreeing; exactly 120 s agrees.
constexpr qint64 agreeMs = 120'000;
// Longer spans (a recording left running, a wrong clock) are filed apart, not under each day.
constexpr qint64 maxFiledDays = 7;

struct Span
{
    QDateTime first;
    QDateTime last;
};

// Takes the smallest and largest time instead of the first and last event, because recorded events
// can run backwards. Empty when no event has a time; "startedAt" does not count here.
std::optional<Span> spanOf(const FlightLog& flight)
{
    std::optional<Span> span;
    for (FlightEvent event : allFlightEvents) {
        const auto t = flight.time(event);
        if (!t) continue;
        if (!span)
            span = Span{*t, *t};
        else {
            span->first = std::min(span->first, *t);
            span->last = std::max(span->last, *t);
        }
    }
    return span;
}

qint64 distanceMs(const QDateTime& a, const QDateTime& b) { return std::abs(a.msecsTo(b)); }

// Needs a sorted list with at least one time. An even count gives the upper middle, so of two
// times the later one is the median.
QDateTime median(const std::vector<QDateTime>& sorted) { return sorted[sorted.size() / 2]; }

} // namespace

// index() must follow the last add(): until then byFirst is empty and a search in of() finds no
// entry.
FlightMerge::Candidates::Candidates(const RecordLookup& lookup)
{
    for (const FlightLog& log : LandingSiteLookups::flightLogs(lookup)) add(log);
    index();
}

FlightMerge::Candidates::Candidates(const std::vector<FlightLog>& logs)
{
    for (const FlightLog& log : logs) add(log);
    index();
}

void FlightMerge::Candidates::add(const FlightLog& log)
{
    const auto helicopter = log.helicopterId();
    const auto span = spanOf(log);
    // Without a helicopter or an event time there is nothing to compare, so such a recording never
    // becomes a candidate. An empty id must not group flights of unknown helicopters together.
    if (!helicopter || helicopter->isEmpty() || !span) return;
    Helicopter& h = byHelicopter_[*helicopter];
    const Entry entry{log, span->first.toMSecsSinceEpoch(), span->last.toMSecsSinceEpoch()};
    // The search in of() reaches back by this length, so it must cover each entry added.
    h.longest = std::max(h.longest, entry.last - entry.first);
    h.entries.push_back(entry);
}

void FlightMerge::Candidates::index()
{
    for (Helicopter& h : byHelicopter_) {
        h.byFirst.resize(h.entries.size());
        for (std::size_t i = 0; i < h.entries.size(); ++i) h.byFirst[i] = static_cast<std::uint32_t>(i);
        std::stable_sort(h.byFirst.begin(), h.byFirst.end(),
                         [&h](std::uint32_t a, std::uint32_t b) { return h.entries[a].first < h.entries[b].first; });
    }
}

const RecordIndexSpec& FlightMerge::byHelicopterDay()
{
    // The keys are built from the helicopter and the event times alone, the fields named here; a
    // key that reads another field needs it in this list too.
    static const RecordIndexSpec spec(
        FlightLog::recordType, {"helicopterId", "t.*"}, [](const SyncRecord& record, std::vector<std::string>& keys) {
            const FlightLog log(record);
            const auto helicopter = log.helicopterId();
            const auto span = spanOf(log);
            if (!helicopter || helicopter->isEmpty() || !span) return;
            const std::string prefix = helicopter->toStdString() + '|';
            const QDate first = span->first.toUTC().date();
            const QDate last = span->last.toUTC().date();
            // A span from the 1st to the 8th is seven days apart and gets eight day keys; one that
            // ends on the 9th gets only the long key.
            if (first.daysTo(last) > maxFiledDays) {
                keys.push_back(prefix + "long");
                return;
            }
            for (QDate day = first; day <= last; day = day.addDays(1)) keys.push_back(prefix + isoDate(day).toStdString());
        });
    return spec;
}

std::vector<FlightLog> FlightMerge::recordingsAround(const RecordLookup& lookup, const QString& helicopterId, qint64 from, qint64 to)
{
    const QString prefix = helicopterId + u'|';
    // Long spans have no day key, so they are asked for every time, whatever the days.
    QStringList keys{prefix + QStringLiteral("long")};
    const QDate last = QDateTime::fromMSecsSinceEpoch(to, QTimeZone::utc()).date();
    for (QDate day = QDateTime::fromMSecsSinceEpoch(from, QTimeZone::utc()).date(); day <= last; day = day.addDays(1))
        keys << prefix + isoDate(day);
    return LandingSiteLookups::flightLogsIndexed(lookup, byHelicopterDay(), keys);
}

FlightMerge FlightMerge::of(const RecordLookup& lookup, const FlightLog& flight)
{
    const auto helicopter = flight.helicopterId();
    const auto span = spanOf(flight);
    if (!span || !helicopter || helicopter->isEmpty()) return FlightMerge({flight});
    // Only recordings whose span comes within reach of the group can join it: those of the
    // days the reach touches, read again wider while the group grows past them.
    qint64 from = span->first.toMSecsSinceEpoch() - joinMarginMs;
    qint64 to = span->last.toMSecsSinceEpoch() + joinMarginMs;
    for (;;) {
        Candidates candidates(recordingsAround(lookup, *helicopter, from, to));
        FlightMerge merge = of(candidates, flight);
        qint64 first = from;
        qint64 last = to;
        // The group may now reach past the range that was read. Its outer times plus the margin
        // give the range that should have been read.
        for (const FlightLog& log : merge.recordings_)
            if (const auto s = spanOf(log)) {
                first = std::min(first, s->first.toMSecsSinceEpoch() - joinMarginMs);
                last = std::max(last, s->last.toMSecsSinceEpoch() + joinMarginMs);
            }
        // An unchanged range means that every recording able to join was among those read.
        // Otherwise the grouping starts afresh on the wider range, which only ever grows.
        if (first == from && last == to) return merge;
        from = first;
        to = last;
    }
}

FlightMerge FlightMerge::of(const Candidates& candidates, const FlightLog& flight)
{
    const auto span = spanOf(flight);
    const auto helicopter = flight.helicopterId();
    if (!span || !helicopter || helicopter->isEmpty()) return FlightMerge({flight});

    static const Candidates::Helicopter none;
    const auto found = candidates.byHelicopter_.constFind(*helicopter);
    const Candidates::Helicopter& h = found == candidates.byHelicopter_.constEnd() ? none : *found;
    const std::vector<Candidates::Entry>& others = h.entries;

    // Passes over the entries in their order, each joining every entry within reach of the
    // span grown so far, until a pass joins none. Only entries whose first time lies near the
    // span can be within reach, so a pass visits those alone, in the same order.
    const auto nearSpan = [&h, &others](qint64 first, qint64 last) {
        // An entry that began long before the span may still reach it, but by no more than the
        // longest span. With a span from 12:00 and a longest entry of two hours, entries that
        // began at 09:50 or later are visited.
        const qint64 from = first - joinMarginMs - h.longest;
        const qint64 to = last + joinMarginMs;
        const auto begin = std::lower_bound(h.byFirst.begin(), h.byFirst.end(), from,
                                            [&](std::uint32_t i, qint64 t) { return others[i].first < t; });
        const auto end = std::upper_bound(begin, h.byFirst.end(), to,
                                          [&](qint64 t, std::uint32_t i) { return t < others[i].first; });
        std::vector<std::uint32_t> near(begin, end);
        // Back from time order to the order the entries were added in, which the walk and the
        // search for its next position both rely on.
        std::sort(near.begin(), near.end());
        return near;
    };
    std::vector<FlightLog> group{flight};
    std::vector<std::uint32_t> joined;
    qint64 first = span->first.toMSecsSinceEpoch();
    qint64 last = span->last.toMSecsSinceEpoch();
    // Joining is chained: from 10:00-10:30, a recording of 11:08-11:20 is out of reach, but one of
    // 10:38-11:00 joins first and brings it within eight minutes.
    for (bool added = true; added;) {
        added = false;
        std::vector<std::uint32_t> near = nearSpan(first, last);
        for (auto next = near.begin(); next != near.end();) {
            const std::uint32_t i = *next;
            const Candidates::Entry& other = others[i];
            ++next;
            // The flight itself is usually among the candidates and already opens the group, so it
            // is skipped by id.
            if (std::find(joined.begin(), joined.end(), i) != joined.end() || other.log.id() == flight.id()) continue;
            // Overlapping spans give negative gaps here and pass both tests.
            if (other.first - last > joinMarginMs || first - other.last > joinMarginMs) continue;
            joined.push_back(i);
            added = true;
            group.push_back(other.log);
            // An entry inside the span leaves the reach as it was, so the current list stays
            // valid.
            if (other.first >= first && other.last <= last) continue;
            first = std::min(first, other.first);
            last = std::max(last, other.last);
            // The span grew: later entries may now be within reach in this same pass.
            near = nearSpan(first, last);
            // The list was replaced, so the old iterator is dead; the walk resumes at the first
            // position after i. Earlier entries that only now came within reach are left to the
            // next pass.
            next = std::upper_bound(near.begin(), near.end(), i);
        }
    }

    std::vector<std::pair<std::optional<QDateTime>, FlightLog>> ordered;
    for (const FlightLog& log : group) ordered.emplace_back(log.firstTime(), log);
    // Stable, so recordings with equal times keep the order in which they joined, the given flight
    // ahead of the others.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        if (!a.first || !b.first) return !a.first.has_value() && b.first.has_value();
        return *a.first < *b.first;
    });
    std::vector<FlightLog> recordings;
    for (auto& entry : ordered) recordings.push_back(entry.second);
    return FlightMerge(std::move(recordings));
}

std::vector<QDateTime> FlightMerge::candidates(FlightEvent event) const
{
    // One primary recording silences all others, even for an event it has no time for; the list is
    // then empty.
    const bool anyPrimary = std::any_of(recordings_.begin(), recordings_.end(),
                                        [](const FlightLog& log) { return log.primary(); });
    std::vector<QDateTime> handSet, automatic;
    for (const FlightLog& log : recordings_) {
        if (anyPrimary && !log.primary()) continue;
        const auto t = log.time(event);
        if (!t) continue;
        (log.isAuto(event) ? automatic : handSet).push_back(*t);
    }
    // A single hand-set time is enough to drop all automatic ones for this event.
    std::vector<QDateTime> times = handSet.empty() ? std::move(automatic) : std::move(handSet);
    std::sort(times.begin(), times.end());
    return times;
}

std::optional<QDateTime> FlightMerge::time(FlightEvent event) const
{
    const std::vector<QDateTime> times = candidates(event);
    if (times.empty()) return std::nullopt;
    if (times.size() == 1) return times.front();
    const QDateTime middle = median(times);
    qint64 sum = 0, count = 0;
    for (const QDateTime& t : times) {
        // For 10:00, 10:01 and 10:30 the median is 10:01, 10:30 is left out and the result is
        // 10:00:30. The median always agrees with itself, so count is at least one at the
        // division.
        if (distanceMs(t, middle) > agreeMs) continue;
        sum += t.toMSecsSinceEpoch();
        ++count;
    }
    return QDateTime::fromMSecsSinceEpoch(sum / count, Qt::UTC);
}

std::vector<FlightLog> FlightMerge::outliers(FlightEvent event) const
{
    const std::vector<QDateTime> times = candidates(event);
    // A lone time has nothing to disagree with.
    if (times.size() < 2) return {};
    const QDateTime middle = median(times);
    const bool anyHandSet = std::any_of(recordings_.begin(), recordings_.end(), [&](const FlightLog& log) {
        return log.time(event) && !log.isAuto(event);
    });
    std::vector<FlightLog> out;
    for (const FlightLog& log : recordings_) {
        const auto t = log.time(event);
        if (!t || (anyHandSet && log.isAuto(event))) continue;
        if (distanceMs(*t, middle) > agreeMs) out.push_back(log);
    }
    return out;
}

// Counts the times that go into the mean of time(); with no time or just one, the count is the
// answer itself.
int FlightMerge::agreeing(FlightEvent event) const
{
    const std::vector<QDateTime> times = candidates(event);
    if (times.size() < 2) return static_cast<int>(times.size());
    const QDateTime middle = median(times);
    return static_cast<int>(std::count_if(times.begin(), times.end(),
                                          [&](const QDateTime& t) { return distanceMs(t, middle) <= agreeMs; }));
}

namespace FlightLogLeg {

QString placeName(const RecordLookup& lookup, const FlightLog& flight, FlightEvent event)
{
    if (const auto site = LandingSiteLookups::landingSite(lookup, flight.siteId(event))) return site->routeName();
    if (const auto place = flight.place(event)) return formatPosition(place->point());
    return {};
}

FieldChanges values(const RecordLookup& lookup, const FlightLog& flight)
{
    const FlightMerge group = FlightMerge::of(lookup, flight);
    // The block event's place stands in when the take-off has neither site nor position; the
    // arrival below works the same way.
    QString from = placeName(lookup, flight, FlightEvent::takeoff);
    if (from.isEmpty()) from = placeName(lookup, flight, FlightEvent::blockOff);
    QString to = placeName(lookup, flight, FlightEvent::landing);
    if (to.isEmpty()) to = placeName(lookup, flight, FlightEvent::blockOn);

    FieldChanges values;
    // An event without a merged time is left out of the patch instead of being set to an empty
    // text.
    for (FlightEvent event : {FlightEvent::blockOff, FlightEvent::takeoff, FlightEvent::landing, FlightEvent::blockOn})
        if (const auto t = group.time(event)) values.set(key(event), hhmm(toLocal(*t)));
    if (!from.isEmpty()) values.set(QStringLiteral("from"), from);
    if (!to.isEmpty()) values.set(QStringLiteral("to"), to);
    values.set(QStringLiteral("flightLogId"), flight.id());
    return values;
}

} // namespace FlightLogLeg
