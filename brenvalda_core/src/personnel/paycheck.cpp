/*
 * Reads a month's pay claim from its record fields, adds up its costs and kilometres, and answers
 * who may see, edit or move it to another status. Each day sits in its own field, "d." plus the
 * date, beside the month's extra costs and the frozen plan. Reading is lenient: list entries that
 * cannot be read are dropped, and a day that is no map becomes an empty day. The lookups at the
 * end join paychecks with live rosters, day statuses and trips, where a frozen plan for a date
 * goes before the live one. The rights functions only answer; nothing here applies them to a
 * write.
 */
#include "personnel/paycheck.h"

#include "model/access.h"
#include "model/day_status.h"
#include "model/ids.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/sync_record.h"
#include "travel/travel.h"
#include "util/dates.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace {

Json paycheckTextsJson(const QStringList& list)
{
    JsonArray a;
    for (const auto& s : list) a.push_back(toJson(s));
    return a;
}

// Sums stay whole while every part is.
Number paycheckAdd(const Number& a, const std::optional<Number>& b)
{
    // A missing part leaves the sum as it is: 10 plus nothing stays the whole 10, and 10 plus 2.5
    // becomes 12.5.
    if (!b) return a;
    if (a.isWhole() && b->isWhole()) return Number(a.toInt() + b->toInt());
    return Number(a.toDouble() + b->toDouble());
}

// Null or a value that is no array gives an empty list. An entry that T::fromJson rejects is left
// out and the others keep their order, so one bad entry does not lose the rest.
template <typename T>
QList<T> paycheckListOf(const Json* value)
{
    QList<T> out;
    if (value && value->is_array())
        for (const auto& e : value->get_array())
            if (auto item = T::fromJson(e)) out.append(*item);
    return out;
}

} // namespace

