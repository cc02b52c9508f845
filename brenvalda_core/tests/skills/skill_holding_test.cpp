/*
 * Exercises what a person's record says about skills, access details and courses. Holdings are
 * read from JSON, rated by the share of their validity still left, and then looked up through the
 * skill tree, which may answer with another skill that covers the one asked for. Access details
 * are divided on saving: the texts become a patch for the shared record, while the password goes
 * to a storage passed in by the caller. Saving only returns the patch, so the tests apply it to
 * the store and build a new Person before they load the details again.
 */
#include "support/skills_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Files and code stay at their defaults. An expiry without a value means the skill does not run
// out.
SkillHolding holding(const char* taken, std::optional<QString> expires)
{
    SkillHolding h;
    h.taken = taken;
    h.expires = std::move(expires);
    return h;
}

} // namespace

TEST(SkillHoldingStatus, AcrossExpiryDates)
{
    struct Case {
        const char* taken;
        std::optional<QString> expires;
        const char* on;
        std::optional<qint64> daysLeft;
        SkillStatus status;
    };
    // The status follows from days left divided by days from taken to expiry. 110 / 365 is above
    // 0.3 and valid, 109 / 365 is below it and expiring, and 73 / 365 is exactly 0.2 and already
    // critical, so the lower limit belongs to critical. On the expiry day 0 days are left and the
    // skill is not yet expired. A day before the taken date still rates as valid here.
    const Case cases[] = {
        // A year of validity (365 days): 30 % left is 109.5 days, 20 % is 73.
        {"2024-01-01", "2024-12-31", "2024-01-01", 365, SkillStatus::valid},
        {"2024-01-01", "2024-12-31", "2024-09-12", 110, SkillStatus::valid},
        {"2024-01-01", "2024-12-31", "2024-09-13", 109, SkillStatus::expiring},
        {"2024-01-01", "2024-12-31", "2024-10-18", 74, SkillStatus::expiring},
        {"2024-01-01", "2024-12-31", "2024-10-19", 73, SkillStatus::critical},
        {"2024-01-01", "2024-12-31", "2024-12-31", 0, SkillStatus::critical},
        {"2024-01-01", "2024-12-31", "2025-01-01", -1, SkillStatus::expired},
        {"2024-01-01", "2024-12-31", "2023-06-01", 579, SkillStatus::valid},
        // No expiry, or one that does not read.
        {"2024-01-01", std::nullopt, "2090-01-01", std::nullopt, SkillStatus::valid},
        {"2024-01-01", "never", "2090-01-01", std::nullopt, SkillStatus::valid},
        // Expiry on or before the taken date: no span, critical until it has passed.
        {"2024-05-01", "2024-05-01", "2024-04-20", 11, SkillStatus::critical},
        {"2024-05-01", "2024-05-01", "2024-05-01", 0, SkillStatus::critical},
        {"2024-05-01", "2024-03-01", "2024-02-01", 29, SkillStatus::critical},
        {"2024-05-01", "2024-03-01", "2024-03-02", -1, SkillStatus::expired},
        // Dates with a time after them, and across a change to summer time.
        {"2024-01-01T08:00", "2024-03-31T23:00", "2024-03-30", 1, SkillStatus::critical},
    };
    for (const Case& c : cases) {
        const SkillHolding h = holding(c.taken, c.expires);
        const std::string what = std::string(c.taken) + " .. " + c.expires.value_or("none").toStdString() + " on " + c.on;
        EXPECT_EQ(h.daysLeft(c.on), c.daysLeft) << what;
        EXPECT_EQ(h.status(c.on), c.status) << what;
    }

    const SkillHolding year = holding("2024-01-01", "2024-12-31");
    // 110 / 365 is about 0.3014 and 109 / 365 about 0.2986, one on each side of the 0.3 limit.
    EXPECT_NEAR(*year.remaining("2024-09-12"), 0.301, 0.0005);
    EXPECT_NEAR(*year.remaining("2024-09-13"), 0.299, 0.0005);
    // Compared as equal because the critical limit lies exactly on this value; a rounding error
    // upwards would move the day to expiring.
    EXPECT_DOUBLE_EQ(*year.remaining("2024-10-19"), 0.2);
    // With expiry before taken there is no span to divide by, so the share is fixed: -1 once the
    // expiry has passed and 0 until then.
    EXPECT_EQ(holding("2024-05-01", "2024-03-01").remaining("2024-03-02"), -1.0);
    EXPECT_EQ(holding("2024-05-01", "2024-03-01").remaining("2024-02-01"), 0.0);
    // A day that does not read gives no share, rather than one that looks like an expired skill.
    EXPECT_EQ(year.remaining("not a date"), std::nullopt);

    const QStringList labels{"Not held", "Valid", "Expiring", "Expires soon", "Expired"};
    // The enum value is used as the index, so the order of the labels must follow the order of the
    // enumerators, starting with the status for a skill not held.
    for (SkillStatus s : allSkillStatuses) EXPECT_EQ(label(s), labels[qsizetype(s)]);
}

