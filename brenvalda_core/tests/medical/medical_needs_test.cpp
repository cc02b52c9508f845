/*
 * Checks which patient numbers a duty still has to create for a mission message. The message
 * announces a count, and MedicalNeeds::announcedToCreate sets it against the store: who took the
 * mission, which summaries exist or were removed, and whether the duty carries the mark that there
 * was no patient. Each test keeps its records in one EntityFixture store.
 */
#include "comms/comms.h"
#include "flight/medical_sheet.h"
#include "medical/medical_needs.h"
#include "support/entity_fixture.h"

#include <gtest/gtest.h>

namespace {

// A mission message with its sheet (base "b1") and further fields.
const SyncRecord& mission(EntityFixture& f, const QString& id, const Json& patients, JsonObject more = {})
{
    JsonObject sheet{{"type", "Cardiac"}, {"baseId", "b1"}};
    // Null leaves the key out, so the sheet then has no count at all instead of a null one.
    if (!patients.is_null()) sheet["patients"] = patients;
    JsonObject fields{{"kind", "mission"}, {"chatId", "base:b1"}, {"mission", sheet}};
    // These go in last, so a further field named like one of the three above replaces it.
    for (const auto& m : more) fields[m.key()] = m.value();
    return f.put("chatMessage", id, fields);
}

} // namespace

TEST(MedicalNeedsTest, PatientsTheCentreAnnouncedForTheCrewToTakeOver)
{
    EntityFixture f;
    f.put("duty", "d1", {{"baseId", "b1"}});
    const JsonObject takenByD1{{"takenBy", JsonObject{{"userId", "u1"}, {"dutyId", "d1"}}}};
    struct Case {
        const char* what;
        Json patients;
        JsonObject more;
        QList<int> created;
    };
    // Patient numbers start at 1 and run up to the announced count, so 2 gives 1 and 2, and 25
    // stops at 20. The text "3" is not taken for a number and gives nothing, just as a missing
    // count does.
    const Case cases[] = {
        {"taken by the duty", 3, takenByD1, {1, 2, 3}},
        {"waiting for a crew", 2, {}, {1, 2}},
        {"at most twenty", 25, takenByD1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"another duty's", 2, {{"takenBy", JsonObject{{"userId", "u2"}, {"dutyId", "d2"}}}}, {}},
        {"another duty's by its own field", 2, {{"dutyId", "d2"}}, {}},
        {"none announced", 0, takenByD1, {}},
        {"no number", Json(), takenByD1, {}},
        {"an unreadable number", "3", takenByD1, {}},
    };
    int k = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("chatMessage:m%1").arg(++k);
        EXPECT_EQ(MedicalNeeds::announcedToCreate(f.store, ChatMessage(mission(f, id, c.patients, c.more)), "d1"), c.created) << c.what;
    }
    // Here the base is a number instead of text and nobody has taken the mission. The two
    // announced patients must then give an empty list, not an error.
    const QString unreadable = QStringLiteral("chatMessage:unreadable");
    f.put("chatMessage", unreadable, {{"kind", "mission"}, {"mission", JsonObject{{"baseId", 7}, {"patients", 2}}}});
    EXPECT_TRUE(MedicalNeeds::announcedToCreate(f.store, ChatMessage(*f.store.get(unreadable)), "d1").isEmpty());
}

TEST(MedicalNeedsTest, PatientsAlreadyThereRemovedOrSaidNoneAreNotMadeAgain)
{
    EntityFixture f;
    f.put("duty", "d1", {{"baseId", "b1"}});
    const QString id = QStringLiteral("chatMessage:m1");
    const ChatMessage m(mission(f, id, 3, {{"takenBy", JsonObject{{"userId", "u1"}, {"dutyId", "d1"}}}}));
    // Of three announced patients the first has a live summary and the second a removed one. Both
    // ids count as used, which leaves only 3.
    f.put("medicalSummary", MedicalSummary::idFor(id, 1), {{"missionId", toJson(id)}, {"dutyId", "d1"}, {"patientNo", 1}});
    f.put("medicalSummary", MedicalSummary::idFor(id, 2), {{"missionId", toJson(id)}, {"dutyId", "d1"}, {"_deleted", true}});
    EXPECT_EQ(MedicalNeeds::announcedToCreate(f.store, m, "d1"), QList<int>{3}) << "a removed patient stays removed";

    // The mark sits on the duty under a key made from the mission id, so the answer for m changes
    // while the message stays the same.
    f.put("duty", "d1", {{MedicalNeeds::noPatientKey(id).toStdString(), true}});
    EXPECT_TRUE(MedicalNeeds::noPatientSaid(f.store.get("d1"), id));
    EXPECT_TRUE(MedicalNeeds::announcedToCreate(f.store, m, "d1").isEmpty()) << "the crew said there was no patient";
    f.put("duty", "d1", {{MedicalNeeds::noPatientKey(id).toStdString(), nullptr}});
    EXPECT_FALSE(MedicalNeeds::noPatientSaid(f.store.get("d1"), id));
    EXPECT_EQ(MedicalNeeds::announcedToCreate(f.store, m, "d1"), QList<int>{3}) << "the mark withdrawn";
    f.put("duty", "d1", {{MedicalNeeds::noPatientKey(id).toStdString(), "yes"}});
    EXPECT_FALSE(MedicalNeeds::noPatientSaid(f.store.get("d1"), id)) << "only exactly true counts";
}
