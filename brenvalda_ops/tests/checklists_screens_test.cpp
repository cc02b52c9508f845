// The checklist screens as crews and the office use them: one run ticked by two crew members on
// two devices through the stand-in server, the editor's changes reaching a running checklist,
// and a QRH fetched once, shown page by page and found again without a connection.
#include "app_services_fixture.h"
#include "devserver_support.h"
#include "support/screen_harness.h"
#include "ui/checklists/checklist_admin_screen.h"
#include "ui/checklists/checklist_line.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/checklists/checklists_screen.h"
#include "ui/checklists/cockpit_drawing.h"
#include "ui/checklists/cockpit_parts.h"
#include "ui/checklists/maintenance_view.h"
#include "ui/checklists/power_check_actions.h"
#include "ui/checklists/power_check_form.h"
#include "ui/checklists/power_check_log.h"
#include "ui/checklists/progress_pill.h"
#include "ui/checklists/qrh_documents.h"
#include "ui/checklists/qrh_file_io.h"
#include "ui/checklists/qrh_keep_tile.h"
#include "ui/checklists/qrh_pages.h"
#include "ui/checklists/qrh_pages_button.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"

#include "store/record_store.h"
#include "util/dates.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSet>
#include <QPdfWriter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace ServiceTest;

namespace {

// Fields of a record on the server as JSON text; "_type" gives the type of a new record.
void clServerFields(DevServerHarness& server, const std::string& id, const std::string& json)
{
    JsonObject fields = JsonText::parse(std::string_view(json)).as_object();
    const Json* type = fields.if_contains("_type");
    // Copied out before the erase, because type points into fields and is invalid afterwards.
    // Without a "_type" the text is empty, which is how the people are written below.
    const std::string typeText = type ? std::string(type->as_string()) : std::string();
    fields.erase("_type");
    server.store(id, typeText, fields);
}

// The window with a page stack, as the shell gives a screen.
std::unique_ptr<QWidget> clShow(QWidget* screen, int width = 1000, int height = 900)
{
    auto window = UiTest::shownWindow(width, height);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new PageStack;
    // The stack takes the screen, and the layout makes the stack a child of the window. Destroying
    // the returned window therefore destroys the screen too, so a test must keep it for as long as
    // it uses the screen pointer.
    stack->setRoot(screen);
    layout->addWidget(stack);
    UiTest::pump();
    return window;
}

// Used in two ways: spliced into a larger JSON text for the server and parsed on its own for the
// desk, so it must stay a complete array. Section s1 has three lines, on which the "2/3" and "1/4"
// of the tests rest; s2 is the section that goes when the hoist is switched off.
const char* const clSections = R"([
  {"id":"s1","title":"BEFORE START","items":[
     {"id":"a","text":"BATT MASTER","value":"ON"},
     {"id":"b","text":"FUEL PUMPS","value":"ON"},
     {"id":"c","text":"Start","trigger":"engineStart"}]},
  {"id":"s2","title":"HOIST CHECK","items":[{"id":"h","text":"Hoist cable"}]}])";

// Makes five pages, each with its own number drawn on it, so that two different pages cannot
// render to the same image. The QRH test asks for pages 3 and 4 of it.
QByteArray clThreePagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots an inch one painter unit is one point, so the text lands 100 points from the left
    // and the top of the page's drawing area.
    writer.setResolution(72);
    QPainter p(&writer);
    for (int page = 1; page <= 5; ++page) {
        // The writer already stands on its first page when the painter starts; asking for a new
        // one there would put a blank page in front and shift the numbers.
        if (page > 1) writer.newPage();
        p.drawText(QPointF(100, 100), QStringLiteral("QRH page %1").arg(page));
    }
    // Ending the painter completes the PDF in the buffer. Bytes returned before that would be a
    // cut-off document.
    p.end();
    return bytes;
}

class ChecklistCrewTest : public DevServerTest {};

} // namespace

