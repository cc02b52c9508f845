/*
 * Tests the duty and rest rules by painting days into a store and comparing the breaks that come
 * back. Fortnight turns a pattern of letters into shifts, team rosters, events and day states,
 * rules() stores the rule list, and breaks() runs ruleBreaks and shortens the result to readable
 * lines. Extra duty days are not stored but handed to ruleBreaks as a set. The rules and the days
 * can be written in either order, since both are read when breaks() is called. The last test looks
 * at the stored form, defaults and wording of the rules themselves.
 */
#include "roster/roster_category.h"
#include "roster/roster_events.h"
#include "support/roster_fixture.h"
#include "roster/roster_rules.h"

#include <gtest/gtest.h>

using RosterRuleLookups::ruleBreaks;

namespace {

// A fortnight from 2024-05-01; one letter per day:
// D shift, T team roster, X extra duty passed in, H simulator day, S standby, O off,
// V travelling, . nothing.
struct Fortnight {
    RosterFixture f;
    // Entries have the form person|date, for example "pilot|2024-05-06".
    QSet<QString> extra;

    // Counts from zero and pads to two digits, so day(0) is 2024-05-01 and day(11) is 2024-05-12.
    // The month is fixed, which limits i to 0 through 30.
    static QString day(int i) { return QStringLiteral("2024-05-%1").arg(i + 1, 2, 10, QChar(u'0')); }

    // A pattern may be shorter than the fortnight; the remaining days stay empty. Painting several
    // people writes the same shift repeatedly, and WhoTheRulesApplyTo relies on the people written
    // earlier staying on it.
    void paint(const QString& personId, const char* pattern)
    {
        for (int i = 0; pattern[i]; ++i) {
            const QString d = day(i);
            switch (pattern[i]) {
            case 'D': f.shift("act", d, "day", {personId}); break;
            case 'T':
                f.put("teamRoster", TeamRoster::id(RosterCategory::flightCrew, "b1", d),
                      {{"date", toJson(d)}, {(QStringLiteral("p.") + personId).toStdString(), true}});
                break;
            case 'X': extra.insert(personId + u'|' + d); break;
            case 'H':
                f.put("rosterEvent", RosterEvent::id("sim:any", d),
                      {{"kind", "sim:any"}, {"date", toJson(d)}, {(QStringLiteral("p.") + personId).toStdString(), true}});
                break;
            case 'S': f.dayState(d, personId, "standby"); break;
            case 'O': f.dayState(d, personId, "off"); break;
            case 'V': f.dayState(d, personId, "travelling"); break;
            default: break;
            }
        }
    }

    // A second call replaces the whole list, which lets a test try another rule on the same days.
    void rules(const JsonArray& list) { f.put("settings", "settings", {{"rosterRules", list}}); }

    // Cuts the year off the date, so a line reads "05-08 Duty day 8 in a row (most 7)". The person
    // is not in the text, which suits tests with a single pilot.
    QStringList breaks(const char* from = "2024-05-01", const char* to = "2024-05-14")
    {
        QStringList out;
        for (const RuleBreak& b : ruleBreaks(f.store, from, to, extra)) out.append(b.date.mid(5) + u' ' + b.text);
        return out;
    }
};

// Values in extra are written last and overwrite the basic ones, including the id. The number is
// not checked, so malformed rules can be built with it too.
JsonObject rule(const char* kind, Json number, JsonObject extra = {})
{
    JsonObject r{{"id", "r"}, {"kind", kind}, {"number", std::move(number)}};
    for (const auto& m : extra) r[m.key()] = m.value();
    return r;
}

} // namespace

