/*
 * Loads the roster rules from the settings record and finds the days on which a person breaks one.
 * ruleBreaks first gathers shifts, team rosters, extra duty, hangar events and day states into one
 * byte per person and day. For each person and each rule that applies, it then turns those bytes
 * into duty and rest days and hands them to the check for the rule's kind. The marks stay neutral
 * because rules differ in what they count as duty or rest.
 */
#include "roster/roster_rules.h"

#include "model/day_status.h"
#include "model/enum_table.h"
#include "model/ids.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "roster/roster_category.h"
#include "roster/roster_events.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QHash>

#include <cmath>
#include <vector>

namespace {

struct RosterRulesRow {
    const char* key;
    const char* label;
};
// Rows stand in the order of RosterRuleKind, which picks them by index. The keys are also the
// stored "kind" texts, so after renaming one, fromJson would drop the rules saved under the old
// key.
constexpr RosterRulesRow rosterRulesRows[] = {
    {"maxInARow", "Most duty days in a row"},
    {"restPerDuty", "Days of rest per duty day"},
};

RosterRule plainRule(const char* id, RosterRuleKind kind, int number, QList<UserRole> roles = {})
{
    RosterRule r;
    r.id = QString::fromLatin1(id);
    r.kind = kind;
    r.number = number;
    r.roles = std::move(roles);
    return r;
}

// Whole values without decimals (2.0 shows as 2), others with them (1.5).
QString numberText(const Number& n)
{
    if (n.isWhole()) return n.toText();
    // A number not held as whole can still have a whole value; it is printed through an integer to
    // lose the decimals.
    const double d = n.toDouble();
    if (d == std::round(d)) return QString::number(static_cast<qint64>(d));
    return n.toText();
}

} // namespace

QString key(RosterRuleKind kind) { return QString::fromLatin1(rosterRulesRows[EnumTable::row(kind)].key); }
QString label(RosterRuleKind kind) { return QString::fromLatin1(rosterRulesRows[EnumTable::row(kind)].label); }
std::optional<RosterRuleKind> tryParseRosterRuleKind(QStringView key)
{
    return EnumTable::byKey(key, allRosterRuleKinds, rosterRulesRows);
}

std::optional<RosterRule> RosterRule::fromJson(const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    const auto kindText = jsonText(JsonMembers::member(*map, "kind"));
    const auto kind = kindText ? tryParseRosterRuleKind(*kindText) : std::nullopt;
    const auto id = jsonText(JsonMembers::member(*map, "id"));
    const auto number = Numbers::fromJson(JsonMembers::member(*map, "number"));
    // The negated comparison rejects zero and negative numbers, and NaN too, which a plain "<= 0"
    // would let through.
    if (!kind || !id || id->isEmpty() || !number || !(number->toDouble() > 0)) return std::nullopt;

    RosterRule r;
    r.id = *id;
    r.kind = *kind;
    r.number = *number;
    if (const auto* roles = JsonMembers::member(*map, "roles").if_array())
        for (const Json& element : *roles)
            if (const auto k = jsonText(element))
                if (const auto role = tryParseUserRole(*k)) r.roles.append(*role);
    const Json& active = JsonMembers::member(*map, "active");
    // active and hangarIsDuty are on by default, so only a stored false turns them off; a missing
    // or non-boolean value leaves them on.
    r.active = !(active.is_bool() && !active.get_bool());
    r.standbyIsDuty = JsonMembers::flag(*map, "standbyIsDuty");
    const Json& hangar = JsonMembers::member(*map, "hangarIsDuty");
    r.hangarIsDuty = !(hangar.is_bool() && !hangar.get_bool());
    r.restOnlyOff = JsonMembers::flag(*map, "restOnlyOff");
    return r;
}

JsonObject RosterRule::toJson() const
{
    JsonObject out;
    out["id"] = ::toJson(id);
    out["kind"] = ::toJson(key(kind));
    out["number"] = number.toJson();
    // The fields left out from here on are those fromJson fills with the same default, so a
    // default changed in one place must change in the other.
    if (!roles.isEmpty()) {
        JsonArray keys;
        for (UserRole role : roles) keys.emplace_back(::toJson(key(role)));
        out["roles"] = std::move(keys);
    }
    if (!active) out["active"] = false;
    if (standbyIsDuty) out["standbyIsDuty"] = true;
    if (!hangarIsDuty) out["hangarIsDuty"] = false;
    if (restOnlyOff) out["restOnlyOff"] = true;
    return out;
}

