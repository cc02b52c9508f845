// The fuel section as technicians and pilots use it: an uplift recorded from the radial menu
// lowers the base tank and is offered to the loadsheet, the rights of each role, the value
// picker, the base tanks with their dialogs, and a screenshot per look.
#include "flight/fuel_tanks.h"
#include "forms/form_catalog.h"
#include "model/ids.h"
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/forms/form_editor.h"
#include "ui/fuel/base_tanks.h"
#include "ui/fuel/base_tanks_screen.h"
#include "ui/fuel/fuel_history_screen.h"
#include "ui/fuel/fuel_radial.h"
#include "ui/fuel/fuel_screen.h"
#include "ui/fuel/fuel_uplift_card.h"
#include "ui/fuel/fuel_uplift_suggestion.h"
#include "ui/fuel/fuel_uplift_tile.h"
#include "ui/fuel/fuel_widgets.h"
#include "ui/fuel/tank_gauge.h"
#include "ui/fuel/tank_row.h"
#include "ui/map/map_markers.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/zoom_pan_controller.h"
#include "ui_test_support.h"
#include "util/dates.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A signed-in screen on top of the day's fixture data, with one technician and one tank added. The
// tests show a page, act on the widgets of the stack's top page, and then read the repo to see
// what was written. The helpers that look things up add a test failure and return null when
// nothing matches, so a caller that goes on to use the pointer should assert it first.
struct FuelDesk : TodayFixture, UiTest::ScreenHarness {
    FuelDesk()
    {
        person("u-teo", "Teo", "Galli", JsonArray{"technician"});
        repo.patch("user", "u-teo", {{"homeBaseId", "b-1"}});
        // 2000 of 10000 litres is 20%, low enough for the tank's row to warn. The reading is taken
        // at 05:00 UTC, before the uplifts that the tests count against this tank, so they are
        // subtracted from it.
        repo.patch("fuelTank", "fuelTank:t-1", {{"name", "Main"}, {"baseId", "b-1"}, {"capacity", 10000}, {"order", 0}});
        repo.patch("tankLog", "tankLog:r-1", {{"tankId", "fuelTank:t-1"}, {"kind", "reading"}, {"liters", 2000},
                                              {"at", "2024-05-01T05:00:00.000Z"}});
    }
    // For names that end in a changing value or an id, such as "fuel-tank-" followed by the chosen
    // tank. It returns the first match on the top page, so the prefix must be specific enough.
    template <typename T = QWidget>
    T* findStarting(const QString& prefix) const
    {
        for (T* w : stack->top()->findChildren<T*>())
            if (w->objectName().startsWith(prefix)) return w;
        ADD_FAILURE() << "nothing named " << prefix.toStdString() << "…";
        return nullptr;
    }
    // Types into a field of the top page and leaves it with Enter.
    void type(AutoField* field, const QString& text) { UiTest::typeIntoField(field, text); }
    // An empty string stands for "no hint on the page", so a comparison fails with readable text
    // and not with a null pointer.
    QString hintText() const
    {
        auto* hint = stack->top()->findChild<EmptyHint*>();
        return hint ? hint->text() : QString();
    }
    // Looks among the top-level widgets first and then among all of them, which also finds a
    // dialog embedded in another widget. The visibility check keeps a closed dialog of the same
    // name from being returned while it still exists.
    static QDialog* openDialog(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == name) return d;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == name) return d;
        ADD_FAILURE() << "no open dialog " << name.toStdString();
        return nullptr;
    }
    // Worked out from the repo on each call, so it shows what has been written at that moment. The
    // tank must exist: the lookup's result is dereferenced unchecked.
    TankLevel tankLevel() const { return FuelTankLookups::tankLevel(repo, *FuelTankLookups::fuelTank(repo, QString("fuelTank:t-1"))); }
};

} // namespace

