// The check-in desk against the stand-in company server: a station login checks in a line
// flight from the server's manifest (one passenger after the ID question, one through the full
// dialog), adds a walk-in, sees everybody seated within the helicopter's limits, boards them and
// closes the check-in; the crew's device then finds the same flight on its Duty tab with the
// desk's figures, and the server refuses check-in changes from anyone but the desk.
#include "devserver_support.h"
#include "duty/tasking.h"
#include "line/terminal_desk.h"
#include "mb/mb_compute.h"
#include "model/lookups.h"
#include "routes/booking_manifests.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/ui_prefs.h"
#include "ui/terminal/day_list.h"
#include "ui/terminal/leg_block.h"
#include "ui/terminal/terminal_flight.h"
#include "ui/terminal/terminal_screen.h"
#include "ui/today/today_screen.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// Four cabin seats, the front two by the doors, within a simple envelope.
MbDefinition terminalTestCabin()
{
    // The cabin is kept simple so results can be worked out by hand. The empty moment is mass
    // times arm, 1900 × 3400, and the envelope carries the same pair 3000 and 3800 at both 1800
    // and 3000, so the limits do not shift with the mass.
    MbDefinition d;
    d.model = QStringLiteral("H135");
    d.emptyMass = 1900;
    d.emptyMoment = 1900 * 3400.0;
    d.pilotArm = 2500;
    d.copilotArm = 2500;
    d.fuelArm = 3500;
    d.mtom = 3000;
    d.envelope = {{1800, 3000, 3800}, {3000, 3000, 3800}};
    // The label is the id in capitals, s1 becoming S1. The boarding list test compares the seat
    // column with these labels, while the plan and the mass calculation work with the lower-case
    // ids.
    const auto seat = [](const char* id, int preference, bool nearExit) {
        MbStation s;
        s.id = QString::fromLatin1(id);
        s.label = QString::fromLatin1(id).toUpper();
        s.preference = preference;
        s.nearExit = nearExit;
        s.maxKg = 150;
        return s;
    };
    // Preferences run from 1 to 4 from front to rear, and the two best seats are the ones near an
    // exit. A child kept away from the doors therefore lands on s3, the best of the remaining
    // seats, which is the result two tests rely on.
    d.rows = {MbRow{QStringLiteral("Front"), 3300, {seat("s1", 1, true), seat("s2", 2, true)}},
              MbRow{QStringLiteral("Rear"), 4000, {seat("s3", 3, false), seat("s4", 4, false)}}};
    return d;
}

