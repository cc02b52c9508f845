// Where the map planning starts from and what it keeps: the load dialog's tabs and families,
// sectors and trips built and deleted from it, the saved-routes page, the save-flight dialog's
// rules, the LID and route pickers, and the procedure helicopter type.
#include "shell_test_support.h"
#include "support/screen_harness.h"

#include "duty/preset_route.h"
#include "model/ids.h"
#include "services/repo.h"
#include "ui/procedures/procedure_helicopter.h"
#include "ui/procedures/procedure_helicopter_tile.h"
#include "ui/map/route_tools.h"
#include "ui/map/save_flight.h"
#include "ui/map/sector_trip.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "model/memory_lookup.h"
#include "model/duty.h"
#include "ui/widgets/page_scaffold.h"
#include "util/dates.h"
#include "util/owned_coroutine.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// The LID goes through Latin-1 while the name is read as UTF-8, so a name may hold any character
// and a LID literal must stay within Latin-1. The fourth member of the point stays unset.
TaskPoint routeToolsPoint(const char* name, double lat, double lon, const char* lid = "", bool via = false)
{
    return TaskPoint{lat, lon, QString::fromUtf8(name), std::nullopt, QString::fromLatin1(lid), via};
}

// Gives each test its own store and a shown window with an empty host inside it. Dialogs are
// opened with host as their parent and read or write store.repo, so a test fills the store first,
// opens a screen, pumps events, and then looks widgets up by object name.
class RouteToolsTest : public ::testing::Test {
protected:
    // host gets no layout here: tests that embed a page or tile install one themselves, and a
    // QWidget that already has a layout refuses a second.
    void SetUp() override
    {
        window = UiTest::shownWindow(1000, 800);
        auto* l = new QVBoxLayout(window.get());
        host = new QWidget(window.get());
        l->addWidget(host);
        pump();
    }

    void TearDown() override
    {
        // Some tests end with their dialog still open, such as the read-only one. Those dialogs
        // are rejected and the events pumped while the window still exists; only then is the
        // window destroyed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        pump();
        window.reset();
        pump();
    }

    // The right to task comes from the extra "fn.managePeople" access, not from the pilot role
    // that both variants have. With false the person is a plain pilot, which is what the read-only
    // tests need. The person is stored before being made the current user.
    void signIn(bool mayTask)
    {
        FieldChanges extra;
        if (mayTask) extra.set(QStringLiteral("accessAdd"), Json(JsonArray{"fn.managePeople"}));
        store.addPerson(QStringLiteral("u-pia"), {QStringLiteral("pilot")}, QStringLiteral("Pia"), extra);
        store.repo->setUser(QStringLiteral("u-pia"));
    }

    // Patching creates the record when the id is new and otherwise changes the fields given, so
    // tests must use different ids for routes that should exist side by side.
    void route(const QString& id, const FieldChanges& fields) { store.repo->patch(PresetRoute::recordType, id, fields); }

    // The LID is that of the sector as a whole. The via points are optional and lie between
    // departure and arrival.
    void sector(const QString& id, const char* name, TaskPoint from, TaskPoint to, const char* lid, QList<TaskPoint> via = {})
    {
        route(id, PresetRoute::sectorFields(QString::fromUtf8(name), from, to, QString::fromLatin1(lid), via));
    }

    // The id must exist, because the lookup result is dereferenced unchecked. A deleted record
    // still counts as existing: it is returned with its deleted mark, which the deletion test
    // relies on.
    PresetRoute stored(const QString& id) const { return PresetRoute(*store.repo->get(id)); }

    // Declared before window so that it is destroyed after it: widgets hold references to
    // store.repo and must go first.
    ShellTest::Store store;
    std::unique_ptr<QWidget> window;
    QWidget* host = nullptr;
};

} // namespace

// Checks the one-line text of a sector. The LID part appears only when there is a LID, the via
// points are counted with singular or plural wording, and a route with a single point shows just
// that point's name with no arrow.
TEST(SectorLine, Cases)
{
    MemoryLookup lookup;
    const struct {
        FieldChanges fields;
        QString line;
    } cases[] = {
        {PresetRoute::sectorFields("S", routeToolsPoint("A", 46, 11), routeToolsPoint("B", 46.5, 11.5), "501", {}), "LID 501  ·  A → B"},
        {PresetRoute::sectorFields("S", routeToolsPoint("A", 46, 11), routeToolsPoint("B", 46.5, 11.5), "501", {routeToolsPoint("R", 46.2, 11.2)}),
         "LID 501  ·  A → B  (1 reporting point)"},
        {PresetRoute::sectorFields("S", routeToolsPoint("A", 46, 11), routeToolsPoint("B", 46.5, 11.5), "",
                                   {routeToolsPoint("R", 46.2, 11.2), routeToolsPoint("Q", 46.3, 11.3)}),
         "A → B  (2 reporting points)"},
        {PresetRoute::fields("One", {routeToolsPoint("Solo", 46, 11)}), "Solo"},
    };
    // Each case gets its own id, presetRoute:0 to presetRoute:3. With a shared id the patches
    // would pile up in one record, and the last case, a plain route, would still carry sector
    // fields from the earlier ones.
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("presetRoute:%1").arg(n++);
        lookup.patch(PresetRoute::recordType, id, c.fields);
        EXPECT_EQ(sectorLine(PresetRoute(*lookup.get(id))), c.line);
    }
}

