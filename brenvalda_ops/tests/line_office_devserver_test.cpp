// The line office against the stand-in server, as a planner uses it: an overbooked flight
// resolved by moving a passenger (the other device's manifest shows the move), a flight
// cancelled with its e-mail and followed up on the cancellations tab, a booking taken off and
// listed there, and a passenger booked from "New booking".
#include "devserver_support.h"
#include "routes/booking_manifests.h"
#include "ui/booking/booking_flight_list.h"
#include "ui/booking/booking_screen.h"
#include "ui/booking/flight_detail.h"
#include "ui/booking/flight_resolve.h"
#include "ui/booking/resolve_dialog.h"
#include "ui/line/cancellations.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

class LineOfficeDevServerTest : public DevServerTest {
protected:
    // The counters on a record and the passengers in its manifest are stored separately, so they
    // have to be kept in step by hand: bookedAdults 3 on flight 1 goes with the three manifest
    // entries t1 to t3, and bookedAdults 1 on flight 2 with t5.
    void SetUp() override
    {
        // Two seats sold three times; a later flight with room; a draft that is not on sale.
        store("lineFlight:1", "lineFlight",
              {{"departAt", "2024-05-01T12:00:00.000Z"}, {"maxPax", 2}, {"status", "open"}, {"bookedAdults", 3},
               {"bookedUpdatedAt", "2024-05-01T07:00:00.000Z"}, {"from", JsonObject{{"lat", 46.5}, {"lon", 11.3}, {"name", "Valdora"}}},
               {"to", JsonObject{{"lat", 46.6}, {"lon", 11.4}, {"name", "Pralto"}}}});
        // 4 seats less 1 booked leaves 3 free, room for one moved passenger and just enough for
        // all three of flight 1.
        store("lineFlight:2", "lineFlight",
              {{"departAt", "2024-05-01T15:00:00.000Z"}, {"maxPax", 4}, {"status", "open"}, {"bookedAdults", 1},
               {"from", JsonObject{{"lat", 46.5}, {"lon", 11.3}, {"name", "Valdora"}}},
               {"to", JsonObject{{"lat", 46.6}, {"lon", 11.4}, {"name", "Pralto"}}}});
        // The draft has room for six, so where it is left out, its status is the reason and not a
        // lack of seats.
        store("lineFlight:draft", "lineFlight", {{"departAt", "2024-05-01T16:00:00.000Z"}, {"maxPax", 6}, {"status", "draft"}});
        // Karl has no e-mail address on purpose: a mail to the passengers of this flight reaches
        // Greta and Jon at most. The OFFICE reference sets the first two bookings apart from
        // Jon's, which came through the website.
        manifest("lineFlight:1",
                 R"([{"id":"t1","bookingId":"B1","bookingRef":"OFFICE","name":"Greta Lanz","massKg":82,"email":"greta@example.org"},)"
                 R"({"id":"t2","bookingId":"B2","bookingRef":"OFFICE","name":"Karl Lanz","massKg":96},)"
                 R"({"id":"t3","bookingId":"W7","bookingRef":"W7K2","name":"Jon Frei","massKg":90,"email":"jon@example.org"}])");
        manifest("lineFlight:2", R"([{"id":"t5","bookingId":"W8","bookingRef":"W8K1","name":"Ida Wolf","massKg":70}])");
    }

    void manifest(const std::string& flightId, const char* passengers)
    {
        // The handle from lock() lives to the end of the function, so the write happens while the
        // database is held.
        auto db = server->server().database().lock();
        DevServer::BookingManifests::put(db, flightId, JsonText::parse(std::string_view(passengers)).as_array());
    }
    // Reads the server's own list, past every device, so a test can tell what was stored from what
    // a screen shows. A flight without a manifest gives an empty list.
    QStringList namesOnServer(const std::string& flightId)
    {
        auto db = server->server().database().lock();
        QStringList out;
        // value_or hands back a temporary, and the loop binds to its member, which keeps the whole
        // manifest alive until the loop ends.
        for (const Json& p : DevServer::BookingManifests::get(db, flightId).value_or(DevServer::BookingManifests::Manifest{}).passengers)
            out.append(toQString(p.as_object().at("name").as_string()));
        return out;
    }
    // Signs a device in, gives its user the creator role on the server and synchronises, so that
    // the role and the flights are on the device before a screen is built. For "ada" the user id
    // is "u-ada", the id later found in the mark on the flight.
    std::shared_ptr<Device> planner(const std::string& name, const char* first)
    {
        auto d = signedInDevice(name);
        store("u-" + name, "user", {{"roles", JsonArray{"creator"}}, {"firstName", first}, {"lastName", "Berg"}});
        d->syncOnce();
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(spinUntil([&] { return d->repo.me() && d->repo.get(QStringLiteral("lineFlight:1")); }, 2000));
        return d;
    }