// Fixture shared by the desk tests. A test calls company() first to fill the server, may then
// alter the stored manifest, and only afterwards signs a device in, because signedIn()
// synchronises once and the screens are built on what that brought.
class TerminalDevServerTest : public DevServerTest {
protected:
    void company()
    {
        // The password is the user name plus "-password". signedIn() builds the same text, so the
        // two have to change together.
        for (const char* name : {"tina", "anna"}) server->addUser(name, std::string(name) + "-password");
        // The desk login has both the station role and the terminalStaff flag, while the pilot
        // login below has neither. That difference is what the test of refused writes depends on.
        store("u-tina", "user",
             {{"firstName", "Tina"}, {"lastName", "Moser"}, {"roles", JsonArray{"station"}}, {"terminalStaff", true}, {"active", true}});
        store("u-anna", "user", {{"firstName", "Anna"}, {"lastName", "Rossi"}, {"roles", JsonArray{"pilot"}}, {"active", true}});
        store("settings", "settings", {{"dayStartHour", 8}, {"nightStartHour", 20}});
        store("b-1", "base", {{"name", "North"}});
        store("a-line", "activity",
             {{"name", "Line"}, {"operation", "line"}, {"baseId", "b-1"}, {"active", true}, {"shifts", JsonArray{"day"}},
              {"roles", JsonArray{"commander"}}, {"forms", JsonArray{"loadsheet"}}});
        // The helicopter's configuration holds the same definition that the first test later feeds
        // into computeMassBalance(), so the page's seat plan and the test's own calculation speak
        // of the same stations.
        store("h-1", "helicopter",
             {{"registration", "I-LINE"}, {"active", true}, {"baseId", "b-1"},
              {"configs", JsonArray{JsonObject{{"id", "cabin"}, {"name", "Cabin"}, {"mb", terminalTestCabin().toJson()}}}}});
        // The record's id joins activity, date and shift, and the Duty tab's start button carries
        // this id in its name. The "p.u-anna" field puts the pilot on the duty and helicopterId
        // links it to the machine of the line flight.
        store("roster:a-line:2024-05-01:day", "roster",
             {{"activityId", "a-line"}, {"date", "2024-05-01"}, {"shift", "day"}, {"p.u-anna", true}, {"helicopterId", "h-1"}});
        JsonObject tasking = Tasking::fields("h-1", {TaskPoint{.lat = 46.6, .lon = 11.4, .name = "Pralto"}}, true, std::nullopt);
        tasking["sentBy"] = "u-tina";
        tasking["sentAt"] = "2024-05-01T07:00:00.000Z";
        store("tasking:line-1", "tasking", tasking);
        // The flight record and the manifest stored below describe the same people: two adults and
        // one child, with ids bk-1 to bk-3 and masses 82, 35 and 96 in both. The taskingId ties
        // the flight to the record the crew later finds on the Duty tab.
        store("lineFlight:1", "lineFlight",
             {{"departAt", "2024-05-01T10:00:00.000Z"}, {"helicopterId", "h-1"}, {"baseId", "b-1"}, {"maxPax", 4}, {"status", "open"},
              {"bookedAdults", 2}, {"bookedChildren", 1}, {"taskingId", "tasking:line-1"},
              {"from", JsonObject{{"lat", 46.5}, {"lon", 11.3}, {"name", "Valdora"}}},
              {"to", JsonObject{{"lat", 46.6}, {"lon", 11.4}, {"name", "Pralto"}}},
              {"expectedPax", JsonArray{JsonObject{{"s", "bk-1"}, {"kg", 82}}, JsonObject{{"s", "bk-2"}, {"kg", 35}, {"c", "child"}},
                                        JsonObject{{"s", "bk-3"}, {"kg", 96}}}}});
        // The manifest is written straight into the server's database under its lock, beside the
        // records put in by store(). The lock is given back when company() returns, before a
        // device signs in.
        auto db = server->server().database().lock();
        // The three passengers differ on purpose. bk-1 has a document and an account, so one tap
        // is enough and an identity card can be shown; bk-2 is a child with a document; bk-3 has
        // neither, which leads to the ID question. bk-1 and bk-2 share booking B1.
        DevServer::BookingManifests::put(
            db, "lineFlight:1",
            JsonText::parse(std::string_view(
                                R"([{"id":"bk-1","bookingId":"B1","name":"Greta Lanz","massKg":82,"declaredKg":72,"documents":1,"bookingRef":"W7K1","userId":"u-greta"},)"
                                R"({"id":"bk-2","bookingId":"B1","name":"Mia Lanz","category":"child","massKg":35,"documents":1,"bookingRef":"W7K1"},)"
                                R"({"id":"bk-3","bookingId":"B3","name":"Jon Frei","massKg":96,"bookingRef":"W7K3"}])"))
                .as_array());
    }

    std::shared_ptr<Device> signedIn(const std::string& name)
    {
        // The sync after the sign-in fills the device's store, so a screen built right afterwards
        // already finds the flight and the user's own record.
        auto d = device();
        d->signIn(server->address(), QString::fromStdString(name), QString::fromStdString(name + "-password"));
        d->syncOnce();
        return d;
    }

    // Gives null when no passenger has the id. The result points into the page's own list, so the
    // tests look the passenger up afresh in each wait instead of keeping the pointer while the
    // page takes in new data.
    const ManifestPax* pax(TerminalFlight* page, const char* id)
    {
        for (const ManifestPax& p : page->manifest())
            if (p.id == QLatin1String(id)) return &p;
        return nullptr;
    }

    // Finds a descendant by both type and object name and gives it time to become visible. The
    // type matters: "terminal-walkin" names a button on the page as well as the dialog it opens,
    // and asking for a QDialog picks the right one.
    template <typename W = QWidget>
    W* waitFor(QWidget* root, const QString& name)
    {
        W* found = nullptr;
        UiTest::waitUntil([&] { return (found = root->findChild<W*>(name)) && found->isVisible(); });
        return found;
    }

    // Owns the top-level window. The layouts, screens and page stacks made with new become its
    // children through Qt's parent tree and are deleted along with it.
    std::unique_ptr<QWidget> window;
};

// A missing button fails the test with its name, but the assertion leaves just this helper, and
// the calling test goes on. QAbstractButton::click() has no effect on a disabled button, so what
// the click should have caused is checked by the caller. The pump lets queued events run before
// that.
void terminalClick(QWidget* root, const QString& name)
{
    QAbstractButton* b = root->findChild<QAbstractButton*>(name);
    ASSERT_TRUE(b) << name.toStdString();
    b->click();
    UiTest::pump();
}

} // namespace

