/*
 * Seeds a training duty in a repo, shows the training card for it in a window and works its
 * widgets as different people. A test signs somebody in, opens the card, clicks a menu or button
 * and runs the event loop; then it reads the duty back from the repo and looks at the labels. The
 * card is built from the stored duty, so a click travels through the repo before it shows. Widgets
 * are found by object names that contain record, section and item ids, so those ids have to match
 * the seeded ones.
 */
#include "support/screen_harness.h"
#include "today_fixture.h"

#include "model/lookups.h"
#include "skills/training.h"
#include "ui/today/training_card.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A training mission flown by Anna (commander) with Ben (copilot) as trainee, an instructor
// checklist of two lines, and Olga of the office.
struct TrainingCardFixture : TodayFixture, UiTest::ScreenHarness {
    static inline const QString duty = QStringLiteral("duty:act-training:2024-05-01:training-1");
    RepoBuilder* builder = nullptr;

    // The instructor checklist has one section with two items, which is where "1 of 2 lines" comes
    // from. The exam and crew checklists are stored but not on the duty, so the picker has one to
    // offer and one to leave out.
    TrainingCardFixture()
    {
        repo.patch("activity", "act-training", {{"name", "Training"}, {"active", true}});
        repo.patch("duty", duty,
                   {{"activityId", "act-training"}, {"date", "2024-05-01"}, {"shift", "day"}, {"generic", "training"},
                    {"crew.commander", JsonObject{{"userId", "u-anna"}}}, {"crew.copilot", JsonObject{{"userId", "u-ben"}}},
                    {"training.role.u-anna", "instructor"}, {"training.role.u-ben", "trainee"},
                    {"training.checklists", JsonArray{"checklist:opc"}}});
        repo.patch("checklist", "checklist:opc",
                   {{"name", "OPC"}, {"audience", "instructor"},
                    {"sections", JsonArray{JsonObject{{"id", "s1"}, {"title", "Handling"},
                                                      {"items", JsonArray{JsonObject{{"id", "i1"}, {"text", "Autorotation"}},
                                                                          JsonObject{{"id", "i2"}, {"text", "Hover"}, {"value", "IGE"}}}}}}}});
        repo.patch("checklist", "checklist:exam", {{"name", "LPC"}, {"audience", "examiner"}});
        repo.patch("checklist", "checklist:crew", {{"name", "Walk-round"}});
    }
    void open()
    {
        // The card's sheets count as found in its window.
        lookInWindow = true;
        // The duty is fetched again on each build, so a rebuilt card shows what was written since.
        // The result of get() is dereferenced unchecked: the duty must be in the repo while the
        // card is shown.
        builder = show(new RepoBuilder(repo, [this] { return trainingCard(repo, Duty(*repo.get(duty))); }), 700, 900);
    }
    // Null means either no such row or a row without a grading button. A test that expects null
    // should therefore first make sure that the row is there.
    QToolButton* grader(const char* line) const
    {
        QWidget* row = find(QString::fromLatin1(line));
        return row ? row->findChild<QToolButton*>(QStringLiteral("training-grade")) : nullptr;
    }
};

} // namespace

TEST(TrainingCard, ATraineeSeesResultsButCannotGradeNorMakeThemselfExaminer)
{
    TrainingCardFixture f;
    f.signIn("u-ben");
    f.open();
    ASSERT_TRUE(f.find("training-card"));
    ASSERT_TRUE(f.find("training-line-s1-i1"));
    EXPECT_FALSE(f.grader("training-line-s1-i1")) << "a trainee has no grading menu";
    auto* roles = f.find("training-role-u-ben")->findChild<QComboBox*>();
    ASSERT_TRUE(roles);
    // A combo box has no enabled state per entry; it sits on the model's items. The count is
    // asserted first because item() gives null for a row outside the model.
    auto* model = qobject_cast<QStandardItemModel*>(roles->model());
    ASSERT_EQ(roles->count(), 4);
    EXPECT_EQ(roles->currentText(), "Trainee");
    EXPECT_FALSE(model->item(1)->isEnabled()) << "Instructor";
    EXPECT_FALSE(model->item(2)->isEnabled()) << "Examiner";
    EXPECT_TRUE(model->item(3)->isEnabled());
    EXPECT_FALSE(f.find("training-role-u-anna")->findChild<QComboBox*>()->isEnabled())
        << "the instructor's role is the office's to take";

    // The instructor without the office's qualification cannot grade either.
    f.signIn("u-anna");
    // The card stays open while the user changes, so the event loop has to run before the row is
    // looked at again.
    UiTest::pump();
    EXPECT_FALSE(f.grader("training-line-s1-i1"));
}

