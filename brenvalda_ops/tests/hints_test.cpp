/*
 * Checks the small widgets that explain a value or say where it comes from: their sizes, texts and
 * colours, and what a click or typed text changes. Most tests put the widget in a shown window,
 * change it, let pending events run with pump() and then read its state through its accessors or
 * by object name. Timers are inspected or bypassed instead of waited for, which keeps the tests
 * quick.
 */
#include "ui/widgets/auto_field.h"
#include "ui/widgets/auto_mark.h"
#include "ui/widgets/help_corner.h"
#include "ui/widgets/hint_icon.h"
#include "ui/widgets/hint_label.h"
#include "ui/widgets/linked_field.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/missing_data_panel.h"
#include "ui/widgets/rich_tooltip.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/scope_chip.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using UiTest::pump;

TEST(HintIcon, MarkIsAFixedShareOfTheSizeWithinItsLimits)
{
    EXPECT_DOUBLE_EQ(HintIcon::markSize(18), 9.9);
    // The share is 0.55: 18 gives 9.9, while 10 would give 5.5 and is raised to 9, and 40 would
    // give 22 and is cut to 14.
    EXPECT_DOUBLE_EQ(HintIcon::markSize(10), 9);
    EXPECT_DOUBLE_EQ(HintIcon::markSize(40), 14);
    HintIcon icon("local_gas_station", "Tank of the base", 18, Qt::red);
    EXPECT_EQ(icon.sizeHint(), QSize(23, 22)); // 18 + 0.45 × 9.9 and 18 + 0.35 × 9.9, rounded up
    EXPECT_EQ(icon.accessibleName(), "Tank of the base");
    ASSERT_NE(RichTooltip::of(&icon), nullptr);
    EXPECT_EQ(RichTooltip::of(&icon)->showTimer().interval(), 250);
}

TEST(HintLabel, ShrinksToTheIconWhenTheTextNoLongerFits)
{
    auto window = UiTest::shownWindow();
    auto* plain = new HintLabel("schedule", "Planned departure time", "bodySmall", Qt::gray, 16, std::nullopt, window.get());
    plain->setGeometry(0, 0, 300, 24);
    plain->show();
    pump();
    EXPECT_FALSE(plain->isCompact());
    plain->resize(60, 24);
    pump();
    EXPECT_TRUE(plain->isCompact());
    // Without a hint of its own the label passes its text to the icon, so nothing is lost when the
    // text is hidden.
    EXPECT_EQ(plain->compactIcon()->message(), "Planned departure time");
    // The compact icon has size 18 although the label was built with 16: 18 + 0.45 × 9.9 = 22.455,
    // so 23 wide.
    EXPECT_EQ(plain->compactIcon()->sizeHint().width(), qCeil(18 + 0.45 * HintIcon::markSize(18)));

    auto* hinted = new HintLabel("schedule", "ETD", "", Qt::gray, 16, QStringLiteral("Estimated time of departure"), window.get());
    // Too narrow from the start, so the label must already be compact when first shown, without a
    // later resize. Its hint then takes the place of the short text as the message.
    hinted->setGeometry(0, 30, 10, 24);
    hinted->show();
    pump();
    EXPECT_TRUE(hinted->isCompact());
    EXPECT_EQ(hinted->compactIcon()->message(), "Estimated time of departure");
}

