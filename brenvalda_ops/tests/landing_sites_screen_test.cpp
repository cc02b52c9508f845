// The landing sites screen, editor and sheet as the office and the crews use them: finding
// sites by name, code and notes, kind filters and their counts, overlaps, the adding flow from
// the GPS, typed or picked coordinates, the self-saving editor and its first write, the map's
// camera, the read-only sheet, and a screenshot of each look.
#include "flight_recorder_support.h"
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/gear/gear_item_page.h"
#include "ui/landing_sites/landing_site_sheet.h"
#include "ui/landing_sites/landing_sites_screen.h"
#include "ui/widgets/map_view.h"
#include "ui/shared/map/place_search.h"
#include "ui/shell/nav_table.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Drives the landing sites screen, its editor and its sheet with clicks and keys, and checks both
// what the widgets show and what reaches the store. The fixture joins seeded data with a window
// harness: site() writes records, show() puts the screen on the harness's stack, and has(),
// rows(), empty() and type() look only in the page on top of that stack, so a test checks the
// depth or pops the editor before it reads the list. has(), rows() and sheet() pump events first,
// because widgets follow a store change only then; empty() reads what is there.
struct SitesFixture : TodayFixture, UiTest::ScreenHarness {
    LandingSitesScreen* screen = nullptr;
    FlightTest::FakeSensors sensors;

    // The fields in more join the four basic ones in a single patch, so the screen never sees the
    // site without them.
    void site(const QString& id, const QString& name, const char* kind, double lat, double lon, FieldChanges more = {})
    {
        FieldChanges c{{"name", toJson(name)}, {"kind", Json(kind)}, {"lat", lat}, {"lon", lon}};
        for (const auto& [k, v] : more) c.set(k, v);
        repo.patch("landingSite", id, c);
    }
    // The screen gets the address of the fixture's sensors, so a test can change their answers
    // after the screen is up. Calling this again makes a new screen, and the pointer then names
    // the newest.
    void show() { screen = ScreenHarness::show(new LandingSitesScreen(repo, {.sensors = &sensors}), 1000, 800); }
    bool has(const QString& name)
    {
        UiTest::pump();
        auto* w = stack->top()->findChild<QWidget*>(name);
        // isHidden() tells whether the widget itself was hidden, so one inside a hidden parent
        // still counts as present; isVisible() would say no there.
        return w && !w->isHidden();
    }
    void search(const QString& text)
    {
        auto* field = find<QLineEdit>("sites-search");
        // Selecting and deleting the old text comes first because typing adds to it, and because
        // an empty search text sends no keys at all: search("") clears the field through this
        // Backspace alone.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        UiTest::pump();
    }
    QStringList rows()
    {
        UiTest::pump();
        QStringList ids;
        // Row ids come from the object names, in the order of the widget tree:
        // "landing-site-s-alpha" loses its first 13 characters and gives "s-alpha". The editor's
        // page shares the prefix and is left out by name.
        for (QWidget* w : stack->top()->findChildren<QWidget*>())
            if (w->objectName().startsWith("landing-site-") && w->objectName() != "landing-site-editor") ids.append(w->objectName().mid(13));
        return ids;
    }
    QString chip(const QString& key) { return find<QPushButton>("sites-filter-" + key)->text(); }
    QString empty()
    {
        // A missing label and a label without text both give an empty string.
        auto* l = stack->top()->findChild<QLabel*>("sites-empty");
        return l ? l->text() : QString();
    }
    void type(const QString& prefix, const QString& text)
    {
        AutoField* field = nullptr;
        UiTest::pump();
        // Fields are matched by prefix because some names end in the present value: "site-lat-"
        // finds the empty field as well as "site-lat-46.123457". If several match, the last one is
        // used.
        for (AutoField* f : stack->top()->findChildren<AutoField*>())
            if (f->objectName().startsWith(prefix)) field = f;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(field, nullptr) << prefix.toStdString();
        QWidget* editor = field->editor();
        editor->setFocus();
        // Single-line and multi-line editors share no selectAll(), so each is cast. With
        // everything selected, Backspace empties the field, and an empty text then leaves it
        // empty, which is how a test clears a stored value.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->selectAll();
        else if (auto* multi = qobject_cast<QPlainTextEdit*>(editor)) multi->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
        // The value is saved by commit() here, without moving the focus away.
        field->commit();
        UiTest::pump();
    }
    BottomSheet* sheet()
    {
        UiTest::pump();
        // A sheet need not be part of the page on top, so the whole application is searched. Only
        // a visible one counts, which lets closeSheets() dismiss sheets until this finds none.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* s = qobject_cast<BottomSheet*>(w); s && s->isVisible()) return s;
        return nullptr;
    }
    QString sheetText(const QString& name)
    {
        // No sheet, no label and an empty label all give "". A check for "" therefore says
        // something only next to one that proves the sheet is open, such as its name.
        BottomSheet* s = sheet();
        auto* l = s ? s->findChild<QLabel*>(name) : nullptr;
        return l ? l->text() : QString();
    }
    void closeSheets()
    {
        while (BottomSheet* s = sheet()) s->dismiss();
        UiTest::pump();
    }
    const SyncRecord* onlyNewSite()
    {
        // Sites made by the editor have ids starting with "landingSite:", while those the tests
        // write start with "s-", so only the former are counted. More than one means that a later
        // field made a second record instead of changing the first.
        const SyncRecord* found = nullptr;
        int count = 0;
        for (const SyncRecord* r : repo.ofType("landingSite"))
            if (r->id.startsWith("landingSite:")) found = r, ++count;
        EXPECT_LE(count, 1);
        return found;
    }
};

} // namespace

