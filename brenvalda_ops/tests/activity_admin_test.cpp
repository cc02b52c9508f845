// The base and activity administration as a base manager uses it: an activity configured end
// to end in its editor and a duty started on it with that configuration, the text lists, the
// duty task lists, the category settings, the global LIDs, the base and terminal editors, and
// the sections that stay as the user left them.
#include "support/screen_harness.h"
#include "duty/duty_checklist.h"
#include "duty/duty_tasks.h"
#include "flight/cargo_items.h"
#include "flight/lid.h"
#include "model/lookups.h"
#include "today_fixture.h"
#include "ui/admin/activity_cards.h"
#include "ui/admin/duty_task_list_page.h"
#include "ui/admin/fuel_plan_bar.h"
#include "ui/admin/duty_tasks_section.h"
#include "ui/admin/activity_editor.h"
#include "ui/admin/base_editor.h"
#include "ui/admin/category_settings_screen.h"
#include "ui/admin/global_lids_body.h"
#include "ui/admin/lid_presets.h"
#include "ui/admin/person_admin.h"
#include "ui/admin/terminal_editor.h"
#include "ui/admin/text_list_editor.h"
#include "ui/base/base_detail.h"
#include "ui/base/base_screen.h"
#include "ui/map/location_picker.h"
#include "ui/shared/alarm/alarm_text_dialog.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Tests start signed in as u-olga, who may edit bases, activities and people. A test about another
// viewer calls signIn again before it opens its page, so that the page is built for that person.
struct ActivityAdminFixture : TodayFixture, UiTest::ScreenHarness {
    ActivityAdminFixture() { signIn("u-olga"); }

    void open(QWidget* page, int width = 900, int height = 1400) { show(page, width, height); }
    // A line of a field is left with Enter, as a person at a keyboard does.
    void type(AutoField* field, const QString& text) { UiTest::typeIntoField(field, text); }
    // Clicks the header only when the section is closed, because sections stay as they were left
    // and a click on an open one would fold it. ASSERT_TRUE ends just this helper: the calling
    // test goes on after a missing section.
    void openSection(const QString& name)
    {
        auto* s = find<SectionCard>(name);
        ASSERT_TRUE(s) << name.toStdString();
        if (!s->isOpen()) click(s->header());
    }
    // Presses the action button of an open dialog. The default name is that of the common question
    // dialog; the text list's own dialog is passed by name.
    void accept(const QString& name = QStringLiteral("ask-dialog"))
    {
        QDialog* d = dialog(name);
        ASSERT_TRUE(d) << name.toStdString();
        click(d->findChild<QPushButton*>(QStringLiteral("dialog-action")));
    }
    // Reads a-1 from the repo on each call, so a check after a click or a typed field sees what
    // was stored. The record must exist; a removed one can still be read here, which the removal
    // test relies on to check isDeleted().
    const SyncRecord& activityRecord() const { return *repo.get("a-1"); }
    QStringList list(const char* key) const { return activityRecord().strings(key); }
};

