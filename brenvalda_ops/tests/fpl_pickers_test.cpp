/*
 * Drives the flight plan pickers as live widgets in a shown window, with mouse clicks and key
 * presses, and checks both what they display and the text they report. The pickers are controlled
 * from outside: a choice goes out through the callback, and the field takes a new value when
 * setValue is called. Some tests therefore feed the reported text straight back, while others only
 * collect it and expect the old value to stay. The helpers in the unnamed namespace open a list or
 * menu and pick by code, so a menu must already be open before an entry is ticked.
 */
#include "ui/shared/flight_plan/fpl_code_dropdown.h"
#include "ui/shared/flight_plan/fpl_item18_tools.h"
#include "ui/shared/flight_plan/fpl_multi_dropdown.h"
#include "ui/shared/flight_plan/fpl_prefixed_field.h"
#include "ui/widgets/stay_open_menu.h"
#include "ui_test_support.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// Opens the list with a click, moves to the entry and takes it with Enter. (A click on the
// entry right after opening is held back by the list for a double-click interval.)
void chooseEntry(QComboBox* combo, int index)
{
    // The popup is shown through the event loop, so the pump has to come before the visibility
    // check. A failed ASSERT leaves just this helper; the calling test carries on.
    QTest::mouseClick(combo, Qt::LeftButton);
    pump();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    const QModelIndex entry = list->model()->index(index, 0);
    list->scrollTo(entry);
    list->setCurrentIndex(entry);
    QTest::keyClick(list, Qt::Key_Return);
    pump();
}

// findData gives -1 for a code that is not listed, which would make an invalid model index, so the
// code must be among the entries.
void chooseCode(QComboBox* combo, const QString& code) { chooseEntry(combo, combo->findData(code)); }

// Clicks a check entry of the open menu.
void tick(FplMultiDropdown* field, const QString& code)
{
    QMenu* menu = field->menu();
    for (QAction* a : menu->actions())
        if (a->data().toString() == code) {
            // A real click at the entry's centre, not a trigger() call, so that the menu's own
            // mouse handling decides whether it stays open and whether a greyed entry reacts.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return;
        }
    FAIL() << "no entry " << code.toStdString();
}

// Gives null for an unknown code, and the callers dereference the result at once.
QAction* entry(FplMultiDropdown* field, const QString& code)
{
    for (QAction* a : field->menu()->actions())
        if (a->data().toString() == code) return a;
    return nullptr;
}

// Deliberately checked against table order: alphabetical order would put S after G, so "SDFG" can
// only come from this sequence.
const QList<FplCode> kLetters{{"S", "Standard"}, {"D", "DME"}, {"F", "ADF"}, {"G", "GNSS"}, {"Y", "8.33"}};

} // namespace

