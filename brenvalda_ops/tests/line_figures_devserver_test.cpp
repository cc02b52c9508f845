// The booked figures of a line flight beside its passenger list, in the program's own services
// against the stand-in server: the server counts seats, masses and the expected passengers on
// the flight's record, and the device has them as soon as it has the list (after a booking, a
// check-in, or when the page opens), not only at its next periodic synchronisation. The
// services' periodic run is never started here, so only what the screens ask for happens.
#include "app_services_fixture.h"
#include "line/terminal.h"
#include "routes/booking_manifests.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/booking/booking_screen.h"
#include "ui/booking/flight_detail.h"
#include "ui/terminal/terminal_flight.h"
#include "ui/widgets/message_bar.h"
#include "ui_test_support.h"

#include <QDialog>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ServiceTest;

namespace {

class LineFiguresTest : public AppServicesOnServerTest {
protected:
    void SetUp() override
    {
        server->addUser("olga", "olga-password");
        store("u-olga", "user", {{"firstName", "Olga"}, {"lastName", "Frank"}, {"roles", JsonArray{"creator"}}, {"active", true}});
        server->addUser("desk", "desk-password");
        store("u-desk", "user", {{"firstName", "Valdora"}, {"roles", JsonArray{"station"}}, {"terminalStaff", true}, {"active", true}});
        // One passenger booked on the website, counted by the booking service.
        store("lineFlight:1", "lineFlight",
              {{"departAt", "2024-05-02T08:00:00.000Z"}, {"status", "open"}, {"maxPax", 6}, {"helicopterId", "h1"},
               {"bookedAdults", 1}, {"paxMassKg", 82}, {"bookedUpdatedAt", "2024-05-01T07:00:00.000Z"},
               {"expectedPax", JsonArray{JsonObject{{"s", "p1"}, {"c", "adult"}, {"kg", 82}}}}});
        auto db = server->server().database().lock();
        DevServer::BookingManifests::put(db, "lineFlight:1",
                                         JsonText::parse(std::string_view(
                                                             R"([{"id":"tr-1","bookingId":"B1","name":"Greta Lanz","massKg":82,"declaredKg":72,)"
                                                             R"("documents":1,"bookingRef":"W7K1"}])"))
                                             .as_array());
    }
    void TearDown() override
    {
        window.reset();
        services.reset();
        UiTest::pump();
        AppServicesOnServerTest::TearDown();
    }

    void signIn(const char* name)
    {
        services = build();
        auto done = finish(services->session().signIn(server->address(), name, QString::fromLatin1(name) + "-password"));
        ASSERT_NO_THROW(done->get());
        ASSERT_TRUE(finish(services->sync().syncNow())->done);
        ASSERT_TRUE(spinUntil([&] { return services->repo().me() && services->repo().get(QStringLiteral("lineFlight:1")); }));
    }
    // The screen in a window that holds the services, as the program's window does.
    template <typename W>
    W* show(W* screen)
    {
        window = UiTest::shownWindow(1300, 900);
        AppScope::install(window.get(), services.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(screen);
        UiTest::pump();
        return screen;
    }
    // The value beside a label of the flight panel.
    static QString flightValue(FlightDetail* detail, const QString& label)
    {
        for (QWidget* row : detail->findChildren<QWidget*>())
            if (row->property("kvLabel").toString() == label)
                if (auto* v = row->findChild<QLabel*>(QStringLiteral("kv-value"))) return v->text();
        return {};
    }
    static QString lineValue(QWidget* page, const char* name)
    {
        auto* l = page->findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("-value"));
        return l ? l->text() : QString();
    }
    // The server's answers arrive in real time; the device's timers wait for its clock, which
    // moves on only by the delay of a requested run (a periodic one is far off).
    bool soon(const std::function<bool()>& condition)
    {
        advance(SyncService::requestDelayMillis);
        return spinUntil(condition);
    }

