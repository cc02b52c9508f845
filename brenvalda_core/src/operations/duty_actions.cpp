/*
 * Turns each duty command into patches and removals on the record repository, from starting a duty
 * through crew, flights and legs to deleting a recorded flight. A method often writes one record
 * and then reads it again through fresh() or a lookup, because the next step depends on what was
 * just stored. The order of steps matters: crew is filled once the duty exists, and a flight is
 * dropped only after its legs have been moved or removed. A field is emptied by writing null, and
 * the loops over stored fields treat null as absent. Where no clock was supplied, the times come
 * from the system.
 */
#include "operations/duty_actions.h"

#include "duty/duty_start.h"
#include "flight/crew_weight.h"
#include "flight/flight_merge.h"
#include "flight/flight_log.h"
#include "flight/leg_merge.h"
#include "flight/lid.h"
#include "forms/duty_testing.h"
#include "forms/form_catalog.h"
#include "forms/form_context.h"
#include "forms/form_type.h"
#include "forms/form_writes.h"
#include "flight/medical_sheet.h"
#include "model/helicopter.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "model/sync_record.h"
#include "operations/ofp_breaks.h"
#include "operations/ofp_flights.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Fields that say which duty this is. Reopening as new and deleting both empty the other fields
// but leave these, so the record still belongs to the same activity, day, shift or extra.
// "_deleted" is listed so that the clearing loops never touch it; deleteDuty sets it explicitly
// afterwards.
const QStringList& dutyIdentityFields()
{
    static const QStringList keys{"activityId", "baseId", "date", "shift", "extraId", "extraName", "_deleted"};
    return keys;
}

// Null when there is no such helicopter and also when it has no configuration; the caller then
// writes null over the old value.
std::optional<QString> configInUse(const RecordLookup& repo, const std::optional<QString>& helicopterId)
{
    const auto heli = Lookups::helicopter(repo, helicopterId);
    if (!heli) return std::nullopt;
    const auto config = heli->config();
    if (!config) return std::nullopt;
    return config->id;
}

// A missing text becomes a null value, so the patch empties the field instead of leaving the old
// one in place.
Json optionalText(const std::optional<QString>& text) { return text ? toJson(*text) : Json(); }

} // namespace

DutyActions::DutyActions(RecordLookup& repo, Clock clock) : repo_(repo), clock_(std::move(clock)) {}

// currentDateTime() is local time, so a caller that needs UTC has to convert, as fillFromRoster
// does.
QDateTime DutyActions::now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

QString DutyActions::stamp() const { return FlightTime::isoUtc(now()); }

std::optional<Duty> DutyActions::fresh(const QString& dutyId) const { return Lookups::duty(repo_, dutyId); }

// ---- Starting ----

QList<Roster> DutyActions::assignedRosters(const QString& date, const QString& personId) const
{
    QList<Roster> out;
    for (const Roster& r : Lookups::rostersOn(repo_, date)) {
        // Only a stored boolean true under "p." plus the person's id counts as assigned. A missing
        // flag, false, or a value of another type does not.
        const FieldValue* flag = r.record().field("p." + personId);
        if (!flag || !flag->v.is_bool() || !flag->v.get_bool()) continue;
        // A roster whose activity cannot be found is left out; startAssigned could only return an
        // empty id for it.
        if (Lookups::activity(repo_, r.activityId())) out.append(r);
    }
    return out;
}

QString DutyActions::ensureDuty(const Activity& activity, const QString& date, Shift shift)
{
    // DutyStart gets the write as a function, so whatever it decides to store goes through
    // repo_.patch.
    return DutyStart::ensureDuty(repo_, [this](const QString& t, const QString& id, const FieldChanges& c) { repo_.patch(t, id, c); },
                                 activity, date, shift);
}

QString DutyActions::ensureExtraDuty(const Activity& activity, const QString& date, const Roster& extra)
{
    return DutyStart::ensureExtraDuty(
        repo_, [this](const QString& t, const QString& id, const FieldChanges& c) { repo_.patch(t, id, c); }, activity, date,
        extra);
}