TEST(SkillHoldingJson, ReadsAndWrites)
{
    struct Case {
        const char* what;
        Json json;
        // False means that no holding is read at all; the expectations after it then go unused.
        bool holds;
        std::optional<QString> expires;
        std::optional<QString> code;
        qsizetype files;
    };
    // 40 characters with the blanks and 38 without them.
    const QString code40 = QStringLiteral(" ") + QString(38, u'7') + QStringLiteral(" ");
    // Only the taken date decides whether there is a holding. It must be a text that reads as a
    // date, with or without a time, so the number 20240101 is refused. A bad expiry or code is
    // dropped and the holding stays. A code of 41 characters is left out whole, not shortened.
    const Case cases[] = {
        {"no taken", JsonObject{{"expires", "2025-01-01"}}, false, {}, {}, 0},
        {"taken no date", JsonObject{{"taken", "yesterday"}}, false, {}, {}, 0},
        {"taken a number", JsonObject{{"taken", 20240101}}, false, {}, {}, 0},
        {"not a map", "2024-01-01", false, {}, {}, 0},
        {"taken with a time", JsonObject{{"taken", "2024-01-01T10:00:00Z"}}, true, {}, {}, 0},
        {"empty expiry", JsonObject{{"taken", "2024-01-01"}, {"expires", ""}}, true, {}, {}, 0},
        {"expiry no date", JsonObject{{"taken", "2024-01-01"}, {"expires", "soon"}}, true, {}, {}, 0},
        {"expiry", JsonObject{{"taken", "2024-01-01"}, {"expires", "2025-01-01"}}, true, "2025-01-01", {}, 0},
        {"code of 41", JsonObject{{"taken", "2024-01-01"}, {"code", std::string(41, 'x')}}, true, {}, {}, 0},
        {"code of 40 with blanks", JsonObject{{"taken", "2024-01-01"}, {"code", toJson(code40)}}, true, {}, QString(38, u'7'), 0},
        {"blank code", JsonObject{{"taken", "2024-01-01"}, {"code", "   "}}, true, {}, {}, 0},
        {"code a number", JsonObject{{"taken", "2024-01-01"}, {"code", 12}}, true, {}, {}, 0},
        {"files", JsonObject{{"taken", "2024-01-01"},
                             {"files", JsonArray{JsonObject{{"blob", "b1"}}, JsonObject{{"blob", ""}}, JsonObject{{"name", "x"}},
                                                 "b2", JsonObject{{"blob", "b3"}, {"name", "Cert"}, {"pdf", true}}}}},
         true, {}, {}, 2},
    };
    for (const Case& c : cases) {
        const auto h = SkillHolding::fromJson(c.json);
        ASSERT_EQ(h.has_value(), c.holds) << c.what;
        if (!h) continue;
        EXPECT_EQ(h->expires, c.expires) << c.what;
        EXPECT_EQ(h->code, c.code) << c.what;
        EXPECT_EQ(h->files.size(), c.files) << c.what;
        // Compares after one pass through fromJson, when bad values are already gone, so writing
        // must lose nothing that reading kept.
        EXPECT_EQ(SkillHolding::fromJson(h->toJson()), h) << c.what << ": round trip";
    }

    SkillHolding h = holding("2024-01-01", "2025-01-01");
    // The blanks stay in the object and are trimmed only on writing, which matters for the
    // comparison at the end of this test.
    h.code = QStringLiteral(" CA-12 ");
    h.files = {SkillFile{"b1", "Scan", true}, SkillFile{"b2", "", false}};
    // The text comparison also fixes the field order. The pdf flag is written only when true,
    // while an empty file name is written as it is.
    EXPECT_EQ(JsonText::serialize(h.toJson()),
              R"({"taken":"2024-01-01","expires":"2025-01-01","files":[{"blob":"b1","name":"Scan","pdf":true},)"
              R"({"blob":"b2","name":""}],"code":"CA-12"})");
    // The expiry holds a null string here, not an absent value, and both are left out of the JSON.
    // Empty files and a missing code are left out too.
    EXPECT_EQ(JsonText::serialize(holding("2024-01-01", QString()).toJson()), R"({"taken":"2024-01-01"})");
    // The argument replaces the file list, so an empty one clears it while the code is carried
    // over.
    EXPECT_EQ(h.copyWith({}).files.size(), 0);
    EXPECT_EQ(h.copyWith({}).code, h.code);
    const FieldChanges patch = SkillTree::holdingPatch("ppl", h);
    ASSERT_EQ(patch.size(), 1u);
    EXPECT_EQ(patch.begin()->first, "skill.ppl");
    // The right side also goes through JSON, because h itself still has the untrimmed code and
    // would not be equal.
    EXPECT_EQ(SkillHolding::fromJson(patch.begin()->second), SkillHolding::fromJson(h.toJson()));
}