TEST(LandingSitesScreenTest, SitesAreFoundByNameCodeAndNotesAndFilteredByKind)
{
    SitesFixture f;
    f.signIn("u-olga");
    f.show();
    EXPECT_EQ(f.empty(), "No landing sites yet.");
    EXPECT_EQ(f.chip("all"), "All (0)");
    // Each kind keeps its chip at zero, so the row of chips does not depend on the sites there
    // are.
    for (const char* k : {"base", "airport", "hospital", "helipad", "confined", "field", "other"})
        EXPECT_TRUE(f.chip(QString::fromLatin1(k)).endsWith(" (0)")) << k;

    // "pad" stands in a different field of each of the first three: the name of North Pad, the
    // code PAD1 of Alpha, the notes of Beta. Gamma has it nowhere. The expected order is by name,
    // not by the order of writing.
    f.site("s-north", "North Pad", "helipad", 46.5, 11.25);
    f.site("s-alpha", "Alpha", "hospital", 45.0, 9.0, {{"code", "PAD1"}});
    f.site("s-beta", "Beta", "field", 44.0, 10.0, {{"notes", "The pad lies behind the barn"}});
    f.site("s-gamma", "Gamma", "airport", 43.0, 12.0);
    // Without latitude and longitude this one is neither listed nor counted: two helipads are
    // stored, but the chip says 1.
    f.repo.patch("landingSite", "s-nowhere", {{"name", "Pad without position"}, {"kind", "helipad"}});
    UiTest::pump();
    EXPECT_EQ(f.rows(), QStringList({"s-alpha", "s-beta", "s-gamma", "s-north"}));
    EXPECT_EQ(f.chip("all"), "All (4)");
    EXPECT_EQ(f.chip("helipad"), "Helipad (1)");

    f.search("PAD");
    EXPECT_EQ(f.rows(), QStringList({"s-alpha", "s-beta", "s-north"}));
    EXPECT_EQ(f.chip("all"), "All (4)") << "the counts ignore the search";
    // Chip and search apply together: of the three sites matching "PAD" only Alpha is a hospital.
    f.click(f.find("sites-filter-hospital"));
    EXPECT_EQ(f.rows(), QStringList({"s-alpha"}));
    EXPECT_TRUE(f.find<QPushButton>("sites-filter-hospital")->isChecked());
    f.click(f.find("sites-filter-hospital"));
    EXPECT_TRUE(f.find<QPushButton>("sites-filter-hospital")->isChecked()) << "choosing the chosen chip keeps it";
    f.search("zzz");
    // This text differs from the one for a store without sites, so the user can tell a narrow
    // search from an empty list.
    EXPECT_EQ(f.empty(), "No landing site matches.");
    f.click(f.find("sites-filter-all"));
    f.search("");
    EXPECT_EQ(f.rows().size(), 4);
}

