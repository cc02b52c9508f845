// The mission editor as the operation centre uses it: tiles, rows, contacts, drafts, saving
// with and without the right, the position by search, typed coordinates, a pick on the map,
// the drawn marks and the big-map edit.
#include "comms/comms.h"
#include "medical_fixture.h"
#include "support/screen_harness.h"
#include "ui/widgets/map_view.h"
#include "ui/mission/mission_edit_page.h"
#include "ui/mission/mission_editor.h"
#include "ui/mission/mission_fields.h"
#include "ui/mission/mission_map_controller.h"
#include "ui/map/map_edit_state.h"
#include "ui/map/map_screen.h"
#include "ui/mission/mission_edit.h"
#include "ui/mission/mission_map_host.h"
#include "ui/mission/mission_map_view.h"
#include "ui/mission/mission_positions.h"
#include "ui/mission/mission_tool_menu.h"
#include "ui/comms/chat_bubble.h"
#include "ui/comms/position_card.h"
#include "ui/comms/position_type_dialog.h"
#include "ui/comms/mission_card.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/message_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// These tests drive the mission editing page through its named widgets and compare two states:
// what the form would give now and what the repository has stored. The setup writes one mission
// message, opens the page on it and can open it again, which is how drafts and changes from
// elsewhere are tried. Typing and clicking change only the form and its draft; the stored sheet
// changes on a save. Later tests cover the map preview, the large map laid over the editor, the
// chat bubble's button and the look in each display mode. Map tiles are answered with empty data,
// so no test waits for real ones.
constexpr auto kMissionId = "chatMessage:m-1";

// Lays down the same records whoever the editing user is, and switches to that user only
// afterwards. A test picks the person with the first argument and the starting sheet with the
// second; an empty sheet is replaced by a plain one of type "Mission" at base b-1.
struct EditorSetup : UiTest::ScreenHarness {
    explicit EditorSetup(const char* user = "u-oc", JsonObject sheet = {})
    {
        f.person(QStringLiteral("u-oc"), QStringLiteral("Olga"), QStringLiteral("Centrale"), JsonArray{"coc"});
        // The region "all" lets this user change the mission without depending on which region
        // base b-1 belongs to.
        f.repo.patch("user", "u-oc", {{"cocRegion", "all"}});
        if (sheet.empty()) sheet = JsonObject{{"baseId", "b-1"}, {"type", "Mission"}};
        f.repo.patch(ChatMessage::recordType, kMissionId,
                     {{"chatId", "region:n"}, {"kind", "mission"}, {"from", "u-oc"}, {"at", "2024-05-01T09:55:00.000Z"},
                      {"mission", Json(sheet)}});
        // The only registered place with known coordinates that this setup adds. The map pick test
        // taps exactly this point to get a named result.
        f.repo.patch("landingSite", "ls-1", {{"name", "Ospedale Nord"}, {"lat", 45.07}, {"lon", 7.68}, {"hospital", true}});
        f.repo.setUser(QString::fromLatin1(user));
        root = new QWidget;
        stack = f.stackWith(root);
        open();
    }
    // Builds a new page from the message as it is stored at this moment and points page at it.
    // After the stack has been popped, call this before value() or any other use of page, since
    // those go through the pointer.
    void open()
    {
        page = new MissionEditPage(f.repo, *CommsLookups::chatMessage(f.repo, QString::fromLatin1(kMissionId)),
                                   {.scope = root, .tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); }});
        stack->push(page);
        UiTest::pump();
    }
    // The form's present content, saved or not.
    CocMission value() { return page->fields()->value(); }
    // Reads the repository anew on each call, so it shows the effect of the latest save or patch.
    // It dereferences without a check and needs the message to exist with a mission in it.
    CocMission stored() { return *CommsLookups::chatMessage(f.repo, QString::fromLatin1(kMissionId))->mission(); }

    MedicalFixture f;
    QWidget* root;
    MissionEditPage* page;
};

// False for a missing button as well as for an unchecked one. An EXPECT_FALSE on it therefore does
// not prove that the tile exists.
bool missionChecked(QAbstractButton* b) { return b && b->isChecked(); }

} // namespace