TEST(SkillHoldingOfPerson, ThroughTheTree)
{
    SkillsFixture f;
    // The courses add the ca node used below, which the default tree alone does not have.
    const SkillTree tree = SkillTree::defaults().withCourses(SkillTree::defaultCourses());
    const Person atplOnly = f.person("a", {"pilot"}, {{"skill.atpl", SkillsFixture::holding("2020-02-01", "2030-02-01")},
                                                      {"skill.medical1", SkillsFixture::holding("2024-01-01", "2024-12-31")}});
    // The holding for cpl ran out in 2019 while atpl runs to 2030, so the two sources give
    // different answers.
    const Person both = f.person("b", {"pilot"}, {{"skill.atpl", SkillsFixture::holding("2020-02-01", "2030-02-01")},
                                                  {"skill.cpl", SkillsFixture::holding("2018-01-01", "2019-01-01")}});
    const Person oc = f.person("oc", {"coc", "pilot"}, {{"skill.cpl", SkillsFixture::holding("2018-01-01")}});
    const Person ca = f.person("ca", {"pilot"}, {{"skill.ca", SkillsFixture::holding("2024-01-01", "2024-02-01")}});

    // viaOf names the covering skill only when the person has no holding of the skill itself. No
    // value can therefore mean held directly, as for atpl, or not held at all, as for ppl.
    EXPECT_EQ(SkillTree::viaOf(atplOnly, "cpl"), "atpl");
    EXPECT_EQ(tree.holding(atplOnly, "cpl")->taken, "2020-02-01") << "held through atpl with the atpl dates";
    EXPECT_EQ(SkillTree::viaOf(atplOnly, "medical2"), "medical1");
    EXPECT_EQ(SkillTree::viaOf(atplOnly, "atpl"), std::nullopt) << "the covering skill is not covered back";
    EXPECT_EQ(SkillTree::viaOf(atplOnly, "ppl"), std::nullopt);
    EXPECT_EQ(SkillTree::viaOf(both, "cpl"), std::nullopt);
    EXPECT_EQ(tree.holding(both, "cpl")->taken, "2018-01-01") << "the own holding wins";
    // An expired holding of the skill itself is not replaced by the valid one that would cover it.
    EXPECT_EQ(tree.status(both, "cpl", "2024-01-01"), SkillStatus::expired);

    // With coc beside pilot the tree does not report cpl, although the record has it. Code that
    // reads the record directly, as the last check here does, gets a different answer from code
    // that asks the tree.
    EXPECT_EQ(tree.holding(oc, "cpl"), std::nullopt);
    EXPECT_EQ(tree.status(oc, "cpl", "2024-01-01"), SkillStatus::none);
    EXPECT_EQ(SkillTree::viaOf(oc, "cpl"), std::nullopt);
    EXPECT_EQ(SkillsOfPerson::skills(oc).size(), 1) << "the record still holds the field";

    EXPECT_EQ(tree.holding(ca, "ca")->expires, std::nullopt) << "the ca node never expires";
    EXPECT_EQ(tree.status(ca, "ca", "2030-01-01"), SkillStatus::valid);
    // The same record gives two results: the node removes the expiry on lookup, and the stored
    // date of 2024-02-01 is left as it was.
    EXPECT_EQ(SkillTree::defaults().status(ca, "ca", "2030-01-01"), SkillStatus::expired)
        << "a tree without the node keeps the expiry date";
    EXPECT_EQ(tree.status(ca, "ppl", "2024-01-01"), SkillStatus::none);

    struct ValidCase {
        const char* skill;
        const char* on;
        bool valid;
    };
    // isValidOn is stricter than status about the start: a day before the taken date does not
    // count. On 2024-12-20 only 11 of 365 days are left, which is critical but still valid.
    const ValidCase valid[] = {
        {"medical1", "2023-12-31", false}, // before taken
        {"medical1", "2024-01-01", true},
        {"medical1", "2024-12-20", true},  // critical still counts
        {"medical1", "2025-01-01", false}, // expired
        {"medical2", "2024-06-01", true},  // through medical1
        {"ppl", "2024-06-01", false},
    };
    for (const ValidCase& c : valid) EXPECT_EQ(tree.isValidOn(atplOnly, c.skill, c.on), c.valid) << c.skill << " " << c.on;
}