// The stored form of a status, read back by parsePaycheckStatus and also used as the key of the
// status index. The texts must therefore stay as they are, unlike those of label.
QString key(PaycheckStatus s)
{
    switch (s) {
    case PaycheckStatus::draft: return QStringLiteral("draft");
    case PaycheckStatus::sent: return QStringLiteral("sent");
    case PaycheckStatus::accepted: return QStringLiteral("accepted");
    case PaycheckStatus::denied: return QStringLiteral("denied");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // warns about unhandled values can point to a new status.
    return {};
}

QString label(PaycheckStatus s)
{
    switch (s) {
    case PaycheckStatus::draft: return QStringLiteral("Draft");
    case PaycheckStatus::sent: return QStringLiteral("Sent");
    case PaycheckStatus::accepted: return QStringLiteral("Accepted");
    case PaycheckStatus::denied: return QStringLiteral("Denied");
    }
    return {};
}

PaycheckStatus parsePaycheckStatus(const QString& k)
{
    // draft is not tried, since it is the answer for whatever matches none of these three.
    for (PaycheckStatus s : {PaycheckStatus::sent, PaycheckStatus::accepted, PaycheckStatus::denied})
        if (key(s) == k) return s;
    return PaycheckStatus::draft;
}

std::optional<PaycheckTrip> PaycheckTrip::fromJson(const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return std::nullopt;
    PaycheckTrip t;
    t.id = JsonMembers::text(*o, "id");
    // An empty vehicle id is read as no vehicle.
    t.vehicleId = JsonMembers::nonEmpty(*o, "vehicleId");
    t.from = JsonMembers::text(*o, "from");
    t.to = JsonMembers::text(*o, "to");
    t.km = JsonMembers::number(*o, "km");
    return t;
}

JsonObject PaycheckTrip::toJson() const
{
    JsonObject o;
    o["id"] = ::toJson(id);
    if (vehicleId) o["vehicleId"] = ::toJson(*vehicleId);
    o["from"] = ::toJson(from);
    o["to"] = ::toJson(to);
    // Left out when unknown, so that a trip without a distance stays different from one of 0 km.
    if (km) o["km"] = km->toJson();
    return o;
}

std::optional<PlannedService> PlannedService::fromJson(const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return std::nullopt;
    const auto* id = o->if_contains("rosterId");
    // The id is required, because skipping an entry and recognising the travel day both go by it.
    // A missing label is accepted.
    if (!id || !id->is_string()) return std::nullopt;
    return PlannedService{toQString(id->get_string()), JsonMembers::text(*o, "label")};
}

JsonObject PlannedService::toJson() const
{
    JsonObject o;
    o["rosterId"] = ::toJson(rosterId);
    o["label"] = ::toJson(label);
    return o;
}

PaycheckDay PaycheckDay::fromJson(const QString& key, const Json& value)
{
    PaycheckDay d;
    // Set before the value is looked at, so even an unreadable day knows its date.
    d.key = key;
    const auto* o = value.if_object();
    if (!o) return d;
    d.services = JsonMembers::strings(*o, "services");
    // The stored member is "skip", not the name of the field.
    d.skipped = JsonMembers::strings(*o, "skip");
    d.notes = JsonMembers::text(*o, "notes");
    d.costs = paycheckListOf<PaycheckCost>(o->if_contains("costs"));
    d.trips = paycheckListOf<PaycheckTrip>(o->if_contains("trips"));
    return d;
}

JsonObject PaycheckDay::toJson() const
{
    // Only the parts with content are written, and an empty day becomes an empty object. The date
    // is not among them, as it is part of the record field's name.
    JsonObject o;
    if (!services.isEmpty()) o["services"] = paycheckTextsJson(services);
    if (!skipped.isEmpty()) o["skip"] = paycheckTextsJson(skipped);
    if (!notes.isEmpty()) o["notes"] = ::toJson(notes);
    if (!costs.isEmpty()) {
        JsonArray a;
        for (const auto& c : costs) a.push_back(c.toJson());
        o["costs"] = a;
    }
    if (!trips.isEmpty()) {
        JsonArray a;
        for (const auto& t : trips) a.push_back(t.toJson());
        o["trips"] = a;
    }
    return o;
}

bool PaycheckDay::isEmpty() const
{
    // Notes made of blanks alone count as nothing, so days() leaves out a day that has only those.
    return services.isEmpty() && skipped.isEmpty() && notes.trimmed().isEmpty() && costs.isEmpty() && trips.isEmpty();
}

Number PaycheckDay::costTotal() const
{
    Number sum(0);
    for (const auto& c : costs) sum = paycheckAdd(sum, c.amount);
    return sum;
}

Number PaycheckDay::km() const
{
    Number sum(0);
    for (const auto& t : trips) sum = paycheckAdd(sum, t.km);
    return sum;
}

QString Paycheck::idFor(const QString& userId, const QString& month)
{
    // The id is fixed by user and month, for example "paycheck:u1:2024-03", which lets paycheck()
    // fetch the record directly and keeps it to one per person and month. Both texts go into one
    // arg call, so a percent mark in the user id is not taken for a placeholder.
    return QStringLiteral("paycheck:%1:%2").arg(userId, month);
}

JsonObject Paycheck::keyFields(const QString& userId, const QString& month)
{
    JsonObject o;
    o["userId"] = toJson(userId);
    o["month"] = toJson(month);
    return o;
}

QString Paycheck::monthLabel(const QString& month)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}$"));
    if (!shape.match(month).hasMatch()) return month;
    const int m = month.mid(5, 2).toInt();
    // The pattern checks only the shape: "2024-13" passes it and is returned unchanged here.
    if (m < 1 || m > 12) return month;
    return monthName(m) + u' ' + month.left(4);
}

QStringList Paycheck::datesOf(const QString& month)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"));
    QStringList out;
    const QString first = month + QStringLiteral("-01");
    if (!shape.match(first).hasMatch()) return out;
    QDate d(first.left(4).toInt(), first.mid(5, 2).toInt(), 1);
    // A month such as "2024-13" has the right shape but no first day, and gives no dates.
    if (!d.isValid()) return out;
    // Runs until the month changes, so the calendar sets the length: "2024-02" gives 29 dates,
    // ending with 2024-02-29.
    for (const int m = d.month(); d.month() == m; d = d.addDays(1)) out.append(d.toString(Qt::ISODate));
    return out;
}

