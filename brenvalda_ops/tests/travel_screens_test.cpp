// The travel and stay screens on one device as the office and the crews use them: the travel
// days a trip marks and clears, the trip and booking editors, the costs card, allowances and
// monthly costs, the travel screen's views, the stay picker and the travel desk.
#include "model/lookups.h"
#include "personnel/paycheck.h"
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "travel/stay.h"
#include "travel/travel.h"
#include "travel/travel_allowances.h"
#include "travel/travel_queue.h"
#include "ui/shell/nav_table.h"
#include "ui/stay/stay_booking_list_page.h"
#include "ui/stay/stay_picker.h"
#include "ui/stay/stay_screen.h"
#include "ui/travel/allowances_screen.h"
#include "ui/travel/booking_editor_page.h"
#include "ui/travel/travel_actions.h"
#include "ui/travel/travel_costs_view.h"
#include "ui/travel/travel_desk_screen.h"
#include "ui/travel/travel_screen.h"
#include "ui/travel/trip_editor.h"
#include "ui/travel/trip_page.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"
#include "ui_test_support.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// One repo and one window stand for the whole company here: the tests switch the viewer with
// signIn() and look at the same records as somebody else.
struct TravelStore : TodayFixture, UiTest::ScreenHarness {
    // Today is fixed at 1 March 2024, 09:00, and the month and queue checks below are counted from
    // it. The second base makes a trip from "b-1" to "b-2" possible.
    TravelStore() : TodayFixture(QDateTime(QDate(2024, 3, 1), QTime(9, 0)))
    {
        repo.patch("base", "b-2", {{"name", "South"}, {"active", true}});
    }
    // Hides the harness's show() to fix the height at 1200; the width is left open because the
    // travel screen changes its layout with it.
    void show(QWidget* screen, int width = 700) { ScreenHarness::show(screen, width, 1200); }
    // Backspace after the selection empties the field even when the new text is empty, which the
    // tests use to clear a value.
    static void type(QLineEdit* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        UiTest::pump();
    }
    // Visible dialogs only, because one that was just closed can still be alive under the same
    // name when the next is looked for.
    static QDialog* dialog(const QString& name)
    {
        UiTest::pump();
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == name) return d;
        return nullptr;
    }
    // A trip record as the desk would have stored it.
    void trip(const QString& id, const QString& userId, const QString& date, const QString& endDate, FieldChanges more = {})
    {
        // Written straight to the repo without TravelActions, so the roster is not touched. The
        // extra fields are set last and win over the defaults: a caller can pass another
        // "toBaseId" and get that one.
        FieldChanges c{{"userId", toJson(userId)}, {"date", toJson(date)}, {"fromBaseId", "b-1"}, {"toBaseId", "b-2"}};
        // Left out, not stored empty, so a one-day trip has no end date field.
        if (!endDate.isEmpty()) c.set("endDate", endDate);
        for (const auto& [k, v] : more) c.set(k, v);
        repo.patch("trip", id, c);
    }
    // Reads Anna's day unless told otherwise. No record and no entry for the person both give an
    // empty text.
    QString state(const QString& day, const QString& userId = "u-anna") const
    {
        const SyncRecord* r = repo.get(QStringLiteral("dayStatus:") + day);
        return r ? r->str(QStringLiteral("p.") + userId).value_or(QString()) : QString();
    }
};

} // namespace

TEST(TravelScreensTest, TripDaysAndTimesReadShort)
{
    // The last row is a date in another order of day and month: it gives an empty text and no
    // guess. A missing time drops the time and keeps the day.
    const struct {
        const char* date;
        const char* time;
        const char* want;
    } cases[] = {{"2024-03-05", "07:30", "Tue 05/03 07:30"}, {"2024-03-10", "", "Sun 10/03"}, {"", "", ""}, {"05/03/2024", "", ""}};
    for (const auto& c : cases) EXPECT_EQ(tripWhen(c.date, c.time), c.want) << c.date;

    TravelStore s;
    // Three shapes: a trip within one day shows its date once with both times, one over several
    // days shows two dates, and one whose end lies before its start is read as having no end.
    s.trip("trip:a", "u-anna", "2024-03-05", "", {{"time", "08:00"}, {"endTime", "17:30"}});
    s.trip("trip:b", "u-anna", "2024-03-05", "2024-03-07", {{"time", "08:00"}, {"endTime", "12:00"}});
    s.trip("trip:c", "u-anna", "2024-03-05", "2024-03-01");
    EXPECT_EQ(tripDates(*TravelLookups::trip(s.repo, QStringLiteral("trip:a"))), "Tue 05/03 08:00–17:30");
    EXPECT_EQ(tripDates(*TravelLookups::trip(s.repo, QStringLiteral("trip:b"))), "Tue 05/03 08:00 – Thu 07/03 12:00");
    EXPECT_EQ(tripDates(*TravelLookups::trip(s.repo, QStringLiteral("trip:c"))), "Tue 05/03") << "an end before the start is no end";
}