// Stores two presets, one sector that also claims to be a preset, and one bare route, then follows
// them through the family rules, the subtitles, the tab counts and the choice of a route in the
// dialog.
TEST_F(RouteToolsTest, LoadDialogSortsFamiliesAndOpensTheAskedTab)
{
    signIn(true);
    route("presetRoute:p", PresetRoute::fields("Morning", {routeToolsPoint("Trento", 46, 11, "501"), routeToolsPoint("Verona", 45.4, 10.9)},
                                               {.preset = true, .time = QStringLiteral("07:30")}));
    // The hour has one digit here, and the subtitle expected below leaves the time out, unlike the
    // "07:30" of the other preset. With one point that has no LID, only "Trento" remains.
    route("presetRoute:p9", PresetRoute::fields("Late", {routeToolsPoint("Trento", 46, 11)}, {.preset = true, .time = QStringLiteral("9:30")}));
    // "kind" preset with "level" sector is a sector; no kind and no level is a saved route.
    route("presetRoute:s", PresetRoute::sectorFields("Up", routeToolsPoint("A", 46, 11), routeToolsPoint("B", 46.5, 11.5), "501", {})
                               .set(QStringLiteral("kind"), QStringLiteral("preset")));
    // Written field by field rather than through PresetRoute::fields, so that the record really
    // has neither a kind nor a level and the fallback to the saved family is what gets tested.
    route("presetRoute:r", FieldChanges{{QStringLiteral("name"), toJson(QStringLiteral("bare"))},
                                        {QStringLiteral("points"), JsonText::parse(std::string_view(R"([{"lat": 46, "lon": 11, "name": "X"}])"))}});
    EXPECT_EQ(RouteTools::familyOf(stored("presetRoute:s")), RouteFamily::sector);
    EXPECT_EQ(RouteTools::familyOf(stored("presetRoute:r")), RouteFamily::saved);
    EXPECT_EQ(RouteTools::presetSubtitle(stored("presetRoute:p")), QStringLiteral("07:30 · 501 Trento → Verona"));
    EXPECT_EQ(RouteTools::presetSubtitle(stored("presetRoute:p9")), QStringLiteral("Trento"));
    // The keys are matched exactly and give the tab's position from 0 to 5. The empty text and
    // "Routes", which is the label of the saved tab but not its key, both fall back to the flights
    // tab at 0.
    for (const auto& [initial, tab] : {std::pair{"planned", 1}, {"preset", 2}, {"sectors", 3}, {"trips", 4}, {"saved", 5}, {"flights", 0},
                                       {"", 0}, {"Routes", 0}})
        EXPECT_EQ(RouteTools::initialTab(QString::fromLatin1(initial)), tab) << initial;

    // The two optionals answer different questions. The outer one is set once the coroutine has
    // finished, so the dialog has closed; the inner one is set when the user chose something
    // rather than closing the dialog.
    std::optional<std::optional<FlightLoad>> result;
    // The coroutine stops at co_await while the dialog is open, so the test goes on and plays the
    // user. It captures by reference and writes result when it resumes, so result has to outlive
    // the dialog.
    startOwned([&]() -> QCoro::Task<> { result = co_await showLoadFlightsWindow(host, *store.repo, {}, QStringLiteral("sectors")); });
    pump();
    QWidget* dialog = UiTest::shownTop(QStringLiteral("load-flights-window"));
    ASSERT_TRUE(dialog);
    // Four routes are stored, and each is counted in one tab: p and p9 here, s under sectors
    // although its kind says preset, and r under routes.
    EXPECT_EQ(UiTest::shownIn<QPushButton>(dialog, "load-tab-preset")->text(), QStringLiteral("Preset (2)"));
    EXPECT_EQ(UiTest::shownIn<QPushButton>(dialog, "load-tab-sectors")->text(), QStringLiteral("Sectors (1)"));
    EXPECT_EQ(UiTest::shownIn<QPushButton>(dialog, "load-tab-trips")->text(), QStringLiteral("Trips (0)"));
    EXPECT_EQ(UiTest::shownIn<QPushButton>(dialog, "load-tab-saved")->text(), QStringLiteral("Routes (1)"));
    EXPECT_TRUE(UiTest::shownIn<QPushButton>(dialog, "load-tab-sectors")->isChecked());
    EXPECT_TRUE(UiTest::shownIn(dialog, "load-sector-presetRoute:s"));
    // Rows are named by family, so a sector must have a load-sector- row and no load-route- row,
    // the prefix used for saved routes further down.
    EXPECT_FALSE(UiTest::shownIn(dialog, "load-route-presetRoute:s"));
    dialog->grab().toImage().save(UiTest::screenshotDir() + QStringLiteral("/load_dialog_sectors.png"));

    UiTest::clickShown(dialog, "load-tab-trips");
    // The trips tab keeps its header and its button for a new trip with zero trips stored, because
    // this user may task. An empty sectors tab, tested below, shows no header.
    EXPECT_TRUE(UiTest::shownIn(dialog, "load-new-trip"));
    EXPECT_EQ(UiTest::shownIn<QLabel>(dialog, "level-title")->text(), QStringLiteral("TRIPS"));
    UiTest::clickShown(dialog, "load-tab-saved");
    UiTest::clickShown(dialog, "load-route-presetRoute:r");
    pump();
    // Clicking the row is enough: it closes the dialog and ends the coroutine without a confirming
    // step. Both optionals are checked before the dereferences that follow.
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->route->id(), QStringLiteral("presetRoute:r"));
    EXPECT_FALSE((*result)->tasking);
}

