/*
 * Drives the person picker through its widgets: a test starts one of the pick functions, gets a
 * task back at once, works the sheet with clicks and text, and then reads the choice from the
 * task. The fixture gives every test a fresh window and a store with Anna as pilot, Bruno as
 * doctor and Carla as coc, so the first names on show tell which roles a filter let through.
 * Events are pumped between an action and the look at its result.
 */
#include "shell_test_support.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/person_picker.h"
#include "ui/widgets/tap_area.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using UiTest::pump;

namespace {

void tap(QWidget* area)
{
    // ASSERT leaves only this helper: a missing widget is reported and not clicked, but the
    // calling test goes on.
    ASSERT_NE(area, nullptr);
    QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
}

class PersonPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = UiTest::shownWindow(700, 700);
        // Only Anna gets a weight, which the subtitle check needs for its "70 kg".
        store.addPerson(QStringLiteral("u-anna"), {QStringLiteral("pilot")}, QStringLiteral("Anna"),
                        FieldChanges{{QStringLiteral("weight"), Json(70)}});
        store.addPerson(QStringLiteral("u-bruno"), {QStringLiteral("doctor")}, QStringLiteral("Bruno"));
        store.addPerson(QStringLiteral("u-carla"), {QStringLiteral("coc")}, QStringLiteral("Carla"));
        pump();
    }

    // Looked up afresh on each call and null while no sheet is open. shownNames() uses it
    // unchecked, so a sheet must be open by then.
    PersonSheet* sheet() { return window->findChild<PersonSheet*>(); }
    QStringList shownNames()
    {
        QStringList out;
        for (const Person& p : sheet()->shown()) out << p.firstName();
        return out;
    }

    // Declared before the window, so it is destroyed after it: widgets still open at the end go
    // before the repo they were given.
    ShellTest::Store store;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(PersonPickerTest, SearchRolesAndEverybody)
{
    auto task = pickPersonOrGuest(window.get(), *store.repo, QStringLiteral("Commander"),
                                  {.roles = QList<UserRole>{UserRole::pilot}, .allowGuest = true, .noOc = false});
    pump();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_NE(window->findChild<QFrame*>(QStringLiteral("drag-handle")), nullptr);
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("Anna")});
    auto* everybody = sheet()->findChild<QPushButton*>(QStringLiteral("person-everybody"));
    ASSERT_NE(everybody, nullptr);
    everybody->click();
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("Anna"), QStringLiteral("Bruno"), QStringLiteral("Carla")}));

    auto* search = sheet()->findChild<QLineEdit*>(QStringLiteral("person-search"));
    // "  RUN " finds Bruno, so the outer spaces are dropped, case is ignored and a match inside
    // the name counts.
    search->setText(QStringLiteral("  RUN "));
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("Bruno")});
    search->setText(QStringLiteral("nobody like this"));
    EXPECT_NE(sheet()->findChild<QLabel*>(QStringLiteral("person-none")), nullptr);
    // Brings the whole list back, so that Anna is first again for the subtitle and the tap.
    search->setText(QString());

    EXPECT_EQ(PersonSheet::subtitle(sheet()->shown().first()), QStringLiteral("Captain · 70 kg"));
    tap(sheet()->findChild<QWidget*>(QStringLiteral("person-u-anna")));
    pump();
    ASSERT_TRUE(task.isReady());
    const auto choice = UiTest::awaitTask(task);
    ASSERT_TRUE(choice && choice->person);
    EXPECT_EQ(choice->person->id(), QStringLiteral("u-anna"));
    EXPECT_EQ(choice->kind, QStringLiteral("other"));
}

TEST_F(PersonPickerTest, PickPersonLeavesOutTheOperationCentreAndTheGuestChoice)
{
    // No role filter, and true as the last argument: Carla, the coc, is missing although nobody
    // asked for certain roles.
    auto task = pickPerson(window.get(), *store.repo, QStringLiteral("Who"), std::nullopt, true);
    pump();
    EXPECT_EQ(sheet()->findChild<QPushButton*>(QStringLiteral("person-everybody")), nullptr);
    EXPECT_EQ(sheet()->findChild<QPushButton*>(QStringLiteral("person-guest")), nullptr);
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("Anna"), QStringLiteral("Bruno")}));
    BottomSheet::of(sheet())->dismiss();
    pump();
    // A dismissed sheet still finishes the task, with no choice in it.
    EXPECT_EQ(UiTest::awaitTask(task), std::nullopt);
}

TEST_F(PersonPickerTest, AGuestByNameAndWeight)
{
    auto task = pickPersonOrGuest(window.get(), *store.repo, QStringLiteral("Passenger"));
    pump();
    // The search text matches nobody in the store; it becomes the suggested name of the guest.
    sheet()->findChild<QLineEdit*>(QStringLiteral("person-search"))->setText(QStringLiteral("Mario Verdi"));
    sheet()->findChild<QPushButton*>(QStringLiteral("person-guest"))->click();
    pump();
    auto* nameDialog = window->findChild<AskDialog*>();
    ASSERT_NE(nameDialog, nullptr);
    EXPECT_EQ(nameDialog->findChild<QLineEdit*>()->text(), QStringLiteral("Mario Verdi"));
    nameDialog->actionButton()->click();
    pump();
    // The name dialog may still be among the window's children, so the weight dialog is told apart
    // by its title, which carries the name just confirmed.
    AskDialog* weightDialog = nullptr;
    for (AskDialog* d : window->findChildren<AskDialog*>())
        if (d->windowTitle() == QStringLiteral("Weight of Mario Verdi")) weightDialog = d;
    ASSERT_NE(weightDialog, nullptr);
    // A decimal comma is accepted: "81,5" becomes 81.5.
    weightDialog->findChild<QLineEdit*>()->setText(QStringLiteral("81,5"));
    weightDialog->actionButton()->click();
    pump();
    ASSERT_TRUE(task.isReady());
    const auto choice = UiTest::awaitTask(task);
    ASSERT_TRUE(choice);
    EXPECT_FALSE(choice->person);
    EXPECT_EQ(choice->name, QStringLiteral("Mario Verdi"));
    EXPECT_EQ(choice->weight, 81.5);
}

TEST_F(PersonPickerTest, RosterSeatChooserGivesStandardMasses)
{
    // One mass in range and one out of it: 90 is taken over, 450 is not.
    store.repo->patch(QStringLiteral("settings"), QStringLiteral("settings"),
                      FieldChanges{{QStringLiteral("paxStandardMasses"), JsonObject{{"adultKg", 90}, {"femaleKg", 450}}}});
    const StandardMasses masses = standardMasses(*store.repo);
    EXPECT_EQ(masses.male, 90);
    EXPECT_EQ(masses.female, 78); // out of range: the default

    auto task = pickRosterPerson(window.get(), *store.repo, QStringLiteral("Seat 3"));
    pump();
    tap(window->findChild<QWidget*>(QStringLiteral("seat-woman")));
    pump();
    ASSERT_TRUE(task.isReady());
    const auto choice = UiTest::awaitTask(task);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->kind, QStringLiteral("female"));
    // The same 78 that standardMasses() gave above, so the seat follows the settings with their
    // fallback.
    EXPECT_EQ(choice->weight, 78);
}