// Configuring an activity end to end, then the pilot starting the day's duty on it: the duty
// tasks, the fuel figures, the equipment and the LID numbering all reach the duty.
TEST(ActivityAdmin, ConfiguredActivityDrivesTheDutyStartedOnIt)
{
    // One activity is filled in section by section, then a duty is started from the roster and
    // each setting is read back from the duty's side: the checklist, the fuel figure, the cargo
    // fields and the next LID.
    ActivityAdminFixture f;
    f.open(new ActivityEditor(f.repo, "a-1"));

    // A task for the captain before the duty, through its list page.
    f.openSection("duty-tasks-card");
    f.click(f.find("duty-tasks-commander-before"));
    ASSERT_TRUE(qobject_cast<DutyTaskListPage*>(f.stack->top()));
    f.click(f.find("duty-task-add"));
    auto* answer = f.dialog("ask-dialog")->findChild<QLineEdit*>("ask-text-field");
    // The blanks around the text are there to be trimmed: the stored task reads "Check the hoist".
    QTest::keyClicks(answer, "  Check the hoist  ");
    f.accept();
    const QList<DutyTask> tasks = DutyTasks::of(*Lookups::activity(f.repo, "a-1"));
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0].text, "Check the hoist");
    EXPECT_EQ(tasks[0].id.size(), 12);
    // Going back to the editor brings the new count into view: the button for the commander before
    // the duty shows 1, and one without tasks shows a dash instead of 0.
    f.stack->pop();
    UiTest::pump();
    EXPECT_EQ(f.find<QPushButton>("duty-tasks-commander-before")->text(), "1");
    EXPECT_EQ(f.find<QPushButton>("duty-tasks-all-before")->text(), "-");

    // Fuel: a decimal comma is read; the total and the bar follow.
    f.openSection("fuel-plan-card");
    f.type(f.find<AutoField>("fuel-plan-trip"), "12,5");
    // The key is put together from fuelPlan, the helicopter's id and the name of the figure. The
    // duty's side finds the same value further down by passing its own helicopterId and
    // "fuel.trip".
    EXPECT_DOUBLE_EQ(*f.activityRecord().real("fuelPlan.h-1.fuel.trip"), 12.5);
    EXPECT_EQ(f.find<QLabel>("fuel-plan-total")->text(), "12.5 kg");
    // Only the trip figure is filled in, so the bar has a single segment and the total equals that
    // figure, 12.5 kg.
    EXPECT_EQ(f.find<FuelPlanBar>("fuel-plan-bar")->segments().size(), 1);

    // Equipment carried as cargo.
    f.openSection("equipment-card");
    f.click(f.find("equipment-add"));
    // The new item is stored as soon as the button is pressed, with an empty name and the front
    // hold, before anything is typed into its row.
    const JsonArray& added = f.activityRecord().list("hemsEquipment");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].as_object().at("name"), "");
    EXPECT_EQ(added[0].as_object().at("hold"), "front");
    f.type(f.find<AutoField>("equipment-name"), "Defibrillator");
    f.type(f.find<AutoField>("equipment-kg"), "8,5");
    f.click(f.find("equipment-hold-rear"));

    // The activity's own LID numbering.
    f.openSection("activity-lid-card");
    f.type(f.find<AutoField>("activity-lid-start"), "120");
    // The typed text 120 is stored as a whole number; the LID made from it below is a text again.
    EXPECT_EQ(f.activityRecord().whole("lidStart"), 120);

    // The pilot starts the rostered duty.
    const Person anna = *Lookups::person(f.repo, "u-anna");
    DutyActions actions = f.actions();
    const QList<Roster> rosters = actions.assignedRosters("2024-05-01", "u-anna");
    ASSERT_EQ(rosters.size(), 1);
    // startAssigned gives back the new duty's id, and the duty is then looked up in the repo, so
    // the checks below work on the stored record.
    const QString dutyId = actions.startAssigned(rosters[0], anna);
    const std::optional<Duty> duty = Lookups::duty(f.repo, dutyId);
    ASSERT_TRUE(duty);
    const std::optional<DutyChecklist> checklist = DutyChecklist::forDuty(f.repo, anna, *duty, f.now);
    ASSERT_TRUE(checklist);
    // The commander's task is the only one the activity has, so a single item shows both that it
    // reaches Anna's checklist and that nothing else slips in.
    ASSERT_EQ(checklist->all().size(), 1);
    EXPECT_EQ(checklist->all()[0].text, "Check the hoist");
    const std::optional<Activity> activity = Lookups::activity(f.repo, "a-1");
    EXPECT_EQ(activity->fuel(duty->record().str("helicopterId"), "fuel.trip"), 12.5);
    // One piece of equipment on the activity gives one changed field for the cargo.
    const FieldChanges cargo = ActivityEquipment::cargoFields(*activity, f.now);
    ASSERT_EQ(cargo.size(), 1u);
    const std::optional<NextLid> lid = LidNumbers::next(f.repo, *duty, 8, f.now);
    ASSERT_TRUE(lid);
    // The numbering begins at the start value itself: with lidStart 120 the first LID is 120, not
    // 121.
    EXPECT_EQ(lid->lid, "120");
}

TEST(ActivityAdmin, ShiftAndCrewChipsWriteWholeListsInTheirOrder)
{
    ActivityAdminFixture f;
    // The starting record is untidy on purpose: the shifts are stored as night before day, the
    // roles are cleared and the forms hold an id the catalogue lacks. The clicks below show what a
    // write makes of each.
    f.repo.patch("activity", "a-1", {{"shifts", JsonArray{"night", "day"}}, {"roles", nullptr}, {"forms", JsonArray{"ofp", "xyz"}}});
    f.open(new ActivityEditor(f.repo, "a-1"));
    f.openSection("activity-crew");
    f.click(f.find("shift-chip-night"));
    EXPECT_EQ(f.list("shifts"), QStringList{"day"});
    // Day is now the only shift left, so the click must change neither the list nor the chip,
    // which would otherwise show unchecked over a stored day.
    f.click(f.find("shift-chip-day"));
    EXPECT_EQ(f.list("shifts"), QStringList{"day"}) << "the last shift stays";
    EXPECT_TRUE(f.find<QPushButton>("shift-chip-day")->isChecked());
    f.click(f.find("shift-chip-night"));
    // Night was added last and had been stored first, yet the list comes out as day, night: a
    // write follows the fixed order of the shifts, not that of the clicks.
    EXPECT_EQ(f.list("shifts"), (QStringList{"day", "night"}));

    // Crew on board, with roles absent: commander and co-pilot stand in.
    f.click(f.find("crew-chip-doctor"));
    // The write spells out the crew that was only implied. Adding the doctor to an absent list
    // stores commander, copilot and doctor, not the doctor alone, which would have dropped the two
    // pilots.
    EXPECT_EQ(f.list("roles"), (QStringList{"commander", "copilot", "doctor"}));
    // Required positions: the implicit "all of the crew" turns into an explicit list.
    f.click(f.find("required-chip-doctor"));
    // No required list was stored, so all three of the crew counted as required; taking the doctor
    // out leaves commander and copilot written down.
    EXPECT_EQ(f.list("requiredRoles"), (QStringList{"commander", "copilot"}));
    // With all three switched off the list is stored empty, which differs from absent: has() is
    // true. The chips treat both alike and show commander and copilot as checked again.
    for (const char* chip : {"crew-chip-doctor", "crew-chip-copilot", "crew-chip-commander"}) f.click(f.find(chip));
    EXPECT_TRUE(f.activityRecord().has(u"roles"));
    EXPECT_TRUE(f.list("roles").isEmpty());
    EXPECT_TRUE(f.find<QPushButton>("crew-chip-commander")->isChecked());
    EXPECT_TRUE(f.find<QPushButton>("crew-chip-copilot")->isChecked());

    // Documents in catalogue order; an unknown id drops out; the centre switch follows the plan.
    f.openSection("activity-documents");
    ASSERT_TRUE(f.find("activity-oc-report"));
    f.click(f.find("form-loadsheet"));
    // Adding the loadsheet to "ofp, xyz" stores "ofp, loadsheet": the unknown id is lost with the
    // first write, not when the page opens.
    EXPECT_EQ(f.list("forms"), (QStringList{"ofp", "loadsheet"}));
    f.click(f.find("form-ofp"));
    EXPECT_EQ(f.list("forms"), QStringList{"loadsheet"});
    // The switch was there while ofp was among the forms and goes as soon as ofp is taken out.
    // maybe() is used because the widget is expected to be missing.
    EXPECT_FALSE(f.maybe("activity-oc-report"));
}