TEST(SkillsOfPersonRecord, FieldsAndRights)
{
    SkillsFixture f;
    // Mixes good and unreadable fields, with b before a to tell field order from sorted order. The
    // entry y has nothing but a password, and that is enough to keep it, while blank is dropped
    // for having only empty texts.
    const Person p = f.person("p", {"nurse"},
                              {{"skill.b", SkillsFixture::holding("2024-01-01")},
                               {"skill.bad", JsonObject{{"taken", 1}}},
                               {"skillAccess.x", JsonObject{{"link", "academy.example"}}},
                               {"skill.a", SkillsFixture::holding("2023-01-01")},
                               {"skillAccess.blank", JsonObject{{"notes", " "}, {"username", ""}}},
                               {"skillAccess.y", JsonObject{{"password", "old"}}}});
    QStringList ids;
    for (const auto& [id, h] : SkillsOfPerson::skills(p)) ids.append(id);
    EXPECT_EQ(ids, (QStringList{"b", "a"})) << "field order, unreadable ones left out";
    ids.clear();
    for (const auto& [id, a] : SkillsOfPerson::skillAccess(p)) ids.append(id);
    EXPECT_EQ(ids, (QStringList{"x", "y"}));
    EXPECT_EQ(SkillsOfPerson::access(p, "x")->link, "academy.example");
    EXPECT_EQ(SkillsOfPerson::access(p, "blank"), std::nullopt);
    EXPECT_EQ(SkillsOfPerson::skill(p, "b")->taken, "2024-01-01");
    // A field that does not read as a holding is treated like one that is not there.
    EXPECT_EQ(SkillsOfPerson::skill(p, "bad"), std::nullopt);
    EXPECT_TRUE(SkillsOfPerson::holdsSkills(p));

    // The right to manage people comes from the person's own added access here, not from the pilot
    // role.
    const Person manager = f.person("m", {"pilot"}, {{"accessAdd", JsonArray{"fn.managePeople"}}});
    const Person creator = f.person("r", {"creator"});
    // A person sees their own skills without any special right, but not those of someone else.
    EXPECT_TRUE(SkillsOfPerson::canSeeSkillsOf(p, "p"));
    EXPECT_FALSE(SkillsOfPerson::canSeeSkillsOf(p, "m"));
    EXPECT_TRUE(SkillsOfPerson::canSeeSkillsOf(manager, "p"));
    EXPECT_TRUE(SkillsOfPerson::canSeeSkillsOf(creator, "p")) << "a creator has every right";
}

