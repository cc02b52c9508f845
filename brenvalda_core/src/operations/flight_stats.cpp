/*
 * Turns the duties, flight forms, legs and fuel uplifts of a period into the sums of one
 * FlightStats. compute drives it all: it picks the step and seeds the timeline, filters duty by
 * duty, turns each leg with complete times into a LegFact, and hands the duty's facts to addCrew
 * and then addFact. Sums grow as facts arrive, while flight and duty ids wait in lists beside the
 * buckets, matched by position, and become sets once the duties are done. Fuel is added last from
 * the uplifts, which are tied to no duty or leg. The sorting and averaging helpers work on that
 * finished result.
 */
#include "operations/flight_stats.h"

#include "flight/fuel_uplift.h"
#include "line/leg_auto.h"
#include "model/access.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "model/sort_keys.h"
#include "util/dates.h"

#include <algorithm>
#include <cmath>

namespace {

// Day 1 exists in every month, so months can be added to this date without the day being clipped;
// the presets rely on that to find month ends.
QDate flightStatsMonthStart(const QDate& date) { return QDate(date.year(), date.month(), 1); }

StatsPeriod flightStatsRange(const QDate& from, const QDate& to, const char* name)
{
    return {isoDate(from), isoDate(to), QString::fromLatin1(name)};
}

// Presence decides, not the value: a leg with just one of the three fields, even holding 0, counts
// as having its own passengers, and nothing is worked out for it.
bool flightStatsHasOwnPax(const Leg& leg)
{
    const SyncRecord& r = leg.record();
    return r.has(u"paxA") || r.has(u"paxC") || r.has(u"paxI");
}

// The pax LegAuto::resolve gives, without the fuel look-up it also makes; the duty's mission
// passengers are worked out once for all its legs.
int flightStatsPax(const RecordLookup& lookup, const Leg& leg, const Duty& duty, const QList<CrewSeat>& crew,
                   std::optional<LegAuto::DutyPax>& dutyPax)
{
    // dutyPax belongs to the caller and is built by the first leg that needs it, so a duty whose
    // legs all carry their own figures never pays for it. It holds for this duty alone; a leg that
    // names another duty is resolved by itself. When neither way gives an answer, the leg's own
    // getters decide.
    if (!flightStatsHasOwnPax(leg)) {
        std::optional<LegPax> auto_;
        if (leg.dutyId() == duty.id()) {
            if (!dutyPax) dutyPax.emplace(lookup, duty, crew);
            auto_ = dutyPax->pax(leg);
        } else {
            auto_ = LegAuto::pax(lookup, leg);
        }
        if (auto_) return auto_->adults + auto_->children + auto_->infants;
    }
    return leg.paxAdults() + leg.paxChildren() + leg.paxInfants();
}

// "formType" is "ofp", read without making a text of it.
bool flightStatsIsOfp(const SyncRecord& form)
{
    static const InternedKey formType(QStringLiteral("formType"));
    const auto* type = form[formType].if_string();
    return type && *type == "ofp";
}

// The activities, bases and helicopters of one computation by id: the same few fill every duty.
template <class T, class Find>
const std::optional<T>& flightStatsCached(QHash<QString, std::optional<T>>& cache, const QString& id, Find find)
{
    // An id that finds nothing is stored as an empty optional, so it too is looked up once. The
    // reference points into the hash and may dangle after the next insertion into the same cache,
    // so don't keep it across another call with that cache.
    auto it = cache.constFind(id);
    if (it == cache.constEnd()) it = cache.insert(id, find(id));
    return *it;
}

} // namespace

// ---- StatsPeriod

QString StatsPeriod::label() const
{
    if (from == to) return formDate(from);
    return formDate(from) + QStringLiteral(" - ") + formDate(to);
}

bool StatsPeriod::contains(const QString& date) const { return from <= date && date <= to; }