// Every kind of break over one pilot's fortnight.
TEST(RosterRulesBreaks, CraftedFortnight)
{
    struct Case {
        const char* name;
        JsonArray rules;
        const char* pattern;
        QStringList expected;
    };
    const JsonObject max2 = rule("maxInARow", 2);
    // One day of rest for each duty day: "DDDOOD" has three duty days and two off, so the duty on
    // the 6th comes one rest day short.
    const JsonObject rest1 = rule("restPerDuty", 1);
    // A rest break is dated on the day duty resumes. In "DDVDD.VD" the V splits the run but gives
    // no rest: 0 days before the 4th, and 1 (the 6th) before the 8th. Fractions: 1.5 times 3 duty
    // days is 4.5 and needs 5, while a limit of 2.5 is passed on day 3 and printed as 2. A need
    // beyond the 64-bit range is capped at its largest value.
    const Case cases[] = {
        {"defaults: eight days in a row, then too little rest", JsonArray{}, "DDDDDDDDD..D..",
         {"05-08 Duty day 8 in a row (most 7)", "05-09 Duty day 9 in a row (most 7)",
          "05-12 Only 2 days of rest after 9 duty days (needs 9)"}},
        {"three duty days, two off, duty again", JsonArray{rest1}, "DDDOOD........",
         {"05-06 Only 2 days of rest after 3 duty days (needs 3)"}},
        {"enough rest", JsonArray{rest1}, "DDD...D.......", {}},
        {"team roster and extra duty count as duty", JsonArray{max2}, "DTX....TT.XX..",
         {"05-03 Duty day 3 in a row (most 2)"}},
        {"travelling ends a run but is no rest", JsonArray{max2, rest1}, "DDVDD.VD......",
         {"05-04 Only 0 days of rest after 2 duty days (needs 2)", "05-08 Only 1 day of rest after 2 duty days (needs 2)"}},
        {"without restOnlyOff a day with nothing is rest", JsonArray{rest1}, "D.D...........", {}},
        {"with restOnlyOff only days off are rest", JsonArray{rule("restPerDuty", 1, {{"restOnlyOff", true}})},
         "D.DO.OD.......", {"05-03 Only 0 days of rest after 1 duty day (needs 1)"}},
        {"standby continues a run when it is duty", JsonArray{rule("maxInARow", 2, {{"standbyIsDuty", true}})},
         "DSD...........", {"05-03 Duty day 3 in a row (most 2)"}},
        {"standby ends a run and is rest otherwise", JsonArray{max2, rest1}, "DSD...........", {}},
        {"standby is no rest with restOnlyOff", JsonArray{rule("restPerDuty", 1, {{"restOnlyOff", true}})},
         "DSD...........", {"05-03 Only 0 days of rest after 1 duty day (needs 1)"}},
        {"a simulator day is duty by default", JsonArray{max2}, "DHD...........", {"05-03 Duty day 3 in a row (most 2)"}},
        {"unless hangar days are switched off", JsonArray{rule("maxInARow", 2, {{"hangarIsDuty", false}})},
         "DHD...........", {}},
        {"fractional rest rounds up", JsonArray{rule("restPerDuty", 1.5)}, "DDD....D......",
         {"05-08 Only 4 days of rest after 3 duty days (needs 5)"}},
        {"rest too large for a day count is never enough", JsonArray{rule("restPerDuty", 1e300)}, "DDD...D.......",
         {"05-07 Only 3 days of rest after 3 duty days (needs 9223372036854775807)"}},
        {"a fractional limit is passed by the next whole day", JsonArray{rule("maxInARow", 2.5)}, "DDD...........",
         {"05-03 Duty day 3 in a row (most 2)"}},
        {"a run still going at the end gives no rest break", JsonArray{rest1}, "..........DDDD", {}},
        {"a switched-off rule is quiet", JsonArray{rule("maxInARow", 1, {{"active", false}})}, "DDDD..........", {}},
        {"malformed rules are left out, the others apply",
         JsonArray{rule("maxInARow", 0), rule("mostDays", 1), JsonObject{{"kind", "maxInARow"}, {"number", 1}},
                   rule("maxInARow", "1"), Json("max7"), max2},
         "DDD...........", {"05-03 Duty day 3 in a row (most 2)"}},
        {"an empty stored list means no rules", JsonArray{}, "DDDDDDDDDD", {}},
    };
    for (const Case& c : cases) {
        // A new store for each case, so that days painted for one pattern cannot lengthen the runs
        // of the next.
        Fortnight fn;
        fn.f.person("pilot", "Anna", "Alti", {"pilot"});
        // The case name steers the setup: a name starting with "defaults" stores settings without
        // a rule list, so the built-in rules apply. The last case has the same empty array but
        // stores it, and that means no rules. Renaming either one can change what it tests.
        if (std::string_view(c.name).starts_with("defaults")) fn.f.put("settings", "settings", {{"other", 1}});
        else fn.rules(c.rules);
        fn.paint("pilot", c.pattern);
        EXPECT_EQ(fn.breaks(), c.expected) << c.name;
    }
}

