/*
 * Works out a pilot's monthly statement from the synced records and converts its training rows to
 * and from the paycheck's JSON. statino() walks the days of the month, merges planned and chosen
 * services with travel, collects costs from the paycheck and the travel trips, and then sorts them
 * once. The paycheck is optional: without one the days still come from planned services, day
 * status and trips. Training rows stored there are read through tngRows(), which suggestedTng()
 * also uses to leave out duties already taken over. The totals are counted on demand from the
 * lists, so a changed list needs no further update.
 */
#include "personnel/statino.h"

#include "duty/generic_mission.h"
#include "model/day_status.h"
#include "model/helicopter.h"
#include "model/ids.h"
#include "model/leg.h"
#include "model/lookups.h"
#include "model/number.h"
#include "model/person.h"
#include "personnel/paycheck.h"
#include "skills/training.h"
#include "travel/travel.h"
#include "travel/travel_totals.h"
#include "util/dates.h"

#include <QSet>

#include <algorithm>
#include <cmath>

// These texts are what toJson() stores under "cat" and what parseTngCategory() reads back, so
// changing one makes stored rows of that category read as tri.
QString key(TngCategory c) { return c == TngCategory::gi ? QStringLiteral("gi") : c == TngCategory::fi ? QStringLiteral("fi") : QStringLiteral("tri"); }

QString label(TngCategory c)
{
    return c == TngCategory::gi ? QStringLiteral("GI") : c == TngCategory::fi ? QStringLiteral("FI/FE") : QStringLiteral("TRI/SFI TRE/SFE");
}

QString description(TngCategory c)
{
    return c == TngCategory::gi   ? QStringLiteral("Ground instructor")
           : c == TngCategory::fi ? QStringLiteral("Flight instructor/Examiner")
                                  : QStringLiteral("Type rating / synthetic flight instructor or examiner");
}

TngCategory parseTngCategory(const QString& k)
{
    return k == u"gi" ? TngCategory::gi : k == u"fi" ? TngCategory::fi : TngCategory::tri;
}

// Lenient apart from the date: another field that is missing or of the wrong type becomes an empty
// text or stays unset, so the row itself survives. The row's key is not part of the value and has
// to be handed in.
std::optional<TngRow> TngRow::fromJson(const QString& rowKey, const Json& value)
{
    if (!value.is_object()) return std::nullopt;
    const JsonObject& o = value.as_object();
    const auto* date = o.if_contains("date");
    if (!date || !date->is_string()) return std::nullopt;
    const auto text = [&o](const char* k) {
        const auto* v = o.if_contains(k);
        return v && v->is_string() ? toQString(std::string_view(v->as_string())) : QString();
    };
    TngRow row;
    row.key = rowKey;
    row.date = text("date");
    row.type = text("type");
    row.applicant = text("applicant");
    row.category = parseTngCategory(text("cat"));
    // Fractions are rounded before the conversion to a whole number, so 89.6 reads as 90. When the
    // conversion yields nothing, the minutes stay unset, which is not the same as 0.
    if (const auto* m = o.if_contains("min"); m && m->is_number())
        if (const auto minutes = Numbers::whole<qint64>(Json(std::round(m->to_number<double>())))) row.minutes = *minutes;
    // An empty id counts as no duty, so it cannot mark a duty as taken in suggestedTng().
    if (const QString duty = text("dutyId"); !duty.isEmpty()) row.dutyId = duty;
    return row;
}

JsonObject TngRow::toJson() const
{
    JsonObject o;
    o["date"] = ::toJson(date);
    o["type"] = ::toJson(type);
    o["applicant"] = ::toJson(applicant);
    // The leading :: is needed in this function because the members key and toJson hide the free
    // functions of the same name.
    o["cat"] = ::toJson(::key(category));
    // Tests whether a value is set, not whether it is zero, so a stored 0 is written again.
    if (minutes) o["min"] = *minutes;
    if (dutyId) o["dutyId"] = ::toJson(*dutyId);
    return o;
}

int StatinoMonth::serviceDays() const
{
    return static_cast<int>(std::count_if(days.begin(), days.end(), [](const StatinoDay& d) { return d.inService; }));
}