TEST(SkillAccessDetails, EmptinessAndLinks)
{
    EXPECT_FALSE((SkillAccess{"", "", "", "secret"}.isEmpty())) << "a password alone is not empty";
    // The order is notes, link, username, password. The first three are trimmed before the test,
    // and the password is not, so a single blank in it counts.
    EXPECT_TRUE((SkillAccess{" ", "\t", "  ", ""}.isEmpty()));
    EXPECT_FALSE((SkillAccess{"", "", "", " "}.isEmpty())) << "the password counts as typed";
    // The number and the boolean are skipped, and with nothing left the result is no value, not an
    // empty object.
    EXPECT_EQ(SkillAccess::fromJson(JsonObject{{"notes", 4}, {"link", true}}), std::nullopt) << "only texts are read";
    EXPECT_EQ(SkillAccess::fromJson("text"), std::nullopt);

    // A link without a scheme gets https, outer blanks go, and scheme and host turn to lower case.
    // Only http and https with a host come through, so callers must expect no value for other
    // texts.
    const std::pair<const char*, std::optional<QString>> links[] = {
        {"academy.example/course?id=4", "https://academy.example/course?id=4"},
        {"  http://academy.example  ", "http://academy.example"},
        {"HTTPS://Academy.example/x", "https://academy.example/x"},
        {"ftp://academy.example", std::nullopt},
        {"academy example", std::nullopt},
        {"https://", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [link, uri] : links) EXPECT_EQ((SkillAccess{"", link, "", ""}.uri()), uri) << link;
}

TEST(SkillAccessDetails, PasswordStaysInProtectedStorage)
{
    SkillsFixture f;
    MemoryCoursePasswords passwords;
    const SkillAccess typed{" Room 4 ", "academy.example", " jdoe ", "s3cret pass"};

    const auto patch = SkillAccessStore::save("p", "crm", typed, passwords);
    // No value means the save was refused, so the result must be checked before the patch is used.
    ASSERT_TRUE(patch);
    ASSERT_EQ(patch->size(), 1u);
    EXPECT_EQ(patch->begin()->first, "skillAccess.crm");
    // The three texts are trimmed on saving; the password is stored as typed.
    EXPECT_EQ(JsonText::serialize(patch->begin()->second), R"({"notes":"Room 4","link":"academy.example","username":"jdoe"})")
        << "no password in the shared record";
    EXPECT_EQ(passwords.read(SkillAccessStore::passwordKey("p", "crm")), "s3cret pass");

    f.store.patch("user", "p", *patch);
    // Built again from the store, so that it contains the patch just applied.
    const Person p(*f.store.get("p"));
    const auto loaded = SkillAccessStore::load(p, "crm", passwords);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->password, "s3cret pass");
    EXPECT_EQ(loaded->username, "jdoe");
    // The shared texts still load with an empty password, so a missing password does not hide the
    // other details.
    EXPECT_EQ(SkillAccessStore::load(p, "crm", MemoryCoursePasswords())->password, "") << "another device has none";

    // Only a password: nothing is shared.
    const auto onlyPassword = SkillAccessStore::save("p", "sms", SkillAccess{"", "", "", "pw"}, passwords);
    ASSERT_TRUE(onlyPassword);
    // The field value is null, so the shared record does not reveal that a password exists. The
    // load below finds the entry through the password storage alone, since this patch was not
    // applied.
    EXPECT_TRUE(onlyPassword->begin()->second.is_null());
    EXPECT_EQ(SkillAccessStore::load(p, "sms", passwords)->password, "pw");

    // A device without protected storage refuses the password and changes nothing.
    MemoryCoursePasswords none;
    none.setAvailable(false);
    // The refusal covers the whole save: no patch is returned for the texts either, so a caller
    // cannot store half of the details.
    EXPECT_EQ(SkillAccessStore::save("p", "crm", typed, none), std::nullopt);
    EXPECT_TRUE(SkillAccessStore::save("p", "crm", SkillAccess{"", "academy.example", "", ""}, none))
        << "details without a password need no protected storage";

    // A password an older program left in the shared record is moved away on saving.
    f.store.patch("user", "p", {{"skillAccess.old", JsonObject{{"username", "u"}, {"password", "clear"}}}});
    const Person again(*f.store.get("p"));
    MemoryCoursePasswords device;
    // The device storage is still empty, so the password comes from the shared record.
    auto legacy = SkillAccessStore::load(again, "old", device);
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->password, "clear");
    const auto moved = SkillAccessStore::save("p", "old", *legacy, device);
    // The returned patch has the user name without the password. It must be applied to the store,
    // or the old field with the password stays there.
    EXPECT_EQ(JsonText::serialize(moved->begin()->second), R"({"username":"u"})");
    EXPECT_EQ(device.read(SkillAccessStore::passwordKey("p", "old")), "clear");

    // Clearing the password removes it from the storage.
    legacy->password.clear();
    // Saving an empty password deletes the stored entry, so a later read gives no value rather
    // than an empty text.
    SkillAccessStore::save("p", "old", *legacy, device);
    EXPECT_EQ(device.read(SkillAccessStore::passwordKey("p", "old")), std::nullopt);
}