// A trip remembers in painted() which days it marked, and it clears no others. The steps build on
// each other: trips t1 and t2 and the states of the 4th, 6th and 9th are carried from one block to
// the next.
TEST(TravelScreensTest, SavedTripsMarkAndClearTheTravellersDaysAndLeaveOthersAlone)
{
    TravelStore s;
    s.signIn("u-olga");
    // Two days are set before there is a trip: the 4th with another state and the 9th with the
    // very state a trip would write. Neither may become a trip's day.
    s.repo.patch("dayStatus", "dayStatus:2024-03-04", {{"date", "2024-03-04"}, {"p.u-anna", "off"}});
    s.repo.patch("dayStatus", "dayStatus:2024-03-09", {{"date", "2024-03-09"}, {"p.u-anna", "travelling"}});
    // Fetched anew on each call, as a save changes the list. The trip has to exist.
    const auto painted = [&](const QString& id) { return TravelLookups::trip(s.repo, id)->painted(); };

    TravelActions::saveTrip(s.repo, "trip:t1",
                            {{"userId", "u-anna"}, {"date", "2024-03-03"}, {"endDate", "2024-03-05"}, {"fromBaseId", "b-1"}, {"toBaseId", "b-2"}, {"status", "accepted"}});
    // The trip covers the 3rd to the 5th, but the 4th is "off" already, so just the two outer days
    // are claimed.
    EXPECT_EQ(painted("trip:t1"), (QStringList{"2024-03-03", "2024-03-05"}));
    EXPECT_EQ(s.state("2024-03-04"), "off") << "a day with a state is never claimed";

    // Moved a day later: the 3rd is cleared, the 5th kept, the 6th marked.
    TravelActions::saveTrip(s.repo, "trip:t1", {{"date", "2024-03-04"}, {"endDate", "2024-03-06"}});
    EXPECT_EQ(s.state("2024-03-03"), "");
    EXPECT_EQ(s.state("2024-03-05"), "travelling");
    // The new span is the 4th to the 6th: the 4th is still "off", the 5th was the trip's before
    // and the 6th is new.
    EXPECT_EQ(painted("trip:t1"), (QStringList{"2024-03-05", "2024-03-06"}));

    // A second trip over the 6th keeps it travelling when the first is denied.
    TravelActions::saveTrip(s.repo, "trip:t2", {{"userId", "u-anna"}, {"date", "2024-03-06"}, {"toPlace", "Rome"}, {"fromBaseId", "b-1"}, {"status", "accepted"}});
    EXPECT_TRUE(painted("trip:t2").isEmpty()) << "the day is the first trip's";
    // Denying takes t1 out of the trips that count, so its days are let go. The 5th has no other
    // trip and is cleared; t2 still covers the 6th.
    TravelActions::denyTrip(s.repo, *TravelLookups::trip(s.repo, QStringLiteral("trip:t1")), "   ");
    EXPECT_EQ(s.state("2024-03-05"), "");
    EXPECT_EQ(s.state("2024-03-06"), "travelling") << "another counted trip covers it";
    EXPECT_FALSE(s.repo.get("trip:t1")->has("reviewNote")) << "a blank reason is none";

    // A day marked by hand is no trip's, and removing the trip leaves it.
    TravelActions::saveTrip(s.repo, "trip:t3", {{"userId", "u-anna"}, {"date", "2024-03-09"}, {"fromBaseId", "b-1"}, {"toBaseId", "b-2"}, {"status", "accepted"}});
    // The 9th read "travelling" before t3 was saved, so t3 did not mark it and has nothing to
    // clear when it goes.
    TravelActions::removeTrip(s.repo, *TravelLookups::trip(s.repo, QStringLiteral("trip:t3")));
    EXPECT_EQ(s.state("2024-03-09"), "travelling");

    // Another person on the trip: the first one's days go, the new one's come; a day the trip
    // never marked stays as it is.
    TravelActions::saveTrip(s.repo, "trip:t4", {{"userId", "u-anna"}, {"date", "2024-03-15"}, {"fromBaseId", "b-1"}, {"toBaseId", "b-2"}, {"status", "accepted"}});
    EXPECT_EQ(s.state("2024-03-15"), "travelling");
    // A save passes just the changed fields; date and places stay from the first save. The cleanup
    // has to work with the person stored before, the marking with the new one.
    TravelActions::saveTrip(s.repo, "trip:t4", {{"userId", "u-ben"}});
    EXPECT_EQ(s.state("2024-03-15"), "");
    EXPECT_EQ(s.state("2024-03-15", "u-ben"), "travelling");
    // Anna's 6th stays marked although t2 was moved away from her, because t2 never had that day
    // in its own list.
    TravelActions::saveTrip(s.repo, "trip:t2", {{"userId", "u-ben"}});
    EXPECT_EQ(s.state("2024-03-06"), "travelling") << "the first trip marked it, not this one";

    // At most 62 days are marked.
    TravelActions::saveTrip(s.repo, "trip:long", {{"userId", "u-ben"}, {"date", "2024-04-01"}, {"endDate", "2024-06-09"}, {"toPlace", "X"}, {"fromPlace", "Y"}, {"status", "accepted"}});
    // From 1 April to 9 June is 70 days. April's 30 and May's 31 make 61, so the 62nd and last
    // marked day is 1 June and the 2nd is left empty.
    EXPECT_EQ(painted("trip:long").size(), 62);
    EXPECT_EQ(s.state("2024-06-01", "u-ben"), "travelling");
    EXPECT_EQ(s.state("2024-06-02", "u-ben"), "");

    // A pilot saving his own proposal never touches the roster.
    s.signIn("u-ben");
    // The status says "accepted", yet no day is marked: the right to write the roster depends on
    // who is signed in, not on the trip.
    TravelActions::saveTrip(s.repo, "trip:own", {{"userId", "u-ben"}, {"date", "2024-03-20"}, {"toPlace", "X"}, {"fromPlace", "Y"}, {"status", "accepted"}});
    EXPECT_EQ(s.state("2024-03-20", "u-ben"), "");
}

// Accepting fills in what is missing and leaves what is there. The first trip has neither
// allowance nor costs, the second has both.
TEST(TravelScreensTest, AcceptingFillsTheAllowanceAndTheProposedCostOnce)
{
    TravelStore s;
    s.signIn("u-olga");
    s.trip("trip:p", "u-anna", "2024-03-10", "", {{"status", "proposed"}, {"estimate", 180}});
    TravelActions::acceptTrip(s.repo, *TravelLookups::trip(s.repo, QStringLiteral("trip:p")), " fine ");
    const Trip accepted = *TravelLookups::trip(s.repo, QStringLiteral("trip:p"));
    // The remark is stored without the spaces around it.
    EXPECT_EQ(accepted.reviewNote(), "fine");
    EXPECT_DOUBLE_EQ(accepted.allowance()->toDouble(), 150);
    ASSERT_EQ(accepted.costs().size(), 1);
    EXPECT_EQ(accepted.costs()[0].what, "Proposed by Anna");
    EXPECT_DOUBLE_EQ(accepted.costs()[0].amount->toDouble(), 180);

    // This traveller has no person record. The allowance of 20 stays, and since the list already
    // holds a cost, the estimate of 50 is not added beside the taxi.
    s.trip("trip:q", "u-ghost", "2024-03-10", "",
           {{"status", "proposed"}, {"estimate", 50}, {"allowance", 20}, {"costs", JsonArray{JsonObject{{"id", "c1"}, {"what", "Taxi"}, {"amount", 9}}}}});
    TravelActions::acceptTrip(s.repo, *TravelLookups::trip(s.repo, QStringLiteral("trip:q")), "");
    const Trip kept = *TravelLookups::trip(s.repo, QStringLiteral("trip:q"));
    EXPECT_DOUBLE_EQ(kept.allowance()->toDouble(), 20);
    ASSERT_EQ(kept.costs().size(), 1);
    EXPECT_EQ(kept.costs()[0].what, "Taxi");
}