TEST(TrainingCard, AQualifiedInstructorGradesLinesAndTheDoneCountFollows)
{
    TrainingCardFixture f;
    // This skill entry is what sets Anna apart from the previous test, where the same instructor
    // role gave her no grading menu.
    f.repo.patch("user", "u-anna", {{"skill.qual-instructor", JsonObject{{"taken", "2024-01-01"}, {"expires", "2026-01-01"}}}});
    f.signIn("u-anna");
    f.open();
    auto* checklist = f.find<SectionCard>("training-checklist-checklist:opc");
    ASSERT_TRUE(checklist);
    EXPECT_EQ(checklist->findChildren<QLabel*>().size() > 0, true);
    QToolButton* grade = f.grader("training-line-s1-i1");
    ASSERT_TRUE(grade);
    QAction* sat = grade->menu()->findChild<QAction*>("training-grade-sat");
    ASSERT_TRUE(sat);
    sat->trigger();
    UiTest::pump();
    // Read from the stored duty and not from the card; a result is addressed by checklist, section
    // and item id together.
    const std::optional<TrainingResult> result = TrainingFlight(Duty(*f.repo.get(f.duty))).result("checklist:opc", "s1", "i1");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->result, "sat");
    EXPECT_EQ(result->by, "u-anna");
    bool counted = false;
    // Looked up by name again, since the write may have rebuilt the card and replaced the widget
    // found earlier.
    for (QLabel* l : f.find("training-checklist-checklist:opc")->findChildren<QLabel*>()) counted |= l->text() == "Instructor · 1 of 2 lines";
    EXPECT_TRUE(counted);
    bool shown = false;
    for (QLabel* l : f.find("training-line-s1-i1")->findChildren<QLabel*>()) shown |= l->text() == "Satisfactory · Anna Rossi";
    EXPECT_TRUE(shown);

    f.grader("training-line-s1-i1")->menu()->findChild<QAction*>("training-grade-clear")->trigger();
    UiTest::pump();
    EXPECT_FALSE(TrainingFlight(Duty(*f.repo.get(f.duty))).result("checklist:opc", "s1", "i1"));
}

TEST(TrainingCard, PickingOffersOnlyInstructorAndExaminerChecklistsNotYetPicked)
{
    TrainingCardFixture f;
    f.signIn("u-olga");
    f.open();
    f.find<QPushButton>("training-add-checklist")->click();
    UiTest::pump();
    BottomSheet* sheet = f.window->findChild<BottomSheet*>();
    ASSERT_TRUE(sheet);
    // A checklist already on the duty stays in the sheet with its button disabled, while the crew
    // checklist, which names no audience, gets no button.
    EXPECT_FALSE(sheet->findChild<QPushButton*>("training-pick-checklist:opc")->isEnabled());
    EXPECT_FALSE(sheet->findChild<QPushButton*>("training-pick-checklist:crew"));
    sheet->findChild<QPushButton*>("training-pick-checklist:exam")->click();
    UiTest::pump(10);
    EXPECT_EQ(TrainingFlight(Duty(*f.repo.get(f.duty))).checklistIds(), (QStringList{"checklist:opc", "checklist:exam"}));

    // The office gives the instructor role; the kind is typed and kept trimmed.
    auto* roles = f.find("training-role-u-ben")->findChild<QComboBox*>();
    auto* model = qobject_cast<QStandardItemModel*>(roles->model());
    EXPECT_TRUE(model->item(1)->isEnabled());
    auto* kind = f.find<QLineEdit>("training-kind");
    kind->setText("  Line check ");
    // setText() does not emit editingFinished, so the signal that Enter or leaving the field would
    // send is raised by hand.
    QMetaObject::invokeMethod(kind, "editingFinished");
    UiTest::pump();
    EXPECT_EQ(TrainingFlight(Duty(*f.repo.get(f.duty))).kind(), "Line check");
    // The match ignores case: "CHECK" finds texts that have "check" in lower case.
    EXPECT_EQ(TrainingCardTexts::suggestions("CHECK"),
              (QStringList{"Operator proficiency check (OPC)", "Licence proficiency check (LPC)", "Line check"}));
}