// Each group of tiles clears differently: patients and kind toggle off on a second click, priority
// keeps its colour until the separate "none" tile is clicked, and the type always moves to another
// tile.
TEST(MissionEditor, TilesFollowTheirRules)
{
    EditorSetup s;
    EXPECT_TRUE(missionChecked(s.maybe<QAbstractButton>(QStringLiteral("type-Mission")))) << "the default type has its own tile";
    // Clicking the tile that is already selected must leave the type as it is, unlike the patients
    // tile below.
    s.click(QStringLiteral("type-Mission"));
    EXPECT_EQ(s.value().type, QStringLiteral("Mission"));

    s.click(QStringLiteral("patients-2"));
    EXPECT_EQ(s.value().patients, 2);
    s.click(QStringLiteral("patients-2"));
    EXPECT_FALSE(s.value().patients) << "the selected tile clears";
    s.fill(QStringLiteral("patients-more"), QStringLiteral("3"));
    EXPECT_TRUE(missionChecked(s.maybe<QAbstractButton>(QStringLiteral("patients-3"))));
    // Tiles exist for small numbers only. Three typed in the box checks the tile for 3, while 7 is
    // kept as the value and leaves the tiles 0 to 5 unchecked.
    s.fill(QStringLiteral("patients-more"), QStringLiteral("7"));
    EXPECT_EQ(s.value().patients, 7);
    for (int n = 0; n <= 5; ++n) EXPECT_FALSE(missionChecked(s.maybe<QAbstractButton>(QStringLiteral("patients-%1").arg(n))));
    // Text that is not a number clears the count; the 7 entered before must not linger.
    s.fill(QStringLiteral("patients-more"), QStringLiteral("many"));
    EXPECT_FALSE(s.value().patients);

    s.click(QStringLiteral("kind-primary"));
    EXPECT_EQ(s.value().kind, QStringLiteral("primary"));
    s.click(QStringLiteral("kind-primary"));
    EXPECT_TRUE(s.value().kind.isEmpty());

    s.click(QStringLiteral("priority-red"));
    s.click(QStringLiteral("priority-red"));
    EXPECT_EQ(s.value().priority, QStringLiteral("red")) << "the selected colour stays";
    s.click(QStringLiteral("priority-none"));
    EXPECT_TRUE(s.value().priority.isEmpty());

    s.click(QStringLiteral("type-Road accident"));
    EXPECT_EQ(s.value().type, QStringLiteral("Road accident"));
    EXPECT_EQ(s.maybe(QStringLiteral("type-Mission")), nullptr) << "a listed type needs no extra tile";
}

