/*
 * Reads event kinds and group selectors, both texts made of a type and a value, and turns them
 * into names, colours and people. Events and labels are found by ids built from their kind, day or
 * label id. For attendees, EventAttendees runs the event's selectors through one GroupMatcher over
 * the people list and then adds the people named by id. The free functions build such an object
 * for a single question, while a caller with many events keeps one and reuses what it has read.
 */
#include "roster/roster_events.h"

#include "model/hangar.h"
#include "model/lookups.h"
#include "model/sort_keys.h"
#include "roster/roster_category.h"
#include "roster/roster_members.h"
#include "skills/skills.h"

#include <QSet>

namespace {

// Gives an empty text, not nullopt, when nothing follows the prefix: "course:" is a course kind
// with an empty id, while "meeting" gives nullopt.
std::optional<QString> after(const QString& kind, QLatin1StringView prefix)
{
    if (!kind.startsWith(prefix)) return std::nullopt;
    return kind.mid(prefix.size());
}

const QLatin1StringView coursePrefix("course:");
const QLatin1StringView aircraftPrefix("aircraft:");
const QLatin1StringView simulatorPrefix("sim:");
const QLatin1StringView labelPrefix("label:");

// A selector's type and value, split at the first ":"; no ":" gives the whole text as type.
std::pair<QString, QString> splitSelector(const QString& selector)
{
    // Later colons stay in the value: "skill:a:b" gives "skill" and "a:b".
    const qsizetype colon = selector.indexOf(u':');
    if (colon < 0) return {selector, QString()};
    return {selector.left(colon), selector.mid(colon + 1)};
}

// Matches people against selectors; each person's categories and the company skill tree
// are read when first needed and kept for the matcher's life.
class GroupMatcher
{
public:
    explicit GroupMatcher(const RecordLookup& lookup) : lookup_(lookup) {}

    bool matches(const Person& person, const QString& selector, const QString& date)
    {
        // Tested ahead of the selector, so that even "all" passes these people over.
        if (!person.active() || person.inGroup(PeopleGroup::coc)) return false;
        if (selector == u"all") return true;
        const auto [type, value] = splitSelector(selector);
        if (type == u"cat") {
            for (RosterCategory c : categoriesOf(person))
                if (key(c) == value) return true;
            return false;
        }
        if (type == u"base") return person.homeBaseId() == value;
        if (type == u"role") {
            for (UserRole r : person.roles())
                if (key(r) == value) return true;
            return false;
        }
        if (type == u"skill") {
            // Built at the first skill selector, so matching by the other types never pays for the
            // tree. The date is passed to each status question, which lets one tree serve events
            // on different days.
            if (!tree_) tree_ = SkillLookups::skillTree(lookup_);
            const SkillStatus s = tree_->status(person, value, date);
            // A skill about to run out still counts as held on the day; a status other than these
            // three does not.
            return s == SkillStatus::valid || s == SkillStatus::expiring || s == SkillStatus::critical;
        }
        // An unknown type takes nobody. "all" with a value, such as "all:x", also ends here,
        // because the test above wants the bare word.
        return false;
    }

private:
    // Computes a person's categories on the first request and answers later ones from the hash.
    // The key is the person id alone, so a change to the record is not seen by the same matcher.
    // The reference points into the hash and may dangle after the next insert, so finish with it
    // before asking about another person.
    const QList<RosterCategory>& categoriesOf(const Person& person)
    {
        auto it = categories_.find(person.id());
        if (it == categories_.end()) it = categories_.insert(person.id(), PersonRosterCategories::rosterCategories(person));
        return *it;
    }

    // Held by reference: the lookup must outlive the matcher.
    const RecordLookup& lookup_;
    std::optional<SkillTree> tree_;
    QHash<QString, QList<RosterCategory>> categories_;
};

} // namespace

QString RosterEventKind::aircraft(const QString& id) { return aircraftPrefix + id; }
QString RosterEventKind::simulator(const QString& id) { return simulatorPrefix + id; }
QString RosterEventKind::label(const QString& id) { return labelPrefix + id; }
std::optional<QString> RosterEventKind::courseId(const QString& kind) { return after(kind, coursePrefix); }
std::optional<QString> RosterEventKind::aircraftId(const QString& kind) { return after(kind, aircraftPrefix); }
std::optional<QString> RosterEventKind::simulatorId(const QString& kind) { return after(kind, simulatorPrefix); }
std::optional<QString> RosterEventKind::labelId(const QString& kind) { return after(kind, labelPrefix); }

bool RosterEventKind::isHangar(const QString& kind)
{
    return kind.startsWith(simulatorPrefix) || kind.startsWith(aircraftPrefix);
}