TEST(FuelScreensTest, AnUpliftFromTheRadialMenuLowersTheTankAndReachesTheLoadsheet)
{
    FuelDesk d;
    d.signIn("u-teo");
    d.show(new FuelScreen(d.repo));
    auto* menu = d.find<FuelRadialMenu>("fuel-radial");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->geometry().radii, QList<double>{160});
    // Fitted to its view: never enlarged, centred across, near the top; a zoom lasts until a fit.
    ZoomPanController* camera = menu->view()->controller();
    // The expected fit is computed here from the viewport and the drawn area, and the camera must
    // land on the same offset, both after opening and after the zoom is undone by fit().
    const FuelRadialFit fitted = FuelRadialFit::of(QSizeF(menu->view()->viewport()->size()), menu->geometry().area);
    EXPECT_EQ(camera->scale(), 1);
    EXPECT_EQ(camera->offset(), fitted.offset);
    EXPECT_GT(fitted.offset.x(), 100);
    camera->zoomAt(QPointF(100, 100), 2, 0.2, 3);
    EXPECT_EQ(camera->scale(), 2);
    menu->fit();
    EXPECT_EQ(camera->offset(), fitted.offset);
    EXPECT_NE(d.find("fuel-pump"), nullptr);
    EXPECT_NE(d.find("canvas-tanks-b-1"), nullptr);
    EXPECT_EQ(d.find<TankRow>("tank-fuelTank:t-1")->levelLabel()->text(), "2\u202F000 / 10\u202F000 L · 20%");

    // The helicopter's node opens its page, empty yet, with the invitation to record.
    auto* node = d.find<TapArea>("fuel-heli-h-1");
    ASSERT_NE(node, nullptr);
    // The tap signal is sent directly, so the test does not depend on where the node lies in the
    // scaled view.
    Q_EMIT node->tapped();
    UiTest::pump();
    ASSERT_EQ(d.stack->depth(), 2);
    EXPECT_EQ(d.hintText(), "No fuel uplift yet.\nAdd one with \"Fuel uplift\"; the photo of the fuel loading report can be added inside.");

    // "Fuel uplift" writes the record at once and opens it.
    d.click(d.find("fuel-add"));
    // Depth 3 is the radial menu, the helicopter's page and the uplift's page; the later pop and
    // popToRoot walk back along this path.
    ASSERT_EQ(d.stack->depth(), 3);
    const QList<FuelUplift> made = Lookups::fuelUplifts(d.repo);
    ASSERT_EQ(made.size(), 1);
    // Copied out because the record is read again by id after each edit, and the picker's button
    // name is built from it further down.
    const QString id = made[0].id();
    EXPECT_EQ(made[0].helicopterId(), "h-1");
    EXPECT_EQ(made[0].baseId(), "b-1");
    EXPECT_EQ(made[0].recordedBy(), "u-teo");
    // An exact match to the millisecond works because the record is stamped with the fixture's
    // time and not with the running clock.
    EXPECT_EQ(made[0].at(), d.now.toUTC().toString(Qt::ISODateWithMs));
    EXPECT_EQ(d.find<QLabel>("fuel-recorded-by")->text(), "Recorded by Teo Galli");

    d.type(d.find<AutoField>("fuel-liters"), "400");
    EXPECT_EQ(d.repo.get(id)->real("liters"), 400);
    // The mass field's name tells its state: "fuel-kg-auto" while the mass is calculated,
    // "fuel-kg" once one has been typed. Here 400 L × 0.8 gives 320.
    ASSERT_NE(d.find<AutoField>("fuel-kg-auto"), nullptr);
    EXPECT_EQ(d.find<AutoField>("fuel-kg-auto")->text(), "320") << "litres × density, as an automatic value";
    EXPECT_EQ(d.findStarting<AutoField>("fuel-before")->helperLabel()->text(), "No earlier fuel record: type it");
    d.type(d.findStarting<AutoField>("fuel-after"), "1500");
    EXPECT_EQ(d.repo.get(id)->real("fobAfter"), 1500);
    // A typed mass stays until it is reset.
    d.type(d.find<AutoField>("fuel-kg-auto"), "330");
    EXPECT_EQ(d.repo.get(id)->real("kg"), 330);
    EXPECT_NE(d.find<AutoField>("fuel-kg"), nullptr);

    // The tank the uplift came from is 400 L lower, estimated.
    const TankLevel level = d.tankLevel();
    // 2000 L read minus 400 L taken. The litres count, not the mass typed over. The test chose no
    // tank: t-1 is the only one at b-1, and it gives the fuel.
    EXPECT_EQ(*level.liters, 1600);
    // The figure rests on a reading plus a later uplift and not on a reading alone, hence
    // estimated.
    EXPECT_TRUE(level.estimated());

    // Back on the helicopter's page: the card of the last uplift.
    d.stack->pop();
    UiTest::pump();
    auto* card = d.findStarting<FuelUpliftCard>("fuel-card-");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->lines().value(1), "1500 kg on board after refuelling");
    // The typed 330 kg is shown beside litres and density although 400 × 0.8 is 320: the stored
    // mass wins over the calculated one.
    EXPECT_EQ(card->lines().value(2), "Uplift 330 kg (400 L × 0.8)");
    d.stack->popToRoot();
    UiTest::pump();
    EXPECT_EQ(d.find<TankRow>("tank-fuelTank:t-1")->timeLabel()->text(), "Estimated today " + hhmm(toLocal(d.now)));
    EXPECT_TRUE(d.find<QLabel>("fuel-heli-status")->text().startsWith("1500 kg left"));

    // The pilot's loadsheet offers the uplift and takes its fuel on board.
    d.repo.patch("duty", "duty-9", {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"helicopterId", "h-1"},
                                    {"crew.commander", JsonObject{{"userId", "u-anna"}}}});
    // The chain that leads from the sheet to the aircraft: the leg names the flight, the flight
    // names the duty, and the duty names helicopter h-1 with u-anna as commander.
    d.repo.patch("form", "flight-9", {{"formType", "ofp"}, {"dutyId", "duty-9"}, {"createdAt", "2024-05-01T06:00:00Z"}});
    d.repo.patch("leg", "leg-9", {{"flightId", "flight-9"}, {"dutyId", "duty-9"}, {"index", 0}});
    // The sheet's id is derived from the leg's. The test never writes this record itself, which is
    // why the wait below checks that it exists before reading a value from it.
    const QString sheetId = QStringLiteral("form:loadsheet:leg-9");
    d.signIn("u-anna");
    d.show(new FormEditorScreen(d.repo, sheetId));
    auto* strip = d.stack->top()->findChild<FuelUpliftSuggestion*>();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->text(), "Last fuel uplift I-ABCD: today " + hhmm(toLocal(d.now)) + " - 1500 kg on board, uplift 330 kg");
    EXPECT_FALSE(strip->taken());
    d.click(strip->findChild<QPushButton*>("fuel-take-value"));
    QWidget* use = nullptr;
    // The button is searched for among all widgets because the picker need not be a child of the
    // top page; hidden ones are passed over.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == "fuel-use-fob-" + id && w->isVisible()) use = w;
    ASSERT_NE(use, nullptr);
    d.click(use);
    // The choice comes back through the event loop after the click, so the value is waited for.
    // The pump after it lets the page catch up with the new record.
    UiTest::waitUntil([&] { return d.repo.get(sheetId) && d.repo.get(sheetId)->real("f.fob"); });
    UiTest::pump(20);
    const SyncRecord* form = d.repo.get(sheetId);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->real("f.fob"), 1500);
    // The whole value is compared: the source holds the uplift's id and the mass taken, and one
    // more or one missing member would fail.
    EXPECT_EQ((*form)["f.fobSource"], Json(JsonObject{{"id", toJson(id)}, {"kg", 1500.0}}));
    // Looked up afresh, since the page may have replaced the strip when the form changed and the
    // earlier pointer must not be used.
    strip = d.stack->top()->findChild<FuelUpliftSuggestion*>();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->taken());
    EXPECT_EQ(strip->text(), "F.O.B. 1500 kg taken from the fuel uplift of today " + hhmm(toLocal(d.now)) + " (Teo Galli)");
}

