/*
 * Works out what the check-in desk shows and sends for a line flight. For a leg's seat plan the
 * manifest is narrowed to the passengers on that leg, turned into seat needs and given to
 * planSeats together with the stations the crew's loadsheet already fills. Loads and counts are
 * taken from the same manifest, the booked mass from the flight record. Actions such as check-in,
 * no-show or a helicopter switch are returned as change sets, in which null clears a field, and
 * the caller has to send them. The one state kept between calls is the counter behind new cargo
 * ids.
 */
#include "line/terminal_desk.h"

#include "duty/tasking.h"
#include "flight/flight_log.h"
#include "line/line_swap.h"
#include "model/form_record.h"
#include "model/ids.h"
#include "model/leg.h"
#include "model/lid_preset.h"
#include "model/lookups.h"
#include "model/number.h"
#include "model/record_lookup.h"

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

std::optional<int> terminalDeskWhole(const Json* value)
{
    if (!value || !value->is_number()) return std::nullopt;
    const double v = value->to_number<double>();
    // Casting NaN or infinity to int is undefined, so they count as no value. Other numbers are
    // cut towards zero: 2.9 becomes 2.
    if (!std::isfinite(v)) return std::nullopt;
    return static_cast<int>(std::trunc(v));
}

QString terminalDeskBase36(quint64 value)
{
    return QString::number(value, 36);
}

} // namespace

QString key(CargoKind kind) { return kind == CargoKind::medicine ? QStringLiteral("medicine") : QStringLiteral("other"); }
QString label(CargoKind kind) { return kind == CargoKind::medicine ? QStringLiteral("Medicines") : QStringLiteral("Other"); }
CargoKind parseCargoKind(std::optional<QStringView> k) { return k && *k == u"medicine" ? CargoKind::medicine : CargoKind::other; }

std::optional<CargoItem> CargoItem::fromJson(const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    const Json* id = map->if_contains("id");
    const Json* kg = map->if_contains("kg");
    // Without an id or a mass the piece can't be addressed or weighed, so it is dropped; the
    // fields below all have defaults.
    if (!id || !id->is_string() || !kg || !kg->is_number()) return std::nullopt;
    CargoItem item;
    item.id = toQString(id->as_string());
    item.kg = kg->to_number<double>();
    const auto textOf = [&](const char* k) -> std::optional<QString> {
        const Json* v = map->if_contains(k);
        return v ? jsonText(*v) : std::nullopt;
    };
    // The views passed to the parsers point into these strings, so the strings must outlive the
    // calls.
    const std::optional<QString> kind = textOf("kind");
    item.kind = parseCargoKind(kind ? std::optional<QStringView>(*kind) : std::nullopt);
    const std::optional<QString> hold = textOf("hold");
    item.hold = parseCargoHold(hold ? std::optional<QStringView>(*hold) : std::nullopt);
    item.note = textOf("note").value_or(QString());
    item.from = terminalDeskWhole(map->if_contains("from")).value_or(0);
    item.to = terminalDeskWhole(map->if_contains("to"));
    return item;
}

JsonObject CargoItem::toJson() const
{
    JsonObject o{{"id", ::toJson(id)}, {"kg", kg}, {"hold", ::toJson(key(hold))}};
    // Each field left out here is the default that fromJson restores, so a piece survives being
    // written and read.
    if (kind != CargoKind::other) o["kind"] = ::toJson(key(kind));
    if (!note.isEmpty()) o["note"] = ::toJson(note);
    if (from != 0) o["from"] = from;
    if (to) o["to"] = *to;
    return o;
}

// The clock gives milliseconds, so ids made within the same one differ only by the counter. 1296
// is 36 times 36, which keeps the counter to two base 36 digits at most: 35 is "z", 36 is "10",
// 1295 is "zz". The atomic step gives two threads different numbers.
QString TerminalIds::cargo()
{
    static std::atomic<int> counter{0};
    const int n = counter.fetch_add(1) % 1296;
    const auto micros = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch()) * 1000;
    return QStringLiteral("cargo-") + terminalDeskBase36(micros) + terminalDeskBase36(static_cast<quint64>(n));
}