QList<RosterRule> RosterRule::defaults()
{
    return {
        plainRule("max7", RosterRuleKind::maxInARow, 7),
        plainRule("rest1", RosterRuleKind::restPerDuty, 1, {UserRole::pilot, UserRole::copilot, UserRole::pilotOther}),
    };
}

QList<RosterRule> RosterRule::of(const SyncRecord* settings)
{
    if (!settings || !settings->has("rosterRules")) return defaults();
    QList<RosterRule> out;
    // The stored order is kept, and it is also the order in which ruleBreaks checks the rules for
    // each person.
    for (const Json& element : settings->list("rosterRules"))
        if (auto rule = fromJson(element)) out.append(std::move(*rule));
    return out;
}

RosterRule RosterRule::newRule(RosterRuleKind kind)
{
    RosterRule r;
    r.id = newId();
    r.kind = kind;
    r.number = kind == RosterRuleKind::maxInARow ? 7 : 1;
    return r;
}

RosterRule RosterRule::copyWith(const Changes& c) const
{
    RosterRule r = *this;
    if (c.number) r.number = *c.number;
    // An empty list that is set differs from an unset one: it replaces the roles and makes the
    // rule apply to the crews in general.
    if (c.roles) r.roles = *c.roles;
    if (c.active) r.active = *c.active;
    if (c.standbyIsDuty) r.standbyIsDuty = *c.standbyIsDuty;
    if (c.hangarIsDuty) r.hangarIsDuty = *c.hangarIsDuty;
    if (c.restOnlyOff) r.restOnlyOff = *c.restOnlyOff;
    return r;
}

QString RosterRule::description() const
{
    const QString n = numberText(number);
    QString who = QStringLiteral("the crews");
    if (!roles.isEmpty()) {
        QStringList labels;
        for (UserRole role : roles) labels.append(label(role));
        who = labels.join(QStringLiteral(", "));
    }
    if (kind == RosterRuleKind::maxInARow)
        return QStringLiteral("No more than ") + n + QStringLiteral(" duty days in a row (") + who + u')';
    // The plural hangs on the printed text: 1 gives "1 day of rest for every duty day", 1.5 gives
    // "1.5 days of rest for every duty day".
    return n + QStringLiteral(" day") + (n == u"1" ? "" : "s") + QStringLiteral(" of rest for every duty day (") + who + u')';
}

bool RosterRule::appliesTo(const Person& person) const
{
    if (roles.isEmpty()) {
        // One category other than office is enough, so somebody with both an office and a crew
        // category is covered; a person with no category is not.
        for (RosterCategory c : PersonRosterCategories::rosterCategories(person))
            if (c != RosterCategory::office) return true;
        return false;
    }
    // With roles named, a single shared role decides and the roster categories play no part.
    for (UserRole role : person.roles())
        if (roles.contains(role)) return true;
    return false;
}

QList<RosterRule> RosterRuleLookups::rosterRules(const RecordLookup& lookup)
{
    return RosterRule::of(Lookups::settingsRecord(lookup));
}