TEST(HelpCorner, TheQuestionMarkOpensTheHelpDialog)
{
    auto window = UiTest::shownWindow();
    auto* tile = new QLabel("Primary mission");
    tile->setMinimumSize(120, 80);
    auto* corner = new HelpCorner("primary", "Primary mission", "A mission from the scene to the hospital.", tile, window.get());
    corner->setGeometry(10, 10, 160, 90);
    corner->show();
    pump();
    QWidget* button = window->findChild<QWidget*>("help-primary");
    ASSERT_NE(button, nullptr);
    // The two are equal only if the whole button lies inside the corner widget; a part outside
    // would be clipped.
    EXPECT_EQ(button->geometry().intersected(corner->rect()), button->geometry());
    ASSERT_NE(RichTooltip::of(tile), nullptr);
    EXPECT_EQ(RichTooltip::of(tile)->hideTimer().interval(), 4000);
    // The help shows on a long press only: on hover it lay over the fields below the tile.
    QEvent enter(QEvent::Enter);
    // sendEvent() delivers before it returns, so a timer started by the hover would already be
    // active on the next line.
    QApplication::sendEvent(tile, &enter);
    EXPECT_FALSE(RichTooltip::of(tile)->showTimer().isActive()) << "resting the pointer shows nothing";
    QTest::mousePress(tile, Qt::LeftButton);
    RichTooltip::of(tile)->showNow(); // what the long press's timer does
    ASSERT_TRUE(RichTooltip::of(tile)->isShown());
    EXPECT_TRUE(RichTooltip::of(tile)->popup()->windowFlags().testFlag(Qt::WindowTransparentForInput))
        << "a click on what lies under the help reaches it";
    QTest::mouseRelease(tile, Qt::LeftButton);
    RichTooltip::of(tile)->hideNow();

    // 2 in from the top right corner: the circle's centre at (160 − 11, 11).
    QTest::mouseClick(button, Qt::LeftButton, {}, button->mapFrom(corner, QPoint(149, 11)));
    pump();
    // The click and pump() have both returned with the dialog open, so it does not block its
    // caller; a blocking one would stop the test here.
    auto* dialog = window->findChild<QDialog*>("help-window");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("dialog-title")->text(), "Primary mission");
    EXPECT_EQ(dialog->findChild<QLabel*>("help-text")->maximumWidth(), 420);
    auto* close = dialog->findChild<QPushButton*>("dialog-action");
    EXPECT_EQ(close->text(), "Close");
    close->click();
    pump();
    // findChild() also finds hidden widgets, so null means the closed dialog is gone, not just out
    // of sight.
    EXPECT_EQ(window->findChild<QDialog*>("help-window"), nullptr);
}