QString Paycheck::formatEuro(double amount)
{
    // QString::number ignores the locale: the decimal sign is a point and thousands are not
    // grouped, so 1234.5 becomes "€ 1234.50".
    return QStringLiteral("€ ") + QString::number(amount, 'f', 2);
}

PaycheckDay Paycheck::day(const QString& date) const
{
    return PaycheckDay::fromJson(date, record()[QStringLiteral("d.") + date]);
}

QList<PaycheckDay> Paycheck::days() const
{
    QList<PaycheckDay> out;
    for (const auto& e : record().fields()) {
        // A day field set to null counts as no day.
        if (!e.key.startsWith(u"d.") || e.value.v.is_null()) continue;
        // Cuts off the two characters of "d." to leave the date.
        PaycheckDay d = PaycheckDay::fromJson(e.key.mid(2), e.value.v);
        if (!d.isEmpty()) out.append(d);
    }
    // ISO dates sort by time when compared as text.
    std::sort(out.begin(), out.end(), [](const PaycheckDay& a, const PaycheckDay& b) { return a.key < b.key; });
    return out;
}

QList<PaycheckCost> Paycheck::extraCosts() const
{
    return paycheckListOf<PaycheckCost>(&record()["extraCosts"]);
}

Number Paycheck::extraCostTotal() const
{
    Number sum(0);
    for (const auto& c : extraCosts()) sum = paycheckAdd(sum, c.amount);
    return sum;
}

Number Paycheck::costTotal() const
{
    // Extra costs belong to the month and not to a day, so both are added: extras of 20 and two
    // days with 5 and 7.5 give 32.5.
    Number sum = extraCostTotal();
    for (const auto& d : days()) sum = paycheckAdd(sum, d.costTotal());
    return sum;
}

Number Paycheck::km() const
{
    Number sum(0);
    for (const auto& d : days()) sum = paycheckAdd(sum, d.km());
    return sum;
}

std::optional<QMap<QString, QList<PlannedService>>> Paycheck::plannedSnapshot() const
{
    const auto* map = record()["planned"].if_object();
    // No map means that no plan was frozen, which differs from a frozen plan without dates.
    if (!map) return std::nullopt;
    QMap<QString, QList<PlannedService>> out;
    // A date whose value is no array is still inserted, with an empty list, and plannedFor then
    // takes that day as planned empty.
    for (const auto& e : *map) out.insert(toQString(std::string_view(e.key())), paycheckListOf<PlannedService>(&e.value()));
    return out;
}

bool Paycheck::hasPdf() const
{
    if (status() != PaycheckStatus::accepted || !pdfAt()) return false;
    const FieldValue* s = record().field(u"status");
    // pdfFor has to equal the t of the status field, so a PDF tied to another value does not count
    // even while the status is accepted.
    return s && record().str("pdfFor") == s->t;
}

std::optional<Vehicle> Vehicle::fromJson(const QString& id, const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return std::nullopt;
    // Plates are brought to one form, " ab 123" becoming "AB 123", so that sorting by plate does
    // not depend on typing. Blanks inside a plate stay.
    return Vehicle{id, JsonMembers::text(*o, "plate").trimmed().toUpper(), JsonMembers::text(*o, "type").trimmed(),
                   JsonMembers::text(*o, "model").trimmed()};
}

JsonObject Vehicle::toJson() const
{
    JsonObject o;
    o["plate"] = ::toJson(plate);
    o["type"] = ::toJson(type);
    if (!model.isEmpty()) o["model"] = ::toJson(model);
    return o;
}

QString Vehicle::label() const
{
    QStringList parts;
    if (!plate.isEmpty()) parts.append(plate);
    // With a plate "AB 123", type "car" and no model the label is "AB 123 · car"; without a plate
    // it is "car" alone.
    parts.append(model.isEmpty() ? type : model);
    return parts.join(QStringLiteral(" · "));
}