QList<CargoItem> LineFlightDesk::cargo(const Entity& flight)
{
    QList<CargoItem> out;
    for (const Json& item : flight.record().list("cargo"))
        if (auto c = CargoItem::fromJson(item)) out.append(std::move(*c));
    return out;
}

CargoHold LineFlightDesk::bagHold(const Entity& flight)
{
    const std::optional<QString> k = flight.record().str("bagHold");
    return parseCargoHold(k ? std::optional<QStringView>(*k) : std::nullopt);
}

std::optional<QDateTime> LineFlightDesk::closedAt(const Entity& flight) { return FlightTime::parse(flight.record()["terminalClosedAt"]); }
std::optional<QDateTime> LineFlightDesk::cancelledAt(const Entity& flight) { return FlightTime::parse(flight.record()["cancelledAt"]); }
QString LineFlightDesk::cancelReason(const Entity& flight) { return flight.record().str("cancelReason").value_or(QString()); }
std::optional<QDateTime> LineFlightDesk::cancelMailSentAt(const Entity& flight)
{
    return FlightTime::parse(flight.record()["cancelMailSentAt"]);
}
// A flight without a stored count reads as 0 mails sent.
int LineFlightDesk::cancelMailCount(const Entity& flight) { return static_cast<int>(flight.record().whole("cancelMailCount").value_or(0)); }

// Own seats only: an infant on a lap has no entry in seats and gives none.
std::optional<QString> PaxSeatPlan::seatOf(const QString& paxId) const
{
    for (const auto& [pax, station] : seats)
        if (pax == paxId) return station;
    return std::nullopt;
}

std::optional<QString> PaxSeatPlan::stationOf(const QString& paxId) const
{
    if (auto own = seatOf(paxId)) return own;
    // An infant's station is its adult's seat. With p3 on the lap of p1 and p1 on "s2", p3 gives
    // "s2"; if p1 has no seat, p3 gives none.
    if (const auto it = laps.constFind(paxId); it != laps.constEnd()) return seatOf(*it);
    return std::nullopt;
}

// Names the passenger who holds the seat; a lap infant there is found by passing that id to
// infantOf.
std::optional<QString> PaxSeatPlan::paxAt(const QString& stationId) const
{
    for (const auto& [pax, station] : seats)
        if (station == stationId) return pax;
    return std::nullopt;
}

std::optional<QString> PaxSeatPlan::infantOf(const QString& adultId) const
{
    // planSeats puts at most one infant on an adult, so the first match is the only one and the
    // hash order doesn't matter.
    for (auto it = laps.constBegin(); it != laps.constEnd(); ++it)
        if (it.value() == adultId) return it.key();
    return std::nullopt;
}