QString RosterEvent::id(const QString& kind, const QString& date)
{
    return QStringLiteral("rosterEvent:") + kind + u':' + date;
}

FieldChanges RosterEvent::keyFields(const QString& kind, const QString& date)
{
    return FieldChanges{{"kind", toJson(kind)}, {"date", toJson(date)}};
}

QStringList RosterEvent::people() const { return RosterMembers::marked(record()); }

QStringList RosterEvent::groups() const
{
    QStringList out;
    for (const QString& s : record().strings("groups"))
        if (!s.isEmpty()) out.append(s);
    return out;
}

// Looks at the person's own mark and not at the groups; attends covers both.
bool RosterEvent::includes(const QString& personId) const { return record().flag(QStringLiteral("p.") + personId); }

QString RosterLabel::recordId(const QString& labelId) { return QStringLiteral("rosterLabel:") + labelId; }

QString RosterLabel::name() const
{
    const QString n = trimmed("name");
    return n.isEmpty() ? QStringLiteral("Label") : n;
}

quint32 RosterLabel::color() const
{
    const auto n = record().number("color");
    return n ? static_cast<quint32>(n->toInt()) : defaultColor;
}

std::optional<RosterEvent> RosterEventLookups::rosterEvent(const RecordLookup& lookup, const QString& kind,
                                                           const QString& date)
{
    const SyncRecord* rec = lookup.get(RosterEvent::id(kind, date));
    if (!rec || rec->type != RosterEvent::recordType || rec->isDeleted()) return std::nullopt;
    return RosterEvent(*rec);
}

QList<RosterEvent> RosterEventLookups::rosterEventsBetween(const RecordLookup& lookup, const QString& from,
                                                           const QString& to)
{
    QList<RosterEvent> out;
    // The bounds are compared as text, which follows the order of days as long as the dates are
    // ISO. With from equal to to the range is one day; with from after to the check below lets
    // nothing through.
    for (const SyncRecord* rec : lookup.indexedIn(RecordIndexSpec::field(RosterEvent::recordType, QStringLiteral("date")), from, to)) {
        if (rec->isDeleted()) continue;
        const RosterEvent event(*rec);
        const QString date = event.date();
        if (date >= from && date <= to) out.append(event);
    }
    return out;
}

std::optional<RosterLabel> RosterEventLookups::rosterLabel(const RecordLookup& lookup, const QString& labelId)
{
    const SyncRecord* rec = lookup.get(RosterLabel::recordId(labelId));
    // A removed label is still returned here, unlike in rosterLabels, so an old event can show its
    // name and colour.
    if (!rec || rec->type != RosterLabel::recordType || rec->isDeleted()) return std::nullopt;
    return RosterLabel(*rec);
}

QList<RosterLabel> RosterEventLookups::rosterLabels(const RecordLookup& lookup)
{
    QList<RosterLabel> out;
    for (const SyncRecord* rec : lookup.ofType(RosterLabel::recordType)) {
        const RosterLabel label(*rec);
        if (!label.isDeleted() && !label.removed()) out.append(label);
    }
    sortByKey(out, [](const RosterLabel& l) { return l.name().toLower(); });
    return out;
}

// Picks the name by the kind's prefix. When the id leads to no course, label, simulator or
// aircraft, a general word stands in, so the caller always has a text to show.
QString RosterEventLookups::eventName(const RecordLookup& lookup, const QString& kind)
{
    if (kind == u"meeting") return QStringLiteral("Standardization meeting");
    if (const auto course = RosterEventKind::courseId(kind)) {
        const auto node = SkillLookups::courseList(lookup).node(*course);
        return node ? node->name : QStringLiteral("Course");
    }
    if (const auto labelId = RosterEventKind::labelId(kind)) {
        const auto label = rosterLabel(lookup, *labelId);
        return label ? label->name() : QStringLiteral("Label");
    }
    if (const auto simulatorId = RosterEventKind::simulatorId(kind)) {
        // "any" is a reserved word and not a simulator's id, so it is answered before the hangar
        // is asked.
        if (*simulatorId == u"any") return QStringLiteral("Simulator");
        const auto simulator = HangarLookups::simulator(lookup, *simulatorId);
        return simulator ? simulator->label() : QStringLiteral("Simulator");
    }
    if (const auto aircraftId = RosterEventKind::aircraftId(kind)) {
        const auto aircraft = HangarLookups::aircraft(lookup, *aircraftId);
        return aircraft ? aircraft->label() : QStringLiteral("Aircraft");
    }
    return QStringLiteral("Event");
}

