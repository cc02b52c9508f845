/*
 * Tests who may grade a training flight and who may hand out roles on it. The fixture creates
 * seven people and one duty that gives five of them a role, and grades joins a person, that duty
 * and a day into one question. Grading needs a matching qualification that is in force on the day
 * and is closed to trainees, while changing roles depends on whether the person manages people.
 */
#include "skills/training_rights.h"
#include "support/duty_fixture.h"

#include <gtest/gtest.h>

namespace {

struct TrainingRightsFixture : DutyFixture {
    TrainingRightsFixture()
    {
        const JsonObject held{{"taken", "2024-01-01"}, {"expires", "2025-01-01"}};
        person("u-ins", {"pilot"}, {{"skill.qual-instructor", held}});
        person("u-exa", {"pilot"}, {{"skill.qual-instructor", held}});
        person("u-tr", {"pilot"}, {{"skill.qual-instructor", held}, {"skill.qual-examiner", held}});
        person("u-off", {"secretary"}, {{"skill.qual-examiner", held}});
        person("u-off2", {"secretary"});
        person("u-off-tr", {"secretary"}, {{"skill.qual-instructor", held}, {"skill.qual-examiner", held}});
        // The taken date has a time of day, and the tests compare whole days: 2024-05-10 counts in
        // full and 2024-05-09 does not.
        person("u-exa2", {"pilot"}, {{"skill.qual-examiner", {{"taken", "2024-05-10T09:30:00.000Z"}, {"expires", "2025-01-01"}}}});
        duty("d-t", "act-training", "2024-05-10", "day",
             {{"training.role.u-ins", "instructor"}, {"training.role.u-exa", "examiner"}, {"training.role.u-tr", "trainee"},
              {"training.role.u-off-tr", "trainee"}, {"training.role.u-exa2", "examiner"}});
    }
    // Dereferences the stored record, so the id has to be one the fixture created.
    std::optional<Person> who(const char* id) const { return Person(*store.get(id)); }
    bool grades(const char* id, const char* day = "2024-05-10") const
    {
        return TrainingRights::canGrade(who(id), TrainingFlight(dutyView("d-t")), day);
    }
};

TEST(TrainingRights, OnlyAQualifiedGraderWhoIsNoTraineeGrades)
{
    TrainingRightsFixture f;
    // The term includes both its first and its last day: u-ins may grade on 2025-01-01 and no
    // longer on 2025-01-02. A role needs its own qualification, so the instructor one does not
    // serve an examiner.
    struct Case {
        const char* person;
        const char* day;
        bool grades;
        const char* why;
    } cases[] = {
        {"u-ins", "2024-05-10", true, "instructor with the instructor qualification"},
        {"u-ins", "2023-12-31", false, "before the qualification was taken"},
        {"u-ins", "2025-01-02", false, "after it expired"},
        {"u-exa", "2024-05-10", false, "examiner holding only the instructor qualification"},
        {"u-tr", "2024-05-10", false, "a trainee, even a qualified one, never grades their own check"},
        {"u-off-tr", "2024-05-10", false, "nor does a qualified people manager who is the trainee"},
        {"u-exa2", "2024-05-10", true, "an examiner on the day the examiner qualification was taken"},
        {"u-exa2", "2024-05-09", false, "the day before it"},
        {"u-ins", "2024-10-01", true, "with the qualification expiring"},
        {"u-ins", "2025-01-01", true, "on the day the qualification expires"},
        {"u-off", "2024-05-10", true, "a qualified people manager without a role"},
        {"u-off2", "2024-05-10", false, "a people manager without a qualification"},
    };
    for (const Case& c : cases) EXPECT_EQ(f.grades(c.person, c.day), c.grades) << c.why;
    EXPECT_FALSE(TrainingRights::canGrade(std::nullopt, TrainingFlight(f.dutyView("d-t")), "2024-05-10"));
}

TEST(TrainingRights, InstructorAndExaminerRolesComeOnlyFromPeopleManagers)
{
    TrainingRightsFixture f;
    const std::optional<QString> none;
    const auto r = [](const char* role) { return std::optional<QString>(QString::fromLatin1(role)); };
    // A change that touches instructor or examiner is refused to pilots, taking the role away as
    // well as giving it. Adding a trainee is open to them, and a role that stays the same passes.
    EXPECT_FALSE(TrainingRights::canSetRole(f.who("u-tr"), r("trainee"), r("examiner")));
    EXPECT_FALSE(TrainingRights::canSetRole(f.who("u-tr"), r("instructor"), none));
    EXPECT_TRUE(TrainingRights::canSetRole(f.who("u-ins"), none, r("trainee")));
    EXPECT_TRUE(TrainingRights::canSetRole(f.who("u-tr"), r("instructor"), r("instructor"))) << "an unchanged role";
    EXPECT_TRUE(TrainingRights::canSetRole(f.who("u-off"), r("trainee"), r("examiner")));
    EXPECT_FALSE(TrainingRights::canSetRole(std::nullopt, none, r("trainee")));
    EXPECT_TRUE(TrainingRights::canOffer(f.who("u-off2"), "instructor"));
    EXPECT_FALSE(TrainingRights::canOffer(f.who("u-ins"), "instructor"));
}

} // namespace