TEST(RosterRulesBreaks, SpanRangeAndExtraDuty)
{
    Fortnight fn;
    fn.f.person("pilot", "Anna", "Alti", {"pilot"});
    fn.rules(JsonArray{rule("maxInARow", 2), rule("restPerDuty", 1)});
    fn.paint("pilot", "DDDDD.........");
    // The 3rd and the 5th break the limit too but lie outside the one-day range. The count of 4
    // still starts on the 1st.
    EXPECT_EQ(fn.breaks("2024-05-04", "2024-05-04"), (QStringList{"05-04 Duty day 4 in a row (most 2)"}))
        << "the run that began before the range counts; breaks only inside it";
    EXPECT_TRUE(fn.breaks("2024-05-06", "2024-05-14").isEmpty());

    // The run goes on in the extra duty days; an entry outside the span or without a person
    // does nothing.
    fn.extra = {"pilot|2024-05-06", "pilot|2024-08-01", "|2024-05-07", "pilot-2024-05-07"};
    // The 6th extends the painted run of five to six. The other entries are harmless: one lies far
    // outside the span, one has no person, and one has no separator.
    EXPECT_EQ(fn.breaks("2024-05-06", "2024-05-06"), (QStringList{"05-06 Duty day 6 in a row (most 2)"}));

    // A shift 45 days before the range still counts, one day more does not.
    Fortnight edge;
    edge.f.person("pilot", "Anna", "Alti", {"pilot"});
    edge.f.shift("act", "2024-03-16", "day", {"pilot"});
    edge.f.shift("act", "2024-03-17", "day", {"pilot"});
    edge.paint("pilot", "D");
    edge.rules(JsonArray{rule("restPerDuty", 30)});
    // If the shift of 2024-03-16 counted, two duty days would owe 60 days of rest and there would
    // be a break.
    EXPECT_TRUE(edge.breaks("2024-05-01", "2024-05-01").isEmpty())
        << "the shift of 2024-03-16 lies outside the span: one duty day owes 30 of the 44 rest days";
    // From 2024-03-18 to 2024-04-30 there are 44 free days, so raising the need from 30 to 45
    // turns the same days into a break.
    edge.rules(JsonArray{rule("restPerDuty", 45)});
    EXPECT_EQ(edge.breaks("2024-05-01", "2024-05-01"), (QStringList{"05-01 Only 44 days of rest after 1 duty day (needs 45)"}));

    // A run over the whole span counts from its first day, 45 days before the range.
    Fortnight long_;
    long_.f.person("pilot", "Anna", "Alti", {"pilot"});
    // The run is really 62 days long, but counting starts on 2024-03-17. That gives 45 days before
    // the range plus the 1st of May, hence day 46.
    for (QDate d(2024, 3, 1); d <= QDate(2024, 5, 1); d = d.addDays(1)) long_.f.shift("act", d.toString(Qt::ISODate), "day", {"pilot"});
    long_.rules(JsonArray{rule("maxInARow", 45)});
    EXPECT_EQ(long_.breaks("2024-05-01", "2024-05-01"), (QStringList{"05-01 Duty day 46 in a row (most 45)"}));
}