// Tells apart two ways of leaving the dialog without picking a stored flight or route. "New route"
// returns a FlightLoad with route, entry and tasking all unset, while closing returns no
// FlightLoad at all.
TEST_F(RouteToolsTest, NewRouteCloseAndEmptyPages)
{
    signIn(true);
    std::optional<std::optional<FlightLoad>> result;
    startOwned([&]() -> QCoro::Task<> { result = co_await showLoadFlightsWindow(host, *store.repo, {}, QStringLiteral("planned")); });
    pump();
    QWidget* dialog = UiTest::shownTop(QStringLiteral("load-flights-window"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(UiTest::shownIn<QPushButton>(dialog, "load-tab-planned")->isChecked());
    EXPECT_EQ(UiTest::shownIn<QPushButton>(dialog, "load-tab-planned")->text(), QStringLiteral("Planned (0)"));
    UiTest::clickShown(dialog, "load-tab-sectors");
    // No sectors: no header, only the hint.
    EXPECT_FALSE(UiTest::shownIn(dialog, "level-title"));
    UiTest::clickShown(dialog, "load-new-route");
    ASSERT_TRUE(result && *result);
    EXPECT_FALSE((*result)->route || (*result)->entry || (*result)->tasking);

    // Cleared so that the answer of the first dialog cannot pass for the answer of the second.
    // This time no tab is asked for, and the dialog must open on flights.
    result.reset();
    startOwned([&]() -> QCoro::Task<> { result = co_await showLoadFlightsWindow(host, *store.repo); });
    pump();
    dialog = UiTest::shownTop(QStringLiteral("load-flights-window"));
    EXPECT_TRUE(UiTest::shownIn<QPushButton>(dialog, "load-tab-flights")->isChecked());
    EXPECT_TRUE(UiTest::shownIn(dialog, "flights-board"));
    UiTest::clickShown(dialog, "load-close");
    // The outer optional proves that the coroutine ended; the inner one must be empty because
    // nothing was chosen.
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
}

// Deleting a sector must warn about the trips that use it, leave those trips untouched, and
// refresh the open dialog in place.
TEST_F(RouteToolsTest, SectorDeletedFromTheDialogNamesItsTripsAndTheDialogStays)
{
    signIn(true);
    sector("presetRoute:s1", "Up", routeToolsPoint("A", 46, 11), routeToolsPoint("B", 46.5, 11.5), "501");
    sector("presetRoute:s2", "Down", routeToolsPoint("B", 46.5, 11.5), routeToolsPoint("A", 46, 11), "502");
    // Down starts exactly where Up ends, so the trip reads A → B → A, with B shown once. Half uses
    // Up alone and gives the singular "1 sector".
    route("presetRoute:t1", PresetRoute::tripFields("Round", {stored("presetRoute:s1"), stored("presetRoute:s2")}));
    route("presetRoute:t2", PresetRoute::tripFields("Half", {stored("presetRoute:s1")}));
    EXPECT_EQ(RouteTools::tripSubtitle(stored("presetRoute:t1")), QStringLiteral("2 sectors  ·  A → B → A"));
    EXPECT_EQ(RouteTools::tripSubtitle(stored("presetRoute:t2")), QStringLiteral("1 sector  ·  A → B"));
    // The trips are named in alphabetical order, Half before Round, although Round was stored
    // first. A trip is part of no other trip, so the next check expects the text about roster days
    // instead.
    EXPECT_EQ(SectorTripText::deleteMessage(SectorTripText::tripsUsing(*store.repo, stored("presetRoute:s1"))),
              QStringLiteral("It is part of: Half, Round. Those trips keep their points but lose this sector."));
    EXPECT_EQ(SectorTripText::deleteMessage(SectorTripText::tripsUsing(*store.repo, stored("presetRoute:t1"))),
              QStringLiteral("Roster days that use it lose their route."));
    EXPECT_EQ(SectorTripText::deleteTitle(stored("presetRoute:t1")), QStringLiteral("Delete the trip \"Round\"?"));

    startOwned([&]() -> QCoro::Task<> { co_await showLoadFlightsWindow(host, *store.repo, {}, QStringLiteral("sectors")); });
    pump();
    QWidget* dialog = UiTest::shownTop(QStringLiteral("load-flights-window"));
    UiTest::clickShown(dialog, "load-sector-delete-presetRoute:s1");
    // The question is a separate top-level dialog on top of the load dialog, which is why it is
    // looked up by its own name and not inside dialog.
    QWidget* ask = UiTest::shownTop(QStringLiteral("ask-dialog"));
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("dialog-title"))->text(), QStringLiteral("Delete the sector \"Up\"?"));
    UiTest::clickShown(ask, "dialog-action");
    pump(5);
    // Deletion marks the record and leaves it readable, so get still returns it here and the trips
    // can go on referring to its id.
    EXPECT_TRUE(store.repo->get("presetRoute:s1")->isDeleted());
    // Comparing the pointers shows that the same dialog is still open and was not closed and
    // reopened. Its count falls from 2 to 1 and the row of s1 goes away.
    ASSERT_EQ(UiTest::shownTop(QStringLiteral("load-flights-window")), dialog);
    EXPECT_EQ(UiTest::shownIn<QPushButton>(dialog, "load-tab-sectors")->text(), QStringLiteral("Sectors (1)"));
    EXPECT_FALSE(UiTest::shownIn(dialog, "load-sector-presetRoute:s1"));
    // The trips keep the id and their points.
    EXPECT_EQ(stored("presetRoute:t1").sectorIds().size(), 2);
}

