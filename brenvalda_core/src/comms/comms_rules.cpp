/*
 * Answers who belongs to a chat, who may write in it and who may act on a mission, from the
 * records in the store at a given moment. isMember reads the form of the chat id and passes base
 * chats to inBase and region chats to inRegion. Those two weigh the person's role first, then
 * duties, rosters or a timed join. The mission rights build on senderOf, missionBases and the duty
 * a mission names. Nothing here writes records; the one thing kept is the crew list of baseCrew,
 * in the store's own memo when it has one.
 */
#include "comms/comms_rules.h"

#include "comms/alarm.h"
#include "comms/coc_person.h"
#include "flight/flight_log.h"
#include "model/base.h"
#include "model/lookups.h"
#include "model/roster.h"
#include "model/rule_memo.h"
#include "util/dates.h"

#include <QSet>

#include <algorithm>

namespace {

// With no moment given the clock is read here, at each call. Callers that need one moment for
// several steps resolve it once and pass the result on, as baseCrew and crewOnDuty do.
QDateTime commsMoment(const CommsRules::Moment& time) { return time.value_or(QDateTime::currentDateTimeUtc()); }

// The local dates of the day before, the day and the day after the moment.
QStringList commsThreeDays(const QDateTime& time)
{
    // The day is taken after the change to local time: 23:30 UTC is already the next day where
    // clocks are two hours ahead. baseCrew takes the middle entry as the day itself, so the order
    // of the three matters.
    const QDate day = toLocal(time).date();
    return {isoDate(day.addDays(-1)), isoDate(day), isoDate(day.addDays(1))};
}

// Keeps the first place of each id: adding b, c to a, b gives a, b, c. `seen` must already hold
// whatever `out` holds, or earlier ids would be repeated.
void commsAddUnique(QStringList& out, QSet<QString>& seen, const QStringList& ids)
{
    for (const QString& id : ids)
        if (!seen.contains(id)) {
            seen.insert(id);
            out.append(id);
        }
}

QStringList commsOpenDutyCrew(const QString& baseId, const RecordLookup& store, const QDateTime& time)
{
    QStringList out;
    QSet<QString> seen;
    for (const Duty& duty : CommsRules::activeDuties(store, {.time = time, .baseId = baseId}))
        commsAddUnique(out, seen, CrewAlarmRules::recipients(duty));
    return out;
}

// Without a duty nobody is crew, so a mission that names none grants no right through this test.
bool commsIsCrewOf(const std::optional<Duty>& duty, const QString& userId)
{
    return duty && CrewAlarmRules::recipients(*duty).contains(userId);
}

struct CommsRegionTowns {
    // The key is matched in lower case by suggestedOcOf and shown with a capital by defaultOc, so
    // it has to stay a lower-case word.
    const char* key;
    std::initializer_list<const char*> towns;
};

// The chief towns of each region's provinces, in lower-case Italian.
const CommsRegionTowns commsItalianRegions[] = {
    {"puglia", {"bari", "barletta", "andria", "trani", "brindisi", "foggia", "lecce", "taranto"}},
    {"campania", {"napoli", "salerno", "caserta", "avellino", "benevento"}},
    {"sicilia", {"palermo", "catania", "messina", "siracusa", "ragusa", "trapani", "agrigento", "caltanissetta", "enna"}},
    {"abruzzo", {"l'aquila", "teramo", "pescara", "chieti"}},
    {"molise", {"campobasso", "isernia"}},
    {"basilicata", {"potenza", "matera"}},
    {"calabria", {"catanzaro", "cosenza", "crotone", "vibo valentia", "reggio calabria"}},
    {"lazio", {"roma", "latina", "frosinone", "viterbo", "rieti"}},
};

} // namespace

QString CocRegion::displayName() const { return record().str("name").value_or(QStringLiteral("Region")); }

// The type is checked because the store finds records of other types by id as well; a chat id
// taken from a message may lead to something that is no region.
std::optional<CocRegion> CommsLookups::cocRegion(const RecordLookup& store, const QString& id)
{
    const SyncRecord* rec = store.get(id);
    if (!rec || rec->type != CocRegion::recordType || rec->isDeleted()) return std::nullopt;
    return CocRegion(*rec);
}

