/*
 * Checks when a form counts as ready or complete, what it reports as missing, and which signatures
 * it accepts. Each test sets the form's build function to the sections it needs, stores inputs or
 * marks, and reads the status from a new context. The build functions may capture test variables
 * by reference, so a test can change a condition between two status calls. The last test covers
 * the ids of the source records and the name of the printed file.
 */
#include "support/qt_printers.h"
#include "support/forms_fixture.h"

#include "forms/form_context.h"
#include "forms/form_overrides.h"
#include "model/lookups.h"

#include <gtest/gtest.h>

namespace {

const QString statusFormId = QStringLiteral("form:table:duty-1");

// Holds the form and the people who can sign: two ordinary persons and "desk", whose station role
// bars it from signing on behalf of others.
struct StatusFixture : FormsFixture {
    TableForm form;

    StatusFixture()
    {
        put("activity", "act", {{"name", "HEMS"}, {"filePrefix", "HEMS-TN"}});
        put("duty", "duty-1", {{"activityId", "act"}, {"date", "2024-03-05"}, {"shift", "day"}});
        person("cap", "Anna", "Rossi");
        person("doc", "Bruno", "Verdi");
        person("desk", "Station", "Desk", {{"roles", JsonArray{"station"}}});
    }

    FormContext ctx() { return FormContext(store, Lookups::duty(store, QStringLiteral("duty-1")), statusFormId, now, form); }
    // Works on a new context each time, so it follows inputs and overrides stored since the last
    // call.
    FormStatus status() { return form.status(ctx()); }
    // Takes the bare field key and adds the "f." under which inputs are stored.
    void input(const std::string& key, Json v) { put("form", statusFormId, {{"f." + key, v}}); }
};

} // namespace

TEST(FormStatusFields, EachKindAgainstWhatIsStored)
{
    struct Case {
        FieldKind kind;
        Json stored;
        bool missing;
    };
    // What counts as filled depends on the kind: text needs more than white space, a number may be
    // 0, a check has to be ticked (the text "true" will do), and an array or object must not be
    // empty.
    const Case cases[] = {
        {FieldKind::text, nullptr, true},
        {FieldKind::text, "   ", true},
        {FieldKind::text, "x", false},
        {FieldKind::multiline, "\n\t", true},
        {FieldKind::multiline, "line one\nline two", false},
        {FieldKind::date, "2024-03-05", false},
        {FieldKind::time, "", true},
        {FieldKind::number, 0, false},
        {FieldKind::number, 0.0, false},
        {FieldKind::check, false, true},
        {FieldKind::check, true, false},
        {FieldKind::check, "true", false},
        {FieldKind::choice, "IFR", false},
        {FieldKind::person, "cap", false},
        {FieldKind::info, JsonArray{}, true},
        {FieldKind::info, JsonObject{}, true},
        {FieldKind::info, JsonArray{1}, false},
    };
    for (const Case& c : cases) {
        StatusFixture f;
        f.form.build = [&](const FormContext&) {
            return QList<SectionDef>{{.id = "s", .title = "Section", .fields = {formField("v", c.kind)}}};
        };
        // A null case stores nothing at all, so it stands for a field never touched.
        if (!c.stored.is_null()) f.input("v", c.stored);
        const FormStatus st = f.status();
        SCOPED_TRACE(key(c.kind).toStdString() + " " + JsonText::serializeStd(c.stored));
        // A missing field is reported as the section's title and the field's label; formField
        // makes the label "V" from the key "v".
        EXPECT_EQ(st.missing, c.missing ? QStringList{"Section: V"} : QStringList{});
        EXPECT_EQ(st.ready, !c.missing);
    }
}