// 2026-03-01 to 2026-03-31 is 30 days apart, plus 1 gives 31. Reversed bounds give zero or less,
// which compute treats as a short period.
int StatsPeriod::days() const
{
    const auto a = tryParseIsoDay(from);
    const auto b = tryParseIsoDay(to);
    if (!a || !b) return 0;
    return int(a->daysTo(*b)) + 1;
}

StatsPeriod StatsPeriod::thisMonth(const QDate& today)
{
    const QDate first = flightStatsMonthStart(today);
    // The last day is found by stepping back from the next month's first, so month length and leap
    // years need no table: from 1 February 2024 to 1 March, less a day, is 29 February.
    return flightStatsRange(first, first.addMonths(1).addDays(-1), "This month");
}

StatsPeriod StatsPeriod::lastMonth(const QDate& today)
{
    const QDate first = flightStatsMonthStart(today);
    // The day before this month's first closes the previous month, across a year's end too: in
    // January 2026 the range is 2025-12-01 to 2025-12-31.
    return flightStatsRange(first.addMonths(-1), first.addDays(-1), "Last month");
}

StatsPeriod StatsPeriod::thisYear(const QDate& today)
{
    return flightStatsRange(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31), "This year");
}

StatsPeriod StatsPeriod::last12Months(const QDate& today)
{
    const QDate first = flightStatsMonthStart(today);
    // The current month counts as one of the twelve and is taken whole: any day in March 2026
    // gives 2025-04-01 to 2026-03-31.
    return flightStatsRange(first.addMonths(-11), first.addMonths(1).addDays(-1), "Last 12 months");
}

QList<StatsPeriod> StatsPeriod::presets(const std::optional<QDate>& today)
{
    // The day is settled once, so the four presets agree even if midnight passes meanwhile.
    const QDate day = today.value_or(localNow().date());
    return {thisMonth(day), lastMonth(day), thisYear(day), last12Months(day)};
}

// ---- LegFact

LegFact::LegFact(Leg leg_, int pax_, QString flightId_, Duty duty_, std::optional<Activity> activity_, std::optional<Base> base_,
                 std::optional<Helicopter> helicopter_)
    : leg(std::move(leg_)), pax(pax_), flightId(std::move(flightId_)), duty(std::move(duty_)), activity(std::move(activity_)),
      base(std::move(base_)), helicopter(std::move(helicopter_))
{
    // The body reads the members, since the parameters have been moved from by now. An unreadable
    // time leaves 0 minutes here instead of spoiling the sums.
    flightMinutes_ = minutesBetween(leg.takeoff(), leg.landing()).value_or(0);
    blockMinutes_ = minutesBetween(leg.blockOff(), leg.blockOn()).value_or(0);
    night_ = leg.night() || duty.shift() == Shift::night;
    // Whole hours by integer division: 13:45 is minute 825, and 825 / 60 is 13. Without a readable
    // take-off the hour stays unset, so the leg is missing from the hourly counts.
    if (const auto minutes = minutesOfDay(leg.takeoff())) takeoffHour_ = *minutes / 60;
    const QString name = activity ? activity->name().trimmed().toUpper() : QString();
    kind_ = name.isEmpty() ? QStringLiteral("OTHER") : name;
}

// ---- StatsBucket

void StatsBucket::add(const LegFact& fact, bool newDuty, bool newFlight)
{
    // The sums grow on every call, so a fact must reach a bucket once. The two flags govern just
    // the id sets; FlightStats passes false for both and fills those sets later.
    const int minutes = fact.flightMinutes();
    ++legs;
    flightMinutes += minutes;
    blockMinutes += fact.blockMinutes();
    landings += fact.leg.landings();
    pax += fact.pax;
    if (newFlight) flights.insert(fact.flightId);
    if (newDuty) dutyIds.insert(fact.duty.id());
    minutesByKind[fact.kind()] += minutes;
}

// ---- FlightStats