    // The caller's pointer owns the window, and the layout makes the screen a child of it, so the
    // returned screen lives as long as that window. Flights stored on the server must be
    // synchronised first to be on the page from the start.
    BookingScreen* openBooking(Device& d, std::unique_ptr<QWidget>& into)
    {
        into = UiTest::shownWindow(1300, 900);
        auto* layout = new QVBoxLayout(into.get());
        auto* screen = new BookingScreen(d.repo, &d.session);
        layout->addWidget(screen);
        UiTest::pump();
        return screen;
    }
    // True for a failed fetch as well as a finished one, and false while no flight panel exists. A
    // test that depends on the list having arrived checks for done or for the names themselves.
    static bool settled(BookingScreen* screen)
    {
        return screen->detail() && screen->detail()->fetchState() != FlightDetail::Fetch::pending;
    }
    // Gathers the labels of that name at any depth. No match gives an empty list, which the tests
    // use to show that a notice is gone.
    static QStringList texts(QWidget* in, const QString& name)
    {
        QStringList out;
        for (QLabel* l : in->findChildren<QLabel*>(name)) out.append(l->text());
        return out;
    }
    // Dialogs open some time after the click that asks for them, often after an answer from the
    // server, so they are polled for and not looked up once. Null comes back when no widget of
    // that name turns up; the tests assert on it before going on.
    template <typename W = QWidget>
    W* waitFor(QWidget* root, const QString& name)
    {
        W* found = nullptr;
        UiTest::waitUntil([&] { return (found = root->findChild<W*>(name)) && found->isVisible(); });
        return found;
    }
    // Looks for QAbstractButton so that push buttons and tool buttons both work. A failed ASSERT
    // in here leaves this helper and not the calling test, which runs on with the failure
    // recorded.
    static void press(QWidget* root, const QString& name)
    {
        auto* button = root->findChild<QAbstractButton*>(name);
        ASSERT_TRUE(button) << name.toStdString();
        // click() on a disabled button does nothing and reports nothing, so without this check the
        // test would fail later, at a wait that gives no hint of the cause.
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        button->click();
        UiTest::pump();
    }
    // Finds the confirmation by its type, not by name, so no other AskDialog should be open under
    // the same root.
    void confirmAsk(QWidget* root)
    {
        AskDialog* sure = nullptr;
        ASSERT_TRUE(UiTest::waitUntil([&] { return (sure = root->findChild<AskDialog*>()) && sure->isVisible(); }));
        sure->actionButton()->click();
        UiTest::pump();
    }
    // Empty while the window has no message bar yet, so it can be polled before the first message
    // appears.
    static QString message(QWidget* window)
    {
        MessageBar* bar = MessageBar::of(window);
        return bar ? bar->text() : QString();
    }
    void screenshot(QWidget* what, const QString& name)
    {
        // grab() renders the widget into a picture. It is checked for being drawn and saved, not
        // compared with an earlier one.
        const QImage picture = what->grab().toImage();
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(UiTest::screenshotDir() + u'/' + name + QStringLiteral(".png")));
    }

    // Holds the main window of a test; a test that needs a second one keeps it in a local pointer.
    std::unique_ptr<QWidget> window;
};

} // namespace

