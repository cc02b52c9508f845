// The Flight tab's tiles and sheets as the crew uses them: choosing the landing site of an event
// (offered sites, the nearest others, the map, none), the helicopter cards, the fuel on board with
// its dialog and marks, the hold and step controls, the pulses, and the expected flight's places.
#include "devserver_support.h"
#include "flight_recorder_support.h"
#include "support/screen_harness.h"

#include "duty/expected_flight.h"
#include "services/flight_recorder.h"
#include "ui/flight/flight_detail.h"
#include "ui/flight/flight_pickers.h"
#include "ui/flight/flight_helicopter_selection.h"
#include "ui/flight/flight_screen.h"
#include "ui/flight/event_tile.h"
#include "ui/flight/hold_step.h"
#include "ui/flight/next_flight_glow.h"
#include "ui/flight/recording_dot.h"
#include "ui/map/location_picker.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/auto_field.h"
#include "ui/shared/fleet/duty_heli_mark.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace FlightTest;

namespace {

// The Flight tab at the root of a page stack over the fixture world's recorder.
struct TilesPickFixture : UiTest::ScreenHarness {
    // The clock stands at 08:00 UTC on 1 May 2024, after the 07:38 engine off of the flight that
    // landed() stores and before the 15:00 taskings planned further down, so one is past and the
    // others still ahead.
    World world{QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch()};
    // Declared after world, so it is destroyed before the store it was built on. The window
    // belongs to the base class and would outlive both, which is why the destructor resets it by
    // hand.
    std::unique_ptr<FlightRecorder> recorder;
    // Null until open() has run. Tests that pass it on as the host of a sheet, or call rebuild()
    // on it, must open the tab first.
    FlightScreen* screen = nullptr;

    // The store is seeded and the last helicopter set to h-1 before the recorder is made and
    // loaded, so a tab opened later starts from a settled state. The checks here are EXPECT,
    // because a fatal gtest assertion cannot return from a constructor; a failed load is reported
    // and construction goes on.
    TilesPickFixture()
    {
        world.seed();
        world.repo->setMeta(FlightScreen::lastHeliKey, "h-1");
        FlightHelicopterSelection::of(*world.repo).reset();
        recorder = world.recorder(std::unique_ptr<DeviceSensors>(new FakeSensors));
        EXPECT_TRUE(ServiceTest::finish(recorder->load())->done);
    }
    ~TilesPickFixture()
    {
        // The tab goes before the recorder and the store it reads.
        window.reset();
        UiTest::pump();
    }

    // The default size leaves the event tiles at a scale of 1.0; the scaling test shrinks the
    // window afterwards to make them fit less height. The pump lets the tab settle before a test
    // looks for its widgets.
    void open(int width = 1200, int height = 1000)
    {
        screen = show(new FlightScreen(*world.repo, recorder.get()), width, height);
        UiTest::pump(10);
    }
    BottomSheet* sheet(const QString& name) const { return UiTest::shownIn<BottomSheet>(window.get(), name); }
    // A finished recording of the recorder, landed at the given place with the offered sites.
    FlightLog landed(double lat, double lon, const JsonArray& choices = {}, const JsonObject& more = {})
    {
        // The id is fixed, so a test has one such flight at a time and flight() can read it back
        // without being told which. The times run from engine on at 07:00 over take-off at 07:05
        // and landing at 07:35 to engine off at 07:38.
        JsonObject fields{{"recordedBy", "u-pia"}, {"helicopterId", "h-1"}, {"startedAt", "2024-05-01T07:00:00.000Z"},
                          {"t.engineOn", "2024-05-01T07:00:00.000Z"}, {"t.takeoff", "2024-05-01T07:05:00.000Z"},
                          {"t.landing", "2024-05-01T07:35:00.000Z"}, {"t.engineOff", "2024-05-01T07:38:00.000Z"},
                          {"p.landing", JsonObject{{"lat", lat}, {"lon", lon}, {"at", "2024-05-01T07:35:00.000Z"}}}};
        // Without choices the field is not written at all, and the tab then shows the place button
        // instead of asking which site.
        if (!choices.empty()) fields["siteAsk.landing"] = choices;
        // Applied last, so a caller can add fields such as fuel.engineOn and also replace one of
        // the values set above.
        for (const auto& m : more) fields[m.key()] = m.value();
        world.put("flightLog", "flightLog:f", fields);
        // Storing the record is not enough for the tab to show it: the recorder has to take it up
        // as its flight. This is EXPECT again, since a function that returns a value cannot use
        // the fatal form.
        EXPECT_TRUE(ServiceTest::finish(recorder->resume(QStringLiteral("flightLog:f")))->done);
        UiTest::pump(10);
        return flight();
    }
    // Reads the flight from the store on every call, so the tests check what was really saved and
    // not what a widget shows. The result is dereferenced unchecked, so landed() must have stored
    // the flight before.
    FlightLog flight() const { return *LandingSiteLookups::flightLog(*world.repo, QStringLiteral("flightLog:f")); }
};

} // namespace

