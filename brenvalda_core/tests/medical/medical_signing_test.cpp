/*
 * Checks which further fields MedicalSigning::afterWrite asks for once a medical sheet has been
 * written. It gets the sheet before, the sheet after, the names of the changed fields and the
 * time, and answers with changes to createdAt, signedAt and signedBy. An empty answer means the
 * write stands as it is.
 */
#include "flight/flight_log.h"
#include "medical/medical_rules.h"
#include "support/entity_fixture.h"

#include <gtest/gtest.h>

namespace {

// Returns a copy, because the store that holds the record goes away with the fixture at the end of
// the call.
SyncRecord medicalSigningSheet(const JsonObject& fields)
{
    EntityFixture f;
    return f.put("medicalSheet", "medical:m1:1", fields);
}

std::vector<FieldChanges::Entry> medicalSigningEntries(const FieldChanges& c) { return {c.begin(), c.end()}; }

} // namespace

TEST(MedicalSigning, StampsCreationAndSignatureAndClearsAChangedSignature)
{
    // Later than every time stored in the cases, so a fresh stamp can be told from a kept one,
    // even from the 09:59 sent by a device.
    const QDateTime now(QDate(2024, 5, 2), QTime(10, 0), Qt::UTC);
    const QString stamp = FlightTime::isoUtc(now);
    const JsonObject created{{"createdAt", "2024-05-01T08:00:00.000Z"}};
    const JsonObject signedSheet{{"createdAt", "2024-05-01T08:00:00.000Z"}, {"signedBy", "u1"},
                                 {"signedAt", "2024-05-01T09:00:00.000Z"}, {"peso", "80"}};
    struct Case {
        const char* name;
        std::optional<JsonObject> before;
        JsonObject after;
        // Written by hand, so it must match the difference between before and after. It decides
        // whether a signature survives: peso alone clears it, while peso together with signedBy
        // counts as signing again and gets a new time.
        QStringList changed;
        FieldChanges expected;
    };
    // The first creation time wins, so a later or removed one is put back. A signing time is
    // stamped when a signer arrives without one, and goes when the signer goes. Setting _deleted
    // is no change of content and leaves the signature alone.
    const QList<Case> cases{
        {"a new sheet gets its creation time", std::nullopt, {{"dutyId", "d1"}}, {"dutyId"}, {{"createdAt", toJson(stamp)}}},
        {"a creation time sent by the device stays", std::nullopt, created, {"createdAt"}, {}},
        {"a later creation time gives way to the first", created, {{"createdAt", "2024-05-09T08:00:00.000Z"}}, {"createdAt"},
         {{"createdAt", "2024-05-01T08:00:00.000Z"}}},
        {"a removed creation time comes back", created, {{"peso", "1"}}, {"createdAt", "peso"},
         {{"createdAt", "2024-05-01T08:00:00.000Z"}}},
        {"signing stamps the time", created, {{"createdAt", "2024-05-01T08:00:00.000Z"}, {"signedBy", "u1"}}, {"signedBy"}, {{"signedAt", toJson(stamp)}}},
        {"a signing time sent with the signer stays", created,
         {{"createdAt", "2024-05-01T08:00:00.000Z"}, {"signedBy", "u1"}, {"signedAt", "2024-05-02T09:59:00.000Z"}}, {"signedBy", "signedAt"}, {}},
        {"content changed after signing drops the signature", signedSheet,
         [&] { JsonObject a = signedSheet; a["peso"] = "82"; return a; }(), {"peso"},
         FieldChanges{}.clear("signedAt").clear("signedBy")},
        {"content changed and signed again keeps the new signature", signedSheet,
         [&] { JsonObject a = signedSheet; a["peso"] = "82"; a["signedBy"] = "u2"; return a; }(), {"peso", "signedBy"},
         {{"signedAt", toJson(stamp)}}},
        {"removing the signer removes the signing time", signedSheet,
         [&] { JsonObject a = signedSheet; a.erase("signedBy"); return a; }(), {"signedBy"},
         FieldChanges{}.clear("signedAt")},
        {"an unsigned sheet's change adds nothing", created, {{"createdAt", "2024-05-01T08:00:00.000Z"}, {"peso", "82"}}, {"peso"}, {}},
        {"dropping a signed sheet keeps it as it was", signedSheet,
         [&] { JsonObject a = signedSheet; a["_deleted"] = true; return a; }(), {"_deleted"}, {}},
    };
    for (const Case& c : cases) {
        // The copy has to outlive the call below, which receives a pointer to it, or null for a
        // sheet that is new.
        const std::optional<SyncRecord> before = c.before ? std::optional(medicalSigningSheet(*c.before)) : std::nullopt;
        const FieldChanges got =
            MedicalSigning::afterWrite(before ? &*before : nullptr, medicalSigningSheet(c.after), c.changed, now);
        EXPECT_EQ(medicalSigningEntries(got), medicalSigningEntries(c.expected)) << c.name;
    }
}
