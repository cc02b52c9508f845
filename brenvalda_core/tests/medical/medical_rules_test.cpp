/*
 * Checks when a medical sheet counts as archived, who may open it, and who receives a patient
 * summary. Access depends on the person's rights, their seat on the duty and the age of the sheet,
 * so the tests pass a fixed now and keep people and duties in one DutyFixture store.
 */
#include "medical/medical_rules.h"
#include "support/duty_fixture.h"

#include <gtest/gtest.h>

TEST(MedicalRulesTest, RetentionAndAccess)
{
    DutyFixture f;
    f.person("pilot", {"pilot"});
    f.person("nurse", {"nurse"});
    f.person("office", {"secretary"});
    f.person("boss", {"pilot"}, {{"accessAdd", JsonArray{"fn.managePeople"}}});
    f.duty("d1", "a1", "2024-05-01", "day", {{"crew.commander", seat("pilot")}, {"crew.nurse", seat("nurse")}});
    f.duty("d-removed", "a1", "2024-05-01", "day", {{"crew.nurse", seat("nurse")}, {"_deleted", true}});
    const QDateTime now(QDate(2024, 5, 11), QTime(12, 0), Qt::UTC);
    const QString tenDays = "2024-05-01T12:00:00Z";
    // The limit belongs to the archive: at exactly ten days a sheet is archived, and one
    // millisecond earlier it is not.
    EXPECT_TRUE(MedicalRules::archived(tenDays, now));
    EXPECT_FALSE(MedicalRules::archived(tenDays, now.addMSecs(-1)));
    // A sheet stamped a microsecond later than exactly ten days ago, by a device that keeps them.
    EXPECT_FALSE(MedicalRules::archived(QString("2024-05-01T12:00:00.000001Z"), now));
    // Cut to whole milliseconds, the stamp in the check before this one would read as exactly ten
    // days old and count as archived, so the comparison has to keep the finer digits.
    EXPECT_TRUE(MedicalRules::archived(QString("2024-05-01T11:59:59.999999Z"), now));
    // A time that can't be read, or is missing, never archives a sheet. That is why the nurse
    // below still opens the one marked unreadable.
    EXPECT_FALSE(MedicalRules::archived(QString("soon"), now));
    EXPECT_FALSE(MedicalRules::archived(std::nullopt, now));

    struct Case {
        const char* person;
        const char* createdAt;
        bool access;
    };
    // The nurse of the duty gets in at nine days and is shut out at ten. The pilot has a seat on
    // the same duty and is refused after one day, so a seat alone is not enough. The boss is a
    // pilot too, but fn.managePeople opens even a sheet from January.
    const Case cases[] = {
        {"nurse", "2024-05-02T12:00:00Z", true},  {"nurse", "2024-05-01T12:00:00Z", false},
        {"pilot", "2024-05-10T12:00:00Z", false}, {"office", "2024-05-02T12:00:00Z", true},
        {"boss", "2024-01-01T12:00:00Z", true},
        {"nurse", "unreadable", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MedicalRules::canAccess(Person(*f.store.get(c.person)), QString("d1"), f.store, QString(c.createdAt), now),
                  c.access)
            << c.person << " " << c.createdAt;
    EXPECT_FALSE(MedicalRules::canAccess(std::nullopt, QString("d1"), f.store, std::nullopt, now));
    // No creation time means not archived, so this refusal comes from the duty that can't be found
    // and not from age.
    EXPECT_FALSE(MedicalRules::canAccess(Person(*f.store.get("nurse")), QString("d-gone"), f.store, std::nullopt, now));
    EXPECT_FALSE(MedicalRules::canAccess(Person(*f.store.get("nurse")), QString("d-removed"), f.store, std::nullopt, now))
        << "the nurse of a removed duty";
}

// A patient summary reaches the office and those of its duty's base on the duty's day; one
// whose duty is not held, or that names none, reaches the office alone, and a person whose
// account is switched off is nobody's crew, rostered or not.
TEST(MedicalRulesTest, APatientSummaryGoesToItsDutysBaseAndTheOfficeOnly)
{
    DutyFixture f;
    f.person("office", {"secretary"});
    f.person("nurse", {"nurse"});
    // Shares role and roster entry with the nurse and differs only in the account being switched
    // off, so that alone accounts for the different answer.
    f.person("gone", {"nurse"}, {{"active", false}});
    f.put("base", "b1", {{"name", "North"}});
    f.duty("d1", "a1", "2024-05-01", "day", {{"baseId", "b1"}});
    f.roster("a1", "2024-05-02", "day", {"nurse", "gone"}, {{"baseId", "b1"}});
    const QDateTime now(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    struct Case {
        const char* person;
        std::optional<QString> dutyId;
        bool receives;
    } cases[] = {
        {"nurse", QString("d1"), true},
        {"gone", QString("d1"), false},
        {"nurse", QString("d-unknown"), false},
        {"nurse", std::nullopt, false},
        {"office", QString("d-unknown"), true},
        {"office", std::nullopt, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MedicalRules::receivesSummary(Person(*f.store.get(c.person)), c.dutyId, f.store, now), c.receives)
            << c.person << " " << c.dutyId.value_or("(none)").toStdString();
}