QList<CocRegion> CommsLookups::cocRegions(const RecordLookup& store)
{
    QList<CocRegion> out;
    for (const SyncRecord* rec : store.ofType(CocRegion::recordType))
        if (!rec->isDeleted()) out.append(CocRegion(*rec));
    std::stable_sort(out.begin(), out.end(), [](const CocRegion& a, const CocRegion& b) {
        // Equal order falls back to the name, and the stable sort leaves full ties as the store
        // gave them. regionOf takes the first match from this list, so the order also decides
        // which region wins.
        if (a.order() != b.order()) return a.order() < b.order();
        return a.displayName() < b.displayName();
    });
    return out;
}

QStringList CommsRules::baseCrew(const QString& baseId, const RecordLookup& store, const Moment& time)
{
    const QDateTime at = commsMoment(time);
    const QStringList days = commsThreeDays(at);
    // The whole computation sits in one lambda so that stores with and without a memo get the same
    // answer. It uses the moment resolved above, never the clock again.
    const auto work = [&] {
        QStringList out = commsOpenDutyCrew(baseId, store, at);
        // Starting from the duty crew keeps somebody who is both on duty and on a roster in his
        // first place, without a second entry.
        QSet<QString> seen(out.begin(), out.end());
        for (const QString& day : days)
            for (const Roster& roster : Lookups::rostersOn(store, day, {.baseId = baseId, .shift = std::nullopt}))
                commsAddUnique(out, seen, roster.people());
        return out;
    };
    // A store that keeps no answers is still valid; the list is then worked out at each call.
    const auto* keeps = dynamic_cast<const KeepsRuleAnswers*>(&store);
    if (!keeps) return work();
    RuleMemo& memo = keeps->ruleMemo();
    // The moment counts only through its local day and the shifts open then: every message
    // of a base in the same hours of a day has the same crew.
    QString key = QStringLiteral("baseCrew\x1f") + baseId + QChar(0x1f) + days[1];
    // Each open shift adds its date and n or d, so a day shift and a night shift on the same day
    // get separate entries. The 0x1f separators keep the id, dates and letters from running
    // together.
    for (const auto& [date, shift] : shiftsAt(at)) {
        key += QChar(0x1f);
        key += date;
        key += QChar(shift == Shift::night ? u'n' : u'd');
    }
    if (const QStringList* kept = memo.find(key)) return *kept;
    // These are the record types the crew is made from, handed to the memo with the answer. If
    // work() comes to read another type, it belongs in this list too.
    static const QStringList readTypes{Duty::recordType, Roster::recordType};
    QStringList out = work();
    memo.keep(key, readTypes, out);
    return out;
}

// Rosters are a fallback, not an addition: with a duty of a and b open and c only on the roster,
// the answer is a and b. The active filter runs after that choice, so a duty crew made up of
// inactive users gives an empty list without a look at the rosters.
QStringList CommsRules::crewOnDuty(const QString& baseId, const RecordLookup& store, const Moment& time)
{
    const QDateTime at = commsMoment(time);
    QStringList ids = commsOpenDutyCrew(baseId, store, at);
    if (ids.isEmpty()) {
        QSet<QString> seen;
        for (const auto& [date, shift] : shiftsAt(at))
            for (const Roster& roster : Lookups::rostersOn(store, date, {.baseId = baseId, .shift = shift}))
                commsAddUnique(ids, seen, roster.people());
    }
    QStringList out;
    for (const QString& id : ids) {
        const SyncRecord* rec = store.get(id);
        if (rec && rec->type == Person::recordType && Person(*rec).active()) out.append(id);
    }
    return out;
}

// A user has one read record, which also holds the end of each base chat he joined, under a key
// made from the chat id. No record means he never joined.
std::optional<QDateTime> CommsRules::joinEnds(const QString& userId, const QString& baseId, const RecordLookup& store)
{
    const SyncRecord* read = store.get(ChatRead::idFor(userId));
    if (!read) return std::nullopt;
    return FlightTime::parse((*read)[ChatRead::joinKey(ChatIds::base(baseId))]);
}