namespace PersonVehicles {

QList<Vehicle> vehicles(const Person& person)
{
    QList<Vehicle> out;
    // The prefix has eight characters, and what follows it is the vehicle id. Fields that hold no
    // map are passed over.
    for (const auto& e : person.record().fields())
        if (e.key.startsWith(u"vehicle."))
            if (auto vehicle = Vehicle::fromJson(e.key.mid(8), e.value.v)) out.append(*vehicle);
    // Vehicles with equal plates, such as several without one, keep the order of the record's
    // fields.
    std::stable_sort(out.begin(), out.end(), [](const Vehicle& a, const Vehicle& b) { return a.plate < b.plate; });
    return out;
}

std::optional<Vehicle> vehicle(const Person& person, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    return Vehicle::fromJson(*id, person.record()[Vehicle::key(*id)]);
}

} // namespace PersonVehicles

namespace PaycheckRules {

bool isReviewer(const std::optional<Person>& person)
{
    // Reviewing has no right of its own; it comes with the right to manage bases.
    return person && PersonAccess::can(person->record(), Access::manageBases);
}

bool canSee(const std::optional<Person>& viewer, const QString& ownerId)
{
    return viewer && (viewer->id() == ownerId || isReviewer(viewer));
}

bool canEditDays(const std::optional<Person>& signedIn, const QString& ownerId, PaycheckStatus status)
{
    if (!signedIn) return false;
    // Once a month is sent the owner can no longer edit it and has to take it back to draft first.
    if (signedIn->id() == ownerId && (status == PaycheckStatus::draft || status == PaycheckStatus::denied)) return true;
    // An accepted month is closed to reviewers too. Denying it opens it again for both.
    return isReviewer(signedIn) && status != PaycheckStatus::accepted;
}

bool canChangeStatus(const std::optional<Person>& signedIn, const QString& ownerId, PaycheckStatus from, PaycheckStatus to)
{
    using S = PaycheckStatus;
    if (!signedIn) return false;
    // Asks for nothing beyond a signed-in person, as nothing moves.
    if (from == to) return true;
    // A change the owner may not make falls through to the reviewer rule, so an owner who is also
    // a reviewer has both sets of moves.
    if (signedIn->id() == ownerId &&
        ((to == S::sent && (from == S::draft || from == S::denied)) || (from == S::sent && to == S::draft)))
        return true;
    // A draft cannot be accepted directly: it goes from draft to sent and then to accepted. The
    // only way out of accepted is denied, from where the owner can send again.
    return isReviewer(signedIn) &&
           ((to == S::denied && (from == S::sent || from == S::accepted)) || (from == S::sent && to == S::accepted));
}

bool isServerField(QStringView key)
{
    // Names are matched exactly. status, reviewNote and sentSignature are not in this list.
    return key == u"planned" || key == u"sentAt" || key == u"reviewedBy" || key == u"reviewedAt" || key == u"pdfAt" ||
           key == u"pdfFor";
}

} // namespace PaycheckRules

const RecordIndexSpec& Paycheck::byStatus()
{
    // The index key is made from the status as parsed, not from the raw text, so a record without
    // a status is found under "draft". paychecks() must ask with the same key() texts.
    static const RecordIndexSpec spec(recordType, {"status"}, [](const SyncRecord& record, std::vector<std::string>& keys) {
        keys.push_back(key(Paycheck(record).status()).toStdString());
    });
    return spec;
}

