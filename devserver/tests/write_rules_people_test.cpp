// People: one's own record and its roster wishes, the rest from the office; rights only from
// people managers and only rights that exist; skills from the office, the right to sign
// releases included; groups and settings by who keeps them; private details to their person.

#include "rule_store.h"

namespace DevServer::Testing {
namespace WriteRulesPeopleTest {

// A person made as "pia" is the actor "pia" in a case and owns the record "u-pia", so one name can
// stand on both sides of a row.
class PeopleRulesStore : public RuleStore {
public:
    PeopleRulesStore()
    {
        person("pia", {"pilot"});
        // The rights cases need the unknown key "fn.retired" on record before they write. The tax
        // code, city and pay rates must be filled in too: the read test expects them withheld, and
        // a field that was never there would prove nothing.
        person("dora", {"pilot"}, {{"accessAdd", JsonArray{"fn.retired"}}, {"taxCode", "DRODRA80A41F205X"}, {"address.city", "Lodi"},
                                   {"phone", "+39 000"}, {"payRates", JsonObject{{"day", 300}}}});
        person("olga", {"secretary"});
        person("cora", {"creator"});
        // Reviews pay through "fn.manageBases" yet is no people manager; "pm" below is the
        // reverse, an office role with that right taken away.
        person("bea", {"pilot"}, {{"accessAdd", JsonArray{"fn.manageBases"}}});
        person("pm", {"secretary"}, {{"accessRemove", JsonArray{"fn.manageBases"}}});
        person("desk", {"pilot"}, {{"travelDesk", true}});
    }
};

// A row gives its description, the actor, the record type, the record id, the fields written and
// the refusal text expected.
TEST(DevServerPeopleWriteRules, APersonsRecordRightsAndSkillsComeFromTheOffice)
{
    PeopleRulesStore store;
    // One value serves both grants of "skill.ca" to pia, so the two rows differ in the actor
    // alone.
    const JsonObject held{{"taken", "2024-01-01"}, {"expires", "2025-01-01"}, {"code", "CA-3"}};
    // Rights are judged by what the write adds: with "fn.retired" already stored, a list of it and
    // "fn.everything" is refused for "fn.everything" only, and the old key may stay beside
    // "fn.seeAllLogbooks". A right that exists can still be out of the office's reach, as
    // "fn.removePeople" is.
    expectWriteCases(store, {
        {"her own phone", "pia", "user", "u-pia", {{"phone", "+39 111"}}, ""},
        {"another's phone", "pia", "user", "u-dora", {{"phone", "+39 111"}}, "you may not change another person's record"},
        {"a right for herself", "pia", "user", "u-pia", {{"accessAdd", JsonArray{"fn.managePeople"}}}, "only people managers may change rights"},
        {"a right that does not exist", "olga", "user", "u-dora", {{"accessAdd", JsonArray{"fn.retired", "fn.everything"}}},
         "no right is called \"fn.everything\""},
        {"an old unknown key cleared", "olga", "user", "u-dora", {{"accessAdd", JsonArray{}}}, ""},
        {"a right the office holds", "olga", "user", "u-dora", {{"accessAdd", JsonArray{"fn.retired", "fn.seeAllLogbooks"}}}, ""},
        {"the right to remove people", "olga", "user", "u-dora", {{"accessAdd", JsonArray{"fn.removePeople"}}},
         "you may not give or take the right \"Remove people\""},
        {"the right to sign releases, granted to herself", "pia", "user", "u-pia", {{"skill.ca", Json(held)}},
         "only the office may change skills and their access details"},
        {"its access details, to herself", "pia", "user", "u-pia", {{"skillAccess.ca", Json(JsonObject{{"login", "pia"}})}},
         "only the office may change skills and their access details"},
        {"the right to sign releases, from the office", "olga", "user", "u-pia", {{"skill.ca", Json(held)}}, ""},
        {"her own course done", "pia", "user", "u-pia", {{"courseDone.crm", "2024-05-01"}}, ""},
        {"her own place in the chart", "pia", "user", "u-pia", {{"chartNode", "ops"}}, "only people managers may move people in the chart"},
        {"herself on the travel desk", "pia", "user", "u-pia", {{"travelDesk", true}}, "only people managers may change the travel desk"},
        {"her own pay rates", "pia", "user", "u-pia", {{"payRates", JsonObject{{"day", 900}}}}, "only reviewers may change a person's pay rates"},
        {"a new person by a pilot", "pia", "user", "u-new", {{"firstName", "New"}}, "you may not change another person's record"},
        {"a new person by the office", "olga", "user", "u-new", {{"firstName", "New"}}, ""},
        {"a group of people by a pilot", "pia", "peopleGroup", "peopleGroup:1", {{"name", "Friends"}}, "only people managers may change groups of people"},
        {"a group of people by the office", "olga", "peopleGroup", "peopleGroup:1", {{"name", "Board"}, {"p.u-pia", true}}, ""},
    });
}

// The settings share one record, so the rule goes key by key, and one key outside the actor's
// share refuses the whole write: the desk may send "travelAllowances" alone, but not together with
// "dayStartHour".
TEST(DevServerPeopleWriteRules, EachSettingIsWrittenByWhoKeepsIt)
{
    PeopleRulesStore store;
    expectWriteCases(store, {
        {"a pilot's day start", "pia", "settings", "settings", {{"dayStartHour", 6}}, "only the office may change \"dayStartHour\""},
        {"the office's day start", "olga", "settings", "settings", {{"dayStartHour", 6}}, ""},
        {"a base manager's LID presets", "bea", "settings", "settings", {{"lidPresets", JsonArray{}}}, ""},
        {"the travel desk's allowances", "desk", "settings", "settings", {{"travelAllowances", JsonObject{}}}, ""},
        {"the travel desk's day start", "desk", "settings", "settings", {{"travelAllowances", JsonObject{}}, {"dayStartHour", 6}},
         "only the office may change \"dayStartHour\""},
        {"the office's server keys", "olga", "settings", "settings", {{"gsMapKey", "k"}}, "only a creator may change \"gsMapKey\""},
        {"a creator's server keys", "cora", "settings", "settings", {{"gsMapKey", "k"}}, ""},
        {"a base manager's line timetable", "bea", "settings", "settings", {{"lineTimetable", JsonArray{}}},
         "only those who plan the line may change \"lineTimetable\""},
        {"the backup status", "cora", "backup", "backup", {{"lastAt", "2024-05-01T00:00:00.000Z"}}, "only the server writes the backup status"},
    });
}

// A row gives the reader, the record id, whether the record is served and the fields that must be
// missing from it. Another pilot still gets the record, only without the private fields.
TEST(DevServerPeopleReadRules, PrivateDetailsAndPayRatesReachTheirPersonOnly)
{
    const PeopleRulesStore store;
    // The lists for bea and pm add up to the pilot's: private details and pay rates are withheld
    // by two separate conditions, and each of these two readers meets just one.
    expectReadCases(store, {
        {"another pilot", "pia", "u-dora", true, {"taxCode", "address.city", "payRates"}},
        {"the person", "dora", "u-dora", true},
        {"the office", "olga", "u-dora", true},
        {"a pay reviewer who is no people manager", "bea", "u-dora", true, {"taxCode", "address.city"}},
        {"a people manager who reviews no pay", "pm", "u-dora", true, {"payRates"}},
    });
}

} // namespace WriteRulesPeopleTest
} // namespace DevServer::Testing