// Follows one editor through a new trip, then an edit by the office and one by the traveller. What
// is written depends on the viewer and on the trip's status, so the raw records are checked and
// not the fields on the screen.
TEST(TravelScreensTest, TheTripEditorChecksTheInputKeepsTheLengthAndWritesTheStatusItMay)
{
    TravelStore s;
    s.signIn("u-olga");
    // A new trip for a painted day: both days on it, the pilot's allowance after the first frame.
    auto* editor = new TripEditorPage(s.repo, {.userId = "u-anna", .date = "2024-03-05"});
    s.show(editor);
    // The allowance is filled in after the first frame, so reading it right after show() would be
    // too early.
    UiTest::pump();
    EXPECT_EQ(editor->leaving(), "2024-03-05");
    EXPECT_EQ(editor->arrival(), "2024-03-05");
    EXPECT_EQ(s.find<QLineEdit>("trip-allowance")->text(), "150.0");
    EXPECT_EQ(s.find<QPushButton>("trip-leaves-date")->text(), "Leaves Tue 05/03");
    EXPECT_EQ(s.maybe("trip-leaves-no-time"), nullptr);
    // The false stands for the leaving side: the button to drop the time appears there, and the
    // arrival side stays without one.
    editor->setTime(false, "07:30");
    ASSERT_NE(s.maybe("trip-leaves-no-time"), nullptr);
    EXPECT_EQ(s.maybe("trip-arrives-no-time"), nullptr);

    s.click(s.find<QPushButton>("trip-save"));
    // The first save has no ends at all, the second below has a base at one end and blanks at the
    // other. Both must write nothing and leave the editor usable.
    EXPECT_EQ(MessageBar::of(s.stack)->text(), "Say where the trip starts and where it goes.");
    TravelStore::type(s.find<QLineEdit>("trip-place-from"), "   ");
    auto* to = s.maybe<QComboBox>("trip-end-to");
    to->setCurrentIndex(to->findText("South"));
    // Emitted by hand because a change of the index from code does not count as the user's choice.
    Q_EMIT to->activated(to->currentIndex());
    UiTest::pump();
    s.click(s.find<QPushButton>("trip-save"));
    EXPECT_TRUE(TravelLookups::trips(s.repo).isEmpty()) << "a place of spaces is no place";
    TravelStore::type(s.find<QLineEdit>("trip-place-from"), "Home");

    // Typed allowance survives another person; the length of the trip stays when it moves.
    TravelStore::type(s.find<QLineEdit>("trip-allowance"), "99");
    editor->setPerson("u-ben");
    EXPECT_EQ(s.find<QLineEdit>("trip-allowance")->text(), "99");
    editor->setArrival(QDate(2024, 3, 8));
    editor->setLeaving(QDate(2024, 4, 10));
    // The trip lasted from 5 to 8 March, three days on. With the start moved to 10 April the end
    // becomes 13 April, across the month.
    EXPECT_EQ(editor->arrival(), "2024-04-13");
    // Brings the end back onto the start day, which the check for a missing "endDate" below needs.
    editor->setArrival(QDate(2024, 4, 10));
    s.click(s.find<QPushButton>("trip-save"));
    const QList<Trip> trips = TravelLookups::trips(s.repo);
    ASSERT_EQ(trips.size(), 1);
    const SyncRecord& r = trips[0].record();
    EXPECT_EQ(r.str("userId"), "u-ben");
    // The office's own new trip is accepted at once; there is no proposal for somebody to answer.
    EXPECT_EQ(r.str("status"), "accepted");
    EXPECT_EQ(r.str("fromPlace"), "Home");
    EXPECT_EQ(r.str("toBaseId"), "b-2");
    // An end is stored either as a base or as a typed place. Here the start is typed and the goal
    // is a base, so "toPlace" must be absent.
    EXPECT_FALSE(r.has("toPlace"));
    EXPECT_FALSE(r.has("endDate")) << "an end on the start day is no end";
    EXPECT_EQ(r.str("time"), "07:30");
    EXPECT_EQ(r.number("allowance"), Number(99));
    // Fields that were left empty are absent from the record and not stored as empty values.
    EXPECT_FALSE(r.has("estimate"));
    EXPECT_FALSE(r.has("files"));

    // The office edits a proposal: still proposed, estimate and allowance written.
    s.trip("trip:p", "u-anna", "2024-03-20", "", {{"status", "proposed"}, {"estimate", 10}});
    auto* edit = new TripEditorPage(s.repo, {.tripId = "trip:p"});
    s.show(edit);
    // A comma is read as the decimal sign, so this becomes 12.5. The next field gets text that is
    // no number, which is stored as no allowance instead of stopping the save.
    TravelStore::type(s.find<QLineEdit>("trip-estimate"), "12,50");
    TravelStore::type(s.find<QLineEdit>("trip-allowance"), "abc");
    s.click(s.find<QPushButton>("trip-save"));
    EXPECT_EQ(s.repo.get("trip:p")->str("status"), "proposed");
    EXPECT_EQ(s.repo.get("trip:p")->number("estimate"), Number(12.5));
    EXPECT_FALSE(s.repo.get("trip:p")->has("allowance")) << "no number clears it";

    // Anna changes her denied proposal: it is proposed again, and her allowance is not hers to write.
    s.repo.patch("trip", "trip:p", {{"status", "denied"}, {"allowance", 5}});
    s.signIn("u-anna");
    // Opened as the traveller's proposal, the editor has no allowance field. The stored 5 must
    // then survive the save: a field that isn't shown is not written as empty.
    s.show(new TripEditorPage(s.repo, {.tripId = "trip:p", .proposal = true}));
    EXPECT_EQ(s.maybe("trip-allowance"), nullptr);
    s.click(s.find<QPushButton>("trip-save"));
    EXPECT_EQ(s.repo.get("trip:p")->str("status"), "proposed");
    EXPECT_EQ(s.repo.get("trip:p")->number("allowance"), Number(5));
}

