/*
 * Builds one person's logbook for a span of days and turns each row into a line of minutes and
 * counts. Logbook::rows joins two sources: legRows walks duty, flight and leg, and recordedRows
 * takes recordings whose merge group names no live leg, so one flight is not listed from both.
 * Both fill a LogbookRow, an ordered list of text columns, and LogbookLine::fromRow reads those
 * columns back by name. Column names and values such as "PIC" or "1" are therefore a contract
 * between the two halves. A column that is absent can mean something other than one that is empty.
 */
#include "logbook/logbook.h"

#include "flight/flight_log.h"
#include "flight/flight_merge.h"
#include "duty/generic_mission.h"
#include "logbook/logbook_entries.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "skills/training.h"
#include "util/dates.h"

#include <QHash>
#include <QSet>

#include <algorithm>

// ---- LogbookRow

const QString* LogbookRow::find(QStringView key) const
{
    // A linear search in insertion order. The pointer leads into the row's own list, so it must
    // not be kept across a set() that may append.
    for (const Entry& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

void LogbookRow::set(const QString& key, const QString& value)
{
    for (Entry& e : entries_)
        if (e.first == key) {
            // Replacing in place keeps the column's position, so setting a key twice neither moves
            // nor doubles it.
            e.second = value;
            return;
        }
    entries_.append({key, value});
}

QString LogbookRow::value(QStringView key) const
{
    // An absent column and an empty one look the same here; use get() or has() where the
    // difference matters.
    const QString* v = find(key);
    return v ? *v : QString();
}

std::optional<QString> LogbookRow::get(QStringView key) const
{
    const QString* v = find(key);
    return v ? std::optional<QString>(*v) : std::nullopt;
}

namespace {

// fromRow compares these flags with the text "1", so the spelling must stay the same on both
// sides.
QString flagText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

QString crewRoleText(const std::optional<CrewRole>& role)
{
    // A seat without a role becomes "Crew". Only "PIC" and "SIC" earn more than total time in
    // fromRow, so these texts are more than display.
    if (!role) return QStringLiteral("Crew");
    if (*role == CrewRole::commander) return QStringLiteral("PIC");
    if (*role == CrewRole::copilot) return QStringLiteral("SIC");
    return label(*role);
}

// The full name of the seat's person, else the name typed in the seat.
QString seatName(const RecordLookup& lookup, const std::optional<CrewSlot>& slot)
{
    if (!slot) return {};
    if (const auto person = Lookups::person(lookup, slot->userId)) return person->fullName();
    return slot->name.value_or(QString());
}

QString enginesText(const std::optional<Helicopter>& helicopter)
{
    const auto engines = LogbookAircraft::engines(helicopter);
    // Empty when the engine count is unknown, which leaves a single-pilot flight out of both the
    // single-engine and the multi-engine column.
    return engines ? QString::number(*engines) : QString();
}

// Judged by the duty's seats alone: both the commander and the copilot seat must be present.
bool multiPilot(const Duty& duty) { return duty.slot(CrewRole::commander) && duty.slot(CrewRole::copilot); }

QString missionLabel(const Duty& duty)
{
    const auto kind = genericMissionOfActivity(duty.activityId());
    return kind ? label(*kind) : QString();
}

// The columns a row shares whatever it comes from, after "user_id" and "date".
void aircraftFields(LogbookRow& row, const std::optional<Helicopter>& helicopter)
{
    row.set(QStringLiteral("registration"), helicopter ? helicopter->registration() : QString());
    row.set(QStringLiteral("aircraft_type"), helicopter ? helicopter->model() : QString());
}

void activityFields(LogbookRow& row, const std::optional<Activity>& activity, const QString& operation)
{
    row.set(QStringLiteral("operation"), operation);
    row.set(QStringLiteral("activity"), activity ? activity->name() : QString());
    row.set(QStringLiteral("base"), activity && activity->base() ? activity->base()->name() : QString());
}

void addTraining(LogbookRow& row, const Duty& duty, const QString& personId)
{
    // Copies just the columns that apply, so a row from an ordinary duty has no training_role at
    // all, which fromRow tests with has().
    for (const auto& [k, v] : Logbook::training(duty, personId)) row.set(k, v);
}

QString flightOperation(const FormRecord& flight, const std::optional<Activity>& activity)
{
    // An operation typed on the flight beats the activity's; an empty text counts as not typed.
    const auto typed = textOf(flight.input(QStringLiteral("operation")));
    if (typed && !typed->isEmpty()) return *typed;
    return activity ? activity->operation() : QString();
}

// Minutes between two times each cut down to the minute; 0 for an unknown time or a negative
// difference.
qint64 wholeMinutes(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to)
{
    if (!from || !to) return 0;
    // Cutting first keeps the result in step with the printed times: 10:00:50 to 10:05:10 is 5
    // minutes, as 10:00 to 10:05 reads, though only 4 full minutes passed.
    return std::max<qint64>(0, FlightLog::floorMinute(*from).msecsTo(FlightLog::floorMinute(*to)) / 60'000);
}

QString localHhmm(const std::optional<QDateTime>& time) { return time ? hhmm(toLocal(*time)) : QString(); }

QString placeOf(const RecordLookup& lookup, const std::vector<FlightLog>& group, FlightEvent event)
{
    // Each recording is asked for its site and then for its position before the next one is tried,
    // so group order decides. A site with an empty route name falls through to the position.
    for (const FlightLog& log : group) {
        if (const auto site = LandingSiteLookups::landingSite(lookup, log.siteId(event))) {
            const QString name = site->routeName();
            if (!name.isEmpty()) return name;
        }
        if (const auto place = log.place(event)) return formatPosition(place->point());
    }
    return {};
}

// The days whose recordings may give the person a line: a recording's line names the crew of
// a duty of its day on which one of its merge group's recorders sits, and every recorder of the
// group, and the recordings of a group lie within two days of one another. The company's
// other recordings of the years are never read for one person.
QStringList recordingDaysOf(const RecordLookup& lookup, const QString& personId, const QString& from, const QString& to)
{
    QSet<QString> days;
    const auto around = [&](const QString& day, int reach) {
        // A day that does not parse adds nothing.
        const std::optional<QDate> at = tryParseIsoDay(day);
        if (!at) return;
        for (int k = -reach; k <= reach; ++k)
            if (const QString text = isoDate(at->addDays(k)); text >= from && text <= to) days.insert(text);
    };
    // The set removes days that several duties or recordings share.
    for (const Duty& duty : Lookups::dutiesOf(lookup, personId, true)) around(duty.date(), 2);
    for (const FlightLog& own : LandingSiteLookups::flightLogs(lookup, {.recordedBy = personId})) around(own.date(), 4);
    QStringList out(days.begin(), days.end());
    out.sort();
    return out;
}

bool namesLiveLeg(const RecordLookup& lookup, const FlightLog& log)
{
    // A recording whose leg was deleted counts as free again and can give a line of its own.
    const auto leg = Lookups::leg(lookup, log.legId());
    return leg && !leg->isDeleted();
}

} // namespace

QList<LogbookRow::Entry> Logbook::training(const Duty& duty, const QString& personId)
{
    // Entries are added only when they hold something, so an empty list means the duty is no
    // training or has nothing to tell.
    QList<LogbookRow::Entry> out;
    if (!TrainingFlight::isTraining(duty)) return out;
    const TrainingFlight training(duty);
    if (const auto role = training.roleOf(personId)) out.append({QStringLiteral("training_role"), *role});
    if (training.hasInstructor()) out.append({QStringLiteral("training_instructor"), QStringLiteral("1")});
    const QString kind = training.kind();
    if (!kind.isEmpty()) out.append({QStringLiteral("training_kind"), kind});
    return out;
}

QList<LogbookRow> Logbook::rows(const QString& from, const QString& to, const QString& personId) const
{
    // Leg rows go in first; as the sort is stable, they stay ahead of recorded rows with the same
    // date and block_off.
    QList<LogbookRow> out = legRows(from, to, personId);
    out.append(recordedRows(from, to, personId));
    std::stable_sort(out.begin(), out.end(), [](const LogbookRow& a, const LogbookRow& b) {
        const QString da = a.value(u"date");
        const QString db = b.value(u"date");
        if (da != db) return da < db;
        // Times compare as text, which is right for two-digit hours: "08:15" comes before "10:00".
        // A row without a block_off comes first in its day.
        return a.value(u"block_off") < b.value(u"block_off");
    });
    return out;
}

QList<LogbookRow> Logbook::legRows(const QString& from, const QString& to, const QString& personId) const
{
    // The person's duties alone, from the index of the people on duty: the company's years of
    // duties are not read for one person's lines.
    QList<Duty> duties = Lookups::dutiesOf(repo_, personId, true);
    duties.removeIf([&](const Duty& duty) {
        // Both ends of the span are included, and the ISO text compares in date order.
        const QString date = duty.date();
        return date < from || date > to;
    });
    // The sort in rows() is stable, so this order still decides between legs with equal date and
    // block_off.
    std::reverse(duties.begin(), duties.end());
    if (duties.isEmpty()) return {};

    const std::optional<Person> person = Lookups::person(repo_, personId);
    QList<LogbookRow> out;
    for (const Duty& duty : duties) {
        const QList<CrewSeat> crew = duty.crew();
        // Checked before any flight is read, so a duty that lists the person without a seat costs
        // no further lookups.
        const bool seated = std::any_of(crew.begin(), crew.end(), [&](const CrewSeat& s) { return s.slot.userId == personId; });
        if (!seated) continue;
        const auto activity = Lookups::activity(repo_, duty.activityId());
        const bool nightShift = duty.shift() == Shift::night;
        const QString picName = seatName(repo_, duty.slot(CrewRole::commander));
        for (const FormRecord& flight : Lookups::flightsOf(repo_, duty.id())) {
            // The helicopter set on the flight replaces the duty's, as for a change of aircraft
            // during the duty.
            const auto helicopter = Lookups::helicopter(repo_, flight.helicopterId() ? flight.helicopterId() : duty.helicopterId());
            const QString operation = flightOperation(flight, activity);
            // Only a JSON true counts; the text "true" or a number leaves the flight not IFR.
            const bool ifr = flight.input(QStringLiteral("ifr")) == Json(true);
            for (const Leg& leg : Lookups::legsOf(repo_, flight.id())) {
                // A leg still lacking times gives no row, so a flight in progress does not appear
                // with partial minutes.
                if (!leg.timesComplete()) continue;
                for (const CrewSeat& seat : crew) {
                    // The row takes its role from the seat, so the person's own seat must be found
                    // again for each leg.
                    if (seat.slot.userId != personId) continue;
                    LogbookRow row;
                    row.set(QStringLiteral("user_id"), personId);
                    row.set(QStringLiteral("date"), duty.date());
                    aircraftFields(row, helicopter);
                    row.set(QStringLiteral("lid"), leg.lid());
                    row.set(QStringLiteral("from"), leg.from());
                    row.set(QStringLiteral("to"), leg.to());
                    // A time that cannot be normalised becomes an empty column rather than passing
                    // on text that would upset the sort.
                    row.set(QStringLiteral("block_off"), normalizeTime(leg.blockOff()).value_or(QString()));
                    row.set(QStringLiteral("takeoff"), normalizeTime(leg.takeoff()).value_or(QString()));
                    row.set(QStringLiteral("landing"), normalizeTime(leg.landing()).value_or(QString()));
                    row.set(QStringLiteral("block_on"), normalizeTime(leg.blockOn()).value_or(QString()));
                    // Unknown block minutes count as 0, which fromRow takes as the sign to use
                    // flight_time instead.
                    row.set(QStringLiteral("block_time"), formatDuration(minutesBetween(leg.blockOff(), leg.blockOn()).value_or(0)));
                    row.set(QStringLiteral("flight_time"), formatDuration(minutesBetween(leg.takeoff(), leg.landing()).value_or(0)));
                    row.set(QStringLiteral("landings"), QString::number(leg.landings()));
                    // Either mark is enough: a leg flown on a night shift counts as night even
                    // when the leg itself is not marked.
                    row.set(QStringLiteral("night"), flagText(leg.night() || nightShift));
                    row.set(QStringLiteral("crew_role"), crewRoleText(seat.role));
                    row.set(QStringLiteral("crew_name"), person ? person->fullName() : seat.slot.name.value_or(QString()));
                    activityFields(row, activity, operation);
                    row.set(QStringLiteral("source"), QStringLiteral("ofp"));
                    // APU minutes come from the recording linked to the leg. Without one, or with
                    // a negative value, the column stays absent instead of showing zero.
                    if (const auto log = LandingSiteLookups::flightLog(repo_, leg.flightLogId()))
                        if (const auto apu = log->apuMinutes(); apu && *apu >= 0)
                            row.set(QStringLiteral("apu_time"), formatDuration(*apu));
                    // The prefix keeps leg keys apart from the "log." keys of recorded rows, even
                    // if the ids were equal.
                    row.set(QStringLiteral("row_key"), QStringLiteral("leg.") + leg.id());
                    row.set(QStringLiteral("leg_id"), leg.id());
                    row.set(QStringLiteral("flight_id"), flight.id());
                    row.set(QStringLiteral("duty_id"), duty.id());
                    row.set(QStringLiteral("pic_name"), picName);
                    row.set(QStringLiteral("multi_pilot"), flagText(multiPilot(duty)));
                    row.set(QStringLiteral("ifr"), flagText(ifr));
                    row.set(QStringLiteral("category"), QStringLiteral("helicopter"));
                    row.set(QStringLiteral("engines"), enginesText(helicopter));
                    row.set(QStringLiteral("mission"), missionLabel(duty));
                    addTraining(row, duty, personId);
                    out.append(std::move(row));
                }
            }
        }
    }
    return out;
}

QList<LogbookRow> Logbook::recordedRows(const QString& from, const QString& to, const QString& personId) const
{
    QList<LogbookRow> out;
    // Ids of all recordings whose merge group was already looked at, so a group of three gives one
    // row and not three.
    QSet<QString> handled;
    std::optional<FlightMerge::Candidates> candidates;
    // The live duties of a day, in the order they are listed; read once a day, from the index.
    QHash<QString, QList<Duty>> dutiesByDay;
    // Recordings merge with those of the same helicopter close in time: two days either side
    // hold every group (a chain of flights ten minutes apart does not run for two days).
    const auto firstDay = tryParseIsoDay(from);
    const auto lastDay = tryParseIsoDay(to);
    // The difference of the two days may be at most 62. An unreadable bound also counts as short,
    // and the candidates are then taken from the whole repository.
    const bool shortSpan = !firstDay || !lastDay || firstDay->daysTo(*lastDay) <= 62;
    const auto makeCandidates = [&] {
        if (!firstDay || !lastDay) return FlightMerge::Candidates(repo_);
        // The two extra days on each side let a group that crosses the edge of the span be found
        // complete.
        return FlightMerge::Candidates(
            LandingSiteLookups::flightLogsBetween(repo_, isoDate(firstDay->addDays(-2)), isoDate(lastDay->addDays(2))));
    };
    // The company's recordings of those days are read from copies of what picks them out: most
    // name a leg, and unpacking each whole, for years of days, held the logbook's opening.
    static const std::vector<std::string> picks{"_deleted", "mergedInto", "t.*", "startedAt", "legId"};
    // Declared outside the loop so that the copies live as long as the picked recordings are read;
    // a deque does not move its elements when it grows at the end.
    std::deque<SyncRecord> copies;
    for (const FlightLog& picked :
         LandingSiteLookups::flightLogsIndexed(repo_, FlightLog::byDay(), recordingDaysOf(repo_, personId, from, to), picks, copies)) {
        // A recording without an engine-off time does not start a row.
        if (handled.contains(picked.id()) || !picked.time(FlightEvent::engineOff)) continue;
        const QString day = picked.date();
        if (day < from || day > to) continue;
        // Its merge group would be skipped for this very leg; the other recordings of the
        // group find it in their own groups.
        if (namesLiveLeg(repo_, picked)) continue;
        // The picked copy holds only the fields listed above. The merge, the recorder and the
        // helicopter need the full record, which is fetched only for the few that get this far.
        const SyncRecord* whole = repo_.get(picked.id());
        if (!whole) continue;
        const FlightLog log(*whole);

        // Over a long span the few recordings no leg names find their groups from the index;
        // reading every recording of the span whole would cost the years.
        if (!candidates && shortSpan) candidates.emplace(makeCandidates());
        const FlightMerge merge = candidates ? FlightMerge::of(*candidates, log) : FlightMerge::of(repo_, log);
        const std::vector<FlightLog>& group = merge.recordings();
        // Marked before the checks below, so a group that is turned down is not tried again
        // through its next member.
        for (const FlightLog& member : group) handled.insert(member.id());
        // One member with a live leg is enough to drop the group, because legRows is the source
        // for that flight.
        if (std::any_of(group.begin(), group.end(), [&](const FlightLog& m) { return namesLiveLeg(repo_, m); })) continue;

        const auto takeoff = merge.time(FlightEvent::takeoff);
        const auto landing = merge.time(FlightEvent::landing);
        // Takeoff and landing are required, block times are not: a row without them has 0 block
        // minutes and fromRow falls back to flight_time.
        if (!takeoff || !landing) continue;
        const auto blockOff = merge.time(FlightEvent::blockOff);
        const auto blockOn = merge.time(FlightEvent::blockOn);
        const auto helicopter = Lookups::helicopter(repo_, group.front().helicopterId());

        auto known = dutiesByDay.constFind(day);
        // An empty day is stored too, so it is not looked up again. The reference taken next stays
        // valid because the hash is not changed again in this pass.
        if (known == dutiesByDay.constEnd()) known = dutiesByDay.insert(day, Lookups::dutiesBetween(repo_, day, day, false));
        const QList<Duty>& dayDuties = *known;
        std::optional<Duty> duty;
        // The first recorder in group order who has a role in a duty of that day decides, and
        // among that day's duties the first listed wins. The duty may stay empty, and the row is
        // then built without it.
        for (const FlightLog& member : group) {
            const QString recorder = member.recordedBy();
            for (const Duty& candidate : dayDuties)
                if (candidate.roleOf(recorder)) {
                    duty = candidate;
                    break;
                }
            if (duty) break;
        }

        // Who flew it: the duty's seats, then every recorder not seated with the first seat
        // the person may take.
        QHash<QString, std::optional<CrewRole>> crew;
        if (duty)
            for (const CrewSeat& seat : duty->crew())
                if (seat.slot.userId) crew.insert(*seat.slot.userId, seat.role);
        for (const FlightLog& member : group) {
            const QString recorder = member.recordedBy();
            // The duty's seats were entered first and are not overwritten: a recorder who sits as
            // copilot stays copilot whatever other seats they may take.
            if (recorder.isEmpty() || crew.contains(recorder)) continue;
            std::optional<CrewRole> role;
            if (const auto person = Lookups::person(repo_, recorder)) {
                const QList<CrewRole> seats = person->seats(repo_.creatorActsAsAllRoles());
                if (!seats.isEmpty()) role = seats.front();
            }
            // A recorder with no known person or no permitted seat is still crew, with an empty
            // role that prints as "Crew".
            crew.insert(recorder, role);
        }
        const auto seat = crew.constFind(personId);
        // The group belongs to other people, so this person gets no line from it.
        if (seat == crew.constEnd()) continue;

        const auto person = Lookups::person(repo_, personId);
        const auto activity = duty ? Lookups::activity(repo_, duty->activityId()) : std::nullopt;
        LogbookRow row;
        row.set(QStringLiteral("user_id"), personId);
        // The day is that of the recording that led to the group, not necessarily that of its
        // first member.
        row.set(QStringLiteral("date"), day);
        aircraftFields(row, helicopter);
        // Set to empty because no leg stands behind the row; fromRow then leaves the LID out of
        // the remarks.
        row.set(QStringLiteral("lid"), QString());
        row.set(QStringLiteral("from"), placeOf(repo_, group, FlightEvent::takeoff));
        row.set(QStringLiteral("to"), placeOf(repo_, group, FlightEvent::landing));
        // Written in local time, the same zone as the printed hours, while the minutes below are
        // taken from the original instants.
        row.set(QStringLiteral("block_off"), localHhmm(blockOff));
        row.set(QStringLiteral("takeoff"), localHhmm(takeoff));
        row.set(QStringLiteral("landing"), localHhmm(landing));
        row.set(QStringLiteral("block_on"), localHhmm(blockOn));
        row.set(QStringLiteral("block_time"), formatDuration(wholeMinutes(blockOff, blockOn)));
        row.set(QStringLiteral("flight_time"), formatDuration(wholeMinutes(takeoff, landing)));
        // A merge group stands for one flight with one takeoff and one landing, so the count is
        // fixed.
        row.set(QStringLiteral("landings"), QStringLiteral("1"));
        // Without a duty there is no shift to go by, so the flight counts as day.
        row.set(QStringLiteral("night"), flagText(duty && duty->shift() == Shift::night));
        row.set(QStringLiteral("crew_role"), crewRoleText(*seat));
        row.set(QStringLiteral("crew_name"), person ? person->fullName() : QString());
        activityFields(row, activity, activity ? activity->operation() : QString());
        row.set(QStringLiteral("source"), QStringLiteral("recorded"));
        for (const FlightLog& member : group)
            if (const auto apu = member.apuMinutes()) {
                if (*apu >= 0) row.set(QStringLiteral("apu_time"), formatDuration(*apu));
                break;
            }
        row.set(QStringLiteral("flight_log"), log.id());
        // Built from the recording that opened the group, so the other members' ids do not appear
        // as keys.
        row.set(QStringLiteral("row_key"), QStringLiteral("log.") + log.id());
        if (duty) row.set(QStringLiteral("duty_id"), duty->id());
        QString picName;
        // With a duty the name comes from its commander seat, even if that is empty. Without one,
        // the person is named only when their own role is commander; an empty role never equals
        // it.
        if (duty) picName = seatName(repo_, duty->slot(CrewRole::commander));
        else if (*seat == CrewRole::commander && person) picName = person->fullName();
        row.set(QStringLiteral("pic_name"), picName);
        row.set(QStringLiteral("multi_pilot"), flagText(duty && multiPilot(*duty)));
        row.set(QStringLiteral("ifr"), QStringLiteral("0"));
        row.set(QStringLiteral("category"), QStringLiteral("helicopter"));
        row.set(QStringLiteral("engines"), enginesText(helicopter));
        row.set(QStringLiteral("mission"), duty ? missionLabel(*duty) : QString());
        if (duty) addTraining(row, *duty, personId);
        out.append(std::move(row));
    }
    return out;
}

// ---- the line of a row

namespace {

// Reads hours and minutes back from text: "1:25" gives 85. Anything without exactly one colon
// gives 0, and a part that is no number counts as 0.
qint64 rowMinutes(const QString& text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() != 2) return 0;
    return parts[0].toLongLong() * 60 + parts[1].toLongLong();
}

} // namespace

LogbookLine LogbookLine::fromRow(const LogbookRow& row)
{
    QString rowKey = row.value(u"row_key");
    // Only a missing key is replaced, not an empty one. The substitute joins date and block_off,
    // so two such rows with the same date and time would share a key.
    if (!row.has(u"row_key")) rowKey = row.value(u"date") + u'-' + row.value(u"block_off");
    LogbookLine line(row.value(u"date"), rowKey, row.get(u"source").value_or(QStringLiteral("ofp")));
    line.category = parseLogCategory(row.get(u"category"));
    line.registration = row.value(u"registration");
    line.aircraftType = row.value(u"aircraft_type");
    line.from = row.value(u"from");
    line.to = row.value(u"to");
    line.blockOff = row.value(u"block_off");
    line.blockOn = row.value(u"block_on");
    line.takeoff = row.value(u"takeoff");
    line.landing = row.value(u"landing");
    line.picName = row.value(u"pic_name");
    line.role = row.value(u"crew_role");
    line.flightLogId = row.get(u"flight_log");

    const qint64 block = rowMinutes(row.value(u"block_time"));
    // Block time is preferred; with a block_time of "0:00" and a flight_time of "0:42" the total
    // is 42. Every column below that applies receives this whole total.
    const qint64 total = block > 0 ? block : rowMinutes(row.value(u"flight_time"));
    line.minutes[LogColumn::total] = total;

    const QString role = line.role;
    const QString trainingRole = row.value(u"training_role");
    // Any other role, such as "Crew", keeps the total but gets no further minutes and no takeoff
    // or landing counts.
    if (role == u"PIC" || role == u"SIC") {
        // Multi-pilot time excludes both single-pilot columns. Otherwise one engine goes to spSe
        // and two to spMe, and an unknown count fills neither.
        if (row.value(u"multi_pilot") == u"1") {
            line.minutes[LogColumn::multiPilot] = total;
        } else if (const auto engines = Numbers::parse(row.value(u"engines"))) {
            if (engines->toDouble() == 1) line.minutes[LogColumn::spSe] = total;
            else if (engines->toDouble() > 1) line.minutes[LogColumn::spMe] = total;
        }
        // Dual time replaces PIC or copilot time, and only with an instructor on the duty; a
        // trainee without one is logged by seat.
        if (trainingRole == u"trainee" && row.value(u"training_instructor") == u"1")
            line.minutes[LogColumn::dual] = total;
        else
            line.minutes[role == u"PIC" ? LogColumn::pic : LogColumn::copilot] = total;
        // Instructor and examiner time comes on top of the seat's: 60 minutes as PIC and
        // instructor puts 60 in both columns, so the columns must not be summed to a total.
        if (trainingRole == u"instructor") line.minutes[LogColumn::instructor] = total;
        else if (trainingRole == u"examiner") line.minutes[LogColumn::examiner] = total;
        const bool night = row.value(u"night") == u"1";
        if (night) line.minutes[LogColumn::night] = total;
        if (row.value(u"ifr") == u"1") line.minutes[LogColumn::ifr] = total;
        bool ok = false;
        qint64 landings = row.value(u"landings").toLongLong(&ok);
        // Only unreadable text becomes 1; a written "0" stays 0.
        if (!ok) landings = 1;
        // One takeoff per row whatever the landings: three landings at night give 1 night takeoff
        // and 3 night landings. The flag puts the whole row on one side, never split.
        line.counts[night ? LogCount::takeoffsNight : LogCount::takeoffsDay] = 1;
        line.counts[night ? LogCount::landingsNight : LogCount::landingsDay] = landings;
    }

    QStringList remarks;
    const QString kind = row.value(u"training_kind");
    const QString mission = row.value(u"mission");
    // The training kind takes the place of the mission, so the remarks never show both.
    if (!kind.isEmpty()) remarks.append(kind);
    else if (!mission.isEmpty()) remarks.append(mission);
    // Tested by presence, so any role text other than instructor or examiner is written as
    // "Trainee", while a row without the column adds nothing.
    if (row.has(u"training_role")) {
        if (trainingRole == u"instructor") remarks.append(QStringLiteral("Instructor"));
        else if (trainingRole == u"examiner") remarks.append(QStringLiteral("Examiner"));
        else remarks.append(QStringLiteral("Trainee"));
    }
    const QString lid = row.value(u"lid");
    if (!lid.isEmpty()) remarks.append(QStringLiteral("LID ") + lid);
    // Empty parts were never added, so no stray separators appear: an instructor on a leg with LID
    // 7 and no kind or mission reads "Instructor · LID 7".
    line.remarks = remarks.join(QStringLiteral(" · "));
    return line;
}
