/*
 * Fixes the order of the form catalog and follows one duty through it: which instances it yields,
 * whether each resolves, and whether the documents expected that day have a status. The id lists
 * are compared in order, so a new form type has to be entered at its place.
 */
#include "model/lookups.h"
#include "support/form_defs_fixture.h"

#include <gtest/gtest.h>

TEST(FormDefsCatalog, ElevenFormsInTheirFixedOrderAndTheInstancesOfADay)
{
    QStringList ids;
    for (const FormType* f : FormCatalog::all()) ids << f->id();
    EXPECT_EQ(ids, (QStringList{"start_end_duty", "passenger_briefing", "prepost_checklist", "ofp", "meteo", "brogliaccio",
                                "loadsheet", "atl", "scheda_operativa", "refuelling", "alpine_report"}));

    FormDefsFixture f;
    // The rotation starts on 4 March, the day before the one queried below, and is still listed
    // for the duty.
    f.put("form", "rot-1", {{"formType", "start_end_duty"}, {"activityId", "act"}, {"shift", "day"}, {"startDate", "2024-03-04"}});
    const QStringList instances = formIdsForDuty(f.store, *Lookups::duty(f.store, f.dutyId));
    // Nine instances for eleven types: the brogliaccio and the loadsheet yield none here.
    EXPECT_EQ(instances, (QStringList{"rot-1", "form:passenger_briefing:" + f.dutyId, "form:prepost_checklist:" + f.dutyId,
                                      "flight-1", "form:meteo:" + f.dutyId, "form:atl:" + f.dutyId,
                                      "form:scheda_operativa:flight-1", "form:refuelling:" + f.dutyId,
                                      "form:alpine_report:" + f.dutyId}));
    // Every instance resolves, is evaluated and names its file.
    for (const QString& id : instances) {
        const auto ctx = formContext(f.store, id, f.now);
        ASSERT_TRUE(ctx) << id.toStdString();
        EXPECT_FALSE(ctx->formType().status(*ctx).complete) << id.toStdString();
        EXPECT_TRUE(ctx->formType().fileName(*ctx, f.now).endsWith(".pdf")) << id.toStdString();
    }
    // The day's expected documents carry a status for each.
    for (const ExpectedDoc& doc : expectedDocs(f.store, *Lookups::activity(f.store, "act"), "2024-03-05"))
        if (doc.formId) {
            EXPECT_TRUE(doc.status) << doc.label.toStdString();
        }
}