// Three bookings in turn on one trip: a hotel, a flight switched to a hotel, and a change to the
// first. The trip is read again after each save because the next editor starts from the stored
// bookings.
TEST(TravelScreensTest, TheBookingEditorPrefillsPricesHotelsAndKeepsTheListInOrder)
{
    TravelStore s;
    s.signIn("u-olga");
    s.repo.patch("hotel", "hotel:h1", {{"name", "Alpina"}, {"address", "Via 1"}, {"baseId", "b-2"}, {"pricePerNight", 80}});
    s.repo.patch("hotel", "hotel:flat", {{"name", "Flat"}, {"kind", "private"}, {"baseId", "b-2"}});
    s.trip("trip:p", "u-anna", "2024-03-05", "2024-03-08", {{"status", "proposed"}, {"means", "plane"}});
    const Trip trip = *TravelLookups::trip(s.repo, QStringLiteral("trip:p"));

    // No booking is passed, so this adds a new one; the means is given and does not come from the
    // trip, which says plane.
    auto* hotel = new BookingEditorPage(s.repo, trip, std::nullopt, TravelMeans::hotel);
    s.show(hotel);
    // A hotel begins where the trip ends, on the 8th, and has no place to leave from. The flight
    // further down takes the trip's start, the 5th.
    EXPECT_EQ(hotel->field("departs"), "2024-03-08");
    EXPECT_EQ(hotel->field("from"), "");
    EXPECT_EQ(s.maybe("booking-hotel-hotel:flat"), nullptr) << "private places are not booked";
    hotel->pickHotel("hotel:h1");
    EXPECT_EQ(hotel->field("cost"), "") << "no nights, no price";
    // The price is worked out when the hotel is picked, from the nights typed by then. The first
    // pick had none and left the cost empty; with 3 nights at 80 the second pick gives 240.
    TravelStore::type(s.find<QLineEdit>("booking-nights"), "3");
    hotel->pickHotel("hotel:h1");
    EXPECT_EQ(hotel->field("cost"), "240");
    EXPECT_EQ(hotel->field("address"), "Via 1");
    // Called directly here, while the last booking below goes through the save button.
    hotel->save();
    Trip saved = *TravelLookups::trip(s.repo, QStringLiteral("trip:p"));
    EXPECT_EQ(saved.state(), TripState::booked) << "a booking accepts the proposal";
    ASSERT_EQ(saved.bookings().size(), 1);
    EXPECT_EQ(saved.bookings()[0].hotelId, "hotel:h1");

    // A flight prefilled from the trip, switched to hotel: the travel fields go, the rest stays.
    auto* flight = new BookingEditorPage(s.repo, saved);
    s.show(flight);
    // With no means passed, the editor takes the one from the trip. The two bases are shown by
    // name, as the field can also hold a place that is no base.
    EXPECT_EQ(flight->means(), TravelMeans::plane);
    EXPECT_EQ(flight->field("from"), "North");
    EXPECT_EQ(flight->field("to"), "South");
    EXPECT_EQ(flight->field("departs"), "2024-03-05");
    TravelStore::type(s.find<QLineEdit>("booking-seat"), "12A");
    TravelStore::type(s.find<QLineEdit>("booking-cost"), "35,5");
    // The seat has to be typed before the switch, otherwise its absence in the saved booking would
    // prove nothing.
    s.click(s.find<QToolButton>("booking-means-hotel"));
    flight->save();
    saved = *TravelLookups::trip(s.repo, QStringLiteral("trip:p"));
    ASSERT_EQ(saved.bookings().size(), 2);
    // A new booking goes to the end of the list. Seat and starting place belong to a flight and
    // are dropped, while date and cost make sense for a hotel too and are kept.
    const TravelBooking second = saved.bookings()[1];
    EXPECT_EQ(second.seat, "");
    EXPECT_EQ(second.from, "");
    EXPECT_EQ(second.departs, "2024-03-05");
    EXPECT_EQ(second.cost, Number(35.5));

    // Changing the first keeps its place.
    s.show(new BookingEditorPage(s.repo, saved, saved.bookings()[0]));
    TravelStore::type(s.find<QLineEdit>("booking-reference"), "R1");
    s.click(s.find<QPushButton>("booking-save"));
    saved = *TravelLookups::trip(s.repo, QStringLiteral("trip:p"));
    // Still two: the editor found the booking it was opened with and replaced it in place instead
    // of adding a third.
    ASSERT_EQ(saved.bookings().size(), 2);
    EXPECT_EQ(saved.bookings()[0].reference, "R1");
}

// Works on the stored lists of bookings and costs through the card's dialogs. Order and ids are
// checked after each write, because a dialog writes a whole list back to the trip.
TEST(TravelScreensTest, TheCostsCardAddsUpAndItsDialogsWriteTheTrip)
{
    TravelStore s;
    s.signIn("u-olga");
    s.trip("trip:c", "u-anna", "2024-03-05", "2024-03-07",
           {{"status", "accepted"},
            {"bookings", JsonArray{JsonObject{{"id", "b1"}, {"means", "train"}, {"cost", 120}},
                                   JsonObject{{"id", "b2"}, {"means", "hotel"}, {"cost", 35.5}, {"nights", 1}}}},
            {"costs", JsonArray{JsonObject{{"id", "c1"}, {"what", "Parking"}, {"amount", 12}}, JsonObject{{"id", "c2"}, {"what", "Meals"}},
                                JsonObject{{"id", "c3"}, {"what", "Taxi"}, {"amount", 9}}}},
            {"allowance", 150}});
    s.show(new TripPage(s.repo, "trip:c"));
    // A missing row gives a text of its own, so the check fails with a readable message instead of
    // following a null pointer.
    const auto amount = [&](const QString& row) {
        QWidget* w = s.maybe(row);
        return w ? w->findChild<QLabel*>("cost-amount")->text() : QStringLiteral("<none>");
    };
    // The bookings are 120 and 35.50. The total adds 12 for parking, 9 for the taxi and the
    // allowance of 150, which makes 326.50. The meals have no amount: they show "-" and add
    // nothing.
    EXPECT_EQ(amount("cost-bookings"), "€ 155.50");
    EXPECT_EQ(amount("cost-c2"), "-");
    EXPECT_EQ(amount("cost-total"), "€ 326.50");
    auto* days = s.maybe("trip-fact-days");
    ASSERT_NE(days, nullptr);
    // Both ends count: the 5th, 6th and 7th.
    EXPECT_EQ(days->findChild<QLabel*>("trip-fact-text")->text(), "3 travel days");
    EXPECT_TRUE(s.maybe<QLabel>("booking-times") != nullptr);

    // Removing the middle cost keeps the others in order.
    s.click(s.find("cost-c2"));
    QDialog* d = TravelStore::dialog("trip-cost-dialog");
    ASSERT_NE(d, nullptr);
    s.click(d->findChild<QPushButton*>("trip-cost-remove"));
    UiTest::pump();
    const QList<PaycheckCost> costs = TravelLookups::trip(s.repo, QStringLiteral("trip:c"))->costs();
    ASSERT_EQ(costs.size(), 2);
    EXPECT_EQ(costs[0].id, "c1");
    EXPECT_EQ(costs[1].id, "c3");

    // A new cost with nothing typed; the allowance taken from the preset.
    s.click(s.find("trip-add-cost"));
    d = TravelStore::dialog("trip-cost-dialog");
    ASSERT_NE(d, nullptr);
    s.click(d->findChild<QPushButton*>("dialog-action"));
    UiTest::pump();
    // A cost without text or amount is accepted and put at the end. Its amount is unset and not
    // zero, which the card tells apart.
    const QList<PaycheckCost> more = TravelLookups::trip(s.repo, QStringLiteral("trip:c"))->costs();
    ASSERT_EQ(more.size(), 3);
    EXPECT_EQ(more[2].what, "");
    EXPECT_FALSE(more[2].amount);
    s.click(s.find("cost-allowance"));
    d = TravelStore::dialog("trip-allowance-dialog");
    ASSERT_NE(d, nullptr);
    auto* field = d->findChild<QLineEdit*>("trip-allowance-field");
    // Emptied first, so that the text after the click can only have come from the preset button.
    field->clear();
    s.click(d->findChild<QPushButton*>("trip-allowance-preset"));
    EXPECT_EQ(field->text(), "150.0");
    // The preset just fills the field. It can still be typed over, and the trip is written when
    // the dialog is confirmed.
    TravelStore::type(field, "12,5");
    s.click(d->findChild<QPushButton*>("dialog-action"));
    UiTest::pump();
    EXPECT_EQ(s.repo.get("trip:c")->number("allowance"), Number(12.5));

    // Anna reads the same card without editing it.
    s.signIn("u-anna");
    s.show(new TripPage(s.repo, "trip:c"));
    // The rows stay readable for the traveller; what is missing are the buttons that write.
    EXPECT_EQ(s.maybe("trip-add-cost"), nullptr);
    EXPECT_EQ(s.maybe("trip-add-booking"), nullptr);
    EXPECT_EQ(s.maybe("booking-menu"), nullptr);
    EXPECT_EQ(s.maybe("trip-edit"), nullptr);
}