TEST(FormStatusFields, DefaultsConditionsVisibilityAndSections)
{
    StatusFixture f;
    // Captured by reference in requiredIf, so the test can switch the condition without setting
    // the build function again.
    bool needDetail = false;
    f.form.build = [&](const FormContext&) {
        FieldDef derived = formField("date", FieldKind::date, true, &Derives::dutyDate);
        FieldDef detail = formField("detail", FieldKind::text, false);
        // Makes a field required on a condition although its own flag says it isn't.
        detail.requiredIf = [&](const FormContext&) { return needDetail; };
        FieldDef hidden = formField("hidden", FieldKind::text);
        // The field is required and empty, but an invisible field is never asked for. The section
        // "gone" below checks the same for a whole section.
        hidden.visibleIf = [](const FormContext&) { return false; };
        FieldDef optionalText = formField("optional", FieldKind::text, false);
        SectionDef gone{.id = "gone", .title = "Gone", .fields = {formField("g", FieldKind::text)}};
        gone.visibleIf = [](const FormContext&) { return false; };
        // Gaps in an optional section go to optionalMissing; they keep the form from being
        // complete but not from being ready.
        SectionDef later{.id = "later", .title = "Later", .fields = {formField("l", FieldKind::text)}, .optional = true};
        return QList<SectionDef>{{.id = "main", .title = "Main", .fields = {derived, detail, hidden, optionalText}}, gone, later};
    };
    FormStatus st = f.status();
    // The derived date fills its field without any input.
    EXPECT_TRUE(st.ready);
    EXPECT_FALSE(st.complete);
    EXPECT_EQ(st.optionalMissing, QStringList{"Later: L"});

    needDetail = true;
    EXPECT_EQ(f.status().missing, QStringList{"Main: DETAIL"});

    needDetail = false;
    // Reasons given by the form itself join the missing fields, without a section title in front,
    // and block readiness just the same.
    f.form.extra = [](const FormContext&) { return QStringList{"Helicopter has no data"}; };
    // Fills the one field of the optional section, so optionalMissing has to be empty afterwards.
    f.input("l", "done");
    st = f.status();
    EXPECT_EQ(st.missing, QStringList{"Helicopter has no data"});
    EXPECT_FALSE(st.ready);
    EXPECT_TRUE(st.optionalMissing.isEmpty());
}