// Works on the plain list functions without a window: prepare() builds the ordered entries for one
// event, and header(), subtitle() and filtered() work from that result.
TEST(SiteChooserList, OfferedSitesComeFirstThenTheOthersNearestFirst)
{
    World w(QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch());
    w.seed();
    // Two pads just over 1000 m and 999.6 m north of the fix (one degree of latitude is 111 194.9 m).
    const double metre = 1.0 / 111194.93;
    w.put("landingSite", "site-km", {{"name", "Zeta field"}, {"code", " ZF "}, {"kind", "field"}, {"lat", 46.0 + 1000.3 * metre}, {"lon", 11.0}});
    w.put("landingSite", "site-m", {{"name", "Alpha pad"}, {"kind", "helipad"}, {"lat", 46.0 + 999.6 * metre}, {"lon", 11.0}});
    // The middle choice names no site in the store, so three choices must give two offered
    // entries. The offered ones keep the order of the choices, whatever their distance.
    w.put("flightLog", "flightLog:x", {{"recordedBy", "u-pia"}, {"t.landing", "2024-05-01T07:35:00.000Z"},
                                       {"p.landing", JsonObject{{"lat", 46.0}, {"lon", 11.0}, {"at", "2024-05-01T07:35:00.000Z"}}},
                                       {"siteAsk.landing", JsonArray{"site-hosp", "gone", "site-base"}}});
    const FlightLog log = *LandingSiteLookups::flightLog(*w.repo, QStringLiteral("flightLog:x"));
    const SiteChooser::List list = SiteChooser::prepare(*w.repo, log, FlightEvent::landing);
    QStringList order;
    for (const SiteChooser::Entry& e : list.entries) order << e.id;
    // The hospital lies 0.18 degrees of latitude, some 20 km, from the fix and still stands ahead
    // of the pad 1 km away, because being offered counts before distance. Only the remaining sites
    // are sorted by metres.
    EXPECT_EQ(order, (QStringList{"site-hosp", "site-base", "site-m", "site-km"})) << "a choice that names no site is left out";
    EXPECT_EQ(list.offeredCount, 2);
    EXPECT_EQ(SiteChooser::header(list), "These sites overlap at the recorded position (" + formatPosition({46.0, 11.0}) + ").");
    EXPECT_EQ(SiteChooser::subtitle(list.entries[2]), "Helipad  \u00B7  1000 m");
    EXPECT_EQ(SiteChooser::subtitle(list.entries[3]), "Field  \u00B7  1.0 km");
    // The unit is chosen from the unrounded distance and the number is rounded afterwards. So
    // 999.6 is still below 1000 and reads 1000 m, while 1000.0 already reads 1.0 km; 1049.0 is
    // 1.049 km and loses its last digits.
    for (const auto& [metres, text] : {std::pair{1000.0, "1.0 km"}, {999.6, "1000 m"}, {999.4, "999 m"}, {1049.0, "1.0 km"}})
        EXPECT_EQ(SiteChooser::distanceText(metres), QString::fromLatin1(text)) << metres;

    // Without a place: no distances, the sites in name order after the offered ones.
    w.put("flightLog", "flightLog:x", {{"p.landing", nullptr}, {"siteAsk.landing", JsonArray{"site-hosp"}}});
    const SiteChooser::List bare = SiteChooser::prepare(*w.repo, *LandingSiteLookups::flightLog(*w.repo, QStringLiteral("flightLog:x")),
                                                        FlightEvent::landing);
    order.clear();
    for (const SiteChooser::Entry& e : bare.entries) {
        order << e.id;
        EXPECT_FALSE(e.metres.has_value());
    }
    EXPECT_EQ(order, (QStringList{"site-hosp", "site-m", "site-base", "site-km"}));
    EXPECT_EQ(SiteChooser::header(bare), "No position was recorded.");

    struct Case { const char* search; QStringList ids; };
    // The search ignores case and the spaces around the text, and looks at the code as well as the
    // name. It does not look at the kind or the id: the letter e is in both helipad and site-m,
    // yet Alpha pad is not found by it.
    for (const Case& c : {Case{"  zf ", {"site-km"}}, Case{"PA", {"site-m"}}, Case{"e", {"site-hosp", "site-base", "site-km"}},
                          Case{"nothing", {}}}) {
        QStringList found;
        for (const SiteChooser::Entry& e : SiteChooser::filtered(bare, QString::fromUtf8(c.search))) found << e.id;
        EXPECT_EQ(found, c.ids) << c.search;
    }
    // All 45 names contain an o, so the search below has more matches than the list may return and
    // the limit is really reached.
    for (int i = 0; i < 45; ++i)
        w.put("landingSite", QStringLiteral("site-n%1").arg(i, 2, 10, QLatin1Char('0')), {{"name", "Nord " + std::to_string(i)}, {"lat", 45.0}, {"lon", 11.0}});
    // The list is a snapshot of the sites at the time of the call, so it has to be prepared again
    // before the new sites can be found.
    const SiteChooser::List many = SiteChooser::prepare(*w.repo, *LandingSiteLookups::flightLog(*w.repo, QStringLiteral("flightLog:x")),
                                                        FlightEvent::landing);
    const auto hits = SiteChooser::filtered(many, QStringLiteral("o"));
    ASSERT_EQ(hits.size(), 40u) << "at most 40 rows";
    EXPECT_EQ(hits.front().id, "site-hosp") << "an offered site that matches stays in front";
}