// Follows contacts through two stored forms: the older plain names in contact and moreContacts,
// and the newer contactList. The form shows both as rows, but a save converts them only if a
// contact was really edited.
TEST(MissionEditor, EmptyRowsAreLeftOutAndPlainContactsMoveIntoTheList)
{
    EditorSetup s("u-oc", JsonObject{{"baseId", "b-1"}, {"contact", "Carabinieri"}, {"moreContacts", JsonArray{"Sindaco"}}});
    const QList<QLineEdit*> names = s.page->findChildren<QLineEdit*>(QStringLiteral("contact-name"));
    // One row comes from contact and one from moreContacts, in that order, which is why index 1 is
    // "Sindaco" in the checks below.
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0]->text(), QStringLiteral("Carabinieri"));
    s.click(QStringLiteral("add-contact"));
    s.click(QStringLiteral("add-place"));
    s.click(QStringLiteral("add-landing"));
    QLineEdit* landing = s.page->findChild<QLineEdit*>(QStringLiteral("more-landing-0"));
    ASSERT_NE(landing, nullptr);
    // Spaces alone count as empty, so this row is dropped from the value just like the rows that
    // were never filled.
    QTest::keyClicks(landing, QStringLiteral("   "));
    const CocMission v = s.value();
    EXPECT_TRUE(v.morePlaces.isEmpty());
    EXPECT_TRUE(v.moreLandingSites.isEmpty());
    ASSERT_EQ(v.contactList.size(), 2);
    EXPECT_EQ(v.contactList[1].name, QStringLiteral("Sindaco"));

    // Only the town typed: the contacts stay as they are stored, none rewritten.
    s.fill(QStringLiteral("mission-town"), QStringLiteral("Bra"));
    ASSERT_TRUE(s.page->save());
    UiTest::pump();
    // This pointer is read again after the second save, so it has to keep showing the current
    // record and not a copy from this moment.
    const SyncRecord* rec = s.f.repo.get(QString::fromLatin1(kMissionId));
    EXPECT_EQ((*rec)["mission"].as_object().at("contact"), Json("Carabinieri"));
    EXPECT_EQ((*rec)["mission"].as_object().at("moreContacts"), Json(JsonArray{"Sindaco"}));
    EXPECT_FALSE((*rec)["mission"].as_object().contains("contactList"));
    EXPECT_EQ(s.stored().town, QStringLiteral("Bra"));

    // A contact given its phone: the rows are written, the older plain names with them.
    s.open();
    const QList<QLineEdit*> phones = s.page->findChildren<QLineEdit*>(QStringLiteral("contact-phone"));
    ASSERT_EQ(phones.size(), 2);
    // Only the second contact gets a phone, yet the whole list is written: both rows go into
    // contactList and the two older keys disappear, so a name is never stored twice.
    QTest::keyClicks(phones[1], QStringLiteral("0172 1"));
    ASSERT_TRUE(s.page->save());
    UiTest::pump();
    const JsonObject& sheet = (*rec)["mission"].as_object();
    EXPECT_FALSE(sheet.contains("contact"));
    EXPECT_FALSE(sheet.contains("moreContacts"));
    ASSERT_EQ(s.stored().contactList.size(), 2);
    EXPECT_EQ(s.stored().contactList[1].phone, QStringLiteral("0172 1"));
    EXPECT_EQ(s.stored().town, QStringLiteral("Bra"));
    EXPECT_EQ((*rec)["missionUpdatedBy"], Json("u-oc")) << "who changed it last";
}

// Another device changes the sheet while it is open here: a save writes what the person changed
// over the sheet as stored then, and leaves the other device's part alone.
TEST(MissionEditor, ASaveWritesWhatThePersonChangedOverTheSheetAsStoredThen)
{
    EditorSetup s("u-oc", JsonObject{{"baseId", "b-1"}, {"type", "Mission"}, {"contact", "Mario Rossi 333 1234567"}, {"notes", "Wind"}});
    // The patch comes after the page was opened, so the form still holds the old notes "Wind". A
    // save that wrote the entire form would put them back over "Wind 30 kt".
    s.f.repo.patch(ChatMessage::recordType, kMissionId,
                   {{"mission", Json(JsonObject{{"baseId", "b-1"}, {"type", "Mission"}, {"contact", "Mario Rossi 333 1234567"},
                                                {"notes", "Wind 30 kt"}})}});
    s.fill(QStringLiteral("mission-town"), QStringLiteral("Bra"));
    s.fill(QStringLiteral("mission-place"), QStringLiteral("Via Roma 1"));
    ASSERT_TRUE(s.page->save());
    const CocMission stored = s.stored();
    EXPECT_EQ(stored.town, QStringLiteral("Bra"));
    EXPECT_EQ(stored.place, QStringLiteral("Via Roma 1"));
    EXPECT_EQ(stored.notes, QStringLiteral("Wind 30 kt")) << "the other device's notes stay";
    EXPECT_EQ(stored.contact, QStringLiteral("Mario Rossi 333 1234567")) << "the contact is not rewritten";
    EXPECT_TRUE(stored.contactList.isEmpty());
}