TEST(FuelScreensTest, WhoMayRecordWhoMayCorrectAndWhatTheListsSay)
{
    FuelDesk d;
    // A helicopter that is not in the repo gives the title "?", and a record without values reads
    // "values missing". 08:00 UTC is shown as 10:00 local time.
    d.repo.patch("fuel", "u-old", {{"helicopterId", "h-gone"}, {"at", "2024-04-30T08:00:00.000Z"}, {"recordedBy", "u-teo"}});
    // Rounded to whole kilograms for display: 900.5 becomes 901, and 100 L × 0.8 gives 80. With no
    // recordedBy, the line ends without a name.
    d.repo.patch("fuel", "u-h1", {{"helicopterId", "h-1"}, {"at", "2024-04-29T08:00:00.000Z"}, {"fobAfter", 900.5}, {"liters", 100}});
    // Adding and correcting are separate rights: u-anna has neither, u-olga may correct but not
    // add, u-teo may do both. The record opened below has no recordedBy, so u-teo's right to
    // correct it does not come from having written it.
    struct Case {
        const char* who;
        bool fab;
        bool editable;
    } cases[] = {{"u-anna", false, false}, {"u-olga", false, true}, {"u-teo", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        d.signIn(c.who);
        d.show(new FuelHistoryScreen(d.repo));
        // The history page has no add button for any of the three, not even for the technician,
        // who gets one on the fuel page.
        EXPECT_EQ(d.stack->top()->findChild<QWidget*>("fuel-add"), nullptr);
        auto* tile = d.find<FuelUpliftTile>("fuel-tile-u-old");
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->titleLabel()->text(), "? · 30/04/2024 10:00");
        EXPECT_EQ(tile->subtitleLabel()->text(), "values missing · no photo · Teo Galli");
        EXPECT_EQ(d.find<FuelUpliftTile>("fuel-tile-u-h1")->subtitleLabel()->text(), "on board 901 kg · uplift 80 kg · no photo");
        d.show(new FuelScreen(d.repo));
        EXPECT_EQ(d.stack->top()->findChild<QWidget*>("fuel-add") != nullptr, c.fab);
        openFuelUplift(d.stack->top(), d.repo, "u-h1");
        UiTest::pump();
        EXPECT_EQ(d.find<AutoField>("fuel-liters")->editor()->isEnabled(), c.editable);
        // The hint about rights appears exactly when the fields are locked, and the remove button
        // exactly when they are not.
        EXPECT_EQ(d.stack->top()->findChild<QWidget*>("fuel-rights-hint") == nullptr, c.editable);
        EXPECT_EQ(d.stack->top()->findChild<QWidget*>("fuel-remove") != nullptr, c.editable);
    }
    // A pilot's empty helicopter page does not invite to record.
    d.signIn("u-anna");
    d.repo.patch("helicopter", "h-2", {{"registration", "I-EMPT"}, {"active", true}});
    d.show(new FuelScreen(d.repo, QString("h-2")));
    EXPECT_EQ(d.hintText(), "No fuel uplift recorded yet.\nTechnicians add them with a photo of the fuel loading report.");

    // The office corrects and removes; the removed uplift's page turns into its hint.
    d.signIn("u-olga");
    d.show(new FuelScreen(d.repo, QString("h-1")));
    openFuelUplift(d.stack->top(), d.repo, "u-h1");
    UiTest::pump();
    // A decimal comma is accepted and stored as the number 0.75.
    d.type(d.find<AutoField>("fuel-density"), "0,75");
    EXPECT_EQ(d.repo.get("u-h1")->real("density"), 0.75);
    // Text that is no number clears the stored density to null; the earlier 0.75 does not linger.
    d.type(d.find<AutoField>("fuel-density"), "lots");
    EXPECT_TRUE((*d.repo.get("u-h1"))["density"].is_null());
    // Removed in the repo and not with the page's own button, so the open page learns of it while
    // its field still has the focus. Enter committed the text but did not take the focus away.
    d.repo.remove("fuel", "u-h1");
    UiTest::pump();
    EXPECT_TRUE(d.find<AutoField>("fuel-density")->editor()->hasFocus()) << "the field being typed in stays until it is left";
    d.find<AutoField>("fuel-density")->editor()->clearFocus();
    UiTest::pump();
    EXPECT_EQ(d.hintText(), "This fuel uplift was removed.");
}