// Follows one landing through three openings of the sheet: a site is chosen, the sheet is
// dismissed, and the site is dropped again. After each step the stored flight is checked.
TEST(SiteChooserSheet, ASiteOrNoneIsStoredAndTheOfferedChoicesAreCleared)
{
    TilesPickFixture f;
    f.open();
    f.landed(46.18, 11.10, JsonArray{"site-hosp", "site-base"});
    auto* ask = f.find<QPushButton>("flight-site-landing");
    ASSERT_TRUE(ask) << "two offered sites ask which one";
    EXPECT_EQ(ask->text(), "Which site? ");
    ask->click();
    BottomSheet* sheet = f.sheet("site-chooser-sheet");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->content()->findChild<QLabel*>("site-chooser-title")->text(), "Landing: which site?");
    auto* base = sheet->content()->findChild<TapArea*>("site-choice-site-base");
    ASSERT_TRUE(base);
    EXPECT_TRUE(base->property("offered").toBool());
    // The search narrows the rows at once.
    auto* search = sheet->content()->findChild<QLineEdit*>("site-code-field");
    QTest::keyClicks(search, "hos");
    UiTest::pump();
    // A row that does not match is removed, not just greyed out. The pointer taken before the
    // search is therefore not used again; the row is looked up anew once the field is cleared.
    EXPECT_FALSE(sheet->content()->findChild<TapArea*>("site-choice-site-base"));
    search->clear();
    UiTest::pump();
    UiTest::clickOn(sheet->content()->findChild<TapArea*>("site-choice-site-base"));
    EXPECT_EQ(f.flight().siteId(FlightEvent::landing), QStringLiteral("site-base"));
    // The choice settles the question, so the offered sites go from the record. Were they kept,
    // the tab would have reason to ask again; instead it now shows the place button with the name
    // and code of the site.
    EXPECT_TRUE(f.flight().siteChoices(FlightEvent::landing).isEmpty());
    UiTest::pump(10);
    auto* line = f.find<QPushButton>("flight-place-landing");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "Base Trento (BASE)");

    // "None of these" keeps the coordinates and drops the site; a dismissed sheet changes nothing.
    line->click();
    sheet = f.sheet("site-chooser-sheet");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->content()->findChild<TapArea*>("site-choice-site-base")->property("selected").toBool());
    sheet->dismiss();
    UiTest::pump(10);
    EXPECT_EQ(f.flight().siteId(FlightEvent::landing), QStringLiteral("site-base"));
    f.find<QPushButton>("flight-place-landing")->click();
    UiTest::clickOn(f.sheet("site-chooser-sheet")->content()->findChild<TapArea*>("site-none"));
    EXPECT_FALSE(f.flight().siteId(FlightEvent::landing).has_value());
    // Site and place are separate fields: dropping the site must leave the recorded position
    // untouched.
    ASSERT_TRUE(f.flight().place(FlightEvent::landing));
    EXPECT_DOUBLE_EQ(f.flight().place(FlightEvent::landing)->lat, 46.18);
}

