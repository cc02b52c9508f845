// The simulator and engine screens used as a person uses them: taps on the canvas, the pages they
// lead to, and what each page then shows.

#include "ui/engine/engine_screen.h"
#include "ui/shell/nav_table.h"
#include "ui/simulator/aw169_canvas.h"
#include "ui/simulator/aw169_screen.h"
#include "ui/simulator/model/aw169_state.h"
#include "ui/widgets/message_bar.h"
#include "support/screen_harness.h"
#include "shell_test_support.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Drives one Aw169Screen through the item list of its canvas. Tests look items up by text, click
// them with mouse events, and read the result from the list, the state or a grabbed picture.
class SimScreen {
public:
    SimScreen() : screen(new Aw169Screen), window(UiTest::windowWith(screen, 1100, 880)) {}

    const SimItems& items() const { return screen->canvas()->items(); }
    // A test that writes through this reference follows up with screen->rebuild(), so that the
    // canvas items match the new state. screen->change() covers both in one call.
    Aw169State& state() { return screen->state(); }

    // Returns the first item in list order whose whole text matches; an empty kind matches every
    // kind. The pointer leads into the canvas's own list, so use it before the next tap or rebuild
    // rather than keeping it.
    const SimItem* find(const QString& text, const QString& kind = {}) const
    {
        for (const SimItem& item : items())
            if (item.text == text && (kind.isEmpty() || item.kind == kind)) return &item;
        return nullptr;
    }
    bool shows(const QString& text) const { return find(text) != nullptr; }
    // Keeps list order and duplicates, so the tests can compare the whole strip at once or count
    // repeated entries. texts() works the same way on the item's text.
    QStringList details(const QString& kind) const
    {
        QStringList out;
        for (const SimItem& item : items())
            if (item.kind == kind) out << item.detail;
        return out;
    }
    QStringList texts(const QString& kind) const
    {
        QStringList out;
        for (const SimItem& item : items())
            if (item.kind == kind) out << item.text;
        return out;
    }

    // A tap at the middle of the item, as the window system delivers it.
    void tap(const QString& text)
    {
        const SimItem* item = find(text);
        // The assertion leaves only this helper: a missing item fails the test, but the lines
        // after the tap still run. An item without an action passes, so disabled keys can be
        // tapped to show that nothing happens.
        ASSERT_NE(item, nullptr) << "no " << text.toStdString() << " on the canvas";
        tapAt(item->rect.center());
    }
    void tapAt(const QPointF& canvasPoint)
    {
        // Items are laid out in canvas coordinates while the mouse event needs widget pixels,
        // hence the conversion. The item itself is not touched after the click, because the click
        // may replace the list.
        QTest::mouseClick(screen->canvas(), Qt::LeftButton, Qt::NoModifier, screen->canvas()->toWidget(canvasPoint).toPoint());
        UiTest::pump();
    }
    // Whether tapping the item would act (a disabled key or one without action takes no tap).
    bool acts(const QString& text) const
    {
        const SimItem* item = find(text);
        // False covers both an item without an action and a text that is not on the canvas at all.
        return item && item->onTap;
    }

    // Saves the picture as aw169_<name>.png in the screenshot directory and also returns it, so
    // the pixel checks look at the same image that is stored.
    QImage shot(const char* name) const
    {
        const QImage image = screen->canvas()->grab().toImage();
        image.save(UiTest::screenshotDir() + QStringLiteral("/aw169_%1.png").arg(QLatin1String(name)));
        return image;
    }
    QColor pixel(const QImage& image, const QPointF& canvasPoint) const
    {
        // The grabbed image is in device pixels, so the widget point is scaled first. With a ratio
        // of 2, widget point (10, 20) reads image pixel (20, 40).
        const QPointF at = screen->canvas()->toWidget(canvasPoint) * image.devicePixelRatio();
        return image.pixelColor(at.toPoint());
    }

    // Must stay declared before window: members are initialised in declaration order, and building
    // the window needs the finished screen.
    Aw169Screen* screen = nullptr;
    std::unique_ptr<QWidget> window;
};