// Returns the duty's id even when the person gets no seat; the id is empty only if the activity is
// unknown or no duty id came back.
QString DutyActions::startAssigned(const Roster& roster, const Person& person)
{
    const auto activity = Lookups::activity(repo_, roster.activityId());
    if (!activity) return {};
    const QString dutyId = roster.isExtra() ? ensureExtraDuty(*activity, roster.date(), roster)
                                            : ensureDuty(*activity, roster.date(), roster.shift());
    finishEarlier(dutyId);
    // The roster fill may already seat this person, so the duty is read again below before a free
    // seat is looked for.
    if (auto duty = fresh(dutyId)) fillFromRoster(*duty, *activity);
    const auto duty = fresh(dutyId);
    if (!duty || duty->includes(person.id())) return dutyId;
    const QList<CrewRole> needed = activity->crewRoles();
    // Takes the first of the person's seats that the activity needs and that is still free. With
    // two possible seats, the first occupied and the second needed and empty, the person gets the
    // second. The break keeps them from taking more than one.
    for (CrewRole role : person.seats(repo_.creatorActsAsAllRoles())) {
        if (!needed.contains(role) || duty->slot(role)) continue;
        takeSeat(*duty, role, person);
        break;
    }
    return dutyId;
}

// Closes the open duties that come before this one, together with their open mission messages.
// finishedBy gets a fixed text here, where finish() stores a person's name.
void DutyActions::finishEarlier(const QString& dutyId)
{
    const auto duty = fresh(dutyId);
    if (!duty) return;
    for (const Duty& earlier : DutyStart::earlierOpen(repo_, *duty)) {
        repo_.patch(Duty::recordType, earlier.id(), {{"finishedAt", toJson(stamp())}, {"finishedBy", toJson(QStringLiteral("Next duty started"))}});
        for (const ChatMessage& m : DutyStart::openMissionsOf(repo_, earlier))
            repo_.patch(QStringLiteral("chatMessage"), m.id(), {{"closedAt", toJson(stamp())}});
    }
}

// The new duty has the same date and shift as the finished one. Its crew comes from the roster
// alone; unlike startAssigned, no particular person is seated.
QString DutyActions::startNext(const Activity& activity, const Duty& finished)
{
    const QString id = DutyStart::startNewDuty(
        repo_, [this](const QString& t, const QString& i, const FieldChanges& c) { repo_.patch(t, i, c); }, activity,
        finished.date(), finished.shift());
    if (auto duty = fresh(id)) fillFromRoster(*duty, activity);
    return id;
}

// ---- Finishing and reopening ----

void DutyActions::finish(const Duty& duty, const Person& person)
{
    repo_.patch(Duty::recordType, duty.id(), {{"finishedAt", toJson(stamp())}, {"finishedBy", toJson(person.fullName())}});
}

// Removes only the finish mark. Crew, flights and forms stay as they were, and reopenedAt records
// that the duty had been closed.
void DutyActions::reopenFinished(const Duty& duty)
{
    repo_.patch(Duty::recordType, duty.id(), {{"finishedAt", Json()}, {"finishedBy", Json()}, {"reopenedAt", toJson(stamp())}});
}