// Follows one flight through the desk's whole work. The steps build on each other: the seat plan,
// the load figures and the crew's total all use the masses entered during check-in, and the crew's
// device signs in only after the desk has synchronised the closing.
TEST_F(TerminalDevServerTest, ADeskChecksInAFlightAndTheCrewSeesItOnTheDutyTab)
{
    company();
    advance(3600 * 1000); // 08:30
    auto desk = signedIn("tina");

    window = UiTest::shownWindow(1300, 1000);
    auto* layout = new QVBoxLayout(window.get());
    // The session is handed over along with the store because the page fetches the manifest from
    // the server. The flight record alone has no names or documents.
    auto* screen = new TerminalScreen(desk->repo, &desk->session);
    layout->addWidget(screen);
    UiTest::pump();
    ASSERT_TRUE(screen->findChild<QWidget*>("terminal-lineFlight:1")) << "today's flight is on the list";
    EXPECT_EQ(screen->findChild<QWidget*>("terminal-lineFlight:1")->findChild<QLabel*>("tile-state")->text(), "Not started");
    TerminalFlight* page = screen->shownFlight();
    ASSERT_TRUE(page) << "the wide layout shows the earliest flight";
    // The manifest arrives asynchronously, so the passenger buttons are looked up only once the
    // fetch is done and the three stored passengers are there.
    ASSERT_TRUE(spinUntil([&] { return page->fetchState() == TerminalFlight::Fetch::done && page->manifest().size() == 3; }));

    // Greta has an account: her identity card is one tap away; Jon, without one, has no such button.
    auto* idCard = page->findChild<QToolButton*>("terminal-idcard-bk-1");
    ASSERT_TRUE(idCard);
    EXPECT_EQ(idCard->toolTip(), "ID card");
    EXPECT_FALSE(page->findChild<QToolButton*>("terminal-idcard-bk-3"));
    idCard->click();
    // The card is searched among the application's top-level widgets by its object name, and the
    // wait ends as soon as a visible one is found.
    QDialog* card = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == u"id-card-dialog") card = qobject_cast<QDialog*>(w);
        return card != nullptr;
    }));
    EXPECT_EQ(card->windowTitle(), "ID card of Greta Lanz");
    card->close();
    UiTest::pump();

    // Greta has her ID on file: one tap checks her in.
    terminalClick(page, "terminal-checkin-bk-1");
    ASSERT_TRUE(spinUntil([&] { return pax(page, "bk-1") && pax(page, "bk-1")->checkedIn; }));

    // Jon has none: the desk asks to see it and sends the number in capitals.
    terminalClick(page, "terminal-checkin-bk-3");
    auto* ask = waitFor<QDialog>(window.get(), "terminal-ask-id");
    ASSERT_TRUE(ask);
    // The spaces and small letters are deliberate: the number must come back as "AB123", trimmed
    // and in capitals. No document type is chosen here, so the "CI" checked below is the
    // question's preset.
    ask->findChild<QLineEdit*>("terminal-ask-id-number")->setText(" ab123 ");
    terminalClick(ask, "terminal-id-seen");
    ASSERT_TRUE(spinUntil([&] { return pax(page, "bk-3") && pax(page, "bk-3")->checkedIn; }));
    EXPECT_EQ(pax(page, "bk-3")->docNumber, "AB123");
    EXPECT_EQ(pax(page, "bk-3")->docType, "CI");

    // Mia is weighed in the full dialog, with a decimal comma.
    terminalClick(page, "terminal-pax-bk-2");
    auto* dialog = waitFor<QDialog>(window.get(), "terminal-checkin");
    ASSERT_TRUE(dialog);
    // 33.5 differs from the booked 35 so that later sums show which of the two was used. The comma
    // has to be read as a decimal point; the check below expects exactly 33.5.
    dialog->findChild<QLineEdit*>("terminal-weighed")->setText("33,5");
    terminalClick(dialog, "terminal-save");
    // The wait is for the weighed mass, an optional value, because the next line dereferences it.
    // Saving the dialog also checks the passenger in, without a separate tap.
    ASSERT_TRUE(spinUntil([&] { return pax(page, "bk-2") && pax(page, "bk-2")->weighedKg; }));
    EXPECT_DOUBLE_EQ(pax(page, "bk-2")->weighedKg->toDouble(), 33.5);
    EXPECT_TRUE(pax(page, "bk-2")->checkedIn);

    // A walk-in who was not booked.
    terminalClick(page, "terminal-walkin");
    auto* walkIn = waitFor<QDialog>(window.get(), "terminal-walkin");
    ASSERT_TRUE(walkIn);
    auto* add = walkIn->findChild<QPushButton*>("walkin-add");
    // The name is what unlocks the button. It is still disabled here with nothing filled in, and
    // enabled once name, mass and bag have been typed.
    EXPECT_FALSE(add->isEnabled()) << "no name yet";
    walkIn->findChild<QLineEdit*>("walkin-name")->setText("Luca Neri");
    walkIn->findChild<QLineEdit*>("walkin-kg")->setText("88");
    walkIn->findChild<QLineEdit*>("walkin-bag")->setText("12");
    ASSERT_TRUE(add->isEnabled());
    add->click();
    ASSERT_TRUE(spinUntil([&] { return page->manifest().size() == 4; }));
    // A copy, not a reference, since the page's list may be replaced while the others board. The
    // walk-in's id is not known in advance, so it is taken from here to find the boarding button
    // later.
    const ManifestPax luca = page->manifest().back();
    EXPECT_TRUE(luca.walkIn);
    EXPECT_EQ(luca.name, "Luca Neri");
    EXPECT_DOUBLE_EQ(luca.weighedKg->toDouble(), 88);

    // Everybody has a seat; the child sits away from the doors.
    const std::optional<PaxSeatPlan> plan = page->plan();
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->ok());
    // s1 and s2 are near an exit, so the child gets s3, which has preference 3 against 4 for s4.
    EXPECT_EQ(plan->seatOf("bk-2"), "s3");
    ASSERT_TRUE(waitFor<QLabel>(page, "terminal-seats-ok"));
    // And the leg flies within the helicopter's limits with the masses the desk weighed.
    MbInput input;
    // The pilot's 85 and the fuel figure of 300 are this test's own assumptions; the passengers'
    // masses and bags come from the desk's manifest.
    input.picKg = 85;
    input.fob = 300;
    double bags = 0;
    for (const ManifestPax& p : page->manifest()) {
        const auto seat = plan->seatOf(p.id);
        ASSERT_TRUE(seat) << p.name.toStdString();
        // The weighed mass wins over the booked one where there is one. That gives 82 for bk-1,
        // 33.5 for bk-2, 96 for bk-3 and 88 for the walk-in, together 299.5.
        input.stationKg[*seat] = p.weighedKg ? p.weighedKg->toDouble() : p.massKg.toDouble();
        input.paxStations.insert(*seat);
        bags += p.bagKg ? p.bagKg->toDouble() : 0;
    }
    input.bagFrontKg = bags;
    // The masses entered add up to 1900 + 85 + 300 + 299.5 + 12 = 2596.5, which leaves about 400
    // below the limit of 3000. The balance is checked as well, through ok(), so a plan that put
    // people on unsuitable seats could fail here even with the mass in order.
    const MbResult mb = computeMassBalance(terminalTestCabin(), input);
    EXPECT_TRUE(mb.ok()) << mb.warnings.join("; ").toStdString();
    EXPECT_LT(mb.tom, 3000);
    // The page shows whole kilograms: the 299.5 of the four passengers reads as 300. The 12 kg bag
    // is counted on its own line and not in this figure.
    EXPECT_EQ(page->findChild<QLabel*>("load-on-board-value")->text(), "300 kg");
    EXPECT_EQ(page->findChild<QLabel*>("load-bags-value")->text(), "12 kg");

    EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + "/terminal-flight.png"));

    // Everybody boards, and the desk closes the check-in.
    for (const char* id : {"bk-1", "bk-2", "bk-3"}) {
        terminalClick(page, QStringLiteral("terminal-board-") + id);
        // The next passenger is tapped only after this one is shown as boarded, so the writes
        // follow one another.
        ASSERT_TRUE(spinUntil([&] { return pax(page, id) && pax(page, id)->boarded; })) << id;
    }
    terminalClick(page, "terminal-board-" + luca.id);
    ASSERT_TRUE(spinUntil([&] { return pax(page, luca.id.toLatin1().constData())->boarded; }));
    terminalClick(page, "terminal-close");
    ASSERT_TRUE(waitFor<QLabel>(page, "terminal-closed"));
    // Pushes the closing to the server before the crew's device signs in. The empty list of
    // refused patches then shows that the server accepted what the desk had written.
    desk->syncOnce();
    EXPECT_TRUE(desk->repo.refusedPatches().empty());

    // The crew's device, on the Duty tab: the duty's flight is the desk's flight.
    auto crew = signedIn("anna");
    // Declared before the crew's window, because the tab holds a pointer to it. Locals are
    // destroyed in reverse order, so the window and its tab go first.
    UiPrefs prefs(crew->repo);
    auto crewWindow = UiTest::shownWindow(900, 1100);
    auto* crewLayout = new QVBoxLayout(crewWindow.get());
    auto* tab = new TodayScreen(crew->repo, &prefs);
    crewLayout->addWidget(tab);
    UiTest::pump();
    // The duty is started before the tasking is looked for, and the sync that follows exchanges
    // the new state with the server.
    terminalClick(tab, "assigned-start-roster:a-line:2024-05-01:day");
    crew->syncOnce();
    UiTest::pump();
    EXPECT_TRUE(tab->findChild<QWidget*>("mission-tasking-tasking:line-1")) << "the line flight's tasking is on the Duty tab";
    const auto flight = LineFlightLookups::lineFlight(crew->repo, "lineFlight:1");
    ASSERT_TRUE(flight);
    EXPECT_EQ(flight->taskingId(), "tasking:line-1");
    EXPECT_TRUE(LineFlightTerminal::checkInClosed(*flight));
    // The list is optional: a flight the desk has not worked on may have none, which is different
    // from a list with nobody in it. It is checked before it is dereferenced.
    const auto onBoard = LineFlightTerminal::terminalPax(*flight);
    ASSERT_TRUE(onBoard);
    EXPECT_EQ(onBoard->size(), 4) << "the desk's passengers reached the crew";
    double kg = 0;
    for (const LoadPax& p : *onBoard) kg += p.kg;
    // 82 + 33.5 + 96 + 88 = 299.5. With the child's booked 35 in place of the weighed 33.5 the sum
    // would be 301, so this proves that the desk's weighing reached the crew. Bags are not part of
    // it.
    EXPECT_DOUBLE_EQ(kg, 299.5);
    EXPECT_EQ(TerminalDesk::checkInState(*flight), TerminalDesk::CheckInState::closed);
}

