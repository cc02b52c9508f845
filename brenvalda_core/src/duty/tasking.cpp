/*
 * Converts taskings and their route points between stored JSON and typed values, selects the
 * current or waiting ones, and turns a route into flight and leg records. TaskingLookups filters
 * and orders taskings, and TaskingRules decides who may act on them. addRoute joins the
 * record-building steps: it finds or creates the flight, numbers the landings through nextLids,
 * chains them through legFields and writes them with the caller's patch function. Moments are
 * written as UTC text, while days are compared in the company's local zone.
 */
#include "duty/tasking.h"

#include "comms/alarm.h"
#include "comms/coc_person.h"
#include "comms/comms.h"
#include "flight/flight_log.h"
#include "flight/lid.h"
#include "model/access.h"
#include "model/ids.h"
#include "model/json_members.h"
#include "model/landing_site.h"
#include "model/leg.h"
#include "model/lookups.h"
#include "model/settings.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "util/dates.h"

#include <algorithm>
#include <cmath>

namespace {

std::optional<QDateTime> parseMoment(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    // A text with "Z" or an offset does not come back as LocalTime and so skips the conversion
    // below.
    QDateTime t = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    // A text without an offset is a company-local time, whatever zone the machine runs in.
    if (t.timeSpec() == Qt::LocalTime) t = QDateTime(t.date(), t.time(), localZone());
    return t;
}

// The text ends in "Z", so parseMoment reads the same instant back in whatever zone the machine
// runs.
QString utcText(const QDateTime& t) { return t.toUTC().toString(Qt::ISODateWithMs); }

// Writes a coordinate as letter, whole degrees and minutes with one decimal: 47.5083 with width 2
// gives 47 degrees and 30.498 minutes, hence "N4730.5". NaN is written as zero with the positive
// letter.
QString part(double v, QChar positive, QChar negative, int width)
{
    const double a = std::isnan(v) ? 0 : std::fabs(v);
    long long d = static_cast<long long>(std::floor(a));
    QString m = QString::number((a - static_cast<double>(d)) * 60, 'f', 1);
    // Rounding can reach a full degree: 46.9999 has 59.994 minutes, which prints as "60.0" and
    // must become 47 degrees and 0.0 minutes.
    if (m == u"60.0") {
        ++d;
        m = QStringLiteral("0.0");
    }
    const QChar letter = (std::isnan(v) || v >= 0) ? positive : negative;
    return QString(letter) + QString::number(d).rightJustified(width, u'0') + m.rightJustified(4, u'0');
}

} // namespace

std::optional<TaskPoint> TaskPoint::fromJson(const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return std::nullopt;
    const auto lat = JsonMembers::real(*o, "lat");
    const auto lon = JsonMembers::real(*o, "lon");
    // Both coordinates are required; without them there is no point at all, rather than one at
    // 0/0.
    if (!lat || !lon) return std::nullopt;
    TaskPoint p;
    p.lat = *lat;
    p.lon = *lon;
    p.name = JsonMembers::stringOr(*o, "name");
    p.siteId = JsonMembers::string(*o, "siteId");
    p.lid = JsonMembers::stringOr(*o, "lid");
    p.via = JsonMembers::flag(*o, "via");
    return p;
}

TaskPoint TaskPoint::site(const LandingSite& site)
{
    return {.lat = site.lat().value_or(0), .lon = site.lon().value_or(0), .name = site.routeName(),
            .siteId = site.id(), .lid = QString(), .via = false};
}

JsonObject TaskPoint::toJson() const
{
    JsonObject o;
    o["lat"] = lat;
    o["lon"] = lon;
    // The leading :: is needed, since plain toJson would find this member function, which takes no
    // argument. Unset members are left out; only lat and lon are written every time, as fromJson
    // demands.
    if (!name.isEmpty()) o["name"] = ::toJson(name);
    if (siteId) o["siteId"] = ::toJson(*siteId);
    if (!lid.isEmpty()) o["lid"] = ::toJson(lid);
    if (via) o["via"] = true;
    return o;
}

QString TaskPoint::routeName() const { return name.isEmpty() ? shortPosition(point()) : name; }