namespace {

// What one day holds for a person: bit 0 a shift, team roster or extra duty, bit 1 a
// simulator or aircraft day, bits 2 and 3 the day state (0 none, else the state's index + 1).
using DayMarks = std::vector<quint8>;
constexpr quint8 dutyMark = 1;
constexpr quint8 hangarMark = 2;

std::optional<DayState> stateOf(quint8 mark)
{
    // Two bits hold 0 to 3, which leaves room for three day states. The state with index 2 is
    // stored as 3 << 2 = 12 and read back as 3, so as index 2 again; a fourth state would need a
    // wider mask here and in ruleBreaks.
    const int s = (mark >> 2) & 3;
    if (s == 0) return std::nullopt;
    return allDayStates[static_cast<std::size_t>(s - 1)];
}

void checkMaxInARow(const RosterRule& rule, const QString& personId, const QStringList& days, const std::vector<bool>& duty,
                    qsizetype first, qsizetype last, QList<RuleBreak>& out)
{
    const QString most = QString::number(rule.number.toInt());
    qint64 run = 0;
    // Counting starts at the beginning of the widened span, so a run that began before the range
    // arrives with its full length, while only days between first and last are reported. Each day
    // beyond the limit is a break of its own: with a limit of 7, a run of 9 reports its 8th and
    // 9th day.
    for (qsizetype i = 0; i < days.size(); ++i) {
        run = duty[i] ? run + 1 : 0;
        if (run > rule.number.toDouble() && i >= first && i <= last)
            out.append(RuleBreak{rule, personId, days[i],
                                 QStringLiteral("Duty day ") + QString::number(run) + QStringLiteral(" in a row (most ") + most + u')'});
    }
}

void checkRestPerDuty(const RosterRule& rule, const QString& personId, const QStringList& days, const std::vector<bool>& duty,
                      const std::vector<bool>& rest, qsizetype first, qsizetype last, QList<RuleBreak>& out)
{
    const qsizetype n = days.size();
    qsizetype i = 0;
    while (i < n) {
        if (!duty[i]) {
            ++i;
            continue;
        }
        // o is the length of the duty run and t the rest days in the gap after it. Days in the gap
        // that are no rest, such as travelling, neither count nor end the gap.
        qint64 o = 0;
        qsizetype m = i;
        for (; m < n && duty[m]; ++m) ++o;
        qint64 t = 0;
        for (; m < n && !duty[m]; ++m)
            if (rest[m]) ++t;
        // The tolerance keeps products such as 10 x 1.1 from rounding up past 11. A need too large
        // for a day count saturates, so it is still more rest than any run holds.
        const qint64 need = Number(std::ceil(static_cast<double>(o) * rule.number.toDouble() - 1e-9)).toInt();
        // The break falls on the day duty starts again. With 1.5 days per duty day, 3 duty days
        // need ceil(4.5) = 5, so a gap with 4 rest days is reported on the next duty day. A gap
        // that reaches the end of the span has no such day and reports nothing.
        if (m < n && t < need && m >= first && m <= last)
            out.append(RuleBreak{rule, personId, days[m],
                                 QStringLiteral("Only ") + counted(t, "day") + QStringLiteral(" of rest after ") + counted(o, "duty day")
                                     + QStringLiteral(" (needs ") + QString::number(need) + u')'});
        // m stands on the next duty day or at the end; it is past i, as the run held at least one
        // day, so the loop moves on.
        i = m;
    }
}

} // namespace