TEST(SiteChooserSheet, APointPickedOnTheMapBecomesThePlaceAndItsSite)
{
    TilesPickFixture f;
    f.open();
    // No sites are offered here, so the sheet is reached through the place button and not through
    // the question.
    f.landed(46.0, 11.0);
    f.find<QPushButton>("flight-place-landing")->click();
    BottomSheet* sheet = f.sheet("site-chooser-sheet");
    ASSERT_TRUE(sheet);
    UiTest::clickOn(sheet->content()->findChild<TapArea*>("site-pick-on-map"));
    auto* picker = f.stack->top()->findChild<LocationPickerPage*>();
    ASSERT_TRUE(picker) << "the map opens over the tab";
    EXPECT_EQ(picker->at(), (GeoPoint{46.0, 11.0})) << "it starts at the recorded place";
    bool titled = false;
    for (QLabel* l : f.stack->top()->findChildren<QLabel*>()) titled = titled || l->text() == "Choose the place of landing";
    EXPECT_TRUE(titled);
    // 30 m from the hospital roof: within its reach, though the map named no site.
    picker->moved(GeoPoint{46.18027, 11.10});
    UiTest::clickOn(picker->findChild<QPushButton*>(QStringLiteral("picker-use")));
    UiTest::pump(10);
    const FlightLog log = f.flight();
    ASSERT_TRUE(log.place(FlightEvent::landing));
    EXPECT_NEAR(log.place(FlightEvent::landing)->lat, 46.18027, 1e-9);
    // The position is replaced but its time stays that of the landing, 07:35, and does not become
    // the 08:00 at which the point was picked.
    EXPECT_EQ(log.place(FlightEvent::landing)->time, flightUtc("2024-05-01T07:35:00Z")) << "the event's own time";
    EXPECT_EQ(log.siteId(FlightEvent::landing), QStringLiteral("site-hosp"));
}

TEST(HelicopterPicker, TheFleetShowsAsCardsAndATapOrDismissalAnswers)
{
    TilesPickFixture f;
    f.world.put("helicopter", "h-2", {{"registration", "I-VALD"}, {"typeId", "ht-1"}});
    f.open();
    // Two levels: the outer optional says whether the picker has answered at all, the inner one
    // whether it named a helicopter. A dismissal must answer with an empty inner value, which
    // differs from no answer.
    std::optional<std::optional<QString>> answer;
    // Assigning the id fills the outer optional even when the id itself is empty, so both cases
    // can be told apart below.
    pickFlightHelicopter(f.screen, *f.world.repo, QStringLiteral("h-2"), [&](std::optional<QString> id) { answer = id; });
    BottomSheet* sheet = f.sheet("flight-heli-picker");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->content()->findChild<QLabel*>("pick-heli-title")->text(), "Helicopter of this flight");
    auto* duty = sheet->content()->findChild<TapArea*>("pick-heli-h-1");
    auto* picked = sheet->content()->findChild<TapArea*>("pick-heli-h-2");
    ASSERT_TRUE(duty && picked);
    EXPECT_TRUE(picked->property("selected").toBool());
    EXPECT_FALSE(duty->property("selected").toBool());
    // Compares with the lookup instead of assuming that h-1 is on duty, so the check holds
    // whichever way the seeded data has it.
    EXPECT_EQ(duty->findChild<DutyHeliMark*>() != nullptr, DutyHeliLookup::dutyHelicopterId(*f.world.repo) == QStringLiteral("h-1"))
        << "the duty helicopter carries its mark";
    EXPECT_FALSE(picked->findChild<DutyHeliMark*>());
    EXPECT_EQ(picked->width(), 200);
    UiTest::clickOn(duty);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, QStringLiteral("h-1"));

    // An empty fleet: the title, the note, and none when dismissed.
    for (const char* id : {"h-1", "h-2"}) f.world.repo->remove("helicopter", QString::fromLatin1(id));
    // Cleared so that the answer of the first sheet cannot pass for that of the second.
    answer.reset();
    pickFlightHelicopter(f.screen, *f.world.repo, QString(), [&](std::optional<QString> id) { answer = id; });
    sheet = f.sheet("flight-heli-picker");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->content()->findChild<QLabel*>("pick-heli-none"));
    EXPECT_EQ(sheet->content()->findChild<QLabel*>("pick-heli-none")->text(), "No helicopters in the fleet yet.");
    sheet->dismiss();
    UiTest::pump();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
}