TEST_F(ChecklistCrewTest, TwoCrewMembersTickOneRunOnTwoDevicesAndBothSeeEveryTick)
{
    server->addUser("pia", "pia-password");
    server->addUser("otto", "otto-password");
    clServerFields(*server, "u-pia", R"({"firstName":"Pia","lastName":"Neri","roles":["pilot"]})");
    clServerFields(*server, "u-otto", R"({"firstName":"Otto","lastName":"Riva","roles":["pilot"]})");
    clServerFields(*server, "h1", R"({"_type":"helicopter","registration":"I-BRVA","model":"AW169"})");
    // Bound to the helicopter by helicopterId, where the desk further down binds the same
    // checklist by aircraft type.
    clServerFields(*server, "checklist:start",
                   std::string(R"({"_type":"checklist","name":"Normal","helicopterId":"h1","sections":)") + clSections + "}");
    auto pilot = device();
    pilot->signIn(server->address(), "pia", "pia-password");
    auto copilot = device();
    copilot->signIn(server->address(), "otto", "otto-password");
    // Both devices fetch the helicopter and the checklist before a screen is built, so that each
    // screen can choose h1 by itself.
    pilot->syncOnce();
    copilot->syncOnce();

    auto* pilotScreen = new ChecklistsScreen(pilot->repo);
    auto pilotWindow = clShow(pilotScreen);
    auto* copilotScreen = new ChecklistsScreen(copilot->repo);
    auto copilotWindow = clShow(copilotScreen);
    ASSERT_EQ(pilotScreen->shownHelicopterId(), "h1");
    UiTest::clickOn(UiTest::findIn(pilotWindow.get(), "section-s1"));
    UiTest::clickOn(UiTest::findIn(copilotWindow.get(), "section-s1"));
    ASSERT_EQ(copilotScreen->openSectionId(), "s1");

    UiTest::clickOn(UiTest::findIn(pilotWindow.get(), "line-s1-a"));
    UiTest::clickOn(UiTest::findIn(copilotWindow.get(), "line-s1-b"));
    pilot->syncOnce();
    copilot->syncOnce();
    // The first sync sends the pilot's tick, the copilot's sends the second tick and fetches the
    // first. The pilot synced before the second tick was on the server, so it takes this third
    // round to fetch it.
    pilot->syncOnce();
    UiTest::pump();

    for (QWidget* w : {pilotWindow.get(), copilotWindow.get()}) {
        EXPECT_TRUE(UiTest::findIn<ChecklistLine>(w, "line-s1-a")->isTicked());
        EXPECT_TRUE(UiTest::findIn<ChecklistLine>(w, "line-s1-b")->isTicked());
        EXPECT_FALSE(UiTest::findIn<ChecklistLine>(w, "line-s1-c")->isTicked());
        EXPECT_EQ(UiTest::findIn<ChecklistLine>(w, "line-s1-a")->whoText(), "P. Neri · 09:30");
        EXPECT_EQ(UiTest::findIn<ChecklistLine>(w, "line-s1-b")->whoText(), "O. Riva · 09:30");
        // Two of the three lines of s1 are ticked, one from each device.
        EXPECT_EQ(UiTest::findIn<ProgressPill>(UiTest::findIn(w, "section-s1"), "progress-pill")->text(), "2/3");
    }
    const auto stored = server->record("checklistRun:h1");
    ASSERT_TRUE(stored);
    // A tick's key is built from the checklist, the section and the line: "checklist:start", s1
    // and a give t.start.s1.a. The server keeps the value under "v", and "by" names the person who
    // ticked, so each crew member's tick stays their own.
    EXPECT_EQ(stored->fields.at("t.start.s1.a").at("v").at("by"), Json("u-pia"));
    EXPECT_EQ(stored->fields.at("t.start.s1.b").at("v").at("by"), Json("u-otto"));

    // The copilot turns the hoist off: the hoist section goes on both devices.
    UiTest::clickOn(UiTest::findIn(copilotWindow.get(), "option-hoist"));
    // The copilot syncs first because the change starts there; the other way round the pilot would
    // fetch before the server had it.
    copilot->syncOnce();
    pilot->syncOnce();
    UiTest::pump();
    EXPECT_EQ(pilotWindow->findChild<QWidget*>("section-s2"), nullptr);

    // Unticking on one device and a forged tick in another's name: the server keeps the rest.
    UiTest::clickOn(UiTest::findIn(pilotWindow.get(), "line-s1-b"));
    // Sent on its own before the forged tick is written, so the removal does not travel in the
    // same sync as the change that the server refuses.
    pilot->syncOnce();
    // Goes round ChecklistWrites and writes the record directly, since the aim is a tick that
    // names u-otto while Pia is signed in.
    pilot->repo.patch(ChecklistRun::recordType, "checklistRun:h1",
                      {{"t.start.s1.c", Json(ChecklistTick{"u-otto", checklistNow(pilot->repo)}.toJson())}});
    pilot->syncOnce();
    copilot->syncOnce();
    UiTest::pump();
    // This tick was Otto's and Pia took it away: removing another's tick is accepted, setting one
    // in another's name is not. The copilot's window is the one to look at, because it shows what
    // came through the server.
    EXPECT_FALSE(UiTest::findIn<ChecklistLine>(copilotWindow.get(), "line-s1-b")->isTicked());
    EXPECT_FALSE(UiTest::findIn<ChecklistLine>(copilotWindow.get(), "line-s1-c")->isTicked());
    EXPECT_TRUE(UiTest::findIn<ChecklistLine>(copilotWindow.get(), "line-s1-a")->isTicked());
}

namespace {

// One device without a server: a signed-in person, a helicopter and a checklist for its type. The
// directory is declared before the repo, so the repo is destroyed first and the database file is
// closed before its directory goes.
struct ChecklistDesk {
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    // Shared with the clock function of the repo, which holds its own reference. Changing the
    // number moves the time for the repo and all that asks it.
    std::shared_ptr<std::int64_t> now = std::make_shared<std::int64_t>(kStartMillis);
    std::unique_ptr<Repo> repo;

