// Travel and stays between devices through the stand-in server: a pilot proposes a trip on her
// device, the travel desk answers and books it on another, the roster's travel days follow and
// the costs add up on both; the server keeps the company's fields to the desk. A private
// accommodation with its rooms is set up, a pilot's nights are set there, and a hotel's
// booking list goes out by the server's e-mail.
#include "devserver_support.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "support/screen_harness.h"
#include "travel/stay.h"
#include "travel/travel.h"
#include "ui/stay/stay_booking_list_page.h"
#include "ui/stay/stay_picker.h"
#include "ui/stay/stay_screen.h"
#include "ui/travel/booking_editor_page.h"
#include "ui/travel/travel_screen.h"
#include "ui/travel/trip_editor.h"
#include "ui/travel/trip_page.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tap_area.h"
#include "ui_test_support.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// Several devices, each with its own repo, talk to one server within a test. What one person
// writes reaches another after the writer's syncOnce() and then the reader's, in that order.
class TravelDevServerTest : public DevServerTest, public UiTest::ScreenHarness {
protected:
    // The desk flag is left out for everybody else instead of being stored as false. The shared
    // last name gives full names such as "Pia Test", which the booking list and its mail are
    // searched for.
    std::shared_ptr<Device> person(const std::string& name, const char* first, const char* role, bool desk = false)
    {
        JsonObject fields{{"firstName", first}, {"lastName", "Test"}, {"active", true}, {"roles", JsonArray{role}}};
        if (desk) fields["travelDesk"] = true;
        return personDevice(name, fields);
    }
    // Hides the harness's own show(), so screens of this class go into the windows vector and
    // several can be open in one test. The default width counts as narrow: details open as pages
    // on the stack.
    PageStack* show(QWidget* root, int width = 700) { return UiTest::shownStack(windows, root, width); }
    // setCurrentIndex() alone does not emit activated, which Qt keeps for a choice by the user, so
    // it is emitted here. A failed ASSERT leaves this helper but not the test that called it.
    static void choose(QComboBox* box, const QString& text)
    {
        ASSERT_NE(box, nullptr);
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        Q_EMIT box->activated(i);
        UiTest::pump();
    }
    // Typing over the selection replaces the old text. An empty text would send no key and leave
    // the field as it was.
    static void type(QLineEdit* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        UiTest::pump();
    }
    // The event loop runs first so that a dialog just asked for can appear. Visibility is checked
    // because a closed dialog may still exist under the same name. Null when none is open.
    static QDialog* dialog(const QString& name)
    {
        UiTest::pump();
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == name) return d;
        return nullptr;
    }
    // Fires the action directly, without opening the menu.
    static void trigger(QToolButton* button, const QString& action)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->menu(), nullptr);
        QAction* a = button->menu()->findChild<QAction*>(action);
        ASSERT_NE(a, nullptr) << action.toStdString();
        a->trigger();
        UiTest::pump();
    }
    // Gives an empty text both when the day has no record and when the record says nothing about
    // this person, so "" in a check means "not marked" in either way.
    QString dayState(Device& d, const QString& day, const QString& userId)
    {
        const SyncRecord* r = d.repo.get(QStringLiteral("dayStatus:") + day);
        return r ? r->str(QStringLiteral("p.") + userId).value_or(QString()) : QString();
    }

    // As a member of the derived class it is destroyed before the members of the base classes.
    std::vector<std::unique_ptr<QWidget>> windows;
};

} // namespace