// Starts the duty over under its own id. Flights already made move to an archive copy, then the
// duty is emptied and filled again with the default helicopter and the roster crew. Without
// flights no archive is made and the old values are simply cleared.
void DutyActions::reopenFresh(const Duty& duty, const Activity& activity)
{
    const QList<FormRecord> flights = Lookups::flightsOf(repo_, duty.id());
    if (!flights.isEmpty()) {
        // The new id after the tilde gives each reopening its own archive, so a second one does
        // not overwrite the first.
        const QString archive = duty.id() + u'~' + newId();
        FieldChanges copy;
        for (const auto& f : duty.record().fields())
            if (!f.value.v.is_null()) copy.set(f.key, f.value.v);
        copy.set(QStringLiteral("archivedFrom"), duty.id());
        repo_.patch(Duty::recordType, archive, copy);
        for (const FormRecord& flight : flights) {
            // Flight and legs each store a dutyId, so both must be changed or they would name
            // different duties.
            repo_.patch(FormRecord::recordType, flight.id(), {{"dutyId", toJson(archive)}});
            for (const Leg& leg : Lookups::legsOf(repo_, flight.id()))
                repo_.patch(Leg::recordType, leg.id(), {{"dutyId", toJson(archive)}});
        }
    }
    for (const MedicalSummary& s : MedicalSummaries::medicalSummaries(repo_, duty.id()))
        repo_.patch(QStringLiteral("medicalSummary"), s.id(), {{"_deleted", Json(true)}});

    FieldChanges reset;
    // Uses the stored duty rather than the one passed in, so fields written since the caller read
    // it are cleared too.
    if (const auto current = fresh(duty.id()))
        for (const auto& f : current->record().fields())
            if (!f.value.v.is_null() && !dutyIdentityFields().contains(f.key)) reset.clear(f.key);
    const std::optional<QString> heli = DutyStart::defaultHelicopter(repo_, activity);
    // The loop above may have put nulls for these two fields into the same patch, so the defaults
    // have to be set after it.
    reset.set(QStringLiteral("helicopterId"), optionalText(heli));
    reset.set(QStringLiteral("heliConfig"), optionalText(configInUse(repo_, heli)));
    repo_.patch(Duty::recordType, duty.id(), reset);
    // The reset has also emptied the crew fields, so the roster is applied to the duty as it now
    // stands.
    if (auto again = fresh(duty.id())) fillFromRoster(*again, activity);

    // A daily form's id is built from its type and the duty id, so the reopened duty meets the
    // same form records again. One that was deleted earlier would stay hidden, so its deletion is
    // taken back.
    for (const FormType* type : FormCatalog::all()) {
        if (type->scope() != FormScope::daily) continue;
        const QString id = Ids::scopedForm(type->id(), duty.id());
        const SyncRecord* form = repo_.get(id);
        if (form && form->isDeleted()) repo_.patch(FormRecord::recordType, id, {{"_deleted", Json(false)}});
    }
}

// Works from the inside out: leg forms, legs, flights, daily forms, open missions and finally the
// duty. The forms are found through leg and duty ids, so those ids are walked while the legs can
// still be looked up. Period forms are left alone, since they do not belong to one duty.
void DutyActions::deleteDuty(const Duty& duty)
{
    for (const FormRecord& flight : Lookups::flightsOf(repo_, duty.id())) {
        for (const Leg& leg : Lookups::legsOf(repo_, flight.id())) {
            for (const FormType* type : FormCatalog::all()) {
                if (type->scope() != FormScope::leg) continue;
                const QString id = Ids::scopedForm(type->id(), leg.id());
                // Many form types have no record for a given leg, and some records are already
                // deleted; both are passed over.
                if (const SyncRecord* f = repo_.get(id); f && !f->isDeleted()) repo_.remove(FormRecord::recordType, id);
            }
            repo_.remove(Leg::recordType, leg.id());
        }
        repo_.remove(FormRecord::recordType, flight.id());
    }
    for (const FormType* type : FormCatalog::all()) {
        if (type->scope() != FormScope::daily) continue;
        const QString id = Ids::scopedForm(type->id(), duty.id());
        if (const SyncRecord* f = repo_.get(id); f && !f->isDeleted()) repo_.remove(FormRecord::recordType, id);
    }
    for (const ChatMessage& m : DutyStart::openMissionsOf(repo_, duty))
        repo_.patch(QStringLiteral("chatMessage"), m.id(), {{"closedAt", toJson(stamp())}});
    FieldChanges reset;
    // Beyond the identity fields, "seq" is kept here as well, while reopenFresh clears it.
    if (const auto current = fresh(duty.id()))
        for (const auto& f : current->record().fields())
            if (!f.value.v.is_null() && !dutyIdentityFields().contains(f.key) && f.key != u"seq") reset.clear(f.key);
    reset.set(QStringLiteral("_deleted"), Json(true));
    repo_.patch(Duty::recordType, duty.id(), reset);
}

// ---- Documents ----