// Each channel is judged on its own, limits included. With the default of 40, white still matches
// a grey of 215 but not one of 214.
bool simNear(const QColor& a, const QColor& b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(SimulatorScreen, TheShellOpensTheSimulationAndEngineSections)
{
    const auto& table = Shell::navigationTable();
    for (const char* id : {"aw169-sim", "engine"}) {
        SCOPED_TRACE(id);
        const auto spec = std::find_if(table.begin(), table.end(), [id](const Shell::SectionSpec& x) { return x.id == QLatin1String(id); });
        ASSERT_NE(spec, table.end());
        ASSERT_TRUE(spec->page);
        // Called with an empty context and without a parent, so the unique_ptr is the page's only
        // owner here.
        std::unique_ptr<QWidget> page(spec->page(Shell::ShellContext{}));
        ASSERT_NE(page, nullptr);
        // Wrapping both sides compares the characters; comparing the bare char pointers would
        // compare addresses.
        if (QLatin1String(id) == QLatin1String("aw169-sim")) {
            auto* sim = qobject_cast<Aw169Screen*>(page.get());
            ASSERT_NE(sim, nullptr);
            EXPECT_EQ(sim->state().page, Aw169Page::home);
            EXPECT_EQ(page->findChild<QLabel*>("aw169-title")->text(), "AW169 simulator");
        } else {
            EXPECT_NE(qobject_cast<EngineScreen*>(page.get()), nullptr);
        }
    }
}

TEST(SimulatorScreen, TheMenuBarLeadsBetweenPagesAndMarksOnlyTheCurrentOne)
{
    SimScreen s;
    EXPECT_TRUE(s.texts("menu").isEmpty()) << "no menu bar on the home page";
    EXPECT_TRUE(s.shows("ALERT"));
    EXPECT_EQ(s.texts("tab"), (QStringList{"ADF", "NAV1", "NAV2", "XPDR", "VHF1", "VHF2"}));
    s.tap("ELEC");
    ASSERT_EQ(s.state().page, Aw169Page::elec);
    // The line break is part of the key's text, so every lookup of this entry has to spell it the
    // same way.
    EXPECT_EQ(s.texts("menu"), (QStringList{"ELEC", "FUEL", "HYD", "LIGHT", "DIRECT\nTO", "HOME"}));
    EXPECT_TRUE(s.find("ELEC", "menu")->lit);
    EXPECT_EQ(s.find("ELECTRIC", "title")->rect, QRectF(8, 118, 905, 34));

    const QImage elec = s.shot("electric");
    // Both samples share x 918.5, just right of the title bar, which ends at 8 + 905 = 913. Only
    // the height differs, so they hit the left border of two different tabs.
    EXPECT_TRUE(simNear(s.pixel(elec, {918.5, 170}), Aw169Ui::green)) << "the marked tab's left border";
    EXPECT_TRUE(simNear(s.pixel(elec, {918.5, 280}), Qt::white)) << "an unmarked tab's left border";

    // Pages keep their state: leave the fuel page and come back.
    s.tap("FUEL");
    s.tap("Burn 10 min");
    s.tap("HYD");
    s.tap("FUEL");
    // Ten minutes take 28 kg out of the tank's 220 kg. Seeing 192 again after the visit to HYD
    // shows that the quantity lives in the state and not in the page.
    EXPECT_EQ(s.texts("quantity:1"), QStringList{"192 kg"});

    // The DIRECT TO tab marks the direct-to page only, not the active flight plan page.
    s.tap("HOME");
    EXPECT_EQ(s.state().page, Aw169Page::home);
    s.tap("ACTIVE FPL");
    EXPECT_FALSE(s.find("DIRECT\nTO", "menu")->lit);
    s.tap("DIRECT\nTO");
    EXPECT_EQ(s.state().page, Aw169Page::direct);
    EXPECT_TRUE(s.find("DIRECT\nTO", "menu")->lit);
    EXPECT_FALSE(s.find("HOME", "menu")->lit);
}

TEST(SimulatorScreen, HomeKeysOpenTheirPagesOrTheLeftOutPageWithItsTitle)
{
    struct Case {
        const char* key;
        Aw169Page page;
        const char* title;
    };
    // Several keys share the page value other, so for those only the title tells which key was
    // pressed. The title is therefore checked for every row.
    const Case cases[] = {
        {"NAV", Aw169Page::other, "NAV DATABASE"},
        {"BACKUP", Aw169Page::other, "COMMS NAV BACKUP"},
        {"INIT", Aw169Page::other, "INIT"},
        {"AVIONICS", Aw169Page::tune, "TUNE"},
        {"TEST", Aw169Page::test, "TEST"},
        {"MAINT", Aw169Page::maint, "MAINTENANCE > AMMS CONFIG > OPTION LIST"},
        {"UTILITIES", Aw169Page::utils, "UTILITIES"},
        {"ECS", Aw169Page::ecs, "ECS"},
        {"BREAKERS", Aw169Page::breakers, "BREAKERS"},
        {"MISC", Aw169Page::misc, "MISC"},
    };
    SimScreen s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        s.tap(c.key);
        EXPECT_EQ(s.state().page, c.page);
        EXPECT_TRUE(s.find(c.title, "title")) << "title bar " << c.title;
        // The next key sits on the home page, so each round has to end there.
        s.tap("HOME");
    }
    EXPECT_FALSE(s.acts("PERF"));
    EXPECT_FALSE(s.acts("FIX"));
    // The click is really delivered, so this checks the behaviour as well as the missing action:
    // the page stays home.
    s.tap("PERF");
    EXPECT_EQ(s.state().page, Aw169Page::home);
    // BACKUP was opened in the loop above; having visited its page must not leave the key marked.
    EXPECT_FALSE(s.find("BACKUP")->lit);

    s.tap("KITS");
    EXPECT_TRUE(s.shows("This page of the real unit is not part of the training model.\nUse HOME to go back."));
    s.tap("BACK");
    EXPECT_EQ(s.state().page, Aw169Page::home);
    // Going back also clears the title that the left-out page had set, so it cannot linger in the
    // state.
    EXPECT_EQ(s.state().title, "");
    const QImage home = s.shot("home");
    EXPECT_TRUE(simNear(s.pixel(home, {29, 200}), QColor(0xDD, 0xDD, 0xDD))) << "the panel border";
}