TEST(ActivityAdmin, TypedFieldsAreNormalisedAsTheyAreStored)
{
    ActivityAdminFixture f;
    f.open(new ActivityEditor(f.repo, "a-1"));
    f.openSection("activity-shift-times");
    auto* start = f.find<AutoField>("shift-day-start");
    f.type(start, "730");
    EXPECT_EQ(f.activityRecord().map("shiftTimes").at("day").as_object().at("start"), "07:30");
    // The fields are looked up again by name after each entry, since a stored value rebuilds the
    // page and the earlier pointer may no longer be the field on show.
    f.type(f.find<AutoField>("shift-night-end"), "7.05");
    // 24:00 is not taken as a time, so the start is cleared. As the day shift has no end either,
    // its whole entry leaves the map, while the night entry stays.
    f.type(f.find<AutoField>("shift-day-start"), "24:00");
    const JsonObject& times = f.activityRecord().map("shiftTimes");
    EXPECT_FALSE(times.contains("day")) << "a day entry without start or end goes";
    EXPECT_EQ(times.at("night").as_object().at("end"), "07:05");

    f.openSection("activity-section");
    // One typed text and what the record must hold afterwards; a stored value of nullopt means
    // that the field is cleared, which is not the same as an empty text.
    struct Case {
        const char* field;
        const char* typed;
        const char* key;
        std::optional<QString> stored;
    };
    // " HEMS Base 2 " is trimmed, put in small letters and joined with dashes to hems-base-2. In
    // "../../etc" the slashes turn into dashes and each pair of dots shrinks to one, giving
    // ".-.-etc", a single folder name. A blank prefix or operation clears its field, but a blank
    // name is kept as an empty text. The emptied prefix comes right after the filled one, so there
    // is a value to clear.
    for (const Case& c : {Case{"activity-file-prefix", " HEMS Base 2 ", "filePrefix", "hems-base-2"}, Case{"activity-file-prefix", "", "filePrefix", std::nullopt},
                          Case{"activity-folder", "../../etc", "folder", ".-.-etc"}, Case{"activity-folder", "a/b", "folder", "a-b"},
                          Case{"activity-operation", "  ", "operation", std::nullopt}, Case{"activity-name", "  ", "name", ""}}) {
        f.type(f.find<AutoField>(c.field), c.typed);
        EXPECT_EQ(f.activityRecord().str(c.key), c.stored) << c.field << " typed " << c.typed;
    }
    // No prefix is stored by now, so the empty field must show as its placeholder the very prefix
    // that filePrefix() falls back to.
    EXPECT_EQ(f.find<AutoField>("activity-file-prefix")->findChild<QLineEdit*>()->placeholderText(), Lookups::activity(f.repo, "a-1")->filePrefix());
}