TEST(FuelScreensTest, ThePickerListsTheNewestEightAndOffersBothValues)
{
    FuelDesk d;
    d.signIn("u-anna");
    // Ten uplifts on 20 to 29 April, so u9 is the newest and u0 and u1 fall outside the eight. The
    // single digit completes the date, so the loop must not go past 9.
    for (int i = 0; i < 10; ++i)
        d.repo.patch("fuel", QString("u%1").arg(i), {{"helicopterId", "h-1"}, {"at", toJson(QString("2024-04-2%1T08:00:00.000Z").arg(i))}});
    // A second patch adds to the record and keeps its helicopter and time. The values are chosen
    // to need rounding: 1234 × 0.8 is 987.2.
    d.repo.patch("fuel", "u9", {{"fobAfter", 1500.4}, {"liters", 1234}});
    d.show(new QWidget);
    std::optional<FuelChoice> choice;
    bool done = false;
    // The lambda is kept in a named variable because its captures live in the lambda object, which
    // has to outlast the suspended coroutine; a temporary would be gone at the first co_await that
    // suspends.
    auto task = [&]() -> QCoro::Task<> {
        choice = co_await pickFuelValue(d.stack->top(), d.repo, QString("h-1"));
        done = true;
    };
    // QCoro starts a task at once, so this call already runs up to the wait for the user. The
    // returned task is dropped, and the done flag tells when it has finished.
    task();
    UiTest::pump();
    QWidget* sheet = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == "fuel-pick-sheet" && w->isVisible()) sheet = w;
    ASSERT_NE(sheet, nullptr);
    const QList<FuelUpliftCard*> cards = sheet->findChildren<FuelUpliftCard*>();
    EXPECT_EQ(cards.size(), 8);
    EXPECT_EQ(sheet->findChild<QLabel*>("fuel-pick-title")->text(), "Fuel uplifts I-ABCD");
    auto* fob = sheet->findChild<QPushButton*>("fuel-use-fob-u9");
    auto* mass = sheet->findChild<QPushButton*>("fuel-use-kg-u9");
    ASSERT_TRUE(fob && mass);
    EXPECT_EQ(fob->text(), "Use 1500 kg on board");
    EXPECT_EQ(mass->text(), "Use uplift 987 kg");
    // u8 is the second newest and so belongs to the eight, but it carries neither mass nor litres.
    EXPECT_EQ(sheet->findChild<QWidget*>("fuel-use-fob-u8"), nullptr) << "no values, no buttons";
    FuelDesk::click(mass);
    // The coroutine is resumed through the event loop, so the result is not assumed to be there
    // right after the click.
    UiTest::waitUntil([&] { return done; });
    ASSERT_TRUE(choice);
    // The rounded mass shown on the button is handed over, not 987.2.
    EXPECT_EQ(choice->kg, 987);
    EXPECT_EQ(choice->upliftId, "u9");
}