TEST(FplCodeDropdown, SelectsTheTrimmedCodeAndOffersUnknownValues)
{
    auto window = UiTest::shownWindow();
    QStringList reported;
    // The given " hosp " is matched after trimming and without regard to case, and the object name
    // is built from the label and the matched code.
    auto* field = new FplCodeDropdown("STS", FplCodes::stsCodes(), " hosp ", [&](const QString& c) { reported << c; }, 260,
                                      {.noneLabel = QStringLiteral("None"), .helper = QStringLiteral("Why ATS should care"),
                                       .enabled = true},
                                      window.get());
    field->show();
    EXPECT_EQ(field->combo()->objectName(), "STS-HOSP");
    EXPECT_EQ(field->combo()->currentData().toString(), "HOSP");
    EXPECT_EQ(field->combo()->shownText(), "HOSP");
    EXPECT_EQ(field->combo()->shownFont().family(), "Liberation Mono");
    // The closed field shows the bare code, while the entry in the list carries the description
    // too.
    EXPECT_EQ(field->combo()->itemText(field->combo()->currentIndex()), "HOSP · Medical flight declared by medical authorities");
    EXPECT_EQ(field->width(), 260);
    ASSERT_NE(field->helperLabel(), nullptr);

    // A value missing from the table gets an entry of its own instead of being lost: index 0 is
    // "None", 1 is XYZ, and the table starts at 2 with ALTRV.
    field->setValue("XYZ");
    const QStringList codes = field->entryCodes();
    ASSERT_GE(codes.size(), 3);
    EXPECT_EQ(codes[0], "");
    EXPECT_EQ(codes[1], "XYZ"); // right after the none entry
    EXPECT_EQ(codes[2], "ALTRV");
    EXPECT_EQ(field->combo()->currentIndex(), 1);
    EXPECT_EQ(field->combo()->shownText(), "XYZ");

    field->setValue("");
    EXPECT_EQ(field->combo()->currentIndex(), 0);
    EXPECT_EQ(field->combo()->shownText(), "None");
    // The callback only collects, so the value is still "" after SAR. Taking "None" then picks
    // what is already set, and it must be reported all the same, as an empty string.
    chooseCode(field->combo(), "SAR");
    chooseEntry(field->combo(), 0);
    EXPECT_EQ(reported, (QStringList{"SAR", ""}));
    // Nobody stored the choice: the given value shows again.
    EXPECT_EQ(field->combo()->currentIndex(), 0);

    // Without a noneLabel there is no entry for the empty value, so nothing is selected (-1) and
    // the six entries are the table's codes.
    auto* plain = new FplCodeDropdown("PER", FplCodes::perCodes(), "", {}, 220, {}, window.get());
    EXPECT_EQ(plain->combo()->currentIndex(), -1);
    EXPECT_EQ(plain->entryCodes().size(), 6);
    auto* off = new FplCodeDropdown("PER", FplCodes::perCodes(), "H", {}, 220, {.enabled = false}, window.get());
    EXPECT_FALSE(off->combo()->isEnabled());
}

TEST(FplMultiDropdown, TicksCodesInTableOrderAndReportsThemWrittenTogether)
{
    auto window = UiTest::shownWindow();
    // Lower case and mixed separators are accepted on the way in; what goes out is upper case with
    // no separators.
    QString value = "s-d f,g";
    QStringList reported;
    // Declared before the widget is made because the callback captures it by reference and calls
    // setValue on it; it is assigned by the time a click can report.
    FplMultiDropdown* field = nullptr;
    field = new FplMultiDropdown("Equipment", kLetters, value, [&](const QString& t) {
        reported << t;
        field->setValue(t);
    }, 200, {}, window.get());
    field->show();
    pump();
    EXPECT_EQ(field->ticked(), (QStringList{"S", "D", "F", "G"}));
    EXPECT_EQ(field->shownText(), "SDFG");

    QTest::mouseClick(field->anchor(), Qt::LeftButton);
    pump();
    ASSERT_TRUE(field->menu()->isVisible());
    EXPECT_TRUE(entry(field, "D")->isChecked());
    EXPECT_FALSE(entry(field, "Y")->isChecked());
    tick(field, "Y");
    EXPECT_TRUE(field->menu()->isVisible()); // stays open
    // The second report lacks S but keeps Y, which works because the callback stored "SDFGY"
    // before this click.
    tick(field, "S");
    EXPECT_EQ(reported, (QStringList{"SDFGY", "DFGY"}));
    EXPECT_FALSE(entry(field, "S")->isChecked());
    QTest::mouseClick(field->anchor(), Qt::LeftButton);
    EXPECT_FALSE(field->menu()->isVisible());

    auto* empty = new FplMultiDropdown("PBN", kLetters, "", {}, 200, {.emptyText = QStringLiteral("none")}, window.get());
    EXPECT_TRUE(empty->showsEmptyText());
}