TEST(ActivityAdmin, AlarmTextsStartFromTheSuggestionsAndChecklistItemsCarryQuantities)
{
    ActivityAdminFixture f;
    // The checklist is one text with an item per line, where a leading "- " marks a sub-item. The
    // blank line in the middle is no item: Spare mask is row 1, and the blank line is gone after
    // the first write.
    f.repo.patch("activity", "a-1", {{"forms", JsonArray{"brogliaccio"}}, {"brogliaccioItems", "Mask\n \n- Spare mask"}});
    f.open(new ActivityEditor(f.repo, "a-1"));
    f.openSection("activity-alarms");
    ASSERT_TRUE(f.find("alarm-start-suggested"));
    // The suggestions are worked out before the click, because the click stores a list on the same
    // activity.
    const QStringList suggested = CrewAlarmRules::defaultPresets(*Lookups::activity(f.repo, "a-1"));
    f.click(f.find("alarm-start-suggested"));
    EXPECT_EQ(f.list("alarmPresets"), suggested);
    EXPECT_FALSE(f.maybe("alarm-start-suggested"));

    f.openSection("activity-checklist");
    auto* items = f.find("checklist-items");
    ASSERT_TRUE(items);
    f.type(f.find<AutoField>("text-qty-0", items), "2");
    // The quantity becomes part of the line itself. An item takes the prefix "Nr.", a sub-item
    // "N." after its dash, as the next step shows with "- N. 1 Spare mask".
    EXPECT_EQ(f.activityRecord().str("brogliaccioItems"), "Nr. 2 Mask\n- Spare mask");
    items = f.find("checklist-items");
    f.type(f.find<AutoField>("text-qty-1", items), "1");
    EXPECT_EQ(f.activityRecord().str("brogliaccioItems"), "Nr. 2 Mask\n- N. 1 Spare mask");
    items = f.find("checklist-items");
    // Only the name is edited here: it is trimmed, and the quantity in front of it stays, so the
    // line becomes "Nr. 2 Face mask".
    f.type(f.find<AutoField>("text-item-0", items), "  Face mask ");
    EXPECT_EQ(f.activityRecord().str("brogliaccioItems"), "Nr. 2 Face mask\n- N. 1 Spare mask");
    items = f.find("checklist-items");
    f.click(f.find("text-indent-1", items));
    // Moving the sub-item out takes off just the "- ". Its prefix stays "N. 1" and is not
    // rewritten to the "Nr." of a main item.
    EXPECT_EQ(f.activityRecord().str("brogliaccioItems"), "Nr. 2 Face mask\nN. 1 Spare mask");
}

TEST(TextListEditor, QuantityPrefixesReadAsWritten)
{
    struct Case {
        const char* text;
        std::optional<int> quantity;
        const char* name;
    };
    // A quantity needs the prefix, a number and a name after them. "nr.3 Pads" passes without the
    // blank and in small letters; "Nr. 3" alone has no name and so is itself the name; "No." is
    // not a known prefix. Where no quantity is read, nameOf gives back the whole text, trimmed.
    for (const Case& c : {Case{"Nr. 2 Oxygen bottle", 2, "Oxygen bottle"}, Case{"nr.3 Pads", 3, "Pads"}, Case{"N. 1 Spare mask", 1, "Spare mask"},
                          Case{"Nr. 3", std::nullopt, "Nr. 3"}, Case{"Nr. 2 ", std::nullopt, "Nr. 2"}, Case{"Defibrillator", std::nullopt, "Defibrillator"},
                          Case{"No. 5 thing", std::nullopt, "No. 5 thing"}}) {
        EXPECT_EQ(TextListEditor::quantityOf(c.text), c.quantity) << c.text;
        EXPECT_EQ(TextListEditor::nameOf(c.text), c.name) << c.text;
    }
    // The last argument says whether the line is a sub-item and so picks "N." over "Nr."; a
    // quantity of 0 writes no prefix at all.
    EXPECT_EQ(TextListEditor::withQuantity(" Mask ", 2, false), "Nr. 2 Mask");
    EXPECT_EQ(TextListEditor::withQuantity("Mask", 2, true), "N. 2 Mask");
    EXPECT_EQ(TextListEditor::withQuantity(" Mask ", 0, false), "Mask");
    EXPECT_EQ(TextListEditor::plainOf("  - call "), "call");
}

TEST(TextListEditor, RowsOfferOnlyWhatMakesSenseAndChangesDropEmptyItems)
{
    ActivityAdminFixture f;
    QList<QStringList> reported;
    // The editor hands out the whole new list at each change and does not take it over itself: its
    // rows stay those of the items given here. The owner has to store the list and build the
    // editor again, which this test leaves out on purpose.
    auto* editor = new TextListEditor({.items = {"a", "- b", "c"},
                                       .onChanged = [&](const QStringList& l) { reported << l; },
                                       .addLabel = "Add item",
                                       .itemLabel = "Item",
                                       .subItems = true});
    f.open(editor);
    // The first row has nothing above it to belong to or to move past, and the last has nothing
    // below, so these buttons are off.
    EXPECT_FALSE(f.find("text-indent-0", editor)->isEnabled());
    EXPECT_FALSE(f.find("text-up-0", editor)->isEnabled());
    EXPECT_FALSE(f.find("text-down-2", editor)->isEnabled());
    EXPECT_EQ(f.find<AutoField>("text-item-1", editor)->findChild<QLabel*>()->text(), "Sub-item");
    f.click(f.find("text-down-0", editor));
    // Row 2 is still "c", since the move before was only reported. Emptying it therefore gives "a,
    // - b" and not a list in the moved order; for the same reason the later addition still has "c"
    // in it.
    f.type(f.find<AutoField>("text-item-2", editor), "");
    f.click(f.find("text-add", editor));
    QTest::keyClicks(f.dialog("text-add-dialog")->findChild<QLineEdit*>("text-add-text"), "  d ");
    f.accept("text-add-dialog");
    // The second dialog is accepted with nothing typed and must not call onChanged, which keeps
    // the count of reports at three.
    f.click(f.find("text-add", editor));
    f.accept("text-add-dialog");
    ASSERT_EQ(reported.size(), 3) << "an empty addition reports nothing";
    EXPECT_EQ(reported[0], (QStringList{"- b", "a", "c"}));
    EXPECT_EQ(reported[1], (QStringList{"a", "- b"})) << "the emptied item goes";
    EXPECT_EQ(reported[2], (QStringList{"a", "- b", "c", "d"}));
}