// One level, read the same way by the base's tank gauge and by the map's tank bar: red below
// the tank's low mark, green from half full (and, on the map, without a capacity), else
// orange on the gauge and amber on the map; the bar's text rounds to whole litres and percent.
TEST(FuelScreensTest, ATanksLevelColourAndTextAtTheirBoundaries)
{
    FuelDesk d;
    // 1000 litres of capacity make the boundaries easy to read: the low mark is at 250 L and half
    // full at 500 L. The second tank has no capacity and therefore no percentage.
    d.repo.patch("fuelTank", "fuelTank:b", {{"name", "Bowser"}, {"baseId", "b-1"}, {"capacity", 1000}, {"lowPercent", 25}});
    d.repo.patch("fuelTank", "fuelTank:open", {{"name", "Drum"}, {"baseId", "b-1"}});
    const QColor red = QColor::fromRgba(0xFFFF4D4F), green = QColor::fromRgba(0xFF3BE07A), orange = QColor::fromRgba(0xFFFF8A3D);
    const QColor mapRed = QColor::fromRgba(0xFFB91C1C), mapAmber = QColor::fromRgba(0xFFFFB547);
    struct Case {
        const char* tank;
        // No value means that the tank has no reading, which is not the same as zero litres.
        std::optional<double> liters;
        QColor gauge;
        QColor bar;
        const char* text;
    };
    // Colours are decided on the exact level, the text on the rounded one. 499.6 L reads "500 L ·
    // 50%" but is still under half, so it is not green. 250 L is exactly 25% and not yet low,
    // while 249 L is 24.9% and low, although both texts say 25%.
    const Case cases[] = {
        {"fuelTank:b", 500, green, green, "500 L · 50%"},
        {"fuelTank:b", 499.6, orange, mapAmber, "500 L · 50%"},
        {"fuelTank:b", 250, orange, mapAmber, "250 L · 25%"},
        {"fuelTank:b", 249, red, mapRed, "249 L · 25%"},
        {"fuelTank:open", 80, orange, green, "80 L"},
        {"fuelTank:b", std::nullopt, orange, green, "no reading"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The level is put together by hand, without log entries, so that litres such as 499.6 can
        // be set directly.
        const TankLevel level{.tank = FuelTank(*d.repo.get(QString::fromLatin1(c.tank))), .liters = c.liters};
        EXPECT_EQ(TankGauge(level).colour(), c.gauge);
        // The bar gets its fraction and its low flag from the same level as the gauge, so the two
        // can differ in palette but not in the figures behind it.
        const MapTankLook bar{.litres = level.liters, .fraction = level.fraction(), .low = level.low()};
        EXPECT_EQ(bar.colour(), c.bar);
        EXPECT_EQ(bar.text(), QString::fromUtf8(c.text));
    }
}

TEST(FuelScreensTest, BaseTanksAreManagedByTheOfficeAndReadByFuelStaff)
{
    FuelDesk d;
    d.repo.patch("base", "b-2", {{"name", "South"}});
    // The technician records but does not manage: only bases with tanks, no adding.
    d.signIn("u-teo");
    d.show(new BaseTanksScreen(d.repo));
    EXPECT_NE(d.find("tanks-b-1"), nullptr);
    EXPECT_EQ(d.stack->top()->findChild<QWidget*>("tanks-b-2"), nullptr);
    EXPECT_EQ(d.stack->top()->findChild<QWidget*>("tank-add-b-1"), nullptr);
    auto* row = d.find<TankRow>("tank-fuelTank:t-1");
    // 2000 of 10000 litres, as the fixture left it.
    EXPECT_TRUE(row->warns());
    d.click(row->findChild<QToolButton*>("tank-delivery"));
    QDialog* dialog = FuelDesk::openDialog("tank-log-dialog");
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<QLineEdit*>("tank-log-liters"), "1 234,5");
    FuelDesk::click(dialog->findChild<QPushButton*>("dialog-action"));
    EXPECT_EQ(d.tankLevel().delivered, 0) << "a blank inside the number writes nothing";
    // The row is looked up again for every action, because a change in the repo may have replaced
    // it.
    d.click(d.find<TankRow>("tank-fuelTank:t-1")->findChild<QToolButton*>("tank-delivery"));
    dialog = FuelDesk::openDialog("tank-log-dialog");
    QTest::keyClicks(dialog->findChild<QLineEdit*>("tank-log-liters"), "6000");
    QTest::keyClicks(dialog->findChild<QLineEdit*>("tank-log-note"), " truck ");
    FuelDesk::click(dialog->findChild<QPushButton*>("dialog-action"));
    // 2000 L from the reading plus the 6000 L delivered; the rejected entry before it added
    // nothing.
    EXPECT_EQ(*d.tankLevel().liters, 8000);
    row = d.find<TankRow>("tank-fuelTank:t-1");
    EXPECT_EQ(row->levelLabel()->text(), "8\u202F000 / 10\u202F000 L · 80%");
    EXPECT_FALSE(row->warns());

    // More than fits is asked about, and kept only when she says so; a reading alike.
    const struct {
        // The cases build on each other and must stay in this order. The tank starts at 8000 of
        // 10000 L, so 3000 more does not fit: cancelled and answered with Enter it stays at 8000,
        // accepted it becomes 11000. The refused reading of 12000 then leaves 11000, and a
        // delivery of 0 is not written at all. "level" is the stock expected after the case.
        const char* button;
        const char* liters;
        bool yes;
        double level;
        bool enter = false;
    } overfills[] = {{"tank-delivery", "3000", false, 8000}, {"tank-delivery", "3000", false, 8000, true},
                     {"tank-delivery", "3000", true, 11000}, {"tank-reading", "12000", false, 11000},
                     {"tank-delivery", "0", false, 11000}};
    for (const auto& c : overfills) {
        SCOPED_TRACE(std::string(c.button) + " " + c.liters);
        d.click(d.find<TankRow>("tank-fuelTank:t-1")->findChild<QToolButton*>(c.button));
        dialog = FuelDesk::openDialog("tank-log-dialog");
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("tank-log-liters"), c.liters);
        FuelDesk::click(dialog->findChild<QPushButton*>("dialog-action"));
        // Compared as a string_view because != on two char pointers would compare addresses and
        // not the text.
        const bool asks = std::string_view(c.liters) != "0";
        if (asks) {
            QDialog* ask = FuelDesk::openDialog("tank-over-capacity");
            ASSERT_NE(ask, nullptr) << "no word that it does not fit";
            // Checked while the question is still open. In the accepted case the level from before
            // is 8000, since 11000 is due only after the answer; in the other cases the level is
            // the same before and after.
            EXPECT_EQ(*d.tankLevel().liters, c.yes ? 8000 : c.level) << "written before she answered";
            // Enter answers with the safe default: nothing more than the tank holds.
            if (c.enter) QTest::keyClick(ask, Qt::Key_Return);
            else FuelDesk::click(ask->findChild<QPushButton*>(c.yes ? "dialog-action" : "dialog-cancel"));
        }
        EXPECT_EQ(*d.tankLevel().liters, c.level);
    }

    // The office adds a tank to the other base; its empty name writes nothing.
    d.signIn("u-olga");
    // The right to manage bases is granted on the user's own record, before the screen is built.
    // With it, base b-2 is listed although it has no tank yet.
    d.repo.patch("user", "u-olga", {{"accessAdd", JsonArray{"fn.manageBases"}}});
    d.show(new BaseTanksScreen(d.repo));
    d.click(d.find("tank-add-b-2"));
    dialog = FuelDesk::openDialog("tank-dialog");
    ASSERT_NE(dialog, nullptr);
    // Fuel type and low mark come filled in, so the test types just a name and a capacity, each
    // into an empty field.
    EXPECT_EQ(dialog->findChild<QLineEdit*>("tank-fuel-type-field")->text(), "Jet A-1");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("tank-low-field")->text(), "25");
    QTest::keyClicks(dialog->findChild<QLineEdit*>("tank-name-field"), " Tank 2 ");
    QTest::keyClicks(dialog->findChild<QLineEdit*>("tank-capacity-field"), "5000");
    FuelDesk::click(dialog->findChild<QPushButton*>("dialog-action"));
    const QList<FuelTank> south = FuelTankLookups::fuelTanks(d.repo, QString("b-2"));
    ASSERT_EQ(south.size(), 1);
    EXPECT_EQ(south[0].name(), "Tank 2");
    EXPECT_EQ(south[0].capacity(), 5000);
    // The base's first tank gets order 0, counted apart from the tanks of b-1.
    EXPECT_EQ(south[0].order(), 0);
    auto* newRow = d.find<TankRow>("tank-" + south[0].id());
    ASSERT_NE(newRow, nullptr);
    EXPECT_EQ(newRow->levelLabel()->text(), "No reading yet");
    // Without a reading there is no time to show, and the label is absent altogether, not merely
    // empty.
    EXPECT_EQ(newRow->timeLabel(), nullptr);
}

