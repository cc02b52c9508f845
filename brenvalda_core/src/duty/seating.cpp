/*
 * Proposes where a duty's people sit on the mass-and-balance stations, and reads and rebuilds the
 * seat plans in a helicopter's "seating" field. CrewSeating::of flattens crew, patients and other
 * entries into one ordered list and hands it to a Placer, which runs passes of falling priority:
 * pilots, stored stations, role seats, free seats, equipment. The Placer remembers who is placed
 * and which stations are taken, so each pass works with what the earlier ones left, and reordering
 * the passes changes who wins a seat. The HelicopterSeating functions stand apart from this and
 * only convert between JSON and SeatPlan; neither writes a record.
 */
#include "duty/seating.h"

#include "flight/crew_weight.h"

#include <algorithm>
#include <map>

namespace {

// Sort rank of a seat without a preference: 1073741824 still fits a 32-bit int and puts such seats
// behind those with an ordinary rank.
constexpr int noPreference = 1 << 30;

// The default role seats of a model: the 169 cabin has nurse, tcm, doctor and rescuer seats.
std::map<CrewRole, QString> defaultSeats(const QString& model)
{
    // Separators are dropped before the match, so "x-1 69" becomes "X169" and counts as a 169.
    QString plain;
    for (QChar c : model.toUpper())
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) plain.append(c);
    // For other models the role seats come from the seat plan alone.
    if (!plain.contains(u"169")) return {};
    return {{CrewRole::nurse, QStringLiteral("S1")},
            {CrewRole::tcm, QStringLiteral("S2")},
            {CrewRole::doctor, QStringLiteral("S3")},
            {CrewRole::alpineRescuer, QStringLiteral("S4")}};
}

// The person key of a crew entry: its user id, else its name, else "".
QString personKeyOf(const CrewSlot& slot) { return slot.userId ? *slot.userId : slot.name.value_or(QString()); }

// Looks the role up by person key, even for other entries, whose own key is the entry key.
std::optional<CrewRole> actingOf(const Duty& duty, const CrewSlot& slot)
{
    return tryParseCrewRole(duty.record().str(CrewSeating::actingKey(personKeyOf(slot))).value_or(QString()));
}

// The caller passes the key, since it differs between crew slots and other entries, and fills in
// role and acting.
SeatedPerson fromSlot(const RecordLookup& lookup, const CrewSlot& slot, QString key)
{
    SeatedPerson p;
    p.key = std::move(key);
    p.userId = slot.userId;
    p.name = slot.name;
    p.weight = CrewWeight::kg(lookup, slot);
    return p;
}

// The working list: crew slots in role order, the patients, then the other entries on board.
QList<SeatedPerson> peopleOf(const Duty& duty, const RecordLookup& lookup, const SeatingInputs& inputs)
{
    // The order matters: searches take the first match and free seats are handed out along this
    // list, so crew come before patients and patients before other entries.
    QList<SeatedPerson> out;
    for (const CrewSeat& seat : duty.crew()) {
        SeatedPerson p = fromSlot(lookup, seat.slot, personKeyOf(seat.slot));
        p.role = seat.role;
        p.acting = actingOf(duty, seat.slot).value_or(seat.role);
        out.append(std::move(p));
    }
    for (int number : inputs.patients) {
        SeatedPerson p;
        p.patient = number;
        p.key = QStringLiteral("patient:") + QString::number(number);
        out.append(std::move(p));
    }
    for (const OtherEntry& entry : duty.otherEntries()) {
        if (inputs.excluded.contains(entry.key)) continue;
        SeatedPerson p = fromSlot(lookup, entry.slot, entry.key);
        // There is no fallback role here: an entry without an explicit one is passed over by
        // firstActing and is seated by its stored user id or in the final fill.
        p.acting = actingOf(duty, entry.slot);
        out.append(std::move(p));
    }
    return out;
}