TEST(ActivityAdmin, DutyTaskCountsSkipMalformedFieldsAndRemovalClearsTheField)
{
    ActivityAdminFixture f;
    // Only the first field is a task. The others fail one rule each: the key has no id, lunch is
    // no phase, the text is blank, the value is a number. None of them may be counted or stop the
    // page from opening.
    f.repo.patch("activity", "a-1",
                 {{"dutyTask.all.before.000000000001", "Brief"},
                  {"dutyTask.commander.before", "two parts only"},
                  {"dutyTask.commander.lunch.000000000002", "no such phase"},
                  {"dutyTask.nurse.after.000000000003", "  "},
                  {"dutyTask.nurse.after.000000000004", 7}});
    f.open(new DutyTasksSection(f.repo, "a-1"));
    int counted = 0;
    // Counts the role and phase buttons that show something other than a dash, so a malformed
    // field would be noticed under whichever button it landed.
    for (QPushButton* b : f.stack->top()->findChildren<QPushButton*>())
        if (b->objectName().startsWith("duty-tasks-") && b->text() != "-") ++counted;
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(f.find<QPushButton>("duty-tasks-all-before")->text(), "1");
    EXPECT_FALSE(f.maybe("duty-tasks-none"));

    f.open(new DutyTaskListPage(f.repo, "a-1", "all", "All roles", DutyPhase::before));
    ASSERT_TRUE(f.find("duty-task-all-note"));
    f.click(f.find("duty-task-remove"));
    // A null field reads as absent through has() but is still listed by fields(). Both are
    // checked, since a field that was simply dropped would pass the first check too.
    EXPECT_TRUE(f.activityRecord().has(u"dutyTask.all.before.000000000001") == false);
    EXPECT_TRUE(f.activityRecord().fields().contains(u"dutyTask.all.before.000000000001")) << "removal writes null";
}

TEST(ActivityAdmin, SectionsStayAsTheUserLeftThemAcrossRebuildsAndPerScreen)
{
    ActivityAdminFixture f;
    f.repo.patch("activity", "a-2", {{"name", "Line"}, {"baseId", "b-1"}});
    f.open(new ActivityEditor(f.repo, "a-1"));
    auto* times = f.find<SectionCard>("activity-shift-times");
    ASSERT_TRUE(times->isCollapsible());
    EXPECT_FALSE(times->isOpen());
    f.openSection("activity-shift-times");
    f.type(f.find<AutoField>("shift-day-start"), "0800"); // writes and rebuilds the page
    EXPECT_TRUE(f.find<SectionCard>("activity-shift-times")->isOpen());
    EXPECT_FALSE(f.find<SectionCard>("activity-crew")->isOpen());

    // Another screen has its own memory.
    f.open(new CategorySettingsScreen(f.repo));
    EXPECT_FALSE(f.find<SectionCard>("category-line")->isCollapsible()) << "outside a marker a card is plain";
    // What is remembered goes by the kind of screen, not by the record: a-2 has not been opened
    // before, yet its section is open because it was left open on a-1. The settings screen shown
    // in between does not disturb that.
    f.open(new ActivityEditor(f.repo, "a-2"));
    EXPECT_TRUE(f.find<SectionCard>("activity-shift-times")->isOpen()) << "remembered for the activity editor";
}

TEST(ActivityAdmin, MissingActivityWritesNothingAndRemovalClosesThePage)
{
    ActivityAdminFixture f;
    // The id belongs to no activity, so the editor must come up with its message instead of
    // fields.
    f.open(new ActivityEditor(f.repo, "base-b-1"));
    EXPECT_TRUE(f.stack->top()->findChild<QLabel*>());
    bool found = false;
    for (QLabel* l : f.stack->top()->findChildren<QLabel*>()) found |= l->text() == "Activity not found";
    EXPECT_TRUE(found);

    // A plain page lies underneath, so the editor has something to return to when the removal
    // closes it.
    f.open(new QWidget);
    f.stack->push(new ActivityEditor(f.repo, "a-1"));
    UiTest::pump();
    f.click(f.find("activity-remove"));
    f.accept();
    EXPECT_TRUE(f.activityRecord().isDeleted());
    EXPECT_FALSE(qobject_cast<ActivityEditor*>(f.stack->top()));
}

TEST(ActivityAdmin, ReadOnlyForPeopleWhoDoNotManageBases)
{
    ActivityAdminFixture f;
    // The viewer changes before the editor is built; the same field can be edited by the u-olga of
    // the fixture.
    f.signIn("u-anna");
    f.open(new ActivityEditor(f.repo, "a-1"));
    EXPECT_FALSE(f.find("activity-name")->isEnabled());
}