TaskPoint TaskPoint::withLid(const QString& newLid) const
{
    TaskPoint p = *this;
    p.lid = newLid.trimmed();
    return p;
}

QString TaskPoint::shortPosition(const GeoPoint& p)
{
    // Longitude gets three degree digits, so 9.05 becomes "E00903.0".
    return part(p.lat, u'N', u'S', 2) + u' ' + part(p.lon, u'E', u'W', 3);
}

QList<TaskPoint> TaskPoint::landings(const QList<TaskPoint>& points)
{
    QList<TaskPoint> out;
    for (const TaskPoint& p : points)
        if (!p.via) out.append(p);
    return out;
}

QString key(TaskingStatus status)
{
    switch (status) {
    case TaskingStatus::done: return QStringLiteral("done");
    case TaskingStatus::cancelled: return QStringLiteral("cancelled");
    // Leaves the switch for the return below, which also covers a value outside the enum.
    case TaskingStatus::active: break;
    }
    return QStringLiteral("active");
}

// The reverse of key(); a missing or unknown text counts as active.
TaskingStatus parseTaskingStatus(const std::optional<QString>& value)
{
    for (const TaskingStatus s : {TaskingStatus::active, TaskingStatus::done, TaskingStatus::cancelled})
        if (value && *value == key(s)) return s;
    return TaskingStatus::active;
}

// Entries that are no valid point are skipped, so the result can be shorter than the stored list.
QList<TaskPoint> Tasking::points() const
{
    QList<TaskPoint> out;
    for (const Json& e : record().list("points"))
        if (auto p = TaskPoint::fromJson(e)) out.append(*p);
    return out;
}

std::optional<QDateTime> Tasking::plannedAt() const
{
    const auto t = parseMoment(record().str("plannedAt"));
    if (!t) return std::nullopt;
    return t->toUTC();
}

bool Tasking::anyTime() const
{
    const Json& v = record()["anyTime"];
    // Only a real JSON true counts, not a text or a number.
    return v.is_bool() && v.get_bool();
}

std::optional<QDateTime> Tasking::sentAt() const { return parseMoment(record().str("sentAt")); }
std::optional<QDateTime> Tasking::aroSentAt() const { return parseMoment(record().str("aroSentAt")); }

bool Tasking::applied() const
{
    // Only presence counts, the content is not parsed; a field set to null means not applied.
    const FieldValue* f = record().field("appliedAt");
    return f && !f->v.is_null();
}

std::optional<QString> Tasking::plannedDay() const
{
    const auto t = plannedAt();
    if (!t) return std::nullopt;
    // The local day can differ from the UTC one: 22:30 UTC is already the next day in a zone two
    // hours ahead.
    return localIsoDay(*t);
}

QString Tasking::routeLabel() const
{
    QStringList names;
    for (const TaskPoint& p : points()) names.append(p.routeName());
    return names.join(QStringLiteral(" → "));
}

bool Tasking::waitingAt(const QDateTime& moment) const
{
    const auto planned = plannedAt();
    if (!isActive() || applied() || !planned) return false;
    // Planned for 14:00, a tasking waits at 13:59 and no longer at 14:00.
    if (!anyTime()) return moment.toUTC() < *planned;
    // Without a fixed time the wait ends when the local planned day begins. ISO day texts sort in
    // date order, and plannedDay has a value because planned was checked above.
    return localIsoDay(moment) < *plannedDay();
}

JsonObject Tasking::fields(const QString& helicopterId, const QList<TaskPoint>& points, bool anyTime,
                           const std::optional<QDateTime>& plannedAt)
{
    JsonObject o;
    o["helicopterId"] = ::toJson(helicopterId);
    JsonArray list;
    for (const TaskPoint& p : points) list.push_back(p.toJson());
    o["points"] = std::move(list);
    o["status"] = "active";
    // Without a planned moment, anyTime is not stored either.
    if (plannedAt) {
        QDateTime at = *plannedAt;
        if (anyTime) {
            // The date must be taken after the conversion to local time, or a moment near midnight
            // could land on the neighbouring day. 14:35 local becomes 00:00 local of that day and
            // is then written in UTC.
            const QDateTime local = toLocal(at);
            at = QDateTime(local.date(), QTime(0, 0), localZone());
        }
        o["plannedAt"] = ::toJson(utcText(at));
        if (anyTime) o["anyTime"] = true;
    }
    return o;
}