    // Takes a single role name in spite of the plural; it becomes the one entry of the person's
    // role list.
    explicit ChecklistDesk(const char* roles = "secretary")
    {
        repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath("cl.db"), .wall = [n = now] { return *n; }});
        repo->patch(Person::recordType, "u-olga",
                    {{"firstName", Json("Olga")}, {"lastName", Json("Sala")}, {"roles", Json(JsonArray{roles})}});
        repo->setUser(QStringLiteral("u-olga"));
        repo->patch("heliType", "ht1", {{"name", Json("AW169")}});
        repo->patch("helicopter", "h1", {{"registration", Json("I-BRVA")}, {"typeId", Json("ht1")}, {"model", Json("AW169")}});
        // The checklist names type ht1 and no helicopter; h1 gets it because its typeId is the
        // same. A test that drops either typeId would find no checklist on the screen.
        repo->patch(Checklist::recordType, "checklist:start",
                    {{"name", Json("Normal")}, {"typeId", Json("ht1")}, {"sections", JsonText::parse(std::string_view(clSections))}});
    }
};

} // namespace

TEST(ChecklistEditor, ALineAddedInTheEditorShowsInTheRunningChecklist)
{
    ChecklistDesk desk;
    auto* screen = new ChecklistsScreen(*desk.repo);
    auto window = clShow(screen);
    UiTest::clickOn(UiTest::findIn(window.get(), "section-s1"));
    UiTest::clickOn(UiTest::findIn(window.get(), "line-s1-a"));
    ASSERT_TRUE(UiTest::findIn<ChecklistLine>(window.get(), "line-s1-a")->isTicked());

    UiTest::clickOn(UiTest::findIn(window.get(), "edit-checklists"));
    PageStack* stack = window->findChild<PageStack*>();
    // Depth counts the running checklist as 1, the list of checklists as 2 and the editor as 3.
    // The pages below stay alive, which is why the next lookups start from stack->top() and not
    // from the window.
    ASSERT_EQ(stack->depth(), 2);
    UiTest::clickOn(UiTest::findIn(stack->top(), "admin-checklist:start"));
    ASSERT_EQ(stack->depth(), 3);
    QWidget* editor = stack->top();
    UiTest::clickOn(UiTest::findIn(editor, "item-add-s1"));
    // Looked up while it is open: the click has returned, so the dialog must not block the caller.
    // A dialog run to its end inside the click would hang the test here.
    QDialog* dialog = window->findChild<QDialog*>("item-dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "New line");
    // The blanks around the text are typed on purpose; the stored text compared below has none.
    QTest::keyClicks(UiTest::findIn(dialog, "item-text"), "  ROTOR BRAKE ");
    QTest::keyClicks(UiTest::findIn(dialog, "item-value"), "OFF");
    UiTest::clickOn(UiTest::findIn(dialog, "item-ok"));
    UiTest::pump();

    // Read back from the store rather than from the editor's widgets, so this proves that the line
    // was saved and not just shown.
    const ChecklistSection s1 = *ChecklistLookups::checklist(*desk.repo, "checklist:start")->section("s1");
    ASSERT_EQ(s1.items.size(), 4);
    EXPECT_EQ(s1.items[3].text, "ROTOR BRAKE");
    EXPECT_EQ(s1.items[3].value, "OFF");
    EXPECT_EQ(s1.items[3].role, std::nullopt);

    // Back on the running checklist: the new line is there, numbered on, and the tick kept.
    stack->popToRoot();
    UiTest::pump();
    // The new line's id is made by the program, so the widget's name can be put together only from
    // the stored line.
    const QString lineName = "line-s1-" + s1.items[3].id;
    auto* line = UiTest::findIn<ChecklistLine>(window.get(), lineName);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->numberText(), "4.");
    EXPECT_FALSE(line->isTicked());
    EXPECT_TRUE(UiTest::findIn<ChecklistLine>(window.get(), "line-s1-a")->isTicked());
    // The total grew from 3 to 4 with the new line while the one tick stayed.
    EXPECT_EQ(UiTest::findIn<ProgressPill>(UiTest::findIn(window.get(), "section-s1"), "progress-pill")->text(), "1/4");
    window->grab().save(UiTest::screenshotDir() + "/checklists-running.png");
}