TEST(LandingSitesScreenTest, RowsTellKindPositionElevationBaseAndOverlaps)
{
    SitesFixture f;
    f.signIn("u-olga");
    // 300 m apart with 250 m each: they overlap; the third lies 600 m from the first.
    f.site("s-a", "Pad A", "helipad", 46.0, 11.0, {{"elevationFt", 1200}, {"baseId", "b-1"}, {"code", "PADA"}});
    // A shift in latitude alone makes the distance easy to set: 300 / 111195 is about 0.0027
    // degrees. Two circles of 250 m meet below 500 m, so A and B overlap at 300 m, while C is 600
    // m from A and 900 m from B.
    f.site("s-b", "Pad B", "helipad", 46.0 + 300.0 / 111195.0, 11.0);
    f.site("s-c", "Pad C", "helipad", 46.0 - 600.0 / 111195.0, 11.0);
    f.show();
    auto* line = f.find<QWidget>("landing-site-s-a")->findChild<QLabel*>("site-row-line");
    ASSERT_NE(line, nullptr);
    // The base is shown by its name, though the record holds only the id "b-1".
    EXPECT_EQ(line->text(), QString::fromUtf8("Helipad  ·  46.0000N 11.0000E  ·  1200 ft  ·  North"));
    EXPECT_EQ(f.find<QWidget>("landing-site-s-a")->findChild<QLabel*>("site-row-name")->text(), "Pad A (PADA)");
    auto* overlap = f.find<QLabel>("site-overlap-s-a");
    ASSERT_NE(overlap, nullptr);
    EXPECT_EQ(overlap->toolTip(), "Overlaps with Pad B: the Flight tab asks which one it was.");
    EXPECT_TRUE(f.has("site-overlap-s-b"));
    EXPECT_FALSE(f.has("site-overlap-s-c"));
    // Someone who manages sites gets the add-procedure button even without procedures.
    EXPECT_TRUE(f.has("site-add-procedure-s-c"));
}

