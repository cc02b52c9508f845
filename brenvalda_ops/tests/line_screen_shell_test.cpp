// The line section reached as a person reaches it: the shell's navigation entry "Line" in the
// running application, its booking tab and the passenger list asked of the company server
// through the window's own session.
#include "app_services_fixture.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/booking/booking_screen.h"
#include "ui/booking/flight_detail.h"
#include "ui/line/line_screen.h"
#include "ui/shell/root_app.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace ServiceTest;

// Checks that a right held on the device opens no passenger data: the navigation and the booking
// tab follow the local records, while the passenger request is answered from the server's own.
TEST_F(SignedInAppTest, TheLineSectionLeadsToBookingAndTheServerDecidesOnThePassengers)
{
    {
        // The braces end the life of db before signing in and synchronising, which make the server
        // work on the same database.
        auto db = server->server().database().lock();
        DevServer::StoredRecord flight{"lineFlight:1", "lineFlight", 0, {}};
        for (const auto& [k, v] : std::initializer_list<std::pair<const char*, Json>>{
                 {"departAt", Json("2024-05-01T12:00:00.000Z")}, {"status", Json("open")}, {"maxPax", Json(6)}, {"helicopterId", Json("h1")}})
            flight.fields[k] = JsonObject{{"v", v}, {"t", "00000lvmtqo01-00000-test"}};
        flight.seq = DevServer::RecordStore::takeSeq(db);
        DevServer::RecordStore::save(db, flight, "test", clock.nowMillis());
    }
    // The device believes Anna plans the line; the server's records say otherwise.
    signInAnna({});
    ASSERT_TRUE(finish(services->sync().syncNow())->done);
    // The window is built on the local repository, so the test first waits until the flight has
    // arrived there.
    ASSERT_TRUE(spinUntil([&] { return services->repo().get(QStringLiteral("lineFlight:1")) != nullptr; }));
    // Set after the synchronisation and before RootApp is built, so the role is already in place
    // when the navigation is first made.
    setRoles({"creator"});
    root = std::make_unique<RootApp>(services->session(), services->sync(), services->uiPrefs(), services->repo());
    AppScope::install(root.get(), services.get());
    root->resize(1300, 900);
    root->show();
    UiTest::pump();
    ASSERT_NE(root->shell(), nullptr);
    root->shell()->select(QStringLiteral("line"));
    UiTest::pump();
    auto* line = root->findChild<LineScreen*>();
    ASSERT_NE(line, nullptr) << "the navigation's Line entry is the line screen";
    QTest::mouseClick(line->findChild<QToolButton*>(QStringLiteral("line-tab-booking")), Qt::LeftButton);
    UiTest::pump();
    auto* booking = line->findChild<BookingScreen*>();
    ASSERT_NE(booking, nullptr);
    // The detail may still be missing on the first turns, so each turn checks for it. The request
    // is meant to end as failed here.
    ASSERT_TRUE(spinUntil([&] { return booking->detail() && booking->detail()->fetchState() == FlightDetail::Fetch::failed; }));
    QStringList errors;
    for (QLabel* l : booking->detail()->findChildren<QLabel*>(QStringLiteral("booking-pax-error"))) errors.append(l->text());
    // Comparing the whole list also shows that the message stands there exactly once.
    EXPECT_EQ(errors, QStringList{QStringLiteral("Only the office, the check-in desk and the crew of this flight may see its passengers")});
    EXPECT_EQ(services->repo().metaText(QStringLiteral("ui.lineTab")), QStringLiteral("booking"));
}