    std::unique_ptr<AppServices> services;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(LineFiguresTest, AfterTheOfficeBooksAPassengerTheSeatsAndTheMassAgreeWithTheList)
{
    signIn("olga");
    BookingScreen* screen = show(new BookingScreen(services->repo(), &services->session()));
    ASSERT_NE(screen->detail(), nullptr);
    FlightDetail* detail = screen->detail();
    ASSERT_TRUE(soon([&] { return detail->fetchState() == FlightDetail::Fetch::done; }));
    EXPECT_EQ(flightValue(detail, QStringLiteral("Seats")), QStringLiteral("1 of 6 booked, 5 free"));

    auto* book = detail->findChild<QPushButton*>(QStringLiteral("booking-add-passenger"));
    ASSERT_NE(book, nullptr);
    book->click();
    QDialog* dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = window->findChild<QDialog*>(QStringLiteral("terminal-walkin"))) && dialog->isVisible(); }));
    dialog->findChild<QLineEdit*>(QStringLiteral("walkin-kg"))->setText(QStringLiteral("70"));
    dialog->findChild<QLineEdit*>(QStringLiteral("walkin-name"))->setText(QStringLiteral("Nora Hofer"));
    dialog->findChild<QPushButton*>(QStringLiteral("walkin-add"))->click();
    ASSERT_TRUE(spinUntil([&] { return MessageBar::of(window.get()) && MessageBar::of(window.get())->text().startsWith(QStringLiteral("Booked on")); }));

    // The list shows her at once; the counts of the record follow with it.
    ASSERT_TRUE(soon([&] {
        const QStringList names = [&] {
            QStringList out;
            for (QLabel* l : screen->detail()->findChildren<QLabel*>(QStringLiteral("pax-name"))) out.append(l->text());
            return out;
        }();
        return names.contains(QStringLiteral("Nora Hofer")) && flightValue(screen->detail(), QStringLiteral("Seats")).startsWith(u'2');
    })) << flightValue(screen->detail(), QStringLiteral("Seats")).toStdString();
    EXPECT_EQ(flightValue(screen->detail(), QStringLiteral("Seats")), QStringLiteral("2 of 6 booked, 4 free"));
    EXPECT_EQ(flightValue(screen->detail(), QStringLiteral("Passengers")), QStringLiteral("2 adults, 0 children, 0 infants"));
    // 70 kg given plus the standard allowance of 10 kg.
    EXPECT_EQ(flightValue(screen->detail(), QStringLiteral("Passenger mass")), QStringLiteral("162 kg"));
    QStringList totals;
    for (QLabel* l : screen->detail()->findChildren<QLabel*>(QStringLiteral("booking-pax-total"))) totals.append(l->text());
    EXPECT_EQ(totals, QStringList{QStringLiteral("162 kg in total")});
}