// A draft is kept under the message id together with the sheet it started from. Comparing that
// base with the stored sheet on reopening decides whether the warning appears.
TEST(MissionEditor, DraftsSurviveClosingUntilSaved)
{
    EditorSetup s;
    s.fill(QStringLiteral("mission-town"), QStringLiteral("Bra"));
    s.stack->pop();
    UiTest::pump();
    ASSERT_TRUE(missionEditDrafts(s.f.repo).contains(QString::fromLatin1(kMissionId)));
    s.open();
    EXPECT_EQ(s.maybe<QLineEdit>(QStringLiteral("mission-town"))->text(), QStringLiteral("Bra"));
    // Nothing has been stored since the draft began, so reopening it gives no warning.
    EXPECT_EQ(s.maybe(QStringLiteral("mission-changed-meanwhile")), nullptr);
    // Someone else saves meanwhile: the draft still shows, with a word that saving replaces it.
    s.stack->pop();
    s.f.repo.patch(ChatMessage::recordType, kMissionId, {{"mission", Json(JsonObject{{"baseId", "b-1"}, {"notes", "Wind 30 kt"}})}});
    s.open();
    EXPECT_EQ(s.maybe<QLineEdit>(QStringLiteral("mission-town"))->text(), QStringLiteral("Bra"));
    EXPECT_NE(s.maybe(QStringLiteral("mission-changed-meanwhile")), nullptr);
    s.click(QStringLiteral("mission-save-send"));
    // Draft and base must go together. A base left behind would be compared with later drafts of
    // the same mission.
    EXPECT_FALSE(missionEditDrafts(s.f.repo).contains(QString::fromLatin1(kMissionId)));
    EXPECT_FALSE(missionEditDraftBases(s.f.repo).contains(QString::fromLatin1(kMissionId)));
    EXPECT_EQ(s.stored().town, QStringLiteral("Bra"));
    EXPECT_EQ(s.stack->depth(), 1) << "the page closes";
    // The page has closed, so its message is shown on root, the widget passed as the page's scope.
    ASSERT_NE(MessageBar::of(s.root), nullptr);
    EXPECT_TRUE(MessageBar::of(s.root)->text().startsWith(QStringLiteral("Mission changed: Mission")));
}

// The page is opened directly here, without the button that a person with no right is never given.
// This shows that saving checks the right by itself and that a refusal keeps the page open and the
// draft in place.
TEST(MissionEditor, SavingWithoutTheRightWritesNothing)
{
    EditorSetup s("u-pil");
    s.fill(QStringLiteral("mission-town"), QStringLiteral("Alba"));
    s.click(QStringLiteral("mission-save"));
    EXPECT_TRUE(s.stored().town.isEmpty());
    EXPECT_EQ(s.stack->top(), s.page) << "the page stays open";
    EXPECT_EQ(MessageBar::of(s.page)->text(), QStringLiteral("This mission is closed or not yours to change"));
    EXPECT_TRUE(missionEditDrafts(s.f.repo).contains(QString::fromLatin1(kMissionId)));
    EXPECT_EQ(editMissionButton(s.f.repo, *CommsLookups::chatMessage(s.f.repo, QString::fromLatin1(kMissionId))), nullptr);
}

TEST(MissionEditor, PositionsThatDoNotReadAreRefused)
{
    EditorSetup s;
    s.fill(QStringLiteral("mission-position-search"), QStringLiteral("45.123 1234.5"));
    EXPECT_EQ(s.maybe<QLabel>(QStringLiteral("mission-position-status"))->text(), QStringLiteral("Not recognised yet"));
    EXPECT_TRUE(s.maybe<QListWidget>(QStringLiteral("mission-position-results"))->isHidden());
    // Return is pressed with no result on offer. The form must stay without a position rather than
    // take part of the text.
    QTest::keyClick(s.maybe<QLineEdit>(QStringLiteral("mission-position-search")), Qt::Key_Return);
    EXPECT_FALSE(s.value().position) << "nothing is taken from text that does not read";

    PositionTypeDialog dialog(s.f.repo);
    auto* coordinates = dialog.findChild<QLineEdit*>(QStringLiteral("position-type-coordinates"));
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("position-type-status"));
    auto* use = dialog.findChild<QPushButton*>(QStringLiteral("position-type-use"));
    // Both numbers are out of range: latitude ends at 90 and longitude at 180. The button must
    // stay disabled although the text looks like a pair.
    QTest::keyClicks(coordinates, QStringLiteral("91 200"));
    EXPECT_EQ(status->text(), QStringLiteral("Not recognised yet"));
    EXPECT_FALSE(use->isEnabled());
    // An empty field goes back to the hint about the accepted systems; it is not reported as
    // unrecognised.
    coordinates->clear();
    EXPECT_EQ(status->text(), QStringLiteral("Any system: decimal, DMS, aviation, UTM, MGRS, Gauss-Boaga"));
    QTest::keyClicks(coordinates, QStringLiteral("45.5, 9.2"));
    EXPECT_TRUE(use->isEnabled());
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Recognised: ")));

    // Coordinates that read become the position, named in degrees and minutes; town and place empty.
    s.fill(QStringLiteral("mission-town"), QStringLiteral("Old town"));
    s.fill(QStringLiteral("mission-position-search"), QStringLiteral("45.5, 9.2"));
    // The result has to be the current row before Return is pressed, because this test takes the
    // position from the list.
    s.maybe<QListWidget>(QStringLiteral("mission-position-results"))->setCurrentRow(0);
    QTest::keyClick(s.maybe<QLineEdit>(QStringLiteral("mission-position-search")), Qt::Key_Return);
    UiTest::pump();
    ASSERT_TRUE(s.value().position);
    EXPECT_NEAR(s.value().position->lat, 45.5, 1e-9);
    EXPECT_TRUE(s.value().town.isEmpty()) << "a result that is no address empties the town";
    ASSERT_NE(s.maybe(QStringLiteral("position-card")), nullptr);
    s.click(QStringLiteral("position-remove"));
    EXPECT_FALSE(s.value().position);
}