TEST(FuelScreensTest, EachLookOfTheRadialMenuAndTheUpliftIsSaved)
{
    FuelDesk d;
    d.signIn("u-teo");
    d.repo.patch("helicopter", "h-2", {{"registration", "I-ROTO"}, {"active", true}, {"baseId", "b-1"}});
    // The uplift takes 400 L from the 2000 L read and leaves 16%, so the tank is low and its red
    // can be looked for in the picture.
    d.repo.patch("fuel", "u1", {{"helicopterId", "h-1"}, {"at", "2024-05-01T06:00:00.000Z"}, {"fobAfter", 1500}, {"liters", 400},
                                {"recordedBy", "u-teo"}, {"tankId", "fuelTank:t-1"}});
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        // Applied before the screen is built, so that the new widgets are created under the look
        // being captured.
        applyDisplayTheme(look);
        d.show(new FuelScreen(d.repo), 1000, 900);
        QImage shot = d.window->grab().toImage();
        ASSERT_TRUE(shot.save(UiTest::screenshotDir() + "/fuel-radial-" + key(look) + ".png"));
        // The low tank's red shows under the rings.
        int red = 0;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) {
                const QColor c = shot.pixelColor(x, y).toHsv();
                // Hue is an angle, so the distance is taken the shorter way round. The reference
                // red lies at about 359: a pixel of hue 3 differs by 356, and 360 - 356 leaves 4,
                // which is within the limit of 8.
                const int dh = std::abs(c.hsvHue() - QColor::fromRgba(0xFFFF4D4F).toHsv().hsvHue());
                // The saturation test is needed for greys as well: Qt gives them hue -1, which
                // would otherwise count as close to red.
                if (c.hsvSaturation() > 150 && c.value() > 60 && std::min(dh, 360 - dh) < 8) ++red;
            }
        EXPECT_GT(red, 10) << key(look).toStdString();
        openFuelUplift(d.stack->top(), d.repo, "u1");
        UiTest::pump();
        shot = d.window->grab().toImage();
        ASSERT_TRUE(shot.save(UiTest::screenshotDir() + "/fuel-uplift-" + key(look) + ".png"));
        EXPECT_FALSE(shot.isNull());
    }
    // The loop ends with the nvis look; night is put back so that tests running later in the same
    // process do not inherit it.
    applyDisplayTheme(ResolvedDisplay::night);
}