const RecordIndexSpec& Tasking::byStatus()
{
    // The key comes from the typed status, not the raw field, so the index and the status filter
    // in taskings agree on each record.
    static const RecordIndexSpec spec(recordType, {"status"}, [](const SyncRecord& record, std::vector<std::string>& keys) {
        keys.push_back(key(Tasking(record).status()).toStdString());
    });
    return spec;
}

namespace TaskingLookups {

QList<Tasking> taskings(const RecordLookup& lookup, const TaskingsOptions& options)
{
    static const RecordIndexSpec& byHelicopter = RecordIndexSpec::field(Tasking::recordType, QStringLiteral("helicopterId"));
    // Picks one source, the helicopter index first, then the active status index, then all
    // taskings. Each index covers a single condition, so the loop below checks the rest.
    const QList<const SyncRecord*> records =
        options.helicopterId ? lookup.indexed(byHelicopter, *options.helicopterId)
        : options.activeOnly ? lookup.indexed(Tasking::byStatus(), key(TaskingStatus::active))
                             : lookup.ofType(Tasking::recordType);
    QList<Tasking> out;
    for (const SyncRecord* r : records) {
        const Tasking t(*r);
        if (t.isDeleted()) continue;
        if (options.helicopterId && t.helicopterId() != *options.helicopterId) continue;
        if (options.activeOnly && t.status() != TaskingStatus::active) continue;
        out.append(t);
    }
    static const QDateTime yearZero(QDate(0, 1, 1), QTime(0, 0), Qt::UTC);
    // Latest sent first; activeTasking depends on this order to return the newest match.
    std::stable_sort(out.begin(), out.end(), [](const Tasking& a, const Tasking& b) {
        return a.sentAt().value_or(yearZero) > b.sentAt().value_or(yearZero);
    });
    return out;
}

std::optional<Tasking> activeTasking(const RecordLookup& lookup, const QString& helicopterId,
                                     const std::optional<QDateTime>& now)
{
    // The clock is read once, so all taskings are measured against the same moment.
    const QDateTime at = now.value_or(localNow());
    // An applied tasking that is still active does not wait and therefore counts as current, even
    // ahead of its planned time.
    for (const Tasking& t : taskings(lookup, {.activeOnly = true, .helicopterId = helicopterId}))
        if (!t.waitingAt(at)) return t;
    return std::nullopt;
}

QList<Tasking> plannedTaskings(const RecordLookup& lookup, const std::optional<QDateTime>& now)
{
    const QDateTime at = now.value_or(localNow());
    QList<Tasking> out;
    for (const Tasking& t : taskings(lookup, {.activeOnly = true, .helicopterId = std::nullopt}))
        if (t.waitingAt(at)) out.append(t);
    // Earliest planned first. Both values exist, because waitingAt is true only for a tasking with
    // a planned moment.
    std::stable_sort(out.begin(), out.end(), [](const Tasking& a, const Tasking& b) { return *a.plannedAt() < *b.plannedAt(); });
    return out;
}

} // namespace TaskingLookups