// The steps build on each other: laps come first because holding an infant makes an adult
// restricted, and hand-chosen seats go before automatic ones so that nobody else is put there.
// Within a step the order of needs decides who is served first.
PaxSeatPlan planSeats(const QList<SeatNeed>& needs, const MbDefinition& definition, const QSet<QString>& taken)
{
    PaxSeatPlan plan;
    // 1. Free seats by preference, then definition order (stable sort).
    QList<MbStation> free;
    for (const MbStation& s : definition.stations())
        if (s.kind == MbStationKind::seat && !taken.contains(s.id)) free.append(s);
    std::stable_sort(free.begin(), free.end(), [](const MbStation& a, const MbStation& b) {
        // A station without a preference gets a very large one and sorts behind those that have
        // one.
        return a.preference.value_or(1 << 30) < b.preference.value_or(1 << 30);
    });

    // 2. Infants onto a lap.
    QSet<QString> adults;
    // All adults are collected beforehand, so an infant listed ahead of its adult still finds
    // them.
    for (const SeatNeed& n : needs)
        if (n.category == PaxCategory::adult) adults.insert(n.id);
    QSet<QString> holding;
    for (const SeatNeed& n : needs) {
        if (n.category != PaxCategory::infant) continue;
        std::optional<QString> lap;
        // The named adult is used only if they are on this leg and hold no other infant. Otherwise
        // the first adult in list order with a free lap takes the infant.
        if (n.withAdultId && adults.contains(*n.withAdultId) && !holding.contains(*n.withAdultId)) lap = n.withAdultId;
        else
            for (const SeatNeed& a : needs)
                if (a.category == PaxCategory::adult && !holding.contains(a.id)) {
                    lap = a.id;
                    break;
                }
        if (lap) {
            holding.insert(*lap);
            plan.laps.insert(n.id, *lap);
            plan.infantWith.append({n.id, *lap});
        } else {
            // Infants are skipped by the seating steps below, so without a lap there is no other
            // place for them.
            plan.unseated.append(n.id);
        }
    }

    // 3. Restricted: special, not an adult, or holding an infant.
    const auto restricted = [&](const SeatNeed& n) {
        // Reads holding, which is complete only after the infant step; asked earlier, it would
        // miss adults with an infant.
        return n.special || n.category != PaxCategory::adult || holding.contains(n.id);
    };
    const auto sit = [&](const SeatNeed& n, int index) {
        // Taking the seat out of free is what stops it being given twice. The index must be valid,
        // so callers check for an empty list first.
        const MbStation s = free.takeAt(index);
        plan.seats.append({n.id, s.id});
        if (s.nearExit && restricted(n)) plan.exitWarnings.append(n.id);
    };

    // 4. Hand-chosen seats that are still free.
    QList<const SeatNeed*> waiting;
    for (const SeatNeed& n : needs) {
        if (n.category == PaxCategory::infant) continue;
        int at = -1;
        // A chosen seat that is unknown, filled by the crew or already given away leaves the index
        // at -1, and the passenger waits with the others. A choice next to an exit is kept even
        // for a child, and sit() adds the warning.
        if (n.seat)
            for (int i = 0; i < free.size(); ++i)
                if (free[i].id == *n.seat) at = i;
        if (at >= 0) sit(n, at);
        else waiting.append(&n);
    }
    // 5. Restricted passengers away from the exits while they can be.
    for (const SeatNeed* n : waiting) {
        if (!restricted(*n)) continue;
        if (free.isEmpty()) {
            plan.unseated.append(n->id);
            continue;
        }
        const auto away = std::find_if(free.begin(), free.end(), [](const MbStation& s) { return !s.nearExit; });
        // free is still sorted, so this is the best seat away from an exit. If only exit seats are
        // left the passenger gets the first of them, and sit() records a warning.
        sit(*n, away == free.end() ? 0 : int(away - free.begin()));
    }
    // 6. Everybody else on the first free seat.
    for (const SeatNeed* n : waiting) {
        if (restricted(*n)) continue;
        if (free.isEmpty()) plan.unseated.append(n->id);
        else sit(*n, 0);
    }
    // 7. An infant whose adult found no seat has none either; the lap stays on record.
    for (const auto& [infant, holder] : plan.infantWith)
        if (!plan.seatOf(holder)) plan.unseated.append(infant);
    return plan;
}

// An empty set means nothing is known to be filled: no tasking or a deleted one, a leg outside its
// list, or no loadsheet yet. The desk can then plan all seats.
QSet<QString> LineLegSeats::lineLegTakenSeats(const RecordLookup& lookup, const LineFlight& flight, int leg,
                                              const MbDefinition& definition)
{
    const std::optional<QString> taskingId = flight.taskingId();
    if (!taskingId) return {};
    const SyncRecord* tasking = lookup.get(*taskingId);
    if (!tasking || tasking->isDeleted()) return {};
    const QStringList legIds = tasking->strings("legIds");
    if (leg < 0 || leg >= legIds.size()) return {};
    // The loadsheet belongs to the tasking's leg, so the leg number is first turned into that
    // leg's id.
    const auto form = Lookups::form(lookup, Ids::scopedForm(QStringLiteral("loadsheet"), legIds[leg]));
    if (!form) return {};
    QSet<QString> out;
    for (const MbStation& s : definition.stations())
        if (!form->input(QStringLiteral("st.") + s.id).is_null()) out.insert(s.id);
    return out;
}