TEST(ChecklistWritesText, TicksNamesAndSummaries)
{
    // A fixed Tuesday noon in the local zone. The times below are built in the same zone, so the
    // results do not depend on where the test runs.
    const QDateTime now = QDateTime(QDate(2024, 5, 7), QTime(12, 0), localZone());
    EXPECT_EQ(tickTime(QDateTime(QDate(2024, 5, 7), QTime(7, 5), localZone()), now), "07:05");
    EXPECT_EQ(tickTime(QDateTime(QDate(2024, 5, 5), QTime(22, 40), localZone()), now), "Sun 22:40");
    // Seven days back is a Tuesday as well, the same weekday as now. The weekday is still written,
    // since the dates are what differ; comparing weekdays alone would give a bare "12:00", as if
    // it were today.
    EXPECT_EQ(tickTime(QDateTime(QDate(2024, 4, 30), QTime(12, 0), localZone()), now), "Tue 12:00");
    EXPECT_EQ(shortPersonName(std::nullopt), "Someone");
    // With no run stored the summary names all three options, so a missing configuration counts as
    // everything switched on.
    EXPECT_EQ(configurationSummary(std::nullopt), "First flight of the day · External power · Hoist");
    EXPECT_EQ(qrhSizeText(std::nullopt), "");
    EXPECT_EQ(qrhSizeText(2'345'678), " (2.3 MB)");
    // Megabytes are millions of bytes. Below ten million there is one decimal, so 9.99 rounds to
    // "10.0"; from ten million on there is none, which gives "10". The choice is made on the size
    // before rounding.
    EXPECT_EQ(qrhSizeText(9'990'000), " (10.0 MB)");
    EXPECT_EQ(qrhSizeText(10'000'000), " (10 MB)");
    EXPECT_EQ(powerMarginText(12.5), "+12.5");
    EXPECT_EQ(powerMarginText(12), "+12");
    // Zero carries a plus sign like any margin that is not negative.
    EXPECT_EQ(powerMarginText(0), "+0");
    EXPECT_EQ(powerMarginText(-3), "-3");
    EXPECT_EQ(sectionIcon("BEFORE TAKEOFF"), "flight_takeoff");
    EXPECT_EQ(sectionIcon("Engine shutdown"), "power_settings_new");
    // A title that matches no known word falls back to the general icon.
    EXPECT_EQ(sectionIcon("Misc"), "checklist");
    // The id becomes part of a file name in the QRH directory, so path separators, dots that lead
    // upwards, colons, blanks and an empty id are refused. Letters, digits, underscore and hyphen
    // pass.
    for (const char* bad : {"../x", "a/b", "a:b", "", "a b"}) EXPECT_FALSE(isQrhDocumentId(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(isQrhDocumentId("0123abc_DEF-9"));
}

TEST(ChecklistClearing, ClearingOneChecklistLeavesOthersAndOptions)
{
    ChecklistDesk desk;
    ChecklistWrites::setTick(*desk.repo, "h1", "checklist:start", "s1", "a", true);
    // A second checklist in the same run record, with the same section and line ids. Only the
    // prefix of the key keeps the two apart when one is cleared.
    ChecklistWrites::setTick(*desk.repo, "h1", "checklist:other", "s1", "a", true);
    ChecklistWrites::setChecklistOption(*desk.repo, "h1", ChecklistRun::optHoist, false);
    *desk.now += 13LL * 3600 * 1000;
    // Set after the clock has moved 13 hours, so the run holds one expired tick and one fresh tick
    // of the same checklist. Clearing must go by the stored keys and not by the ticks that still
    // count.
    ChecklistWrites::setTick(*desk.repo, "h1", "checklist:start", "s1", "b", true);
    ChecklistWrites::clearTicks(*desk.repo, "h1", ChecklistRun::checklistPrefix("checklist:start"));
    const auto run = checklistRunOf(*desk.repo, "h1");
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->tickKeys("t.start.").isEmpty()) << "the expired tick goes too";
    EXPECT_EQ(run->tickKeys("t.other."), QStringList{"t.other.s1.a"});
    EXPECT_FALSE(run->option(ChecklistRun::optHoist));
    desk.repo->setUser(std::nullopt);
    // A tick needs the name of the person who made it, so without a user the write leaves the
    // record as it was.
    ChecklistWrites::setTick(*desk.repo, "h1", "checklist:start", "s1", "a", true);
    EXPECT_TRUE(checklistRunOf(*desk.repo, "h1")->tickKeys("t.start.").isEmpty()) << "nobody signed in writes no tick";
}

TEST(CockpitGeometryTest, FitCutOutAndDrawnBoxes)
{
    const QSizeF picture = CockpitGeometry::pictureSize(707.3187375941657, 1000);
    const QTransform t = CockpitGeometry::fit(picture, picture, {CockpitArea{0.4, 0.4, 0.1, 0.05, {}}});
    // To fill the picture the area would need a tenfold scale across and twentyfold down, from 1 /
    // 0.1 and 1 / 0.05. The scale stays at 5, which keeps some of the surroundings in view.
    EXPECT_DOUBLE_EQ(t.m11(), 5.0);
    const QRectF cut = CockpitGeometry::closeUp({CockpitArea{0.5, 0.5, 0.01, 0.01, {}}});
    // A tiny area gets a border: 0.03 to each side, so 0.50 to 0.51 becomes 0.47 to 0.54, and 0.02
    // above and below, so it becomes 0.48 to 0.53.
    EXPECT_NEAR(cut.left(), 0.47, 1e-9);
    EXPECT_NEAR(cut.right(), 0.54, 1e-9);
    EXPECT_NEAR(cut.top(), 0.48, 1e-9);
    EXPECT_NEAR(cut.bottom(), 0.53, 1e-9);
    // Dragged from the lower right to the upper left. The corners are put in order, so x is the
    // smaller 0.05 and the height is 0.20 - 0.10, not a negative number.
    const auto box = CockpitGeometry::boxFromDrag({0.10, 0.20}, {0.05, 0.10});
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->x, 0.05, 1e-9);
    EXPECT_NEAR(box->h, 0.10, 1e-9);
    EXPECT_FALSE(CockpitGeometry::boxFromDrag({0.1, 0.1}, {0.1, 0.1}));
    // One side that is too small is enough to refuse the box: this one is 0.1 high but only 0.004
    // wide. With 0.0041 in the next line it is accepted.
    EXPECT_FALSE(CockpitGeometry::boxFromDrag({0.1, 0.1}, {0.104, 0.2}));
    EXPECT_TRUE(CockpitGeometry::boxFromDrag({0.1, 0.1}, {0.1041, 0.2}));
    // The drag ends outside the picture at 1.4 and 1.2. The box is cut at the edge, so x + w comes
    // to 1.0 and its start stays where the drag began.
    const auto edge = CockpitGeometry::boxFromDrag({0.9, 0.9}, {1.4, 1.2});
    ASSERT_TRUE(edge);
    EXPECT_NEAR(edge->x + edge->w, 1.0, 1e-9);
}