quint32 RosterEventLookups::eventColor(const RecordLookup& lookup, const QString& kind)
{
    if (const auto labelId = RosterEventKind::labelId(kind)) {
        const auto label = rosterLabel(lookup, *labelId);
        return label ? label->color() : RosterLabel::defaultColor;
    }
    if (RosterEventKind::simulatorId(kind)) return 0xff5e35b1;
    if (RosterEventKind::aircraftId(kind)) return 0xff0277bd;
    if (RosterEventKind::courseId(kind)) return 0xff00897b;
    // Meetings and kinds with an unknown prefix share this colour.
    return 0xff3949ab;
}

QString RosterEventLookups::eventGroupName(const RecordLookup& lookup, const QString& selector)
{
    if (selector == u"all") return QStringLiteral("Everybody");
    const auto [type, value] = splitSelector(selector);
    if (type == u"cat") {
        // The value is parsed back into a category to get its label; a key that no longer parses
        // shows as "Group".
        const auto category = tryParseRosterCategory(value);
        return category ? label(*category) : QStringLiteral("Group");
    }
    if (type == u"base") {
        const auto base = Lookups::base(lookup, value);
        return base ? base->name() : QStringLiteral("Base");
    }
    if (type == u"role") {
        const auto role = tryParseUserRole(value);
        return role ? label(*role) : QStringLiteral("Role");
    }
    if (type == u"skill") {
        const auto node = SkillLookups::skillTree(lookup).node(value);
        return node ? node->name : QStringLiteral("Skill");
    }
    return QStringLiteral("Group");
}

bool RosterEventLookups::inEventGroup(const RecordLookup& lookup, const Person& person, const QString& selector,
                                      const QString& date)
{
    // The matcher lives for this one call, so its categories and skill tree are not kept for the
    // next person.
    return GroupMatcher(lookup).matches(person, selector, date);
}

// What EventAttendees keeps between calls. Defined here because GroupMatcher is local to this file
// and cannot be named in the header.
struct EventAttendees::Cache {
    explicit Cache(const RecordLookup& lookup) : matcher(lookup) {}
    GroupMatcher matcher;
    // Empty until first needed; a list that was read and holds nobody still counts as read.
    std::optional<QList<Person>> people;
};

EventAttendees::EventAttendees(const RecordLookup& lookup) : lookup_(lookup), cache_(std::make_unique<Cache>(lookup)) {}

// Must stand after the definition of Cache, since unique_ptr needs the complete type to delete it.
EventAttendees::~EventAttendees() = default;

// Collects in two passes, first the people the selectors take, then the named ids, with the seen
// set shared between them. For selectors "all" and "base:x" plus the id of an active pilot at that
// base, the pilot is added once, by "all". The final sort removes the trace of which pass found
// whom.
QList<Person> EventAttendees::with(const QStringList& selectors, const QStringList& personIds, const QString& date)
{
    QList<Person> out;
    QSet<QString> seen;
    // Without selectors the people list is not read, as each named person is fetched by id.
    if (!selectors.isEmpty()) {
        if (!cache_->people) cache_->people = Lookups::people(lookup_);
        for (const Person& person : *cache_->people)
            for (const QString& selector : selectors)
                if (cache_->matcher.matches(person, selector, date)) {
                    seen.insert(person.id());
                    out.append(person);
                    // One matching selector is enough; going on would add the person again for the
                    // next match.
                    break;
                }
    }
    for (const QString& id : personIds) {
        if (seen.contains(id)) continue;
        const SyncRecord* rec = lookup_.get(id);
        // An id without a record, or whose record is not a person, is skipped silently.
        if (!rec || rec->type != Person::recordType) continue;
        seen.insert(id);
        out.append(Person(*rec));
    }
    sortByKey(out, [](const Person& p) { return p.fullName(); });
    return out;
}

QList<Person> EventAttendees::of(const RosterEvent& event) { return with(event.groups(), event.people(), event.date()); }

QList<Person> RosterEventLookups::attendeesWith(const RecordLookup& lookup, const QStringList& selectors,
                                                const QStringList& personIds, const QString& date)
{
    return EventAttendees(lookup).with(selectors, personIds, date);
}

QList<Person> RosterEventLookups::attendeesOf(const RecordLookup& lookup, const RosterEvent& event)
{
    return EventAttendees(lookup).of(event);
}

bool RosterEventLookups::attends(const RecordLookup& lookup, const RosterEvent& event, const QString& personId)
{
    // The mark on the event answers without reading other records. Otherwise the person may still
    // come in through a group, so the full attendee list is built and searched.
    if (event.includes(personId)) return true;
    for (const Person& p : attendeesOf(lookup, event))
        if (p.id() == personId) return true;
    return false;
}