TEST(FplMultiDropdown, EightPbnCodesGreyOutTheRest)
{
    auto window = UiTest::shownWindow();
    // Eight codes of two characters each, exactly the maxSelected given below.
    QString value = "A1B1B2B3B4B5B6C1";
    FplMultiDropdown* field = nullptr;
    field = new FplMultiDropdown("PBN/ capabilities", FplCodes::pbnCodes(), value, [&](const QString& t) {
        value = t;
        field->setValue(t);
    }, 260, {.emptyText = QStringLiteral("none"), .maxSelected = 8}, window.get());
    field->show();
    QTest::mouseClick(field->anchor(), Qt::LeftButton);
    pump();
    EXPECT_FALSE(entry(field, "D1")->isEnabled());
    // Ticked codes stay clickable at the limit, otherwise no place could be freed again.
    EXPECT_TRUE(entry(field, "B2")->isEnabled());
    tick(field, "D1"); // greyed out: nothing happens
    EXPECT_EQ(value, "A1B1B2B3B4B5B6C1");
    tick(field, "B6");
    EXPECT_EQ(value, "A1B1B2B3B4B5C1");
    EXPECT_TRUE(entry(field, "D1")->isEnabled());
    // With B6 gone seven codes are left, so D1 fits as the eighth and lands after C1, its place in
    // the table.
    tick(field, "D1");
    EXPECT_EQ(value, "A1B1B2B3B4B5C1D1");
}

TEST(FplPrefixedField, PrefixAndDigitsReportTogether)
{
    auto window = UiTest::shownWindow();
    QStringList reported;
    // "N0140" is split into the unit N and the digits 0140; a report joins the two again.
    auto* speed = new FplPrefixedField("Speed", FplCodes::speedUnitCodes(), "N0140", [&](const QString& t) { reported << t; },
                                       300, {.hint = QStringLiteral("0140")}, window.get());
    speed->show();
    pump();
    EXPECT_EQ(speed->prefixList()->combo()->currentData().toString(), "N");
    EXPECT_EQ(speed->digits()->editor()->text(), "0140");
    EXPECT_TRUE(speed->digits()->editor()->isEnabled());
    EXPECT_EQ(speed->prefixList()->width(), 96);
    // The pick reports K0140, but nobody stores it, so the field keeps N. That is why the typed
    // digits are reported as N123, with the letter a dropped.
    chooseCode(speed->prefixList()->combo(), "K");
    speed->digits()->editor()->setFocus();
    speed->digits()->editor()->clear();
    QTest::keyClicks(speed->digits()->editor(), "12a3");
    EXPECT_EQ(reported.first(), "K0140");
    EXPECT_EQ(reported.last(), "N123");

    reported.clear();
    auto* level = new FplPrefixedField("Level", FplCodes::levelUnitCodes(), "F085", [&](const QString& t) { reported << t; },
                                       300, {}, window.get());
    level->show();
    // VFR is a level without digits, so it is reported alone and the 085 is left out.
    chooseCode(level->prefixList()->combo(), "VFR");
    EXPECT_EQ(reported, (QStringList{"VFR"}));
    // The callback does not store the choice, so the value is set here; the digits are locked from
    // then on.
    level->setValue("VFR");
    EXPECT_FALSE(level->digits()->editor()->isEnabled());

    // No known unit in front: the digits are kept and shown, but locked while the unit is empty.
    level->setValue("0140");
    EXPECT_EQ(level->prefix(), "");
    EXPECT_EQ(level->prefixList()->combo()->currentIndex(), -1);
    EXPECT_EQ(level->digits()->editor()->text(), "0140");
    EXPECT_FALSE(level->digits()->editor()->isEnabled());
}