TEST(PowerCheckFormTest, TypedValuesStayAndAnUntouchedCheckLeavesNoTrace)
{
    ChecklistDesk desk("pilot");
    const Checklist checklist = *ChecklistLookups::checklist(*desk.repo, "checklist:start");
    const ChecklistSection section = *checklist.section("s1");
    // The check is in the store before its form opens. The form is then built and destroyed
    // without a touch, and its going must take the empty check away again.
    const auto empty = PowerCheckActions::record(*desk.repo, checklist, section, "h1");
    ASSERT_TRUE(empty);
    { PowerCheckForm form(*desk.repo, *empty); }
    EXPECT_TRUE(PowerCheckLookups::powerChecks(*desk.repo, "h1").isEmpty());

    const auto id = PowerCheckActions::record(*desk.repo, checklist, section, "h1");
    {
        auto* form = new PowerCheckForm(*desk.repo, *id);
        // The window owns the form and is declared inside this block, so the closing brace is what
        // leaves the form.
        auto window = clShow(form);
        QWidget* field = UiTest::findIn(form, "power-e1-tq");
        ASSERT_NE(field, nullptr);
        QLineEdit* tq = field->findChild<QLineEdit*>();
        ASSERT_NE(tq, nullptr);
        tq->setFocus();
        // Typed with a decimal comma; the value comes back as 92.5 below.
        QTest::keyClicks(tq, "92,5");
        // Left at once, before the save timer: the value must land before the emptiness test.
    }
    const QList<PowerCheck> checks = PowerCheckLookups::powerChecks(*desk.repo, "h1");
    // Exactly one: the untouched check from the first half has gone and the one with a value has
    // stayed.
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(powerEngineLine(checks[0], 1).left(10), "TQ 92.5%  ");
    EXPECT_EQ(powerEngineLine(checks[0], 2), "not recorded");
    EXPECT_TRUE(checks[0].failOnEqual()) << "an AW169 fails on a zero margin";
}

class QrhOfflineTest : public DevServerTest {};