// A user without the tasking right still sees the sector and trip rows, but none of the controls
// that delete a sector, create a trip or edit one.
TEST_F(RouteToolsTest, WithoutTheRightToTaskSectorsAndTripsAreOnlyRead)
{
    signIn(false);
    sector("presetRoute:s1", "Up", routeToolsPoint("A", 46, 11), routeToolsPoint("B", 46.5, 11.5), "501");
    route("presetRoute:t1", PresetRoute::tripFields("Round", {stored("presetRoute:s1")}));
    startOwned([&]() -> QCoro::Task<> { co_await showLoadFlightsWindow(host, *store.repo, {}, QStringLiteral("sectors")); });
    pump();
    QWidget* dialog = UiTest::shownTop(QStringLiteral("load-flights-window"));
    EXPECT_TRUE(UiTest::shownIn(dialog, "load-sector-presetRoute:s1"));
    EXPECT_FALSE(UiTest::shownIn(dialog, "load-sector-delete-presetRoute:s1"));
    UiTest::clickShown(dialog, "load-tab-trips");
    EXPECT_TRUE(UiTest::shownIn(dialog, "load-trip-presetRoute:t1"));
    EXPECT_FALSE(UiTest::shownIn(dialog, "load-new-trip"));
    EXPECT_FALSE(UiTest::shownIn(dialog, "load-trip-edit-presetRoute:t1"));
}