TEST(FplItem18Tools, EditsKeepTheIndicatorOrderOfTheTable)
{
    auto window = UiTest::shownWindow(900, 400);
    QString item18 = "DOF/240314 RMK/TEST";
    FplItem18Tools* tools = nullptr;
    // Plays the part of the owner: stores each new text and hands it back, so every later step
    // edits the result of the one before.
    tools = new FplItem18Tools(item18, [&](const QString& t) {
        item18 = t;
        tools->setValue(t);
    }, true, window.get());
    tools->resize(900, 200);
    tools->show();
    pump();
    // The name ends in the length of the item text: "DOF/240314 RMK/TEST" has 19 characters.
    EXPECT_EQ(tools->addIndicator()->objectName(), "fpl18-add-19");
    EXPECT_EQ(tools->addIndicator()->currentIndex(), -1);
    EXPECT_EQ(tools->sts()->objectName(), "fpl18-sts-");
    EXPECT_EQ(tools->addIndicator()->itemText(0), "STS/ · Reason for special handling by ATS");

    chooseCode(window->findChild<FplCodeDropdown*>("fpl18-per-")->combo(), "H");
    EXPECT_EQ(item18, "DOF/240314 PER/H RMK/TEST");
    // Looked up by name through the window, since the name ends in the current value: after this
    // choice "fpl18-sts-" has become "fpl18-sts-HOSP".
    chooseCode(window->findChild<FplCodeDropdown*>("fpl18-sts-")->combo(), "HOSP");
    EXPECT_EQ(item18, "STS/HOSP DOF/240314 PER/H RMK/TEST");
    ASSERT_NE(window->findChild<FplCodeDropdown*>("fpl18-sts-HOSP"), nullptr);

    FplMultiDropdown* pbn = window->findChild<FplMultiDropdown*>("fpl18-pbn-");
    ASSERT_NE(pbn, nullptr);
    QTest::mouseClick(pbn->anchor(), Qt::LeftButton);
    pump();
    // D2 is ticked before A1 and the text still reads A1D2. The same widget must survive both
    // edits, because the test keeps its pointer and the open menu.
    tick(pbn, "D2");
    tick(pbn, "A1");
    pbn->menu()->hide();
    EXPECT_EQ(item18, "STS/HOSP PBN/A1D2 DOF/240314 PER/H RMK/TEST");
    EXPECT_EQ(pbn->objectName(), "fpl18-pbn-A1D2");

    // "None" takes PER/ out; an indicator already there is not added again.
    chooseEntry(tools->per()->combo(), 0);
    EXPECT_EQ(item18, "STS/HOSP PBN/A1D2 DOF/240314 RMK/TEST");
    chooseCode(tools->addIndicator(), "DOF");
    EXPECT_EQ(item18, "STS/HOSP PBN/A1D2 DOF/240314 RMK/TEST");
    // The add list appends a bare "EET/" at the end, unlike the STS, PBN and PER fields above,
    // which insert at the indicator's place.
    chooseCode(tools->addIndicator(), "EET");
    EXPECT_EQ(item18, "STS/HOSP PBN/A1D2 DOF/240314 RMK/TEST EET/");
    EXPECT_EQ(tools->addIndicator()->currentIndex(), -1); // empty again
    EXPECT_EQ(tools->addIndicator()->objectName(), QString("fpl18-add-%1").arg(item18.size()));
}

TEST(FplItem18Tools, AddingToAnEmptyItemGivesTheIndicatorAlone)
{
    auto window = UiTest::shownWindow(900, 400);
    QStringList reported;
    // Blanks alone count as an empty item, so the new indicator comes without a leading space.
    auto* tools = new FplItem18Tools("  ", [&](const QString& t) { reported << t; }, true, window.get());
    tools->show();
    pump();
    chooseCode(tools->addIndicator(), "STS");
    EXPECT_EQ(reported, (QStringList{"STS/"}));

    // Switched off, the fields still show what the text holds.
    auto* off = new FplItem18Tools("STS/HOSP", {}, false, window.get());
    EXPECT_FALSE(off->addIndicator()->isEnabled());
    EXPECT_FALSE(off->sts()->combo()->isEnabled());
    EXPECT_FALSE(off->pbn()->anchor()->isEnabled());
    EXPECT_EQ(off->sts()->combo()->currentData().toString(), "HOSP");
}
