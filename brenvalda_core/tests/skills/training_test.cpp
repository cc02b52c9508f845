/*
 * Tests the data side of training flights: roles, linked checklists and graded lines are all
 * fields of one duty record. The methods that change something return a patch and store nothing
 * themselves, so the tests apply it to the store and then build a new TrainingFlight to read it
 * back. Progress comes from comparing the stored results with the lines the checklist has now. The
 * last test covers the cleaning of checklist ids and sections that this count and the result keys
 * build on.
 */
#include "model/checklists.h"
#include "support/duty_fixture.h"
#include "skills/training.h"

#include <gtest/gtest.h>

namespace {

// Numbers the items from 0 after the prefix, so section("s1", 4) has the lines i0 to i3.
JsonObject section(const char* id, int items, const char* prefix = "i")
{
    JsonArray list;
    for (int i = 0; i < items; ++i) list.emplace_back(JsonObject{{"id", toJson(QStringLiteral("%1%2").arg(prefix).arg(i))}, {"text", "Check"}});
    return JsonObject{{"id", id}, {"title", " Part "}, {"items", list}};
}

// The duty and its checklist mix good entries with ones the readers must skip: a role in the wrong
// case, a number, a null, a checklist id that is no text, a repeated section and a section id with
// a space. flight and checklist read the store on each call, so a patch shows up the next time
// they are called.
struct TrainingFixture : DutyFixture {
    TrainingFixture()
    {
        duty("duty:act-training:2024-05-10:training-1", "act-training", "2024-05-10", "day",
             {{"training.role.ins", "instructor"},
              {"training.role.exa", "examiner"},
              {"training.role.tr1", "trainee"},
              {"training.role.tr2", "trainee"},
              {"training.role.odd", "Trainee"},
              {"training.role.num", 3},
              {"training.role.gone", nullptr},
              {"training.kind", "OPC"},
              {"training.checklists", JsonArray{"checklist:abc", 5, "checklist:def"}}});
        put("checklist", "checklist:abc",
            {{"name", "Instructor checks"},
             {"sections", JsonArray{section("s1", 4), section("s2", 0), section("s3", 6, "j"), section("s1", 9),
                                    JsonObject{{"id", "bad id"}, {"items", JsonArray{JsonObject{{"id", "x"}}}}}}}});
    }
    static inline const QString dutyId = QStringLiteral("duty:act-training:2024-05-10:training-1");
    TrainingFlight flight() const { return TrainingFlight(dutyView(dutyId)); }
    Checklist checklist() const { return Checklist(*store.get("checklist:abc")); }
};

} // namespace

TEST(TrainingFlightRoles, RolesKindAndChecklists)
{
    TrainingFixture f;
    const TrainingFlight t = f.flight();
    EXPECT_TRUE(TrainingFlight::isTraining(t.duty()));
    // This duty has a training kind and the word training in another field, but its activity is
    // act-hems.
    f.duty("duty:act-hems:2024-05-10:day", "act-hems", "2024-05-10", "day", {{"training.kind", "OPC"}, {"generic", "training"}});
    EXPECT_FALSE(TrainingFlight::isTraining(f.dutyView("duty:act-hems:2024-05-10:day")))
        << "only the reserved activity makes a training flight";

    EXPECT_EQ(t.kind(), "OPC");
    EXPECT_EQ(t.roleOf("ins"), "instructor");
    EXPECT_EQ(t.roleOf("odd"), std::nullopt) << "role keys compare exactly";
    EXPECT_EQ(t.roleOf("num"), std::nullopt);
    EXPECT_EQ(t.roleOf("gone"), std::nullopt);
    EXPECT_EQ(t.withRole("trainee"), (QStringList{"tr1", "tr2"}));
    EXPECT_EQ(t.withRole("Trainee"), QStringList());
    EXPECT_TRUE(t.hasInstructor());
    EXPECT_EQ(t.checklistIds(), (QStringList{"checklist:abc", "checklist:def"}));
    const QStringList labels{"Instructor", "Examiner", "Trainee"};
    for (qsizetype i = 0; i < 3; ++i) EXPECT_EQ(TrainingFlight::roleLabel(TrainingFlight::roles()[i]), labels[i]);
    EXPECT_EQ(TrainingFlight::roleLabel("observer"), "Trainee");

    // Each change is a patch with a single field, so begin reaches it. A null value clears the
    // role.
    EXPECT_EQ(JsonText::serialize(TrainingFlight::roleChange("p", QString("examiner")).begin()->second), R"("examiner")");
    EXPECT_TRUE(TrainingFlight::roleChange("p", std::nullopt).begin()->second.is_null());
    EXPECT_EQ(TrainingFlight::kindChange("  Line check ").begin()->second, toJson(QStringLiteral("Line check")));
    // The rewritten list loses the stray number 5, and adding an id that is already there does not
    // repeat it.
    EXPECT_EQ(JsonText::serialize(t.withChecklist("checklist:new").begin()->second), R"(["checklist:abc","checklist:def","checklist:new"])");
    EXPECT_EQ(JsonText::serialize(t.withChecklist("checklist:abc").begin()->second), R"(["checklist:abc","checklist:def"])");
    EXPECT_EQ(JsonText::serialize(t.withoutChecklist("checklist:abc").begin()->second), R"(["checklist:def"])");
}