// Tries a point with nothing registered near it and then the exact position of a registered
// hospital. The first moves only the coordinates; the second also replaces label and place and
// empties the town, which belonged to the old position.
TEST(MissionEditor, PickOnTheMapNamesOnlyNamedPlaces)
{
    EditorSetup s;
    s.page->fields()->map().setPosition(ChatPosition{.lat = 45, .lon = 7.6, .label = QStringLiteral("Before")});
    s.fill(QStringLiteral("mission-town"), QStringLiteral("Torino"));
    // Runs one full pick: open the map page, wait until it can project, tap, confirm. A failed
    // ASSERT inside leaves only this lambda and not the test, so the callers check the outcome
    // themselves.
    const auto pickAt = [&](const GeoPoint& where) {
        s.click(QStringLiteral("position-pick-map"));
        QWidget* pick = MissionPlacePick::page(s.f.repo);
        ASSERT_NE(pick, nullptr);
        auto* map = pick->findChild<MapView*>(QStringLiteral("mission-big-map"));
        ASSERT_TRUE(UiTest::waitUntil([&] { return map->isReady(); }));
        UiTest::click(map, map->toScreen(where), 10'000);
        UiTest::pump();
        s.click(QStringLiteral("mission-pick-use"));
        UiTest::pump(10);
    };
    pickAt({44.9, 7.5});
    ASSERT_TRUE(s.value().position);
    EXPECT_EQ(s.value().position->label, QStringLiteral("Before")) << "a bare point keeps the label";
    EXPECT_EQ(s.value().town, QStringLiteral("Torino"));
    pickAt({45.07, 7.68});
    EXPECT_EQ(s.value().position->label, QStringLiteral("Ospedale Nord")) << "a registered place names it";
    EXPECT_EQ(s.value().place, QStringLiteral("Ospedale Nord"));
    EXPECT_TRUE(s.value().town.isEmpty());
    EXPECT_EQ(s.stack->top(), s.page);
}

// Follows the marks from the form to the large map and back. The edit is requested through the
// MissionEdit belonging to the repository, the map screen finds that request and serves it, and
// "done" hands the marks to the form, which has stayed open underneath.
TEST(MissionEditor, DrawnMarksAndTheBigMapEdit)
{
    MapMark area;
    area.id = QStringLiteral("a");
    area.kind = QStringLiteral("area");
    area.lat = 45;
    area.lon = 7;
    area.radiusM = 1500;
    EditorSetup s("u-oc", JsonObject{{"baseId", "b-1"}, {"patients", 2}, {"marks", JsonArray{Json(area.toJson())}}});
    EXPECT_EQ(s.maybe<QLabel>(QStringLiteral("drawn-text"))->text(), QStringLiteral("Area · radius 1 km"));
    EXPECT_EQ(s.maybe(QStringLiteral("drawn-remove-all")), nullptr) << "one mark: no remove-all";

    // The shell hosts the edit in the program; here the test does, with the map laid over the
    // editor as the shell would.
    struct Host {
        // Registers a host for the length of the test. The destructor closes an edit still open,
        // without accepting it, before it removes the host, so a failed ASSERT leaves neither
        // behind. It is declared after the setup and so destroyed first, while the repository it
        // refers to still exists.
        explicit Host(MissionEdit& e) : edit(e) { edit.addHost(); }
        ~Host()
        {
            edit.finish(false);
            edit.removeHost();
        }
        MissionEdit& edit;
    } host(MissionEdit::of(s.f.repo));
    s.click(QStringLiteral("mission-map-tap"));
    ASSERT_TRUE(MissionEdit::of(s.f.repo).request());
    auto* edit = new MapScreen(s.f.repo,
                               {.loader = []() -> QCoro::Task<FleetPositions> { co_return FleetPositions{}; },
                                .tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); }},
                               s.f.window.get());
    // The map is a child of the window and not a page on the stack. It needs its own size and has
    // to be raised to cover the editor and receive the clicks.
    edit->setGeometry(s.f.window->rect());
    edit->show();
    edit->raise();
    UiTest::pump();
    // Shows that the map screen picked up the pending request. Without this, the people panel and
    // the hint would have nothing to work on.
    ASSERT_TRUE(edit->editState()->served());
    auto* people = edit->findChild<QWidget*>(QStringLiteral("mission-map-people"));
    ASSERT_NE(people, nullptr);
    // The 2 comes from the sheet's patients field and the 0 from the patient marks; the area mark
    // already there is not counted.
    EXPECT_EQ(people->findChild<QLabel*>(QStringLiteral("people-heading"))->text(), QStringLiteral("People to place · 0 of 2"));
    people->findChild<QPushButton*>(QStringLiteral("place-patient-1"))->click();
    UiTest::pump();
    EXPECT_EQ(edit->findChild<QComboBox*>(QStringLiteral("mission-map-tool"))->currentData().toString(), QStringLiteral("patient"));
    EXPECT_EQ(edit->findChild<QLabel*>(QStringLiteral("mission-edit-hint"))->text(),
              QStringLiteral("Tap the map to add: Patient. Keep tapping for more."));
    MapView* map = edit->mapView();
    ASSERT_TRUE(UiTest::waitUntil([&] { return map->isReady(); }));
    // The camera moves far from the area mark at 45, 7, so the tap lands on open map and adds a
    // patient instead of touching the existing mark.
    map->setCamera({{44.0, 9.5}, 12});
    UiTest::pump();
    UiTest::click(map, map->rect().center() + QPoint(40, 40), 10'000);
    UiTest::pump();
    // The panel is looked up again, because the earlier pointer belongs to the panel as it was
    // before the mark was placed.
    people = edit->findChild<QWidget*>(QStringLiteral("mission-map-people"));
    EXPECT_EQ(people->findChild<QLabel*>(QStringLiteral("people-heading"))->text(), QStringLiteral("People to place · 1 of 2"));
    edit->findChild<QPushButton*>(QStringLiteral("mission-edit-done"))->click();
    UiTest::pump(10);
    delete edit;
    EXPECT_EQ(s.stack->top(), s.page);
    // One stored area plus one new patient makes two. New marks come after the stored ones, so the
    // patient is at index 1, and two marks are enough for the remove-all button to appear.
    ASSERT_EQ(s.value().marks.size(), 2) << "the form takes the marks drawn on the big map";
    EXPECT_EQ(s.value().marks[1].label, QStringLiteral("Patient 1"));
    EXPECT_NE(s.maybe(QStringLiteral("drawn-remove-all")), nullptr);
    s.click(QStringLiteral("drawn-remove-all"));
    EXPECT_TRUE(s.value().marks.isEmpty());
}