FlightStats FlightStats::compute(const RecordLookup& lookup, const StatsPeriod& period, const StatsFilter& filter)
{
    FlightStats out;
    out.period = period;
    out.filter = filter;
    const int days = period.days();
    // Up to 45 days gives daily buckets, 46 to 200 weekly, and more than that monthly: a month of
    // 31 days is drawn by day, 90 days by week, a year by month.
    out.step = days > 200 ? StatsStep::month : days > 45 ? StatsStep::week : StatsStep::day;
    // Needs period and step set, and must come before the duties: facts look their bucket up and
    // never create one.
    out.seedTimeline();

    static const RecordIndexSpec& dutiesByDate = RecordIndexSpec::field(Duty::recordType, QStringLiteral("date"));
    static const RecordIndexSpec& formsByDuty = RecordIndexSpec::field(QStringLiteral("form"), QStringLiteral("dutyId"));
    static const RecordIndexSpec& legsByFlight = RecordIndexSpec::field(Leg::recordType, QStringLiteral("flightId"));
    const auto flightsOf = [&](const QString& dutyId) {
        QList<const SyncRecord*> out;
        for (const SyncRecord* rec : lookup.indexed(formsByDuty, dutyId))
            if (!rec->isDeleted() && flightStatsIsOfp(*rec) && rec->str(u"dutyId")) out.append(rec);
        return out;
    };
    const auto legsOf = [&](const QString& flightId) {
        QList<const SyncRecord*> out;
        for (const SyncRecord* rec : lookup.indexed(legsByFlight, flightId))
            if (!rec->isDeleted()) out.append(rec);
        return out;
    };

    // The crew's names by user id: the same few hundred people fill every duty.
    QHash<QString, std::optional<QString>> names;
    std::vector<CrewDuties> crewDuties;
    const QList<const SyncRecord*> inPeriod = lookup.indexedIn(dutiesByDate, period.from, period.to);
    PendingIds ids;
    QHash<QString, std::optional<Activity>> activities;
    QHash<QString, std::optional<Base>> bases;
    QHash<QString, std::optional<Helicopter>> helicopters;
    for (const SyncRecord* rec : inPeriod) {
        if (rec->isDeleted()) continue;
        const Duty duty(*rec);
        // The index narrows the candidates; the date as the duty itself reads it has the last
        // word.
        if (!period.contains(duty.date())) continue;

        const QString activityId = duty.activityId();
        const auto& activity =
            flightStatsCached(activities, activityId, [&](const QString& id) { return Lookups::activity(lookup, id); });
        // The activity's base wins over the one on the duty, which serves only when the activity
        // isn't found. The base filter, the base split and the label all follow this choice.
        const QString baseId = activity ? activity->baseId() : duty.baseId();
        if (filter.baseId && *filter.baseId != baseId) continue;
        if (filter.activityId && *filter.activityId != activityId) continue;
        const auto& base = flightStatsCached(bases, baseId, [&](const QString& id) { return Lookups::base(lookup, id); });

        QList<LegFact> dutyFacts;
        // The crew is read once for the duty's passengers and its people's sums.
        const QList<CrewSeat> crew = duty.crew();
        std::optional<LegAuto::DutyPax> dutyPax;
        for (const SyncRecord* form : flightsOf(duty.id())) {
            // A helicopter field on the form counts even when it is empty, and then means no
            // helicopter. Only a form without the field takes the duty's helicopter.
            const QString helicopterId = form->has(u"helicopterId") ? form->str(u"helicopterId").value_or(QString())
                                                                    : duty.helicopterId().value_or(QString());
            if (filter.helicopterId && *filter.helicopterId != helicopterId) continue;
            const auto& helicopter =
                flightStatsCached(helicopters, helicopterId, [&](const QString& id) { return Lookups::helicopter(lookup, id); });
            for (const SyncRecord* legRec : legsOf(form->id)) {
                const Leg leg(*legRec);
                // Checked after the base, activity and helicopter filters, so the count of
                // incomplete legs covers just the flights asked for. Such a leg adds nothing to
                // any sum.
                if (!leg.timesComplete()) {
                    ++out.incompleteLegs;
                    continue;
                }
                dutyFacts.append(LegFact{leg, flightStatsPax(lookup, leg, duty, crew, dutyPax), form->id, duty, activity, base, helicopter});
            }
        }
        // Under a helicopter filter, a duty with no counted leg on that helicopter still counts if
        // the duty itself names it. Otherwise it is dropped here, before the duty, night shift and
        // crew counts.
        if (filter.helicopterId && dutyFacts.isEmpty() && duty.helicopterId() != filter.helicopterId) continue;

        ++out.duties;
        if (duty.shift() == Shift::night) ++out.nightShifts;
        if (!dutyFacts.isEmpty()) ++out.dutiesFlown;
        // Comes before the exit for unflown duties, so that people are credited with duties on
        // which no leg was counted.
        out.addCrew(lookup, duty, crew, dutyFacts, names, crewDuties);
        if (dutyFacts.isEmpty()) continue;
        // Must build the same key as addFact uses for byHelicopter, with an unresolved helicopter
        // as the empty key; otherwise a duty could be entered twice, or not at all, in a
        // helicopter's list.
        const auto heliKey = [](const LegFact& fact) { return fact.helicopter ? fact.helicopter->id() : QString(); };
        // All facts of a duty share its date, so the bucket is found once. -1 marks a date the
        // timeline has no bucket for.
        const auto timeline = out.timelineByKey.constFind(out.bucketKey(duty.date()));
        FactPlace place{.newDuty = true, .newDutyOnHelicopter = true, .newFlight = true,
                        .timeline = timeline == out.timelineByKey.constEnd() ? -1 : *timeline};
        for (qsizetype i = 0; i < dutyFacts.size(); ++i) {
            place.newDuty = i == 0;
            // The duty's flights may change helicopter, and change back.
            place.newDutyOnHelicopter = true;
            // Compares with all earlier facts of the duty, not just the previous one: for
            // helicopters A, B, A the flags are true, true, false, so the return to A doesn't list
            // the duty again.
            for (qsizetype j = 0; j < i && place.newDutyOnHelicopter; ++j)
                place.newDutyOnHelicopter = heliKey(dutyFacts[j]) != heliKey(dutyFacts[i]);
            // The legs of one form were appended together, so a change from the previous fact is
            // enough to spot a new flight.
            place.newFlight = i == 0 || dutyFacts[i].flightId != dutyFacts[i - 1].flightId;
            out.addFact(dutyFacts[i], place, ids);
        }
    }

    // Until this has run, the id sets of all buckets are empty. It needs the final lists, so it
    // follows the last addFact.
    out.fillIds(ids);
    // Entry i belongs to the person at place i in crew; addCrew grows both together.
    for (std::size_t i = 0; i < crewDuties.size(); ++i) {
        PersonStats& stats = out.crew.at(qsizetype(i));
        stats.dutyIds = QSet<QString>(crewDuties[i].duties.begin(), crewDuties[i].duties.end());
        stats.flownDutyIds = QSet<QString>(crewDuties[i].flown.begin(), crewDuties[i].flown.end());
    }

    // In the order of fuelUplifts(): the sums come out the same to the last digit.
    QList<FuelUplift> uplifts;
    for (const SyncRecord* rec : Lookups::fuelUpliftsAround(lookup, period.from, period.to))
        if (!rec->isDeleted()) uplifts.append(FuelUplift(*rec));
    sortByKey(uplifts, [](const FuelUplift& u) { return u.at(); }, std::greater<>());
    for (const FuelUplift& uplift : uplifts) {
        const auto time = uplift.time();
        if (!time) continue;
        // The uplift's local day is tested, so one near midnight falls on the date a local reader
        // would give it.
        if (!period.contains(localIsoDay(*time))) continue;
        const QString helicopterId = uplift.helicopterId().value_or(QString());
        if (filter.helicopterId && *filter.helicopterId != helicopterId) continue;
        if (filter.baseId && *filter.baseId != uplift.baseId()) continue;
        // Uplifts belong to no activity.
        if (filter.activityId) continue;
        // An uplift without a usable quantity is left out of the count as well as the sum, which
        // keeps an average per uplift meaningful.
        const auto kg = uplift.kg();
        if (!kg) continue;
        out.fuelKg += *kg;
        ++out.uplifts;
        out.fuelByHelicopter.get(helicopterId, [] { return 0.0; }) += *kg;
    }
    return out;
}