TEST(TrainingFlightResults, ReadRules)
{
    struct Case {
        const char* what;
        Json json;
        std::optional<TrainingResult> expected;
    };
    const QDateTime at(QDate(2024, 5, 10), QTime(8, 30), Qt::UTC);
    // A known result and a readable time are required, while a grader that is absent or not text
    // becomes empty. 10:30 at +02:00 is the same instant as 08:30 UTC.
    const Case cases[] = {
        {"complete", JsonObject{{"result", "sat"}, {"by", "ins"}, {"at", "2024-05-10T08:30:00.000Z"}}, TrainingResult{"sat", "ins", at}},
        {"without milliseconds", JsonObject{{"result", "na"}, {"by", "ins"}, {"at", "2024-05-10T08:30:00Z"}}, TrainingResult{"na", "ins", at}},
        {"with an offset", JsonObject{{"result", "done"}, {"at", "2024-05-10T10:30:00+02:00"}}, TrainingResult{"done", "", at}},
        {"grader not text", JsonObject{{"result", "unsat"}, {"by", 4}, {"at", "2024-05-10T08:30:00Z"}}, TrainingResult{"unsat", "", at}},
        {"unknown result", JsonObject{{"result", "good"}, {"at", "2024-05-10T08:30:00Z"}}, std::nullopt},
        {"result in capitals", JsonObject{{"result", "SAT"}, {"at", "2024-05-10T08:30:00Z"}}, std::nullopt},
        {"no time", JsonObject{{"result", "sat"}, {"by", "ins"}}, std::nullopt},
        {"time that does not read", JsonObject{{"result", "sat"}, {"at", "yesterday"}}, std::nullopt},
        {"not a map", "sat", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = TrainingResult::fromJson(c.json);
        EXPECT_EQ(r.has_value(), c.expected.has_value()) << c.what;
        if (r && c.expected) {
            EXPECT_EQ(r->result, c.expected->result) << c.what;
            EXPECT_EQ(r->by, c.expected->by) << c.what;
            EXPECT_EQ(r->at.toMSecsSinceEpoch(), c.expected->at.toMSecsSinceEpoch()) << c.what;
        }
    }
    EXPECT_EQ(TrainingResult::keys(), (QStringList{"done", "sat", "unsat", "na"}));
    EXPECT_EQ(TrainingResult::label("unsat"), "Unsatisfactory");
    EXPECT_EQ(TrainingResult::label("na"), "Not applicable");
    // The prefix up to the colon is dropped from the key; an id without it goes in whole.
    EXPECT_EQ(TrainingFlight::resultKey("checklist:abc", "s1", "i0"), "training.t.abc.s1.i0");
    EXPECT_EQ(TrainingFlight::resultKey("own-list", "s1", "i0"), "training.t.own-list.s1.i0");
}

TEST(TrainingFlightResults, RoundTripThroughTheDuty)
{
    TrainingFixture f;
    // 10:15 local is 08:15 UTC here, and the 250 milliseconds show that the stored text keeps
    // them.
    const QDateTime now = localTime(2024, 5, 10, 10, 15).addMSecs(250);
    struct Case {
        const char* grader;
        const char* section;
        const char* item;
        std::optional<QString> result;
    };
    // outsider has no role on the duty and still gets a patch, because this level turns away
    // trainees and missing graders and does not look at qualifications.
    const Case cases[] = {
        {"ins", "s1", "i0", "done"}, {"ins", "s1", "i1", "sat"}, {"exa", "s3", "j0", "unsat"},
        {"exa", "s3", "j5", "na"},   {"outsider", "s3", "j2", "sat"},
    };
    for (const Case& c : cases) {
        const auto patch = f.flight().grade("checklist:abc", c.section, c.item, c.result, QString(c.grader), now);
        ASSERT_TRUE(patch) << c.grader;
        EXPECT_EQ(patch->begin()->first, TrainingFlight::resultKey("checklist:abc", c.section, c.item));
        f.store.patch("duty", TrainingFixture::dutyId, *patch);
        const auto stored = f.flight().result("checklist:abc", c.section, c.item);
        ASSERT_TRUE(stored) << c.item;
        EXPECT_EQ(stored->result, *c.result);
        EXPECT_EQ(stored->by, c.grader);
        EXPECT_EQ(stored->at, now) << "the same instant, stored in UTC";
    }
    // Reads the raw field, since comparing instants alone would not show that UTC is what gets
    // stored.
    const QString stored = *f.store.get(TrainingFixture::dutyId)->str(u"training.t.abc.s1.i0");
    EXPECT_TRUE(stored.contains(R"("at":"2024-05-10T08:15:00.250Z")")) << stored.toStdString();

    EXPECT_EQ(TrainingFlight::lines(f.checklist()), 10) << "sections of 4, 0 and 6 lines; a repeated section id and a bad one are skipped";
    // Any valid result counts as done, unsat and na included, so five graded lines of ten give 5.
    EXPECT_EQ(f.flight().done(f.checklist()), 5);

    // Results of lines the checklist no longer has and unreadable results do not count.
    f.store.patch("duty", TrainingFixture::dutyId,
                  {{"training.t.abc.s1.i9", TrainingResult{"sat", "ins", now}.toJson()},
                   {"training.t.abc.s1.i2", JsonObject{{"result", "great"}, {"at", "2024-05-10T08:00:00Z"}}},
                   {"training.t.abc.s1.i3", JsonObject{{"result", "sat"}, {"at", "soon"}}}});
    // s1 has the lines i0 to i3, so i9 belongs to nothing. i2 and i3 do exist, but one has an
    // unknown result and the other an unreadable time.
    EXPECT_EQ(f.flight().done(f.checklist()), 5);

    // Clear removes the grade.
    const auto cleared = f.flight().grade("checklist:abc", "s1", "i0", std::nullopt, QString("ins"), now);
    ASSERT_TRUE(cleared);
    // Clearing writes null to the field, after which the line reads as ungraded and the count
    // falls from 5 to 4.
    EXPECT_TRUE(cleared->begin()->second.is_null());
    f.store.patch("duty", TrainingFixture::dutyId, *cleared);
    EXPECT_EQ(f.flight().result("checklist:abc", "s1", "i0"), std::nullopt);
    EXPECT_EQ(f.flight().done(f.checklist()), 4);
}

TEST(TrainingFlightResults, TraineesNeverGradeTheirOwnCheck)
{
    TrainingFixture f;
    const TrainingFlight t = f.flight();
    const QDateTime now = localTime(2024, 5, 10, 10);
    struct Case {
        std::optional<QString> grader;
        std::optional<QString> result;
        bool allowed;
    };
    // Clearing needs the same right as grading, so tr2 is refused too. An empty grader is treated
    // like a missing one. odd may grade because the stored Trainee is not the role trainee, and
    // excellent fails as a result that is not in keys.
    const Case cases[] = {
        {"tr1", "sat", false},         {"tr2", std::nullopt, false}, {std::nullopt, "sat", false}, {"", "done", false},
        {"ins", "sat", true},          {"exa", std::nullopt, true},  {"odd", "done", true},        {"ins", "excellent", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.grade("checklist:abc", "s1", "i0", c.result, c.grader, now).has_value(), c.allowed)
            << c.grader.value_or("none").toStdString() << " " << c.result.value_or("clear").toStdString();
    }
    EXPECT_FALSE(t.canGrade(QString("tr1")));
    EXPECT_TRUE(t.canGrade(QString("ins")));
}

TEST(ChecklistSections, ReadForTraining)
{
    TrainingFixture f;
    const QList<ChecklistSection> sections = f.checklist().sections();
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].title, "Part");
    EXPECT_EQ(sections[0].items.size(), 4);
    EXPECT_EQ(sections[2].items[5].id, "j5");

    // Ids are trimmed and may then hold up to 64 characters; inner spaces, letters such as é, and
    // values that are not text give no id.
    const std::pair<Json, std::optional<QString>> ids[] = {
        {" ok_id-1 ", "ok_id-1"}, {"", std::nullopt},        {"a b", std::nullopt}, {"é", std::nullopt},
        {5, std::nullopt},        {toJson(QString(64, u'x')), QString(64, u'x')}, {toJson(QString(65, u'x')), std::nullopt},
    };
    for (const auto& [value, id] : ids) EXPECT_EQ(Checklists::cleanId(value), id) << JsonText::serializeStd(value);
    EXPECT_EQ(Checklists::keyPart("checklist:abc"), "abc");
    EXPECT_EQ(Checklists::keyPart("abc"), "abc");

    const auto items = ChecklistSection::fromJson(JsonObject{
        {"id", "s"}, {"items", JsonArray{JsonObject{{"id", "a"}, {"text", " One "}}, JsonObject{{"id", "a"}, {"text", "Two"}},
                                         JsonObject{{"text", "no id"}}, "x"}}});
    ASSERT_TRUE(items);
    // The first of two items with the same id wins, with its text trimmed; the item without an id
    // and the bare text are skipped.
    EXPECT_EQ(items->items, (QList<ChecklistItem>{{"a", "One"}}));
}
