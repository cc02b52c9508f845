// The sensor strip of the Flight tab: what each cell says for fresh, stale, missing and
// shared positions, and folding and unfolding it with the position row as a person taps it.
#include "flight_recorder_support.h"
#include "ui_test_support.h"

#include "services/flight_recorder.h"
#include "ui/flight/flight_screen.h"
#include "ui/flight/auto_switch.h"
#include "ui/flight/sensor_strip.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace FlightTest;

// Each row hands SensorValues::of one combination of last fix, freshness, sensor state, pressure
// and phone position, and compares all six texts. The EXPECT checks carry the row's name and do
// not stop the loop, so one run reports every row that differs.
TEST(SensorValues, EachCellSaysWhatTheSensorsGive)
{
    const QDateTime t0(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    TrackPoint fix = fixAt(t0, 46.1, 11.12, 100, 10);
    // 4.5 m sits on the rounding edge and shows as 5 m, while the phone's 12.4 m below shows as 12
    // m, so the accuracy is rounded to the nearest metre with the half going up.
    fix.acc = 4.5;
    // Altitude, speed and accuracy are all absent here. The expected texts differ: altitude and
    // speed fall back to dashes, but a missing accuracy reads as 0 m.
    TrackPoint bare = fixAt(t0, 46.1, 11.12, std::nullopt, std::nullopt);
    bare.acc.reset();
    TrackPoint phone = fixAt(t0, 46.2, 11.2);
    phone.acc = 12.4;
    struct Case {
        const char* name;
        std::optional<TrackPoint> last;
        bool fresh;
        bool on;
        std::optional<double> pressure;
        std::optional<TrackPoint> phone;
        const char* caption;
        const char* gps;
        const char* alt;
        const char* gs;
        const char* baro;
        QString position;
    };
    // The rows pin an order of precedence. Stopped sensors say off even with a last fix, a fresh
    // fix beats the phone, the phone beats an old fix, and with neither the strip searches.
    // Pressure ignores all of this: 1013.26 still shows as 1013.3 hPa while stopped. For the fresh
    // fix, 100 m becomes 328 ft and 10 m/s, about 19.4 kt, becomes 19 kt.
    for (const Case& c : {
             Case{"stopped, no phone", fix, false, false, std::nullopt, std::nullopt, "GPS", "off", "--", "--", "--", "--"},
             Case{"stopped, pressure kept", std::nullopt, false, false, 1013.26, std::nullopt, "GPS", "off", "--", "--", "1013.3 hPa", "--"},
             Case{"running, fix 25 s old", fix, false, true, std::nullopt, std::nullopt, "GPS", "search", "--", "--", "--", "searching..."},
             Case{"fresh: 100 m and 10 m/s", fix, true, true, 1001.04, std::nullopt, "GPS", "\u00B15 m", "328 ft", "19 kt", "1001.0 hPa",
                  formatPosition({46.1, 11.12})},
             Case{"fresh without accuracy", bare, true, true, std::nullopt, std::nullopt, "GPS", "\u00B10 m", "--", "--", "--",
                  formatPosition({46.1, 11.12})},
             Case{"the phone stands in", fix, false, true, std::nullopt, phone, "GPS (PHONE)", "\u00B112 m", "--", "--", "--",
                  formatPosition({46.2, 11.2})},
             Case{"a fresh fix wins over the phone", fix, true, true, std::nullopt, phone, "GPS", "\u00B15 m", "328 ft", "19 kt", "--",
                  formatPosition({46.1, 11.12})},
         }) {
        const SensorValues v = SensorValues::of(c.last, c.fresh, c.on, c.pressure, c.phone);
        EXPECT_EQ(v.gpsCaption(), c.caption) << c.name;
        EXPECT_EQ(v.gps, c.gps) << c.name;
        EXPECT_EQ(v.altitudeText(), c.alt) << c.name;
        EXPECT_EQ(v.speedText(), c.gs) << c.name;
        EXPECT_EQ(v.pressureText(), c.baro) << c.name;
        EXPECT_EQ(v.position, c.position) << c.name;
    }
}

TEST(SensorStripTaps, FoldingHidesThePositionRowAndUnfoldingShowsItHidden)
{
    World world{QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()};
    world.seed();
    auto recorder = world.recorder(std::make_unique<FakeSensors>());
    // The recorder's state is set by hand and no fix is given, so the GPS cell must read search
    // while the pressure has a value to show.
    recorder->sensorsOn = true;
    recorder->lastPressure = 1013.26;
    auto window = UiTest::shownWindow(500, 400);
    auto* layout = new QVBoxLayout(window.get());
    auto* strip = new SensorStrip(recorder.get(), true, {}, window.get());
    layout->addWidget(strip);
    layout->addStretch();
    UiTest::pump();
    // A label that was never built and one that exists but is not visible both read as (hidden),
    // so these checks do not depend on whether folding destroys a cell or hides it.
    const auto label = [&](const char* name) {
        auto* l = strip->findChild<QLabel*>(QString::fromLatin1(name));
        return l && l->isVisible() ? l->text() : QStringLiteral("(hidden)");
    };
    // An ASSERT inside a lambda returns from the lambda alone, which is why it must return void.
    // It keeps a click from going to a null or invisible widget.
    const auto tap = [&](const char* name) {
        auto* w = strip->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(w && w->isVisible()) << name;
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        UiTest::pump(5);
    };
    // Folded: one bar with the GPS text.
    EXPECT_EQ(label("sensor-gps"), "GPS search");
    EXPECT_EQ(label("sensor-baro"), "(hidden)");
    const QImage folded = window->grab().toImage();
    tap("sensors-toggle");
    EXPECT_TRUE(strip->expanded());
    EXPECT_EQ(label("sensor-gps"), "search");
    EXPECT_EQ(label("sensor-baro"), "1013.3 hPa");
    EXPECT_EQ(label("sensor-position"), "(hidden)");
    tap("gps-cell");
    EXPECT_EQ(label("sensor-position"), "searching...");
    window->grab().save(UiTest::screenshotDir() + QStringLiteral("/flight-sensor-strip.png"));
    EXPECT_NE(window->grab().toImage(), folded);
    // Folding also clears the position row that the GPS cell opened. Without that reset the next
    // unfolding would bring the row back.
    tap("sensors-toggle");
    EXPECT_FALSE(strip->expanded());
    EXPECT_FALSE(strip->showPosition());
    tap("sensors-toggle");
    EXPECT_EQ(label("sensor-position"), "(hidden)") << "unfolded again, the position row starts hidden";

    // A wide strip does not fold.
    auto* wide = new SensorStrip(recorder.get(), false, {}, window.get());
    layout->addWidget(wide);
    UiTest::pump();
    // The search starts at the wide strip, not at the window, because the foldable strip beside it
    // has a child with the same name.
    EXPECT_FALSE(wide->findChild<QWidget*>("sensors-toggle"));
    EXPECT_TRUE(wide->findChild<QWidget*>("gps-cell"));
}

TEST(SensorStripTaps, TheFlightTabKeepsItsStripFoldedOrOpenAcrossRebuilds)
{
    World world{QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()};
    world.seed();
    auto recorder = world.recorder(std::make_unique<FakeSensors>());
    auto window = UiTest::shownWindow(500, 900);
    auto* layout = new QVBoxLayout(window.get());
    auto* tab = new FlightScreen(*world.repo, recorder.get(), window.get());
    layout->addWidget(tab);
    UiTest::pump(10);
    auto* strip = tab->findChild<SensorStrip*>("sensor-strip");
    ASSERT_TRUE(strip);
    auto* toggle = strip->findChild<QWidget*>("sensors-toggle");
    ASSERT_TRUE(toggle) << "a narrow tab folds the strip";
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(toggle->width() / 2, toggle->height() / 2));
    UiTest::pump(5);
    tab->rebuild();
    UiTest::pump(5);
    // The same pointer means the rebuild kept the widget itself, and with it the unfolded state
    // that lives in the strip.
    EXPECT_EQ(tab->findChild<SensorStrip*>("sensor-strip"), strip);
    EXPECT_TRUE(strip->expanded());
    // Unfolded, the label holds the bare value without the GPS prefix of the folded bar, so it can
    // be compared with SensorValues directly.
    EXPECT_EQ(strip->findChild<QLabel*>("sensor-gps")->text(), SensorValues::of(*recorder, std::nullopt).gps);
}