void FlightStats::BucketIds::add(const LegFact& fact, bool newDuty, bool newFlight)
{
    if (newFlight) flights.append(fact.flightId);
    if (newDuty) duties.append(fact.duty.id());
}

void FlightStats::BucketIds::fill(StatsBucket& bucket) const
{
    // Replaces whatever the sets held, so the lists must be complete when this is called.
    bucket.flights = QSet<QString>(flights.begin(), flights.end());
    bucket.dutyIds = QSet<QString>(duties.begin(), duties.end());
}

void FlightStats::fillIds(const PendingIds& ids)
{
    ids.total.fill(total);
    // Place i in the pending list and in the map are the same bucket, because FirstSeenMap only
    // appends and never moves an entry to another place.
    const auto fillMap = [](FirstSeenMap<StatsBucket>& map, const std::vector<BucketIds>& pending) {
        for (std::size_t i = 0; i < pending.size(); ++i) pending[i].fill(map.at(qsizetype(i)));
    };
    fillMap(byBase, ids.byBase);
    fillMap(byHelicopter, ids.byHelicopter);
    fillMap(byActivity, ids.byActivity);
    fillMap(byKind, ids.byKind);
    // The pending list may be shorter than the timeline, since it reaches only to the last bucket
    // that got a fact; later buckets keep empty sets.
    for (std::size_t i = 0; i < ids.timeline.size(); ++i) ids.timeline[i].fill(timeline[qsizetype(i)]);
}