// Builds a trip from two sectors in the wrong order, swaps them, saves, and checks the joined
// points. It then deletes one sector and edits the same trip again.
TEST_F(RouteToolsTest, TripBuilderAddsReordersAndSavesJoinedPoints)
{
    signIn(true);
    sector("presetRoute:s1", "Up", routeToolsPoint("A", 46, 11), routeToolsPoint("B", 46.5, 11.5), "501");
    // The departure is 0.0002° away from the arrival of Up in both directions, so it is not equal
    // but falls within the 0.0005° tolerance for joining. The two sectors have four points in
    // total, and the saved trip must have three.
    sector("presetRoute:s2", "Down", routeToolsPoint("B", 46.5002, 11.5002), routeToolsPoint("A", 46, 11), "502");
    std::optional<std::optional<QString>> saved;
    startOwned([&]() -> QCoro::Task<> { saved = co_await showTripBuilder(host, *store.repo); });
    pump();
    QWidget* dialog = UiTest::shownTop(QStringLiteral("trip-builder"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(UiTest::shownIn(dialog, "trip-no-sectors"));
    EXPECT_FALSE(UiTest::shownIn<QPushButton>(dialog, "trip-save")->isEnabled());
    // Plays the user picking a sector. The number at the end of the combo's name grows with the
    // sectors already added, so the combo is found by its prefix and by being visible.
    const auto add = [&](const QString& id) {
        for (QComboBox* c : dialog->findChildren<QComboBox*>())
            if (c->isVisibleTo(dialog) && c->objectName().startsWith(QStringLiteral("trip-add-sector-"))) {
                // setCurrentIndex does not emit activated, which Qt keeps for choices made by the
                // user, so the signal is emitted by hand. The sector id is the item's data, hence
                // findData.
                const int i = c->findData(id);
                c->setCurrentIndex(i);
                Q_EMIT c->activated(i);
            }
        pump();
    };
    add("presetRoute:s2");
    add("presetRoute:s1");
    // The name starts at trip-add-sector-0 for an empty trip, so after two additions the visible
    // combo must end in 2.
    EXPECT_TRUE(UiTest::shownIn(dialog, "trip-add-sector-2"));
    // Without this move the trip would run s2 then s1, so its middle point would be A and both the
    // id order and the LID check below would fail.
    UiTest::clickShown(dialog, "trip-later-0"); // s1 first now
    // The spaces around the name are typed on purpose: the stored name must come back trimmed as
    // "Round".
    QTest::keyClicks(UiTest::shownIn<QLineEdit>(dialog, "trip-name"), QStringLiteral("  Round  "));
    EXPECT_TRUE(UiTest::shownIn<QPushButton>(dialog, "trip-save")->isEnabled());
    UiTest::clickShown(dialog, "trip-save");
    // The builder returns the id of the record it wrote, and the trip is then read back from the
    // store, so the checks are on what was saved and not on what the dialog showed.
    ASSERT_TRUE(saved && *saved);
    const PresetRoute trip = stored(**saved);
    EXPECT_TRUE((*saved)->startsWith(QStringLiteral("presetRoute:")));
    EXPECT_EQ(trip.name(), QStringLiteral("Round"));
    EXPECT_TRUE(trip.isTrip());
    EXPECT_EQ(trip.sectorIds(), (QStringList{QStringLiteral("presetRoute:s1"), QStringLiteral("presetRoute:s2")}));
    // B and B' lie within 0.0005°: one point, carrying the arrival's LID.
    ASSERT_EQ(trip.points().size(), 3);
    EXPECT_EQ(trip.points()[1].lid, QStringLiteral("501"));

    // Editing after a sector was deleted: opens without it, and saving drops its id.
    store.repo->remove(PresetRoute::recordType, QStringLiteral("presetRoute:s2"));
    saved.reset();
    // Passing a stored trip opens the builder for editing. The name comes from the trip, so save
    // can be clicked without typing anything.
    startOwned([&]() -> QCoro::Task<> { saved = co_await showTripBuilder(host, *store.repo, stored(trip.id())); });
    pump();
    dialog = UiTest::shownTop(QStringLiteral("trip-builder"));
    EXPECT_TRUE(UiTest::shownIn(dialog, "trip-sector-0"));
    EXPECT_FALSE(UiTest::shownIn(dialog, "trip-sector-1"));
    UiTest::clickShown(dialog, "trip-save");
    // Read under the old id, which shows that saving changed the existing trip instead of creating
    // another one.
    EXPECT_EQ(stored(trip.id()).sectorIds(), QStringList{QStringLiteral("presetRoute:s1")});
}

// With no sector stored there is nothing to add: the combo is disabled and explains why in its
// placeholder. A name alone must not enable saving, since a trip also needs a sector.
TEST_F(RouteToolsTest, TripBuilderWithoutSectors)
{
    signIn(true);
    startOwned([&]() -> QCoro::Task<> { co_await showTripBuilder(host, *store.repo); });
    pump();
    QWidget* dialog = UiTest::shownTop(QStringLiteral("trip-builder"));
    auto* combo = UiTest::shownIn<QComboBox>(dialog, "trip-add-sector-0");
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(combo->placeholderText(), QStringLiteral("No sectors saved yet"));
    QTest::keyClicks(UiTest::shownIn<QLineEdit>(dialog, "trip-name"), QStringLiteral("Round"));
    EXPECT_FALSE(UiTest::shownIn<QPushButton>(dialog, "trip-save")->isEnabled());
}

// Builds the page three times: with no routes, with routes for a user who may not task, and with
// routes after that user was given the right.
TEST_F(RouteToolsTest, SavedRoutesPageEditAndDeleteOnlyForThoseWhoMayTask)
{
    signIn(false);
    // host owns the page, so a page is deleted explicitly before the next one is added. That keeps
    // one page in the layout and makes object names unambiguous.
    auto* page = new PresetRoutesScreen(*store.repo, {}, {}, host);
    host->setLayout(new QVBoxLayout);
    host->layout()->addWidget(page);
    pump();
    EXPECT_EQ(page->findChild<EmptyHint*>()->text(),
              QStringLiteral("No saved routes yet. On the Map, draw a Fly to and choose \"Save as route\"."));
    delete page;

    route("presetRoute:b", PresetRoute::fields("beta", {routeToolsPoint("B", 46, 11)}));
    route("presetRoute:a", PresetRoute::fields("Alpha", {routeToolsPoint("A", 46, 11)}));
    QStringList shown, edited;
    page = new PresetRoutesScreen(*store.repo, [&](const PresetRoute& r) { shown << r.id(); }, [&](const PresetRoute& r) { edited << r.id(); }, host);
    host->layout()->addWidget(page);
    pump();
    // Without the right the edit button is missing, yet clicking the row still reports the route
    // through the first callback.
    EXPECT_FALSE(UiTest::shownIn(page, "saved-route-edit-presetRoute:a"));
    UiTest::clickShown(page, "saved-route-presetRoute:a");
    EXPECT_EQ(shown, QStringList{QStringLiteral("presetRoute:a")});
    delete page;

    // The right is added to the signed-in person's record without signing in again. The page is
    // then built anew, so its buttons reflect the new right.
    store.repo->patch(QStringLiteral("user"), QStringLiteral("u-pia"), {{QStringLiteral("accessAdd"), Json(JsonArray{"fn.managePeople"})}});
    page = new PresetRoutesScreen(*store.repo, [&](const PresetRoute& r) { shown << r.id(); }, [&](const PresetRoute& r) { edited << r.id(); }, host);
    host->layout()->addWidget(page);
    pump();
    QStringList titles;
    // The labels of the title bar have no name to look up here, so all their texts are collected
    // and the expected title only has to be among them.
    for (QLabel* l : page->scaffold()->titleBar()->findChildren<QLabel*>()) titles << l->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("Saved routes (2)")));
    UiTest::clickShown(page, "saved-route-edit-presetRoute:b");
    EXPECT_EQ(edited, QStringList{QStringLiteral("presetRoute:b")});
    UiTest::clickShown(page, "saved-route-delete-presetRoute:b");
    QWidget* ask = UiTest::shownTop(QStringLiteral("ask-dialog"));
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("dialog-title"))->text(), QStringLiteral("Delete \"beta\"?"));
    UiTest::clickShown(ask, "dialog-action");
    pump(5);
    EXPECT_TRUE(store.repo->get("presetRoute:b")->isDeleted());
    // The row must vanish from the page already on show, with no rebuild by the test, once the
    // deletion is confirmed.
    EXPECT_FALSE(UiTest::shownIn(page, "saved-route-presetRoute:b"));
}