TEST(CategorySettings, SwitchesShowDefaultsAndWritesKeepOnlyKnownEntries)
{
    ActivityAdminFixture f;
    // The stored map mixes a valid entry, an unknown category and a text where a boolean belongs,
    // so that reading and writing can be checked against each.
    f.repo.patch("settings", "settings", {{"categorySettings", JsonObject{{"line", JsonObject{{"showLid", false}}}, {"other", JsonObject{{"x", true}}},
                                                                           {"offshore", JsonObject{{"showLid", "true"}}}}}});
    f.open(new CategorySettingsScreen(f.repo));
    EXPECT_FALSE(f.find<ToggleSwitch>("category-line-showLid")->isChecked());
    EXPECT_FALSE(f.find<ToggleSwitch>("category-offshore-showLid")->isChecked()) << "a text is no boolean: the default";
    // The hems switch is off by default, so one click stores true. The same write rebuilds the map
    // from the known categories, which is how "other" disappears though nobody touched it.
    f.click(f.find("category-hems-showLid"));
    const JsonObject& stored = f.repo.get("settings")->map("categorySettings");
    EXPECT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.at("hems").as_object().at("showLid"), true);
    EXPECT_FALSE(stored.contains("other"));

    f.signIn("u-anna");
    f.open(new CategorySettingsScreen(f.repo));
    EXPECT_FALSE(f.find("category-hems-showLid")->isEnabled());
}

TEST(GlobalLids, FirstAdditionCreatesTheSettingsListAndRemovalKeepsTheOrder)
{
    ActivityAdminFixture f;
    // The settings record is taken away first, so the first addition has to bring it back along
    // with the list.
    f.repo.remove("settings", "settings");
    f.open(makeGlobalLidsPage(f.repo));
    f.click(f.find("lid-preset-add"));
    ASSERT_EQ(f.repo.get("settings")->list("lidPresets").size(), 1u);
    EXPECT_EQ(f.repo.get("settings")->list("lidPresets")[0], (JsonObject{{"lid", ""}}));
    f.type(f.find<AutoField>("lid-preset-lid"), " 701 ");
    f.type(f.find<AutoField>("lid-preset-to"), "Elba");
    // The LID is trimmed from " 701 " to 701, and the entry holds just the keys that were filled
    // in: there is no empty "from".
    EXPECT_EQ(f.repo.get("settings")->list("lidPresets")[0], (JsonObject{{"lid", "701"}, {"to", "Elba"}}));

    // This change comes from outside the page while the cursor is still in a field, so the page
    // must hold its rows back and not pull the field from under the person typing.
    f.repo.patch("settings", "settings",
                 {{"lidPresets", JsonArray{JsonObject{{"lid", "1"}}, JsonObject{{"lid", "2"}, {"from", "A"}, {"to", "B"}}, JsonObject{{"lid", "3"}}}}});
    UiTest::pump();
    // The rows the other change made come once the person leaves the field they typed in.
    EXPECT_EQ(f.stack->top()->findChildren<QWidget*>("lidPreset/1/3").size(), 0);
    f.find<AutoField>("lid-preset-to")->editor()->clearFocus();
    UiTest::pump();
    QToolButton* second = nullptr;
    // A row is named by its index and the length of the list, so lidPreset/1/3 is the second of
    // three and exists only once the new rows are shown.
    for (QWidget* row : f.stack->top()->findChildren<QWidget*>("lidPreset/1/3")) second = row->findChild<QToolButton*>("lid-preset-remove");
    f.click(second);
    ASSERT_TRUE(f.dialog("ask-dialog"));
    // The question names the preset by its route, so the person sees which of the rows is about to
    // go.
    EXPECT_EQ(f.dialog("ask-dialog")->findChild<QLabel*>("dialog-message")->text(), "A → B");
    f.accept();
    EXPECT_EQ(f.repo.get("settings")->list("lidPresets"), (JsonArray{JsonObject{{"lid", "1"}}, JsonObject{{"lid", "3"}}}));
}