void FlightStats::addFact(const LegFact& fact, const FactPlace& place, PendingIds& ids)
{
    const bool newDuty = place.newDuty;
    const bool newFlight = place.newFlight;
    // Grows the list up to the place asked for, leaving empty entries in between: a first fact in
    // bucket 5 also makes 0 to 4. Growing can move the entries, so the reference is for immediate
    // use.
    const auto idsAt = [](std::vector<BucketIds>& pending, qsizetype at) -> BucketIds& {
        if (std::size_t(at) >= pending.size()) pending.resize(std::size_t(at) + 1);
        return pending[std::size_t(at)];
    };
    facts.append(fact);
    // The sets are filled at the end, from ids.
    total.add(fact, false, false);
    ids.total.add(fact, newDuty, newFlight);
    if (fact.night()) {
        ++nightLegs;
        nightMinutes += fact.flightMinutes();
    }

    // A base that can't be found shares the empty key with a missing one, so the split still adds
    // up to the total.
    const QString baseKey = fact.base ? fact.base->id() : QString();
    const qsizetype basePlace =
        byBase.place(baseKey, [&] { return StatsBucket(baseKey, fact.base ? fact.base->name() : QStringLiteral("No base")); });
    byBase.at(basePlace).add(fact, false, false);
    idsAt(ids.byBase, basePlace).add(fact, newDuty, newFlight);

    const QString heliKey = fact.helicopter ? fact.helicopter->id() : QString();
    const qsizetype heliPlace = byHelicopter.place(heliKey, [&] {
        return fact.helicopter ? StatsBucket(heliKey, fact.helicopter->registration(), fact.helicopter->model())
                               : StatsBucket(heliKey, QStringLiteral("No helicopter"));
    });
    byHelicopter.at(heliPlace).add(fact, false, false);
    // A duty flown on two helicopters belongs under both, which newDuty would miss, being true for
    // the first leg alone. The duty counts of this split can therefore add up to more than the
    // total. The other splits use newDuty because base, activity and kind are the same for the
    // whole duty.
    idsAt(ids.byHelicopter, heliPlace).add(fact, place.newDutyOnHelicopter, newFlight);

    const QString activityKey = fact.activity ? fact.activity->id() : QString();
    const qsizetype activityPlace = byActivity.place(activityKey, [&] {
        if (!fact.activity) return StatsBucket(activityKey, QStringLiteral("No activity"));
        const auto& base = fact.activity->base();
        return StatsBucket(activityKey, fact.activity->name(), base ? base->name() : QString());
    });
    byActivity.at(activityPlace).add(fact, false, false);
    idsAt(ids.byActivity, activityPlace).add(fact, newDuty, newFlight);

    const QString kind = fact.kind();
    const qsizetype kindPlace = byKind.place(kind, [&] { return StatsBucket(kind, kind); });
    byKind.at(kindPlace).add(fact, false, false);
    idsAt(ids.byKind, kindPlace).add(fact, newDuty, newFlight);

    // Trimmed and upper-cased, so that different typing of one place shares a key; a leg with a
    // blank destination is not counted here.
    if (const QString to = fact.leg.to().trimmed().toUpper(); !to.isEmpty()) ++destinations.get(to, [] { return 0; });
    // takeoffHours has 24 entries, so the range check keeps the index inside the list.
    if (const auto hour = fact.takeoffHour(); hour && *hour >= 0 && *hour < 24) ++takeoffHours[*hour];

    if (place.timeline >= 0) {
        timeline[place.timeline].add(fact, false, false);
        idsAt(ids.timeline, place.timeline).add(fact, newDuty, newFlight);
    }
}