QString DutyActions::startPeriod(const Activity& activity, const Duty& duty, const QString& formTypeId)
{
    // The id is random and no dutyId is stored: a period form is tied to the activity, shift and
    // start date, and can go on after the duty in which it was started.
    const QString id = newId();
    repo_.patch(FormRecord::recordType, id,
                {{"formType", toJson(formTypeId)},
                 {"activityId", toJson(activity.id())},
                 {"shift", toJson(key(duty.shift()))},
                 {"startDate", toJson(duty.date())},
                 {"createdAt", toJson(stamp())}});
    return id;
}

// Only flight and leg forms can be added this way. A flight form opens a new flight, and a leg
// form adds a leg to the last flight, or to a new one if the duty has none. Daily and period forms
// give null.
std::optional<QString> DutyActions::addDocument(const Duty& duty, const FormType& form)
{
    switch (form.scope()) {
    case FormScope::flight: return flightFormId(form, newFlight(duty));
    case FormScope::leg: return Ids::scopedForm(form.id(), addFlightLeg(duty));
    case FormScope::daily:
    case FormScope::period: return std::nullopt;
    }
    return std::nullopt;
}

void DutyActions::tickOpen(const QList<OpenChecks>& checks)
{
    for (const OpenChecks& c : checks) repo_.patch(FormRecord::recordType, c.context.formId(), FormWrites::ticks(c.context, c.fields));
}

bool DutyActions::completeTestDuty(const Duty& duty, const Person& person)
{
    if (!DutyTesting::mayRun(repo_, person, duty)) return false;
    // Missing period forms are started before the plan is made, so that the plan is drawn up with
    // them in the repository. The duty is then read again for the same reason.
    if (const auto activity = Lookups::activity(repo_, duty.activityId()))
        for (const FormType* type : DutyTesting::missingPeriodForms(repo_, *activity, duty)) startPeriod(*activity, duty, type->id());
    const auto again = fresh(duty.id());
    if (!again) return false;
    for (const DutyTesting::PlanEntry& entry : DutyTesting::plan(repo_, *again, person, now())) {
        // The context is built inside the loop, after the patches for earlier entries, so each
        // form is written against the current state. An entry without a context is skipped and the
        // result is still true.
        const auto context = formContext(repo_, entry.formId, now());
        if (!context) continue;
        FieldChanges changes = FormWrites::scope(*context);
        // Planned values are set after the scope fields, so both go out in one patch for the form.
        for (const auto& [k, v] : entry.values) changes.set(k, v);
        repo_.patch(FormRecord::recordType, entry.formId, changes);
    }
    return true;
}

// ---- Crew ----

QList<Person> DutyActions::rosterMissing(const Duty& duty) const
{
    QList<Person> out;
    const auto roster = DutyStart::rosterOf(repo_, duty);
    if (!roster) return out;
    // People carried as additional entries are on the duty although they hold no seat, so they
    // must not be reported as missing. Entries without a user id cannot be matched to the roster
    // and are ignored.
    QSet<QString> others;
    for (const OtherEntry& e : duty.otherEntries())
        if (e.slot.userId) others.insert(*e.slot.userId);
    for (const QString& id : roster->people()) {
        if (duty.roleOf(id) || others.contains(id)) continue;
        // An id on the roster may have no record, or one of another type; neither can be shown as
        // a person.
        const SyncRecord* r = repo_.get(id);
        if (r && r->type == Person::recordType) out.append(Person(*r));
    }
    return out;
}

// One patch fills the seat and empties any other seat the person holds, so nobody sits in two
// seats at once. Whoever had the target seat is replaced.
void DutyActions::takeSeat(const Duty& duty, CrewRole role, const Person& person)
{
    FieldChanges changes;
    changes.set(Duty::slotKey(role), Json(CrewSlot{.userId = person.id()}.toJson()));
    for (const CrewSeat& seat : duty.crew())
        if (seat.role != role && seat.slot.userId == person.id()) changes.clear(Duty::slotKey(seat.role));
    repo_.patch(Duty::recordType, duty.id(), changes);
}