// Follows one passenger through the whole chain: picked in the dialog, moved on the server, told
// by e-mail, gone from the first device's list and present on a second device.
TEST_F(LineOfficeDevServerTest, AnOverbookedFlightIsResolvedAndTheOtherDeviceSeesTheMove)
{
    auto office = planner("ada", "Ada");
    BookingScreen* screen = openBooking(*office, window);
    ASSERT_TRUE(spinUntil([&] { return settled(screen); }));
    FlightDetail* detail = screen->detail();
    ASSERT_EQ(detail->flightId(), QStringLiteral("lineFlight:1"));
    EXPECT_EQ(texts(detail, QStringLiteral("flight-overbooked")), QStringList{QStringLiteral("Overbooked: 3 booked on 2 seats (1 too many).")});
    // The stored record has no helicopterId, so the panel can count seats from maxPax but cannot
    // tell how they are laid out.
    EXPECT_EQ(texts(detail, QStringLiteral("flight-seating")),
              QStringList{QStringLiteral("No helicopter is set for this flight, so its seats are not known.")});
    EXPECT_EQ(texts(screen, QStringLiteral("swap-issue-text")).size(), 1) << "the banner above the list";
    auto* resolve = detail->findChild<QPushButton*>(QStringLiteral("flight-resolve"));
    ASSERT_TRUE(resolve);
    EXPECT_EQ(resolve->text(), QStringLiteral("Resolve overbooking"));

    resolve->click();
    auto* dialog = waitFor<ResolveDialog>(window.get(), QStringLiteral("resolve-dialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(texts(dialog, QStringLiteral("resolve-title")), QStringList{QStringLiteral("Overbooked by 1")});
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("resolve-move"))->isEnabled()) << "nothing picked yet";
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("resolve-cancel"))->isEnabled());
    // t3 is Jon, the one passenger of the three booked on the website and one with an address, so
    // the move also leads to a notice.
    dialog->findChild<QCheckBox*>(QStringLiteral("resolve-t3"))->click();
    UiTest::pump();
    EXPECT_EQ(dialog->picked(), QStringList{QStringLiteral("t3")});
    screenshot(dialog, QStringLiteral("line-office-resolve"));
    press(dialog, QStringLiteral("resolve-move"));
    auto* choice = waitFor<QDialog>(window.get(), QStringLiteral("resolve-to"));
    ASSERT_TRUE(choice);
    EXPECT_EQ(texts(choice, QStringLiteral("resolve-to-title")), QStringList{QStringLiteral("Move 1 passenger to")});
    EXPECT_FALSE(choice->findChild<QPushButton*>(QStringLiteral("resolve-to-lineFlight:1"))) << "not onto itself";
    EXPECT_FALSE(choice->findChild<QPushButton*>(QStringLiteral("resolve-to-lineFlight:draft"))) << "a draft is not on sale";
    auto* target = choice->findChild<QPushButton*>(QStringLiteral("resolve-to-lineFlight:2"));
    ASSERT_TRUE(target);
    // 4 seats less 1 booked gives the "3 free". Only the end of the text is compared, as it begins
    // with something this test does not fix.
    EXPECT_TRUE(target->text().endsWith(QStringLiteral("Valdora → Pralto · 3 free"))) << target->text().toStdString();
    press(choice, QStringLiteral("resolve-to-lineFlight:2"));

    // The server moved Jon; the notice to his booking account follows on the calling screen.
    auto* mail = waitFor<QDialog>(window.get(), QStringLiteral("notice-mail-dialog"));
    ASSERT_TRUE(mail);
    // Read once without waiting: the mail dialog has to open after the server has made the move,
    // not while it is still under way.
    EXPECT_EQ(namesOnServer("lineFlight:2"), (QStringList{QStringLiteral("Ida Wolf"), QStringLiteral("Jon Frei")}));
    EXPECT_EQ(texts(mail, QStringLiteral("notice-mail-title")), QStringList{QStringLiteral("Tell the moved passengers")});
    EXPECT_EQ(texts(mail, QStringLiteral("notice-mail-recipients")),
              QStringList{QStringLiteral("One e-mail to each of the 1 booking accounts; nobody sees the others' addresses.")});
    auto* text = mail->findChild<QPlainTextEdit*>(QStringLiteral("notice-mail-text"));
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("was moved to the flight"))) << text->toPlainText().toStdString();
    // Replacing the proposed text shows further down that what the planner typed is sent word for
    // word.
    text->setPlainText(QStringLiteral("Dear Jon,\nyou fly at 17:00 instead.\n"));
    press(mail, QStringLiteral("notice-mail-send"));
    confirmAsk(window.get());
    ASSERT_TRUE(spinUntil([&] { return message(window.get()) == QStringLiteral("Sent to 1 passengers"); })) << message(window.get()).toStdString();
    const std::vector<DevServer::Mail> sent = server->server().mail().sent();
    // Exactly one mail: Greta and Karl stay on their flight and Ida was already on hers, so none
    // of them is written to.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, "jon@example.org");
    EXPECT_EQ(sent[0].text, "Dear Jon,\nyou fly at 17:00 instead.\n");

    // The counters come back by synchronisation: flight 1 is no longer overbooked.
    office->syncOnce();
    // The panel is asked for anew on each try, not through the earlier pointer, so the wait holds
    // even if the screen builds a new panel when the record changes.
    ASSERT_TRUE(spinUntil([&] { return settled(screen) && texts(screen->detail(), QStringLiteral("flight-overbooked")).isEmpty(); }));
    EXPECT_EQ(texts(screen->detail(), QStringLiteral("pax-name")), (QStringList{QStringLiteral("Greta Lanz"), QStringLiteral("Karl Lanz")}));
    // With 2 booked on 2 seats the same button stays, under a wording that no longer speaks of
    // overbooking.
    EXPECT_EQ(screen->detail()->findChild<QPushButton*>(QStringLiteral("flight-resolve"))->text(), QStringLiteral("Move or cancel passengers"));

    // A second planner's device shows Jon on the later flight.
    auto other = planner("olga", "Olga");
    // A window of its own, because the fixture's pointer still owns the first planner's screen.
    std::unique_ptr<QWidget> otherWindow;
    BookingScreen* second = openBooking(*other, otherWindow);
    const std::optional<LineFlight> later = LineFlightLookups::lineFlight(other->repo, QStringLiteral("lineFlight:2"));
    ASSERT_TRUE(later);
    // 1 adult before and Jon now: the server has raised the counter on the record as well as the
    // list.
    EXPECT_EQ(later->bookedAdults(), 2);
    second->open(*later);
    // settled() alone could already be true for the flight the screen opened with, so the wait
    // also asks for the right flight and a finished fetch.
    ASSERT_TRUE(spinUntil([&] { return settled(second) && second->detail()->flightId() == QStringLiteral("lineFlight:2") &&
                                       second->detail()->fetchState() == FlightDetail::Fetch::done; }));
    EXPECT_EQ(texts(second->detail(), QStringLiteral("pax-name")), (QStringList{QStringLiteral("Ida Wolf"), QStringLiteral("Jon Frei")}));
}