// Two trips, proposed and denied, are opened by the traveller and by the office, since title,
// sections and buttons follow both the status and the viewer.
TEST(TravelScreensTest, AProposalAndADenialReadAsTheViewerIs)
{
    TravelStore s;
    s.trip("trip:p", "u-anna", "2024-03-05", "", {{"status", "proposed"}});
    s.trip("trip:d", "u-anna", "2024-03-05", "", {{"status", "denied"}});
    s.signIn("u-anna");
    s.show(new TripPage(s.repo, "trip:p"));
    auto* proposal = s.maybe<SectionCard>("trip-proposal");
    ASSERT_NE(proposal, nullptr);
    EXPECT_EQ(proposal->title(), "Proposed - waiting for the company");
    EXPECT_EQ(s.maybe("trip-bookings"), nullptr) << "no bookings for the traveller's proposal";
    EXPECT_EQ(s.find<QPushButton>("trip-edit")->text(), "Change proposal");
    s.show(new TripPage(s.repo, "trip:d"));
    // A denied trip has no costs card for the traveller but keeps its bookings section, the
    // reverse of what the proposal page shows for the bookings.
    EXPECT_EQ(s.maybe("trip-costs"), nullptr);
    EXPECT_NE(s.maybe("trip-bookings"), nullptr);

    s.signIn("u-olga");
    s.show(new TripPage(s.repo, "trip:p"));
    EXPECT_EQ(s.find<SectionCard>("trip-proposal")->title(), "Proposed by Anna");
    EXPECT_NE(s.maybe("trip-accept"), nullptr);
    // Denying asks for a reason first. The cancel button must leave the status alone, so the
    // dialog has to end before anything is written.
    s.click(s.find("trip-deny"));
    QDialog* d = TravelStore::dialog("travel-reason");
    ASSERT_NE(d, nullptr);
    s.click(d->findChild<QPushButton*>("dialog-cancel"));
    UiTest::pump();
    EXPECT_EQ(s.repo.get("trip:p")->str("status"), "proposed") << "cancelled writes nothing";
    s.show(new TripPage(s.repo, "trip:d"));
    // Even the office cannot book on a denied trip, though it may still edit it.
    EXPECT_EQ(s.maybe("trip-add-booking"), nullptr);
    EXPECT_EQ(s.find<QPushButton>("trip-edit")->text(), "Edit trip");
    // The trip is removed while its page is open. The page has to notice and show a hint instead
    // of reading a record that is gone.
    s.repo.remove("trip", "trip:d");
    UiTest::pump();
    auto* gone = s.maybe<EmptyHint>({});
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->text(), "This trip is no longer there.");
}

// First the presets per role, then the monthly view built from stored trips. The saved presets end
// up empty, which does not disturb the second half: its trips carry their allowance in the record.
TEST(TravelScreensTest, AllowancesAreSavedPerRoleAndCostsAddUpByMonth)
{
    TravelStore s;
    s.signIn("u-anna");
    s.show(new AllowancesScreen(s.repo));
    s.click(s.find("allowances-save"));
    // The button is there for the pilot too, so the refusal is checked on the settings record and
    // not on the screen.
    EXPECT_FALSE((*Lookups::settingsRecord(s.repo))["travelAllowances"].is_object()) << "a pilot saves nothing";
    s.signIn("u-olga");
    auto* page = new AllowancesScreen(s.repo);
    s.show(page);
    // Nothing is saved yet, so these are the built-in presets.
    EXPECT_EQ(page->field("pilot")->text(), "150");
    EXPECT_EQ(page->field("copilot")->text(), "125");
    TravelStore::type(page->field("pilot"), "162,50");
    TravelStore::type(page->field("copilot"), "abc");
    s.click(s.find("allowances-save"));
    EXPECT_EQ(MessageBar::of(s.stack)->text(), "Travel allowances saved. New trips use them.");
    const Json saved = (*Lookups::settingsRecord(s.repo))["travelAllowances"];
    ASSERT_TRUE(saved.is_object());
    // One entry is left: "162,50" was read as 162.5, and "abc" is no number, so the copilot has no
    // entry at all.
    EXPECT_EQ(saved.as_object().size(), 1u);
    EXPECT_EQ(saved.as_object().at("pilot").to_number<double>(), 162.5);
    TravelStore::type(page->field("pilot"), "");
    s.click(s.find("allowances-save"));
    // An empty object is not the same as no object. With nothing saved the built-in presets apply;
    // once saved empty, a pilot gets no allowance instead of 150.
    EXPECT_TRUE((*Lookups::settingsRecord(s.repo))["travelAllowances"].as_object().empty());
    EXPECT_FALSE(TravelLookups::travelAllowancePreset(s.repo, Lookups::person(s.repo, QStringLiteral("u-anna")))) << "no defaults any more";

    s.trip("trip:a", "u-anna", "2024-03-05", "2024-03-06", {{"status", "accepted"}, {"allowance", 150}});
    // This trip goes to a base that is not stored and its one cost is zero. It must still be
    // counted as a trip, with an amount of 0.00.
    s.trip("trip:b", "u-ben", "2024-03-10", "", {{"status", "accepted"}, {"toBaseId", "sim-gone"}, {"costs", JsonArray{JsonObject{{"id", "x"}, {"amount", 0}}}}});
    s.trip("trip:c", "u-anna", "2024-03-12", "", {{"status", "proposed"}, {"allowance", 500}});
    s.repo.patch("trip", "trip:d", {{"userId", "u-anna"}, {"date", "2024-12-03"}, {"status", "accepted"}, {"toPlace", "Rome"}});
    auto* costs = new TravelCostsView(s.repo);
    s.show(costs);
    // Two accepted trips in March count: Anna's with 2 days and 150, Ben's with 1 day and 0. The
    // proposal with its 500 is left out, and so is the trip in December.
    EXPECT_EQ(s.text("costs-summary"), "Total € 150.00 · 2 trips · 3 travel days");
    QWidget* anna = s.maybe("costs-person-u-anna");
    ASSERT_NE(anna, nullptr);
    // The allowance is named only where there is one, as Ben's line below shows.
    EXPECT_EQ(anna->findChild<QLabel*>("total-subtitle")->text(), "1 trip · allowance € 150.00");
    QWidget* ben = s.maybe("costs-person-u-ben");
    EXPECT_EQ(ben->findChild<QLabel*>("total-subtitle")->text(), "1 trip");
    EXPECT_EQ(ben->findChild<QLabel*>("total-amount")->text(), "€ 0.00");
    EXPECT_EQ(s.find("costs-place-sim-gone")->findChild<QLabel*>("total-title")->text(), "Unknown base");
    // December is chosen so that one step forward crosses into the next year; the year card has to
    // follow to 2025.
    costs->showMonth("2024-12");
    UiTest::pump();
    // A goal typed as text has no base to be grouped under, so it falls under the shared heading.
    EXPECT_EQ(s.find("costs-place-other")->findChild<QLabel*>("total-title")->text(), "Other places");
    s.click(s.find("costs-next"));
    EXPECT_EQ(costs->month(), "2025-01");
    EXPECT_EQ(s.text("costs-summary"), "No trips");
    EXPECT_NE(s.maybe("costs-people-none"), nullptr);
    EXPECT_EQ(s.find<SectionCard>("costs-year")->title(), "Year 2025 by month");
}