// A person's page writes the normal form of its fields: the terminal switch writes true or
// clears the field, the short code goes in trimmed and in capitals. The account switch of a
// creator is for another creator only.
TEST(PersonAdminFields, TheTerminalSwitchAndShortCodeWriteTheirNormalFormAndTheAccountSwitchIsGuarded)
{
    ActivityAdminFixture f;
    // A second creator is needed: the account switch is open to a creator for another creator, but
    // not for their own account.
    f.person("u-carl", "Carl", "Conti", JsonArray{"creator"});
    f.open(new PersonAdmin(PeopleServices{.repo = &f.repo}, QStringLiteral("u-anna")), 800, 1600);
    auto* terminal = f.find<ToggleSwitch>("person-terminal");
    ASSERT_TRUE(terminal->isEnabled()) << "the office manages people";
    terminal->click();
    EXPECT_EQ(f.repo.get("u-anna")->field(u"terminalStaff")->v, Json(true));
    f.find<ToggleSwitch>("person-terminal")->click();
    // The field must still be there and hold null: switching off neither stores false nor drops
    // the field.
    ASSERT_NE(f.repo.get("u-anna")->field(u"terminalStaff"), nullptr);
    EXPECT_TRUE(f.repo.get("u-anna")->field(u"terminalStaff")->v.is_null()) << "switched off, the field holds nothing";
    f.type(f.find<AutoField>("person-shortCode"), " lumo ");
    EXPECT_EQ(f.repo.get("u-anna")->str(u"shortCode"), "LUMO");

    struct Case {
        const char* viewer;
        const char* person;
        bool enabled;
    };
    // u-olga manages people but is no creator, so she may switch u-anna's account and not that of
    // u-cora, who is one. u-cora may switch u-carl's, yet not her own.
    const Case cases[] = {
        {"u-olga", "u-anna", true}, {"u-olga", "u-cora", false}, {"u-cora", "u-carl", true}, {"u-cora", "u-cora", false},
    };
    for (const Case& c : cases) {
        f.signIn(QString::fromLatin1(c.viewer));
        f.open(new PersonAdmin(PeopleServices{.repo = &f.repo}, QString::fromLatin1(c.person)), 800, 1600);
        EXPECT_EQ(f.find<ToggleSwitch>("person-active")->isEnabled(), c.enabled) << c.viewer << " on " << c.person;
    }
}

TEST(BaseEditor, TypedValuesAreStoredInTheirNormalForm)
{
    struct PositionCase {
        const char* typed;
        bool valid;
    };
    // A blank or a semicolon separates the two numbers as well as a comma does. 91 lies beyond the
    // 90 degrees of latitude, 41.4 is only half a position, and decimal commas are refused because
    // the comma already separates.
    for (const PositionCase& c : {PositionCase{"41.43 15.53", true}, PositionCase{"41.43;15.53", true}, PositionCase{"91, 15", false},
                                  PositionCase{"41.4", false}, PositionCase{"north, 15", false}, PositionCase{"41,43, 15,53", false}})
        EXPECT_EQ(BaseEditor::parsePosition(c.typed).has_value(), c.valid) << c.typed;
    // Blanks, commas and semicolons may be mixed between the codes; no empty code comes out of ";
    // ", and small letters become capitals.
    EXPECT_EQ(BaseEditor::parseIcaos("libf; liba,  libr"), (QStringList{"LIBF", "LIBA", "LIBR"}));

    ActivityAdminFixture f;
    f.open(new BaseEditor(f.repo, "b-1"));
    const auto base = [&] { return f.repo.get("b-1"); };
    f.type(f.find<AutoField>("base-code"), " North Field ");
    EXPECT_EQ(base()->str("code"), "north-field");
    f.type(f.find<AutoField>("base-callsign-field"), "rescue 12");
    EXPECT_EQ(base()->str("callsign"), "RESCUE 12");
    // Digits followed by a letter are no number: nothing is stored, rather than the 500 at the
    // front.
    f.type(f.find<AutoField>("base-lid-start"), "500a");
    EXPECT_FALSE(base()->has(u"lidStart"));
    // A text that is no web page is never stored, not even as an emptied address: the text stays,
    // and the field says why.
    AutoField* url = f.find<AutoField>("base-building-url");
    // A valid address is stored first, so that each refused text below has a value it could
    // wrongly replace.
    f.type(url, "https://tour.example.org/north");
    ASSERT_EQ(base()->str("buildingUrl"), "https://tour.example.org/north");
    for (const char* typed : {"ghi", "file:///etc/passwd", "javascript:alert(1)"}) {
        SCOPED_TRACE(typed);
        f.type(url, typed);
        EXPECT_EQ(base()->str("buildingUrl"), "https://tour.example.org/north") << "only web pages open inside the app";
        EXPECT_EQ(url->text(), typed);
        EXPECT_EQ(url->problem(), "Not a web address: write it as https://…");
        EXPECT_TRUE(url->helperLabel()->text().startsWith("Not a web address"));
    }
    f.type(url, "");
    EXPECT_FALSE(base()->str("buildingUrl")) << "emptied on purpose: no button";
    EXPECT_FALSE(url->problem());
    // The position field is found by its basePosition property instead of by an object name.
    AutoField* position = nullptr;
    for (AutoField* a : f.stack->top()->findChildren<AutoField*>())
        if (a->property("basePosition").toBool()) position = a;
    f.type(position, "41.43291234, 15.5");
    // A typed position keeps its eight decimals; only a point picked on the map is rounded to six.
    EXPECT_DOUBLE_EQ(*base()->real("lat"), 41.43291234);
    EXPECT_FALSE(f.maybe("base-remove")) << "only administrators remove a base";
}