// Three passengers move only onto a flight with a free seat for each: exactly three free is
// enough, two are too few.
TEST_F(LineOfficeDevServerTest, PassengersMoveOnlyOntoAFlightWithASeatForEach)
{
    // Has to be stored before planner() synchronises, or the device would not know the flight. 3
    // seats less 1 booked leaves 2 free, one short of the three passengers.
    store("lineFlight:3", "lineFlight",
          {{"departAt", "2024-05-01T16:30:00.000Z"}, {"maxPax", 3}, {"status", "open"}, {"bookedAdults", 1},
           {"from", JsonObject{{"lat", 46.5}, {"lon", 11.3}, {"name", "Valdora"}}},
           {"to", JsonObject{{"lat", 46.6}, {"lon", 11.4}, {"name", "Pralto"}}}});
    auto office = planner("ada", "Ada");
    BookingScreen* screen = openBooking(*office, window);
    ASSERT_TRUE(spinUntil([&] { return settled(screen) && screen->detail()->flightId() == QStringLiteral("lineFlight:1"); }));
    press(screen->detail(), QStringLiteral("flight-resolve"));
    auto* dialog = waitFor<ResolveDialog>(window.get(), QStringLiteral("resolve-dialog"));
    ASSERT_TRUE(dialog);
    // The whole of flight 1 is picked, so the number to be moved is 3, not the 1 by which it is
    // overbooked.
    for (const char* pax : {"resolve-t1", "resolve-t2", "resolve-t3"}) dialog->findChild<QCheckBox*>(QString::fromLatin1(pax))->click();
    UiTest::pump();
    ASSERT_EQ(dialog->picked().size(), 3);
    press(dialog, QStringLiteral("resolve-move"));
    auto* choice = waitFor<QDialog>(window.get(), QStringLiteral("resolve-to"));
    ASSERT_TRUE(choice);
    struct Case {
        const char* flight;
        const char* ending;
        bool enabled;
    };
    // 3 picked against 3 free is allowed, and against 2 free is not. The flight that is too small
    // is still listed, but disabled and with the reason in its text.
    for (const Case c : {Case{"lineFlight:2", "· 3 free", true}, Case{"lineFlight:3", "· 2 free (too few)", false}}) {
        auto* option = choice->findChild<QPushButton*>(QStringLiteral("resolve-to-") + QString::fromLatin1(c.flight));
        ASSERT_TRUE(option) << c.flight;
        // The dot is more than one byte in the source's UTF-8, so fromLatin1 would turn it into
        // the wrong characters and the comparison would fail.
        EXPECT_TRUE(option->text().endsWith(QString::fromUtf8(c.ending))) << option->text().toStdString();
        EXPECT_EQ(option->isEnabled(), c.enabled) << c.flight;
    }
    // Closes the choice without moving anybody; this test is about what is offered.
    choice->reject();
    UiTest::pump();
}