QString LineLegLid::lineLegLid(const RecordLookup& lookup, const LineFlight& flight, int leg)
{
    if (const std::optional<QString> taskingId = flight.taskingId())
        if (const SyncRecord* tasking = lookup.get(*taskingId); tasking && !tasking->isDeleted()) {
            const QStringList legIds = tasking->strings("legIds");
            // A leg that isn't found or has an empty LID falls through to the presets.
            if (leg >= 0 && leg < legIds.size())
                if (const auto l = Lookups::leg(lookup, legIds[leg]); l && !l->lid().isEmpty()) return l->lid();
        }
    const QList<LineStopTime> stops = LineRouteLookups::lineStops(lookup, flight);
    // A leg runs from one stop to the next, so the last stop starts none: with 3 stops only legs 0
    // and 1 pass.
    if (leg < 0 || leg + 1 >= stops.size()) return {};
    const QString a = stops[leg].name.trimmed().toLower();
    const QString b = stops[leg + 1].name.trimmed().toLower();
    const auto matches = [](const QString& side, const QString& name) {
        const QString s = side.trimmed().toLower();
        // Either name may contain the other, ignoring case: a preset side "Harbour" fits the stop
        // "Harbour North" and the reverse. A blank side is ruled out because every text contains
        // the empty one.
        return !s.isEmpty() && (s.contains(name) || name.contains(s));
    };
    QList<LidPreset> presets;
    for (const Activity& activity : LineHelicopterLookups::lineActivities(lookup, LineHelicopterLookups::lineFlightBaseId(lookup, flight)))
        presets.append(activity.lidPresets());
    // Added last, so that a matching preset of a line activity wins over a global one.
    presets.append(Lookups::globalLidPresets(lookup));
    // Direction counts: a preset from A to B doesn't serve the leg from B to A.
    for (const LidPreset& p : presets)
        if (!p.lid.isEmpty() && matches(p.from, a) && matches(p.to, b)) return p.lid;
    return {};
}


QString TerminalDesk::kg(double value) { return QString::number(static_cast<qint64>(std::round(value))) + QStringLiteral(" kg"); }

// The minimum of one lets helicopters() still look at leg 0 when a flight has fewer than two
// stops.
int TerminalDesk::legCount(const QList<LineStopTime>& stops) { return stops.size() >= 2 ? int(stops.size()) - 1 : 1; }

// The stop where a passenger leaves is not flown: from 0 to 2 covers legs 0 and 1, but not 2.
bool TerminalDesk::onLeg(const ManifestPax& pax, int leg) { return pax.fromStop <= leg && (!pax.toStop || leg < *pax.toStop); }

QList<ManifestPax> TerminalDesk::legPassengers(const QList<ManifestPax>& manifest, int leg)
{
    QList<ManifestPax> out;
    for (const ManifestPax& p : manifest)
        if (!p.noShow && onLeg(p, leg)) out.append(p);
    return out;
}

QList<SeatNeed> TerminalDesk::needsOf(const QList<ManifestPax>& passengers)
{
    QList<SeatNeed> out;
    // Filled by position, so the values must follow the order of the fields in SeatNeed.
    for (const ManifestPax& p : passengers) out.append({p.id, p.category, p.special, p.withAdultId, p.seat});
    return out;
}

// Planned anew from the manifest at each call, so a changed loadsheet or a new no-show shows up in
// the next plan.
std::optional<PaxSeatPlan> TerminalDesk::legPlan(const RecordLookup& lookup, const LineFlight& flight, int leg,
                                                 const std::optional<MbDefinition>& definition, const QList<ManifestPax>& manifest)
{
    if (!definition) return std::nullopt;
    return planSeats(needsOf(legPassengers(manifest, leg)), *definition,
                     LineLegSeats::lineLegTakenSeats(lookup, flight, leg, *definition));
}