TEST_F(TravelDevServerTest, APilotsProposalIsAcceptedAndBookedByTheDeskOnAnotherDeviceAndTheRosterFollows)
{
    // The bases are stored before the first sync, so both devices know them by name when the
    // trip's ends are chosen.
    store("b-north", "base", {{"name", "North"}, {"active", true}});
    store("b-south", "base", {{"name", "South"}, {"active", true}});
    auto pia = person("pia", "Pia", "pilot");
    auto tom = person("tom", "Tom", "pilot", true);
    pia->syncOnce();
    tom->syncOnce();

    // Pia proposes a trip from her screen: the floating button opens the proposal.
    PageStack* piaStack = show(new TravelScreen(pia->repo));
    EXPECT_EQ(UiTest::onTop(piaStack, "travel-views"), nullptr) << "no views for a crew member";
    auto* propose = UiTest::onTop<QPushButton>(piaStack, "travel-new");
    ASSERT_NE(propose, nullptr);
    EXPECT_EQ(propose->text(), "Propose a trip");
    click(propose);
    auto* editor = qobject_cast<TripEditorPage*>(piaStack->top());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(UiTest::onTop(piaStack, "trip-person"), nullptr) << "a proposal is always one's own";
    EXPECT_EQ(UiTest::onTop(piaStack, "trip-allowance"), nullptr);
    // Saving without the two ends must leave the repo empty and the editor open, since the same
    // page is filled in and saved below.
    click(UiTest::onTop<QPushButton>(piaStack, "trip-save"));
    EXPECT_TRUE(TravelLookups::trips(pia->repo).isEmpty()) << "nothing written without the ends";
    choose(UiTest::onTop<QComboBox>(piaStack, "trip-end-from"), "North");
    // This entry stands for a place that is no base; the text field for its name is looked up
    // after the choice.
    choose(UiTest::onTop<QComboBox>(piaStack, "trip-end-to"), "Another place");
    type(UiTest::onTop<QLineEdit>(piaStack, "trip-place-to"), "Vienna simulator centre");
    // Moving the start moves the end along to keep the trip's length, so the arrival is set last.
    // In the other order the 22nd could be shifted away.
    editor->setLeaving(QDate(2024, 5, 20));
    editor->setArrival(QDate(2024, 5, 22));
    choose(UiTest::onTop<QComboBox>(piaStack, "trip-means"), label(TravelMeans::train));
    QTest::keyClicks(UiTest::onTop<QPlainTextEdit>(piaStack, "trip-notes"), "Recurrent training");
    type(UiTest::onTop<QLineEdit>(piaStack, "trip-estimate"), "180");
    click(UiTest::onTop<QPushButton>(piaStack, "trip-save"));
    const QList<Trip> mine = TravelLookups::trips(pia->repo);
    ASSERT_EQ(mine.size(), 1);
    const QString tripId = mine.first().id();
    EXPECT_EQ(mine.first().state(), TripState::proposed);
    EXPECT_EQ(mine.first().userId(), "u-pia");
    EXPECT_EQ(mine.first().endDate(), "2024-05-22");
    EXPECT_FALSE(pia->repo.get("dayStatus:2024-05-20")) << "a proposal marks no day";
    pia->syncOnce();

    // The desk sees it waiting in its queue, answers it on its own device.
    tom->syncOnce();
    ASSERT_TRUE(TravelLookups::trip(tom->repo, tripId));
    // The first question of a run merely reads when the screen was last opened and answers false,
    // so it is put a second time. The || skips the second call if the first already says true.
    EXPECT_TRUE(TravelScreen::attention(tom->repo) || TravelScreen::attention(tom->repo)) << "a proposal of someone else waits";
    PageStack* tomStack = show(new TravelScreen(tom->repo));
    // Time moves on between Pia's look at her travel screen and the desk's answer. Her own
    // attention() further down depends on that change being later than her last look.
    advance(60'000);
    auto* queueButton = UiTest::onTop<QToolButton>(tomStack, "travel-view-queue");
    ASSERT_NE(queueButton, nullptr);
    // The number counts waiting items and is part of the button's text at this width.
    EXPECT_EQ(queueButton->text(), "Queue (1)");
    EXPECT_EQ(UiTest::onTop<QToolButton>(tomStack, "travel-view-proposals")->text(), "Proposals (1)");
    QWidget* queued = UiTest::onTop(tomStack, QStringLiteral("queue-") + tripId);
    ASSERT_NE(queued, nullptr);
    // The row carries its open tasks as a property, so the check does not depend on how they are
    // drawn. A proposal has one task, to be answered.
    EXPECT_EQ(queued->findChild<QWidget*>("queue-tasks")->property("tasks").toStringList(), QStringList{label(TravelTask::answer)});
    click(queued);
    ASSERT_NE(qobject_cast<TripPage*>(tomStack->top()), nullptr) << "a narrow screen opens the trip as a page";
    EXPECT_EQ(UiTest::onTop<QLabel>(tomStack, "trip-route")->text(), "North → Vienna simulator centre");
    click(UiTest::onTop<QPushButton>(tomStack, "trip-accept"));
    // Accepting first asks for a remark; the trip is written after the dialog's action button,
    // which is why the state is read after the next pump.
    QDialog* remark = dialog("travel-reason");
    ASSERT_NE(remark, nullptr);
    QTest::keyClicks(remark->findChild<QPlainTextEdit*>("travel-reason-text"), "Enjoy");
    click(remark->findChild<QPushButton*>("dialog-action"));
    UiTest::pump();
    const std::optional<Trip> accepted = TravelLookups::trip(tom->repo, tripId);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->state(), TripState::accepted);
    EXPECT_EQ(accepted->reviewNote(), "Enjoy");
    // Nobody typed these two: the allowance of 150 is the pilot's preset, and the estimate of 180
    // has become a cost line that names who proposed it.
    ASSERT_TRUE(accepted->allowance());
    EXPECT_DOUBLE_EQ(accepted->allowance()->toDouble(), 150);
    ASSERT_EQ(accepted->costs().size(), 1);
    EXPECT_EQ(accepted->costs().first().what, "Proposed by Pia");
    // painted() lists the days this trip itself marked, both ends included. The same days must
    // read "travelling" in the roster records, which are stored apart from the trip.
    EXPECT_EQ(accepted->painted(), (QStringList{"2024-05-20", "2024-05-21", "2024-05-22"}));
    for (const char* day : {"2024-05-20", "2024-05-21", "2024-05-22"}) EXPECT_EQ(dayState(*tom, day, "u-pia"), "travelling") << day;

    // The desk books the train from the add-booking menu; the trip then reads booked.
    trigger(UiTest::onTop<QToolButton>(tomStack, "trip-add-booking"), "trip-add-booking-train");
    ASSERT_NE(qobject_cast<BookingEditorPage*>(tomStack->top()), nullptr);
    // The new booking takes its start and date from the trip, so the desk adds carrier, cost and
    // reference only.
    EXPECT_EQ(UiTest::onTop<QLineEdit>(tomStack, "booking-from")->text(), "North");
    EXPECT_EQ(UiTest::onTop<QLineEdit>(tomStack, "booking-departs")->text(), "2024-05-20");
    type(UiTest::onTop<QLineEdit>(tomStack, "booking-carrier"), "Rail Co");
    type(UiTest::onTop<QLineEdit>(tomStack, "booking-cost"), "120");
    type(UiTest::onTop<QLineEdit>(tomStack, "booking-reference"), "XK42");
    click(UiTest::onTop<QPushButton>(tomStack, "booking-save"));
    ASSERT_NE(qobject_cast<TripPage*>(tomStack->top()), nullptr);
    // The first booking turns an accepted trip into a booked one without a further step by the
    // desk.
    EXPECT_EQ(TravelLookups::trip(tom->repo, tripId)->state(), TripState::booked);
    QWidget* total = UiTest::onTop(tomStack, "cost-total");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->findChild<QLabel*>("cost-amount")->text(), "€ 450.00") << "120 booked, 180 proposed, 150 allowance";
    tom->syncOnce();

    // Pia's device gets the answer, the booking, the costs and her travel days.
    pia->syncOnce();
    // Nothing is computed from Tom's repo here: state, total and travel days must have come over
    // in the sync.
    const std::optional<Trip> seen = TravelLookups::trip(pia->repo, tripId);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->state(), TripState::booked);
    EXPECT_DOUBLE_EQ(seen->total(), 450);
    for (const char* day : {"2024-05-20", "2024-05-21", "2024-05-22"}) EXPECT_EQ(dayState(*pia, day, "u-pia"), "travelling") << day;
    PageStack* piaTrip = show(new TripPage(pia->repo, tripId));
    EXPECT_EQ(UiTest::onTop(piaTrip, "trip-edit"), nullptr) << "a booked trip is the company's";
    EXPECT_EQ(UiTest::onTop(piaTrip, "trip-add-booking"), nullptr);
    EXPECT_EQ(UiTest::onTop(piaTrip, "trip-add-cost"), nullptr);
    EXPECT_TRUE(TravelScreen::attention(pia->repo)) << "the company changed her trip after she last looked";

    // Her device cannot raise her own allowance: the server keeps the company's fields.
    pia->repo.patch("trip", tripId, {{"allowance", 999}});
    pia->syncOnce();
    pia->syncOnce();
    const auto stored = server->record(tripId.toStdString());
    // The check is on the server's own record, as Pia's repo took the 999 without complaint. A
    // stored field is an object whose value sits under "v".
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fields.at("allowance").as_object().at("v").to_number<double>(), 150);

    // Removing the trip on the desk's device clears the travel days it marked, everywhere.
    tom->syncOnce();
    PageStack* removeStack = show(new TripPage(tom->repo, tripId));
    click(UiTest::onTop<QPushButton>(removeStack, "trip-remove"));
    // Removal asks first, and the trip is still there until the dialog's action is clicked.
    QDialog* ask = dialog("ask-dialog");
    ASSERT_NE(ask, nullptr);
    click(ask->findChild<QPushButton*>("dialog-action"));
    UiTest::pump();
    EXPECT_FALSE(TravelLookups::trip(tom->repo, tripId));
    // The desk has to send the removal before Pia's device asks for changes, otherwise her days
    // would still read "travelling".
    tom->syncOnce();
    pia->syncOnce();
    for (const char* day : {"2024-05-20", "2024-05-21", "2024-05-22"}) EXPECT_EQ(dayState(*pia, day, "u-pia"), "") << day;
}