#include <QComboBox>

TEST(FuelScreensTest, TheTankAndHelicopterChoicesRewriteWhereTheFuelCameFrom)
{
    FuelDesk d;
    d.signIn("u-teo");
    d.repo.patch("base", "b-2", {{"name", "South"}});
    d.repo.patch("helicopter", "h-2", {{"registration", "I-SOUT"}, {"active", true}, {"baseId", "b-2"}});
    // Same order 0 as "Main", so the name decides and "Aux" comes first. The blank fuel type is
    // shown as Jet A-1 in the list.
    d.repo.patch("fuelTank", "fuelTank:t-0", {{"name", "Aux"}, {"baseId", "b-1"}, {"order", 0}, {"fuelType", " "}});
    d.repo.patch("fuelTank", "fuelTank:t-s", {{"name", "Only"}, {"baseId", "b-2"}});
    d.repo.patch("fuel", "u1", {{"helicopterId", "h-1"}, {"baseId", "b-1"}, {"at", "2024-05-01T06:00:00.000Z"}, {"liters", 100}});
    d.show(new FuelScreen(d.repo, QString("h-1")));
    openFuelUplift(d.stack->top(), d.repo, "u1");
    UiTest::pump();
    // Two tanks at the base: both offered, the first by order and name chosen while none is stored.
    auto* tank = d.findStarting<QComboBox>("fuel-tank-");
    ASSERT_NE(tank, nullptr);
    // The name shows the tank offered as the choice, though the uplift has no tankId yet.
    EXPECT_EQ(tank->objectName(), "fuel-tank-fuelTank:t-0");
    ASSERT_EQ(tank->count(), 2);
    EXPECT_EQ(tank->itemText(0), "Aux · Jet A-1");
    tank->setCurrentIndex(1);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal is
    // sent by hand; the index has to be set first.
    Q_EMIT tank->activated(1);
    UiTest::pump();
    EXPECT_EQ(d.repo.get("u1")->str("tankId"), "fuelTank:t-1");
    // The 2000 L read at 05:00 minus the uplift's 100 L at 06:00.
    EXPECT_EQ(*d.tankLevel().liters, 1900) << "the chosen tank gives the fuel";

    // Another helicopter: its own base, whose single tank needs no choice.
    auto* heli = d.findStarting<QComboBox>("fuel-heli-");
    const int south = heli->findData("h-2");
    // findData returns -1 when the helicopter is not offered, so this is checked before the index
    // is used.
    ASSERT_GE(south, 0);
    // The helicopter was stored with nothing to follow the registration, so the text ends after
    // the dash.
    EXPECT_EQ(heli->itemText(south), "I-SOUT - ");
    heli->setCurrentIndex(south);
    Q_EMIT heli->activated(south);
    UiTest::pump();
    EXPECT_EQ(d.repo.get("u1")->str("helicopterId"), "h-2");
    // The base follows the helicopter in the same step; if it stayed b-1, the wrong base's tanks
    // would be offered.
    EXPECT_EQ(d.repo.get("u1")->str("baseId"), "b-2");
    EXPECT_EQ(d.stack->top()->findChild<QComboBox*>("fuel-tank-fuelTank:t-s"), nullptr);
    // Changing the helicopter must leave the user on the uplift's page, even though the helicopter
    // page beneath it belongs to h-1.
    EXPECT_EQ(d.stack->top()->objectName(), "fuel-uplift-screen");
}