// Covers two things a desk sees in the rows: boarding as a switch that can be taken back, and a
// passenger whose record has no bookingId. The check-in call names the booking in its path, so
// without one there is nothing to address.
TEST_F(TerminalDevServerTest, ABoardingTheServerTookReadsOnBoardAndAPassengerWithoutABookingSaysSo)
{
    company();
    {
        // A passenger listed by the server without the booking the desk changes them by.
        auto db = server->server().database().lock();
        auto manifest = DevServer::BookingManifests::get(db, "lineFlight:1");
        // The record has no bookingId and no documents. Without the missing booking this passenger
        // would get the ID question like bk-3, which makes the absence of that dialog below
        // meaningful.
        manifest->passengers.push_back(JsonObject{{"id", "bk-4"}, {"name", "Ida Senn"}, {"massKg", 80}});
        DevServer::BookingManifests::put(db, "lineFlight:1", manifest->passengers, manifest->documents);
    }
    advance(3600 * 1000);
    auto desk = signedIn("tina");
    window = UiTest::shownWindow(1300, 1000);
    auto* layout = new QVBoxLayout(window.get());
    auto* screen = new TerminalScreen(desk->repo, &desk->session);
    layout->addWidget(screen);
    UiTest::pump();
    TerminalFlight* page = screen->shownFlight();
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([&] { return page->fetchState() == TerminalFlight::Fetch::done && page->manifest().size() == 4; }));
    // Looks up the row and its label at each call, because the row may have been rebuilt since. A
    // missing row gives a readable text that fails the comparison instead of a null access.
    const auto status = [&](const char* id) {
        QWidget* row = page->findChild<QWidget*>(QStringLiteral("terminal-pax-") + id);
        QLabel* label = row ? row->findChild<QLabel*>("pax-status") : nullptr;
        return label ? label->text() : QStringLiteral("<no row>");
    };

    EXPECT_EQ(status("bk-1"), "Waiting");
    terminalClick(page, "terminal-board-bk-1");
    ASSERT_TRUE(spinUntil([&] { return pax(page, "bk-1") && pax(page, "bk-1")->boarded; }));
    // The manifest can change before the row has been redrawn, so events are run once more before
    // the label is read.
    UiTest::pump();
    EXPECT_EQ(status("bk-1"), "On board");
    EXPECT_EQ(page->findChild<QToolButton*>("terminal-board-bk-1")->toolTip(), "On board");
    terminalClick(page, "terminal-board-bk-1");
    ASSERT_TRUE(spinUntil([&] { return pax(page, "bk-1") && !pax(page, "bk-1")->boarded; }));
    UiTest::pump();
    // This passenger was boarded straight from "Waiting" without a check-in tap. Boarding
    // therefore checks in as well, and taking the boarding back undoes just the boarding.
    EXPECT_EQ(status("bk-1"), "Checked in") << "off the helicopter again, still checked in";

    for (const char* action : {"terminal-checkin-bk-4", "terminal-board-bk-4", "terminal-pax-bk-4"}) {
        // Clears the message of the previous round; otherwise the old text, which is identical,
        // would satisfy the checks for an action that said nothing.
        hideMessage(page);
        terminalClick(page, action);
        ASSERT_TRUE(MessageBar::of(page) && MessageBar::of(page)->isVisible()) << action;
        EXPECT_EQ(MessageBar::of(page)->text(), "Ida Senn has no booking on the server: the desk cannot change them") << action;
        EXPECT_TRUE(MessageBar::of(page)->isError());
        EXPECT_FALSE(window->findChild<QDialog*>("terminal-ask-id")) << "no question whose answer could not be sent";
        EXPECT_FALSE(window->findChild<QDialog*>("terminal-checkin"));
    }
    EXPECT_EQ(status("bk-4"), "Waiting");
}

