// Renders the pickers, fields, trees, tiles and marks in the day and night looks and saves
// the pictures to the build directory (tmp/screenshots) for a person to look at.
#include "ui/shared/fleet/config_symbols.h"
#include "ui/shared/fleet/duty_heli_mark.h"
#include "ui/shared/flight_plan/fpl_code_dropdown.h"
#include "ui/shared/flight_plan/fpl_item18_tools.h"
#include "ui/shared/flight_plan/fpl_multi_dropdown.h"
#include "ui/shared/flight_plan/fpl_prefixed_field.h"
#include "ui/shared/people/phone_field.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/auto_mark.h"
#include "ui/widgets/hint_icon.h"
#include "ui/widgets/linked_field.h"
#include "ui/widgets/missing_data_panel.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/scope_chip.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/tick_tree.h"
#include "ui/widgets/todo_grid.h"
#include "ui/widgets/todo_tile.h"
#include "ui_test_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Puts the items side by side at their own height, aligned at the top, with the stretch taking the
// spare width on the right. The layout makes the items children of the new widget, which has no
// parent itself, so the caller has to place it in a layout to give it an owner.
QWidget* row(std::initializer_list<QWidget*> items)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    for (QWidget* item : items) l->addWidget(item, 0, Qt::AlignTop);
    l->addStretch();
    return w;
}

// Builds the whole page from the inside out: fields go into cards, cards into the body, and the
// body into the scaffold. Nothing is kept in a member, so the returned scaffold is the caller's
// only handle on the tree.
QWidget* gallery(ResolvedDisplay look)
{
    // Needed only for the colour handed to the hint icon by hand. The test applies the same look
    // before it calls this function, so both agree.
    const DisplayTheme& theme = buildDisplayTheme(look);
    auto* body = new PageBody(900);
    body->addWidget(new ScopeBanner(DataScope::editing, "Technicians and CAMO add expiries; changes are saved for everybody"));

    auto* plan = new SectionCard("Flight plan", {.icon = QStringLiteral("description")});
    // The fields start with values so that the picture shows them filled. The prefixed one starts
    // on N0140, a code letter followed by the digits that its hint shows.
    plan->addWidget(row({new FplCodeDropdown("Flight rules", FplCodes::flightRuleCodes(), "V", {}, 220),
                         new FplMultiDropdown("Equipment", FplCodes::equipmentCodes(), "SDFGY", {}, 220),
                         new FplPrefixedField("Cruising speed", FplCodes::speedUnitCodes(), "N0140", {}, 220,
                                              {.hint = QStringLiteral("0140")})}));
    // One string carries four entries, STS, PBN, DOF and RMK, for the tools to take apart.
    plan->addWidget(new FplItem18Tools("STS/HOSP PBN/A1D2 DOF/240314 RMK/HEMS", {}));
    body->addWidget(plan);

    auto* person = new SectionCard("Contact", {.icon = QStringLiteral("call")});
    person->addWidget(new PhoneField("+41 791234567", {}, "Phone"));
    person->addWidget(new LinkedField({QStringLiteral("I-ABCD"), QStringLiteral("I-EFGH"), QStringLiteral("the duty you are on")},
                                      "Registration", {}, [] {}));
    // The field's mark, not the shell's one of the same name that a batched test may bring in.
    person->addWidget(row({new ::AutoMark("AUTO", false, "the patient"), new ::AutoMark("AUTO", true, "the helicopter type"),
                           new HintIcon("local_gas_station", "Base tank", 18, theme.scheme.onSurfaceVariant),
                           new ScopeChip(DataScope::mine), new ScopeChip(DataScope::company),
                           new DutyHeliMark(18), new DutyHeliMark(22, true)}));
    // The same configuration text is drawn twice, plain and as chips, so that both forms can be
    // compared in one picture.
    person->addWidget(row({new ConfigSymbols("HEMS + HOIST NVG", {.size = 18}),
                           new ConfigSymbols("HEMS + HOIST NVG", {.size = 16, .chips = true}),
                           new ConfigSymbols("Basic config", {.emptyText = QStringLiteral("Basic")})}));
    body->addWidget(person);

    auto* rights = new SectionCard("Rights and tasks", {.icon = QStringLiteral("checklist")});
    // Under Pages two entries carry true and one false, which gives the tree a mixed branch beside
    // the plain entry Administration.
    rights->addWidget(new TickTree(
        {{"pages", "Pages", {{"roster", "Roster", {}, true}, {"mx", "Maintenance", {}, false}, {"fuel", "Fuel", {}, true, true, QStringLiteral("added")}}},
         {"admin", "Administration", {}, false}},
        {}));
    // The tiles differ on purpose: one is set to true, one has a badge, and one has a label long
    // enough to show how the tile copes with it.
    rights->addWidget(new TodoGrid({new TodoTile("flight_takeoff", "Technical log", true),
                                    new TodoTile("description", "Loadsheet", false, {.badge = QStringLiteral("2")}),
                                    new TodoTile("cloud", "Weather briefing and NOTAM of the route", false)}));
    rights->addWidget(new MissingDataPanel({"Fuel on board", "Captain's signature"}, "Missing"));
    body->addWidget(rights);
    return new PageScaffold(QStringLiteral("Widget kit, second share · ") + key(look), body);
}

} // namespace

// The only automatic check is that each picture could be written; how the widgets look is left to
// the person who opens the files.
TEST(WidgetKitTwoScreenshot, DayAndNightLooksAreSaved)
{
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night}) {
        // The look is applied before the window and its widgets are made, so that they are built
        // under it from the start.
        applyDisplayTheme(look);
        auto window = UiTest::shownWindow(900, 1100);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(gallery(look));
        UiTest::pump();
        // Each panel is clicked near its top-left corner so that the picture shows its state after
        // a tap. The pump that follows lets the layout settle before the window is grabbed.
        for (auto* panel : window->findChildren<MissingDataPanel*>()) QTest::mouseClick(panel, Qt::LeftButton, {}, {5, 5});
        UiTest::pump();
        const QImage shot = window->grab().toImage();
        // The look's key is part of the name, so the second turn does not overwrite the first
        // picture.
        EXPECT_TRUE(shot.save(UiTest::screenshotDir() + QStringLiteral("/kit2-") + key(look) + QStringLiteral(".png")));
    }
    // The theme outlives this test's windows, so the test ends on a fixed look whatever the list
    // above holds.
    applyDisplayTheme(ResolvedDisplay::night);
}
