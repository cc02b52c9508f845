// Forms: signatures by their signers, the alpine report by the alpine rescuer, documents by
// hand from the office, the operation-centre report sent by the server; templates by
// administrators; documents and weather by the server alone.

#include "rule_store.h"

namespace DevServer::Testing {
namespace WriteRulesFormsTest {

// Runs a table of form writes against one stored duty and three people. The forms themselves are
// not stored beforehand, so each form case carries "dutyId" in its own change to tie the form to
// that duty. Refusals depend on the field written, the form's id or the person named inside the
// value, and the last rows turn to templates, documents and weather.
TEST(DevServerFormWriteRules, FormsKeepTheirSignersWritersAndTheServersOwnFields)
{
    RuleStore store;
    store.person("pia", {"pilot"});
    store.person("otto", {"pilot"});
    store.person("olga", {"secretary"});
    // Pia commands this duty and otto is its copilot, with no alpine rescuer in the crew. Being
    // commander is therefore not enough for pia to write the alpine report.
    store.put("duty", "d-1", {{"activityId", "a-1"}, {"baseId", "b-1"}, {"date", "2024-05-01"},
                              {"crew.commander", JsonObject{{"userId", "u-pia"}}}, {"crew.copilot", JsonObject{{"userId", "u-otto"}}}});
    // One mark serves two rows: sent by pia it is refused, sent by otto it is accepted. Since the
    // value is identical, the difference lies in whether its "userId" is the person signed in.
    const JsonObject ottosMark{{"userId", "u-otto"}, {"at", "2024-05-01T08:00:00.000Z"}};
    // The server's own records refuse the office as well, as the document row for olga shows.
    expectWriteCases(store, {
        {"another person's signature", "pia", "form", "form:1", {{"dutyId", "d-1"}, {"sig.copilot", ottosMark}},
         "you may not sign or unsign \"sig.copilot\" for another person"},
        {"his own signature", "otto", "form", "form:1", {{"dutyId", "d-1"}, {"sig.copilot", ottosMark}}, ""},
        {"the alpine report by the commander", "pia", "form", "form:alpine_report:d-1", {{"dutyId", "d-1"}, {"f.report", "Two hoists"}},
         "only the alpine rescuer of the duty may write the alpine rescue report"},
        {"a document by hand from a pilot", "pia", "form", "form:2", {{"dutyId", "d-1"}, {"draft", true}}, "only the office may make a document by hand"},
        {"the report marked sent by a device", "pia", "form", "form:3", {{"dutyId", "d-1"}, {"oc.sentAt", "2024-05-01T09:00:00.000Z"}},
         "only the server sends the operation-centre report and writes \"oc.sentAt\""},
        {"the report confirmed for another", "pia", "form", "form:3", {{"dutyId", "d-1"}, {"oc.confirmedBy", "u-otto"}},
         "\"oc.confirmedBy\" must name the signed-in user"},
        {"a template by the office", "olga", "formTemplate", "formTemplate:ofp", {{"labels", JsonObject{}}},
         "only administrators may change the forms' templates"},
        {"a document record", "olga", "document", "document:1", {{"path", "x.pdf"}}, "only the server writes document records"},
        {"a weather record", "pia", "meteo", "meteo:1", {{"metar", "x"}}, "only the server writes weather records"},
    });
}

} // namespace WriteRulesFormsTest
} // namespace DevServer::Testing