TerminalDesk::Counts TerminalDesk::counts(const QList<ManifestPax>& manifest)
{
    Counts c;
    for (const ManifestPax& p : manifest) {
        // Tested first, so a passenger marked both ways is counted once. Of 10 passengers with 6
        // checked in and 1 no-show, 3 are waiting.
        if (p.noShow) ++c.noShow;
        else if (p.checkedIn) ++c.checkedIn;
    }
    c.waiting = int(manifest.size()) - c.checkedIn - c.noShow;
    return c;
}

TerminalDesk::LegLoad TerminalDesk::legLoad(const LineFlight& flight, const QList<ManifestPax>& manifest, int leg)
{
    LegLoad load;
    for (const LoadPax& p : LineFlightTerminal::expectedPax(flight))
        if (p.onLeg(leg)) load.booked += p.kg;
    for (const ManifestPax& p : legPassengers(manifest, leg)) {
        // The scale's figure replaces the manifest's mass as soon as there is one. Bags are summed
        // apart, as the booked sum leaves them out too and the two are compared: 80 booked and
        // 80.4 weighed differ by 0.4, which offBooked lets pass.
        load.onBoard += p.weighedKg ? p.weighedKg->toDouble() : p.massKg.toDouble();
        load.bags += p.bagKg ? p.bagKg->toDouble() : 0;
    }
    for (const CargoItem& c : LineFlightDesk::cargo(flight))
        if (c.onLeg(leg)) load.cargo += c.kg;
    return load;
}

bool TerminalDesk::asksForId(const ManifestPax& pax)
{
    return !pax.checkedIn && pax.category != PaxCategory::infant && pax.documents == 0 && pax.docNumber.isEmpty();
}

JsonObject TerminalDesk::checkIn(const std::optional<QString>& docNumber)
{
    // Clears a no-show in the same change, since the passenger has turned up after all.
    JsonObject o{{"checkedIn", true}, {"noShow", nullptr}};
    // Without a number both document keys are left out rather than set to null, so what is stored
    // about the document stays.
    if (docNumber && !docNumber->isEmpty()) {
        o["docType"] = "CI";
        o["docNumber"] = ::toJson(*docNumber);
    }
    return o;
}

// Going on board also checks the passenger in; taking them off again clears only "boarded" and
// leaves the check-in standing.
JsonObject TerminalDesk::boardingToggle(const ManifestPax& pax)
{
    if (pax.boarded) return JsonObject{{"boarded", nullptr}};
    return JsonObject{{"boarded", true}, {"checkedIn", true}};
}

// Withdraws check-in and boarding together, so a no-show isn't left marked as on board.
JsonObject TerminalDesk::noShow() { return JsonObject{{"noShow", true}, {"checkedIn", nullptr}, {"boarded", nullptr}}; }

TerminalDesk::CheckInForm TerminalDesk::CheckInForm::of(const ManifestPax& pax)
{
    const auto text = [](const std::optional<Number>& n) {
        // The C locale keeps the point as decimal sign whatever the user's settings, and 'g' drops
        // trailing zeros: 82 shows as "82", 82.5 as "82.5". A missing mass shows as an empty
        // field, not as 0.
        return n ? QLocale::c().toString(n->toDouble(), 'g', 12) : QString();
    };
    CheckInForm f;
    f.weighed = text(pax.weighedKg);
    f.bag = text(pax.bagKg);
    f.gender = pax.gender;
    f.docType = pax.docType.isEmpty() ? QStringLiteral("CI") : pax.docType;
    f.docNumber = pax.docNumber;
    f.docExpiry = pax.docExpiry;
    f.special = pax.special;
    f.note = pax.specialNote;
    f.from = pax.fromStop;
    f.to = pax.toStop;
    return f;
}