// Covers the fuel from the typed text to the stored value: first the reading function alone, then
// the tile, its edit sheet and the fuel dialog, with the stored flight checked after each close.
TEST(EventTileFuel, TheValueSaysWhereItComesFromAndTheDialogSetsOrRelinksIt)
{
    // Outer spaces are dropped, a comma counts as the decimal point, and the result is rounded to
    // whole kilograms: 420,6 gives 421.
    EXPECT_EQ(readFuelEntry(" 420,6 "), 421);
    EXPECT_EQ(readFuelEntry("380"), 380);
    // Besides empty text and words, this covers numbers that parse but cannot be used: nan and inf
    // are not finite, 1e400 exceeds a double, and 1e300 is a finite double far beyond any integer
    // type. A trailing unit is refused too.
    for (const char* unreadable : {"", "abc", "nan", "inf", "1e400", "1e300", "99999999999999999999", "420 kg"})
        EXPECT_FALSE(readFuelEntry(QString::fromLatin1(unreadable)).has_value()) << unreadable;

    TilesPickFixture f;
    f.open();
    // Only the fuel at engine on is typed in, so every later event has to estimate its own. The
    // tilde in front marks such an estimate.
    f.landed(46.18, 11.10, {}, {{"fuel.engineOn", 600}});
    // Typed at engine on, worked out from the burn rates after it.
    EXPECT_EQ(f.text("flight-fuel-value-engineOn"), "600 kg");
    EXPECT_EQ(f.text("flight-fuel-source-engineOn"), "Typed in");
    const QString landing = f.text("flight-fuel-value-landing");
    EXPECT_TRUE(landing.startsWith("~")) << landing.toStdString();
    EXPECT_EQ(f.text("flight-fuel-source-landing"), "Estimated from the burn rates");

    // Holding the tile, "Fuel on board" opens the dialog prefilled with the known fuel.
    auto* tile = f.find<EventTile>("flight-event-engineOn");
    QTest::mousePress(tile, Qt::LeftButton, {}, tile->rect().center());
    // Called by hand in place of the timer, so the test need not wait for the hold to run out.
    tile->holdFired();
    QDialog* sheet = UiTest::shownTop<QDialog>("flight-edit-sheet");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QPushButton*>("flight-edit-fuel")->property("value").toString(), "600 kg");
    sheet->findChild<QPushButton*>("flight-edit-fuel")->click();
    QDialog* dialog = UiTest::shownTop<QDialog>("flight-fuel-dialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Fuel on board \u00B7 Engine on");
    auto* field = dialog->findChild<QLineEdit*>("flight-fuel-field");
    // The field holds the bare number while the sheet shows it with its unit, because the reading
    // function refuses text such as 420 kg.
    EXPECT_EQ(field->text(), "600");
    field->setText("420,6");
    QTest::keyClick(field, Qt::Key_Return);
    UiTest::pump(10);
    EXPECT_EQ(f.flight().fuelSet(FlightEvent::engineOn), 421.0);

    // "Relink (auto)" gives the value back to the automatic one; "Cancel" changes nothing.
    tile = f.find<EventTile>("flight-event-engineOn");
    tile->openEditSheet();
    UiTest::shownTop<QDialog>("flight-edit-sheet")->findChild<QPushButton*>("flight-edit-fuel")->click();
    UiTest::shownTop<QDialog>("flight-fuel-dialog")->findChild<QPushButton*>("flight-fuel-cancel")->click();
    UiTest::pump(10);
    EXPECT_EQ(f.flight().fuelSet(FlightEvent::engineOn), 421.0);
    f.find<EventTile>("flight-event-engineOn")->openEditSheet();
    UiTest::shownTop<QDialog>("flight-edit-sheet")->findChild<QPushButton*>("flight-edit-fuel")->click();
    UiTest::shownTop<QDialog>("flight-fuel-dialog")->findChild<QPushButton*>("flight-fuel-relink")->click();
    UiTest::pump(10);
    // No typed value is left in the record, which differs from a value of zero: the tile goes back
    // to the automatic one.
    EXPECT_FALSE(f.flight().fuelSet(FlightEvent::engineOn).has_value());
}

TEST(EventTileFuel, CompactTilesDropTheSourceOfAComputedValue)
{
    World w(QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch());
    w.seed();
    w.put("flightLog", "flightLog:c", {{"recordedBy", "u-pia"}, {"helicopterId", "h-1"}, {"t.engineOn", "2024-05-01T07:00:00.000Z"},
                                       {"t.takeoff", "2024-05-01T07:05:00.000Z"}, {"fuel.engineOn", 600}});
    const FlightLog log = *LandingSiteLookups::flightLog(*w.repo, QStringLiteral("flightLog:c"));
    QWidget host;
    // One width on each side of the limit of 240: at 200 the source line is left out, at 340 it is
    // there. The value itself is shown in both.
    for (const std::optional<int> cap : {std::optional<int>(200), std::optional<int>(340)}) {
        // The tile is a local with a parent. It is destroyed at the end of each round, before the
        // host, and takes itself off the host's children, so it is not deleted twice.
        EventTile tile(*w.repo, FlightEvent::takeoff, log, false, {}, {}, cap, &host);
        auto* value = tile.findChild<QLabel*>("flight-fuel-value-takeoff");
        ASSERT_TRUE(value);
        EXPECT_TRUE(value->text().startsWith("~"));
        EXPECT_EQ(tile.findChild<QLabel*>("flight-fuel-source-takeoff") != nullptr, *cap >= 240) << *cap;
    }
}

