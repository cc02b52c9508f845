// Maintenance: the daily release is signed as a whole by certifying staff whose authorisation
// someone else granted, and a signed release changes only by a new signature; defects, the
// MEL, maintenance data, equipment, checklists and fuel keep their writers.

#include "rule_store.h"

#include "model/checklists.h"

namespace DevServer::Testing {
namespace WriteRulesMaintenanceTest {

// Stores technicians with differing authorisations, other staff and one signed release, which the
// three tests below each build afresh. The static signing() supplies the whole set of fields a
// signature writes, both for the stored release and for the attempts on it, so a case can spoil
// one value and leave the rest right. The first test covers releases, the second checklist runs
// tied to a duty or a helicopter, and the third the remaining maintenance and fuel records.
class MaintenanceRulesStore : public RuleStore {
public:
    MaintenanceRulesStore()
    {
        // Valid through 2024, which covers each date signed in these tests, so no case here
        // depends on an expired authorisation.
        const JsonObject ca{{"taken", "2024-01-01"}, {"expires", "2024-12-31"}, {"code", "CA-7"}};
        person("teo", {"technician"}, {{"skill.ca", Json(ca)}});
        // A code of his own, CA-9, lets the tests tell a signer using his own code from one using
        // CA-7, which belongs to teo.
        person("ugo", {"technician"}, {{"skill.ca", Json(JsonObject{{"taken", "2024-01-01"}, {"expires", "2024-12-31"}, {"code", "CA-9"}})}});
        // Tess entered her authorisation herself, before only the office could.
        person("tess", {"technician"});
        // The same authorisation as teo's, but stored as written by u-tess herself. When she signs
        // with her own name and the matching code CA-7, who wrote the authorisation is what is
        // left to refuse her.
        put("user", "u-tess", {{"skill.ca", Json(ca)}}, "u-tess");
        person("tina", {"tcm"});
        person("pia", {"pilot"});
        person("olga", {"secretary"});
        // Runs in the constructor body, after the member initialisers, so signedRelease already
        // has its value although it is declared further down.
        put("mxRelease", signedRelease, signing("2024-05-01", "u-teo", "CA-7"), "u-teo");
    }

    // The fields signing writes.
    static FieldChanges signing(const char* date, const char* signer, const char* code)
    {
        // The helicopter is fixed to h-1, so a release signed with these fields needs an id of the
        // form mxRelease:h-1: followed by the same date. The one defect is unsolved, which shows
        // that an open defect does not stop a signature.
        return {{"_deleted", false}, {"helicopterId", "h-1"}, {"date", date}, {"time", "07:05"}, {"signedBy", signer},
                {"signedByName", "T. Signer"}, {"caCode", code}, {"defects", JsonArray{JsonObject{{"id", "defect:1"}, {"text", "ATA 21: fan"}, {"solved", false}}}}};
    }