// One long run through a stay's life: places and rooms, nights in the roster, the hotel's booking
// list and its mail. The later parts count on the nights set earlier.
TEST_F(TravelDevServerTest, PrivateRoomsAreKeptTheNightsAreSetAndAHotelGetsItsBookingListByMail)
{
    store("b-north", "base", {{"name", "North"}, {"active", true}});
    store("hotel:h1", "hotel", {{"name", "Hotel Alpina"}, {"email", "desk@alpina.example"}, {"baseId", "b-north"}, {"pricePerNight", 85.5}});
    auto pia = person("pia", "Pia", "pilot");
    auto tom = person("tom", "Tom", "pilot", true);
    tom->syncOnce();

    // The desk adds a flat with two rooms on the stays screen.
    PageStack* stack = show(new StayScreen(tom->repo));
    EXPECT_EQ(UiTest::onTop<QLabel>(stack, "stay-place-details")->text(), "Near North · desk@alpina.example · € 85.5 / night");
    click(UiTest::onTop(stack, "stay-add-private"));
    QDialog* place = dialog("stay-place-dialog");
    ASSERT_NE(place, nullptr);
    type(place->findChild<QLineEdit*>("stay-place-name"), "Crew flat");
    // The comma is a decimal sign here: "40,50" has to be stored as 40.5.
    type(place->findChild<QLineEdit*>("stay-place-price"), "40,50");
    click(place->findChild<QPushButton*>("dialog-action"));
    UiTest::pump();
    const QList<Hotel> places = TravelLookups::hotels(tom->repo);
    ASSERT_EQ(places.size(), 2);
    // With two places in the list the flat may be first or last, so it is told by its name and not
    // by its position.
    const Hotel flat = places.first().name() == u"Crew flat" ? places.first() : places.last();
    EXPECT_EQ(HotelStay::kind(flat), StayKind::privateAccommodation);
    EXPECT_DOUBLE_EQ(flat.pricePerNight()->toDouble(), 40.5);
    const QString flatId = flat.id();
    for (const char* room : {"Room 1", "Room 2"}) {
        // The button is found anew in both rounds because storing a room changes the screen it
        // sits on.
        click(UiTest::onTop(stack, QStringLiteral("stay-add-room-") + flatId));
        QDialog* d = dialog("stay-room-dialog");
        ASSERT_NE(d, nullptr);
        type(d->findChild<QLineEdit*>("stay-room-name"), QString::fromLatin1(room));
        click(d->findChild<QPushButton*>("stay-room-save"));
        UiTest::pump();
    }
    const QList<StayRoom> rooms = HotelStay::rooms(*TravelLookups::hotel(tom->repo, flatId));
    ASSERT_EQ(rooms.size(), 2);
    EXPECT_EQ(rooms[0].name, "Room 1");
    EXPECT_EQ(rooms[1].name, "Room 2");
    // Besides the record, the screen must show the new room. Its id was made when the room was
    // saved, so it is read from the stored list.
    EXPECT_NE(UiTest::onTop(stack, QStringLiteral("stay-room-") + rooms[1].id), nullptr);

    // Pia's nights: two at the hotel, one in the flat, picked from the sheet.
    const auto pickIn = [&](QStringList dates, const QString& placeId) {
        bool done = false, result = false;
        // The lambda captures nothing and gets everything as parameters. The closure is a
        // temporary that is gone once the call returns, while parameters are kept in the
        // coroutine's frame until it resumes after the click.
        [](Repo* repo, QWidget* from, QStringList dates, bool* done, bool* result) -> QCoro::Task<> {
            const QStringList people{QStringLiteral("u-pia")};
            *result = co_await pickStay(from, *repo, dates, people);
            *done = true;
        }(&tom->repo, stack->top(), dates, &done, &result);
        UiTest::pump();
        // The sheet is not a page of the stack, so its tile is searched among the application's
        // widgets. Hidden ones are passed over, as an earlier sheet may not be deleted yet.
        QWidget* tile = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QStringLiteral("pick-stay-") + placeId && w->isVisible()) tile = w;
        ASSERT_NE(tile, nullptr);
        click(tile);
        // The click merely starts the end of the coroutine; done and result can be read once it
        // has resumed.
        ASSERT_TRUE(UiTest::waitUntil([&] { return done; }));
        EXPECT_TRUE(result);
    };
    pickIn({"2024-05-02", "2024-05-03"}, "hotel:h1");
    pickIn({"2024-05-05"}, flatId);
    tom->syncOnce();
    pia->syncOnce();
    EXPECT_EQ(stayName(pia->repo, "u-pia", "2024-05-03").value_or(""), "Hotel Alpina");
    EXPECT_EQ(stayName(pia->repo, "u-pia", "2024-05-05").value_or(""), "Crew flat");
    // The 4th lies between the hotel and the flat and was not picked, so a gap between two stays
    // must not be filled.
    EXPECT_FALSE(stayName(pia->repo, "u-pia", "2024-05-04"));

    // The hotel's booking list: one stay of two nights, sent by the server to the hotel.
    PageStack* list = show(new StayBookingListPage(tom->repo, "hotel:h1"));
    EXPECT_EQ(UiTest::onTop<QLabel>(list, "stay-range-title")->text(), "Nights 01/05/2024 - 14/05/2024");
    EXPECT_EQ(UiTest::onTop<QLabel>(list, "stay-range-count")->text(), "1 stay set in the roster");
    // The second date is the day of leaving, not the last night: the nights of the 2nd and 3rd
    // read 02/05 to 04/05 and count as 2. The night of the 5th belongs to the flat and is not in
    // this list.
    EXPECT_EQ(UiTest::onTop<QLabel>(list, "stay-guest-dates")->text(), "02/05/2024 - 04/05/2024");
    EXPECT_EQ(UiTest::onTop<QLabel>(list, "stay-guest-nights")->text(), "2 nights");
    EXPECT_FALSE(UiTest::onTop<QPushButton>(list, "stay-mail-send")->isEnabled()) << "without word from the server";
    QUrl opened;
    // The opener takes the place of the system's mail program and keeps the link for the checks.
    LinkOpener::set(tom->repo, [&opened](const QUrl& url) {
        opened = url;
        return true;
    });
    click(UiTest::onTop(list, "stay-mail-open"));
    // The opener refers to a local variable, so it is taken out again right after the click.
    LinkOpener::set(tom->repo, {});
    EXPECT_EQ(opened.scheme(), "mailto");
    EXPECT_EQ(opened.path(), "desk@alpina.example");
    EXPECT_TRUE(opened.query(QUrl::FullyDecoded).contains("Pia Test"));

    std::shared_ptr<ApiClient> api = tom->session.client();
    ASSERT_NE(api, nullptr);
    // The send button was disabled, so the request goes straight to the server through the desk's
    // signed-in client. It names the place and the range, and the answer tells which address was
    // used.
    const auto sent = finish(api->postJson("/api/stay/booking-mail", JsonObject{{"placeId", "hotel:h1"}, {"from", "2024-05-01"}, {"to", "2024-05-14"}}));
    const JsonObject answer = sent->get();
    EXPECT_EQ(answer.at("to").as_string(), "desk@alpina.example");
    // Read from the server's own list of sent mails, so the mail itself is checked and not just
    // the reply to the request.
    const auto mails = server->server().mail().sent();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, "desk@alpina.example");
    EXPECT_NE(mails[0].text.find("Pia Test"), std::string::npos);

    // A crew member may not send it, and an address that would add recipients is refused.
    std::shared_ptr<ApiClient> piaApi = pia->session.client();
    const auto refused = finish(piaApi->postJson("/api/stay/booking-mail", JsonObject{{"placeId", "hotel:h1"}, {"from", "2024-05-01"}, {"to", "2024-05-14"}}));
    // The request's failure comes out of get() as an exception. ADD_FAILURE catches the case that
    // nothing is thrown, which would otherwise pass unnoticed.
    try {
        refused->get();
        ADD_FAILURE() << "a crew member sent the list";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.status(), 403);
    }
    tom->repo.patch("hotel", "hotel:h1", {{"email", "desk@alpina.example?bcc=other@x.example"}});
    // The changed address has to reach the server before the next request, since the request
    // carries a place id and no address.
    tom->syncOnce();
    const auto forged = finish(api->postJson("/api/stay/booking-mail", JsonObject{{"placeId", "hotel:h1"}, {"from", "2024-05-01"}, {"to", "2024-05-14"}}));
    try {
        forged->get();
        ADD_FAILURE() << "a mail went to a forged address";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.status(), 400);
    }
    // Still the one mail from before: neither the refused request nor the one with the altered
    // address sent anything.
    EXPECT_EQ(server->server().mail().sent().size(), 1u);
}
