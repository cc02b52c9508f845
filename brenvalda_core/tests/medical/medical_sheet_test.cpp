/*
 * Checks the values worked out from medical sheets and patient summaries: trauma scores, the
 * weight set from the sex, the order of a duty's summaries, and the table of sections and fields.
 * Stored fields may be text or numbers, missing or unreadable, and the getters turn them into a
 * value or none. The table's keys are the names under which a sheet stores its values.
 */
#include "flight/medical_sheet.h"
#include "medical/med_sheet_fields.h"
#include "support/entity_fixture.h"

#include <gtest/gtest.h>

TEST(MedicalSheetScores, GlasgowAndRevisedTraumaScore)
{
    EntityFixture f;
    struct Case {
        JsonObject fields;
        std::optional<int> gcs;
        std::optional<int> rts;
    };
    const JsonObject gcs15{{"gcsEyes", "4"}, {"gcsVerbal", "5"}, {"gcsMotor", "6"}};
    // Works on a copy, so what one case adds doesn't reach the next.
    const auto with = [&gcs15](JsonObject more) {
        JsonObject out = gcs15;
        for (const auto& m : more) out[m.key()] = m.value();
        return out;
    };
    // The RTS adds points for breathing rate, systolic pressure and the GCS total. A missing GCS
    // part leaves both totals empty, and a missing rate empties only the RTS. "12,5" is read with
    // a decimal comma. In the last case 2.9 is cut to 2, so the GCS is 2 + 2 + 4 = 8, worth 2
    // points; rate 30 gives 3 and pressure 60 gives 2, together 7.
    const Case cases[] = {
        {with({{"rtsRate", "18"}, {"rtsSystolic", "110"}}), 15, 12},
        {{{"gcsEyes", "1"}, {"gcsVerbal", "1"}, {"gcsMotor", "1"}, {"rtsRate", "0"}, {"rtsSystolic", "0"}}, 3, 0},
        {{{"gcsEyes", "4"}, {"gcsVerbal", "5"}, {"rtsRate", "18"}, {"rtsSystolic", "110"}}, std::nullopt, std::nullopt},
        {with({{"rtsRate", "12,5"}, {"rtsSystolic", "90"}}), 15, 12},
        {with({{"rtsSystolic", "110"}}), 15, std::nullopt},
        // Stored as numbers, as an older device wrote them.
        {{{"gcsEyes", 2}, {"gcsVerbal", 2.9}, {"gcsMotor", "4"}, {"rtsRate", 30}, {"rtsSystolic", 60}}, 8, 3 + 2 + 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        const MedicalSheet sheet(f.put("medicalSheet", "medical:m:" + QString::number(++n), c.fields));
        EXPECT_EQ(sheet.gcsTotal(), c.gcs) << n;
        EXPECT_EQ(sheet.rtsTotal(), c.rts) << n;
    }

    struct Band {
        double value;
        int rate;
        int systolic;
    };
    // Each value is tried as a rate and as a pressure. The rate points don't rise steadily: they
    // peak at 4 from just above 9 up to 24, then fall to 3 and from 36 to 2. 9.5 already earns 4,
    // so the lower band ends at 9 itself and not just below 10. Pressure points only climb, with
    // steps at 50, 70 and 90.
    for (const Band& b : {Band{0, 0, 0}, Band{9, 1, 1}, Band{9.5, 4, 1}, Band{10, 4, 1}, Band{24, 4, 1}, Band{25, 3, 1},
                          Band{35, 3, 1}, Band{36, 2, 1}, Band{49, 2, 1}, Band{50, 2, 2}, Band{69, 2, 2}, Band{70, 2, 3},
                          Band{89, 2, 3}, Band{90, 2, 4}}) {
        EXPECT_EQ(MedicalSheet::rtsRespiratory(b.value), b.rate) << b.value;
        EXPECT_EQ(MedicalSheet::rtsSystolic(b.value), b.systolic) << b.value;
    }
    EXPECT_FALSE(MedicalSheet::rtsRespiratory(std::nullopt));
}

TEST(MedicalSheetTable, FifteenSectionsWithTheirSpecialParts)
{
    const QList<MedSection>& sections = MedTable::sections();
    // Stops here on a wrong count, because the checks below reach into the list by fixed index.
    ASSERT_EQ(sections.size(), 15);
    QStringList ids, specials, keys;
    for (const MedSection& s : sections) {
        ids << s.id;
        if (!s.special.isEmpty()) specials << s.id + u'=' + s.special;
        for (const MedField& field : s.fields) {
            keys << field.key;
            // Holds both ways: a choice field must have choices, and a field of another kind must
            // have none.
            EXPECT_EQ(field.kind == MedKind::choice, !field.choices.isEmpty()) << field.key.toStdString();
        }
    }
    EXPECT_EQ(ids, (QStringList{"event", "crew", "patient", "pathA", "pathB", "eventC", "exam", "bodymap", "scores",
                                "actions", "monitoring", "therapy", "epicrisis", "complications", "recovery"}));
    EXPECT_EQ(specials, (QStringList{"bodymap=bodymap", "scores=scores", "monitoring=monitoring"}));
    // A set drops duplicates, so the sizes differ as soon as two fields share a key. On a sheet
    // those two would read and write the same value.
    EXPECT_EQ(keys.size(), QSet<QString>(keys.begin(), keys.end()).size()) << "every field has a key of its own";
    // Index 8 is "scores" in the order checked above, so moving a section means changing these
    // numbers too.
    EXPECT_EQ(sections[8].fields[2].choices.front(), (std::pair<QString, QString>{"4", QString::fromUtf8("4 · Spontanea")}));
    EXPECT_EQ(sections[2].fields[3].unit, QStringLiteral("kg"));
    EXPECT_EQ(sections[9].fields.size(), 21);
    EXPECT_EQ(MedTable::monitoringColumns().size(), 7);
}

TEST(MedicalSummaryFields, SexSetsTheStandardWeightUnlessTypedByHand)
{
    EntityFixture f;
    const auto fields = [](const FieldChanges& c) { return std::vector<FieldChanges::Entry>(c.begin(), c.end()); };
    // With no summary yet, the sex brings its standard weight and the mark that it was set
    // automatically.
    EXPECT_EQ(fields(MedicalSummaryFields::sexFields(std::nullopt, "F")),
              fields({{"sex", "F"}, {"weightKg", 78.0}, {"weightAuto", true}}));
    // A weight without the weightAuto mark counts as typed by hand, so only the sex changes.
    const MedicalSummary typed(f.put("medicalSummary", "medsum:m:1", {{"weightKg", 70}}));
    EXPECT_EQ(fields(MedicalSummaryFields::sexFields(typed, "M")), fields({{"sex", "M"}}));
    // An override protects the weight even though the automatic mark is still there.
    const MedicalSummary overridden(f.put("medicalSummary", "medsum:m:2", {{"weightKg", 96}, {"weightAuto", true}, {"overrideKg", 101}}));
    EXPECT_EQ(fields(MedicalSummaryFields::sexFields(overridden, "F")), fields({{"sex", "F"}}));
    // With no sex to go by, an automatic weight is taken away again together with its mark, both
    // written as null.
    const MedicalSummary automatic(f.put("medicalSummary", "medsum:m:3", {{"weightKg", 96}, {"weightAuto", true}}));
    EXPECT_EQ(fields(MedicalSummaryFields::sexFields(automatic, "")), fields({{"sex", ""}, {"weightKg", nullptr}, {"weightAuto", nullptr}}));
    EXPECT_TRUE(automatic.weightIsStandard());
    EXPECT_FALSE(overridden.weightIsStandard());
}

TEST(MedicalSummaries, OfADutyByMissionThenPatient)
{
    EntityFixture f;
    // Stored out of order on purpose of the sort: mission first, then patient number, with the
    // text "1" read as a number. The removed summary and the one of duty d2 must not show up.
    f.put("medicalSummary", "medsum:m2:1", {{"dutyId", "d1"}, {"missionId", "m2"}, {"patientNo", 1}});
    f.put("medicalSummary", "medsum:m1:2", {{"dutyId", "d1"}, {"missionId", "m1"}, {"patientNo", 2}});
    f.put("medicalSummary", "medsum:m1:1", {{"dutyId", "d1"}, {"missionId", "m1"}, {"patientNo", "1"}});
    f.put("medicalSummary", "medsum:m1:3", {{"dutyId", "d1"}, {"missionId", "m1"}, {"patientNo", 3}, {"_deleted", true}});
    f.put("medicalSummary", "medsum:x:1", {{"dutyId", "d2"}, {"missionId", "a"}});
    QStringList ids;
    for (const MedicalSummary& s : MedicalSummaries::medicalSummaries(f.store, QStringLiteral("d1"))) ids << s.id();
    EXPECT_EQ(ids, (QStringList{"medsum:m1:1", "medsum:m1:2", "medsum:m2:1"}));
    EXPECT_TRUE(MedicalSummaries::medicalSummaries(f.store, std::nullopt).isEmpty());

    // The override wins over ageYears, even as text. An unreadable recovery time gives none, and
    // the patient number is 1 although the record holds none.
    const MedicalSummary age(f.put("medicalSummary", "medsum:a:1", {{"ageYears", 40}, {"ageOverride", "41"}, {"recoveredAt", "later"}}));
    EXPECT_EQ(age.ageYears(), 41);
    EXPECT_FALSE(age.recoveredAt());
    EXPECT_EQ(age.patientNo(), 1);
    EXPECT_EQ(MedicalSummary::standardKg("M"), 96);
    EXPECT_FALSE(MedicalSummary::standardKg("X"));
    EXPECT_EQ(MedicalSummary::idFor("m1", 2), QStringLiteral("medsum:m1:2"));
    EXPECT_EQ(MedicalSheet::idFor("m1", 2), QStringLiteral("medical:m1:2"));
}
