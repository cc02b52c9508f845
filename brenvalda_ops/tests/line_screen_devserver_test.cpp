// The flight detail's passenger list against the stand-in server: the office sees the
// server's manifest and its changes (by "Reload" and when the flight's bookings change on
// another device), a person the device lets through but the server does not sees the server's
// refusal, and a list the strict reader refuses is reported, not half shown.
#include "devserver_support.h"
#include "routes/booking_manifests.h"
#include "ui/booking/booking_screen.h"
#include "ui/booking/flight_detail.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

class LineScreenDevServerTest : public DevServerTest {
protected:
    void SetUp() override
    {
        store("lineFlight:1", "lineFlight",
              {{"departAt", "2024-05-01T12:00:00.000Z"}, {"helicopterId", "h1"}, {"maxPax", 6}, {"status", "open"},
               {"bookedAdults", 1}, {"bookedChildren", 1}, {"bookedUpdatedAt", "2024-05-01T07:00:00.000Z"}});
        manifest("lineFlight:1", R"([{"id":"bk-1","name":"Greta Lanz","massKg":82,"declaredKg":72,"bookingRef":"OFFICE"},)"
                                 R"({"id":"bk-2","name":"Mia Lanz","category":"child","massKg":35,"bookingRef":"W7K2"}])");
    }

    // A record as the server holds it; each write stamped after the one before.
    void manifest(const std::string& flightId, const char* passengers)
    {
        auto db = server->server().database().lock();
        DevServer::BookingManifests::put(db, flightId, JsonText::parse(std::string_view(passengers)).as_array());
    }
    std::shared_ptr<Device> person(const std::string& name, const char* role)
    {
        auto d = signedInDevice(name);
        store("u-" + name, "user", {{"roles", JsonArray{role}}, {"firstName", name}});
        d->syncOnce();
        EXPECT_TRUE(spinUntil([&] { return d->repo.me() && d->repo.get(QStringLiteral("lineFlight:1")); }, 2000))
            << d->sync.errorText().toStdString();
        return d;
    }

    BookingScreen* open(Device& d)
    {
        window = UiTest::shownWindow(1300, 900);
        auto* layout = new QVBoxLayout(window.get());
        auto* screen = new BookingScreen(d.repo, &d.session);
        layout->addWidget(screen);
        UiTest::pump();
        return screen;
    }
    static QStringList texts(QWidget* in, const QString& name)
    {
        QStringList out;
        for (QLabel* l : in->findChildren<QLabel*>(name)) out.append(l->text());
        return out;
    }
    static bool settled(BookingScreen* screen)
    {
        return screen->detail() && screen->detail()->fetchState() != FlightDetail::Fetch::pending;
    }

    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(LineScreenDevServerTest, TheOfficeSeesTheServersManifestAndItsChanges)
{
    auto office = person("olga", "creator");
    BookingScreen* screen = open(*office);
    ASSERT_NE(screen->detail(), nullptr);
    EXPECT_EQ(screen->detail()->flightId(), QStringLiteral("lineFlight:1"));
    ASSERT_TRUE(spinUntil([&] { return settled(screen); }));
    FlightDetail* detail = screen->detail();
    ASSERT_EQ(detail->fetchState(), FlightDetail::Fetch::done);
    EXPECT_EQ(texts(detail, QStringLiteral("pax-name")), (QStringList{QStringLiteral("Greta Lanz"), QStringLiteral("Mia Lanz")}));
    EXPECT_EQ(texts(detail, QStringLiteral("pax-line")),
              (QStringList{QStringLiteral("Adult · 82 kg · OFFICE"), QStringLiteral("Child · 35 kg std · W7K2")}));
    EXPECT_EQ(texts(detail, QStringLiteral("booking-pax-total")), QStringList{QStringLiteral("117 kg in total")});

    // The server's list grows; "Reload" fetches it.
    manifest("lineFlight:1", R"([{"id":"bk-1","name":"Greta Lanz","massKg":82,"declaredKg":72,"bookingRef":"OFFICE"},)"
                             R"({"id":"bk-2","name":"Mia Lanz","category":"child","massKg":35,"bookingRef":"W7K2"},)"
                             R"({"id":"bk-3","name":"Jon Frei","massKg":96,"bookingRef":"W7K3"}])");
    QTest::mouseClick(detail->findChild<QToolButton*>(QStringLiteral("booking-reload")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return settled(screen) && texts(detail, QStringLiteral("pax-name")).size() == 3; }));
    EXPECT_EQ(texts(detail, QStringLiteral("booking-pax-total")), QStringList{QStringLiteral("213 kg in total")});

