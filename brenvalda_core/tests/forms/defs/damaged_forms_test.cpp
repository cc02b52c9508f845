/*
 * Feeds the forms stored values of the wrong type, records of a foreign type and unusable image
 * blobs, and checks that they still read, get a status and print. damagedFormIds pairs form types
 * with instance ids, and damagedShapes supplies the values. The first test runs each shape against
 * each form, with the records the forms draw on damaged as well. Ids that must not resolve at all
 * are checked at the end of the second test.
 */
#include "support/form_defs_fixture.h"

#include "model/lookups.h"

#include <gtest/gtest.h>

namespace {

// Every form of the day except the loadsheet (which has its own tests), with the id of the
// instance the fixture gives it.
QList<std::pair<QString, QString>> damagedFormIds(FormDefsFixture& f)
{
    // The rotation and the base log need records of their own, so they are stored before their ids
    // are handed out. The caller has to go on with the same fixture.
    f.put("form", "rot-1", {{"formType", "start_end_duty"}, {"activityId", "act"}, {"shift", "day"}, {"startDate", "2024-03-05"}});
    f.put("form", "log-1", {{"formType", "brogliaccio"}, {"activityId", "act"}, {"shift", "day"}, {"startDate", "2024-03-05"}});
    QList<std::pair<QString, QString>> out;
    for (const char* daily : {"passenger_briefing", "prepost_checklist", "meteo", "atl", "refuelling", "alpine_report"})
        out.append(std::pair<QString, QString>{daily, QString("form:") + daily + ":" + f.dutyId});
    // A flight plan goes by the id of its flight record, and the scheda_operativa is keyed to that
    // flight rather than to the duty.
    out.append(std::pair<QString, QString>{"ofp", "flight-1"});
    out.append(std::pair<QString, QString>{"scheda_operativa", "form:scheda_operativa:flight-1"});
    out.append(std::pair<QString, QString>{"start_end_duty", "rot-1"});
    out.append(std::pair<QString, QString>{"brogliaccio", "log-1"});
    return out;
}

struct DamagedShape {
    const char* name;
    Json value;
    // Tells whether the PDF is made for this shape too; the others stop after status, texts and
    // file name.
    bool pdf;
};

// The map uses real key names with wrong values, so code that looks inside meets a second wrong
// type. The huge number fits a double but no integer type.
const DamagedShape damagedShapes[] = {
    {"list", JsonArray{1, "two", JsonObject{}}, true},
    {"map", JsonObject{{"userId", 7}, {"down", "x"}, {"kg", JsonArray{}}}, true},
    {"garbage text", "\x01\x02 not-a-date 99:99 ,,", true},
    {"huge number", 1.0e308, false},
    {"negative", -42, false},
    {"flag", true, false},
    {"empty text", "", false},
};

} // namespace

TEST(DamagedForms, EveryStoredFieldOfAWrongShapeReadsWithoutBreakingTheForm)
{
    for (const DamagedShape& shape : damagedShapes) {
        FormDefsFixture f;
        // The forms of one shape share a fixture, so the damage adds up: the later forms also run
        // beside the damaged records of the earlier ones.
        const auto forms = damagedFormIds(f);
        // Damage the neighbours too: the duty's seats, a leg, a fuel uplift and the weather.
        f.put("duty", f.dutyId, {{"crew.commander", shape.value}, {"crew.doctor", shape.value}, {"others", shape.value},
                                 {"hoist.x", shape.value}, {"meteoId", "meteo-1"}});
        f.put("leg", "leg-1", {{"lid", shape.value}, {"from", shape.value}, {"takeoff", shape.value}, {"fob", shape.value},
                               {"paxA", shape.value}, {"landings", shape.value}});
        // The form type is left alone, as the flight must still resolve as a flight plan.
        f.put("form", "flight-1", {{"createdAt", shape.value}});
        // Helicopter and time stay good so that the uplift can still be matched; the amounts and
        // the photo are damaged.
        f.put("fuel", "u1", {{"helicopterId", "heli"}, {"at", "2024-03-05T08:00:00Z"}, {"kg", shape.value},
                             {"liters", shape.value}, {"photo", shape.value}});
        f.put("meteo", "meteo-1", {{"stations", shape.value}, {"metars", shape.value}, {"notams", shape.value},
                                   {"charts", shape.value}, {"swll", shape.value}, {"radar", shape.value},
                                   {"fetchedAt", shape.value}});
        f.put("chatMessage", "m1", {{"kind", "mission"}, {"at", "2024-03-05T06:00:00Z"}, {"dutyId", toJson(f.dutyId)},
                                    {"mission", shape.value}});
        f.put("activity", "act", {{"brogliaccioItems", shape.value}});
        for (const auto& [typeId, formId] : forms) {
            SCOPED_TRACE(std::string(shape.name) + " " + typeId.toStdString());
            // This first context serves to list the fields whose record keys are then overwritten.
            const auto before = formContext(f.store, formId, f.now);
            ASSERT_TRUE(before);
            JsonObject fields;
            // The start date keeps its value, because the rotation and the base log cover their
            // days from it.
            for (const FieldDef& field : before->allFields())
                if (field.recordKey() != QLatin1String("startDate")) fields[field.recordKey().toStdString()] = shape.value;
            f.put("form", formId, fields);
            const auto ctx = formContext(f.store, formId, f.now);
            ASSERT_TRUE(ctx);
            const FormStatus st = ctx->formType().status(*ctx);
            // Complete must mean ready with nothing optional missing, whatever the damage.
            EXPECT_EQ(st.complete, st.ready && st.optionalMissing.isEmpty());
            for (const FieldDef& field : ctx->allFields()) {
                (void)ctx->text(field.key);
                // No shape passes for a signature, not even the map that has a userId.
                if (field.kind == FieldKind::signature) {
                    EXPECT_FALSE(ctx->signature(field.key)) << field.key.toStdString();
                }
                // A flag is the right type for a check, so that shape is left out here.
                if (field.kind == FieldKind::check && !shape.value.is_bool()) {
                    EXPECT_FALSE(ctx->checked(field.key)) << field.key.toStdString();
                }
            }
            (void)ctx->formType().fileName(*ctx, f.now);
            if (shape.pdf) {
                EXPECT_TRUE(FormDefsFixture::pdfOf(*ctx).startsWith("%PDF-"));
            }
        }
    }
}