void FlightStats::addCrew(const RecordLookup& lookup, const Duty& duty, const QList<CrewSeat>& crewSeats,
                          const QList<LegFact>& dutyFacts, QHash<QString, std::optional<QString>>& names,
                          std::vector<CrewDuties>& crewDuties)
{
    // Every seat of the duty holds all of its legs.
    const int legs = int(dutyFacts.size());
    // Summed once per duty, then given to each seat below.
    int minutes = 0;
    int nightMinutes = 0;
    for (const LegFact& fact : dutyFacts) {
        minutes += fact.flightMinutes();
        if (fact.night()) nightMinutes += fact.flightMinutes();
    }
    for (const CrewSeat& seat : crewSeats) {
        // The person's full name, none when the slot's user is no person.
        std::optional<QString> known;
        // A user id that belongs to no person is remembered as well, so it isn't looked up again
        // for later duties.
        if (seat.slot.userId) {
            auto it = names.constFind(*seat.slot.userId);
            if (it == names.constEnd()) {
                const auto person = Lookups::person(lookup, seat.slot.userId);
                it = names.insert(*seat.slot.userId, person ? std::optional(person->fullName()) : std::nullopt);
            }
            known = *it;
        }
        // The person's record wins over the name typed in the slot. A seat that yields no name at
        // all is skipped and appears nowhere in the crew figures.
        const QString name = known ? *known : seat.slot.name.value_or(QString()).trimmed();
        if (name.isEmpty()) continue;
        // The prefix keeps typed names apart from user ids. Lower case joins "Ann Lee" and "ann
        // lee" into one entry, which shows the spelling met first.
        const QString personKey = seat.slot.userId ? *seat.slot.userId : QStringLiteral("name:") + name.toLower();
        const qsizetype place = crew.place(personKey, [&] {
            PersonStats made;
            made.name = name;
            made.userId = seat.slot.userId;
            return made;
        });
        PersonStats& stats = crew.at(place);
        if (std::size_t(place) >= crewDuties.size()) crewDuties.resize(std::size_t(place) + 1);
        // Duties come one after another: a second seat of the same person is the last id.
        CrewDuties& ids = crewDuties[std::size_t(place)];
        if (ids.duties.isEmpty() || ids.duties.last() != duty.id()) {
            ids.duties.append(duty.id());
            if (!dutyFacts.isEmpty()) ids.flown.append(duty.id());
        }
        // The person and the duty are already noted; leaving here avoids zero entries in the maps
        // by role.
        if (dutyFacts.isEmpty()) continue;
        stats.legs += legs;
        stats.flightMinutes += minutes;
        stats.nightMinutes += nightMinutes;
        stats.minutesByRole[seat.role] += minutes;
        stats.legsByRole[seat.role] += legs;
    }
}