// Tests the state behind the save dialog without widgets: which kind it opens with, which kinds
// are offered, and when each kind has enough to be saved.
TEST(SaveFlightState, OpeningKindsAndReadiness)
{
    MemoryLookup lookup;
    const QList<TaskPoint> two{routeToolsPoint("A", 46, 11), routeToolsPoint("B", 46.5, 11.5, "777")};
    lookup.patch(PresetRoute::recordType, "presetRoute:s",
                 PresetRoute::sectorFields("Up", two[0], two[1], "777", {}));
    lookup.patch(PresetRoute::recordType, "presetRoute:p", PresetRoute::fields("P", two, {.preset = true, .time = QStringLiteral("07:05")}));
    const PresetRoute sector(*lookup.get("presetRoute:s"));

    // Nothing is being edited, so the state opens as planned. A sector needs a departure and an
    // arrival, so with one point that kind is disabled.
    FlightSaveState fresh = FlightSaveState::opening(std::nullopt, std::nullopt, {two[0]}, std::nullopt);
    EXPECT_EQ(fresh.kind, FlightSaveKind::planned);
    EXPECT_FALSE(fresh.enabled(FlightSaveKind::sector));
    EXPECT_TRUE(fresh.lid.isEmpty());
    EXPECT_EQ(SaveFlightText::summary({two[0]}), QStringLiteral("1 point: A"));
    EXPECT_EQ(SaveFlightText::summary(two), QStringLiteral("2 points: A → B"));

    // Planned needs helicopter, day and time whatever the name says.
    fresh.name = QStringLiteral("Named");
    // Name, helicopter, day and time are filled in one after another, and the state must become
    // ready only at the time, the last one missing.
    EXPECT_FALSE(fresh.ready());
    fresh.heli = QStringLiteral("h-1");
    fresh.day = QDate(2026, 3, 5);
    EXPECT_FALSE(fresh.ready());
    fresh.time = QTime(9, 30);
    EXPECT_TRUE(fresh.ready());
    // Day and time are joined in the local zone, so 09:30 means 09:30 on the user's clock and not
    // UTC.
    EXPECT_EQ(fresh.result().when, QDateTime(QDate(2026, 3, 5), QTime(9, 30), localZone()));

    // Editing a stored sector keeps its kind, LID and name, and the planned kind is no longer
    // offered.
    FlightSaveState editing = FlightSaveState::opening(sector, std::nullopt, two, std::nullopt);
    EXPECT_EQ(editing.kind, FlightSaveKind::sector);
    EXPECT_FALSE(editing.enabled(FlightSaveKind::planned));
    EXPECT_EQ(editing.lid, QStringLiteral("777"));
    EXPECT_EQ(editing.name, QStringLiteral("Up"));
    // A name of spaces counts as empty, and that blocks each of the three kinds in the loop, which
    // depend on the name.
    editing.name = QStringLiteral("   ");
    for (const FlightSaveKind k : {FlightSaveKind::preset, FlightSaveKind::saved, FlightSaveKind::sector}) {
        editing.kind = k;
        EXPECT_FALSE(editing.ready());
    }

    FlightSaveState preset = FlightSaveState::opening(PresetRoute(*lookup.get("presetRoute:p")), std::nullopt, two, std::nullopt);
    EXPECT_EQ(preset.kind, FlightSaveKind::preset);
    EXPECT_EQ(preset.result().presetTime.value_or(QString()), QStringLiteral("07:05"));
    // The time of a preset is optional: clearing it must give a result without a time, not one
    // that falls back to the stored 07:05.
    preset.presetTime.reset();
    EXPECT_FALSE(preset.result().presetTime);

    // A LID no preset lists is still offered, last.
    const auto choices = SaveFlightText::lidChoices(lookup, QStringLiteral("777"));
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices[0].text, QStringLiteral("Next number of the base"));
    EXPECT_EQ(choices[1].text, QStringLiteral("LID 777"));
}