TEST(SimulatorScreen, LosingTheMainBusesShowsOnEveryPage)
{
    SimScreen s;
    s.tap("ELEC");
    s.tap("GEN 1");
    // With both generators off the main buses go dead, while the essential buses stay live. The
    // rest of the test relies on this split.
    s.tap("GEN 2");
    EXPECT_FALSE(s.find("GEN 1")->lit);
    // The frequency strip: NAV1 and VHF2 lose their frequencies, standby values stay.
    EXPECT_EQ(s.details("tab"), (QStringList{"900.0|190.0", "---|111.80", "108.00|109.00", "0033|1234", "118.000|122.000",
                                             "---|121.000"}));
    s.tap("BREAKERS");
    ASSERT_EQ(s.state().page, Aw169Page::breakers);
    const SimItem* essTile = s.find("AFCS CP PRI", "breaker");
    const SimItem* mainTile = s.find("AFCS CP SEC", "breaker");
    // Both tiles are dereferenced below, so the test has to stop here if either is missing. They
    // are read before the next tap, while the list is unchanged.
    ASSERT_TRUE(essTile && mainTile);
    EXPECT_EQ(essTile->color, QColor(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(mainTile->color, QColor(0xFF, 0xC6, 0x6A)) << "a closed breaker on a dead bus is amber";
    // A breaker on a dead bus carries no current, so its load reads 0.0A although it is still
    // closed.
    EXPECT_TRUE(s.details("breaker").contains("MAIN2  0.0A"));
    EXPECT_TRUE(s.details("breaker").contains("ESS2  0.1A"));

    s.tap("LIGHT");
    EXPECT_TRUE(s.find("POSIT")->lit) << "LT POSN is on ESS2";
    EXPECT_FALSE(s.find("ANTI COLL")->lit);
    EXPECT_FALSE(s.find("CABIN")->lit);
    s.shot("light_battery_only");
    // The menu bar has no ECS entry, so the way there leads through the home page.
    s.tap("HOME");
    s.tap("ECS");
    EXPECT_TRUE(s.shows("ECS UNPOWERED"));
    const QImage ecs = s.shot("ecs_unpowered");
    // Samples 38 units below the ring's centre, where the stroke runs; the centre would show what
    // lies inside the ring.
    EXPECT_TRUE(simNear(s.pixel(ecs, s.find("ECS SOV1", "ring")->rect.center() + QPointF(0, 38)), Aw169Ui::amber))
        << "the valve ring turns amber without power";
    EXPECT_EQ(s.texts("reading"), QStringList{"--"});
    EXPECT_FALSE(s.acts("TEMP +"));
    s.tap("SOV1 CLOSE");
    EXPECT_FALSE(s.state().ecs.sov1Open) << "valve keys still work unpowered";
}

TEST(SimulatorScreen, TheElectricSwitchesAndTheDimmersWorkByTaps)
{
    SimScreen s;
    s.tap("ELEC");
    s.tap("NON ESS R OVRD");
    EXPECT_TRUE(s.find("NON ESS R OVRD")->lit);
    EXPECT_FALSE(s.find("NON ESS R AUTO")->lit);
    s.tap("BUS TIE OVRD");
    // Both overrides act together here: with NON ESS R and BUS TIE in OVRD, NONESS3 is dead while
    // NONESS1 stays live.
    EXPECT_FALSE(s.state().elec.busLive("NONESS3"));
    EXPECT_TRUE(s.state().elec.busLive("NONESS1"));
    s.tap("RESET");
    EXPECT_TRUE(s.find("NON ESS R AUTO")->lit) << "the top RESET brings NON ESS back to AUTO";
    EXPECT_TRUE(s.find("BUS TIE OVRD")->lit) << "but not BUS TIE";
    s.tap("GEN BUS OVRD");
    s.tap("EXT");
    EXPECT_TRUE(s.state().elec.busLive("MAIN1")) << "external power feeds the main buses through OVRD";
    s.tap("GEN BUS RESET");
    // The two resets have separate reach. This one returns only the GEN BUS switch to AUTO, just
    // as the top RESET left BUS TIE in OVRD.
    EXPECT_TRUE(s.find("GEN BUS AUTO")->lit);
    EXPECT_TRUE(s.find("EXT")->lit) << "GEN BUS RESET leaves external power";

    s.tap("LIGHT");
    for (int i = 0; i < 3; ++i) s.tap("INSTRUMENT +");
    EXPECT_DOUBLE_EQ(s.state().light.instrumentLevel, 100);
    // The ramp's text is the level as a fraction with two decimals, so level 100 reads 1.00. The
    // kind carries the dimmer's name, which tells the ramps apart.
    EXPECT_EQ(s.find("1.00", "ramp:INSTRUMENT")->color, Aw169Ui::green);
    // Pulling the breaker stops the dimmer keys and dims the ramp but keeps the stored level, so
    // the text to look up is still 1.00.
    s.screen->change([](Aw169State& st) { st.breakers.toggle("LT INST PNL"); });
    EXPECT_FALSE(s.acts("INSTRUMENT -"));
    EXPECT_FALSE(s.acts("INSTRUMENT +"));
    EXPECT_EQ(s.find("1.00", "ramp:INSTRUMENT")->color, QColor(0x55, 0x77, 0x55)) << "dim at the unchanged level";
    // The dome light does not depend on the instrument panel's breaker, so its keys must keep
    // working.
    EXPECT_TRUE(s.acts("DOME -"));
    for (int i = 0; i < 5; ++i) s.tap("DOME -");
    EXPECT_DOUBLE_EQ(s.state().light.domeLevel, 0);

    s.tap("HOME");
    s.tap("ECS");
    EXPECT_EQ(s.texts("reading"), QStringList{"21 °C"});
    EXPECT_FALSE(s.acts("COCKPIT +")) << "flows are set by hand outside AUTO";
    s.tap("TEMP +");
    EXPECT_EQ(s.texts("reading"), QStringList{"22 °C"});
    s.tap("MANUAL");
    // AUTO and MANUAL swap which keys work: in AUTO the temperature can be set and the flows
    // cannot, in MANUAL it is the other way round.
    EXPECT_FALSE(s.acts("TEMP +"));
    s.tap("COCKPIT +");
    EXPECT_DOUBLE_EQ(s.state().ecs.cockpit, 60);
    EXPECT_TRUE(s.shows("SOV1 OPEN")) << "the open key reads OPEN outside AUTO";
    s.tap("BACKUP");
    EXPECT_FALSE(s.shows("WAVES"));
}

TEST(SimulatorScreen, BreakersAreTrippedAndResetOnTheirPages)
{
    SimScreen s;
    s.tap("BREAKERS");
    EXPECT_EQ(s.texts("group"), (QStringList{"AFCS", "AMMS", "AVICS VENT"}));
    EXPECT_FALSE(s.acts("STRIP BACK"));
    EXPECT_TRUE(s.shows("pag 1/ 1"));
    EXPECT_FALSE(s.acts("UP"));
    EXPECT_FALSE(s.acts("DOWN"));
    // Moves to the fifth position of the strip. The position is kept when the page is left, which
    // the last part of this test builds on.
    for (int i = 0; i < 4; ++i) s.tap("STRIP FORWARD");
    EXPECT_EQ(s.texts("group"), (QStringList{"LDG GEAR", "LIGHTS", "MISC"}));
    // Lookups match the whole text, so this reaches the LIGHTS breaker group and not the LIGHT
    // entry of the menu bar.
    s.tap("LIGHTS");
    EXPECT_EQ(s.texts("breaker").size(), 10);
    EXPECT_TRUE(s.shows("pag 1/ 2"));
    s.tap("DOWN");
    // The group holds 18 breakers at ten to a page, which leaves 8 for the second and last page.
    EXPECT_EQ(s.texts("breaker").size(), 8);
    EXPECT_TRUE(s.shows("pag 2/ 2"));
    EXPECT_FALSE(s.acts("DOWN"));
    s.tap("LT STROBE");
    EXPECT_EQ(s.find("LT STROBE", "breaker")->color, QColor(0xFF, 0x6A, 0x6A));
    EXPECT_TRUE(s.details("breaker").contains("TRIPPED"));
    const QImage tripped = s.shot("breakers");
    const QRectF tile = s.find("LT STROBE", "breaker")->rect;
    // Reads the tile's fill near its lower left corner, to show that the colour in the item list
    // is also what gets painted.
    EXPECT_TRUE(simNear(s.pixel(tripped, {tile.left() + 30, tile.bottom() - 10}), QColor(0xFF, 0x6A, 0x6A)));

    s.tap("LIGHT");
    s.tap("STROBE");
    // The switch and the lamp are separate: the state records that the strobe is switched on,
    // while lit also needs a closed breaker.
    EXPECT_TRUE(s.state().light.strobeLights);
    EXPECT_FALSE(s.find("STROBE")->lit) << "switched on, but its breaker is tripped";
    s.tap("HOME");
    s.tap("BREAKERS");
    // No group or page is chosen again before this tap. It finds the breaker only because the page
    // still shows the second LIGHTS page from before.
    s.tap("LT STROBE");
    s.tap("LIGHT");
    EXPECT_TRUE(s.find("STROBE")->lit) << "the reset lights it without another tap";

    // The last strip: WIPER and XMSN, no way forward; BACK returns to ELECTRIC.
    s.tap("HOME");
    s.tap("BREAKERS");
    // Three steps are enough because the strip still stands where the first four left it, not at
    // its beginning.
    for (int i = 0; i < 3; ++i) s.tap("STRIP FORWARD");
    EXPECT_EQ(s.texts("group"), (QStringList{"WIPER", "XMSN"}));
    EXPECT_FALSE(s.acts("STRIP FORWARD"));
    s.tap("BACK");
    EXPECT_EQ(s.state().page, Aw169Page::elec);
}

TEST(SimulatorScreen, ClosingAHydraulicValveAsksFirst)
{
    SimScreen s;
    s.tap("HYD");
    EXPECT_EQ(s.texts("pressure"), QStringList{"SYS1 3000 psi    SYS2 3000 psi"});
    // With both valves open there is nothing to open, so the key has no action yet.
    EXPECT_FALSE(s.acts("OPEN"));
    s.tap("HYD2\nCLOSE");
    // The tap returns while the question is still open, so the dialog has to be fetched from the
    // window and answered by hand.
    auto* dialog = UiTest::openDialog(s.window.get(), "hyd-confirm");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("dialog-message")->text(), "CLOSE SOV2 ACTION?");
    EXPECT_EQ(dialog->findChild<QPushButton*>("dialog-cancel")->text(), "CANCEL");
    dialog->findChild<QPushButton*>("dialog-cancel")->click();
    UiTest::pump();
    EXPECT_FALSE(s.state().hyd.hyd2Closed);

    s.tap("HYD2\nCLOSE");
    // The cancelled dialog is not used again; each tap on a close key asks anew.
    dialog = UiTest::openDialog(s.window.get(), "hyd-confirm");
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>("dialog-action")->click();
    UiTest::pump();
    EXPECT_TRUE(s.state().hyd.hyd2Closed);
    EXPECT_TRUE(s.shows("OIL PRESS 2"));
    // The number in the kind is the hydraulic system, so a message for system 2 can be told from
    // one for system 1.
    EXPECT_EQ(s.texts("msg:2"), QStringList{"LOW PRESS"});
    EXPECT_TRUE(s.texts("msg:1").isEmpty());
    EXPECT_EQ(s.texts("pressure"), QStringList{"SYS1 3000 psi    SYS2 0 psi"});
    // While system 2 is closed the key for system 1 has no action, so the keys cannot shut off
    // both systems at once.
    EXPECT_FALSE(s.acts("HYD1\nCLOSE"));
    const QImage closed = s.shot("hydraulics");
    EXPECT_TRUE(simNear(s.pixel(closed, s.find("LOW PRESS")->rect.topLeft() + QPointF(4, 4)), Aw169Ui::amber));
    s.tap("OPEN");
    EXPECT_EQ(s.texts("pressure"), QStringList{"SYS1 3000 psi    SYS2 3000 psi"});

    // An answer after the screen has gone changes nothing and breaks nothing.
    s.tap("HYD1\nCLOSE");
    dialog = UiTest::openDialog(s.window.get(), "hyd-confirm");
    ASSERT_NE(dialog, nullptr);
    // The QPointer turns null if the dialog is destroyed, so the check below can prove that it
    // outlived the screen.
    QPointer<QDialog> open = dialog;
    delete s.screen;
    // Cleared at once because the helper's methods would otherwise go through a dangling pointer.
    s.screen = nullptr;
    ASSERT_FALSE(open.isNull());
    open->accept();
    UiTest::pump();
    // If answering already destroyed the dialog, the pointer is null and the delete does nothing;
    // otherwise this frees it.
    delete open.data();
}

TEST(SimulatorScreen, AFailedFuelValveCommandShowsOnBothPanels)
{
    SimScreen s;
    s.tap("FUEL");
    EXPECT_FALSE(s.acts("SOV1 OPEN")) << "disabled while open";
    // Without this breaker the close command for SOV2 cannot be carried out, so the valve stays
    // open and the command counts as failed.
    s.state().breakers.toggle("FUEL SOV2 CLOSE");
    s.screen->rebuild();
    s.tap("SOV2 CLOSE");
    EXPECT_TRUE(s.state().fuel.sovROpen);
    // One message for each of the two panels, which is why the count is 2 for a single failed
    // command.
    EXPECT_EQ(s.texts("msg").count("SOV DISCREPENCY"), 2);
    EXPECT_EQ(s.texts("msg").count("CMD FAILED"), 2);
    s.tap("SOV1 CLOSE");
    // The messages belong to the last command and not to a valve: closing SOV1 clears what SOV2
    // left behind.
    EXPECT_TRUE(s.texts("msg").isEmpty()) << "a successful command clears them";
    EXPECT_TRUE(s.find("SOV1 CLOSED LAMP")->lit);
    EXPECT_TRUE(s.find("FEED 1", "ring")->dashed);
    s.shot("fuel_valve_closed");
    s.tap("Burn 10 min");
    // A closed valve cuts the tank off from the burn, so tank 1 keeps its 220 kg while tank 2
    // drops by 28 kg to 192.
    EXPECT_EQ(s.texts("quantity:1"), QStringList{"220 kg"});
    EXPECT_EQ(s.texts("quantity:2"), QStringList{"192 kg"});
    s.tap("FUEL 2 PUMP");
    EXPECT_EQ(s.texts("pump-off:2").size(), 1);
    s.tap("Refuel");
    EXPECT_EQ(s.texts("quantity:2"), QStringList{"220 kg"});
}

TEST(SimulatorScreen, DirectToShowsItsLineOrSaysThereIsNoData)
{
    SimScreen s;
    s.tap("DIRECT TO");
    EXPECT_EQ(s.texts("status"), QStringList{"NO ACTIVE DIRECT TO"});
    s.tap("NDBB");
    EXPECT_EQ(s.texts("status"), QStringList{"TO NDBB   DIST 40 NM   BRG 090°   ETE 00:18"});
    s.tap("AIRPORT");
    // The key shows the current start and switches it when tapped, here from APTA to NDBB, the
    // waypoint chosen just before.
    s.tap("FROM\nAPTA");
    EXPECT_TRUE(s.shows("FROM\nNDBB"));
    s.tap("EGGD");
    ASSERT_NE(MessageBar::of(s.screen), nullptr);
    EXPECT_EQ(MessageBar::of(s.screen)->text(), "No distance data for this waypoint from the chosen start");
    // A waypoint without data only raises the message; the direct-to already set stays in force.
    EXPECT_EQ(s.texts("status"), QStringList{"TO NDBB   DIST 40 NM   BRG 090°   ETE 00:18"});
    s.shot("direct_to");
    s.tap("CANCEL");
    EXPECT_EQ(s.texts("status"), QStringList{"NO ACTIVE DIRECT TO"});
    // The key exists only while a direct-to is active, so it disappears together with the line.
    EXPECT_FALSE(s.shows("CANCEL"));
    EXPECT_TRUE(s.shows("pag 1/ 1"));
}

TEST(SimulatorScreen, TheActiveFlightPlanPagesThroughItsRows)
{
    SimScreen s;
    s.tap("ACTIVE FPL");
    EXPECT_EQ(s.texts("fpl-row").size(), 5);
    EXPECT_TRUE(s.shows("2   NDBB   NDB | BRG 090°   40 NM"));
    s.tap("FPL01");
    EXPECT_TRUE(s.shows("pag 1/ 2"));
    EXPECT_EQ(s.texts("fpl-heading"), (QStringList{"FLIGHT PLAN", "APPR"}));
    EXPECT_EQ(s.texts("fpl-row").size(), 6);
    s.tap("DOWN");
    EXPECT_TRUE(s.shows("pag 2/ 2"));
    EXPECT_TRUE(s.shows("1   VORC   VOR"));
    s.shot("active_fpl");
    // The text of a scroll item is the filled share of the bar with four decimals: the current
    // page and those after it, divided by all pages. Page 2 of 2 gives 1/2, or 0.5000.
    EXPECT_EQ(s.find("0.5000", "scroll") != nullptr, true) << "page 2 of 2 fills half the bar";
    s.tap("FPL02");
    // Choosing the other plan while page 2 was showing also brings the page number back to 1.
    EXPECT_TRUE(s.shows("pag 1/ 1"));
    EXPECT_TRUE(s.find("1.0000", "scroll")) << "one page fills the whole bar";
}

TEST(SimulatorScreen, TuningARadioShowsOnTheStripWhilePowered)
{
    SimScreen s;
    s.tap("VHF1");
    ASSERT_EQ(s.state().page, Aw169Page::tune);
    // With the space this is the key on the tune page; the tab on the strip is written VHF1.
    s.tap("VHF 1");
    ASSERT_EQ(s.state().page, Aw169Page::tuneDetail);
    EXPECT_TRUE(s.find("TUNE > VHF1", "title"));
    EXPECT_EQ(s.texts("active"), QStringList{"118.000"});
    s.tap("121.500");
    // A frequency key changes only the standby value; it becomes active through SWAP.
    EXPECT_EQ(s.texts("standby"), QStringList{"121.500"});
    s.tap("SWAP");
    EXPECT_EQ(s.texts("active"), QStringList{"121.500"});
    EXPECT_EQ(s.find("VHF1", "tab")->detail, "121.500|118.000");
    EXPECT_TRUE(s.shows("MANUAL TUNING"));
    s.tap("PRESET");
    EXPECT_TRUE(s.shows("CH01    119.750"));
    s.tap("DOWN");
    EXPECT_TRUE(s.shows("14    125.000"));
    EXPECT_FALSE(s.acts("DOWN"));
    s.shot("tune_vhf1_presets");
    // Presets follow the same rule as the frequency keys and go to standby first.
    s.tap("CH11    128.900");
    EXPECT_EQ(s.texts("standby"), QStringList{"128.900"});

    // The breaker of VHF1 pulled: no active frequency here or on the strip.
    s.state().breakers.toggle("COMM AMU NORM");
    s.screen->rebuild();
    EXPECT_EQ(s.texts("active"), QStringList{"---"});
    EXPECT_EQ(s.find("VHF1", "tab")->detail, "---|128.900");

    // The ADF has no presets: PRESET stays lit without an action, the list is empty.
    s.tap("BACK");
    s.tap("ADF 2");
    EXPECT_TRUE(s.find("PRESET")->lit);
    EXPECT_FALSE(s.acts("PRESET"));
    EXPECT_FALSE(s.shows("121.500"));
    EXPECT_TRUE(s.shows("pag 1/ 1"));
    s.tap("MAN");
    EXPECT_TRUE(s.shows("NO PRESETS"));
    s.tap("STEP -");
    EXPECT_EQ(s.texts("standby"), QStringList{"190.0"});
}

TEST(SimulatorScreen, TheTransponderTakesItsCodeFromTheKeypad)
{
    SimScreen s;
    s.tap("XPDR");
    // The same text is tapped twice on purpose: the first tap acts on the home page, the second on
    // whatever the page it opened offers.
    s.tap("XPDR");
    ASSERT_TRUE(s.find("TUNE > XPDR", "title"));
    for (const char* d : {"7", "7", "0"}) s.tap(d);
    // Missing digits are shown as underscores, so three digits of the four read 770_.
    EXPECT_EQ(s.texts("standby"), QStringList{"770_"});
    // ENTER gets its action only once all four digits are in, so a partial code cannot be stored.
    EXPECT_FALSE(s.acts("ENTER"));
    s.shot("transponder");
    s.tap("1200");
    EXPECT_EQ(s.texts("standby"), QStringList{"770_"}) << "the entry stays shown until ENTER or CLR";
    // The fourth digit completes the entry begun before the 1200 key, giving 7700; that key did
    // not disturb the digits typed so far.
    s.tap("0");
    s.tap("ENTER");
    EXPECT_EQ(s.state().xpdr.standby, "7700");
    s.tap("SWAP");
    EXPECT_EQ(s.texts("active"), QStringList{"7700"});
    s.tap("OFF");
    EXPECT_EQ(s.texts("active"), QStringList{"----"});
    EXPECT_EQ(s.texts("xpdr-mode"), QStringList{"OFF"});
    s.tap("BACK");
    EXPECT_EQ(s.state().page, Aw169Page::tune);
}

TEST(SimulatorScreen, TestsPassOnlyWithTheEssentialBus)
{
    SimScreen s;
    s.tap("ALERT");
    ASSERT_EQ(s.state().page, Aw169Page::test);
    // A list holding one empty string: the result box is there before the first run, just without
    // text. A missing box would give an empty list.
    EXPECT_EQ(s.texts("result:LAMP TEST"), QStringList{""});
    s.tap("LAMP TEST");
    s.tap("FIRE TEST");
    EXPECT_EQ(s.texts("result:LAMP TEST"), QStringList{"OK"});
    // Takes away both generators and the battery, so the essential bus is lost too, unlike in the
    // test that switches off only the generators.
    s.screen->change([](Aw169State& st) { st.elec.gen1 = st.elec.gen2 = st.elec.batt = false; });
    s.tap("LAMP TEST");
    EXPECT_EQ(s.texts("result:LAMP TEST"), QStringList{"FAIL"});
    // Each result stands until its own test is run again; FIRE TEST was not repeated, so its
    // earlier OK remains.
    EXPECT_EQ(s.texts("result:FIRE TEST"), QStringList{"OK"});
    EXPECT_EQ(s.find("FAIL", "result:LAMP TEST")->color, Aw169Ui::red);
    const QImage dead = s.shot("test_dead_bus");
    // The text's rectangle lies inside the box, so the sample goes 10 units above it to meet the
    // border.
    const QRectF box = s.find("FAIL", "result:LAMP TEST")->rect;
    EXPECT_TRUE(simNear(s.pixel(dead, {box.left() + 20, box.top() - 10}), Qt::white)) << "the result box's border";
    // Every tab of the strip is dark, the standby values stay.
    EXPECT_EQ(s.details("tab"), (QStringList{"---|190.0", "---|111.80", "---|109.00", "----|1234", "---|122.000", "---|121.000"}));
}

TEST(SimulatorScreen, TheOptionListPagesThroughEightPages)
{
    SimScreen s;
    s.tap("MAINT");
    EXPECT_TRUE(s.shows("pag 1/ 8"));
    EXPECT_FALSE(s.acts("UP"));
    EXPECT_EQ(s.texts("option").first(), "2nd ADF");
    s.tap("AMMC 2");
    // The tab index counts from 0, so AMMC 2 is stored as 1.
    EXPECT_EQ(s.state().maint.ammcTab, 1);
    EXPECT_TRUE(s.find("AMMC 2")->lit);
    s.tap("DOWN");
    // Page 2 of 8 leaves seven pages including itself, and 7/8 is 0.8750.
    EXPECT_TRUE(s.find("0.8750", "scroll")) << "page 2 of 8";
    EXPECT_EQ(s.texts("option-state").first(), "") << "custom options have empty states";
    // Six more steps from page 2 reach page 8, the last, which is only partly filled with four
    // options.
    for (int i = 0; i < 6; ++i) s.tap("DOWN");
    EXPECT_TRUE(s.shows("pag 8/ 8"));
    EXPECT_FALSE(s.acts("DOWN"));
    EXPECT_EQ(s.texts("option"), (QStringList{"VIB MON", "VNAV", "WASHER", "WINDSHIELD"}));
    s.shot("maintenance_options");
}

TEST(SimulatorScreen, MiscWarningsFollowTheHeaterAndWiperBreakers)
{
    SimScreen s;
    s.tap("MISC");
    EXPECT_FALSE(s.shows("PITOT HTR FAIL"));
    // The canopy items carry no text, so they are found by an empty text and their kind; here the
    // kind is essential.
    EXPECT_FALSE(s.find(QString(), "canopy:wipers")->lit) << "speed OFF";
    EXPECT_TRUE(s.find(QString(), "canopy:pitot")->lit) << "AUTO and powered";
    s.tap("FAST");
    EXPECT_EQ(s.state().misc.wiperSpeed, "FAST");
    EXPECT_TRUE(s.find(QString(), "canopy:wipers")->lit);
    // Losing one pitot heater breaker is enough for the warning.
    s.screen->change([](Aw169State& st) { st.breakers.toggle("PITOT 1 HTR"); });
    EXPECT_TRUE(s.shows("PITOT HTR FAIL"));
    // Both wiper breakers are pulled in one change, so the items are read only after both are out.
    s.screen->change([](Aw169State& st) {
        st.breakers.toggle("WIPER PLT");
        st.breakers.toggle("WIPER CPLT");
    });
    EXPECT_TRUE(s.shows("WIPER UNPOWERED"));
    EXPECT_FALSE(s.find(QString(), "canopy:wipers")->lit);
    s.shot("misc_unpowered");
    s.tap("HOME");
    s.tap("UTILITIES");
    EXPECT_FALSE(s.acts("FMS DB"));
    s.tap("FMS\nTUNING");
    EXPECT_EQ(s.texts("tuning").size(), 28);
    EXPECT_EQ(s.texts("tuning").last(), "SI=0");
    s.shot("fms_tuning");
    s.tap("BACK");
    EXPECT_EQ(s.state().page, Aw169Page::utils);
}

TEST(SimulatorDisplayKit, KeysRingsAndLinesFollowTheirParameters)
{
    // The label is black when the key is lit or has an enabled action, and grey otherwise. The
    // cases below go through these combinations.
    EdcuButton shows{.label = "STATE"};
    EXPECT_EQ(shows.labelColor(), QColor(0x8A, 0x8A, 0x8A)) << "no action, not lit: grey";
    EdcuButton acting{.label = "GO", .onTap = [] {}};
    EXPECT_EQ(acting.labelColor(), QColor(Qt::black));
    EdcuButton disabled{.label = "GO", .onTap = [] {}, .disabled = true};
    EXPECT_EQ(disabled.labelColor(), QColor(0x8A, 0x8A, 0x8A));
    EXPECT_FALSE(disabled.at(QRectF(0, 0, 10, 10)).onTap) << "a disabled key takes no tap";
    EdcuButton litState{.label = "ON", .lit = true};
    EXPECT_EQ(litState.labelColor(), QColor(Qt::black));

    EXPECT_EQ(simRingColor(true, true, std::nullopt), Aw169Ui::amber) << "dashed wins over live";
    EXPECT_EQ(simRingColor(false, false, std::nullopt), QColor(0x77, 0x77, 0x77));
    EXPECT_EQ(simRingColor(true, false, std::nullopt), QColor(Qt::white));
    EXPECT_EQ(simRingColor(true, false, Aw169Ui::green), Aw169Ui::green);
    // The box grows by half the line width on every side, here 1.5: x is 10 - 1.5 = 8.5, y is 20 -
    // 1.5 = 18.5, and the height is 60 + 3 = 63.
    EXPECT_EQ(simLineBox(10, 20, 10, 80, 3), QRectF(8.5, 18.5, 3, 63));
    const auto dashes = simDashes(40);
    ASSERT_EQ(dashes.size(), 3u);
    // Dashes start every 18 units and are 11 long. The third starts at 36 and would reach 47, so
    // it is cut at the line's end, 40.
    EXPECT_EQ(dashes[2], (std::pair<double, double>(36, 40)));
    EXPECT_EQ(dashes[1], (std::pair<double, double>(18, 29)));

    // Painting the kit into an image: the lit key's indicator bar is green, the unlit one grey.
    QImage image(300, 120, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    EdcuButton{.label = "A", .lit = true}.paint(p, QRectF(0, 0, 100, 100));
    // An unlit key needs bar set to draw its indicator; the lit one above draws it without.
    EdcuButton{.label = "B", .bar = true}.paint(p, QRectF(110, 0, 100, 100));
    // The painter has to finish before the image's pixels are read.
    p.end();
    // The keys span x 0 to 100 and 110 to 210, so 50 and 160 are their middles; y 14 lies on the
    // indicator bar.
    EXPECT_TRUE(simNear(image.pixelColor(50, 14), Aw169Ui::green));
    EXPECT_TRUE(simNear(image.pixelColor(160, 14), QColor(0x99, 0x99, 0x99)));
}

namespace {

// Implements the web view interface without a browser: it records the page text and background it
// is given and returns a plain widget, or fails with a chosen message.
class FakeEngineViews : public EngineWebViews {
public:
    std::optional<QString> installed = QStringLiteral("120.0");
    // Empty means create() succeeds; any other text makes it fail with exactly that message.
    QString failure;
    QString handedHtml;
    QColor handedBackground;
    std::optional<QString> version() const override { return installed; }
    QWidget* create(QWidget* parent, const QColor& background, const QString& html, QString* error) override
    {
        // On failure the handed values stay untouched, and the caller must have passed an error
        // string to write to.
        if (!failure.isEmpty()) {
            *error = failure;
            return nullptr;
        }
        handedBackground = background;
        handedHtml = html;
        return new QWidget(parent);
    }
};

// Counts the wheel events that reach the enclosing widget. Qt passes a wheel event that a child
// ignores on to its parent, so a count above 0 means the event got out.
class EngineWheelWatch : public QWidget {
public:
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* e) override
    {
        ++wheels;
        e->accept();
    }
};

} // namespace

TEST(EngineScreenTest, WithoutAWebEngineItSaysSo)
{
    ShellTest::Store store;
    auto window = UiTest::shownWindow();
    auto* screen = new EngineScreen(*store.repo, window.get());
    // The constructor only queues the start, so the progress bar can be seen until the event loop
    // runs.
    EXPECT_NE(screen->findChild<QProgressBar*>("engine-progress"), nullptr) << "loading until the start has run";
    UiTest::pump();
    auto* error = screen->findChild<QLabel*>("engine-error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), "The 3D engine could not start: WebView2 is not installed");
    EXPECT_EQ(screen->findChild<QProgressBar*>("engine-progress"), nullptr);

    auto fake = std::make_shared<FakeEngineViews>();
    fake->failure = "the controller did not initialise";
    // Set before the next screen is built, so that its start uses this implementation.
    EngineScreen::setWebViews(*store.repo, fake);
    auto* failed = new EngineScreen(*store.repo, window.get());
    UiTest::pump();
    // The search covers only the second screen's children, so the error label of the first one in
    // the same window is not picked up.
    EXPECT_EQ(failed->findChild<QLabel*>("engine-error")->text(), "The 3D engine could not start: the controller did not initialise");
}

TEST(EngineScreenTest, TheShippedPageIsHandedOverAndTheWheelStaysWithIt)
{
    ShellTest::Store store;
    auto fake = std::make_shared<FakeEngineViews>();
    EngineScreen::setWebViews(*store.repo, fake);
    // Declared after the store, so it is destroyed first, and its child screens go before the
    // repository they refer to.
    auto outer = std::make_unique<EngineWheelWatch>();
    auto* layout = new QVBoxLayout(outer.get());
    auto* screen = new EngineScreen(*store.repo, outer.get());
    layout->addWidget(screen);
    outer->show();

    // Closed before the start has run: nothing happens afterwards.
    auto* early = new EngineScreen(*store.repo, outer.get());
    // Its start is still queued at this point; the pump below must not run it on the deleted
    // screen.
    delete early;
    UiTest::pump();

    ASSERT_TRUE(screen->isReady());
    EXPECT_FALSE(screen->error().has_value());
    EXPECT_EQ(fake->handedBackground, QColor(0x0B, 0x12, 0x20));
    EXPECT_TRUE(fake->handedHtml.contains("<canvas")) << "the page's text, not an address";
    EXPECT_FALSE(fake->handedHtml.contains("http://"));
    EXPECT_FALSE(fake->handedHtml.contains("https://"));
    EXPECT_EQ(screen->findChild<QProgressBar*>("engine-progress"), nullptr);

    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The view here is a plain widget, which ignores the wheel, so Qt would hand the event up to
    // outer unless the engine screen takes it on the way.
    QApplication::sendEvent(screen->view(), &wheel);
    EXPECT_EQ(outer->wheels, 0) << "the enclosing page never sees the wheel";
}