TEST(RosterRulesBreaks, WhatMakesADayADutyDay)
{
    Fortnight fn;
    fn.f.person("pilot", "Anna", "Alti", {"pilot"});
    fn.rules(JsonArray{rule("maxInARow", 2)});
    fn.paint("pilot", "DDD...........");
    // A shift on a day marked off is still duty: the run goes on.
    fn.f.dayState(Fortnight::day(1), "pilot", "off");
    EXPECT_EQ(fn.breaks(), (QStringList{"05-03 Duty day 3 in a row (most 2)"}));

    // A deleted shift and one without an activity are no duty.
    Fortnight gaps;
    gaps.f.person("pilot", "Anna", "Alti", {"pilot"});
    gaps.rules(JsonArray{rule("maxInARow", 2)});
    // The gaps on the 2nd and 4th are filled next. If either filler counted as duty, three days
    // would join into one run and break the limit of 2.
    gaps.paint("pilot", "D.D.D.........");
    gaps.f.shift("act", Fortnight::day(1), "day", {"pilot"}, {{"_deleted", true}});
    gaps.f.shift("", Fortnight::day(3), "day", {"pilot"});
    EXPECT_TRUE(gaps.breaks().isEmpty()) << gaps.breaks().join(u'\n').toStdString();
}

TEST(RosterRulesBreaks, WhoTheRulesApplyTo)
{
    Fortnight fn;
    // The first rule has no roles and goes by crew category; the second goes by its roles. "chief"
    // is no known role and does not stop "pilot" from matching.
    fn.rules(JsonArray{rule("maxInARow", 1), rule("maxInARow", 1, {{"id", "captains"}, {"roles", JsonArray{"pilot", "chief"}}})});
    fn.f.person("pilot", "Anna", "Alti", {"pilot"});
    fn.f.person("office", "Bea", "Bassi", {"secretary"});
    fn.f.person("coc", "Carlo", "Conti", {"coc", "pilot"});
    fn.f.person("nurse", "Dora", "Dotti", {"nurse"});
    fn.f.person("inactive", "Elio", "Erba", {"pilot"}, {{"active", false}});
    // Two duty days with a limit of 1 give each person one possible break per rule, so the names
    // left out of the result are those a rule does not cover.
    for (const char* id : {"pilot", "office", "coc", "nurse", "inactive"}) fn.paint(id, "DD");
    QStringList who;
    for (const RuleBreak& b : ruleBreaks(fn.f.store, "2024-05-01", "2024-05-14")) who.append(b.personId + u' ' + b.rule.id);
    // coc appears under the second rule alone: having the pilot role satisfies its role list,
    // although no crew category puts coc under the first.
    EXPECT_EQ(who, (QStringList{"pilot r", "pilot captains", "coc captains", "nurse r"}))
        << "by person (last name), then rule; office-only and operation-centre people have no crew category";
}

TEST(RosterRulesBreaks, HangarDayThroughAGroup)
{
    Fortnight fn;
    fn.rules(JsonArray{rule("maxInARow", 2)});
    fn.f.person("pilot", "Anna", "Alti", {"pilot"});
    fn.paint("pilot", "D.D");
    // The event names no person, just the group of the flight crew. The pilot is reached through
    // it, and the 2nd closes the gap between the two shifts.
    fn.f.put("rosterEvent", RosterEvent::id("aircraft:ac1", "2024-05-02"),
             {{"kind", "aircraft:ac1"}, {"date", "2024-05-02"}, {"groups", JsonArray{"cat:flightCrew"}}});
    EXPECT_EQ(fn.breaks(), (QStringList{"05-03 Duty day 3 in a row (most 2)"}));
    fn.rules(JsonArray{rule("maxInARow", 2, {{"hangarIsDuty", false}})});
    EXPECT_TRUE(fn.breaks().isEmpty());
}