int StatinoMonth::diarie() const
{
    // Can differ from serviceDays(): a day with travel alone has a per diem by default but is not
    // a day on service.
    return static_cast<int>(std::count_if(days.begin(), days.end(), [](const StatinoDay& d) { return d.perDiem; }));
}

double StatinoMonth::costTotal() const
{
    // Rows without an amount, such as private drives, add 0 here. Their refund is summed by
    // kmTotal(), so total() counts no value twice.
    double sum = 0;
    for (const StatinoCost& c : costs) sum += c.amount.value_or(0);
    return sum;
}

double StatinoMonth::kmTotal() const
{
    double sum = 0;
    for (const StatinoCost& c : costs) sum += c.kmAmount.value_or(0);
    return sum;
}

qint64 StatinoMonth::tngMinutes(TngCategory category) const
{
    qint64 sum = 0;
    for (const TngRow& r : training)
        if (r.category == category) sum += r.minutes.value_or(0);
    return sum;
}

namespace Statino {

QString diariaKey(const QString& isoDate) { return QStringLiteral("dia.") + isoDate; }
QString tngKey(const QString& rowKey) { return QStringLiteral("tng.") + rowKey; }

} // namespace Statino

namespace StatinoPaycheck {

// ISO dates order correctly as plain text. The key breaks ties, so rows of the same day come out
// in the same order whatever order the record holds them in.
QList<TngRow> tngRows(const SyncRecord& paycheck)
{
    QList<TngRow> rows;
    for (const auto& member : paycheck.withPrefix(u"tng."))
        if (auto row = TngRow::fromJson(toQString(std::string_view(member.key())), member.value())) rows.append(*row);
    std::sort(rows.begin(), rows.end(), [](const TngRow& a, const TngRow& b) { return a.date != b.date ? a.date < b.date : a.key < b.key; });
    return rows;
}

// Three outcomes: true, false, or nullopt for no decision. The caller must keep a stored false
// apart from nullopt, because only the latter falls back to the day's own rule.
std::optional<bool> diariaOverride(const SyncRecord* paycheck, const QString& isoDate)
{
    if (!paycheck) return std::nullopt;
    const Json& value = (*paycheck)[Statino::diariaKey(isoDate)];
    if (!value.is_bool()) return std::nullopt;
    return value.as_bool();
}

} // namespace StatinoPaycheck

namespace {

std::optional<double> statinoAmount(const std::optional<Number>& n)
{
    return n ? std::optional<double>(n->toDouble()) : std::nullopt;
}

// One day status record holds the states of several people, each under "p." + user id. A deleted
// record or one of another type counts as no travel.
bool statinoTravelDay(const RecordLookup& lookup, const QString& userId, const QString& date)
{
    const SyncRecord* r = lookup.get(Ids::dayStatus(date));
    return r && r->type == DayStatus::recordType && !r->isDeleted() &&
           dayStateOf((*r)[QStringLiteral("p.") + userId]) == DayState::travelling;
}

std::optional<StatinoVehicle> statinoVehicle(const Vehicle& v) { return StatinoVehicle{v.id, v.plate, v.type, v.model}; }

// FNV-1a: the key of a suggested row must stay the same for a duty on every device and run.
QString statinoDutyHash(const QString& dutyId)
{
    // The arithmetic is unsigned 32-bit and wraps on purpose. The cast to unsigned char keeps
    // bytes above 127 from being sign-extended, which would make the result depend on the
    // platform's char. As an example, "a" gives "e40c292c".
    quint32 h = 2166136261u;
    for (const char c : dutyId.toUtf8()) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return QString::number(h, 16);
}

} // namespace

namespace StatinoLookups {

double kmRate(const RecordLookup& lookup)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    const std::optional<double> rate = settings ? settings->real("kmRate") : std::nullopt;
    // A missing or non-finite rate falls back to 0.5, since infinity or NaN would spread into each
    // refund and total. A stored 0 is kept.
    return rate && std::isfinite(*rate) ? *rate : 0.5;
}