TEST(LandingSitesScreenTest, TheEditorsFirstWriteMakesTheSiteAndEveryFieldSavesItself)
{
    SitesFixture f;
    f.signIn("u-olga");
    f.show();

    // Opened at a map point; leaving it untouched, or typing only blanks, makes nothing.
    editLandingSite(f.screen, f.repo, std::nullopt, GeoPoint{46.1234567, 11.7654321});
    UiTest::pump();
    ASSERT_EQ(f.stack->depth(), 2);
    // The starting point is rounded to six decimals, 46.1234567 to 46.123457, and the first write
    // below stores that rounded number.
    EXPECT_TRUE(f.has("site-lat-46.123457"));
    EXPECT_TRUE(f.has("site-kind-helipad"));
    // There is no record yet, so there is nothing to delete; the button comes with the first
    // write.
    EXPECT_FALSE(f.has("site-delete"));
    f.type("site-name", "   ");
    EXPECT_EQ(f.onlyNewSite(), nullptr);
    f.type("site-name", "Pad A");
    const SyncRecord* made = f.onlyNewSite();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ((*made)["name"], Json("Pad A"));
    // The first write carries the kind and the position along with the name, though only the name
    // was typed. Without them the new site would lack its place on the map.
    EXPECT_EQ((*made)["kind"], Json("helipad"));
    EXPECT_EQ((*made)["lat"], Json(46.123457));
    EXPECT_EQ((*made)["lon"], Json(11.765432));
    // The id is copied because the checks below fetch the record anew after each write instead of
    // reading through this pointer.
    const QString id = made->id;
    EXPECT_TRUE(f.has("site-delete"));

    f.type("site-code", "abcd ");
    // Codes are trimmed and put in capitals when saved.
    EXPECT_EQ((*f.repo.get(id))["code"], Json("ABCD"));
    f.type("site-lat-", "41,5");
    EXPECT_EQ((*f.repo.get(id))["lat"], Json(41.5));
    EXPECT_FALSE(f.has("site-warn-position"));
    // Typed coordinates go into the search history.
    const QList<SearchEntry> history = SearchHistory::load(f.repo, f.repo.wallMillis());
    ASSERT_FALSE(history.isEmpty());
    EXPECT_DOUBLE_EQ(history.first().point.lat, 41.5);
    // Text that is no number clears the latitude instead of keeping 41.5, and a site with half a
    // position gets the warning.
    f.type("site-lat-", "abc");
    EXPECT_TRUE((*f.repo.get(id))["lat"].is_null());
    EXPECT_TRUE(f.has("site-warn-position"));
    EXPECT_EQ(f.find<QLabel>("site-warn-position")->text(), "Without latitude and longitude the Flight tab cannot match this site.");
    f.type("site-lat-", "46.1");
    f.type("site-radius", "312.6");
    // The radius keeps its decimals in the store; rounding is left to the places that show it.
    EXPECT_EQ((*f.repo.get(id))["radius"], Json(312.6));
    f.type("site-elev", "1500");
    EXPECT_EQ((*f.repo.get(id))["elevationFt"], Json(1500));
    f.type("site-radius", "");
    EXPECT_TRUE((*f.repo.get(id))["radius"].is_null());
    f.type("site-notes", "  wires to the north  ");
    EXPECT_EQ((*f.repo.get(id))["notes"], Json("wires to the north"));
    f.type("site-notes", "   ");
    EXPECT_TRUE((*f.repo.get(id))["notes"].is_null());

    auto* kind = f.find<QComboBox>("site-kind-helipad");
    kind->setCurrentIndex(kind->findText("Hospital"));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
    // test emits it to make the field save.
    Q_EMIT kind->activated(kind->currentIndex());
    EXPECT_EQ((*f.repo.get(id))["kind"], Json("hospital"));
    auto* base = f.find<QComboBox>("site-base-");
    base->setCurrentIndex(base->findText("North"));
    Q_EMIT base->activated(base->currentIndex());
    EXPECT_EQ((*f.repo.get(id))["baseId"], Json("b-1"));
    // The field's name follows the stored value, from "site-base-" to "site-base-b-1".
    EXPECT_TRUE(f.has("site-base-b-1"));
    f.click(f.find("site-hospital"));
    EXPECT_EQ((*f.repo.get(id))["hospital"], Json(true));
    f.click(f.find("site-hospital"));
    // Switching off writes null, not false.
    EXPECT_TRUE((*f.repo.get(id))["hospital"].is_null());

    // A point picked on the map is written as it comes.
    GearMapPick::setPicker(f.repo, [](QWidget*, const QString& title, std::optional<GeoPoint> start, auto done) {
        EXPECT_EQ(title, "Where is the landing site?");
        ASSERT_TRUE(start);
        // The map starts at the site's present latitude, the 46.1 typed last.
        EXPECT_DOUBLE_EQ(start->lat, 46.1);
        done(GeoPoint{45.12345678, 9.87654321});
    });
    f.click(f.find("site-pick"));
    // The picker belongs to the repo, so it is taken out again once the click has used it.
    GearMapPick::setPicker(f.repo, {});
    EXPECT_EQ((*f.repo.get(id))["lat"], Json(45.12345678));
    // The store holds all eight decimals, while the field shows six.
    EXPECT_TRUE(f.has("site-lat-45.123457"));

    // Deleting asks first.
    f.click(f.find("site-delete"));
    QDialog* ask = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) ask = d;
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), "Delete Pad A?");
    f.click(ask->findChild<QPushButton*>("dialog-action"));
    UiTest::pump();
    // A deleted record can still be fetched and is marked as deleted; get() does not return null
    // for it.
    EXPECT_TRUE(f.repo.get(id)->isDeleted());
    EXPECT_EQ(f.stack->depth(), 1);
}