TEST(RosterRulesStored, DefaultsJsonAndDescriptions)
{
    RosterFixture f;
    QList<RosterRule> rules = RosterRuleLookups::rosterRules(f.store);
    ASSERT_EQ(rules.size(), 2) << "no settings record: the defaults";
    EXPECT_EQ(rules[0].description(), "No more than 7 duty days in a row (the crews)");
    EXPECT_EQ(rules[1].description(), "1 day of rest for every duty day (Captain, Co-pilot, Pilot)");
    // Flags that have their default value are not written, so a default rule is stored with just
    // these four keys.
    EXPECT_EQ(boost::json::serialize(rules[1].toJson()),
              R"({"id":"rest1","kind":"restPerDuty","number":1,"roles":["pilot","copilot","pilot_other"]})");

    f.put("settings", "settings", {{"rosterRules", nullptr}});
    EXPECT_EQ(RosterRuleLookups::rosterRules(f.store).size(), 2) << "null is absent";
    // A value of the wrong type is not treated like a missing one: null brings the defaults back,
    // while text leaves no rules.
    f.store.patch("settings", "settings", {{"rosterRules", "max7"}});
    EXPECT_TRUE(RosterRuleLookups::rosterRules(f.store).isEmpty()) << "no list gives none";

    // All four flags differ from their defaults here, so that each of them has to show up when the
    // rule is written again. "boss" and 4 are there to be dropped from the roles.
    const Json stored = JsonObject{{"id", "x"},           {"kind", "restPerDuty"}, {"number", 1.5},
                                   {"roles", JsonArray{"nurse", "boss", 4, "doctor"}},
                                   {"active", false},     {"standbyIsDuty", true},  {"hangarIsDuty", false},
                                   {"restOnlyOff", true}};
    const RosterRule r = *RosterRule::fromJson(stored);
    EXPECT_EQ(r.roles, (QList<UserRole>{UserRole::nurse, UserRole::doctor}));
    // Same serializer on both sides: keys and their order must match.
    EXPECT_EQ(boost::json::serialize(r.toJson()),
              boost::json::serialize(boost::json::parse(
                  R"({"id":"x","kind":"restPerDuty","number":1.5,"roles":["nurse","doctor"],"active":false,)"
                  R"("standbyIsDuty":true,"hangarIsDuty":false,"restOnlyOff":true})")));
    // copyWith tells an empty role list from one that is not given: the empty list replaces the
    // roles, and the text then falls back to the crews.
    EXPECT_EQ(r.copyWith({.roles = QList<UserRole>{}}).description(), "1.5 days of rest for every duty day (the crews)");
    EXPECT_EQ(r.copyWith({.number = Number(2.0)}).description(), "2 days of rest for every duty day (Nurse, Medic (doctor))");
    // Exactly 1 takes the singular "day", and whole numbers print without decimals.
    EXPECT_EQ(r.copyWith({.number = Number(1.0)}).description(), "1 day of rest for every duty day (Nurse, Medic (doctor))");
    // Fields not named in the call keep their values, as the id shows.
    const RosterRule on = r.copyWith({.active = true, .hangarIsDuty = true});
    EXPECT_TRUE(on.active);
    EXPECT_TRUE(on.hangarIsDuty);
    EXPECT_EQ(on.id, "x");

    const RosterRule fresh = RosterRule::newRule(RosterRuleKind::maxInARow);
    EXPECT_EQ(fresh.id.size(), 36);
    // A new rule starts from the same number as the default of its kind, 7 in a row here and 1 day
    // of rest below.
    EXPECT_EQ(fresh.number, Number(7));
    EXPECT_TRUE(fresh.active && fresh.hangarIsDuty && !fresh.standbyIsDuty && !fresh.restOnlyOff);
    EXPECT_EQ(RosterRule::newRule(RosterRuleKind::restPerDuty).number, Number(1));
    EXPECT_EQ(label(RosterRuleKind::restPerDuty), "Days of rest per duty day");
}