// The seat stations in the order free seats are filled.
QList<QString> fillOrder(const MbDefinition& definition)
{
    // Rows without a seat are left out, so a row of stretchers or equipment does not count towards
    // the three rows below.
    QList<const MbRow*> rows;
    for (const MbRow& row : definition.rows)
        if (std::any_of(row.stations.begin(), row.stations.end(),
                        [](const MbStation& s) { return s.kind == MbStationKind::seat; }))
            rows.append(&row);
    // Rows at arms 1.6, 2.5 and 3.4 end up as 2.5, 1.6, 3.4 after the swap; two rows would stay in
    // arm order.
    std::stable_sort(rows.begin(), rows.end(), [](const MbRow* a, const MbRow* b) { return a->arm < b->arm; });
    // With three rows or more the second row (behind the pilots) fills before the first.
    if (rows.size() >= 3) std::swap(rows[0], rows[1]);

    QList<const MbStation*> seats;
    for (const MbRow* row : rows) {
        QList<const MbStation*> inRow;
        for (const MbStation& s : row->stations)
            if (s.kind == MbStationKind::seat) inRow.append(&s);
        // Seats in a row go by rising bl; a row with only zeros keeps the definition's order.
        if (std::any_of(inRow.begin(), inRow.end(), [](const MbStation* s) { return s->bl != 0; }))
            std::stable_sort(inRow.begin(), inRow.end(), [](const MbStation* a, const MbStation* b) { return a->bl < b->bl; });
        seats.append(inRow);
    }
    // A preference overrides the row order, and the stable sort keeps that order among equals: for
    // seats A, B, C with only C ranked, the result is C, A, B.
    if (std::any_of(seats.begin(), seats.end(), [](const MbStation* s) { return s->preference.has_value(); }))
        std::stable_sort(seats.begin(), seats.end(), [](const MbStation* a, const MbStation* b) {
            return a->preference.value_or(noPreference) < b->preference.value_or(noPreference);
        });
    QList<QString> out;
    for (const MbStation* s : seats) out.append(s->id);
    return out;
}

// Holds the people and the growing result. The list does not change after construction, so the
// pointers returned by the searches stay valid as long as the Placer lives.
class Placer
{
public:
    explicit Placer(QList<SeatedPerson> people) : people_(std::move(people)) {}

    // Placement is tracked by key, so a user entered in two crew slots is seated once.
    bool isPlaced(const SeatedPerson& p) const { return placedKeys_.contains(p.key); }
    // A reserved station counts as taken even when nobody sits on it.
    bool isFree(const QString& stationId) const { return !reserved_.contains(stationId) && !result_.at(stationId); }
    void reserve(const QString& stationId) { reserved_.insert(stationId); }

    void place(const QString& stationId, const SeatedPerson* person)
    {
        // Accepting null lets a search result be passed straight in. Occupancy is not checked
        // here; the passes that need a free station ask isFree first.
        if (!person) return;
        placedKeys_.insert(person->key);
        result_.seats.append({stationId, *person});
    }

    // The first unplaced person acting in the role, someone acting explicitly (in another
    // slot than the role's own) first.
    const SeatedPerson* firstActing(CrewRole role) const
    {
        // The slot's own holder is only the fallback. An other entry has no slot role, so one
        // acting as nurse also goes ahead of the person in the nurse slot.
        const SeatedPerson* first = nullptr;
        for (const SeatedPerson& p : people_) {
            if (isPlaced(p) || p.acting != role) continue;
            if (p.role != role) return &p;
            if (!first) first = &p;
        }
        return first;
    }

    template <typename Pred>
    const SeatedPerson* firstWhere(Pred pred) const
    {
        for (const SeatedPerson& p : people_)
            if (!isPlaced(p) && pred(p)) return &p;
        return nullptr;
    }

    const QList<SeatedPerson>& people() const { return people_; }
    CrewSeating& result() { return result_; }

private:
    QList<SeatedPerson> people_;
    QSet<QString> placedKeys_;
    QSet<QString> reserved_;
    CrewSeating result_;
};

} // namespace

// The pointer leads into seats and is good only until that list changes.
const SeatedPerson* CrewSeating::at(const QString& stationId) const
{
    for (const auto& [id, person] : seats)
        if (id == stationId) return &person;
    return nullptr;
}

QString CrewSeating::actingKey(const QString& personKey) { return QStringLiteral("acting.") + personKey; }