TEST_F(QrhOfflineTest, AQrhIsFetchedOnceShownPageByPageAndFoundAgainOffline)
{
    auto pilot = signedInDevice("pia");
    clServerFields(*server, "u-pia", R"({"firstName":"Pia","lastName":"Neri","roles":["secretary"]})");
    pilot->syncOnce();
    const QByteArray pdf = clThreePagePdf();
    // The document's id is the SHA-256 of its bytes in hex, so the same file has the same id on
    // each device and a changed file gets a new one.
    const QString blobId = QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex());
    // The bytes go up before the checklist that names them, so no device can learn of a document
    // that the server cannot yet give. The get() rethrows what went wrong in the upload.
    ASSERT_NO_THROW(finish(pilot->session.client()->putBlob(blobId, pdf, "application/pdf"))->get());
    pilot->repo.patch(Checklist::recordType, "checklist:qrh",
                      {{"name", Json("QRH")}, {"kind", Json("abnormal")}, {"document", toJson(blobId)},
                       {"documentSize", Json(pdf.size())},
                       {"sections", JsonText::parse(std::string_view(R"([{"id":"f","title":"ENGINE FIRE","pages":[3,4,4]}])"))}});
    pilot->syncOnce();
    ASSERT_TRUE(server->record("checklist:qrh"));
    const Checklist shell(*pilot->repo.get("checklist:qrh"));
    const ChecklistSection section = *shell.section("f");
    const QString dir = qrhDirectory(pilot->repo);
    QrhDocuments& documents = QrhDocuments::of(pilot->repo);
    // Memory is emptied and the disk checked in the next line, so the loads below have the server
    // as their one source.
    documents.forgetMemory();
    ASSERT_FALSE(QrhDocuments::isOnDisk(dir, blobId));

    // Fetched from the server while nothing is kept; a second screen asking meanwhile shares
    // the one fetch and gets the same bytes.
    auto a = track(documents.load(pilot->session.client(), dir, blobId));
    // Asked before the event loop runs again, while the first fetch is still under way; that is
    // the state in which the second load has to join it.
    EXPECT_TRUE(documents.isLoading(blobId));
    auto b = track(documents.load(pilot->session.client(), dir, blobId));
    ASSERT_TRUE(spinUntil([&] { return a->done && b->done; }));
    ASSERT_NO_THROW(a->get());
    ASSERT_NO_THROW(b->get());
    ASSERT_EQ(a->get(), pdf) << "fetched from the server";
    EXPECT_EQ(b->get(), pdf);
    EXPECT_FALSE(documents.isLoading(blobId));
    EXPECT_TRUE(documents.inMemory(blobId));
    EXPECT_EQ(readQrhFile(dir, blobId), pdf) << "kept as the server sent it";
    // A .tmp file left beside the finished one would mean that the writing had not been brought to
    // its end.
    EXPECT_FALSE(QFile::exists(qrhFilePath(dir, blobId) + ".tmp"));

    // The program starts again without the server: the kept file serves, page by page.
    documents.forgetMemory();
    // With memory emptied and the server stopped, the file on disk is the one place left to read
    // from.
    server->stop();
    auto window = UiTest::shownWindow(600, 800);
    auto* layout = new QVBoxLayout(window.get());
    auto* button = new QrhPagesButton(pilot->repo, shell, section);
    // Page 4 is listed twice in the section and counts twice: the button tells how many pages will
    // be shown, not how many differ.
    EXPECT_EQ(button->text(), "Open the 3 QRH pages");
    layout->addWidget(button);
    auto* offline = new QrhPagesScreen(pilot->repo, shell, section);
    layout->addWidget(offline);
    // Waits for either outcome, so that a failure ends the wait early and the next line prints its
    // text instead of a bare timeout.
    ASSERT_TRUE(UiTest::waitUntil([&] { return offline->isReady() || !offline->failure().isEmpty(); }));
    EXPECT_EQ(offline->failure(), "");
    ASSERT_EQ(offline->pages().size(), 3);
    QImage p3, p4, p4again;
    p3.loadFromData(offline->pages()[0]);
    p4.loadFromData(offline->pages()[1]);
    p4again.loadFromData(offline->pages()[2]);
    // An A4 page is 595 points wide, which gives 595 * 170 / 72 = 1404.9, rounded to 1405 pixels.
    EXPECT_EQ(p3.width(), qRound(595 * 170 / 72.0)) << "rendered at 170 dpi";
    EXPECT_NE(p3, p4);
    EXPECT_EQ(p4, p4again);
    auto* tile = new QrhKeepTile(pilot->repo, shell);
    layout->addWidget(tile);
    // kept() is empty until the tile has looked at the disk, which differs from false, the answer
    // that the document is not there.
    ASSERT_TRUE(UiTest::waitUntil([&] { return tile->kept().has_value(); }));
    EXPECT_TRUE(*tile->kept());
    window->grab().save(UiTest::screenshotDir() + "/qrh-pages.png");

    // A document that was never kept, with no server to ask, is said to be missing.
    pilot->repo.patch(Checklist::recordType, "checklist:other", {{"name", Json("QRH 2")}, {"document", Json("abc123")}});
    const Checklist other(*pilot->repo.get("checklist:other"));
    auto* missing = new QrhPagesScreen(pilot->repo, other, section);
    layout->addWidget(missing);
    ASSERT_TRUE(UiTest::waitUntil([&] { return !missing->failure().isEmpty(); }));
    EXPECT_EQ(missing->failure(), "The QRH is not on this device yet. Connect to the server once to keep it.");
    // The section's title stands where the page's title would, after the back arrow, and a long
    // one is cut with an ellipsis.
    auto* title = missing->findChild<ElidedLabel*>(QStringLiteral("qrh-title"));
    ASSERT_TRUE(title);
    EXPECT_FALSE(missing->findChild<QLabel*>(QStringLiteral("page-title"))->isVisible());
    EXPECT_LT(title->mapTo(missing, QPoint(0, 0)).x(), missing->width() / 4);
    // 200 wide letters cannot fit in a window of 600 pixels, whatever the font, so the label has
    // to cut them.
    title->setFullText(QString(200, QChar(u'W')));
    UiTest::pump();
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().size();
    server->restart();
}

// The application's font is sized in pixels; a heading made larger from it stays larger.
TEST(ChecklistHeadings, ALargerHeadingFromAPixelSizedFontIsLarger)
{
    const QFont before = QApplication::font();
    QFont pixels = before;
    // A font sized in pixels reports a point size of -1. A heading computed as point size plus 3
    // would ask for 2 points and come out tiny instead of larger.
    pixels.setPixelSize(15);
    QApplication::setFont(pixels);
    std::unique_ptr<QLabel> heading(checklistBold(QStringLiteral("Exterior inspection"), 3));
    // Put back before the checks, so that a failing check cannot leave the changed font to the
    // tests that follow.
    QApplication::setFont(before);
    EXPECT_EQ(QFontInfo(heading->font()).pixelSize(), 19);
    EXPECT_TRUE(heading->font().bold());
}