TEST_F(LineOfficeDevServerTest, ACancelledFlightIsMailedAndFollowedUpOnTheCancellationsTab)
{
    // An infant on a lap is no seat: the cancellation counts adults and children.
    store("lineFlight:1", "lineFlight", {{"bookedInfants", 1}});
    // The line above names a single field of a flight SetUp has already stored, and the route and
    // the adults remain as they were.
    auto office = planner("ada", "Ada");
    BookingScreen* screen = openBooking(*office, window);
    ASSERT_TRUE(spinUntil([&] { return settled(screen); }));

    // Greta's office booking is taken off; website bookings offer no such button.
    FlightDetail* detail = screen->detail();
    EXPECT_FALSE(detail->findChild<QToolButton*>(QStringLiteral("booking-remove-t3")));
    press(detail, QStringLiteral("booking-remove-t1"));
    confirmAsk(window.get());
    // Waits for the shorter list and not just for a settled panel, which may still be the one from
    // before the removal.
    ASSERT_TRUE(spinUntil([&] { return settled(screen) && texts(screen->detail(), QStringLiteral("pax-name")).size() == 2; }));

    // The whole flight cancelled with a reason picked from the list.
    press(screen->detail(), QStringLiteral("flight-cancel"));
    auto* ask = waitFor<QDialog>(window.get(), QStringLiteral("cancel-flight-dialog"));
    ASSERT_TRUE(ask);
    // 26 is the length of the expected text, so whatever follows the count is left out of the
    // comparison. value(0) gives an empty string if the label is missing, which fails the check
    // without reading past the end.
    EXPECT_EQ(texts(ask, QStringLiteral("cancel-flight-text")).value(0).left(26), QStringLiteral("Valdora → Pralto, 3 booked"));
    auto* reasons = ask->findChild<QComboBox*>(QStringLiteral("cancel-reason-choice"));
    const int weather = reasons->findText(label(NoticeReason::weather));
    // findText gives -1 for an entry that is not there; asking for at least 1 also rules out the
    // first entry of the list.
    ASSERT_GE(weather, 1);
    reasons->setCurrentIndex(weather);
    // Qt sends activated when a user picks an entry, not when code calls setCurrentIndex, so it is
    // emitted by hand for the dialog to fill in the reason line.
    Q_EMIT reasons->activated(weather);
    EXPECT_EQ(ask->findChild<QLineEdit*>(QStringLiteral("cancel-reason"))->text(), phrase(NoticeReason::weather));
    press(ask, QStringLiteral("cancel-confirm"));
    auto* mail = waitFor<QDialog>(window.get(), QStringLiteral("notice-mail-dialog"));
    ASSERT_TRUE(mail);
    EXPECT_EQ(texts(mail, QStringLiteral("notice-mail-title")), QStringList{QStringLiteral("E-mail the passengers")});
    // The reason chosen in the cancel dialog has to be carried into the proposed mail.
    EXPECT_TRUE(mail->findChild<QPlainTextEdit*>(QStringLiteral("notice-mail-text"))->toPlainText().contains(phrase(NoticeReason::weather)));
    // Putting the mail off leaves the flight cancelled but its passengers untold, the state the
    // tab has to list.
    press(mail, QStringLiteral("notice-mail-later"));
    office->syncOnce();

    // The cancellations tab lists it as to act on until the passengers are mailed.
    std::unique_ptr<QWidget> tabWindow = UiTest::shownWindow(1000, 800);
    auto* tab = new LineCancellations(office->repo, &office->session);
    (new QVBoxLayout(tabWindow.get()))->addWidget(tab);
    // A finished fetch is not enough to go on, since the checks below need the card of this flight
    // to be there.
    ASSERT_TRUE(spinUntil([&] {
        UiTest::pump();
        return tab->fetchState() == LineCancellations::Fetch::done && tab->findChild<QWidget*>(QStringLiteral("cancellation-lineFlight:1"));
    }));
    // Greta's booking was taken off by itself, before the flight was cancelled, so she is listed
    // as a passenger. Karl and Jon are covered by the card of the flight.
    EXPECT_EQ(texts(tab, QStringLiteral("cancelled-pax-name")), QStringList{QStringLiteral("Greta Lanz · Adult")});
    ASSERT_EQ(texts(tab, QStringLiteral("cancelled-pax-line")).size(), 1);
    // "flight cancelled too" tells the planner that her flight went as well, after her booking.
    // OFFICE is her booking reference, and Ada Berg is the name planner() gave the signed-in user.
    EXPECT_TRUE(texts(tab, QStringLiteral("cancelled-pax-line"))[0].contains(
        QStringLiteral("Valdora → Pralto · flight cancelled too · OFFICE · cancelled by Ada Berg")))
        << texts(tab, QStringLiteral("cancelled-pax-line"))[0].toStdString();
    QWidget* card = tab->findChild<QWidget*>(QStringLiteral("cancellation-lineFlight:1"));
    EXPECT_EQ(texts(card, QStringLiteral("cancellation-state")), QStringList{QStringLiteral("CANCELLED")});
    // 3 booked less Greta gives 2, and the infant stored at the start adds nothing.
    EXPECT_EQ(texts(card, QStringLiteral("cancellation-summary")), QStringList{QStringLiteral("2 booked · passengers not e-mailed yet")});
    screenshot(tabWindow.get(), QStringLiteral("line-office-cancellations"));

    press(card, QStringLiteral("cancellation-mail-lineFlight:1"));
    // Searched for in the tab's own window, so a dialog from the booking window cannot be taken
    // for this one.
    mail = waitFor<QDialog>(tabWindow.get(), QStringLiteral("notice-mail-dialog"));
    ASSERT_TRUE(mail);
    press(mail, QStringLiteral("notice-mail-send"));
    confirmAsk(tabWindow.get());
    // Of the two passengers left, Karl has no address, so the mail goes to Jon alone.
    ASSERT_TRUE(spinUntil([&] { return message(tabWindow.get()) == QStringLiteral("Sent to 1 passengers"); }));
    EXPECT_EQ(server->server().mail().sent().back().to, "jon@example.org") << "Greta's booking is no longer on the flight";

    // Mailed: handled without a mark; "Open again" keeps it open although the mail went out.
    office->syncOnce();
    // Once the device has the mailing on its record, the flight drops out of the default list
    // without the planner marking anything.
    ASSERT_TRUE(spinUntil([&] {
        UiTest::pump();
        return !texts(tab, QStringLiteral("cancellations-empty")).isEmpty();
    }));
    EXPECT_EQ(texts(tab, QStringLiteral("cancellations-empty")), QStringList{QStringLiteral("Nothing to act on.")});
    tab->setFilter(QStringLiteral("handled"));
    // Looked up again, because the earlier pointer belonged to the list shown before the flight
    // dropped out of it.
    card = tab->findChild<QWidget*>(QStringLiteral("cancellation-lineFlight:1"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(texts(card, QStringLiteral("cancellation-summary")).value(0).startsWith(QStringLiteral("2 booked · e-mailed to 1 ")));
    // Under the "handled" filter this button opens the case again, so the card is expected to
    // leave the list.
    press(card, QStringLiteral("cancellation-handled-lineFlight:1"));
    ASSERT_TRUE(spinUntil([&] {
        UiTest::pump();
        return tab->findChild<QWidget*>(QStringLiteral("cancellation-lineFlight:1")) == nullptr;
    }));
    // Read from the device before the next synchronisation, which shows that the mark is written
    // locally first. if_object gives null for a missing or different value, and the assertion
    // below catches that.
    const SyncRecord* flight = office->repo.get(QStringLiteral("lineFlight:1"));
    ASSERT_TRUE(flight);
    const auto* all = (*flight)["decisionHandled.all"].if_object();
    ASSERT_TRUE(all);
    // A stored "open" outweighs the mail that went out; without it the flight would count as
    // handled again.
    EXPECT_EQ(all->at("decision"), Json("open"));
    EXPECT_EQ(all->at("by"), Json("u-ada"));
    // The mark is the planner's to write: it reaches the server.
    office->syncOnce();
    ASSERT_TRUE(server->record("lineFlight:1")->fields.contains("decisionHandled.all"));
}

TEST_F(LineOfficeDevServerTest, NewBookingOffersTheBookableFlightsAndBooksOnTheServer)
{
    auto office = planner("ada", "Ada");
    BookingScreen* screen = openBooking(*office, window);
    ASSERT_TRUE(spinUntil([&] { return settled(screen); }));
    // The button and the dialog it opens have the same object name; asking for a QDialog in the
    // next line keeps the two apart.
    press(screen->list(), QStringLiteral("booking-new"));
    auto* choice = waitFor<QDialog>(window.get(), QStringLiteral("booking-new"));
    ASSERT_TRUE(choice);
    auto* full = choice->findChild<QPushButton*>(QStringLiteral("booking-new-lineFlight:1"));
    ASSERT_TRUE(full);
    // 3 booked on 2 seats leaves nothing free, and the overbooked flight reads "full", not a
    // negative number.
    EXPECT_TRUE(full->text().endsWith(QStringLiteral("·  full"))) << full->text().toStdString();
    EXPECT_FALSE(full->isEnabled());
    EXPECT_TRUE(choice->findChild<QPushButton*>(QStringLiteral("booking-new-lineFlight:draft"))->isEnabled()) << "drafts are bookable";
    EXPECT_EQ(choice->findChildren<QPushButton*>(QStringLiteral("booking-new-lineFlight:2")).size(), 1)
        << "a flight of the day is not offered again among the later ones";
    press(choice, QStringLiteral("booking-new-lineFlight:2"));
    auto* passenger = waitFor<QDialog>(window.get(), QStringLiteral("terminal-walkin"));
    ASSERT_TRUE(passenger);
    // The blanks around the name are deliberate: the server's list below holds "Eva Moser" without
    // them.
    passenger->findChild<QLineEdit*>(QStringLiteral("walkin-name"))->setText(QStringLiteral("  Eva Moser "));
    press(passenger, QStringLiteral("walkin-add"));
    ASSERT_TRUE(spinUntil([&] { return message(window.get()) == QStringLiteral("Booked on Valdora → Pralto"); })) << message(window.get()).toStdString();
    // The new passenger stands after Ida, who was on the flight before, so the order of the list
    // is checked too.
    EXPECT_EQ(namesOnServer("lineFlight:2"), (QStringList{QStringLiteral("Ida Wolf"), QStringLiteral("Eva Moser")}));

    // A refusal in the server's words: Karl's check-in ticked by a planner whose right the
    // server no longer sees goes back.
    store("u-ada", "user", {{"roles", JsonArray{"pilot"}}});
    auto* tick = screen->detail()->findChild<QCheckBox*>(QStringLiteral("booking-checkin-t2"));
    ASSERT_TRUE(tick);
    tick->click();
    // The wait is for the full sentence, so a general error message from the device would not
    // pass.
    ASSERT_TRUE(spinUntil([&] {
        return message(window.get()) == QStringLiteral("Only the office, the check-in desk and the crew of this flight may check passengers in");
    })) << message(window.get()).toStdString();
    UiTest::pump();
    // The box is looked up again and not read through the old pointer, as the panel may have been
    // rebuilt when the tick was taken back.
    EXPECT_FALSE(screen->detail()->findChild<QCheckBox*>(QStringLiteral("booking-checkin-t2"))->isChecked());
}