// Returns how many crew and additional entries were written, or 0 if there is no roster or nothing
// to change.
int DutyActions::fillFromRoster(const Duty& duty, const Activity& activity)
{
    const auto roster = DutyStart::rosterOf(repo_, duty);
    if (!roster) return 0;
    const FieldChanges changes = DutyStart::crewFromRoster(repo_, *roster, activity, duty, now().toUTC());
    if (changes.empty()) return 0;
    repo_.patch(Duty::recordType, duty.id(), changes);
    // The patch can hold other fields too, so entries are counted by prefix: two "crew." fields,
    // one "other." field and one of another kind give 3.
    return static_cast<int>(std::count_if(changes.begin(), changes.end(), [](const FieldChanges::Entry& e) {
        return e.first.startsWith(u"crew.") || e.first.startsWith(u"other.");
    }));
}

// Empties the seats and the "other." entries and returns their former values, which restoreCrew
// can write back. Entries in the older-style "others" list are not touched.
DutyActions::CrewSnapshot DutyActions::clearCrew(const Duty& duty)
{
    CrewSnapshot snapshot;
    FieldChanges clear;
    for (const auto& f : duty.record().fields()) {
        if (f.value.v.is_null() || !(f.key.startsWith(u"crew.") || f.key.startsWith(u"other."))) continue;
        snapshot.append({f.key, f.value.v});
        clear.clear(f.key);
    }
    if (!clear.empty()) repo_.patch(Duty::recordType, duty.id(), clear);
    return snapshot;
}

// Writes back only the fields in the snapshot. A seat filled since then is overwritten if the
// snapshot has it and otherwise stays.
void DutyActions::restoreCrew(const QString& dutyId, const CrewSnapshot& snapshot)
{
    FieldChanges back;
    for (const auto& [k, v] : snapshot) back.set(k, v);
    if (!back.empty()) repo_.patch(Duty::recordType, dutyId, back);
}

void DutyActions::clearSeat(const Duty& duty, CrewRole role) { repo_.patch(Duty::recordType, duty.id(), {{Duty::slotKey(role), Json()}}); }

// A guest is stored by name with no user id, and replaces whatever the seat held. Without a weight
// the slot's weight is left unset.
void DutyActions::setGuest(const Duty& duty, CrewRole role, const QString& name, std::optional<double> weight)
{
    CrewSlot slot{.name = name};
    if (weight) slot.weight = Number(*weight);
    repo_.patch(Duty::recordType, duty.id(), {{Duty::slotKey(role), Json(slot.toJson())}});
}

void DutyActions::setSeatWeight(const Duty& duty, CrewRole role, std::optional<double> kg)
{
    const auto seat = duty.slot(role);
    if (!seat) return;
    repo_.patch(Duty::recordType, duty.id(), {{Duty::slotKey(role), Json(CrewWeight::withTyped(repo_, *seat, kg).toJson())}});
}

// Each entry becomes a field of its own under a new id, so adding one does not rewrite the others.
void DutyActions::addOther(const Duty& duty, const CrewSlot& slot)
{
    JsonObject entry = slot.toJson();
    entry["at"] = toJson(stamp());
    repo_.patch(Duty::recordType, duty.id(), {{"other." + newId(), Json(entry)}});
}

namespace {

// Reads the position out of a list key: "others[2]" gives 2, while "other.2" and "others[]" give
// null. Digits too large for an int also give null, through ok.
std::optional<int> dutyActionsOthersIndex(const QString& key)
{
    static const QRegularExpression re(QStringLiteral("^others\\[(\\d+)\\]$"));
    const auto m = re.match(key);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const int i = m.captured(1).toInt(&ok);
    return ok ? std::optional(i) : std::nullopt;
}

} // namespace

// Additional people are stored in two ways: as single "other." fields, or as items of one "others"
// list addressed by position. Removing a list item moves the later ones up, so after "others[1]"
// is removed the former "others[2]" answers to "others[1]", and keys read before are out of date.
// The whole list is written back from the duty passed in, so that duty must be current.
void DutyActions::removeOther(const Duty& duty, const QString& key)
{
    if (key.startsWith(u"other.")) {
        repo_.patch(Duty::recordType, duty.id(), {{key, Json()}});
        return;
    }
    const auto index = dutyActionsOthersIndex(key);
    const FieldValue* list = duty.record().field("others");
    if (!index || !list || !list->v.is_array()) return;
    JsonArray items = list->v.get_array();
    if (*index >= static_cast<int>(items.size())) return;
    items.erase(items.begin() + *index);
    repo_.patch(Duty::recordType, duty.id(), {{"others", Json(items)}});
}