// A mark counts when its userId is the assigned signer and its author is either that person or the
// one named in onBehalfBy. A station login can't sign for others even if it declares it. With
// "cap" assigned, author "doc" and userId "cap", the mark fails without onBehalfBy and counts once
// that says "doc".
TEST(FormStatusSignatures, OnlyTheAssignedSignerCountsAndOnBehalfMustBeDeclaredByItsAuthor)
{
    struct Case {
        const char* name;
        std::optional<QString> signer;
        // The mark: its author, its userId, its onBehalfBy; no author for no mark.
        std::optional<QString> author;
        QString userId;
        std::optional<QString> onBehalfBy;
        QString missing;
        bool onBehalf;
    };
    // The missing text is empty in the rows where the mark counts, and the checks below take their
    // expectation from that.
    const Case cases[] = {
        {"unsigned", "cap", std::nullopt, "", std::nullopt, "Sign: CAP_SIG - signature of Anna Rossi", false},
        {"own signature", "cap", "cap", "cap", std::nullopt, "", false},
        {"signed by someone else", "cap", "doc", "doc", std::nullopt, "Sign: CAP_SIG - signature of Anna Rossi", false},
        {"written in the signer's name by another", "cap", "doc", "cap", std::nullopt,
         "Sign: CAP_SIG - signature of Anna Rossi", false},
        {"on behalf, declared by its author", "cap", "doc", "cap", "doc", "", true},
        {"on behalf of someone, written by a third", "cap", "desk", "cap", "doc", "Sign: CAP_SIG - signature of Anna Rossi",
         false},
        {"on behalf by a station login", "cap", "desk", "cap", "desk", "Sign: CAP_SIG - signature of Anna Rossi", false},
        {"nobody assigned", std::nullopt, "cap", "cap", std::nullopt, "Sign: CAP_SIG - nobody assigned", false},
        {"assigned signer without a person record", "ghost", std::nullopt, "", std::nullopt,
         "Sign: CAP_SIG - signature of unknown", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusFixture f;
        f.form.build = [&](const FormContext&) {
            return QList<SectionDef>{{.id = "sign", .title = "Sign", .fields = {signatureField("cap_sig", c.signer)}}};
        };
        // Rows without an author store no mark at all.
        if (c.author) f.sign(statusFormId, "cap_sig", *c.author, c.userId, c.onBehalfBy);
        const FormContext ctx = f.ctx();
        EXPECT_EQ(f.form.status(ctx).missing, c.missing.isEmpty() ? QStringList{} : QStringList{c.missing});
        const auto mark = ctx.signature("cap_sig");
        // A mark that doesn't count is withheld by signature(), so callers see it as if the field
        // were unsigned.
        EXPECT_EQ(mark.has_value(), c.missing.isEmpty());
        // The null test comes first, as there is nothing to ask when no mark counts.
        EXPECT_EQ(mark && mark->isOnBehalf(), c.onBehalf);
        // The derived time follows the same rule and is null for a mark that doesn't count.
        EXPECT_EQ(Derives::signatureTime(ctx, "cap_sig").is_null(), !mark);
    }
}

TEST(FormStatusSignatures, OptionalSectionAndPendingSignatures)
{
    StatusFixture f;
    f.form.build = [](const FormContext&) {
        SectionDef later{.id = "later", .title = "Later", .fields = {signatureField("doc_sig", "doc")}, .optional = true};
        // Assigned to the same signer as the others but invisible, so it must not turn up among
        // the pending ones.
        FieldDef hidden = signatureField("hidden_sig", "doc");
        hidden.visibleIf = [](const FormContext&) { return false; };
        return QList<SectionDef>{{.id = "sign", .title = "Sign",
                                  .fields = {signatureField("cap_sig", "cap"), signatureField("extra_sig", "doc", false), hidden}},
                                 later};
    };
    f.sign(statusFormId, "cap_sig", "cap", "cap");
    const FormContext ctx = f.ctx();
    const FormStatus st = f.form.status(ctx);
    // The captain's is the only required signature outside the optional section, and it is there;
    // the open "doc_sig" still keeps the form from being complete.
    EXPECT_TRUE(st.ready);
    EXPECT_FALSE(st.complete);
    QStringList pending;
    for (const FieldDef& d : ctx.pendingSignaturesFor("doc")) pending.append(d.key);
    // Pending signatures include those that aren't required and those in optional sections, in the
    // order of the form.
    EXPECT_EQ(pending, (QStringList{"extra_sig", "doc_sig"}));
    EXPECT_TRUE(ctx.pendingSignaturesFor("cap").isEmpty());
}

TEST(FormStatusOverrides, HiddenFieldsAreNeverMissingButSignaturesStay)
{
    StatusFixture f;
    f.form.build = [](const FormContext&) {
        return QList<SectionDef>{{.id = "main", .title = "Main",
                                  .fields = {formField("captain", FieldKind::person), signatureField("cap_sig", "cap")}}};
    };
    // Asks to hide both fields, but only the person field may go: an override can't take a
    // required signature off the form. The new section title shows up in the message.
    f.put("formTemplate", "formTemplate:table",
          {{"hidden", JsonArray{"captain", "cap_sig"}}, {"sectionTitles", JsonObject{{"main", "Crew"}}}});
    EXPECT_EQ(f.status().missing, QStringList{"Crew: CAP_SIG - signature of Anna Rossi"});
}

TEST(FormStatusNames, SourceRecordsAndFileNames)
{
    StatusFixture f;
    const FormContext ctx = f.ctx();
    EXPECT_EQ(f.form.sourceRecordIds(ctx), (QStringList{statusFormId, "duty-1"}));
    EXPECT_EQ(f.form.fileName(ctx, f.now), "HEMS-TN_2024-03-05_070500_Table.pdf");
    // Without a duty there is no activity to give a file prefix, so "document" takes its place,
    // and the date and time come from the moment passed in.
    const FormContext bare(f.store, std::nullopt, "form:table:x", f.now, f.form);
    EXPECT_EQ(f.form.fileName(bare, f.now), "document_2024-03-05_070500_Table.pdf");
}