TEST(TravelScreensTest, TheTravelScreenShowsManagersTheirViewsAndOthersTheirOwnTrips)
{
    TravelStore s;
    // The period runs from 14 days back to 90 days ahead. For 10 March that is 25 February, as
    // 2024 is a leap year, to 8 June.
    EXPECT_EQ(TravelScreen::queuePeriod("2024-03-10"), (std::pair<QString, QString>{"2024-02-25", "2024-06-08"}));
    s.trip("trip:a", "u-anna", "2024-03-02", "", {{"status", "accepted"}});
    s.trip("trip:b", "u-ben", "2024-03-03", "", {{"status", "accepted"}});
    s.trip("trip:c", "u-ben", "2024-03-04", "", {{"status", "accepted"}});
    // Anna's day is marked without a trip that covers it, as her trip is on the 2nd.
    s.repo.patch("dayStatus", "dayStatus:2024-03-01", {{"date", "2024-03-01"}, {"p.u-anna", "travelling"}});

    // The first question of a run only reads when the screen was last opened.
    s.signIn("u-olga");
    s.trip("trip:p", "u-anna", "2024-03-20", "", {{"status", "proposed"}});
    // Asking changes what the next call answers, so these two lines cannot be swapped or merged.
    EXPECT_FALSE(TravelScreen::attention(s.repo));
    EXPECT_TRUE(TravelScreen::attention(s.repo));
    // Taken away again so that the proposals button below has nothing to count.
    s.repo.remove("trip", "trip:p");

    auto* screen = new TravelScreen(s.repo);
    s.show(screen, 700);
    // Showing the screen stores when it was opened, the value that attention() compares with.
    EXPECT_GT(s.repo.metaInt("travel.seen").value_or(0), 0);
    auto* queue = s.maybe<QToolButton>("travel-view-queue");
    ASSERT_NE(queue, nullptr);
    // The expected number comes from the same period and queue the screen uses, so it need not be
    // changed when a trip is added to the seed.
    const auto [first, last] = TravelScreen::queuePeriod("2024-03-01");
    const int items = int(TravelQueue::travelQueue(s.repo, first, last).size());
    EXPECT_EQ(queue->text(), QStringLiteral("Queue (%1)").arg(items));
    // With nothing waiting the text has no number, not "(0)".
    EXPECT_EQ(s.find<QToolButton>("travel-view-proposals")->text(), "Proposals");
    EXPECT_NE(s.maybe("travel-desk"), nullptr);
    EXPECT_NE(s.maybe("travel-stays"), nullptr);
    EXPECT_NE(s.maybe("queue-u-anna-2024-03-01"), nullptr) << "a painted day without a trip waits for details";
    // Grabbing the window makes it paint, so the drawing code runs at this width as well.
    EXPECT_FALSE(s.window->grab().isNull());
    // On a narrower window the view buttons shrink: the name moves to the tool tip and just the
    // number stays as text and badge.
    s.window->resize(500, 1200);
    UiTest::pump();
    queue = s.maybe<QToolButton>("travel-view-queue");
    EXPECT_EQ(queue->property("badge").toString(), QString::number(items));
    EXPECT_EQ(queue->text(), QString::number(items));
    EXPECT_EQ(queue->toolTip(), "Queue");
    EXPECT_EQ(s.find<QToolButton>("travel-view-proposals")->property("badge").toString(), "");
    s.click(s.find("travel-view-costs"));
    ASSERT_NE(s.maybe<TravelCostsView>("travel-costs"), nullptr);
    EXPECT_EQ(s.maybe("travel-new"), nullptr) << "no new trip in the costs";
    // Goes back to February before the change below. A rebuild that started afresh would show
    // March, the current month.
    s.click(s.find("costs-previous"));
    s.repo.patch("trip", "trip:a", {{"notes", "changed elsewhere"}});
    UiTest::pump();
    EXPECT_EQ(s.find<TravelCostsView>("travel-costs")->month(), "2024-02") << "a rebuild keeps the month shown";

    // A pilot sees only his own trips and may propose.
    s.signIn("u-ben");
    s.show(new TravelScreen(s.repo), 700);
    EXPECT_EQ(s.maybe("travel-views"), nullptr);
    EXPECT_EQ(s.maybe("travel-desk"), nullptr);
    EXPECT_EQ(s.maybe("travel-stays"), nullptr);
    EXPECT_EQ(s.find<QPushButton>("travel-new")->text(), "Propose a trip");
    // Ben's trip is in the list and Anna's is not, nor is her marked day without a trip.
    EXPECT_NE(s.maybe("trip-trip:b"), nullptr);
    EXPECT_EQ(s.maybe("trip-trip:a"), nullptr);
    EXPECT_EQ(s.maybe("travel-day-u-anna-2024-03-01"), nullptr);

    // A desk member without the office's rights: the views, but not the desk button.
    s.repo.patch("user", "u-ben", {{"travelDesk", true}});
    // The right was given while the screen was open, so the views must appear without opening it
    // again.
    UiTest::pump();
    EXPECT_NE(s.maybe("travel-views"), nullptr);
    EXPECT_NE(s.maybe("travel-stays"), nullptr);
    EXPECT_EQ(s.maybe("travel-desk"), nullptr);

    // Wide: a trip opens beside the list, a new saved trip is selected there.
    s.signIn("u-olga");
    auto* wide = new TravelScreen(s.repo);
    s.show(wide, 1200);
    // The list of trips has to be chosen first; the rows clicked next belong to that view.
    s.click(s.find("travel-view-trips"));
    s.click(s.find("trip-trip:c"));
    EXPECT_EQ(wide->selected(), "trip:c");
    EXPECT_NE(s.maybe("trip-view"), nullptr);
    s.repo.remove("trip", "trip:c");
    UiTest::pump();
    // The selection holds an id, so it must be dropped when the record goes or the pane would
    // point at nothing.
    EXPECT_FALSE(wide->selected()) << "a removed trip leaves the pane";
}