namespace TaskingRules {

bool canTask(const Person& person)
{
    if (PersonAccess::can(person.record(), Access::managePeople)) return true;
    // Both parts must hold: a CoC person bound to a single region does not pass.
    return CocPerson::isCoc(person) && CocPerson::cocRegionId(person) == u"all";
}

bool canClose(const Person& person, const Tasking& tasking, const RecordLookup& lookup, const std::optional<QDateTime>& now)
{
    if (canTask(person)) return true;
    // Others must be among the alarm recipients of the duty now active on the tasking's
    // helicopter; without such a duty the answer is no.
    const auto duty = dutyOf(tasking.helicopterId(), lookup, now);
    return duty && CrewAlarmRules::recipients(*duty).contains(person.id());
}

bool canPlan(const Person& person, const QString& helicopterId, const RecordLookup& lookup, const std::optional<QDateTime>& now)
{
    if (canTask(person)) return true;
    if (helicopterId.isEmpty()) return false;
    const QDate today = toLocal(now.value_or(localNow())).date();
    // Goes by duty date, not by which duties are active as canClose does, so crew can plan before
    // their duty becomes active. Yesterday is included for a duty that runs past midnight.
    for (const QDate day : {today, today.addDays(-1)})
        for (const Duty& d : Lookups::duties(lookup, {.activityId = std::nullopt, .date = isoDate(day), .includeArchived = false}))
            if (!d.isClosed() && d.helicopterId() == helicopterId && CrewAlarmRules::recipients(d).contains(person.id())) return true;
    return false;
}

std::optional<Duty> dutyOf(const QString& helicopterId, const RecordLookup& lookup, const std::optional<QDateTime>& moment)
{
    // A tasking without a helicopter belongs to no duty, least of all to every duty without one.
    if (helicopterId.isEmpty()) return std::nullopt;
    for (const Duty& d : CommsRules::activeDuties(lookup, {.time = moment, .baseId = std::nullopt}))
        if (d.helicopterId().value_or(QString()) == helicopterId) return d;
    return std::nullopt;
}

QString newTaskingId() { return QStringLiteral("tasking:") + newId(); }

JsonObject flightFields(const Duty& duty, const QDateTime& now)
{
    JsonObject o;
    o["formType"] = "ofp";
    o["dutyId"] = ::toJson(duty.id());
    // The member is written either way, as null when the duty has no helicopter.
    if (const auto heli = duty.helicopterId()) o["helicopterId"] = ::toJson(*heli);
    else o["helicopterId"] = nullptr;
    o["createdAt"] = ::toJson(utcText(now));
    return o;
}

std::optional<FormRecord> openFlight(const Duty& duty, const RecordLookup& lookup)
{
    const QList<FormRecord> flights = Lookups::flightsOf(lookup, duty.id());
    if (flights.isEmpty()) return std::nullopt;
    // Only the last flight can be open; earlier ones are not looked at.
    const FormRecord& last = flights.last();
    const QList<Leg> legs = Lookups::legsOf(lookup, last.id());
    if (legs.isEmpty()) return last;
    const Leg& leg = legs.last();
    // The last leg decides. Neither off blocks nor airborne means the flight can still take a
    // route; once started it stays open until block-on is entered, and after that addRoute begins
    // a new flight.
    if (leg.blockOff().isEmpty() && leg.takeoff().isEmpty()) return last;
    if (!leg.blockOn().isEmpty()) return std::nullopt;
    return last;
}

QString startName(const Duty& duty, const RecordLookup& lookup)
{
    const QList<Leg> legs = Lookups::legsOfDuty(lookup, duty.id());
    // Searches backwards for the last known destination, then falls back to the base's landing
    // site, then the base's name. An empty result makes legFields leave out "from" on the first
    // leg.
    for (auto it = legs.crbegin(); it != legs.crend(); ++it)
        if (!it->to().isEmpty()) return it->to();
    if (const auto site = LandingSiteLookups::landingSite(lookup, QStringLiteral("landingSite:base-") + duty.baseId()))
        return site->routeName();
    if (const auto base = Lookups::base(lookup, duty.baseId())) return base->name();
    return {};
}

QList<std::optional<LidPair>> nextLids(const RecordLookup& lookup, const Duty& duty, int count, int dayStartHour,
                                       const QDateTime& now)
{
    QString day;
    std::optional<qint64> first;
    bool ok = false;
    if (const auto next = LidNumbers::next(lookup, duty, dayStartHour, now)) {
        const qint64 n = next->lid.toLongLong(&ok);
        // A next number that is not a plain integer cannot be counted up and is ignored in favour
        // of the fallback below.
        if (ok) {
            day = next->day;
            first = n;
        }
    }
    // Counts on from the duty's last leg: with "41" there and a count of 3, the result is 42, 43,
    // 44.
    if (!first) {
        const QList<Leg> legs = Lookups::legsOfDuty(lookup, duty.id());
        if (!legs.isEmpty()) {
            const qint64 k = legs.last().lid().trimmed().toLongLong(&ok);
            if (ok) {
                first = k + 1;
                day = LidNumbers::dayFor(duty, dayStartHour, now);
            }
        }
    }
    // The list has count entries even when no number was found, so position i belongs to landing
    // i.
    QList<std::optional<LidPair>> out;
    for (int i = 0; i < count; ++i)
        out.append(first ? std::optional(LidPair{day, QString::number(*first + i)}) : std::nullopt);
    return out;
}

QList<JsonObject> legFields(const Duty& duty, int firstIndex, const QString& flightId, const QString& lidDay,
                            const QList<std::optional<LidPair>>& lids, const QList<TaskPoint>& points, QString start)
{
    QList<JsonObject> out;
    // lids is matched to landings, not to points, so via points use up no number.
    const QList<TaskPoint> landings = TaskPoint::landings(points);
    for (qsizetype i = 0; i < landings.size(); ++i) {
        const TaskPoint& landing = landings[i];
        const QString name = landing.routeName();
        const std::optional<LidPair> pair = i < lids.size() ? lids[i] : std::nullopt;
        JsonObject o;
        o["flightId"] = ::toJson(flightId);
        o["dutyId"] = ::toJson(duty.id());
        o["index"] = firstIndex + static_cast<int>(i);
        // A landing's own LID wins, and the number at its position is then not used: with 42, 43,
        // 44 and an own "X7" on the second landing, the legs get 42, X7, 44.
        if (!landing.lid.isEmpty()) o["lid"] = ::toJson(landing.lid);
        else if (pair) o["lid"] = ::toJson(pair->lid);
        o["lidDay"] = ::toJson(pair ? pair->day : lidDay);
        if (!start.isEmpty()) o["from"] = ::toJson(start);
        o["to"] = ::toJson(name);
        out.append(std::move(o));
        // Each leg departs where the one before it ended: from H over landings A and B come the
        // legs H to A and A to B.
        start = name;
    }
    return out;
}

AddedRoute addRoute(const RecordLookup& lookup, const PatchFunction& patch, const Duty& duty,
                    const QList<TaskPoint>& points, const QDateTime& now)
{
    AddedRoute added;
    if (const auto open = openFlight(duty, lookup)) {
        added.flightId = open->id();
    } else {
        added.flightId = newId();
        // The flight is written before the legs that carry its id.
        patch(FormRecord::recordType, added.flightId, FieldChanges::fromJson(flightFields(duty, now)));
    }

    const QList<Leg> legs = Lookups::legsOf(lookup, added.flightId);
    std::optional<Leg> reused;
    if (!legs.isEmpty()) {
        const Leg& last = legs.last();
        // A last leg with no places and no departure times is a blank; it is filled in place, so
        // no empty leg is left in the middle of the flight.
        if (last.from().isEmpty() && last.to().isEmpty() && last.blockOff().isEmpty() && last.takeoff().isEmpty())
            reused = last;
    }

    const int dayStartHour = GlobalSettings::dayStartHour(lookup);
    const QString lidDay = LidNumbers::dayFor(duty, dayStartHour, now);

    const QList<TaskPoint> landings = TaskPoint::landings(points);
    const QString start = startName(duty, lookup);
    // The reused leg keeps its index; otherwise counting goes on after the last leg, 4 after 3, or
    // starts at 1 in a flight without legs.
    const int firstIndex = reused ? static_cast<int>(reused->index())
                           : legs.isEmpty() ? 1
                                            : static_cast<int>(legs.last().index()) + 1;

    // All legs are laid out before the first is written, so start name and numbers come from the
    // state before this route.
    const QList<JsonObject> maps =
        legFields(duty, firstIndex, added.flightId, lidDay,
                  nextLids(lookup, duty, static_cast<int>(landings.size()), dayStartHour, now), landings, start);
    // A route with no landings writes no legs, though flightId is still set and the flight may be
    // new.
    for (qsizetype i = 0; i < maps.size(); ++i) {
        const QString id = (i == 0 && reused) ? reused->id() : newId();
        patch(Leg::recordType, id, FieldChanges::fromJson(maps[i]));
        added.legIds.append(id);
    }
    return added;
}

} // namespace TaskingRules