TEST(FlightAutoSwitch, TheChipShowsTheModeAndItsSheetChangesTheRecorder)
{
    World world{QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()};
    world.seed();
    auto recorder = world.recorder(std::make_unique<FakeSensors>());
    EXPECT_TRUE(ServiceTest::finish(recorder->load())->done);
    auto window = UiTest::shownWindow(500, 700);
    auto* layout = new QVBoxLayout(window.get());
    auto* chip = new AutoSwitch(recorder.get(), window.get());
    layout->addWidget(chip);
    layout->addStretch();
    UiTest::pump();
    // The label is looked up again at each call, so the check still holds if the chip replaces its
    // label when the mode changes.
    const auto chipText = [&] { return chip->findChild<QLabel*>("flight-auto-text")->text(); };
    ASSERT_TRUE(recorder->autoMode);
    EXPECT_EQ(chipText(), "AUTO");
    EXPECT_EQ(chip->toolTip(), "Automatic takeoff and landing: on");

    QTest::mouseClick(chip, Qt::LeftButton);
    UiTest::pump();
    auto* sheet = window->findChild<QWidget*>("flight-auto-settings");
    ASSERT_TRUE(sheet);
    auto* autoToggle = sheet->findChild<QAbstractButton*>("flight-auto-switch");
    auto* showToggle = sheet->findChild<QAbstractButton*>("flight-auto-show-switch");
    ASSERT_TRUE(autoToggle && showToggle);
    EXPECT_TRUE(autoToggle->isChecked());
    EXPECT_EQ(showToggle->isChecked(), recorder->autoShowFlight);
    QStringList texts;
    for (QLabel* l : sheet->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(AutoSwitch::explanation(recorder->currentDuty().has_value()))) << texts.join('|').toStdString();
    window->grab().save(UiTest::screenshotDir() + QStringLiteral("/flight-auto-sheet.png"));

    QTest::mouseClick(autoToggle, Qt::LeftButton);
    UiTest::pump(10);
    EXPECT_FALSE(recorder->autoMode);
    EXPECT_EQ(chipText(), "AUTO OFF");
    EXPECT_EQ(chip->toolTip(), "Automatic takeoff and landing: off");
    QTest::mouseClick(showToggle, Qt::LeftButton);
    UiTest::pump(10);
    EXPECT_FALSE(recorder->autoShowFlight);

    // The sentence about the duty closes the text when no duty is open; with an open duty the text
    // ends at the rule that a pressed button wins.
    EXPECT_TRUE(AutoSwitch::explanation(false).endsWith(".\n\nYou are not on an open duty now."));
    EXPECT_TRUE(AutoSwitch::explanation(true).endsWith("a button you press always wins."));
}