void DutyActions::setOtherFunction(const Duty& duty, const QString& key, const QString& function)
{
    const QList<OtherEntry> entries = duty.otherEntries();
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const OtherEntry& e) { return e.key == key; });
    if (it == entries.end()) return;
    if (key.startsWith(u"other.")) {
        const FieldValue* stored = duty.record().field(key);
        // Starts from the stored map rather than the parsed slot, so that extra values such as the
        // "at" written by addOther survive the change.
        JsonObject map = stored && stored->v.is_object() ? stored->v.get_object() : it->slot.toJson();
        map["function"] = toJson(function);
        repo_.patch(Duty::recordType, duty.id(), {{key, Json(map)}});
        return;
    }
    // A list item is not edited in place: it is copied with the new function, removed from the
    // list and added as an "other." field. Its key therefore changes. The duty is read again in
    // between so that the addition works on the shortened list.
    const CrewSlot moved = it->slot.copyWith(function);
    removeOther(duty, key);
    if (const auto again = fresh(duty.id())) addOther(*again, moved);
}

void DutyActions::changeProfileWeight(const QString& personId, double kg)
{
    const auto person = Lookups::person(repo_, personId);
    // The old weight must be read before the patch replaces it, because followPatches needs it to
    // work out the duty changes. If there was none, no duty is changed.
    const std::optional<double> previous = person ? person->weight() : std::nullopt;
    repo_.patch(Person::recordType, personId, {{"weight", Json(kg)}});
    if (!previous) return;
    const QHash<QString, FieldChanges> follow = CrewWeight::followPatches(repo_, personId, *previous);
    for (auto it = follow.begin(); it != follow.end(); ++it) repo_.patch(Duty::recordType, it.key(), it.value());
}

// ---- Flights and legs ----

QString DutyActions::newFlight(const Duty& duty) { return OfpFlights::newFlight(repo_, duty, now()); }

QString DutyActions::addLeg(const Duty& duty, const QString& flightId)
{
    return OfpFlights::addLeg(repo_, duty, flightId, now());
}

// Returns the id of a leg, not of a flight. For a duty without flights it opens one and returns
// that flight's first leg, or an empty text if it has none.
QString DutyActions::addFlightLeg(const Duty& duty)
{
    const QList<FormRecord> flights = Lookups::flightsOf(repo_, duty.id());
    if (!flights.isEmpty()) return addLeg(duty, flights.last().id());
    const QString flight = newFlight(duty);
    const QList<Leg> legs = Lookups::legsOf(repo_, flight);
    return legs.isEmpty() ? QString() : legs.first().id();
}

// Splits a flight after the given leg: with legs 0 to 3 and a split at leg 1, legs 2 and 3 go to a
// new flight. Null if the leg is the last one or cannot be found, since nothing would be left to
// move.
std::optional<QString> DutyActions::addOfpBreak(const Duty& duty, const Leg& leg)
{
    const QList<Leg> legs = Lookups::legsOf(repo_, leg.flightId());
    int b = -1;
    for (int i = 0; i < legs.size(); ++i)
        if (legs[i].id() == leg.id()) b = i;
    if (b < 0 || b == legs.size() - 1) return std::nullopt;
    const QList<FormRecord> flights = Lookups::flightsOf(repo_, duty.id());
    int c = -1;
    for (int i = 0; i < flights.size(); ++i)
        if (flights[i].id() == leg.flightId()) c = i;
    if (c < 0) return std::nullopt;
    const auto t0 = FlightTime::parse(toJson(flights[c].record().str("createdAt").value_or(QString())));
    const auto t1 = c + 1 < flights.size() ? FlightTime::parse(toJson(flights[c + 1].record().str("createdAt").value_or(QString()))) : std::nullopt;
    QDateTime created;
    if (t0 && t1 && *t1 > *t0) {
        // Halfway between the two creation times, so the new flight sorts between them: 10:00 and
        // 12:00 give 11:00.
        created = t0->addMSecs(t0->msecsTo(*t1) / 2);
    } else if (t0 && t1) {
        // A next flight that does not sort after the split one: stay just behind the split flight.
        created = t0->addMSecs(1);
    } else {
        // Reached when the split flight is the last one, or when either creation time cannot be
        // read.
        created = now();
    }
    const QString id = newId();
    std::optional<QString> heli = flights[c].record().str("helicopterId");
    if (!heli || heli->isEmpty()) heli = duty.helicopterId();
    repo_.patch(FormRecord::recordType, id,
                {{"formType", toJson(QStringLiteral("ofp"))},
                 {"dutyId", toJson(duty.id())},
                 {"helicopterId", optionalText(heli)},
                 {"createdAt", toJson(FlightTime::isoUtc(created))}});
    // The new flight is stored before any leg refers to it.
    for (int i = b + 1; i < legs.size(); ++i) repo_.patch(Leg::recordType, legs[i].id(), {{"flightId", toJson(id)}});
    return id;
}