TEST(LandingSitesScreenTest, AddingStartsFromTheDevicePositionATypedOrAPickedPoint)
{
    SitesFixture f;
    f.signIn("u-olga");
    f.show();
    // Opens the sheet of ways to add a site and clicks "sites-add-gps", "sites-add-type" or
    // "sites-add-map". A failed ASSERT in here ends the lambda, not the test.
    const auto choose = [&f](const char* answer) {
        f.click(f.find("add-landing-site"));
        BottomSheet* s = f.sheet();
        ASSERT_NE(s, nullptr);
        f.click(s->findChild<QPushButton*>(QStringLiteral("sites-add-") + QString::fromLatin1(answer)));
        UiTest::pump();
    };
    // The sensors' reason, then no fix: a message each, no editor.
    f.sensors.prepareAnswer = QStringLiteral("Location is switched off.");
    choose("gps");
    EXPECT_EQ(f.stack->depth(), 1);
    ASSERT_NE(MessageBar::of(f.screen), nullptr);
    EXPECT_EQ(MessageBar::of(f.screen)->text(), "Location is switched off.");
    f.sensors.prepareAnswer.reset();
    // With the reason gone and no currentAnswer set, the sensors are ready but have no fix, which
    // gives the second message.
    choose("gps");
    EXPECT_EQ(f.stack->depth(), 1);
    EXPECT_EQ(MessageBar::of(f.screen)->text(), "No position right now. Type the coordinates instead.");
    f.sensors.currentAnswer = TrackPoint{.lat = 45.5, .lon = 9.25};
    choose("gps");
    ASSERT_EQ(f.stack->depth(), 2);
    EXPECT_TRUE(f.has("site-lat-45.500000"));
    // Opening the editor with a position writes nothing; the record waits for a field to be filled
    // in.
    EXPECT_EQ(f.onlyNewSite(), nullptr);
    f.stack->pop();

    choose("type");
    ASSERT_EQ(f.stack->depth(), 2);
    EXPECT_TRUE(f.has("site-lat-"));
    // An editor without coordinates warns from the start, not only after a failed entry.
    EXPECT_TRUE(f.has("site-warn-position"));
    f.stack->pop();

    GearMapPick::setPicker(f.repo, [](QWidget*, const QString& title, std::optional<GeoPoint>, auto done) {
        EXPECT_EQ(title, "Where is the new landing site?");
        done(GeoPoint{44.25, 8.5});
    });
    // The picker has to be set before this click, because it answers during it.
    choose("map");
    GearMapPick::setPicker(f.repo, {});
    ASSERT_EQ(f.stack->depth(), 2);
    f.type("site-name", "Picked");
    const SyncRecord* made = f.onlyNewSite();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ((*made)["lat"], Json(44.25));
    // rows() reads the page on top, so the editor has to go first.
    f.stack->pop();
    UiTest::pump();
    EXPECT_EQ(f.rows(), QStringList({made->id}));
}

TEST(LandingSitesScreenTest, TheMapOpensOnTheSitesAndLongPressAddsOne)
{
    SitesFixture f;
    f.signIn("u-olga");
    f.show();
    f.click(f.find("sites-view-map"));
    ASSERT_NE(f.screen->map(), nullptr);
    // With no site to show, the map takes a fixed centre and zoom.
    EXPECT_NEAR(f.screen->map()->centre().lat, 39.6, 1e-9);
    EXPECT_NEAR(f.screen->map()->centre().lon, 15.2, 1e-9);
    EXPECT_NEAR(f.screen->map()->zoom(), 6.4, 1e-9);

    f.site("s-one", "One", "helipad", 46.5, 11.25);
    UiTest::pump();
    ASSERT_NE(f.screen->map(), nullptr);
    // The first site moves the camera although the map was already open: a single site is centred
    // at zoom 13. The map is asked for again through the screen after the store change.
    EXPECT_NEAR(f.screen->map()->centre().lat, 46.5, 1e-6);
    EXPECT_NEAR(f.screen->map()->zoom(), 13, 1e-9);
    ASSERT_EQ(f.screen->map()->layers().size(), 1);
    EXPECT_EQ(f.screen->map()->layers()[0].circles.size(), 1);
    // The site has no radius of its own, so its circle gets the default of 250 m.
    EXPECT_DOUBLE_EQ(f.screen->map()->layers()[0].circles[0].radiusMetres, 250);

    // The map's signal is emitted directly, so this covers the screen's answer and not the
    // gesture.
    Q_EMIT f.screen->map()->secondaryTapped(GeoPoint{46.0, 11.0}, {});
    UiTest::pump();
    ASSERT_EQ(f.stack->depth(), 2);
    EXPECT_TRUE(f.has("site-lat-46.000000"));
}