bool CommsRules::joinedBase(const QString& userId, const QString& baseId, const RecordLookup& store, const Moment& time)
{
    const std::optional<QDateTime> ends = joinEnds(userId, baseId, store);
    // The comparison is strict: a join that ends exactly at the moment is over.
    return ends && *ends > commsMoment(time);
}

bool CommsRules::inBase(const Person& person, const QString& baseId, const RecordLookup& store, const Moment& time)
{
    // These checks come before the role tests, so even a people manager is not in the chat of a
    // removed base, and an inactive user is in none.
    if (!person.active()) return false;
    const SyncRecord* base = store.get(baseId);
    if (!base || base->type != Base::recordType || base->isDeleted()) return false;
    if (person.canManagePeople()) return true;
    // A regional centre writes to a base's crew only while it has joined that base chat.
    if (CocPerson::isCoc(person)) return CocPerson::cocRegionId(person) == u"all" || joinedBase(person.id(), baseId, store, time);
    if (baseCrew(baseId, store, time).contains(person.id())) return true;
    return joinedBase(person.id(), baseId, store, time);
}

// A centre user is judged by his region alone and returns before the rosters are read. For others,
// a roster of the day before, the day or the day after at one of the region's bases is enough;
// duties are not looked at.
bool CommsRules::inRegion(const Person& person, const CocRegion& region, const RecordLookup& store, const Moment& time)
{
    if (region.isDeleted() || !person.active()) return false;
    if (person.canManagePeople()) return true;
    if (CocPerson::isCoc(person)) {
        const QString own = CocPerson::cocRegionId(person);
        return own == region.id() || own == u"all";
    }
    const QStringList bases = region.baseIds();
    for (const QString& day : commsThreeDays(commsMoment(time)))
        for (const Roster& roster : Lookups::rostersOf(store, person.id(), day))
            if (bases.contains(roster.baseId())) return true;
    return false;
}

bool CommsRules::isMember(const QString& chatId, const Person& person, const RecordLookup& store, const Moment& time)
{
    // A direct chat belongs to the two people named in its id, so no store lookup is needed and
    // neither their activity nor the moment counts.
    if (const auto people = ChatIds::directPeople(chatId)) return people->first == person.id() || people->second == person.id();
    if (ChatIds::isRegion(chatId)) {
        const std::optional<CocRegion> region = CommsLookups::cocRegion(store, chatId);
        return region && inRegion(person, *region, store, time);
    }
    // This chat has no record of its own: its id leads to a region, and that region's members are
    // its members.
    if (const std::optional<QString> regionId = ChatIds::alpineOf(chatId)) {
        const std::optional<CocRegion> region = CommsLookups::cocRegion(store, *regionId);
        return region && inRegion(person, *region, store, time);
    }
    if (ChatIds::isCompany(chatId)) return person.active();
    if (const std::optional<QString> baseId = ChatIds::baseOf(chatId)) return inBase(person, *baseId, store, time);
    return false;
}

// Either of the two may be the centre user, so both are tried. Ids without a person record are
// passed over.
bool CommsRules::centreChat(const QString& chatId, const Person& person, const RecordLookup& store)
{
    if (!person.canManagePeople()) return false;
    const auto people = ChatIds::directPeople(chatId);
    if (!people) return false;
    for (const QString& id : {people->first, people->second}) {
        const SyncRecord* rec = store.get(id);
        if (rec && rec->type == Person::recordType && CocPerson::canActFor(person, Person(*rec))) return true;
    }
    return false;
}

bool CommsRules::receivesChat(const QString& chatId, const Person& person, const RecordLookup& store)
{
    if (!ChatIds::directPeople(chatId)) return true;
    return isMember(chatId, person, store) || centreChat(chatId, person, store);
}

// Recipients and the sender are tested before membership, so a message still concerns somebody who
// was named in it and has since left the base's crew.
bool CommsRules::receives(const ChatMessage& message, const Person& person, const RecordLookup& store)
{
    if (message.kind() == ChatKind::mission) return true;
    if (message.recipients().contains(person.id())) return true;
    if (message.from() == person.id()) return true;
    if (isMember(message.chatId(), person, store)) return true;
    return centreChat(message.chatId(), person, store);
}