namespace PaycheckLookups {

QList<Paycheck> paychecks(const RecordLookup& lookup, const PaychecksOptions& options)
{
    static const RecordIndexSpec& byUser = RecordIndexSpec::field(Paycheck::recordType, QStringLiteral("userId"));
    // One index at most narrows the list, and the user goes first. With both options set, the
    // status is filtered in the loop below.
    const QList<const SyncRecord*> records = options.userId   ? lookup.indexed(byUser, *options.userId)
                                             : options.status ? lookup.indexed(Paycheck::byStatus(), key(*options.status))
                                                              : lookup.ofType(Paycheck::recordType);
    QList<Paycheck> out;
    for (const SyncRecord* r : records) {
        if (r->isDeleted()) continue;
        Paycheck p(*r);
        // Both options are checked again on the record itself, whichever list it came from.
        if (options.userId && p.userId() != *options.userId) continue;
        if (options.status && p.status() != *options.status) continue;
        out.append(p);
    }
    std::stable_sort(out.begin(), out.end(), [](const Paycheck& a, const Paycheck& b) {
        // Months compare as text, which works because they are padded: "2024-10" comes before
        // "2024-09" in this newest-first order.
        if (a.month() != b.month()) return a.month() > b.month();
        return a.userId() < b.userId();
    });
    return out;
}

std::optional<Paycheck> paycheck(const RecordLookup& lookup, const QString& userId, const QString& month)
{
    const SyncRecord* r = lookup.get(Paycheck::idFor(userId, month));
    // The id alone is not enough: a record of another type or a deleted one counts as no paycheck.
    if (!r || r->type != Paycheck::recordType || r->isDeleted()) return std::nullopt;
    return Paycheck(*r);
}

QList<ServiceType> serviceTypes(const RecordLookup& lookup)
{
    QList<ServiceType> out;
    for (const SyncRecord* r : lookup.ofType(ServiceType::recordType))
        if (!r->isDeleted()) out.append(ServiceType(*r));
    std::stable_sort(out.begin(), out.end(), [](const ServiceType& a, const ServiceType& b) {
        if (a.order() != b.order()) return a.order() < b.order();
        return a.name().toLower() < b.name().toLower();
    });
    return out;
}

QList<PlannedService> plannedServices(const RecordLookup& lookup, const QString& userId, const QString& date)
{
    QList<PlannedService> out;
    for (const Roster& roster : Lookups::rostersOf(lookup, userId, date)) {
        QString what;
        if (const auto activity = Lookups::activity(lookup, roster.activityId())) what = activity->displayName();
        // The name falls back from the activity to the base, and to a fixed word when there is no
        // base either.
        if (what.isEmpty()) {
            const auto base = Lookups::base(lookup, roster.record().str("baseId"));
            what = base ? base->name() : QStringLiteral("Roster");
        }
        QStringList parts{what, roster.shiftLabel()};
        // A roster label reads as activity, shift and, when the person holds a slot, its label.
        if (const auto slot = roster.slotOf(userId)) parts.append(label(*slot));
        out.append({roster.id(), parts.join(QStringLiteral(" · "))});
    }
    // Only a live day status makes a travel entry here. A trip without one adds nothing to the
    // plan, which is why pay() asks for trips itself.
    if (const auto status = DayStatusLookups::dayStatus(lookup, date); status && !status->isDeleted() && status->of(userId) == DayState::travelling) {
        QStringList parts{QStringLiteral("Travelling")};
        for (const Trip& trip : TravelLookups::tripsOn(lookup, userId, date)) parts.append(TravelLookups::tripRoute(lookup, trip));
        // The day status id stands in for a roster id, so a travel day can be skipped and
        // recognised like a roster. Without trips the label is just "Travelling".
        out.append({Ids::dayStatus(date), parts.join(QStringLiteral(" · "))});
    }
    std::stable_sort(out.begin(), out.end(), [](const PlannedService& a, const PlannedService& b) { return a.label < b.label; });
    return out;
}

QList<PlannedService> plannedFor(const RecordLookup& lookup, const std::optional<Paycheck>& paycheck,
                                 const QString& userId, const QString& date)
{
    // The choice is made for each date: a frozen empty list is returned as it is, while a date the
    // frozen plan does not hold is read from the live roster.
    if (paycheck)
        if (const auto snapshot = paycheck->plannedSnapshot(); snapshot && snapshot->contains(date)) return snapshot->value(date);
    return plannedServices(lookup, userId, date);
}

QStringList dayServiceLabels(const RecordLookup& lookup, const std::optional<Paycheck>& paycheck,
                             const QString& userId, const QString& date)
{
    const PaycheckDay day = paycheck ? paycheck->day(date) : PaycheckDay{date, {}, {}, {}, {}, {}};
    QStringList out;
    for (const auto& p : plannedFor(lookup, paycheck, userId, date))
        if (!day.skipped.contains(p.rosterId)) out.append(p.label);
    for (const QString& id : day.services) {
        const SyncRecord* r = lookup.get(id);
        // An id that leads to no service type still gets a general label, so the day does not lose
        // an entry. The deleted mark is not asked for here, unlike in serviceTypes().
        out.append(r && r->type == ServiceType::recordType ? r->str("name").value_or(QString()) : QStringLiteral("Service"));
    }
    return out;
}

} // namespace PaycheckLookups