TEST(LandingSitesScreenTest, SomeoneWhoDoesNotManageSitesReadsThemInTheSheet)
{
    SitesFixture f;
    f.signIn("u-anna");
    f.site("s-h", "Ospedale", "hospital", 46.0, 11.0, {{"notes", "Roof pad, wires east"}, {"radius", 312.6}});
    // The radii are 312.6 m and the default 250 m, together 562.6 m, so at 300 m the two sites
    // overlap.
    f.site("s-p", "Pad", "helipad", 46.0 + 300.0 / 111195.0, 11.0);
    f.repo.patch("procedure", "p-card", {{"kind", "siteCard"}, {"ident", "A"}, {"siteId", "s-h"}});
    f.repo.patch("procedure", "p-27", {{"kind", "approach"}, {"ident", "B"}, {"name", "RWY 27"}, {"siteId", "s-h"}});
    f.show();
    EXPECT_FALSE(f.has("add-landing-site"));
    EXPECT_FALSE(f.has("site-add-procedure-s-h"));
    EXPECT_TRUE(f.has("site-procedure-p-card"));
    EXPECT_FALSE(f.has("site-procedures-s-p")) << "no procedures and no add button: no strip";

    f.click(f.find("landing-site-s-h"));
    EXPECT_EQ(f.stack->depth(), 1) << "no editor";
    ASSERT_NE(f.sheet(), nullptr);
    EXPECT_EQ(f.sheetText("site-sheet-name"), "Ospedale");
    // Here the stored 312.6 is shown as 313.
    EXPECT_EQ(f.sheetText("site-sheet-line"), QString::fromUtf8("Hospital  ·  46.0000N 11.0000E  ·  radius 313 m"));
    EXPECT_EQ(f.sheetText("site-sheet-notes"), "Roof pad, wires east");
    EXPECT_EQ(f.sheetText("site-sheet-overlaps"), "Overlaps with Pad.");
    QStringList chips;
    for (QToolButton* b : f.sheet()->findChildren<QToolButton*>())
        if (b->objectName().startsWith("site-procedure-")) chips.append(b->text());
    // The site card has no name and gets a fixed text on its chip; the approach shows its own
    // name.
    EXPECT_EQ(chips, QStringList({"Approach vision", "RWY 27"}));
    EXPECT_EQ(f.sheetText("site-sheet-foot"), "Landing sites are added and changed by the company (Office, Management, Creator).");
    f.closeSheets();

    // The helipad's sheet: the default radius, no notes, no strip.
    f.click(f.find("landing-site-s-p"));
    EXPECT_EQ(f.sheetText("site-sheet-line"), QString::fromUtf8("Helipad  ·  46.0027N 11.0000E  ·  radius 250 m"));
    EXPECT_EQ(f.sheetText("site-sheet-notes"), "");
    EXPECT_EQ(f.sheet()->findChild<QWidget*>("site-procedures-s-p"), nullptr);
    f.closeSheets();

    // On a map filtered to hospitals the helipad is no overlap.
    f.click(f.find("sites-filter-hospital"));
    f.click(f.find("sites-view-map"));
    ASSERT_NE(f.screen->map(), nullptr);
    const MapMarker& marker = f.screen->map()->layers()[0].markers[0];
    marker.onTap();
    UiTest::pump();
    EXPECT_EQ(f.sheetText("site-sheet-name"), "Ospedale");
    EXPECT_EQ(f.sheetText("site-sheet-overlaps"), "");
    f.closeSheets();
    // A long press does nothing, and the editor opened from elsewhere is the sheet.
    Q_EMIT f.screen->map()->secondaryTapped(GeoPoint{46.0, 11.0}, {});
    UiTest::pump();
    EXPECT_EQ(f.stack->depth(), 1);
    // editLandingSite() looks at the user's rights itself, so a caller need not check them:
    // without the right to manage sites it shows the sheet and leaves the stack alone.
    editLandingSite(f.screen, f.repo, LandingSiteLookups::landingSite(f.repo, QStringLiteral("s-h")));
    UiTest::pump();
    EXPECT_EQ(f.stack->depth(), 1);
    EXPECT_EQ(f.sheetText("site-sheet-name"), "Ospedale");
    f.closeSheets();
}