TEST(MissingDataPanel, ListsWhatIsMissingFoldedOrShowsComplete)
{
    auto window = UiTest::shownWindow();
    auto* panel = new MissingDataPanel({}, "Missing", "Complete", nullptr, window.get());
    panel->show();
    EXPECT_EQ(panel->headline(), "Complete");
    EXPECT_EQ(panel->colour(), QColor(0x3B, 0xE0, 0x7A));
    EXPECT_FALSE(panel->foldIcon()->isVisible());
    // With nothing missing a click must not unfold the panel, or the items set next would show at
    // once.
    QTest::mouseClick(panel, Qt::LeftButton);
    EXPECT_FALSE(panel->isExpanded());

    panel->setMissing({"Fuel on board", "Captain's signature"});
    EXPECT_EQ(panel->headline(), "Missing (2)");
    EXPECT_EQ(panel->colour(), QColor(0xFF, 0x8A, 0x3D));
    EXPECT_TRUE(panel->shownItems().isEmpty());
    QTest::mouseClick(panel, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(panel->shownItems(), (QStringList{"• Fuel on board", "• Captain's signature"}));
    EXPECT_EQ(panel->foldIcon()->iconName(), "expand_less");
    // An empty list hides the items but keeps the unfolded state, which the next list then uses.
    panel->setMissing({});
    EXPECT_TRUE(panel->shownItems().isEmpty());
    panel->setMissing({"Fuel on board"});
    EXPECT_EQ(panel->shownItems(), (QStringList{"• Fuel on board"})); // unfolded as it was left
}

TEST(DataScope, TableOrderLabelsAndColours)
{
    ASSERT_EQ(allDataScopes.size(), 3u);
    EXPECT_EQ(label(DataScope::mine), "Mine");
    EXPECT_EQ(description(DataScope::company), "The company's data - read only");
    EXPECT_EQ(iconName(DataScope::editing), "edit_outlined");
    EXPECT_EQ(colour(DataScope::editing), QColor(0xFF, 0xD8, 0x4D));
    EXPECT_EQ(tryParseDataScope(u"company"), DataScope::company);
    // Parsing takes the stored name in lower case, not the label shown to the user.
    EXPECT_FALSE(tryParseDataScope(u"Mine"));

    auto window = UiTest::shownWindow();
    auto* banner = new ScopeBanner(DataScope::editing, "Technicians and CAMO add expiries; changes are saved for everybody",
                                   window.get());
    banner->setGeometry(0, 0, 800, 40);
    banner->show();
    EXPECT_EQ(banner->chip()->toolTip(), "Changes are saved for everybody");
}

TEST(LinkedField, ShowsTheLinkedValueUntilSomebodyTypesOverIt)
{
    auto window = UiTest::shownWindow();
    // A widget gets the keyboard focus only in the active window; without this the setFocus()
    // below would merely be remembered for later.
    QApplication::setActiveWindow(window.get());
    QStringList reported;
    // The three values are the linked value, the typed one and the name of the source. With no
    // typed value the linked one is shown and the field counts as automatic.
    auto* linkedOnly = new LinkedField({QStringLiteral("I-ABCD"), std::nullopt, QStringLiteral("the duty you are on")},
                                       "Registration", [&](const QString& t) { reported << t; }, {}, window.get());
    EXPECT_EQ(linkedOnly->shownText(), "I-ABCD");
    EXPECT_TRUE(linkedOnly->isAutomatic());
    EXPECT_EQ(linkedOnly->extraHelper(), "");
    EXPECT_NE(linkedOnly->findChild<QWidget*>("linked-bolt"), nullptr);

    int relinks = 0;
    auto* typed = new LinkedField({QStringLiteral("I-ABCD"), QStringLiteral("I-EFGH"), QStringLiteral("the duty you are on")},
                                  "Registration", [&](const QString& t) { reported << t; }, [&] { ++relinks; }, window.get());
    EXPECT_EQ(typed->shownText(), "I-EFGH");
    EXPECT_FALSE(typed->isAutomatic());
    EXPECT_TRUE(typed->offersRelink());
    EXPECT_EQ(typed->field()->helperLabel()->text(), "Typed in · the duty you are on says I-ABCD");

    // A typed value equal to the linked one leaves nothing to go back to, so no relink is offered.
    // The source name is empty here, so the helper text falls back to the bare value.
    auto* same = new LinkedField({QStringLiteral("80"), QStringLiteral("80"), QString()}, "Weight",
                                 [&](const QString& t) { reported << t; }, [&] { ++relinks; }, window.get());
    EXPECT_FALSE(same->offersRelink());
    EXPECT_EQ(same->field()->helperLabel()->text(), "linked value 80");

    // Committing the text already shown reports nothing; another text does.
    auto* edit = qobject_cast<QLineEdit*>(typed->field()->editor());
    edit->setFocus();
    // Removing the last letter and typing it again ends at I-EFGH, the text the field started
    // with, so Return has no change to report.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "H");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(reported.isEmpty());
    QTest::keyClicks(edit, "X");
    QTest::keyClick(edit, Qt::Key_Return);
    // All three fields report into this list, so the single entry also shows that building them
    // reported nothing.
    EXPECT_EQ(reported, (QStringList{"I-EFGHX"}));
}

TEST(AutoMark, TooltipNamesTheSource)
{
    // A source of blanks only counts as none and gives the general text.
    AutoMark empty("AUTO", false, "  ");
    EXPECT_EQ(RichTooltip::of(&empty)->text(), "Filled in automatically");
    AutoMark nearest("AUTO", true, "Nearest base");
    EXPECT_EQ(RichTooltip::of(&nearest)->text(), "Nearest base");
    AutoMark patient("AUTO", false, "the patient");
    EXPECT_EQ(RichTooltip::of(&patient)->text(), "From the patient");
    // The mark built with true must be the lower of the two; its tooltip still names the source.
    EXPECT_LT(nearest.sizeHint().height(), patient.sizeHint().height());
}