QString FlightStats::bucketKey(const QString& date) const
{
    const auto day = tryParseIsoDay(date);
    if (!day) return date;
    switch (step) {
    case StatsStep::day: return isoDate(*day);
    // Qt numbers Monday 1 to Sunday 7, so this steps back to Monday: Wednesday 2026-03-04 moves by
    // 1 - 3 = -2 days to 2026-03-02. The key may lie before the period starts: Sunday 2026-03-01
    // belongs to 2026-02-23.
    case StatsStep::week: return isoDate(day->addDays(1 - day->dayOfWeek()));
    // The first seven characters of an ISO date are its year and month, such as "2026-03".
    case StatsStep::month: return date.left(7);
    }
    return date;
}

void FlightStats::seedTimeline()
{
    const auto from = tryParseIsoDay(period.from);
    const auto to = tryParseIsoDay(period.to);
    // With unreadable or reversed bounds the timeline stays empty.
    if (!from || !to || *to < *from) return;
    // Walks day by day, but the limit counts buckets. Only monthly steps can reach it, after 400
    // months, a little over 33 years; later dates then count in the totals without a place on the
    // timeline.
    for (QDate day = *from; day <= *to && timeline.size() < 400; day = day.addDays(1)) {
        const QString key = bucketKey(isoDate(day));
        if (timelineByKey.contains(key)) continue;
        StatsBucket bucket;
        switch (step) {
        case StatsStep::day: bucket = StatsBucket(key, QString::number(day.day()), shortMonthName(day.month())); break;
        case StatsStep::week: {
            const QDate monday = day.addDays(1 - day.dayOfWeek());
            bucket = StatsBucket(key, QString::number(monday.day()) + u' ' + shortMonthName(monday.month()),
                                 QStringLiteral("week"));
            break;
        }
        case StatsStep::month:
            bucket = StatsBucket(key, shortMonthName(day.month()), QString::number(day.year()));
            break;
        }
        // The size before the append is the new bucket's position, so these two lines must keep
        // their order.
        timelineByKey.insert(key, timeline.size());
        timeline.append(bucket);
    }
}

QList<PersonStats> FlightStats::people() const
{
    QList<PersonStats> out = crew.values();
    // Compares the sizes of the duty sets, so it relies on compute having filled them. Full ties
    // keep the order in which people were first seen.
    std::stable_sort(out.begin(), out.end(), [](const PersonStats& a, const PersonStats& b) {
        if (a.flightMinutes != b.flightMinutes) return a.flightMinutes > b.flightMinutes;
        if (a.dutyIds.size() != b.dutyIds.size()) return a.dutyIds.size() > b.dutyIds.size();
        return a.name < b.name;
    });
    return out;
}

QList<StatsBucket> FlightStats::ranked(const FirstSeenMap<StatsBucket>& map)
{
    QList<StatsBucket> out = map.values();
    std::stable_sort(out.begin(), out.end(), [](const StatsBucket& a, const StatsBucket& b) {
        if (a.flightMinutes != b.flightMinutes) return a.flightMinutes > b.flightMinutes;
        return a.legs > b.legs;
    });
    return out;
}

int FlightStats::averageLegMinutes() const
{
    if (total.legs == 0) return 0;
    // Divides as double, since integer division would cut the fraction before rounding: 5 minutes
    // over 2 legs is 2.5 and gives 3.
    return int(std::lround(double(total.flightMinutes) / total.legs));
}

bool FlightStatsRules::canSee(const std::optional<Person>& viewer)
{
    return viewer && PersonAccess::can(viewer->record(), Access::managePeople);
}