// Opens the sheet twice: for one person and one night, then for two people and two nights. A place
// counts as chosen when it is the same for all the people on all the nights.
TEST(TravelScreensTest, TheStayPickerMarksTheCommonPlaceAndWritesEveryNight)
{
    TravelStore s;
    s.signIn("u-olga");
    s.repo.patch("hotel", "hotel:h1", {{"name", "Alpina"}, {"address", "Via 1"}, {"city", "Bolzano"}});
    EXPECT_EQ(stayPickTitle({"2024-03-05"}), "Stay the night of 05/03/2024");
    EXPECT_EQ(stayPickTitle({"2024-03-05", "2024-03-06", "2024-03-07"}), "Stay 3 nights");
    setStay(s.repo, {"2024-03-05"}, QStringLiteral("b-1"), {"u-anna"});
    // An empty page is enough; the sheet just needs a widget to open from.
    s.show(new QWidget);
    const auto openSheet = [&](QStringList dates, QStringList people, bool* done, bool* result) {
        // All that the coroutine needs is passed as parameters, because captures would die with
        // the temporary lambda at the first co_await. The two flags belong to the test and outlive
        // the wait.
        [](Repo* repo, QWidget* from, QStringList dates, QStringList people, bool* done, bool* result) -> QCoro::Task<> {
            *result = co_await pickStay(from, *repo, dates, people);
            *done = true;
        }(&s.repo, s.stack->top(), dates, people, done, result);
        UiTest::pump();
    };
    // Searches the application's widgets, as the sheet is not a page of the stack. Hidden tiles of
    // an earlier sheet are passed over.
    const auto tile = [](const QString& key) -> QWidget* {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == key && w->isVisible()) return w;
        return nullptr;
    };
    bool done = false, result = false;
    openSheet({"2024-03-05"}, {"u-anna"}, &done, &result);
    ASSERT_NE(tile("pick-stay-b-1"), nullptr);
    // A base can be a place to stay as well: Anna's night was set there just before, so its tile
    // is marked.
    EXPECT_TRUE(tile("pick-stay-b-1")->property("selected").toBool());
    EXPECT_EQ(tile("pick-stay-heading-private"), nullptr) << "no private places, no heading";
    TravelStore::click(tile("pick-stay-hotel:h1"));
    ASSERT_TRUE(UiTest::waitUntil([&] { return done; }));
    EXPECT_TRUE(result);
    EXPECT_EQ(stayName(s.repo, "u-anna", "2024-03-05").value_or(""), "Alpina");

    // Reset before the second sheet, or the wait below would end at once on the old value.
    done = false;
    openSheet({"2024-03-05", "2024-03-06"}, {"u-anna", "u-ben"}, &done, &result);
    // Anna has the hotel on the 5th alone and Ben has no stay, so the hotel is not common to both.
    EXPECT_FALSE(tile("pick-stay-hotel:h1")->property("selected").toBool()) << "not everybody is there every night";
    TravelStore::click(tile("pick-stay-none"));
    ASSERT_TRUE(UiTest::waitUntil([&] { return done; }));
    // Choosing no place is an answer like the others and gives true.
    EXPECT_TRUE(result);
    EXPECT_FALSE(stayName(s.repo, "u-anna", "2024-03-05"));
    // The 6th had no record before. Clearing a night there creates one, and it has to carry its
    // date.
    EXPECT_TRUE(s.repo.get("dayStatus:2024-03-06")->has("date"));

    // The roster keeps the id of the place and not its name, so the night finds no name once the
    // hotel is removed.
    setStay(s.repo, {"2024-03-07"}, QStringLiteral("hotel:h1"), {"u-anna"});
    s.repo.remove("hotel", "hotel:h1");
    EXPECT_FALSE(stayName(s.repo, "u-anna", "2024-03-07")) << "a removed hotel names no place";
}