JsonObject TerminalDesk::CheckInForm::changes() const
{
    const auto num = [](const QString& t) -> Json {
        const auto n = Numbers::parseReal(t);
        // An empty field and text that is no number both become null, so either clears the stored
        // mass.
        return n ? Json(*n) : Json(nullptr);
    };
    const auto textOrNull = [](const QString& t) -> Json { return t.isEmpty() ? Json(nullptr) : ::toJson(t); };
    const QString number = docNumber.trimmed();
    const QString trimmedNote = note.trimmed();
    JsonObject o;
    o["weighedKg"] = num(weighed);
    o["bagKg"] = num(bag);
    o["special"] = special ? Json(true) : Json(nullptr);
    // The note goes with the special mark: switching the mark off clears the note even if its text
    // is still in the dialog.
    o["specialNote"] = special && !trimmedNote.isEmpty() ? ::toJson(trimmedNote) : Json(nullptr);
    // 0 is the first stop and the default, so it is stored as no value.
    o["fromStop"] = from > 0 ? Json(from) : Json(nullptr);
    o["toStop"] = to ? Json(*to) : Json(nullptr);
    o["gender"] = textOrNull(gender);
    // The type says nothing without a number, so it is cleared when the number is blank, although
    // the dialog still holds "CI".
    o["docType"] = number.isEmpty() ? Json(nullptr) : ::toJson(docType);
    o["docNumber"] = textOrNull(number);
    o["docExpiry"] = textOrNull(docExpiry);
    o["checkedIn"] = true;
    o["noShow"] = nullptr;
    return o;
}

// The order ranks the states: a cancelled flight stays cancelled even with its check-in closed,
// and a closed one counts as closed even without a passenger list.
TerminalDesk::CheckInState TerminalDesk::checkInState(const LineFlight& flight)
{
    if (flight.status() == LineFlightStatus::cancelled) return CheckInState::cancelled;
    if (LineFlightTerminal::checkInClosed(flight)) return CheckInState::closed;
    if (!LineFlightTerminal::terminalPax(flight)) return CheckInState::notStarted;
    return CheckInState::checkingIn;
}

QString TerminalDesk::label(CheckInState state)
{
    switch (state) {
    case CheckInState::cancelled: return QStringLiteral("Cancelled");
    case CheckInState::closed: return QStringLiteral("Check-in closed");
    case CheckInState::notStarted: return QStringLiteral("Not started");
    // Leaves the switch for the return below, so the function ends with a value on every path.
    case CheckInState::checkingIn: break;
    }
    return QStringLiteral("Checking in");
}

QString TerminalDesk::helicopters(const RecordLookup& lookup, const LineFlight& flight)
{
    const int legs = legCount(LineRouteLookups::lineStops(lookup, flight));
    QStringList out;
    for (int i = 0; i < legs; ++i) {
        const auto heli = Lookups::helicopter(lookup, LineHelicopterLookups::legHelicopter(lookup, flight, i).helicopterId);
        const QString text = heli ? heli->registration() : QStringLiteral("no helicopter");
        // Keeps the order of first use: legs flown by A, B and A give "A / B". Legs without a
        // helicopter share one "no helicopter".
        if (!out.contains(text)) out.append(text);
    }
    return out.join(QStringLiteral(" / "));
}

FieldChanges TerminalDesk::switchLegs(const LineFlight& flight, int legs, int current, const QString& helicopterId, bool allLegs)
{
    const Json& stored = flight.record()["legHeli"];
    // The whole map is written back, so it starts from the stored one to keep the other legs. With
    // {"0": "h1"} stored, putting "h2" on leg 1 gives {"0": "h1", "1": "h2"}. Anything stored that
    // is no object counts as an empty map.
    JsonObject map = stored.is_object() ? stored.as_object() : JsonObject();
    for (int i = 0; i < legs; ++i)
        if (allLegs || i == current) map[QString::number(i).toStdString()] = ::toJson(helicopterId);
    return FieldChanges{{QStringLiteral("legHeli"), Json(std::move(map))}};
}