TEST_F(LineFiguresTest, TheDeskOpensAFlightBookedSinceItsLastSynchronisationWithTheBookedMasses)
{
    signIn("desk");
    // A website booking the desk's device has not heard of yet: the list has it, the record
    // on the device does not.
    store("lineFlight:1", "lineFlight",
          {{"bookedAdults", 2}, {"paxMassKg", 178}, {"bookedUpdatedAt", "2024-05-01T07:30:00.000Z"},
           {"expectedPax", JsonArray{JsonObject{{"s", "p1"}, {"c", "adult"}, {"kg", 82}}, JsonObject{{"s", "p2"}, {"c", "adult"}, {"kg", 96}}}}});
    {
        auto db = server->server().database().lock();
        DevServer::BookingManifests::put(db, "lineFlight:1",
                                         JsonText::parse(std::string_view(
                                                             R"([{"id":"tr-1","bookingId":"B1","name":"Greta Lanz","massKg":82,"declaredKg":72,)"
                                                             R"("documents":1,"bookingRef":"W7K1"},)"
                                                             R"({"id":"tr-2","bookingId":"B2","name":"Jon Frei","massKg":96,"bookingRef":"W7K2"}])"))
                                             .as_array());
    }
    const std::optional<LineFlight> flight = LineFlightLookups::lineFlight(services->repo(), QStringLiteral("lineFlight:1"));
    ASSERT_TRUE(flight);
    auto* page = show(new TerminalFlight(services->repo(), &services->session(), *flight));
    ASSERT_TRUE(soon([&] { return page->fetchState() == TerminalFlight::Fetch::done && page->manifest().size() == 2; }))
        << int(page->fetchState()) << " " << page->manifest().size();
    ASSERT_TRUE(soon([&] { return lineValue(page, "load-booked") == QStringLiteral("178 kg"); })) << lineValue(page, "load-booked").toStdString();
    EXPECT_EQ(lineValue(page, "load-on-board"), QStringLiteral("178 kg"));
    EXPECT_EQ(lineValue(page, "load-difference"), QStringLiteral("+0 kg"));

    // A check-in at the desk: the checked-in passengers of the record follow it.
    ASSERT_TRUE(finish(page->set(page->manifest().front(), JsonObject{{"checkedIn", true}, {"weighedKg", 75}}))->done);
    ASSERT_TRUE(soon([&] {
        const std::optional<LineFlight> f = LineFlightLookups::lineFlight(services->repo(), QStringLiteral("lineFlight:1"));
        const auto checkedIn = f ? LineFlightTerminal::terminalPax(*f) : std::nullopt;
        return checkedIn && checkedIn->size() == 1;
    }));
    EXPECT_EQ(lineValue(page, "load-booked"), QStringLiteral("178 kg"));
}

TEST_F(LineFiguresTest, AFlightMadeOnTheDeviceShowsItsListOnceTheServerHasIt)
{
    signIn("olga");
    // A flight the office has just put on the roster: on the device, not yet on the server.
    services->repo().patch(QStringLiteral("lineFlight"), QStringLiteral("lineFlight:new"),
                           FieldChanges{{QStringLiteral("departAt"), Json("2024-05-02T10:00:00.000Z")},
                                        {QStringLiteral("status"), Json("open")},
                                        {QStringLiteral("maxPax"), Json(6)},
                                        {QStringLiteral("helicopterId"), Json("h1")}});
    BookingScreen* screen = show(new BookingScreen(services->repo(), &services->session()));
    const std::optional<LineFlight> flight = LineFlightLookups::lineFlight(services->repo(), QStringLiteral("lineFlight:new"));
    ASSERT_TRUE(flight);
    screen->open(*flight);
    UiTest::pump();
    ASSERT_NE(screen->detail(), nullptr);
    ASSERT_EQ(screen->detail()->flightId(), QStringLiteral("lineFlight:new"));
    ASSERT_TRUE(spinUntil([&] { return screen->detail() && screen->detail()->fetchState() == FlightDetail::Fetch::failed; }));
    // The server does not know it yet: the panel says so, not that the flight is missing.
    EXPECT_NE(screen->detail()->findChild<QLabel*>(QStringLiteral("booking-pax-unsent")), nullptr);
    EXPECT_EQ(screen->detail()->findChild<QLabel*>(QStringLiteral("booking-pax-error")), nullptr);

    // Once sent, the list comes by itself, and with it the office can book.
    ASSERT_TRUE(finish(services->sync().syncNow())->done);
    ASSERT_FALSE(services->repo().hasPending(QStringLiteral("lineFlight:new")));
    ASSERT_TRUE(soon([&] { return screen->detail() && screen->detail()->fetchState() == FlightDetail::Fetch::done; }))
        << int(screen->detail()->fetchState());
    EXPECT_NE(screen->detail()->findChild<QLabel*>(QStringLiteral("booking-pax-none")), nullptr);
    EXPECT_NE(screen->detail()->findChild<QPushButton*>(QStringLiteral("booking-add-passenger")), nullptr);
}