TEST(LandingSitesScreenTest, TheShellOpensTheScreenAndEachLookShowsTheOverlapWarning)
{
    SitesFixture f;
    f.signIn("u-olga");
    const auto& table = Shell::navigationTable();
    const auto it = std::find_if(table.begin(), table.end(), [](const Shell::SectionSpec& s) { return s.id == "landing-sites"; });
    ASSERT_NE(it, table.end());
    EXPECT_EQ(it->group, Shell::Group::map);
    Shell::ShellContext context;
    context.repo = &f.repo;
    // page() hands over a new widget without a parent, so the test owns it and frees it.
    std::unique_ptr<QWidget> page(it->page(context));
    EXPECT_NE(qobject_cast<LandingSitesScreen*>(page.get()), nullptr);

    f.site("s-a", "Pad A", "helipad", 46.0, 11.0);
    f.site("s-b", "Pad B", "helipad", 46.0 + 300.0 / 111195.0, 11.0);
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        // The look is set before the screen is built, so that its widgets are made with these
        // colours.
        applyDisplayTheme(look);
        f.show();
        // The list: both rows carry the overlap icon in the look's warning colour.
        const QImage list = f.window->grab().toImage();
        ASSERT_TRUE(list.save(UiTest::screenshotDir() + "/landing-sites-" + key(look) + ".png"));
        const QColor warn = DisplayLook::of(look).warn.toHsv();
        int marked = 0;
        for (int y = 0; y < list.height(); ++y)
            for (int x = 0; x < list.width(); ++x) {
                const QColor c = list.pixelColor(x, y).toHsv();
                // Hue is an angle, so the shorter way round counts: 355 and 5 differ by 350, and
                // 360 - 350 gives 10, which is within 12. The limits on saturation and brightness
                // drop greys and near-black pixels, whose hue says nothing.
                const int dh = std::abs(c.hsvHue() - warn.hsvHue());
                if (c.hsvSaturation() > 100 && c.value() > 60 && std::min(dh, 360 - dh) < 12) ++marked;
            }
        EXPECT_GT(marked, 40) << key(look).toStdString();
        editLandingSite(f.screen, f.repo, LandingSiteLookups::landingSite(f.repo, QStringLiteral("s-a")));
        UiTest::pump();
        ASSERT_TRUE(f.has("site-warn-overlap"));
        const QImage shot = f.window->grab().toImage();
        ASSERT_TRUE(shot.save(UiTest::screenshotDir() + "/landing-site-editor-" + key(look) + ".png"));
        // The editor is checked against one fixed orange in each look, not against the look's own
        // warning colour. Stepping by two in both directions samples a quarter of the pixels.
        const QColor orange = QColor(0xFF, 0x8A, 0x3D).toHsv();
        int warm = 0;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) {
                const QColor c = shot.pixelColor(x, y).toHsv();
                const int dh = std::abs(c.hsvHue() - orange.hsvHue());
                if (c.hsvSaturation() > 120 && c.value() > 80 && std::min(dh, 360 - dh) < 12) ++warm;
            }
        EXPECT_GT(warm, 20) << key(look).toStdString();
    }
    // Puts the night look back, so that the last one of the loop does not stay on for tests run
    // afterwards.
    applyDisplayTheme(ResolvedDisplay::night);
}