// The object name of the section carries its open state, so "documentation-false" and
// "documentation-true" tell closed from open. The section opens at a rebuild and not while typing,
// and the click on another kind supplies that rebuild.
TEST(MissionEditor, DocumentationOpensAtTheRebuildAfterItGetsText)
{
    EditorSetup s;
    EXPECT_NE(s.maybe(QStringLiteral("documentation-false")), nullptr);
    s.fill(QStringLiteral("mission-scheda"), QStringLiteral("42"));
    EXPECT_NE(s.maybe(QStringLiteral("documentation-false")), nullptr) << "typing alone does not rebuild";
    s.click(QStringLiteral("kind-other"));
    UiTest::pump();
    EXPECT_NE(s.maybe(QStringLiteral("documentation-true")), nullptr);
    EXPECT_EQ(s.value().schedaNumber, QStringLiteral("42"));
}

// With no tile source in the options the view builds no map at all. Code that calls map() has to
// expect null in that case.
TEST(MissionEditor, PreviewNeedsTheServer)
{
    MissionMapController c({}, std::nullopt);
    QWidget host;
    MissionMapView view(c, {}, &host);
    ASSERT_NE(view.findChild<QLabel*>(QStringLiteral("mission-map-none")), nullptr);
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("mission-map-none"))->text(), QStringLiteral("The map needs the server"));
    EXPECT_EQ(view.map(), nullptr);
}