// Undoes a split by moving the flight's legs to an earlier flight and removing the flight. Nothing
// happens for the duty's first flight or an unknown one.
void DutyActions::removeOfpBreak(const Duty& duty, const QString& flightId)
{
    const QList<FormRecord> flights = Lookups::flightsOf(repo_, duty.id());
    int a = -1;
    for (int i = 0; i < flights.size(); ++i)
        if (flights[i].id() == flightId) a = i;
    if (a <= 0) return;
    std::optional<QString> target;
    // Goes backwards past flights without legs to the nearest one that has some. If none has, the
    // break stays.
    for (int i = a - 1; i >= 0 && !target; --i)
        if (!Lookups::legsOf(repo_, flights[i].id()).isEmpty()) target = flights[i].id();
    if (!target) return;
    for (const Leg& leg : Lookups::legsOf(repo_, flightId)) repo_.patch(Leg::recordType, leg.id(), {{"flightId", toJson(*target)}});
    repo_.remove(FormRecord::recordType, flightId);
}

// Folds the second leg into the first, then removes the second, and its flight too if that is left
// empty.
void DutyActions::mergeLegs(const Leg& first, const Leg& second)
{
    // The new numbers are worked out while both legs are still stored unchanged, and written only
    // after the first leg has its merged values.
    const QMap<QString, QString> renumber = LidNumbers::renumberAfterMerge(repo_, first, second);
    repo_.patch(Leg::recordType, first.id(), LegMerge::values(first, second));
    for (auto it = renumber.begin(); it != renumber.end(); ++it) repo_.patch(Leg::recordType, it.key(), {{"lid", toJson(it.value())}});
    const auto log1 = LandingSiteLookups::flightLog(repo_, first.record().str("flightLogId"));
    const auto log2 = LandingSiteLookups::flightLog(repo_, second.record().str("flightLogId"));
    // Recordings are merged only if both legs have one and they differ; two legs cut from the same
    // recording need nothing.
    if (log1 && log2 && log1->id() != log2->id()) mergeLogs(log1->id(), log2->id());
    const QString secondFlight = second.flightId();
    repo_.remove(Leg::recordType, second.id());
    // Checked after the removal, as the second leg would otherwise still be counted in its flight.
    if (secondFlight != first.flightId() && !secondFlight.isEmpty() && Lookups::legsOf(repo_, secondFlight).isEmpty())
        repo_.remove(FormRecord::recordType, secondFlight);
}

// A leg counts as flown once any one of its four times is filled in, so a leg with only a
// block-off time counts.
int DutyActions::flownLegs(const Duty& duty) const
{
    int n = 0;
    for (const FormRecord& flight : Lookups::flightsOf(repo_, duty.id()))
        for (const Leg& leg : Lookups::legsOf(repo_, flight.id()))
            if (!leg.blockOff().isEmpty() || !leg.takeoff().isEmpty() || !leg.record().str("landing").value_or(QString()).isEmpty() || !leg.record().str("blockOn").value_or(QString()).isEmpty())
                ++n;
    return n;
}

// Marks a recording as absorbed by another. It loses its own leg and ofp link, but the record
// itself stays and names the one it went into.
FieldChanges LogMerge::marker(const QString& intoId)
{
    return {{"mergedInto", toJson(intoId)}, {"legId", Json()}, {"ofp", Json()}, {"noOfp", Json(true)}};
}