TEST(CourseTasks, AssignedDoneAuthorisedCertificate)
{
    SkillsFixture f;
    // A task is put together from separate fields that share the course id: courseTask gives the
    // assigned and due dates, courseDone the date it was done. The entries bad and text have no
    // readable assignment, the first because its date is a number, the second because it is not a
    // map.
    const Person p = f.person("p", {"pilot"},
                              {{"courseTask.crm", CourseTask::assignJson("2024-03-01", QString("2024-04-01"))},
                               {"courseTask.bad", JsonObject{{"assigned", 20240301}}},
                               {"courseTask.text", "2024-03-01"},
                               {"courseTask.sms", CourseTask::assignJson("2024-03-02", QString())},
                               {"courseTask.mel", JsonObject{{"assigned", "2024-03-03"}, {"due", ""}}},
                               {"courseDone.crm", "2024-03-20"},
                               {"courseDone.sms", ""},
                               {"courseAuth.crm", "2024-03-05"},
                               {"courseAuth.sms", ""},
                               {"courseCert.crm", JsonObject{{"valid", false}, {"code", "X1"}}},
                               {"courseCert.sms", "valid"}});
    const QList<CourseTask> tasks = CourseTasksOfPerson::courseTasks(p);
    ASSERT_EQ(tasks.size(), 3);
    // Tasks follow field order, and the members are course id, assigned date, due date and done
    // date.
    EXPECT_EQ(tasks[0], (CourseTask{"crm", "2024-03-01", "2024-04-01", "2024-03-20"}));
    EXPECT_EQ(tasks[1], (CourseTask{"sms", "2024-03-02", std::nullopt, std::nullopt})) << "an empty done date is not done";
    // An empty due date reads as no due date, the same as the null string passed for sms.
    EXPECT_EQ(tasks[2], (CourseTask{"mel", "2024-03-03", std::nullopt, std::nullopt}));
    EXPECT_EQ(CourseTasksOfPerson::courseAuthorized(p, "crm"), "2024-03-05");
    EXPECT_EQ(CourseTasksOfPerson::courseAuthorized(p, "sms"), std::nullopt);
    // A certificate marked as not valid is still returned, so callers must look at its content.
    // One that is plain text instead of a map counts as missing, as the next check shows.
    EXPECT_EQ(JsonText::serialize(*CourseTasksOfPerson::courseCertificate(p, "crm")), R"({"valid":false,"code":"X1"})");
    EXPECT_EQ(CourseTasksOfPerson::courseCertificate(p, "sms"), std::nullopt);
    EXPECT_EQ(JsonText::serialize(CourseTask::assignJson("2024-03-02", std::nullopt)), R"({"assigned":"2024-03-02"})");

    // One patch takes away the task together with its done and authorised dates. If those stayed
    // behind, assigning the course again would show it as done at once.
    f.store.patch("user", "p", CourseTask::removal("crm"));
    const Person after(*f.store.get("p"));
    // sms and mel remain, so the removal touches just the fields of the named course.
    EXPECT_EQ(CourseTasksOfPerson::courseTasks(after).size(), 2);
    EXPECT_FALSE(after.record().has("courseDone.crm"));
    EXPECT_FALSE(after.record().has("courseAuth.crm"));
    EXPECT_TRUE(after.record().has("courseCert.crm")) << "the partner's certificate is not ours to clear";
}