StatinoMonth statino(const RecordLookup& lookup, const QString& userId, const QString& month)
{
    StatinoMonth s;
    const std::optional<Paycheck> paycheck = PaycheckLookups::paycheck(lookup, userId, month);
    if (paycheck) s.paycheck = paycheck->record();
    const std::optional<Person> person = Lookups::person(lookup, userId);
    s.kmRate = kmRate(lookup);
    // Points into s.paycheck, so that member must not be reassigned while the pointer is in use.
    const SyncRecord* record = s.paycheck ? &*s.paycheck : nullptr;
    for (const QString& date : Paycheck::datesOf(month)) {
        const PaycheckDay day = paycheck ? paycheck->day(date) : PaycheckDay{.key = date};
        // The id under which a planned travel day appears among the planned services. It is kept
        // out of the labels because travel alone does not make a day on service.
        const QString travelId = QStringLiteral("dayStatus:") + date;
        QStringList labels;
        bool travel = false;
        for (const PlannedService& p : PaycheckLookups::plannedFor(lookup, paycheck, userId, date)) {
            if (day.skipped.contains(p.rosterId)) continue;
            if (p.rosterId == travelId)
                travel = true;
            else
                labels.append(p.label);
        }
        // An id that does not lead to a service type still adds the placeholder "Service", so the
        // day keeps counting as on service.
        for (const QString& id : day.services) {
            const SyncRecord* r = lookup.get(id);
            labels.append(r && r->type == ServiceType::recordType ? r->str("name").value_or(QString()) : QStringLiteral("Service"));
        }
        if (!travel) travel = statinoTravelDay(lookup, userId, date);
        StatinoDay d;
        d.date = date;
        // Must be set before "Viaggio" is appended below. A day with travel alone then has
        // inService false, services "Viaggio" and, without an override, perDiem true.
        d.inService = !labels.isEmpty();
        QStringList services = labels;
        if (travel) services.append(QStringLiteral("Viaggio"));
        d.services = services.join(QStringLiteral(", "));
        d.perDiem = StatinoPaycheck::diariaOverride(record, date).value_or(!d.services.isEmpty());
        QStringList notes{day.notes.trimmed()};
        // A trip can be found on a day other than its own date; its route is noted only where the
        // two match, so it appears once in the month.
        for (const Trip& trip : TravelLookups::tripsOn(lookup, userId, date))
            if (trip.date() == date) notes.append(TravelLookups::tripRoute(lookup, trip));
        // Empty notes are dropped so that the join leaves no stray separators.
        notes.removeAll(QString());
        d.notes = notes.join(QStringLiteral(" · "));
        s.days.append(d);

        for (const PaycheckCost& c : day.costs)
            s.costs.append({.date = date,
                            .description = c.what.isEmpty() ? QStringLiteral("Spesa") : c.what,
                            .amount = statinoAmount(c.amount),
                            .note = c.receipt ? QStringLiteral("Ricevuta") : QString()});
        for (const PaycheckTrip& t : day.trips) {
            StatinoCost row{.date = date,
                            .description = t.from.isEmpty() && t.to.isEmpty() ? QStringLiteral("Viaggio")
                                                                              : QStringLiteral("Viaggio ") + t.from + QStringLiteral(" > ") + t.to};
            // Without kilometres both values stay unset rather than 0. With 42 km at 0.5 the
            // refund is 21.
            if (t.km) {
                row.km = t.km->toDouble();
                row.kmAmount = *row.km * s.kmRate;
            }
            s.costs.append(row);
            // The first trip in day order whose vehicle is found decides the vehicle of the
            // statement; later trips do not replace it.
            if (!s.vehicle && person && t.vehicleId)
                if (const auto v = PersonVehicles::vehicle(*person, t.vehicleId)) s.vehicle = statinoVehicle(*v);
        }
    }
    for (const Trip& trip : TravelLookups::tripsForPaycheck(lookup, userId, month)) {
        const QString route = TravelLookups::tripRoute(lookup, trip).replace(QStringLiteral(" → "), QStringLiteral(" > "));
        const QString date = trip.date();
        // Only an allowance stored as a JSON number counts. It goes into kmAmount, so it is part
        // of kmTotal() and not of costTotal().
        if (const auto allowance = trip.record().number("allowance"); allowance && trip.record()["allowance"].is_number())
            s.costs.append({.date = date, .description = QStringLiteral("Viaggio ") + route, .kmAmount = allowance->toDouble(),
                            .note = QStringLiteral("Indennità di viaggio")});
        for (const PaycheckCost& c : trip.costs())
            s.costs.append({.date = date,
                            .description = (c.what.isEmpty() ? QStringLiteral("Spesa") : c.what) + QStringLiteral(" (") + route + u')',
                            .amount = statinoAmount(c.amount)});
    }
    if (paycheck)
        for (const PaycheckCost& c : paycheck->extraCosts())
            s.costs.append({.description = c.what.isEmpty() ? QStringLiteral("Spesa") : c.what,
                            .amount = statinoAmount(c.amount),
                            .note = c.receipt ? QStringLiteral("Ricevuta") : QString()});
    // An empty date would sort first as text, hence the separate test that puts undated rows last.
    // The sort is stable, so rows of one day keep the order in which they were added: paycheck
    // costs, private drives, travel trips.
    std::stable_sort(s.costs.begin(), s.costs.end(), [](const StatinoCost& a, const StatinoCost& b) {
        if (a.date.isEmpty() != b.date.isEmpty()) return b.date.isEmpty();
        return a.date < b.date;
    });
    // When no drive named a known vehicle, the person's first one is shown.
    if (!s.vehicle && person)
        if (const QList<Vehicle> vehicles = PersonVehicles::vehicles(*person); !vehicles.isEmpty()) s.vehicle = statinoVehicle(vehicles.first());
    if (record) s.training = StatinoPaycheck::tngRows(*record);
    return s;
}