// Picks only the landing and engine-off values, so the joined recording keeps the first one's
// departure and takes the second one's end. Nulls are skipped, leaving the first recording's own
// value where the second has none.
FieldChanges LogMerge::intoFirst(const SyncRecord& mergedAway)
{
    FieldChanges out;
    for (FlightEvent event : {FlightEvent::landing, FlightEvent::engineOff})
        for (const char* prefix : {"t.", "p.", "site.", "siteAsk.", "auto.", "src.", "fuel."}) {
            const QString k = QString::fromLatin1(prefix) + key(event);
            if (const FieldValue* v = mergedAway.field(k); v && !v->v.is_null()) out.set(k, v->v);
        }
    return out;
}

// The end values are copied out of the second recording before it is marked as merged. If it does
// not exist, neither record changes.
void DutyActions::mergeLogs(const QString& firstId, const QString& secondId)
{
    const SyncRecord* second = repo_.get(secondId);
    if (!second) return;
    repo_.patch(FlightLog::recordType, firstId, LogMerge::intoFirst(*second));
    repo_.patch(FlightLog::recordType, secondId, LogMerge::marker(firstId));
}

void DutyActions::deleteRecordedFlight(const QString& flightLogId)
{
    const auto log = LandingSiteLookups::flightLog(repo_, flightLogId);
    // A flight may consist of several merged recordings, and legs can be linked to any of them, so
    // all their ids are gathered.
    QSet<QString> ids{flightLogId};
    if (log) {
        const FlightMerge group = FlightMerge::of(repo_, *log);
        for (const FlightLog& member : group.recordings()) ids.insert(member.id());
    }
    QStringList sources;
    // The index is asked in two ways: "log:" finds legs that name a recording, "self:" finds the
    // leg that the recording itself names.
    for (const QString& id : ids) sources.append(QStringLiteral("log:") + id);
    if (log)
        if (const auto legId = log->record().str("legId")) sources.append(QStringLiteral("self:") + *legId);
    QList<Leg> doomed;
    for (const SyncRecord* r : repo_.indexedAny(LandingSiteLookups::legsByRecording(), sources)) {
        if (r->isDeleted()) continue;
        const Leg leg(*r);
        const std::optional<QString> linked = r->str("flightLogId");
        // A leg named only by the recording is taken just when its own link is empty; if it is
        // linked to a recording outside this group, it stays.
        if (linked && ids.contains(*linked)) doomed.append(leg);
        else if (log && leg.id() == log->record().str("legId") && (!linked || linked->isEmpty())) doomed.append(leg);
    }
    const FieldValue* ofp = log ? log->record().field("ofp") : nullptr;
    const JsonObject* ofpMap = ofp ? ofp->v.if_object() : nullptr;
    const Json* created = ofpMap ? ofpMap->if_contains("created") : nullptr;
    // True only for a stored boolean true, so a missing or odd value leaves the flight form in
    // place.
    const bool openedItsFlight = created && created->is_bool() && created->get_bool();
    for (const Leg& leg : doomed) {
        // Read again for each leg, because deleting the previous one may have renumbered it.
        const auto current = Lookups::leg(repo_, leg.id());
        if (!current) continue;
        const QString flightId = current->flightId();
        // Worked out while the leg is still there, then applied once it is marked deleted.
        const QMap<QString, QString> renumber = LidNumbers::renumberAfterDelete(repo_, *current);
        repo_.patch(Leg::recordType, leg.id(), {{"_deleted", Json(true)}});
        for (auto it = renumber.begin(); it != renumber.end(); ++it) repo_.patch(Leg::recordType, it.key(), {{"lid", toJson(it.value())}});
        // The flight form goes only if this recording had created it and no leg is left; a flight
        // opened in another way stays, even when empty.
        if (openedItsFlight && !flightId.isEmpty() && Lookups::legsOf(repo_, flightId).isEmpty())
            repo_.patch(FormRecord::recordType, flightId, {{"_deleted", Json(true)}});
    }
    repo_.remove(FlightLog::recordType, flightLogId);
}