// Timers and animations are driven by hand through their accessors, so the counts and fill values
// do not depend on the speed of the machine.
TEST(EventTileControls, StepButtonsRepeatWhileHeldAndTheHoldBarFillsAndEmpties)
{
    int steps = 0;
    QWidget host;
    HoldStep step(QStringLiteral("+1"), [&] { ++steps; }, 64, 52, &host);
    host.show();
    QTest::mouseClick(&step, Qt::LeftButton);
    EXPECT_EQ(steps, 1) << "a tap steps once";
    QTest::mousePress(&step, Qt::LeftButton);
    EXPECT_TRUE(step.longPressTimer().isActive());
    // The count goes from 1 to 2 here and to 4 after two repeats. The release must not add a fifth
    // step, although a press and release normally make a tap.
    step.longPressed();
    EXPECT_EQ(steps, 2) << "at once when the press turns long";
    EXPECT_TRUE(step.repeatTimer().isActive());
    EXPECT_EQ(step.repeatTimer().interval(), 500);
    step.repeated();
    step.repeated();
    EXPECT_EQ(steps, 4);
    QTest::mouseRelease(&step, Qt::LeftButton);
    EXPECT_EQ(steps, 4) << "letting go of a long press is no tap";
    EXPECT_FALSE(step.repeatTimer().isActive());

    TilesPickFixture f;
    f.open();
    f.landed(46.18, 11.10);
    auto* tile = f.find<EventTile>("flight-event-takeoff");
    ASSERT_TRUE(tile);
    const QPoint at = tile->rect().center();
    QTest::mousePress(tile, Qt::LeftButton, {}, at);
    EXPECT_TRUE(tile->holdTimer().isActive());
    EXPECT_EQ(tile->fill()->duration(), 500);
    // Half of the 500 ms gives a fill of 0.5. The pixel sampled below, at a quarter of the width
    // and 4 px above the lower edge, then lies within the filled part.
    tile->fill()->setCurrentTime(250);
    EXPECT_NEAR(tile->fillValue(), 0.5, 1e-9);
    // The bar is drawn along the bottom edge in the primary colour.
    const QImage shot = tile->grab().toImage();
    const QColor bar = shot.pixelColor(tile->width() / 4, tile->height() - 4);
    EXPECT_EQ(bar.rgb(), displayThemeOf(tile).scheme.primary.rgb());
    // Drifting 19 px (straight line: 12 and 15) cancels; 17 would not.
    QMouseEvent drift(QEvent::MouseMove, QPointF(at + QPoint(12, 15)), tile->mapToGlobal(QPointF(at + QPoint(12, 15))), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &drift);
    EXPECT_FALSE(tile->holdTimer().isActive());
    EXPECT_EQ(tile->fillValue(), 0.0);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, at + QPoint(12, 15));
    EXPECT_FALSE(UiTest::shownTop<QDialog>("flight-edit-sheet"));
    // Lifting before the hold completes empties the bar too.
    QTest::mousePress(tile, Qt::LeftButton, {}, at);
    // At 400 of 500 ms the bar is four fifths full but the hold is not complete, so the release
    // must empty it and open no sheet.
    tile->fill()->setCurrentTime(400);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, at);
    EXPECT_EQ(tile->fillValue(), 0.0);
    EXPECT_FALSE(UiTest::shownTop<QDialog>("flight-edit-sheet"));
    // A popup still open at this point would stay active and could take the mouse events of the
    // next test.
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
}

TEST(EventTileControls, TheTileLooksMoveOnAndTheContentScalesDownToFit)
{
    TilesPickFixture f;
    f.open();
    auto* before = f.find<EventTile>("flight-event-engineOn");
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->property("highlight").toBool());
    // Copied before the click, because the tab replaces this tile when the recording starts and
    // the old pointer may not be used after that.
    const TileLook highlighted = before->look();
    QTest::mouseClick(before, Qt::LeftButton, {}, before->rect().center());
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.recorder->active().has_value(); }));
    UiTest::pump(10);
    auto* after = f.find<EventTile>("flight-event-engineOn");
    ASSERT_TRUE(after);
    ASSERT_TRUE(after->recorded()) << "the tab rebuilt its tiles";
    // From the highlighted look to the recorded one over 200 ms.
    QVariantAnimation* move = after->lookAnimation();
    // On a slow machine the move may already be over when the test gets here, so a finished run
    // counts as well as a running one.
    EXPECT_TRUE(move->state() == QAbstractAnimation::Running || move->currentTime() == 200) << "the move started";
    EXPECT_EQ(move->duration(), 200);
    // Setting the time by hand works in either case. At 100 of 200 ms the border width must be the
    // mean of the old and the new look, and at 200 ms the shown look must equal the target
    // exactly.
    move->setCurrentTime(100);
    const TileLook half = after->shownLook();
    EXPECT_NEAR(half.borderWidth, (highlighted.borderWidth + after->look().borderWidth) / 2, 0.01);
    move->setCurrentTime(200);
    EXPECT_EQ(after->shownLook(), after->look());

    // A short window: the tiles are laid out at their cap and scaled down to the height left.
    auto* tile = f.find<EventTile>("flight-event-takeoff");
    EXPECT_DOUBLE_EQ(tile->scale(), 1.0);
    // Only the height shrinks, from 1000 to 520, so a smaller scale can come only from the missing
    // height.
    f.window->resize(1200, 520);
    UiTest::pump(10);
    tile = f.find<EventTile>("flight-event-takeoff");
    EXPECT_LT(tile->scale(), 1.0);
    auto* content = tile->findChild<QWidget*>("flight-tile-content");
    EXPECT_LE(content->height(), tile->height());
}