    // Kept as a member so that the tests aim at exactly the id the constructor stored; its last
    // part must stay equal to the date passed to signing() there.
    const QString signedRelease = QStringLiteral("mxRelease:h-1:2024-05-01");
};

// Two situations are covered: signing a day that has no release yet, where the whole set of fields
// is checked, and touching one already signed, where a single-field change is refused unless it is
// a technician's withdrawal.
TEST(DevServerMaintenanceWriteRules, AReleaseIsSignedAsAWholeByCertifyingStaffAndThenOnlySignedAgain)
{
    MaintenanceRulesStore store;
    // The day after the stored release, so these cases create a release instead of changing one.
    // Signing with the date 2024-05-03 under this id must fail, because the id says 2024-05-02.
    const QString fresh = QStringLiteral("mxRelease:h-1:2024-05-02");
    // Everything signing() writes except "defects", with the right signer and code, so the missing
    // list is the one reason left for refusal.
    const FieldChanges partial{{"_deleted", false}, {"helicopterId", "h-1"}, {"date", "2024-05-02"}, {"time", "07:05"},
                               {"signedBy", "u-teo"}, {"signedByName", "T. Teo"}, {"caCode", "CA-7"}};
    // Starts from a complete signature and empties the list. Together with the partial set it
    // shows that "defects" must be present but may be empty: a helicopter without defects can be
    // released.
    FieldChanges noDefects = MaintenanceRulesStore::signing("2024-05-02", "u-teo", "CA-7");
    noDefects.set("defects", Json(JsonArray{}));
    // Ugo signs teo's release anew with his own name and CA-9 and is accepted, so a new signature
    // need not come from the first signer. Teo, though he signed it, may not change the helicopter
    // on its own.
    expectWriteCases(store, {
        {"a technician signs", "teo", "mxRelease", fresh, MaintenanceRulesStore::signing("2024-05-02", "u-teo", "CA-7"), ""},
        {"with an authorisation entered by herself", "tess", "mxRelease", fresh, MaintenanceRulesStore::signing("2024-05-02", "u-tess", "CA-7"),
         "Your certifying staff authorisation was not granted by the office: the release cannot be signed."},
        {"technical crew signs", "tina", "mxRelease", fresh, MaintenanceRulesStore::signing("2024-05-02", "u-tina", ""),
         "only technicians may sign or withdraw a release"},
        {"in another's name", "ugo", "mxRelease", fresh, MaintenanceRulesStore::signing("2024-05-02", "u-teo", "CA-7"),
         "\"signedBy\" must name the signed-in user"},
        {"with another's code", "ugo", "mxRelease", fresh, MaintenanceRulesStore::signing("2024-05-02", "u-ugo", "CA-7"),
         "\"caCode\" must be the signer's certifying staff code"},
        {"for another day than its id", "teo", "mxRelease", fresh, MaintenanceRulesStore::signing("2024-05-03", "u-teo", "CA-7"),
         "a release's \"helicopterId\" and \"date\" must match its id"},
        {"without its defects", "teo", "mxRelease", fresh, partial, "a release is signed as a whole: \"defects\" is missing"},
        {"with an empty list of defects", "teo", "mxRelease", fresh, noDefects, ""},
        {"a pilot strikes a defect off a signed release", "pia", "mxRelease", store.signedRelease, {{"defects", JsonArray{}}},
         "only technicians may sign or withdraw a release"},
        {"its signer moves it to another helicopter", "teo", "mxRelease", store.signedRelease, {{"helicopterId", "h-2"}},
         "a release changes only by a new signature or its withdrawal"},
        {"another technician signs it anew", "ugo", "mxRelease", store.signedRelease, MaintenanceRulesStore::signing("2024-05-01", "u-ugo", "CA-9"), ""},
        {"a technician withdraws it", "ugo", "mxRelease", store.signedRelease, {{"_deleted", true}}, ""},
        {"the office withdraws it", "olga", "mxRelease", store.signedRelease, {{"_deleted", true}}, "only technicians may sign or withdraw a release"},
    });
}

// A duty's checklist run is its crew's and of whoever may change the duty; a helicopter's run
// is everybody's who opens its checklists.
TEST(DevServerMaintenanceWriteRules, ADutysChecklistRunIsWrittenByItsCrewAndThoseWhoMayChangeIt)
{
    MaintenanceRulesStore store;
    store.put("base", "b-1", {{"name", "North"}});
    store.put("base", "b-2", {{"name", "Lake"}});
    // The southern region holds b-2 alone, while the duty below is at b-1. Rita's centre is thus
    // outside the duty's region and her write must be refused.
    store.put("region", "region:south", {{"name", "South"}, {"baseIds", JsonArray{"b-2"}}});
    store.person("oscar", {"other"});
    store.person("rita", {"coc"}, {{"cocRegion", "region:south"}});
    // A pilot like pia but in no crew: she is refused on the stored duty and accepted on one that
    // is not stored yet.
    store.person("lena", {"pilot"});
    // Her station is b-1, the base of the duty, which lets her tick without being in its crew.
    store.person("desk", {"station"}, {{"stationBaseId", "b-1"}});
    // The id repeats the activity, date and shift stored in the fields below; change them
    // together.
    const QString duty = QStringLiteral("duty:a-1:2024-05-01:day");
    store.put("duty", duty, {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-05-01"}, {"shift", "day"},
                             {"crew.commander", JsonObject{{"userId", "u-pia"}}}, {"crew.tcm", JsonObject{{"userId", "u-tina"}}}});
    // The run's id is derived from the duty's id, which is how a write to the run can be traced to
    // the crew that owns it. The run is not put in the store, so the first accepted case would
    // start it.
    const QString run = ChecklistRun::idFor(duty);
    const FieldChanges firstFlight{{"opt.firstFlight", false}};
    // Each caller passes its own user id, because a tick naming somebody else is refused for that
    // reason, as the next test checks. Lena's tick therefore fails over the crew and not over the
    // name.
    const auto tick = [](const char* by) {
        return FieldChanges{{"t.aw169.pre.1", JsonObject{{"by", by}, {"at", "2024-05-01T07:00:00.000Z"}}}};
    };
    // One text for three refusals on the stored duty: the role "other", the wrong region and the
    // pilot outside the crew.
    const std::string notTheCrew =
        "only the crew of the duty, those who manage bases or people and the operation centre of its region may change it";
    // For 2024-05-02 there is no stored duty and so no crew to compare with. The role decides
    // instead: lena may start the run, oscar may not, and the message he gets is the one for
    // duties and flights.
    expectWriteCases(store, {
        {"its commander turns the first flight off", "pia", "checklistRun", run, firstFlight, ""},
        {"its technical crew ticks a line", "tina", "checklistRun", run, tick("u-tina"), ""},
        {"its base's station ticks a line", "desk", "checklistRun", run, tick("u-desk"), ""},
        {"a person of role other turns it off", "oscar", "checklistRun", run, firstFlight, notTheCrew},
        {"the centre of another region turns it off", "rita", "checklistRun", run, firstFlight, notTheCrew},
        {"a pilot not on the duty ticks a line", "lena", "checklistRun", run, tick("u-lena"), notTheCrew},
        {"a pilot starts the run of a duty not stored yet", "lena", "checklistRun", ChecklistRun::idFor("duty:a-1:2024-05-02:day"),
         firstFlight, ""},
        {"a person of role other starts the run of a duty not stored yet", "oscar", "checklistRun",
         ChecklistRun::idFor("duty:a-1:2024-05-02:day"), firstFlight, "only the crews and those who edit the roster may change duties and flights"},
        {"a pilot ticks a helicopter's run", "lena", "checklistRun", ChecklistRun::idFor("h-1"), tick("u-lena"), ""},
    });
}

// Several rows come in pairs that change one thing: tina may report defect:2 but not link it to
// the MEL, and a tank reading that fred may not remove can be removed by bea.
TEST(DevServerMaintenanceWriteRules, DefectsDataEquipmentChecklistsAndFuelKeepTheirWriters)
{
    MaintenanceRulesStore store;
    store.person("fred", {"fuel_technician"});
    store.person("bea", {"pilot"}, {{"accessAdd", JsonArray{"fn.manageBases"}}});
    // The tick in another's name is aimed at the helicopter's run, which a pilot may tick in her
    // own name, so the name in "by" is what fails. Fred's uplift names himself in "recordedBy", in
    // keeping with the rule the power check row tests.
    expectWriteCases(store, {
        {"a pilot reports a defect", "pia", "defect", "defect:2", {{"description", "oil"}}, "only technicians, technical crew and administrators may report defects"},
        {"technical crew reports one", "tina", "defect", "defect:2", {{"description", "oil"}}, ""},
        {"technical crew defers it under the MEL", "tina", "defect", "defect:2", {{"melItemId", "melItem:1"}},
         "only technicians and administrators may compare defects with the MEL"},
        {"technical crew edits the MEL", "tina", "melItem", "melItem:1", {{"title", "x"}}, "only technicians and administrators may change the MEL"},
        {"a pilot confirms a daily check", "pia", "dailyCheck", "dailyCheck:h-1:2024-05-01", {{"done", true}}, "only technicians may confirm daily checks"},
        {"a technician confirms it for another", "teo", "dailyCheck", "dailyCheck:h-1:2024-05-01", {{"doneBy", "u-ugo"}},
         "\"doneBy\" must name the signed-in user"},
        {"a pilot changes an expiry", "pia", "mxItem", "mxItem:1", {{"due", "2024-06-01"}}, "only technicians and the office may change maintenance data"},
        {"a technician changes a maintenance place", "teo", "mxSite", "mxSite:1", {{"name", "Hangar"}}, "only the office may change maintenance places"},
        {"a pilot edits equipment", "pia", "gear", "gear:1", {{"name", "Hoist"}}, "you may not edit equipment"},
        {"a technician edits a checklist", "teo", "checklist", "checklist:1", {{"title", "x"}}, "only the office may change checklists"},
        {"the office edits it", "olga", "checklist", "checklist:1", {{"title", "x"}}, ""},
        {"a tick in another's name", "pia", "checklistRun", "checklistRun:h-1",
         {{"t.1", JsonObject{{"by", "u-teo"}, {"at", "2024-05-01T07:00:00.000Z"}}}}, "a tick must name the signed-in user"},
        {"a power check for another", "pia", "powerCheck", "powerCheck:1", {{"recordedBy", "u-teo"}}, "\"recordedBy\" must name the signed-in user"},
        {"a pilot records an uplift", "pia", "fuel", "fuel:1", {{"kg", 300}}, "only technicians and fuel technicians record fuel uplifts"},
        {"a fuel technician records one", "fred", "fuel", "fuel:1", {{"kg", 300}, {"recordedBy", "u-fred"}}, ""},
        {"a fuel technician changes a tank", "fred", "fuelTank", "fuelTank:1", {{"name", "North"}}, "only those who manage the bases may change fuel tanks"},
        {"a fuel technician removes a reading", "fred", "tankLog", "tankLog:1", {{"_deleted", true}}, "only those who manage the bases may remove tank readings"},
        {"a base manager removes it", "bea", "tankLog", "tankLog:1", {{"_deleted", true}}, ""},
    });
}

} // namespace WriteRulesMaintenanceTest
} // namespace DevServer::Testing