// Qt lets Enter in a dialog press its default button, and push buttons in a dialog are candidates
// for that unless told otherwise. The test makes sure that the confirming button is the one that
// reacts in the three dialogs, not a calendar or cancel button.
TEST_F(TerminalDevServerTest, EnterInAFieldOfTheDesksDialogsConfirmsThem)
{
    company();
    advance(3600 * 1000);
    auto desk = signedIn("tina");
    window = UiTest::shownWindow(1300, 1000);
    auto* layout = new QVBoxLayout(window.get());
    auto* screen = new TerminalScreen(desk->repo, &desk->session);
    layout->addWidget(screen);
    UiTest::pump();
    TerminalFlight* page = screen->shownFlight();
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([&] { return page->fetchState() == TerminalFlight::Fetch::done && page->manifest().size() == 3; }));
    // Focus is set first because the key has to reach the field as it would for a person typing. A
    // missing field ends just this helper, with its name in the message.
    const auto enter = [](QDialog* dialog, const char* field, const QString& text) {
        auto* line = dialog->findChild<QLineEdit*>(field);
        ASSERT_TRUE(line) << field;
        line->setFocus();
        line->setText(text);
        QTest::keyClick(line, Qt::Key_Return);
        UiTest::pump();
    };

    // The weight typed in the full dialog, then Enter: checked in, no other button pressed.
    terminalClick(page, "terminal-pax-bk-2");
    auto* dialog = waitFor<QDialog>(window.get(), "terminal-checkin");
    ASSERT_TRUE(dialog);
    enter(dialog, "terminal-weighed", "34");
    ASSERT_TRUE(spinUntil([&] { return pax(page, "bk-2") && pax(page, "bk-2")->checkedIn; }));
    EXPECT_DOUBLE_EQ(pax(page, "bk-2")->weighedKg->toDouble(), 34);
    EXPECT_FALSE(window->findChild<QDialog*>("terminal-date-picker")) << "Enter opened the expiry's calendar";

    // The ID's number, then Enter.
    terminalClick(page, "terminal-checkin-bk-3");
    auto* ask = waitFor<QDialog>(window.get(), "terminal-ask-id");
    ASSERT_TRUE(ask);
    enter(ask, "terminal-ask-id-number", "ab123");
    ASSERT_TRUE(spinUntil([&] { return pax(page, "bk-3") && pax(page, "bk-3")->checkedIn; }));

    // A walk-in: Enter in the weight before the name keeps the dialog open; after it, adds.
    terminalClick(page, "terminal-walkin");
    auto* walkIn = waitFor<QDialog>(window.get(), "terminal-walkin");
    ASSERT_TRUE(walkIn);
    enter(walkIn, "walkin-kg", "88");
    EXPECT_TRUE(walkIn->isVisible()) << "nobody to add yet, and nothing was cancelled";
    // The weight typed earlier is still in its field, so this second Enter adds the passenger with
    // both values. The 88 checked below was never typed again.
    enter(walkIn, "walkin-name", "Luca Neri");
    ASSERT_TRUE(spinUntil([&] { return page->manifest().size() == 4; }));
    EXPECT_EQ(page->manifest().back().name, "Luca Neri");
    EXPECT_DOUBLE_EQ(page->manifest().back().weighedKg->toDouble(), 88);
}

