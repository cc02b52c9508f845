// Patient data: a medical sheet by the medical crew of its duty and the office, signed in the
// signer's own name; a patient summary by the duty's crew and the office; a sheet reaches only
// those who may open it.

#include "rule_store.h"

namespace DevServer::Testing {
namespace WriteRulesMedicalTest {

// Stores a medical and a flying crew, two bases in two regions, a live and a removed duty, and two
// medical sheets of different age. The tests build on it separately: the first writes sheets and
// patient summaries, the second reads summaries and the third reads sheets. Access is worked out
// from the duty a record names, through its crew, base and date, so those fields must agree with
// the people stored. Sheets are held more closely than summaries.
class MedicalRulesStore : public RuleStore {
public:
    MedicalRulesStore()
    {
        person("doc", {"doctor"});
        person("nurse", {"nurse"});
        person("pia", {"pilot"});
        person("otto", {"pilot"});
        person("olga", {"secretary"});
        put("base", "b-1", {{"name", "North"}});
        put("base", "b-2", {{"name", "Lake"}});
        // b-1 belongs to the north and b-2 to the south, so a duty at b-1 gives exactly one of the
        // two operation centres a claim to its patients.
        put("region", "region:north", {{"name", "North"}, {"baseIds", JsonArray{"b-1"}}});
        put("region", "region:south", {{"name", "South"}, {"baseIds", JsonArray{"b-2"}}});
        put("duty", "d-1", {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-05-01"}, {"crew.commander", JsonObject{{"userId", "u-pia"}}},
                            {"crew.doctor", JsonObject{{"userId", "u-doc"}}}});
        // Pia commands this duty too, but it is marked removed. Her place in its crew no longer
        // lets her write its patient, while the office still may.
        put("duty", "d-gone", {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-05-01"}, {"_deleted", true},
                               {"crew.commander", JsonObject{{"userId", "u-pia"}}}});
        put("medicalSheet", "medicalSheet:1", {{"dutyId", "d-1"}, {"createdAt", "2024-05-01T07:00:00.000Z"}, {"f.name", "Rossi"}});
        // Same duty and same doctor as the sheet above, with "createdAt" a month earlier. The
        // doctor may read the newer sheet and not this one, so the age is taken from the sheet and
        // not from the duty's date.
        put("medicalSheet", "medicalSheet:old", {{"dutyId", "d-1"}, {"createdAt", "2024-04-01T07:00:00.000Z"}, {"f.name", "Bassi"}});
    }
};

TEST(DevServerMedicalWriteRules, PatientDataAreWrittenByTheMedicalCrewAndTheOffice)
{
    MedicalRulesStore store;
    // A signature needs its signer: "signedAt" sent alone is refused even from the duty's doctor,
    // who may otherwise write the sheet. The commander may write a summary, for which being in the
    // crew is enough.
    expectWriteCases(store, {
        {"the duty's doctor", "doc", "medicalSheet", "medicalSheet:1", {{"f.gcs", 15}}, ""},
        {"a nurse of no duty", "nurse", "medicalSheet", "medicalSheet:1", {{"f.gcs", 15}},
         "only the medical crew of the duty and the office may write this medical sheet"},
        {"the doctor signs for another", "doc", "medicalSheet", "medicalSheet:1", {{"signedBy", "u-olga"}}, "\"signedBy\" must name the signed-in user"},
        {"a signing time without a signer", "doc", "medicalSheet", "medicalSheet:1", {{"signedAt", "2024-05-01T08:00:00.000Z"}},
         "a medical sheet is signed by naming its signer"},
        {"the duty's commander writes the patient", "pia", "medicalSummary", "medicalSummary:1", {{"dutyId", "d-1"}, {"sex", "f"}}, ""},
        {"a pilot of no duty writes the patient", "otto", "medicalSummary", "medicalSummary:1", {{"dutyId", "d-1"}, {"sex", "f"}},
         "only the crew of the duty and the office may write this patient"},
        {"the crew of a removed duty writes its patient", "pia", "medicalSummary", "medicalSummary:2", {{"dutyId", "d-gone"}, {"sex", "f"}},
         "only the crew of the duty and the office may write this patient"},
        {"the office writes a removed duty's patient", "olga", "medicalSummary", "medicalSummary:2", {{"dutyId", "d-gone"}, {"sex", "f"}}, ""},
    });
    // Another duty's crew cannot take a patient over by moving it to their own duty.
    store.person("ugo", {"pilot"});
    // Ugo commands d-2 and has no part in d-1, though both share activity, base and date.
    store.put("duty", "d-2", {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-05-01"}, {"crew.commander", JsonObject{{"userId", "u-ugo"}}}});
    // Stored under d-1 before ugo tries to change its "dutyId" to d-2. Judged by the new value
    // alone he would pass as commander of d-2; the refusal shows that the duty already stored
    // counts. A new summary under d-2 has no earlier duty and is accepted.
    store.put("medicalSummary", "medsum:d-1:1", {{"missionId", "d-1"}, {"dutyId", "d-1"}, {"patientNo", 1}, {"sex", "F"}});
    expectWriteCases(store, {
        {"the crew of another duty moves the patient to theirs", "ugo", "medicalSummary", "medsum:d-1:1", {{"dutyId", "d-2"}},
         "only the crew of the duty and the office may write this patient"},
        {"the crew of another duty writes a patient of theirs", "ugo", "medicalSummary", "medsum:d-2:1", {{"dutyId", "d-2"}, {"sex", "M"}}, ""},
    });
}

// A patient summary reaches whoever may change its duty, the crews and staff of the duty's
// base on its day, its operation centre and the office; nobody else.
TEST(DevServerMedicalReadRules, APatientSummaryReachesTheCrewsAndStaffOfItsBaseItsCentreAndTheOffice)
{
    // The fixture stores no summaries, so this test adds its own together with the rosters and
    // people that decide who receives them.
    MedicalRulesStore store;
    // b-1 is his home base, but he is on no roster and in no crew, and he is refused. Rosa is the
    // reverse: at home at b-2, rostered at b-1, and let in.
    store.person("nils", {"pilot"}, {{"homeBaseId", "b-1"}});
    store.person("rosa", {"nurse"}, {{"homeBaseId", "b-2"}});
    store.person("vito", {"pilot"}, {{"homeBaseId", "b-1"}});
    // Rostered on the same day as rosa, so "active" being false is what keeps him out.
    store.person("ivo", {"nurse"}, {{"homeBaseId", "b-1"}, {"active", false}});
    // Rosa is on the base's roster the day after the duty, Vito a week later.
    store.put("roster", "roster:a-1:2024-05-02:day",
              {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-05-02"}, {"shift", "day"}, {"p.u-rosa", true}, {"p.u-ivo", true}});
    // Seven days after the duty of 2024-05-01, too far for the roster to count, whereas rosa's
    // entry one day after it does.
    store.put("roster", "roster:a-1:2024-05-08:day",
              {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-05-08"}, {"shift", "day"}, {"p.u-vito", true}});
    store.person("lena", {"pilot"}, {{"homeBaseId", "b-2"}});
    store.person("oscar", {"other"}, {{"homeBaseId", "b-1"}});
    // With no role at all, a home base gives nothing, just as it gives nothing to the role
    // "other".
    store.person("nobody", {}, {{"homeBaseId", "b-1"}});
    store.person("desk", {"station"}, {{"stationBaseId", "b-1"}});
    store.person("ocn", {"coc"}, {{"cocRegion", "region:north"}});
    store.person("ocs", {"coc"}, {{"cocRegion", "region:south"}});
    // Her home base is the other one and she is in no crew here; "fn.manageBases" alone opens the
    // summary to her.
    store.person("bea", {"pilot"}, {{"homeBaseId", "b-2"}, {"accessAdd", JsonArray{"fn.manageBases"}}});
    // Dan flies another of the base's duties that day, rostered nowhere.
    store.person("dan", {"pilot"}, {{"homeBaseId", "b-2"}});
    // Shares base b-1 and the date with d-1 but has another activity, so the match goes by base
    // and day. Dan is let in through this duty's crew, without a roster entry.
    store.put("duty", "d-3", {{"activityId", "a-3"}, {"baseId", "b-1"}, {"date", "2024-05-01"}, {"shift", "day"},
                              {"crew.commander", JsonObject{{"userId", "u-dan"}}}});
    store.put("medicalSummary", "medsum:d-1:1", {{"missionId", "d-1"}, {"dutyId", "d-1"}, {"patientNo", 1}, {"sex", "F"}, {"ageYears", 41}, {"weightKg", 78}});
    // The duty d-x is not stored, so there is no crew, base or date to compare with. Pia is
    // refused and the office still reads it.
    store.put("medicalSummary", "medsum:d-x:1", {{"missionId", "d-x"}, {"dutyId", "d-x"}, {"patientNo", 1}, {"sex", "M"}});
    // Has no "dutyId" at all, and the doctor of d-1 gets nothing from it.
    store.put("medicalSummary", "medsum:none:1", {{"missionId", "none"}, {"patientNo", 1}, {"sex", "M"}});
    // Most rows ask for the same summary, medsum:d-1:1, so its answer changes with the person
    // alone. When adding a row, keep the other ways in closed, or a right answer may come from the
    // wrong rule.
    expectReadCases(store, {
        {"the duty's commander", "pia", "medsum:d-1:1", true},
        {"the duty's doctor", "doc", "medsum:d-1:1", true},
        {"the office", "olga", "medsum:d-1:1", true},
        {"a nurse on its base's roster the day after", "rosa", "medsum:d-1:1", true},
        {"a switched-off nurse on that roster", "ivo", "medsum:d-1:1", false},
        {"a pilot whose home base it is, off that day", "nils", "medsum:d-1:1", false},
        {"a pilot on its base's roster only a week later", "vito", "medsum:d-1:1", false},
        {"the station login of its base", "desk", "medsum:d-1:1", true},
        {"the centre of its region", "ocn", "medsum:d-1:1", true},
        {"the centre of another region", "ocs", "medsum:d-1:1", false},
        {"a base manager of another base and no crew", "bea", "medsum:d-1:1", true},
        {"the crew of another of its base's duties that day", "dan", "medsum:d-1:1", true},
        {"a pilot of another base", "lena", "medsum:d-1:1", false},
        {"a pilot of no duty and no base", "otto", "medsum:d-1:1", false},
        {"a person of role other whose home base it is", "oscar", "medsum:d-1:1", false},
        {"a person without a role whose home base it is", "nobody", "medsum:d-1:1", false},
        {"the duty's crew, of a summary whose duty is not held", "pia", "medsum:d-x:1", false},
        {"the duty's crew, of a summary naming no duty", "doc", "medsum:none:1", false},
        {"the office, of a summary whose duty is not held", "olga", "medsum:d-x:1", true},
    });
}

// The commander, who may read a summary of the same duty, is refused its sheet: being in the crew
// is not enough here, the medical part of it is needed.
TEST(DevServerMedicalReadRules, ASheetReachesOnlyThoseWhoMayOpenIt)
{
    const MedicalRulesStore store;
    // The two sheets are asked for by the same doctor and the same office, so the last two rows
    // show that age shuts out the crew and not the office.
    expectReadCases(store, {
        {"the duty's doctor", "doc", "medicalSheet:1", true},
        {"the office", "olga", "medicalSheet:1", true},
        {"a nurse of no duty", "nurse", "medicalSheet:1", false},
        {"the duty's commander", "pia", "medicalSheet:1", false},
        {"the duty's doctor, a month on", "doc", "medicalSheet:old", false},
        {"the office, a month on", "olga", "medicalSheet:old", true},
    });
}

} // namespace WriteRulesMedicalTest
} // namespace DevServer::Testing