// One dialog is taken through three kinds. It opens as planned with a helicopter but no complete
// day and time, so saving is disabled; as a preset it needs just the name, and that name must
// survive the change to saved.
TEST_F(RouteToolsTest, SaveFlightDialogKeepsValuesAcrossKinds)
{
    signIn(true);
    std::optional<std::optional<FlightSave>> result;
    const QList<TaskPoint> two{routeToolsPoint("A", 46, 11), routeToolsPoint("B", 46.5, 11.5)};
    startOwned([&]() -> QCoro::Task<> {
        result = co_await showSaveFlightWindow(host, *store.repo, std::nullopt, QStringLiteral("h-1"), two, std::nullopt);
    });
    pump();
    QWidget* dialog = UiTest::shownTop(QStringLiteral("save-flight-window"));
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(UiTest::shownIn<QPushButton>(dialog, "route-save")->isEnabled());
    UiTest::clickShown(dialog, "save-kind-preset");
    QTest::keyClicks(UiTest::shownIn<QLineEdit>(dialog, "route-name"), QStringLiteral("Morning"));
    EXPECT_TRUE(UiTest::shownIn<QPushButton>(dialog, "route-save")->isEnabled());
    UiTest::clickShown(dialog, "save-kind-saved");
    EXPECT_EQ(UiTest::shownIn<QLineEdit>(dialog, "route-name")->text(), QStringLiteral("Morning"));
    dialog->grab().toImage().save(UiTest::screenshotDir() + QStringLiteral("/save_flight.png"));
    UiTest::clickShown(dialog, "route-save");
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->kind, FlightSaveKind::saved);
    EXPECT_EQ((*result)->name, QStringLiteral("Morning"));
    // The helicopter given at opening is still in the result, although the saved kind does not
    // depend on it.
    EXPECT_EQ((*result)->heliId.value_or(QString()), QStringLiteral("h-1"));
}

// LID presets come from the general settings and from activities. The picker merges them, marks
// those that match the current LID, and also lets the user type one.
TEST_F(RouteToolsTest, LidPickerRowsAndChoices)
{
    store.repo->patch(QStringLiteral("settings"), Ids::settings,
                      {{QStringLiteral("lidPresets"),
                        JsonText::parse(std::string_view(R"([{"lid": "501", "from": "Trento", "to": "Verona"}, {"lid": "600"}])"))}});
    store.repo->patch(QStringLiteral("activity"), QStringLiteral("a-1"),
                      {{QStringLiteral("name"), toJson(QStringLiteral("Line"))},
                       {QStringLiteral("lidPresets"),
                        JsonText::parse(std::string_view(R"([{"lid": "501", "from": "Trento", "to": "Verona"}, {"lid": "501", "from": "Verona", "to": "Roma", "note": "summer"}])"))}});
    const auto rows = PickLidText::presetRows(*store.repo);
    // Two settings presets and two activity presets make three rows: the activity's 501 Trento -
    // Verona repeats the first one and is dropped. Its 501 Verona - Roma stays, since the same LID
    // on another leg is a different preset.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].title, QStringLiteral("LID 501  ·  Trento - Verona"));
    EXPECT_EQ(rows[0].subtitle, QStringLiteral("Global"));
    EXPECT_EQ(rows[1].title, QStringLiteral("LID 600"));
    EXPECT_TRUE(rows[2].subtitle.endsWith(QStringLiteral(" · summer")));

    std::optional<std::optional<QString>> picked;
    startOwned([&]() -> QCoro::Task<> { picked = co_await pickLid(host, *store.repo, QStringLiteral("501"), QStringLiteral("Verona")); });
    pump();
    BottomSheet* sheet = window->findChild<BottomSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(UiTest::shownIn(sheet, "lid-none")->property("selected").toBool());
    // Rows are marked by LID alone, so both rows with 501 are selected although their legs differ,
    // and the row with 600 is not.
    EXPECT_TRUE(UiTest::shownIn(sheet, "lid-preset-0")->property("selected").toBool());
    EXPECT_TRUE(UiTest::shownIn(sheet, "lid-preset-2")->property("selected").toBool());
    EXPECT_FALSE(UiTest::shownIn(sheet, "lid-preset-1")->property("selected").toBool());
    UiTest::clickShown(sheet, "lid-type");
    QWidget* ask = UiTest::shownTop(QStringLiteral("ask-dialog"));
    ASSERT_TRUE(ask);
    auto* field = ask->findChild<QLineEdit*>(QStringLiteral("ask-text-field"));
    EXPECT_EQ(field->text(), QStringLiteral("501"));
    // Confirming a blank text means "no LID". The pick therefore returns an empty string, which is
    // different from the unset inner optional of a sheet that was dismissed.
    field->setText(QStringLiteral("   "));
    UiTest::clickShown(ask, "dialog-action");
    pump(5);
    ASSERT_TRUE(picked && *picked);
    EXPECT_EQ(**picked, QString());
}

// The picker puts sectors, trips and plain routes in one list, and its rows share the prefix
// route- whatever the family, unlike the load dialog.
TEST_F(RouteToolsTest, RoutePickerListsEveryFamily)
{
    sector("presetRoute:s1", "Up", routeToolsPoint("A", 46, 11), routeToolsPoint("B", 46.5, 11.5), "501");
    route("presetRoute:t1", PresetRoute::tripFields("Round", {stored("presetRoute:s1")}));
    route("presetRoute:r", PresetRoute::fields("plain", {routeToolsPoint("X", 46, 11)}));
    std::optional<std::optional<PresetRoute>> picked;
    startOwned([&]() -> QCoro::Task<> { picked = co_await pickPresetRoute(host, *store.repo); });
    pump();
    BottomSheet* sheet = window->findChild<BottomSheet*>();
    ASSERT_TRUE(sheet);
    for (const char* id : {"route-presetRoute:s1", "route-presetRoute:t1", "route-presetRoute:r"}) EXPECT_TRUE(UiTest::shownIn(sheet, id)) << id;
    UiTest::clickShown(sheet, "route-presetRoute:t1");
    pump(5);
    ASSERT_TRUE(picked && *picked);
    EXPECT_EQ((*picked)->id(), QStringLiteral("presetRoute:t1"));
}