// Checks the camera twice: once fitted to an area with a radius of 500 m, and again after a
// distant position was added.
TEST(MissionEditor, PreviewFitsTheWholeMission)
{
    MapMark area;
    area.kind = QStringLiteral("area");
    area.lat = 45;
    area.lon = 7;
    area.radiusM = 500;
    MissionMapController c({area}, std::nullopt);
    // The centre alone would let the circle run out of view, so the edges count too: 1 centre + 4
    // edges = 5 points.
    EXPECT_EQ(MissionMapView::pointsOf(c).size(), 5) << "the centre and four edges";
    auto window = UiTest::shownWindow(400, 300);
    auto* v = new QVBoxLayout(window.get());
    auto* view = new MissionMapView(c, {.tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); }});
    v->addWidget(view);
    ASSERT_TRUE(UiTest::waitUntil([&] { return view->map()->isReady(); }));
    UiTest::pump(5);
    for (const GeoPoint& p : MissionMapView::pointsOf(c)) {
        const QPointF at = view->map()->toScreen(p);
        // Shrinking the rectangle by 30 pixels on each side demands a margin around the mission,
        // not just that the points are visible.
        EXPECT_TRUE(QRectF(view->map()->rect()).adjusted(30, 30, -30, -30).contains(at)) << p.lat << " " << p.lon;
    }
    // The new position lies a whole degree from the area in both directions, far outside a view
    // fitted to 500 m. Only a new fit can bring it on screen.
    c.setPosition(ChatPosition{.lat = 46, .lon = 8}, true);
    UiTest::pump(5);
    EXPECT_TRUE(QRectF(view->map()->rect()).contains(view->map()->toScreen({46, 8}))) << "refitted after the focus";
}

TEST(MissionEditor, TheMissionCardOffersTheEditorToThoseWhoMayChangeIt)
{
    EditorSetup s;
    const ChatMessage m = *CommsLookups::chatMessage(s.f.repo, QString::fromLatin1(kMissionId));
    ChatBubble mine(s.f.repo, m, true, false, std::nullopt, s.f.now);
    EXPECT_NE(mine.findChild<QPushButton*>(QStringLiteral("change-mission")), nullptr);
    // The user changes before the second bubble is built from the same message, so the person's
    // right is what decides whether that bubble gets the button.
    s.f.repo.setUser(QStringLiteral("u-pil"));
    ChatBubble crews(s.f.repo, m, false, true, std::nullopt, s.f.now);
    EXPECT_EQ(crews.findChild<QPushButton*>(QStringLiteral("change-mission")), nullptr);
}

// The theme is applied before the setup, so the page is built in the mode under test. The pictures
// are also saved, one for each mode, for looking at by eye.
TEST(MissionEditor, LooksInEveryDisplayMode)
{
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        applyDisplayTheme(look);
        EditorSetup s;
        s.click(QStringLiteral("priority-red"));
        s.click(QStringLiteral("patients-1"));
        const QImage shot = s.f.window->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        // Something is drawn: the page is not one flat colour.
        QSet<QRgb> colours;
        // Sampling every 17th row and 13th column is enough to tell a drawn page from a blank one
        // without reading every pixel.
        for (int y = 0; y < shot.height(); y += 17)
            for (int x = 0; x < shot.width(); x += 13) colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 8) << int(look);
        shot.save(UiTest::screenshotDir() + QStringLiteral("/mission-editor-%1.png").arg(int(look)));
    }
    // The theme outlasts this test, so it is set back to night for the tests that run afterwards
    // in the same process.
    applyDisplayTheme(ResolvedDisplay::night);
}