TEST(DamagedForms, ARecordOfAnotherTypeAtTheFormsIdHoldsNoInputs)
{
    FormDefsFixture f;
    for (const char* typeId : {"atl", "refuelling", "passenger_briefing", "alpine_report"}) {
        SCOPED_TRACE(typeId);
        const QString id = QString("form:") + typeId + ":" + f.dutyId;
        JsonObject fields;
        for (const FieldDef& field : f.daily(typeId).allFields()) fields[field.recordKey().toStdString()] = "FOREIGN";
        // The record sits at the form's own id and has its field keys, but its type is
        // chatMessage. The inputs must therefore be matched by record type as well as by id.
        f.put("chatMessage", id, fields);
        const FormContext ctx = f.daily(typeId);
        for (const FieldDef& field : ctx.allFields()) {
            EXPECT_TRUE(ctx.input(field.key).is_null()) << field.key.toStdString();
            EXPECT_NE(ctx.text(field.key), "FOREIGN") << field.key.toStdString();
            // With no input the value falls back to the automatic one.
            EXPECT_EQ(ctx.value(field.key), ctx.autoValue(field.key)) << field.key.toStdString();
        }
        EXPECT_TRUE(FormDefsFixture::pdfOf(ctx).startsWith("%PDF-"));
    }
    // A flight record naming another form type is no flight plan; a deleted one resolves to nothing.
    f.put("form", "flight-1", {{"formType", "refuelling"}});
    EXPECT_FALSE(formContext(f.store, "flight-1", f.now));
    f.put("form", "flight-1", {{"formType", "ofp"}, {"_deleted", true}});
    EXPECT_FALSE(formContext(f.store, "flight-1", f.now));
    // The flight is deleted, so the form keyed to it goes as well.
    EXPECT_FALSE(formContext(f.store, "form:scheda_operativa:flight-1", f.now));
    EXPECT_FALSE(formContext(f.store, "form:atl:duty:none", f.now));
}

TEST(DamagedForms, BlobsThatAreNoImagesOrFailLeaveEmptyBoxes)
{
    for (const char* blob : {"gif", "pdf", "short", "fail", "missing"}) {
        SCOPED_TRACE(blob);
        FormDefsFixture f;
        // The bad blob is set as the commander's signature, and the same user signs the log and
        // does the daily check, so both boxes depend on it.
        f.put("user", "cap", {{"signature", blob}});
        const QString id = "form:atl:" + f.dutyId;
        f.sign(id, "pic_sig", "cap", "cap");
        f.put("dailyCheck", "dailyCheck:heli:2024-03-05", {{"done", true}, {"doneBy", "cap"}, {"doneByName", "Anna R."}});
        const QByteArray bytes = FormDefsFixture::pdfOf(f.daily("atl"));
        const PdfFixture::Opened opened = PdfFixture::open(bytes);
        // A signature that loaded would raise this count.
        EXPECT_EQ(opened.images[0], 1); // the logo only
        // The daily inspection falls back to the name of who did it.
        EXPECT_TRUE(PdfFixture::flat(PdfFixture::textLayer(bytes)).contains("Anna R."));
    }
}
