// The test gesture's rules: who may run it on which duty, what it still lists as owed, and
// that its marks for other people never count as their signatures.
#include "forms/duty_testing.h"
#include "forms/form_context.h"
#include "model/lookups.h"
#include "support/forms_fixture.h"

#include <gtest/gtest.h>

namespace {

struct TestingFixture : FormsFixture {
    TableForm form;
    TestingFixture()
    {
        // cap and doc carry the sample flag and hold both filled seats of duty-1, so it starts as
        // a duty of sample people; real stays off it until a test adds them.
        person("cap", "Anna", "Rossi", {{"sample", true}});
        person("doc", "Bruno", "Verdi", {{"sample", true}});
        person("real", "Rita", "Bassi");
        person("cora", "Cora", "Neri", {{"roles", JsonArray{"creator"}}});
        person("pia", "Pia", "Gallo", {{"roles", JsonArray{"pilot"}}});
        put("activity", "act", {{"name", "HEMS"}});
        put("duty", "duty-1", {{"activityId", "act"}, {"date", "2024-03-05"}, {"shift", "day"},
                               {"crew.commander", JsonObject{{"userId", "cap"}}}, {"crew.doctor", JsonObject{{"userId", "doc"}}}});
        // The third field names no signer, so nobody can owe it and it must not turn up among the
        // open signatures of others.
        form.build = [](const FormContext&) {
            return QList<SectionDef>{{.id = "sign", .title = "Sign",
                                      .fields = {signatureField("cap_sig", QStringLiteral("cap")), signatureField("doc_sig", QStringLiteral("doc")),
                                                 signatureField("nobody_sig", std::nullopt)}}};
        };
    }
    // Looked up anew on each call, so a test sees the fields it has just put on the duty.
    Duty duty() { return *Lookups::duty(store, QStringLiteral("duty-1")); }
    FormContext ctx() { return FormContext(store, duty(), QStringLiteral("form-1"), now, form); }
    Person who(const char* id) { return *Lookups::person(store, QString::fromLatin1(id)); }
};

} // namespace

TEST(DutyTesting, OnlyACreatorOnADutyOfSamplePeopleMayRunIt)
{
    TestingFixture f;
    // cora has no seat on this duty: the creator role and the sample people on board are what
    // allow the run.
    EXPECT_TRUE(DutyTesting::mayRun(f.store, f.who("cora"), f.duty()));
    EXPECT_FALSE(DutyTesting::mayRun(f.store, f.who("pia"), f.duty())) << "not a creator";
    EXPECT_TRUE(DutyTesting::isTester(f.who("cora")));
    EXPECT_FALSE(DutyTesting::isTester(f.who("pia")));

    // Adds to the crew already there, so both sample people stay on board; one person without the
    // flag is enough to refuse. Someone under an other field counts just like someone in a crew
    // seat.
    f.put("duty", "duty-1", {{"other.x", JsonObject{{"userId", "real"}, {"at", "2024-03-05T06:00:00.000Z"}}}});
    EXPECT_FALSE(DutyTesting::mayRun(f.store, f.who("cora"), f.duty())) << "a real person on board";

    // With no people at all, the check must not pass as if everyone on board were a sample.
    f.put("duty", "duty-2", {{"activityId", "act"}, {"date", "2024-03-05"}});
    EXPECT_FALSE(DutyTesting::isSampleDuty(f.store, *Lookups::duty(f.store, QStringLiteral("duty-2")))) << "nobody on it";
}

TEST(DutyTesting, ATestMarkForAnotherSignerNeverCountsAndStaysOwed)
{
    TestingFixture f;
    const QString at = "2024-03-05T06:01:00.000Z";
    // The creator's test mark for the doctor, and the captain's own signature.
    f.putAs("cora", "form", "form-1",
            {{"sig.doc_sig", JsonObject{{"userId", "doc"}, {"at", toJson(at)}, {"onBehalfBy", "cora"}, {"test", true}}}});
    // Goes into the same record as the mark above, but here the signer and the person acting are
    // both cap, so it counts.
    f.sign("form-1", "cap_sig", "cap", "cap");
    const FormContext ctx = f.ctx();
    EXPECT_TRUE(ctx.signature("cap_sig"));
    EXPECT_FALSE(ctx.signature("doc_sig")) << "a test mark is no signature";
    EXPECT_EQ(ctx.pendingSignaturesFor("doc").size(), 1) << "the doctor is still asked to sign";
    EXPECT_TRUE(f.form.status(ctx).missing.contains("Sign: DOC_SIG - signature of Bruno Verdi"));
    EXPECT_EQ(DutyTesting::othersOpen(ctx, f.who("cap")), QSet<QString>{"Sign: DOC_SIG - signature of Bruno Verdi"})
        << "the field without a signer and the asker's own are left out";

    // The doctor signs for real over the mark.
    f.sign("form-1", "doc_sig", "doc", "doc");
    // A fresh context is built after the doctor's signature, which now holds the field where the
    // test mark was.
    EXPECT_TRUE(f.ctx().signature("doc_sig"));
    EXPECT_TRUE(DutyTesting::othersOpen(f.ctx(), f.who("cap")).isEmpty());
}