CrewSeating CrewSeating::of(const Duty& duty, const MbDefinition& definition, const RecordLookup& lookup,
                            const QString& model, const SeatingInputs& inputs)
{
    Placer placer(peopleOf(duty, lookup, inputs));
    const QString pic = QStringLiteral("pic");
    const QString sic = QStringLiteral("sic");
    // Pilots are placed first, so a stored user id can no longer draw them to another station.
    placer.place(pic, placer.firstActing(CrewRole::commander));
    placer.place(sic, placer.firstActing(CrewRole::copilot));

    for (const auto& [stationId, load] : inputs.stored) {
        if (stationId == pic || stationId == sic) continue;
        // Reserved before the search, so a stored station whose person is not found stays empty
        // instead of being filled by a later pass.
        placer.reserve(stationId);
        const SeatedPerson* pick = nullptr;
        // A role decides before a user id, and the seat then follows whoever acts in that role
        // now; if nobody does, the user id is not tried. Pilot roles are skipped here and leave
        // the choice to the user id or patient.
        if (load.role && *load.role != CrewRole::commander && *load.role != CrewRole::copilot)
            pick = placer.firstActing(*load.role);
        else if (load.userId)
            pick = placer.firstWhere([&want = load.userId](const SeatedPerson& p) { return p.userId == want; });
        else if (load.patient)
            pick = placer.firstWhere([&want = load.patient](const SeatedPerson& p) { return p.patient == want; });
        placer.place(stationId, pick);
    }

    const QList<MbStation> stations = definition.stations();
    const auto hasStation = [&](const QString& id) {
        return std::any_of(stations.begin(), stations.end(), [&](const MbStation& s) { return s.id == id; });
    };
    std::map<CrewRole, QString> roleSeats = defaultSeats(model);
    // A plan entry takes the station away from the role that had it. On a 169, S1 planned for the
    // doctor removes the nurse's default and moves the doctor from S3 to S1; the nurse then waits
    // for a free seat.
    for (const auto& [stationId, role] : inputs.plan) {
        // Named captures: clang before 16 cannot capture a structured binding.
        std::erase_if(roleSeats, [&seat = stationId](const auto& entry) { return entry.second == seat; });
        roleSeats[role] = stationId;
    }
    for (CrewRole role : {CrewRole::tcm, CrewRole::doctor, CrewRole::nurse, CrewRole::alpineRescuer}) {
        const auto seat = roleSeats.find(role);
        // Default and planned seats may name a station this definition lacks, or one already
        // taken. The person then stays unplaced for the next pass.
        if (seat == roleSeats.end() || !hasStation(seat->second) || !placer.isFree(seat->second)) continue;
        placer.place(seat->second, placer.firstActing(role));
    }

    const QList<QString> seats = fillOrder(definition);
    // Placing changes the result and the keys but not this list, so the loop can hand out pointers
    // to its elements.
    for (const SeatedPerson& person : placer.people()) {
        if (placer.isPlaced(person)) continue;
        std::optional<QString> station;
        for (const QString& id : seats)
            if (placer.isFree(id)) {
                station = id;
                break;
            }
        // Equipment stations are tried in definition order, not in fill order.
        if (!station)
            for (const MbStation& s : stations)
                if (s.kind == MbStationKind::equipment && placer.isFree(s.id)) {
                    station = s.id;
                    break;
                }
        if (station) placer.place(*station, &person);
        else placer.result().unseated.append(person);
    }
    return placer.result();
}

SeatPlan HelicopterSeating::seatingFor(const Helicopter& helicopter, const QString& activityId, const QString& configId)
{
    // Named copies keep the UTF-8 bytes alive for the views used in the lookups below.
    const QByteArray activity = activityId.toUtf8();
    const QByteArray config = configId.toUtf8();
    const Json* perActivity = helicopter.record().map("seating").if_contains(toStdView(activity));
    if (!perActivity || !perActivity->is_object()) return {};
    const Json* plan = perActivity->get_object().if_contains(toStdView(config));
    if (!plan || !plan->is_object()) return {};
    SeatPlan out;
    for (const auto& member : plan->get_object()) {
        const auto roleKey = jsonText(member.value());
        if (const auto role = roleKey ? tryParseCrewRole(*roleKey) : std::nullopt)
            out.append({toQString(std::string_view(member.key())), *role});
    }
    return out;
}

JsonObject HelicopterSeating::seatingWith(const Helicopter& helicopter, const QString& activityId,
                                         const QString& configId, const SeatPlan& plan)
{
    JsonObject out;
    // Other activities are carried over, because the result replaces the whole field. Members that
    // are no objects are dropped, which the get_object call below relies on.
    for (const auto& member : helicopter.record().map("seating"))
        if (member.value().is_object()) out[member.key()] = member.value();
    const QByteArray activity = activityId.toUtf8();
    const QByteArray config = configId.toUtf8();
    // This is a copy, so changes count only once it is put back into out at the end.
    JsonObject configs;
    if (const Json* stored = out.if_contains(toStdView(activity))) configs = stored->get_object();
    if (plan.isEmpty()) {
        configs.erase(toStdView(config));
    } else {
        JsonObject seats;
        for (const auto& [stationId, role] : plan) seats[toStdView(stationId.toUtf8())] = toJson(key(role));
        configs[toStdView(config)] = std::move(seats);
    }
    // Removing the only configuration of an activity leaves configs empty, and the activity's own
    // member goes with it.
    if (configs.empty()) out.erase(toStdView(activity));
    else out[toStdView(activity)] = std::move(configs);
    return out;
}