// Follows the procedure helicopter from the list of types, through the automatic choice by duty,
// to the tile, its sheet and the stored setting.
TEST_F(RouteToolsTest, ProcedureHelicopterTypes)
{
    // Types are grouped by trimmed, upper-case model, so " ec135 " and "EC135" are one type with
    // two registrations. h-3 has no registration and h-4 no model, and neither adds a type, which
    // leaves one.
    for (const auto& [id, reg, model] : {std::tuple{"h-1", "I-AAAA", " ec135 "}, {"h-2", "I-BBBB", "EC135"}, {"h-3", "", "AW169"}, {"h-4", "I-DDDD", ""}})
        store.repo->patch(QStringLiteral("helicopter"), QString::fromLatin1(id),
                          {{QStringLiteral("registration"), toJson(QString::fromLatin1(reg))},
                           {QStringLiteral("model"), toJson(QString::fromLatin1(model))},
                           {QStringLiteral("active"), Json(true)}});
    const auto types = ProcedureHelicopter::types(*store.repo);
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types[0].key, QStringLiteral("EC135"));
    EXPECT_EQ(types[0].registrations, (QStringList{QStringLiteral("I-AAAA"), QStringLiteral("I-BBBB")}));

    // Automatic without a duty, and with a duty on a helicopter without a model.
    ProcedureHelicopter::choose(*store.repo, std::nullopt);
    EXPECT_FALSE(ProcedureHelicopter::effective(*store.repo, std::nullopt));
    store.repo->patch(QStringLiteral("duty"), QStringLiteral("d-1"), {{QStringLiteral("helicopterId"), toJson(QStringLiteral("h-4"))}});
    const Duty onH4(*store.repo->get("d-1"));
    EXPECT_FALSE(ProcedureHelicopter::effective(*store.repo, onH4));
    // The same duty now points to h-1, and the automatic choice gives the normalised EC135, not
    // the text " ec135 " stored for that helicopter.
    store.repo->patch(QStringLiteral("duty"), QStringLiteral("d-1"), {{QStringLiteral("helicopterId"), toJson(QStringLiteral("h-1"))}});
    EXPECT_EQ(ProcedureHelicopter::effective(*store.repo, Duty(*store.repo->get("d-1"))).value_or(QString()), QStringLiteral("EC135"));

    std::optional<Duty> duty;
    int changed = 0;
    // The tile asks for the duty through a callback and reports a new choice through another. duty
    // stays empty here, so automatic has no helicopter to go by.
    auto* tile = new ProcedureHelicopterTile(*store.repo, [&] { return duty; }, [&] { ++changed; }, host);
    host->setLayout(new QVBoxLayout);
    host->layout()->addWidget(tile);
    pump();
    EXPECT_EQ(UiTest::shownIn<QLabel>(tile, "procedure-heli-subtitle")->text(), QStringLiteral("No duty: no procedures"));
    EXPECT_TRUE(UiTest::shownIn(tile, "procedure-heli-auto-mark"));
    UiTest::clickShown(tile, "map-procedure-helicopter");
    BottomSheet* sheet = window->findChild<BottomSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(UiTest::shownIn<ListEntry>(sheet, "procedure-heli-auto")->subtitleLabel()->text(),
              QStringLiteral("The type of the helicopter of your duty (none now)"));
    EXPECT_TRUE(UiTest::shownIn(sheet, "procedure-heli-EC135"));
    UiTest::clickShown(sheet, "procedure-heli-all");
    pump(5);
    EXPECT_EQ(changed, 1);
    // "All helicopters" is stored as "*", which keeps it apart from automatic, where the key is
    // absent altogether.
    EXPECT_EQ(store.repo->metaText(ProcedureHelicopter::metaKey).value_or(QString()), QStringLiteral("*"));
    EXPECT_EQ(UiTest::shownIn<QLabel>(tile, "procedure-heli-subtitle")->text(), QStringLiteral("All helicopters"));
    EXPECT_FALSE(UiTest::shownIn(tile, "procedure-heli-auto-mark"));

    // A stored helicopter id comes back as its type; automatic removes the key.
    store.repo->setMeta(ProcedureHelicopter::metaKey, QStringLiteral("h-2"));
    // setMeta writes the store behind the back of the current choice, so load has to run
    // afterwards to read the key and turn h-2 into its type.
    ProcedureHelicopter::load(*store.repo);
    EXPECT_EQ(ProcedureHelicopter::of(*store.repo).chosen().value_or(QString()), QStringLiteral("EC135"));
    ProcedureHelicopter::choose(*store.repo, std::nullopt);
    EXPECT_FALSE(store.repo->metaText(ProcedureHelicopter::metaKey));
}