// Narrower than inBase: a people manager may open any live base chat, but it is listed for him
// only while he is in the crew or has joined. Otherwise his list would hold every base.
bool CommsRules::listsBase(const Person& person, const QString& baseId, const RecordLookup& store, const Moment& time)
{
    if (!inBase(person, baseId, store, time)) return false;
    return CocPerson::isCoc(person) || baseCrew(baseId, store, time).contains(person.id()) ||
           joinedBase(person.id(), baseId, store, time);
}

bool CommsRules::listsRegion(const Person& person, const CocRegion& region, const RecordLookup& store, const Moment& time)
{
    if (!inRegion(person, region, store, time)) return false;
    // inRegion has already limited a centre user to his own region, or to all of them, so nothing
    // more is asked of him.
    if (CocPerson::isCoc(person)) return true;
    const QStringList bases = region.baseIds();
    return std::any_of(bases.begin(), bases.end(),
                       [&](const QString& b) { return baseCrew(b, store, time).contains(person.id()); });
}

bool CommsRules::canWrite(const QString& chatId, const Person& person, const RecordLookup& store, const Moment& time,
                          const std::optional<Person>& onBehalfOf)
{
    // The company chat is settled first: its members may read it, but only people managers write
    // there, and not in another's name.
    if (ChatIds::isCompany(chatId)) return !onBehalfOf && person.active() && person.canManagePeople();
    // Membership is asked of the person written for, not of the writer. A manager outside a direct
    // chat can thus answer in it for a centre user who is one of its two people.
    if (onBehalfOf) return CocPerson::canActFor(person, *onBehalfOf) && isMember(chatId, *onBehalfOf, store, time);
    return isMember(chatId, person, store, time);
}

QList<Base> CommsRules::missionBases(const Person& person, const RecordLookup& store)
{
    const bool coc = CocPerson::isCoc(person);
    const QString own = CocPerson::cocRegionId(person);
    // "all" is a value of the person's region field rather than a region to look up, so it is
    // handled before cocRegion is called.
    if (person.canManagePeople() || (coc && own == u"all")) return Lookups::bases(store);
    if (!coc) return {};
    const std::optional<CocRegion> region = CommsLookups::cocRegion(store, own);
    if (!region) return {};
    const QStringList ids = region->baseIds();
    QList<Base> out;
    // Going through the bases rather than the region's ids drops ids that have no base and keeps
    // the order of Lookups::bases.
    for (const Base& base : Lookups::bases(store))
        if (ids.contains(base.id())) out.append(base);
    return out;
}

bool CommsRules::canSendMission(const Person& person, const QString& baseId, const RecordLookup& store)
{
    const QList<Base> bases = missionBases(person, store);
    return std::any_of(bases.begin(), bases.end(), [&](const Base& b) { return b.id() == baseId; });
}

// The stamp and the "from" value can differ when a message is written for somebody else. The
// rights to change, edit, close and reopen follow the stamp; receives() goes by from().
QString CommsRules::senderOf(const ChatMessage& message)
{
    if (const FieldValue* from = message.record().field(u"from"); from && from->b && !from->b->isEmpty()) return *from->b;
    return message.from();
}

namespace {
QString commsMissionBase(const ChatMessage& message)
{
    const std::optional<CocMission> m = message.mission();
    return m ? m->baseId : QString();
}
} // namespace

bool CommsRules::canChangeMessage(const Person& person, const ChatMessage& message)
{
    return senderOf(message) == person.id() || person.canManagePeople();
}

bool CommsRules::canEditMission(const Person& person, const ChatMessage& message, const RecordLookup& store)
{
    if (!message.isOpenMission()) return false;
    if (senderOf(message) == person.id() || person.canManagePeople()) return true;
    return CocPerson::isCoc(person) && canSendMission(person, commsMissionBase(message), store);
}