QList<TngRow> suggestedTng(const RecordLookup& lookup, const QString& userId, const QString& month)
{
    QSet<QString> taken;
    if (const std::optional<Paycheck> paycheck = PaycheckLookups::paycheck(lookup, userId, month))
        for (const TngRow& row : StatinoPaycheck::tngRows(paycheck->record()))
            if (row.dutyId) taken.insert(*row.dutyId);
    QList<TngRow> out;
    for (const Duty& duty : GenericMissionLookups::genericMissions(lookup, {.type = GenericMission::training})) {
        const QString date = duty.date();
        // Relies on month being the beginning of an ISO date: "2024-05" matches "2024-05-03".
        if (!date.startsWith(month) || taken.contains(duty.id())) continue;
        const TrainingFlight flight(duty);
        const QString role = flight.roleOf(userId).value_or(QString());
        if (role != u"instructor" && role != u"examiner") continue;
        qint64 minutes = 0;
        // Block times are summed over the legs of the duty; a leg whose minutes cannot be worked
        // out adds 0.
        for (const Leg& leg : Lookups::legsOfDuty(lookup, duty.id()))
            minutes += minutesBetween(leg.record().str("blockOff").value_or(QString()), leg.record().str("blockOn").value_or(QString())).value_or(0);
        QStringList type{flight.kind().isEmpty() ? QStringLiteral("Training") : flight.kind()};
        if (const auto heli = Lookups::helicopter(lookup, duty.record().str("helicopterId")); heli && !heli->model().isEmpty())
            type.append(heli->model());
        QStringList applicants;
        for (const QString& id : flight.withRole(QStringLiteral("trainee")))
            if (const auto trainee = Lookups::person(lookup, id))
                if (const QString name = trainee->formName(); !name.trimmed().isEmpty()) applicants.append(name);
        // The key depends on the duty id alone, so suggesting the same duty again gives the same
        // key.
        TngRow row{.key = QStringLiteral("duty-") + statinoDutyHash(duty.id()),
                   .date = date,
                   .type = type.join(QStringLiteral(" - ")),
                   .applicant = applicants.join(QStringLiteral(", ")),
                   .category = TngCategory::tri,
                   .dutyId = duty.id()};
        // A sum of zero leaves the minutes unset, so toJson() writes no "min" for the row.
        if (minutes != 0) row.minutes = minutes;
        out.append(row);
    }
    std::stable_sort(out.begin(), out.end(), [](const TngRow& a, const TngRow& b) { return a.date < b.date; });
    return out;
}

} // namespace StatinoLookups