QList<RuleBreak> RosterRuleLookups::ruleBreaks(const RecordLookup& lookup, const QString& from, const QString& to,
                                               const QSet<QString>& extraDuty)
{
    QList<RosterRule> rules;
    for (const RosterRule& r : rosterRules(lookup))
        if (r.active) rules.append(r);
    if (rules.isEmpty()) return {};
    const auto fromDay = tryParseIsoDay(from);
    const auto toDay = tryParseIsoDay(to);
    if (!fromDay || !toDay) return {};
    // The extra days let the checks see runs that began before the range; without them a run would
    // be counted from its first day inside it.
    const QDate lo = fromDay->addDays(-45);
    const QDate hi = toDay->addDays(45);
    const QString loText = isoDate(lo);
    const QString hiText = isoDate(hi);
    // ISO days sort as text in date order, so plain string comparison is enough.
    const auto inSpan = [&](const QString& day) { return day >= loText && day <= hiText; };

    QStringList days;
    QHash<QString, qsizetype> dayIndex;
    for (QDate d = lo; d <= hi; d = d.addDays(1)) {
        dayIndex.insert(isoDate(d), days.size());
        days.append(isoDate(d));
    }
    const qsizetype first = dayIndex.value(isoDate(*fromDay));
    const qsizetype last = dayIndex.value(isoDate(*toDay));

    // Days outside the span have no index and count for nothing.
    QHash<QString, DayMarks> marks;
    const auto mark = [&](const QString& personId, const QString& day, const auto& apply) {
        const auto at = dayIndex.constFind(day);
        if (at == dayIndex.cend()) return;
        auto it = marks.find(personId);
        // A person's bytes are created at zero on the first mark, so people with nothing on take
        // no entry.
        if (it == marks.end()) it = marks.insert(personId, DayMarks(static_cast<std::size_t>(days.size())));
        apply((*it)[static_cast<std::size_t>(*at)]);
    };
    const auto addDuty = [](quint8& m) { m |= dutyMark; };

    const QString dateKey = QStringLiteral("date");
    for (const SyncRecord* rec : lookup.indexedIn(RecordIndexSpec::field(Roster::recordType, dateKey), loText, hiText)) {
        const Roster roster(*rec);
        if (roster.isDeleted() || roster.activityId().isEmpty()) continue;
        const QString date = roster.date();
        if (!inSpan(date)) continue;
        for (const QString& id : roster.people()) mark(id, date, addDuty);
    }
    for (const SyncRecord* rec : lookup.indexedIn(RecordIndexSpec::field(TeamRoster::recordType, dateKey), loText, hiText)) {
        const TeamRoster team(*rec);
        if (team.isDeleted()) continue;
        const QString date = team.date();
        if (!inSpan(date)) continue;
        for (const QString& id : team.people()) mark(id, date, addDuty);
    }
    for (const QString& entry : extraDuty) {
        const qsizetype bar = entry.indexOf(u'|');
        // Splits at the first bar; an entry with no bar or with nothing before it is skipped.
        if (bar > 0) mark(entry.left(bar), entry.mid(bar + 1), addDuty);
    }
    EventAttendees attendees(lookup);
    for (const RosterEvent& event : RosterEventLookups::rosterEventsBetween(lookup, loText, hiText)) {
        // Hangar days get their own bit instead of the duty bit, because hangarIsDuty decides rule
        // by rule whether they count.
        if (!RosterEventKind::isHangar(event.kind())) continue;
        const QString date = event.date();
        for (const Person& p : attendees.of(event))
            mark(p.id(), date, [](quint8& m) { m |= hangarMark; });
    }
    for (const SyncRecord* rec : lookup.indexedIn(DayStatus::byDay(), loText, hiText)) {
        const DayStatus day(*rec);
        if (day.isDeleted()) continue;
        const QString date = day.day();
        if (!inSpan(date)) continue;
        for (DayState s : allDayStates) {
            const auto bits = static_cast<quint8>((static_cast<int>(s) + 1) << 2);
            // The old state bits are cleared and the duty and hangar bits kept, so for a person
            // listed under several states of a day the last in allDayStates order wins.
            for (const QString& id : day.peopleIn(s)) mark(id, date, [bits](quint8& m) { m = (m & 3) | bits; });
        }
    }

    QList<RuleBreak> out;
    // Stands in for people without marks, so the loop below needs no special case for them.
    const DayMarks nothing(static_cast<std::size_t>(days.size()));
    for (const Person& person : Lookups::people(lookup)) {
        QList<const RosterRule*> applying;
        for (const RosterRule& r : rules)
            if (r.appliesTo(person)) applying.append(&r);
        if (applying.isEmpty()) continue;
        const auto own = marks.constFind(person.id());
        const DayMarks& pd = own != marks.cend() ? *own : nothing;

        for (const RosterRule* rule : applying) {
            std::vector<bool> duty(pd.size()), rest(pd.size());
            for (std::size_t i = 0; i < pd.size(); ++i) {
                const auto state = stateOf(pd[i]);
                duty[i] = (pd[i] & dutyMark) || (rule->hangarIsDuty && (pd[i] & hangarMark))
                    || (rule->standbyIsDuty && state == DayState::standby);
                // Duty beats any day state, so a shift on an off day is no rest. Without
                // restOnlyOff an unmarked day is rest, and so is standby when the rule does not
                // count it as duty; with it, only days marked off are.
                rest[i] = !duty[i] && (rule->restOnlyOff ? state == DayState::off : state != DayState::travelling);
            }
            if (rule->kind == RosterRuleKind::maxInARow) checkMaxInARow(*rule, person.id(), days, duty, first, last, out);
            else checkRestPerDuty(*rule, person.id(), days, duty, rest, first, last, out);
        }
    }
    return out;
}