bool CommsRules::canTake(const Person& person, const ChatMessage& message, const RecordLookup& store, const Moment& time)
{
    if (!message.isOpenMission()) return false;
    if (person.canManagePeople()) return true;
    // Being on a running duty is not enough: the duty must have a helicopter.
    const std::optional<Duty> duty = activeDutyOf(person.id(), store, time);
    return duty && duty->helicopterId().has_value();
}

bool CommsRules::canClose(const Person& person, const ChatMessage& message, const RecordLookup& store)
{
    if (!message.isOpenMission()) return false;
    if (senderOf(message) == person.id() || person.canManagePeople()) return true;
    if (CocPerson::isCoc(person) && canSendMission(person, commsMissionBase(message), store)) return true;
    const std::optional<QString> taker = message.takenByUser();
    // The right narrows once the mission is taken. Sent to a, b and c, it can be closed by any of
    // them; after b takes it with a duty crewed by a and b, c no longer can.
    if (!taker) return message.recipients().contains(person.id());
    if (*taker == person.id()) return true;
    return commsIsCrewOf(Lookups::duty(store, message.dutyId()), person.id());
}

bool CommsRules::canReopen(const Person& person, const ChatMessage& message, const RecordLookup& store)
{
    // isOpenMission cannot serve here, since the mission must be closed; kind and removal are
    // therefore tested one by one. A mere recipient, who could close an untaken mission, cannot
    // reopen it.
    if (message.kind() != ChatKind::mission || message.isDeleted() || !message.isClosed()) return false;
    if (commsIsCrewOf(Lookups::duty(store, message.dutyId()), person.id())) return true;
    if (senderOf(message) == person.id() || person.canManagePeople()) return true;
    return CocPerson::isCoc(person) && canSendMission(person, commsMissionBase(message), store);
}

std::optional<CocRegion> CommsRules::regionOf(const QString& baseId, const RecordLookup& store)
{
    for (const CocRegion& region : CommsLookups::cocRegions(store))
        if (region.baseIds().contains(baseId)) return region;
    return std::nullopt;
}

std::optional<QString> CommsRules::italianRegionOf(const Base& base)
{
    // The whole name must equal a town: " Bari " becomes "bari" and gives puglia, while "Bari
    // Nord" gives nothing.
    const QString name = base.name().trimmed().toLower();
    for (const CommsRegionTowns& region : commsItalianRegions)
        for (const char* town : region.towns)
            if (name == QString::fromUtf8(town)) return QString::fromLatin1(region.key);
    return std::nullopt;
}

std::optional<Person> CommsRules::suggestedOcOf(const Base& base, const RecordLookup& store)
{
    const std::optional<QString> key = italianRegionOf(base);
    if (!key) return std::nullopt;
    for (const Person& person : Lookups::people(store)) {
        if (!CocPerson::isCoc(person)) continue;
        const QString own = CocPerson::cocRegionId(person);
        QString regionName;
        if (const SyncRecord* rec = store.get(own); rec && rec->type == CocRegion::recordType)
            regionName = CocRegion(*rec).displayName();
        // The key may stand in the region id, the person's name or the region's name. For a base
        // called Lecce the key is puglia, so a region named "Centrale Puglia" matches; the first
        // such person is taken.
        const QString described = (own + u' ' + person.fullName() + u' ' + regionName).toLower();
        if (described.contains(*key)) return person;
    }
    return std::nullopt;
}

Linked<Person> CommsRules::defaultOc(const QString& baseId, const RecordLookup& store)
{
    const std::optional<Base> base = Lookups::base(store, baseId);
    if (!base) return {};
    Linked<Person> out;
    out.linked = suggestedOcOf(*base, store);
    // A chosen person who is no longer active or no longer a centre user is left out, and only the
    // suggestion remains.
    if (const std::optional<Person> chosen = Lookups::person(store, base->defaultOcId());
        chosen && chosen->active() && CocPerson::isCoc(*chosen))
        out.override = chosen;
    // The source names the region even when no person was found for it: puglia becomes "region
    // Puglia".
    if (const std::optional<QString> key = italianRegionOf(*base))
        out.source = QStringLiteral("region ") + key->left(1).toUpper() + key->mid(1);
    return out;
}