// Signs in as the pilot and tries the desk's calls directly, without a screen, so the refusal
// comes from the server and not from hidden buttons. Reading through the traveller search is
// refused just like the writes.
TEST_F(TerminalDevServerTest, OnlyTheDeskMayWriteCheckInRecords)
{
    company();
    auto crew = signedIn("anna");
    std::shared_ptr<ApiClient> api = crew->session.client();
    ASSERT_TRUE(api);
    // Holds a function instead of a started request, so each call begins in the loop below and is
    // finished before the next one starts.
    struct Call {
        const char* what;
        std::function<QCoro::Task<JsonObject>()> run;
    };
    const QList<Call> calls{
        {"a check-in", [api] { return api->postJson("/api/booking/bookings/B3/terminal", JsonObject{{"travellerId", "bk-3"}, {"checkedIn", true}}); }},
        {"a walk-in", [api] { return api->postJson("/api/booking/flights/lineFlight%3A1/walkins", JsonObject{{"name", "X"}}); }},
        {"a cancellation", [api] { return api->postJson("/api/booking/flights/lineFlight%3A1/cancel", JsonObject{{"reason", ""}}); }},
        {"the traveller search", [api] { return api->getJson("/api/booking/flights/lineFlight%3A1/travellers", ApiQuery{{"q", "Lanz"}}); }},
    };
    for (const Call& c : calls) {
        auto done = finish(c.run());
        // Stays 0 when the call goes through without an exception, so an accepted request fails
        // the comparison with 403 just as a different error would.
        int status = 0;
        try {
            done->get();
        } catch (const ApiException& e) {
            status = e.status();
        }
        EXPECT_EQ(status, 403) << c.what;
    }
    // Nothing changed on the server.
    {
        auto db = server->server().database().lock();
        const auto manifest = DevServer::BookingManifests::get(db, "lineFlight:1");
        ASSERT_TRUE(manifest);
        // The refused walk-in would have made a fourth passenger, and index 2 is bk-3, the one
        // whose check-in was tried.
        EXPECT_EQ(manifest->passengers.size(), 3u);
        EXPECT_FALSE(manifest->passengers[2].as_object().contains("checkedIn"));
    }

    // The desk's own fields of the flight record are refused to the crew too.
    crew->repo.patch("lineFlight", "lineFlight:1", {{"terminalClosedAt", "2024-05-01T08:00:00.000Z"}});
    // The patch is first made in the device's own store; the server's refusal becomes known with
    // this sync, which is why the list is read after it.
    crew->syncOnce();
    ASSERT_FALSE(crew->repo.refusedPatches().empty());
    EXPECT_EQ(crew->repo.refusedPatches().front().reason, "only the check-in desk may change \"terminalClosedAt\"");
}