TEST(TerminalEditor, FuelStaffSeeThePageWithoutItsEditingControls)
{
    ActivityAdminFixture f;
    f.repo.patch("terminal", "terminal:t1", {{"name", "Harbour"}, {"phone", "+39 1"}, {"active", true}});
    f.open(new TerminalEditor(f.repo, "terminal:t1"));
    // Latitude has a field of its own here, so a comma can be read as the decimal sign, unlike in
    // the base's combined position field.
    f.type(f.find<AutoField>("terminal-lat-"), "41,46");
    EXPECT_DOUBLE_EQ(*f.repo.get("terminal:t1")->real("lat"), 41.46);
    ASSERT_TRUE(f.find("terminal-remove"));

    f.person("u-fuel", "Fede", "Rossi", JsonArray{"fuelTechnician"});
    f.signIn("u-fuel");
    f.open(new TerminalEditor(f.repo, "terminal:t1"));
    // The name appears as a plain label. The editing controls must be missing altogether, not just
    // disabled, hence maybe() below.
    EXPECT_EQ(f.find<QLabel>("terminal-name-text")->text(), "Harbour");
    for (const char* gone : {"terminal-name", "terminal-photo-pick", "terminal-add-tank", "terminal-remove"}) EXPECT_FALSE(f.maybe(gone)) << gone;
}

TEST(ActivityAdmin, TheBasePageOpensTheEditors)
{
    ActivityAdminFixture f;
    f.open(new BaseDetail(f.repo, "b-1"));
    f.click(f.find("activity-a-1"));
    EXPECT_TRUE(qobject_cast<ActivityEditor*>(f.stack->top()));
    f.stack->pop();
    f.click(f.find("base-add-activity"));
    ASSERT_TRUE(qobject_cast<ActivityEditor*>(f.stack->top()));
    // The new activity is stored the moment the button is pressed, before a name is typed, so the
    // base already has two while the editor is open.
    EXPECT_EQ(Lookups::activities(f.repo, {.baseId = QString("b-1")}).size(), 2);
    f.stack->pop();
    f.click(f.find("base-edit"));
    EXPECT_TRUE(qobject_cast<BaseEditor*>(f.stack->top()));
    f.stack->pop();
    f.click(f.find("base-category-settings"));
    EXPECT_TRUE(qobject_cast<CategorySettingsScreen*>(f.stack->top()));
}

// "Pick on the map" opens the picker under "Where is <name>?" at the stored position; the base
// keeps six decimals, the terminal the point as picked, and going back writes nothing.
TEST(BaseEditor, PickOnTheMapWritesThePickedPoint)
{
    ActivityAdminFixture f;
    // The base has no latitude of its own, which the round that goes back checks; its picker
    // starts from the airfield code set here. The terminal gets neither, so its picker opens at
    // the default point.
    f.repo.patch("base", "b-1", {{"icaos", JsonArray{"LIBF"}}});
    f.repo.patch("terminal", "terminal:t1", {{"name", "Harbour"}, {"active", true}});
    struct Case {
        const char* button;
        const char* id;
        const char* title;
        std::optional<GeoPoint> start;
        double lat, lon;
    };
    // Both rounds pick the same point. For the base 41.123456789 becomes 41.123457 and
    // 15.987654321 becomes 15.987654; the terminal stores all nine decimals.
    for (const Case& c : {Case{"base-pick-on-map", "b-1", "Where is North?", GeoPoint{41.4329, 15.535}, 41.123457, 15.987654},
                          Case{"terminal-pick-on-map", "terminal:t1", "Where is Harbour?", std::nullopt, 41.123456789, 15.987654321}}) {
        SCOPED_TRACE(c.button);
        const bool base = QString::fromUtf8(c.id) == u"b-1";
        // Going back comes first, while the record still has no position. After the round that
        // uses the point, both the check for a missing latitude and the expected start would fail.
        for (const bool use : {false, true}) {
            // The cast gives both branches of the conditional a common type, since the two editors
            // are different classes.
            f.open(base ? static_cast<QWidget*>(new BaseEditor(f.repo, c.id)) : new TerminalEditor(f.repo, c.id));
            QWidget* editor = f.stack->top();
            f.click(f.find(c.button));
            auto* picker = f.stack->top()->findChild<LocationPickerPage*>();
            ASSERT_TRUE(picker);
            bool titled = false;
            for (QLabel* l : f.stack->top()->findChildren<QLabel*>()) titled = titled || l->text() == QString::fromUtf8(c.title);
            EXPECT_TRUE(titled);
            EXPECT_EQ(picker->at(), c.start.value_or(LocationPickerPage::defaultPoint));
            picker->moved(GeoPoint{41.123456789, 15.987654321});
            if (use) {
                f.click(picker->findChild<QPushButton*>(QStringLiteral("picker-use")));
            } else {
                f.stack->pop();
                UiTest::pump();
            }
            // Either way out must end on the same editor page: the use button closes the picker by
            // itself, while going back pops it here.
            EXPECT_EQ(f.stack->top(), editor);
            const SyncRecord* rec = f.repo.get(c.id);
            if (use) {
                EXPECT_DOUBLE_EQ(*rec->real("lat"), c.lat);
                EXPECT_DOUBLE_EQ(*rec->real("lon"), c.lon);
            } else {
                EXPECT_FALSE(rec->has(u"lat"));
            }
        }
    }
}

} // namespace
