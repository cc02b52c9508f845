/*
 * Checks which texts the alarm dialog offers for an activity and what it hands back when the
 * person rings. The first test writes each case's activity into the fixture's repo, looks it up
 * again and compares the dialog's offered texts and heading. The second works one dialog through
 * its widgets, found by object name, and reads result(), which is empty until the ring button is
 * clicked.
 */
#include "today_fixture.h"

#include "model/lookups.h"
#include "ui/shared/alarm/alarm_text_dialog.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(CrewAlarmRules, OwnTextsElseTheBuiltInOnesByWhetherTheActivityIsHems)
{
    TodayFixture f;
    struct Case {
        const char* name;
        JsonObject fields;
        QStringList offered;
        QString heading;
    } cases[] = {
        {"own texts, trimmed", {{"name", "Line"}, {"alarmPresets", JsonArray{" Board now ", "", "Taxi"}}}, {"Board now", "Taxi"}, "Texts of Line North"},
        {"only blanks", {{"name", "Line"}, {"alarmPresets", JsonArray{"  ", ""}}},
         {"Flight: crew to the helicopter", "Departure brought forward: be ready in 15 minutes", "Briefing now in the crew room"},
         "Suggested texts"},
        {"hems in the name", {{"name", "HeMs night"}, {"alarmPresets", nullptr}},
         {"HEMS mission: get ready to take off", "Primary rescue: everybody to the helicopter", "Mountain rescue: winch crew ready"},
         "Suggested texts"},
        {"hems in the operation", {{"name", "Base 2"}, {"operation", "HEMS"}},
         {"HEMS mission: get ready to take off", "Primary rescue: everybody to the helicopter", "Mountain rescue: winch crew ready"},
         "Suggested texts"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets an id of its own, act-1 to act-4, so fields patched for one case cannot
        // linger in the next.
        const QString id = QStringLiteral("act-%1").arg(++n);
        JsonObject fields = c.fields;
        // The heading "Texts of Line North" says more than the case's name "Line", and this base
        // is the only other field that could supply the rest.
        fields["baseId"] = "b-1";
        f.repo.patch("activity", id, FieldChanges::fromJson(fields));
        AlarmTextDialog dialog(*Lookups::activity(f.repo, id));
        EXPECT_EQ(dialog.offered(), c.offered) << c.name;
        EXPECT_EQ(dialog.heading(), c.heading) << c.name;
    }
}

TEST(AlarmTextDialog, AChipFillsTheTextStealthRenamesTheButtonAndTheTextIsTrimmed)
{
    TodayFixture f;
    AlarmTextDialog dialog(*Lookups::activity(f.repo, "a-1"));
    const QList<QPushButton*> chips = dialog.findChildren<QPushButton*>("alarm-preset");
    ASSERT_EQ(chips.size(), 3);
    chips[1]->click();
    auto* text = dialog.findChild<QPlainTextEdit*>("alarm-text");
    EXPECT_EQ(text->toPlainText(), "Primary rescue: everybody to the helicopter");
    EXPECT_TRUE(chips[1]->isChecked());
    EXPECT_FALSE(chips[0]->isChecked());
    // The 12 characters in front and the 600 x make 612, so 500 is a cut. Text that no longer
    // matches the chip also unchecks it.
    text->setPlainText("  Briefing  " + QString(600, u'x'));
    EXPECT_EQ(text->toPlainText().size(), 500);
    EXPECT_FALSE(chips[1]->isChecked());
    dialog.findChild<QCheckBox*>("alarm-stealth")->setChecked(true);
    EXPECT_EQ(dialog.findChild<QPushButton*>("alarm-ring")->text(), "Alert quietly");
    EXPECT_FALSE(dialog.result());
    text->setPlainText("  Briefing  ");
    dialog.findChild<QPushButton*>("alarm-ring")->click();
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(dialog.result()->first, "Briefing");
    EXPECT_TRUE(dialog.result()->second);
}