// Works on the flight record and not on passengers: cargo with an invalid and a valid mass, then a
// cancellation whose reason appears in the record, in the e-mail and on the page.
TEST_F(TerminalDevServerTest, CargoAndACancellationWithTheEMailToThePassengers)
{
    company();
    {
        auto db = server->server().database().lock();
        auto manifest = DevServer::BookingManifests::get(db, "lineFlight:1");
        // Two passengers share one address and the third has a line break in theirs. Three
        // passengers thus lead to a single e-mail: the shared address counts once and the third is
        // left out.
        manifest->passengers[0].as_object()["email"] = "greta@example.com";
        manifest->passengers[1].as_object()["email"] = "greta@example.com";
        manifest->passengers[2].as_object()["email"] = "jon@example.com\r\nBcc: x@example.com";
        DevServer::BookingManifests::put(db, "lineFlight:1", manifest->passengers);
    }
    advance(3600 * 1000);
    auto desk = signedIn("tina");
    window = UiTest::shownWindow(1300, 1000);
    auto* layout = new QVBoxLayout(window.get());
    auto* screen = new TerminalScreen(desk->repo, &desk->session);
    layout->addWidget(screen);
    UiTest::pump();
    TerminalFlight* page = screen->shownFlight();
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([&] { return page->fetchState() == TerminalFlight::Fetch::done; }));

    // Cargo: a zero mass keeps the dialog open; a real one is added to the flight record.
    terminalClick(page, "terminal-cargo-add");
    auto* cargo = waitFor<QDialog>(window.get(), "terminal-cargo");
    ASSERT_TRUE(cargo);
    cargo->findChild<QLineEdit*>("cargo-kg")->setText("0");
    terminalClick(cargo, "cargo-add");
    EXPECT_TRUE(cargo->isVisible());
    cargo->findChild<QLineEdit*>("cargo-kg")->setText("4,5");
    terminalClick(cargo, "cargo-kind-1");
    terminalClick(cargo, "cargo-add");
    // Waits on the device's store and not on the page, since the cargo is a field of the flight
    // record. The label is waited for separately below.
    ASSERT_TRUE(spinUntil([&] { return !LineFlightDesk::cargo(*LineFlightLookups::lineFlight(desk->repo, "lineFlight:1")).isEmpty(); }));
    const CargoItem item = LineFlightDesk::cargo(*LineFlightLookups::lineFlight(desk->repo, "lineFlight:1")).front();
    EXPECT_DOUBLE_EQ(item.kg, 4.5);
    EXPECT_EQ(item.kind, CargoKind::medicine);
    // 4.5 is shown as 5 because the page displays whole kilograms; the record keeps the exact
    // value.
    ASSERT_TRUE(spinUntil([&] { return page->findChild<QLabel*>("load-cargo-value") && page->findChild<QLabel*>("load-cargo-value")->text() == "5 kg"; }));

    // The flight is cancelled with a reason; the e-mail follows, goes to each address once and
    // never to an address that would carry a header of its own.
    terminalClick(page, "terminal-cancel-flight");
    auto* ask = waitFor<QDialog>(window.get(), "cancel-dialog");
    ASSERT_TRUE(ask);
    ask->findChild<QLineEdit*>("cancel-reason")->setText("  fog at Pralto ");
    terminalClick(ask, "cancel-confirm");
    // Opens by itself once the cancellation is confirmed; the test presses nothing in between.
    auto* mail = waitFor<QDialog>(window.get(), "cancel-mail-dialog");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->findChild<QLabel*>("cancel-mail-recipients")->text(),
              "One e-mail to each of the 1 booking accounts; nobody sees the others' addresses.");
    auto* send = mail->findChild<QPushButton*>("cancel-mail-send");
    EXPECT_TRUE(send->isEnabled());
    send->click();
    UiTest::pump();
    // Sending has to be confirmed in a further dialog, which is found by its type. No e-mail goes
    // out before its action button is pressed.
    AskDialog* sure = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] { return (sure = window->findChild<AskDialog*>()) && sure->isVisible(); }));
    sure->actionButton()->click();
    ASSERT_TRUE(spinUntil([&] { return server->server().mail().sent().size() == 1; }));
    const DevServer::Mail sent = server->server().mail().sent().front();
    EXPECT_EQ(sent.to, "greta@example.com");
    EXPECT_NE(sent.text.find("fog at Pralto"), std::string::npos);

    // Brings the server's state of the flight to the desk; the count of e-mails and the cancelled
    // line are read after it. The reason typed with spaces around it comes back trimmed.
    desk->syncOnce();
    ASSERT_TRUE(spinUntil([&] { return page->findChild<QLabel*>("terminal-cancelled-line"); }));
    const auto flight = LineFlightLookups::lineFlight(desk->repo, "lineFlight:1");
    EXPECT_EQ(flight->status(), LineFlightStatus::cancelled);
    EXPECT_EQ(LineFlightDesk::cancelReason(*flight), "fog at Pralto");
    EXPECT_EQ(LineFlightDesk::cancelMailCount(*flight), 1);
    EXPECT_TRUE(page->findChild<QLabel*>("terminal-cancelled-line")->text().endsWith(": fog at Pralto"));
    EXPECT_TRUE(page->findChild<QLabel*>("terminal-cancel-mailed")->text().startsWith("E-mailed to 1 passengers "));
    EXPECT_EQ(page->findChild<QPushButton*>("terminal-cancel-mail")->text(), "E-mail them again");
}

