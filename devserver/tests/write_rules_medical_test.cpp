// Patient data: a medical sheet by the medical crew of its duty and the office, signed in the
// signer's own name; a patient summary by the duty's crew and the office; a sheet reaches only
// those who may open it.

#include "rule_store.h"

namespace DevServer::Testing {
namespace WriteRulesMedicalTest {

class MedicalRulesStore : public RuleStore {
public:
    MedicalRulesStore()
    {
        person("doc", {"doctor"});
        person("nurse", {"nurse"});
        person("pia", {"pilot"});
        person("otto", {"pilot"});
        person("olga", {"secretary"});
        put("duty", "d-1", {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"crew.commander", JsonObject{{"userId", "u-pia"}}},
                            {"crew.doctor", JsonObject{{"userId", "u-doc"}}}});
        put("medicalSheet", "medicalSheet:1", {{"dutyId", "d-1"}, {"createdAt", "2024-05-01T07:00:00.000Z"}, {"f.name", "Rossi"}});
        put("medicalSheet", "medicalSheet:old", {{"dutyId", "d-1"}, {"createdAt", "2024-04-01T07:00:00.000Z"}, {"f.name", "Bassi"}});
    }
};

TEST(DevServerMedicalWriteRules, PatientDataAreWrittenByTheMedicalCrewAndTheOffice)
{
    MedicalRulesStore store;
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
    });
}

TEST(DevServerMedicalReadRules, ASheetReachesOnlyThoseWhoMayOpenIt)
{
    const MedicalRulesStore store;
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