// The first landing site and the first hospital have fields of their own; the further ones are
// numbered rows. Opening must not double the rows, and removing one landing site must leave the
// hospitals and the first landing site as they were.
TEST(MissionEditor, MoreLandingSitesAndHospitalsOpenOnceEachAndSaveAsEdited)
{
    EditorSetup s("u-oc", JsonObject{{"baseId", "b-1"},
                                     {"landingSite", "Campo sportivo"},
                                     {"moreLandingSites", JsonArray{"Piazzale A", "Piazzale B"}},
                                     {"hospital", "Ospedale Nord"},
                                     {"moreHospitals", JsonArray{"Ospedale Sud"}}});
    // Matches by the start of the object name because the rows are numbered. The number of texts
    // returned therefore also shows a doubled row.
    const auto texts = [&](const QString& prefix) {
        QStringList out;
        for (QLineEdit* e : s.page->findChildren<QLineEdit*>())
            if (e->objectName().startsWith(prefix)) out.append(e->text());
        return out;
    };
    EXPECT_EQ(texts(QStringLiteral("more-landing-")), (QStringList{"Piazzale A", "Piazzale B"})) << "one row each, none doubled";
    EXPECT_EQ(texts(QStringLiteral("more-hospital-")), QStringList{"Ospedale Sud"});
    const CocMission untouched = s.value();
    EXPECT_EQ(untouched.moreLandingSites, (QStringList{"Piazzale A", "Piazzale B"}));
    EXPECT_EQ(untouched.moreHospitals, QStringList{"Ospedale Sud"});

    QLineEdit* first = s.maybe<QLineEdit>(QStringLiteral("more-landing-0"));
    ASSERT_NE(first, nullptr);
    // The remove buttons share one object name. Searching from the parent of the field finds the
    // one in the same row.
    auto* remove = first->parentWidget()->findChild<QAbstractButton*>(QStringLiteral("remove-row"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    UiTest::pump();
    ASSERT_TRUE(s.page->save());
    UiTest::pump();
    EXPECT_EQ(s.stored().moreLandingSites, QStringList{"Piazzale B"});
    EXPECT_EQ(s.stored().moreHospitals, QStringList{"Ospedale Sud"});
    EXPECT_EQ(s.stored().landingSite, "Campo sportivo");
}

// Removal renumbers the rows that remain. A is 0 and B is 1; once A is gone B becomes 0, and the
// added row takes 1. If B kept its number, a new row named by the count would also be 1, and a
// lookup by name could find the wrong field.
TEST(MissionEditor, RowsAddedAfterARemovalTakeNamesOfTheirOwn)
{
    EditorSetup s("u-oc", JsonObject{{"baseId", "b-1"}, {"moreLandingSites", JsonArray{"Piazzale A", "Piazzale B"}}});
    QLineEdit* first = s.maybe<QLineEdit>(QStringLiteral("more-landing-0"));
    ASSERT_NE(first, nullptr);
    auto* remove = first->parentWidget()->findChild<QAbstractButton*>(QStringLiteral("remove-row"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    UiTest::pump();
    s.click(QStringLiteral("add-landing"));
    UiTest::pump();
    QStringList names;
    for (QLineEdit* e : s.page->findChildren<QLineEdit*>())
        if (e->objectName().startsWith(QStringLiteral("more-landing-"))) names.append(e->objectName());
    // The order in which the fields are found need not follow their numbers, so the names are
    // sorted before the comparison.
    names.sort();
    EXPECT_EQ(names, (QStringList{"more-landing-0", "more-landing-1"}));
    EXPECT_EQ(s.maybe<QLineEdit>(QStringLiteral("more-landing-0"))->text(), "Piazzale B");
}