TEST(TravelScreensTest, ThePlaceAndRoomDialogsWriteWhatTheySay)
{
    TravelStore s;
    s.signIn("u-olga");
    // Two oddities are seeded on purpose: a base id that is not stored, and a first room with a
    // latitude but no longitude.
    s.repo.patch("hotel", "hotel:f", {{"name", "Flat"}, {"kind", "private"}, {"baseId", "b-gone"},
                                      {"rooms", JsonArray{JsonObject{{"id", "r1"}, {"name", "One"}, {"lat", 46.5}},
                                                          JsonObject{{"id", "r2"}, {"name", "Two"}}}}});
    s.show(new StayScreen(s.repo));
    EXPECT_EQ(s.maybe<QLabel>("stay-room-position"), nullptr) << "half a position is none";
    s.click(s.find("stay-place-hotel:f")->findChild<QWidget*>("stay-edit"));
    QDialog* d = TravelStore::dialog("stay-place-dialog");
    ASSERT_NE(d, nullptr);
    // The box cannot show a base that isn't there and says "No base". Saving just the price must
    // not turn that display into a cleared "baseId".
    EXPECT_EQ(d->findChild<QComboBox*>("stay-place-base")->currentText(), "No base");
    TravelStore::type(d->findChild<QLineEdit*>("stay-place-price"), "85,50");
    TravelStore::click(d->findChild<QPushButton*>("dialog-action"));
    UiTest::pump();
    const SyncRecord* flat = s.repo.get("hotel:f");
    EXPECT_EQ(flat->str("baseId"), "b-gone") << "the stored base is kept until another is chosen";
    EXPECT_EQ(flat->str("kind"), "private");
    EXPECT_EQ(flat->real("pricePerNight"), 85.5);
    // The rooms are a list inside the same hotel record, so saving the place could easily
    // overwrite them.
    EXPECT_EQ(HotelStay::rooms(Hotel(*flat)).size(), 2) << "the rooms are left alone";

    // The first room renamed keeps its place; removing it keeps the other.
    s.click(s.find("stay-room-r1")->findChild<QWidget*>("stay-room-edit"));
    d = TravelStore::dialog("stay-room-dialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QLabel*>("stay-room-position")->text(), "No position set");
    // Two spaces count as blank: the save button leaves the record as it was.
    TravelStore::type(d->findChild<QLineEdit*>("stay-room-name"), "  ");
    TravelStore::click(d->findChild<QPushButton*>("stay-room-save"));
    UiTest::pump();
    EXPECT_EQ(HotelStay::rooms(*TravelLookups::hotel(s.repo, QStringLiteral("hotel:f")))[0].name, "One") << "a blank name writes nothing";
    // The row is looked up anew each time, since the screen may have been rebuilt after a write.
    s.click(s.find("stay-room-r1")->findChild<QWidget*>("stay-room-edit"));
    d = TravelStore::dialog("stay-room-dialog");
    TravelStore::type(d->findChild<QLineEdit*>("stay-room-name"), "Big");
    TravelStore::click(d->findChild<QPushButton*>("stay-room-save"));
    UiTest::pump();
    QList<StayRoom> rooms = HotelStay::rooms(*TravelLookups::hotel(s.repo, QStringLiteral("hotel:f")));
    ASSERT_EQ(rooms.size(), 2);
    EXPECT_EQ(rooms[0].name, "Big");
    // The half position is not shown as one, but renaming the room still keeps the latitude and
    // adds no longitude.
    EXPECT_EQ(rooms[0].lat, 46.5);
    EXPECT_FALSE(rooms[0].lon);
    s.click(s.find("stay-room-r1")->findChild<QWidget*>("stay-room-edit"));
    d = TravelStore::dialog("stay-room-dialog");
    TravelStore::click(d->findChild<QPushButton*>("stay-room-remove"));
    UiTest::pump();
    rooms = HotelStay::rooms(*TravelLookups::hotel(s.repo, QStringLiteral("hotel:f")));
    ASSERT_EQ(rooms.size(), 1);
    // Told by id and not by name, so it is certain which of the two rooms is left.
    EXPECT_EQ(rooms[0].id, "r2");

    // A reader sees the places without a button.
    s.signIn("u-anna");
    s.show(new StayScreen(s.repo));
    EXPECT_NE(s.maybe("stay-room-r2"), nullptr);
    EXPECT_EQ(s.maybe("stay-edit"), nullptr);
    EXPECT_EQ(s.maybe("stay-add-hotel"), nullptr);
    // The reader gets no way to add a room either, although the rooms themselves are listed.
    EXPECT_EQ(s.maybe("stay-add-room-hotel:f"), nullptr);

    // The mail link keeps spaces, line breaks and "&", and the address cannot add recipients.
    const QUrl url = stayMailto("a@b.example?bcc=c@d.example", "Rooms & nights", "Line 1\nLine 2");
    // The "?" belongs to the path here, so what follows is not read as the link's query and adds
    // no "bcc". In the same way the "&" in the subject has to be encoded, or it would end the
    // subject there.
    EXPECT_EQ(url.path(QUrl::FullyDecoded), "a@b.example?bcc=c@d.example");
    EXPECT_FALSE(QUrlQuery(url).hasQueryItem("bcc"));
    EXPECT_EQ(QUrlQuery(url).queryItemValue("subject", QUrl::FullyDecoded), "Rooms & nights");
    EXPECT_EQ(QUrlQuery(url).queryItemValue("body", QUrl::FullyDecoded), "Line 1\nLine 2");
}

TEST(TravelScreensTest, TheTravelDeskIsSwitchedPerPersonAndTheShellOpensTravelAndStays)
{
    TravelStore s;
    // Otto has just the one role, Mia has the same role and is a pilot too. The list leaves out
    // the first and keeps the second, so one excluded role does not remove a person who has
    // another.
    s.person("u-oc", "Otto", "Centre", JsonArray{"coc"});
    s.person("u-mix", "Mia", "Mixed", JsonArray{"coc", "pilot"});
    s.signIn("u-olga");
    s.show(new TravelDeskScreen(s.repo));
    EXPECT_EQ(s.maybe("travel-desk-u-oc"), nullptr);
    EXPECT_NE(s.maybe("travel-desk-u-mix"), nullptr);
    auto* olga = s.maybe("travel-desk-u-olga");
    EXPECT_EQ(olga->findChild<QLabel*>("travel-desk-subtitle")->text(), "Company: always");
    // Olga's right comes with her role, so her switch is shown but cannot be turned.
    EXPECT_FALSE(olga->findChild<ToggleSwitch*>("travel-desk-switch")->isEnabled());
    auto* ben = s.find("travel-desk-u-ben")->findChild<ToggleSwitch*>("travel-desk-switch");
    s.click(ben);
    EXPECT_EQ(s.repo.get("u-ben")->flag("travelDesk"), true);
    // Found again through its row, as the first click wrote the user record and may have rebuilt
    // the list.
    s.click(s.find("travel-desk-u-ben")->findChild<ToggleSwitch*>("travel-desk-switch"));
    EXPECT_FALSE(s.repo.get("u-ben")->has("travelDesk"));
    // Switched off, the field has no value, so has() is false, but the record still keeps an entry
    // for it.
    EXPECT_TRUE(s.repo.get("u-ben")->field(u"travelDesk")) << "cleared, not false";

    using namespace Shell;
    for (const char* who : {"u-olga", "u-anna"}) {
        s.signIn(who);
        const ShellContext context{.repo = &s.repo, .person = s.repo.me()};
        const QList<Section> sections = buildSections(navigationTable(), context);
        const auto has = [&](const char* id) {
            // Compares ids, so the check holds whatever the order of the sections.
            return std::any_of(sections.begin(), sections.end(), [id](const Section& x) { return x.id == QLatin1String(id); });
        };
        EXPECT_TRUE(has("travel")) << who;
        EXPECT_EQ(has("stay"), std::string(who) == "u-olga") << who;
        for (const Section& x : sections) {
            if (x.id == u"travel" || x.id == u"stay") {
                // The page is really built, not just listed, and the pointer deletes it again at
                // once.
                EXPECT_NE(std::unique_ptr<QWidget>(x.page()), nullptr);
            }
        }
    }
}

TEST(TravelScreensTest, ATicketOfTwentyMegabytesIsTakenAndOneByteMoreIsRefused)
{
    TravelStore s;
    s.signIn("u-olga");
    s.show(new QWidget);
    QString path;
    // Both questions of the picker are answered here, so no system dialog opens. The first chooser
    // reads path by reference when it is asked, so pick() has to set it beforehand.
    TravelActions::ticketChoosers(s.repo) = {.pdf = [&path](QWidget*) { return path; },
                                             .kind = [](QWidget*) -> QCoro::Task<QString> { co_return QStringLiteral("pdf"); }};
    const auto pick = [&](qint64 size) {
        // The size is part of the name, so the two files differ and the name can be checked
        // afterwards.
        path = s.dir->path() + QStringLiteral("/ticket-%1.pdf").arg(size);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Sets the exact size without writing twenty megabytes of content.
        f.resize(size);
        f.close();
        std::optional<TravelFile> got;
        bool done = false;
        // Started without waiting; got and done are filled when the coroutine ends, and the wait
        // below holds the function until then.
        [](QWidget* from, Repo* repo, std::optional<TravelFile>* got, bool* done) -> QCoro::Task<> {
            *got = co_await TravelActions::pickTravelFile(from, *repo);
            *done = true;
        }(s.stack->top(), &s.repo, &got, &done);
        EXPECT_TRUE(UiTest::waitUntil([&] { return done; }));
        return got;
    };
    // The limit itself is still allowed. Together with the file that is one byte larger this fixes
    // the comparison on both sides.
    const std::optional<TravelFile> taken = pick(TravelActions::maxFileBytes);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->pdf);
    // The name is kept without the folder it was picked from.
    EXPECT_EQ(taken->name, QStringLiteral("ticket-%1.pdf").arg(TravelActions::maxFileBytes));
    EXPECT_FALSE(pick(TravelActions::maxFileBytes + 1));
    // The refusal gives no file and tells the user why, so an empty result is not mistaken for a
    // cancelled choice.
    EXPECT_EQ(MessageBar::of(s.stack)->text(), "The file is larger than 20 MB.");
}