    // A booking made elsewhere: the flight's bookings stamp arrives by synchronisation and the
    // open detail asks again by itself; other changes of the flight do not.
    manifest("lineFlight:1", R"([{"id":"bk-1","name":"Greta Lanz","massKg":82,"declaredKg":72,"bookingRef":"OFFICE"}])");
    store("lineFlight:1", "lineFlight", {{"note", "Fuel at the top"}});
    office->syncOnce();
    UiTest::pump();
    ASSERT_TRUE(spinUntil([&] { return settled(screen); }));
    EXPECT_EQ(texts(screen->detail(), QStringLiteral("pax-name")).size(), 3) << "only a note changed";
    store("lineFlight:1", "lineFlight", {{"bookedUpdatedAt", "2024-05-01T07:20:00.000Z"}, {"bookedChildren", 0}});
    office->syncOnce();
    ASSERT_TRUE(spinUntil([&] { return settled(screen) && texts(screen->detail(), QStringLiteral("pax-name")).size() == 1; }));
    EXPECT_EQ(screen->detail(), detail) << "the same detail, fetched again";
}

TEST_F(LineScreenDevServerTest, APersonTheServerDoesNotLetThroughSeesItsRefusal)
{
    // Pia's device holds a duty that names her on the flight's helicopter; the server has none.
    auto pia = person("pia", "pilot");
    pia->repo.patch(QStringLiteral("duty"), QStringLiteral("duty:local"),
                    FieldChanges{}
                        .set(QStringLiteral("date"), QStringLiteral("2024-05-01"))
                        .set(QStringLiteral("helicopterId"), QStringLiteral("h1"))
                        .set(QStringLiteral("crew.commander"), Json(JsonObject{{"userId", "u-pia"}})));
    BookingScreen* screen = open(*pia);
    ASSERT_TRUE(spinUntil([&] { return settled(screen); }));
    ASSERT_EQ(screen->detail()->fetchState(), FlightDetail::Fetch::failed);
    EXPECT_EQ(texts(screen->detail(), QStringLiteral("booking-pax-error")),
              QStringList{QStringLiteral("Only the office, the check-in desk and the crew of this flight may see its passengers")});
    EXPECT_TRUE(texts(screen->detail(), QStringLiteral("pax-name")).isEmpty());

    // Without a duty on the device the list is not asked for at all.
    auto otto = person("otto", "pilot");
    BookingScreen* other = open(*otto);
    EXPECT_EQ(other->detail()->fetchState(), FlightDetail::Fetch::none);
    EXPECT_EQ(texts(other->detail(), QStringLiteral("booking-pax-hidden")),
              QStringList{QStringLiteral("The passenger list is for the company and the crew of this flight.")});
}

TEST_F(LineScreenDevServerTest, AListTheStrictReaderRefusesIsReportedWhole)
{
    manifest("lineFlight:1", R"([{"id":"bk-1","name":"Greta Lanz","massKg":82},{"id":"bk-2","name":42}])");
    auto office = person("olga", "creator");
    BookingScreen* screen = open(*office);
    ASSERT_TRUE(spinUntil([&] { return settled(screen); }));
    ASSERT_EQ(screen->detail()->fetchState(), FlightDetail::Fetch::failed);
    EXPECT_EQ(texts(screen->detail(), QStringLiteral("booking-pax-error")),
              QStringList{QStringLiteral("The passenger list from the server could not be read")});
    EXPECT_TRUE(texts(screen->detail(), QStringLiteral("pax-name")).isEmpty());
}