TEST(FlightTabPulses, TheRecordingDotFadesAndTheGlowAroundNewSwells)
{
    TilesPickFixture f;
    f.open();
    f.find<EventTile>("flight-event-engineOn");
    QTest::mouseClick(f.find<EventTile>("flight-event-engineOn"), Qt::LeftButton);
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.recorder->active().has_value(); }));
    UiTest::pump(10);
    auto* dot = f.find<RecordingDot>("flight-recording-dot");
    ASSERT_TRUE(dot);
    ASSERT_TRUE(dot->animation());
    // One loop holds both directions: opacity rises from 0.35 at 0 ms to 1.0 at 1200 ms and falls
    // back. At 1800 ms it is half way down, (1.0 + 0.35) / 2 = 0.675.
    EXPECT_EQ(dot->animation()->duration(), 2400) << "1200 ms each way";
    dot->animation()->setCurrentTime(0);
    EXPECT_NEAR(dot->opacity(), 0.35, 1e-6) << dot->animation()->currentValue().toDouble() << " state " << dot->animation()->state()
                                            << " loop " << dot->animation()->currentLoop() << " shown " << dot->isVisible();
    dot->animation()->setCurrentTime(1200);
    EXPECT_NEAR(dot->opacity(), 1.0, 1e-6);
    dot->animation()->setCurrentTime(1800);
    EXPECT_NEAR(dot->opacity(), 0.675, 1e-6);

    // Swaps the running recording for a finished flight, which is what makes the button for a new
    // flight and its glow appear.
    f.landed(46.18, 11.10);
    ASSERT_TRUE(f.find("flight-finished"));
    auto* glow = f.find<NextFlightGlow>("flight-new-glow");
    ASSERT_TRUE(glow);
    EXPECT_TRUE(glow->findChild<QPushButton*>("flight-new"));
    EXPECT_TRUE(glow->timer().isActive());
    EXPECT_EQ(glow->timer().interval(), 1800);
    // The timer may have flipped it already on a slow machine: step it by hand from here.
    if (!glow->on()) {
        glow->flip();
        glow->animation()->setCurrentTime(1800);
    }
    EXPECT_DOUBLE_EQ(glow->intensity(), 1.0);
    glow->flip();
    EXPECT_FALSE(glow->on());
    glow->animation()->setCurrentTime(900);
    EXPECT_NEAR(glow->intensity(), (1.0 + 0.15) / 2, 1e-6) << "half way on the ease-in-out curve";
    glow->animation()->setCurrentTime(1800);
    EXPECT_NEAR(glow->intensity(), 0.15, 1e-6);
    glow->flip();
    glow->animation()->setCurrentTime(1800);
    EXPECT_NEAR(glow->intensity(), 1.0, 1e-6);
}

TEST(FlightTabExpected, ThePlannedTaskingsCountOnTheListButtonAndTheExpectedPlacesOnTheTiles)
{
    TilesPickFixture f;
    f.open();
    EXPECT_EQ(f.find<QPushButton>("my-flights")->text(), "My flights");
    const JsonArray route{JsonObject{{"name", "Lake"}, {"lat", 46.2}, {"lon", 11.2}}};
    // All three are for the helicopter the tab starts with and are planned at 15:00, seven hours
    // after the fixture's clock. The button must pick up the count without the tab being opened
    // again.
    for (const char* id : {"tasking:a", "tasking:b", "tasking:c"})
        f.world.put("tasking", id, {{"helicopterId", "h-1"}, {"plannedAt", "2024-05-01T15:00:00.000Z"}, {"points", route}});
    UiTest::pump(10);
    EXPECT_EQ(f.find<QPushButton>("my-flights")->text(), "My flights \u00B7 3 planned");

    // The expectation comes from the same calculation with the same store and clock, so the test
    // checks that the tiles show its result and does not fix the place names. The destination is
    // optional and is checked only when there is one.
    const std::optional<ExpectedFlight> expected = ExpectedFlight::of(*f.world.repo, "u-pia", 0, f.recorder->now());
    ASSERT_TRUE(expected);
    auto* takeoff = f.find<QLabel>("flight-expected-takeoff");
    ASSERT_TRUE(takeoff);
    EXPECT_EQ(takeoff->toolTip(), "PLANNED  " + expected->from.name);
    if (expected->to) {
        ASSERT_TRUE(f.find<QLabel>("flight-expected-landing"));
        EXPECT_EQ(f.find<QLabel>("flight-expected-landing")->toolTip(), "PLANNED  " + expected->to->name);
    }

    // Signed out: no expected places.
    f.world.repo->setUser(std::nullopt);
    f.screen->rebuild();
    UiTest::pump(10);
    EXPECT_FALSE(f.maybe<QLabel>("flight-expected-takeoff"));
}