// Shows the same desk in a window of 700 instead of 1300. The flight no longer stands beside the
// list, so both it and the boarding list are pushed onto the page stack.
TEST_F(TerminalDevServerTest, ANarrowDeskOpensTheFlightAndTheDaysBoardingListAsPages)
{
    company();
    advance(3600 * 1000);
    auto desk = signedIn("tina");
    window = UiTest::shownWindow(700, 1000);
    auto* layout = new QVBoxLayout(window.get());
    auto* stack = new PageStack;
    auto* screen = new TerminalScreen(desk->repo, &desk->session);
    stack->setRoot(screen);
    layout->addWidget(stack);
    UiTest::pump();
    EXPECT_FALSE(screen->shownFlight()) << "nothing beside the list when narrow";
    QWidget* tile = screen->findChild<QWidget*>("terminal-lineFlight:1");
    ASSERT_TRUE(tile);
    EXPECT_FALSE(tile->property("selected").toBool());

    // A tap opens the check-in page of its own.
    QTest::mouseClick(tile, Qt::LeftButton);
    UiTest::pump();
    // Depth 2 is the list at the root plus one page. The pop further down returns to 1, so the
    // same check for the boarding list cannot be met by a page left over from here.
    ASSERT_EQ(stack->depth(), 2);
    auto* page = stack->top()->findChild<TerminalFlight*>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([&] { return page->fetchState() == TerminalFlight::Fetch::done && page->manifest().size() == 3; }));
    stack->pop();
    UiTest::pump();

    // The day's boarding list: one block for the flight's one leg, with the server's passengers.
    auto* today = screen->findChild<QWidget*>("terminal-day-2024-05-01");
    ASSERT_TRUE(today);
    // The button is searched inside the day's own group, since other days with flights would have
    // one of the same name.
    terminalClick(today, "terminal-day-list");
    ASSERT_EQ(stack->depth(), 2);
    auto* list = stack->top()->findChild<TerminalDayList*>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "Boarding list 01/05/2024");
    ASSERT_TRUE(spinUntil([&] { return list->fetchState() == TerminalDayList::Fetch::done; }));
    UiTest::pump();
    // The block's name ends in the leg's index, 0 for the first and here sole leg.
    auto* block = list->findChild<LegBlock*>("leg-block-lineFlight:1-0");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->findChildren<QLabel*>("leg-pax-name").size(), 3);
    EXPECT_EQ(block->findChild<QWidget*>("leg-count-MAX PAX")->findChild<QLabel*>("leg-count-value")->text(), "3/4");
    QStringList seats;
    for (QLabel* l : block->findChildren<QLabel*>("leg-pax-seat")) seats.append(l->text());
    // In the order of the manifest: bk-1 in S1, the child bk-2 in S3 and bk-3 in S2. Filling seats
    // simply in order would have put the child in S2.
    EXPECT_EQ(seats, (QStringList{"S1", "S3", "S2"})) << "the child away from the doors";
}