TEST(MaintenanceChecklist, ATechnicianTicksATaskAndSeesWhenAndByWhomInFull)
{
    ChecklistDesk desk("technician");
    desk.repo->patch(Checklist::recordType, "checklist:mx",
                     {{"name", Json("Daily inspection")}, {"helicopterId", Json("h1")}, {"discipline", Json("maintenance")},
                      {"sections", JsonText::parse(std::string_view(R"([
                         {"id":"m1","title":"AIRFRAME","note":"Walk round first","items":[
                            {"id":"x","text":"Main rotor blades","value":"Daily","note":"Check for erosion"},
                            {"id":"y","text":"Tail rotor","value":"25 h","note":"Check the pitch links"}]},
                         {"id":"m2","title":"CABIN","note":"Nothing to inspect yet","items":[]}])"))}});
    // A tick of three days ago still counts.
    const QDateTime old = QDateTime::fromMSecsSinceEpoch(kStartMillis, Qt::UTC).addDays(-3);
    // Written directly into the run because setTick takes no time and would stamp the tick with
    // the present. An ordinary checklist's tick has expired after 13 hours, as the clearing test
    // shows; a maintenance tick must not.
    desk.repo->patch(ChecklistRun::recordType, "checklistRun:h1", {{"t.mx.m1.y", Json(ChecklistTick{"u-olga", old}.toJson())}});
    auto* screen = new ChecklistsScreen(*desk.repo);
    auto window = clShow(screen, 1000, 900);
    ASSERT_NE(UiTest::findIn(window.get(), "maintenance-body"), nullptr) << "a technician sees the maintenance body";
    // Four columns in each of two sections. The second section has no tasks and still gets its
    // heads.
    EXPECT_EQ(window->findChildren<QLabel*>("mx-column-head").size(), 8) << "the heads of both sections when wide";
    QWidget* tail = UiTest::findIn(window.get(), "mx-m1-y");
    ASSERT_NE(tail, nullptr);
    auto* last = UiTest::findIn<QLabel>(tail, "mx-last");
    ASSERT_NE(last, nullptr);
    // The expected text uses the program's own day wording, so what is tested is the arrangement:
    // day and time in the first line, the name in the second.
    EXPECT_EQ(last->text(), maintenanceTickDay(old) + " " + toLocal(old).toString("HH:mm") + "\nO. Sala");
    // Nothing of the two lines is cut: both fit the width they were given.
    const QFontMetrics metrics(last->font());
    // Measured in the label's own font line by line, because the width of the whole text would not
    // show which of the two lines is too long.
    for (const QString& line : last->text().split('\n')) EXPECT_LE(metrics.horizontalAdvance(line), last->width()) << line.toStdString();
    EXPECT_LE(UiTest::findIn(tail, "mx-status")->width(), 150);
    // The book of the manual extract is an icon, not a character the font may lack.
    EXPECT_NE(UiTest::findIn(tail, "mx-book"), nullptr);
    // 0xD83D is the first half of the UTF-16 pair for the characters U+1F400 to U+1F7FF, so this
    // finds a pictograph from that range in the text of any label in the window.
    for (QLabel* l : window->findChildren<QLabel*>()) EXPECT_FALSE(l->text().contains(QChar(0xD83D))) << l->text().toStdString();

    // "Done" on the other task, then "Clear" on it.
    QWidget* blades = UiTest::findIn(window.get(), "mx-m1-x");
    UiTest::clickOn(UiTest::findIn(blades, "mx-done"));
    UiTest::pump();
    // Looked up again because the tick may rebuild the rows, and the pointer from before the click
    // may then belong to a deleted widget.
    blades = UiTest::findIn(window.get(), "mx-m1-x");
    ASSERT_NE(UiTest::findIn<QLabel>(blades, "mx-last"), nullptr);
    EXPECT_TRUE(UiTest::findIn<QLabel>(blades, "mx-last")->text().endsWith("\nO. Sala"));
    UiTest::clickOn(UiTest::findIn(blades, "mx-clear"));
    UiTest::pump();
    // A cleared task reads as null in the run, the same as one that was never done, and so the row
    // offers "Done" again.
    EXPECT_TRUE(checklistRunOf(*desk.repo, "h1")->record()[QStringLiteral("t.mx.m1.x")].is_null());
    EXPECT_NE(UiTest::findIn(UiTest::findIn(window.get(), "mx-m1-x"), "mx-done"), nullptr);

    // Narrower than 760: stacked rows without heads.
    const auto list = ChecklistLookups::checklist(*desk.repo, "checklist:mx");
    const MaintenanceChecklistView narrow(*desk.repo, *list, "h1", 759);
    EXPECT_TRUE(narrow.findChildren<QLabel*>("mx-column-head").isEmpty());
    // The limit itself counts as wide: 760 has the heads, 759 does not. Both views are built with
    // the width as an argument, so no window has to be resized.
    const MaintenanceChecklistView wide(*desk.repo, *list, "h1", 760);
    EXPECT_EQ(wide.findChildren<QLabel*>("mx-column-head").size(), 8);
}

TEST(ChecklistAdmin, EachRowShowsTheIconOfItsKind)
{
    ChecklistDesk desk;
    desk.repo->patch(Checklist::recordType, "checklist:qrh",
                     {{"name", Json("QRH")}, {"typeId", Json("ht1")}, {"kind", Json("abnormal")}, {"sections", Json(JsonArray{})}});
    auto window = clShow(new ChecklistAdminScreen(*desk.repo, "h1"));
    // The desk's own checklist has no kind and gets the general icon; the one added above is
    // "abnormal" and gets the warning.
    const struct {
        const char* row;
        const char* icon;
    } cases[] = {{"admin-checklist:start", "checklist"}, {"admin-checklist:qrh", "warning_amber"}};
    for (const auto& c : cases) {
        QWidget* row = UiTest::findIn(window.get(), c.row);
        ASSERT_NE(row, nullptr) << c.row;
        auto* icon = row->findChild<IconLabel*>("row-icon");
        ASSERT_NE(icon, nullptr) << c.row;
        EXPECT_EQ(icon->iconName(), c.icon);
    }
}

TEST(ChecklistHelicopterCard, TheModelShowsBesideTheRegistrationInTheMutedColour)
{
    ChecklistDesk desk;
    // Applied before the screen is built, so that the label takes its colours from the night theme
    // from the start.
    applyDisplayTheme(ResolvedDisplay::night);
    auto window = clShow(new ChecklistsScreen(*desk.repo));
    auto* card = UiTest::findIn(window.get(), "heli-card");
    ASSERT_NE(card, nullptr);
    auto* text = UiTest::findIn<QLabel>(card, "heli-button-text");
    ASSERT_NE(text, nullptr);
    // Drawn, the model's letters are in the muted colour, not the label's default black.
    const QColor muted = displayThemeOf(text).scheme.onSurfaceVariant;
    const QImage shot = text->grab().toImage();
    // Counts pixels in the right half of the label, where the model stands after the registration.
    int close = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = shot.width() / 2; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Smoothed letter edges blend with the background, so a match is a sum of channel
            // differences under 40: off by 10, 15 and 10 gives 35 and counts, off by 20 in each
            // gives 60 and does not.
            if (std::abs(c.red() - muted.red()) + std::abs(c.green() - muted.green()) + std::abs(c.blue() - muted.blue()) < 40) ++close;
        }
    // More than ten, so that a few blended pixels that happen to come near the colour are not
    // enough.
    EXPECT_GT(close, 10) << "the model is drawn in the muted colour";
}

TEST(CockpitPictures, TheProgramDrawsEachCockpitWithItsPanelsWhereTheZonesAre)
{
    for (const char* type : {"AW139", "AW169"}) {
        SCOPED_TRACE(type);
        const CockpitMap* map = CockpitMap::of(QString::fromLatin1(type));
        ASSERT_NE(map, nullptr);
        const QImage picture = cockpitPicture(*map);
        ASSERT_FALSE(picture.isNull());
        EXPECT_NEAR(double(picture.width()) / picture.height(), CockpitMap::aspect, 0.002);
        // Counts the distinct colours in a part of the picture given in fractions of its size. It
        // looks at every second pixel in both directions, which is enough for a panel and keeps
        // the test quick.
        const auto colours = [&](const QRectF& fraction) {
            QSet<QRgb> seen;
            // At least one pixel each way, so a very thin zone is still sampled. The loops run up
            // to and including right() and bottom(), which in a QRect are the last pixels inside.
            const QRect r(int(fraction.x() * picture.width()), int(fraction.y() * picture.height()),
                          std::max(1, int(fraction.width() * picture.width())), std::max(1, int(fraction.height() * picture.height())));
            // The mask drops the alpha and the low four bits of each channel, so 0xFF123456
            // becomes 0x103050. Shades that differ slightly count as one colour, and a smooth
            // gradient does not pass for details.
            for (int y = r.top(); y <= r.bottom(); y += 2)
                for (int x = r.left(); x <= r.right(); x += 2) seen.insert(picture.pixel(x, y) & 0xF0F0F0);
            return seen.size();
        };
        // Every zone is drawn as a panel or a display with details, not an empty outline.
        for (const CockpitZone& z : map->zones()) EXPECT_GE(colours({z.x, z.y, z.w, z.h}), 4) << z.id.toStdString();
        // Sky through the windshield beside the overhead console: blue above all.
        const QColor sky = picture.pixelColor(int(0.12 * picture.width()), int(0.12 * picture.height()));
        // The margin of 40 rules out grey, where blue and red are about equal.
        EXPECT_GT(sky.blue(), sky.red() + 40);
        // The left flight display shows its sky over its ground.
        if (const auto pfd = std::find_if(map->zones().begin(), map->zones().end(), [](const CockpitZone& z) { return z.id == u"pfd-l"; });
            pfd != map->zones().end()) {
            // Both samples lie on the middle line of the display, at 30 and 75 percent of its
            // height, so that one falls above the horizon and one below. A map without this zone
            // skips the check.
            const QColor upper = picture.pixelColor(int((pfd->x + pfd->w / 2) * picture.width()), int((pfd->y + pfd->h * 0.3) * picture.height()));
            const QColor lower = picture.pixelColor(int((pfd->x + pfd->w / 2) * picture.width()), int((pfd->y + pfd->h * 0.75) * picture.height()));
            EXPECT_GT(upper.blue(), upper.red());
            EXPECT_GT(lower.red(), lower.blue());
        }
        picture.save(UiTest::screenshotDir() + QStringLiteral("/cockpit-%1.png").arg(QString::fromLatin1(type)));
    }
}