namespace {

// Sets up signed-in pilots against a development server, so a test can compare what a device holds
// with what the server keeps.
class FlightRightsDevServerTest : public ServiceTest::DevServerTest {
protected:
    // The user record gets the id u- plus the name. A flight belongs to this pilot when its
    // recordedBy field holds the same id, so the two must match.
    std::shared_ptr<ServiceTest::Device> pilot(const std::string& name)
    {
        auto d = signedInDevice(name);
        store("u-" + name, "user", {{"firstName", toJson(QString::fromStdString(name))}, {"roles", JsonArray{"pilot"}}, {"active", true}});
        return d;
    }
    // Reads the server's own record and not a device's copy. A missing record or field gives a
    // null Json; otherwise the value is taken from under the key v of the stored field.
    Json serverField(const std::string& id, const char* key)
    {
        const auto rec = server->record(id);
        if (!rec) return {};
        const auto it = rec->fields.find(key);
        return it == rec->fields.end() ? Json() : it->value().as_object().at("v");
    }
};

} // namespace

TEST_F(FlightRightsDevServerTest, AnotherPilotSeesTheFlightReadOnlyAndTheServerRefusesHisForgedChange)
{
    auto pia = pilot("pia");
    auto otto = pilot("otto");
    store("flightLog:p", "flightLog", {{"recordedBy", "u-pia"}, {"startedAt", "2024-05-01T07:00:00.000Z"},
                                       {"t.engineOn", "2024-05-01T07:00:00.000Z"}, {"t.takeoff", "2024-05-01T07:05:00.000Z"},
                                       {"t.landing", "2024-05-01T07:35:00.000Z"}, {"t.engineOff", "2024-05-01T07:38:00.000Z"}});
    for (auto* d : {pia.get(), otto.get()}) {
        d->syncOnce();
        // The rights depend on both the user and the flight, so the screens are built only once
        // the device has received the two. Without this wait a button could be missing just
        // because the data had not arrived.
        ASSERT_TRUE(ServiceTest::spinUntil([&] { return d->repo.me() && d->repo.get(QStringLiteral("flightLog:p")); }, 2000));
    }
    struct Case { ServiceTest::Device* device; bool may; };
    // The same screen is built for both pilots, so each difference comes from who is signed in.
    // The delete button is absent for the other pilot, while the helicopter and note fields are
    // there but disabled.
    for (const Case c : {Case{otto.get(), false}, Case{pia.get(), true}}) {
        auto window = UiTest::shownWindow(900, 1000);
        auto* l = new QVBoxLayout(window.get());
        // A null recorder is allowed here: the page then only shows the flight, and its plus
        // buttons are disabled even for the pilot who recorded it.
        auto* detail = new FlightDetailScreen(c.device->repo, nullptr, QStringLiteral("flightLog:p"));
        l->addWidget(detail);
        UiTest::pump(10);
        EXPECT_EQ(detail->findChild<QPushButton*>("flight-delete") != nullptr, c.may);
        EXPECT_EQ(detail->findChild<QPushButton*>("flight-detail-heli")->isEnabled(), c.may);
        EXPECT_EQ(detail->findChild<AutoField*>("flightLog:p/note")->isEnabled(), c.may);
        auto* plus = detail->findChild<QPushButton*>("flight-plus-takeoff");
        ASSERT_TRUE(plus);
        EXPECT_FALSE(plus->isEnabled()) << "the tiles change nothing without a recorder, and never for another pilot";
    }

    // Otto's changed program writes the take-off anyway: the server keeps Pia's time.
    otto->repo.patch(FlightLog::recordType, "flightLog:p", {{"t.takeoff", "2024-05-01T07:20:00.000Z"}});
    otto->syncOnce();
    EXPECT_EQ(serverField("flightLog:p", "t.takeoff"), Json("2024-05-01T07:05:00.000Z"));
    ASSERT_FALSE(otto->repo.refusedPatches().empty());
    // Pia's own correction goes through.
    pia->repo.patch(FlightLog::recordType, "flightLog:p", {{"t.takeoff", "2024-05-01T07:06:00.000Z"}});
    pia->syncOnce();
    EXPECT_EQ(serverField("flightLog:p", "t.takeoff"), Json("2024-05-01T07:06:00.000Z"));
    EXPECT_TRUE(pia->repo.refusedPatches().empty());
}
