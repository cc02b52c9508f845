// Booked names of the line passengers on the Mission tab: the manifest paired by position with
// the flight's load, fetched through the stand-in server only for those who may see it, asked
// again only when the flight's bookings or check-in change.
#include "devserver_support.h"
#include "line/boarding_list.h"
#include "model/lookups.h"
#include "routes/booking_manifests.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/display_mode.h"
#include "services/ui_prefs.h"
#include "ui/booking/booking_format.h"
#include "ui/mission/mission_screen.h"
#include "ui/mission/passengers_section.h"
#include "ui/mission/pax_names.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// Builds a load as the line flight stores it. A category is written when one is given; without it
// the person counts as an adult. Everybody weighs 80 kg, which tells the load's weight apart from
// the manifest's own masses.
Json paxNamesLoad(std::initializer_list<std::pair<const char*, const char*>> people)
{
    JsonArray out;
    for (const auto& [key, category] : people) {
        JsonObject p{{"s", key}, {"kg", 80}};
        if (*category) p["c"] = category;
        out.push_back(p);
    }
    return out;
}

// A booked passenger who is neither a no-show nor a walk-in unless the test sets the flag
// afterwards.
ManifestPax paxNamesBooked(const char* id, const char* name, PaxCategory category = PaxCategory::adult)
{
    ManifestPax p;
    p.id = QString::fromLatin1(id);
    p.name = QString::fromLatin1(name);
    p.category = category;
    return p;
}

// A line flight record kept alive with its view of it.
struct PaxNamesFlight {
    // Each field goes in with the same made-up stamp, as these tests need the values and not which
    // write is newer. The key is a view with its own length, so the length is passed along instead
    // of relying on a terminating zero.
    explicit PaxNamesFlight(const JsonObject& fields) : rec(QStringLiteral("lineFlight:1"), QStringLiteral("lineFlight"))
    {
        for (const auto& f : fields)
            rec.setField(QString::fromUtf8(f.key().data(), static_cast<qsizetype>(f.key().size())),
                         FieldValue(f.value(), QStringLiteral("00000lvmtqo00-00000-test")));
    }
    // Must stay above flight, which is built from it and reads the fields through it.
    SyncRecord rec;
    LineFlight flight{rec};
};

} // namespace

// Names go to the load by place, and a place counts when its id carries the matching number and
// the categories agree. A place that fails stays without a name; the passengers after it are not
// moved up.
TEST(MissionPaxNames, PairsByPositionAndCategory)
{
    const ManifestPax greta = paxNamesBooked("bk-1", "Greta");
    const ManifestPax mia = paxNamesBooked("bk-2", "Mia", PaxCategory::child);
    const ManifestPax jon = paxNamesBooked("bk-3", "Jon");
    ManifestPax noShow = paxNamesBooked("bk-4", "Ugo");
    noShow.noShow = true;
    ManifestPax walkIn = paxNamesBooked("bk-5", "Wanda");
    walkIn.walkIn = true;
    struct Case {
        const char* what;
        JsonObject flight;
        QList<ManifestPax> manifest;
        QMap<QString, QString> expected; // load id → booked name
    };
    // In the first case bk-1, an adult, meets the child at p1 and is dropped, while p2 and p3
    // still take the second and third booking. In the third case p2 stands first and p1 second, so
    // neither fits its place. In the last the no-show is removed first; the walk-in and bk-1 then
    // fill p1 and p2 of the checked-in load, where the expected load would have had room for one.
    const Case cases[] = {
        {"a child first in the load against an adult stays unpaired; later places pair",
         {{"expectedPax", paxNamesLoad({{"p1", "child"}, {"p2", ""}, {"p3", ""}})}},
         {greta, jon, paxNamesBooked("bk-6", "Ada")},
         {{"p2", "Jon"}, {"p3", "Ada"}}},
        {"a manifest longer than the load: the extra passengers are left out",
         {{"expectedPax", paxNamesLoad({{"p1", ""}, {"p2", "child"}})}},
         {greta, mia, jon},
         {{"p1", "Greta"}, {"p2", "Mia"}}},
        {"a load id out of its place pairs nothing there",
         {{"expectedPax", paxNamesLoad({{"p2", ""}, {"p1", ""}})}},
         {greta, jon},
         {}},
        {"before check-in the walk-ins are not in the booked load",
         {{"expectedPax", paxNamesLoad({{"p1", ""}, {"p2", ""}})}},
         {walkIn, greta, noShow},
         {{"p1", "Greta"}, {"p2", "Ugo"}}},
        {"once checked in, no-shows drop out and walk-ins take part, against the checked-in load",
         {{"expectedPax", paxNamesLoad({{"p1", ""}})}, {"terminalPax", paxNamesLoad({{"p1", ""}, {"p2", ""}})}},
         {noShow, walkIn, greta},
         {{"p1", "Wanda"}, {"p2", "Greta"}}},
    };
    for (const Case& c : cases) {
        // The temporary flight lives until the end of this statement, long enough for pair(),
        // whose result is kept as a hash of its own.
        const QHash<QString, ManifestPax> paired = PaxNames::pair(c.manifest, PaxNamesFlight(c.flight).flight);
        QMap<QString, QString> names;
        // Copied into a sorted map of plain names, so that it can be compared with the expected
        // one directly.
        for (auto it = paired.begin(); it != paired.end(); ++it) names.insert(it.key(), it->name);
        EXPECT_EQ(names, c.expected) << c.what;
    }
}

// The stamp tells whether a manifest already fetched still fits the flight. Its three parts, split
// by "|", are the time of the last booking change, whether the flight is checked in, and the
// checked-in load.
TEST(MissionPaxNames, StampFollowsBookingsCheckInAndLoad)
{
    const JsonObject base{{"bookedUpdatedAt", "2024-04-30T12:00:00Z"}, {"expectedPax", paxNamesLoad({{"p1", ""}})}};
    const QString first = PaxNames::stamp(PaxNamesFlight(base).flight);
    // The flight has an expected load, yet the last part is "null": that part is for the
    // checked-in load alone.
    EXPECT_EQ(first, "2024-04-30T12:00:00Z|false|null");
    EXPECT_EQ(PaxNames::stamp(PaxNamesFlight(JsonObject{}).flight), "null|false|null");
    JsonObject rebooked = base;
    rebooked["bookedUpdatedAt"] = "2024-04-30T13:00:00Z";
    JsonObject checkedIn = base;
    checkedIn["terminalPax"] = paxNamesLoad({{"p1", ""}});
    // Differs from checkedIn by one more person in the load. The time and the flag are the same
    // for both, so the third part has to tell them apart.
    JsonObject moreCheckedIn = checkedIn;
    moreCheckedIn["terminalPax"] = paxNamesLoad({{"p1", ""}, {"p2", ""}});
    const QString a = PaxNames::stamp(PaxNamesFlight(rebooked).flight);
    const QString b = PaxNames::stamp(PaxNamesFlight(checkedIn).flight);
    const QString c = PaxNames::stamp(PaxNamesFlight(moreCheckedIn).flight);
    EXPECT_TRUE(b.startsWith("2024-04-30T12:00:00Z|true|[")) << b.toStdString();
    // A set drops equal strings, so a size of four means that no two of the stamps are the same.
    EXPECT_EQ(QSet<QString>({first, a, b, c}).size(), 4);
}

namespace {

// A line duty of the day on I-LINE: its one leg flies line flight 1 with three booked
// passengers; the booking service holds their manifest (and one more).
class PaxNamesDevServerTest : public DevServerTest {
protected:
    // Everything is stored on the server, and a device has none of it before it syncs. At 10:30
    // the line flight, leaving at 11:00, is still to come.
    void SetUp() override
    {
        advance(3LL * 3600 * 1000); // 10:30 UTC
        store("settings", "settings", {{"dayStartHour", 8}, {"nightStartHour", 20}});
        store("b-1", "base", {{"name", "North"}});
        store("a-1", "activity", {{"name", "Line"}, {"baseId", "b-1"}, {"active", true}, {"shifts", JsonArray{"day"}},
                                  {"roles", JsonArray{"commander"}}});
        store("h-1", "helicopter", {{"registration", "I-LINE"}, {"active", true}});
        // The spare helicopter, for the test in which the duty flies something other than the line
        // flight's I-LINE.
        store("h-2", "helicopter", {{"registration", "I-SPAR"}, {"active", true}});
        // The commander's user id is the one pilot() signs in, which makes that user part of this
        // duty's crew.
        store("d-1", "duty", {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"baseId", "b-1"},
                              {"helicopterId", "h-1"}, {"crew.commander", JsonObject{{"userId", "u-pia"}}}});
        store("ofp-1", "form", {{"formType", "ofp"}, {"dutyId", "d-1"}, {"createdAt", "2024-05-01T08:00:00Z"}});
        store("leg-1", "leg", {{"dutyId", "d-1"}, {"flightId", "ofp-1"}, {"index", 0}, {"from", "Valdora"}, {"to", "Pralto"}});
        // Joins the two sides: the line flight names this tasking, and the tasking names the
        // duty's leg.
        store("tasking:line-1", "tasking", {{"legIds", JsonArray{"leg-1"}}});
        store("lineFlight:1", "lineFlight",
              {{"departAt", "2024-05-01T11:00:00.000Z"}, {"helicopterId", "h-1"}, {"baseId", "b-1"}, {"maxPax", 4}, {"status", "open"},
               {"bookedAdults", 2}, {"bookedChildren", 1}, {"taskingId", "tasking:line-1"},
               {"bookedUpdatedAt", "2024-04-30T12:00:00Z"},
               {"from", JsonObject{{"lat", 46.5}, {"lon", 11.3}, {"name", "Valdora"}}},
               {"to", JsonObject{{"lat", 46.6}, {"lon", 11.4}, {"name", "Pralto"}}},
               {"expectedPax", paxNamesLoad({{"p1", ""}, {"p2", "child"}, {"p3", ""}})}});
        // The masses differ from the load's 80 kg, so a row shows which source its weight came
        // from. The first booking also carries a sex and a special need, and the fourth has no
        // place in a load of three.
        manifest(R"([{"id":"bk-1","name":"Greta Lanz","massKg":82,"bookingRef":"W7K1","special":true,"specialNote":"Wheelchair","gender":"F"},)"
                 R"({"id":"bk-2","name":"Mia Lanz","category":"child","massKg":35,"bookingRef":"W7K1"},)"
                 R"({"id":"bk-3","name":"Jon Frei","massKg":96,"bookingRef":"W7K3"},)"
                 R"({"id":"bk-4","name":"Extra Person","massKg":90}])");
    }
    // Replaces the flight's manifest on the server and leaves the flight record alone. Its stamp
    // therefore stays the same until a test moves bookedUpdatedAt itself.
    void manifest(const char* passengers)
    {
        auto db = server->server().database().lock();
        DevServer::BookingManifests::put(db, "lineFlight:1", JsonText::parse(std::string_view(passengers)).as_array());
    }
    // Waits for the user's own record and the line flight to arrive, so a screen opened next is
    // built on complete data. The wait uses EXPECT because an ASSERT cannot be used in a function
    // that returns a value.
    std::shared_ptr<Device> pilot()
    {
        auto d = signedInDevice("pia");
        store("u-pia", "user", {{"firstName", "Pia"}, {"lastName", "Berg"}, {"roles", JsonArray{"pilot"}}, {"active", true}});
        d->syncOnce();
        EXPECT_TRUE(spinUntil([&] { return d->repo.me() && d->repo.get(QStringLiteral("lineFlight:1")); }, 2000));
        return d;
    }
    // The session is handed over before the screen goes on the stack, since the names are fetched
    // through it. The screen takes its time from the test's clock, the one moved on in SetUp.
    MissionScreen* open(Device& d)
    {
        auto* screen = new MissionScreen(d.repo, [this] { return QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC); }, nullptr,
                                         &prefs.emplace(d.repo));
        screen->useSession(&d.session);
        window = UiTest::shownWindow(900, 1300);
        auto* stack = new PageStack(window.get());
        stack->resize(900, 1300);
        stack->setRoot(screen);
        stack->show();
        UiTest::pump();
        return screen;
    }
    static QString text(QWidget* root, const QString& name)
    {
        auto* b = root->findChild<QAbstractButton*>(name);
        return b ? b->text() : QStringLiteral("<none>");
    }

    // Declared before window so that it is destroyed after it: the screen inside the window holds
    // a pointer to these preferences.
    std::optional<UiPrefs> prefs;
    std::unique_ptr<QWidget> window;
};

// The row's name is built from the line flight's id and the passenger's id in the load, not from
// the booking's id. It stays the same whether or not a booked name has arrived.
const QString paxNamesP1 = QStringLiteral("pax-name-line:lineFlight:1:p1");
const QString paxNamesP2 = QStringLiteral("pax-name-line:lineFlight:1:p2");
const QString paxNamesP3 = QStringLiteral("pax-name-line:lineFlight:1:p3");

} // namespace

// Goes through the names' whole course: fetched after the screen opens, shown in row and sheet,
// kept while the stamp stands, fetched again once it moves.
TEST_F(PaxNamesDevServerTest, TheCrewSeesBookedNamesAndTheirNewerBookings)
{
    auto d = pilot();
    MissionScreen* screen = open(*d);
    // The answer comes some time after the screen is built, so the row is watched until the booked
    // name takes the place of the list's.
    ASSERT_TRUE(spinUntil([&] { return text(screen, paxNamesP1).startsWith("Greta Lanz"); }, 3000)) << text(screen, paxNamesP1).toStdString();
    // The name and the sex come from the manifest, the weight from the load: 80 kg, although the
    // booking says 82.
    EXPECT_EQ(text(screen, paxNamesP1), "Greta Lanz\nAdult female · 80 kg") << "the booked sex comes with the name";
    EXPECT_EQ(text(screen, paxNamesP2), "Mia Lanz\nChild · 80 kg");
    EXPECT_EQ(text(screen, paxNamesP3), "Jon Frei\nAdult · 80 kg");

    // The person sheet adds the booking and the special needs.
    screen->findChild<QAbstractButton*>(paxNamesP1)->click();
    UiTest::pump(8);
    auto* sheet = window->findChild<BottomSheet*>();
    ASSERT_NE(sheet, nullptr);
    QStringList lines;
    for (auto* l : sheet->content()->findChildren<QLabel*>()) lines << l->text();
    EXPECT_TRUE(lines.join('\n').contains("Adult female · 80 kg · booking W7K1 · Wheelchair")) << lines.join('\n').toStdString();
    sheet->close({});
    UiTest::pump(8);

    // New names on the server alone change nothing: the cache holds until the flight's bookings move.
    manifest(R"([{"id":"bk-1","name":"Greta Renamed"},{"id":"bk-2","name":"Mia Lanz","category":"child"},{"id":"bk-3","name":"Jon Frei"}])");
    // A change that has nothing to do with the flight, there to have the card built again while
    // the stamp stays the same.
    d->repo.patch("duty", "d-1", {{"note", "a rebuild"}});
    UiTest::pump(20);
    EXPECT_TRUE(text(screen, paxNamesP1).startsWith("Greta Lanz"));
    // Moves the first part of the stamp. After the sync the cached manifest no longer fits, and
    // the next build asks for the new one.
    store("lineFlight:1", "lineFlight", {{"bookedUpdatedAt", "2024-05-01T10:29:00Z"}});
    d->syncOnce();
    ASSERT_TRUE(spinUntil([&] { return text(screen, paxNamesP1).startsWith("Greta Renamed"); }, 3000)) << text(screen, paxNamesP1).toStdString();
    // The new manifest gives no sex for this booking, so the row falls back to plain "Adult":
    // nothing of the earlier answer is mixed in.
    EXPECT_EQ(text(screen, paxNamesP1), "Greta Renamed\nAdult · 80 kg");

    // One picture for each look, taken after a pump so that the theme has reached the widgets
    // before the grab.
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        applyDisplayTheme(look);
        UiTest::pump(8);
        const QImage shot = screen->grab().toImage();
        ASSERT_TRUE(shot.save(UiTest::screenshotDir() + "/mission_pax_names_" + key(look) + ".png"));
        EXPECT_FALSE(shot.isNull());
    }
    applyDisplayTheme(ResolvedDisplay::night); // the look the other tests start from
}

// Works the cache without a screen, each fetch() standing for one build of the card. The counter
// of updated signals shows how many answers were taken in.
TEST_F(PaxNamesDevServerTest, OneRequestAtATimeAndAFailureLeavesTheListNames)
{
    auto d = pilot();
    int updates = 0;
    // The cache is given a function that yields the client, not a client, which is also what lets
    // the last part of the test stand for having no server.
    PaxNames::Cache cache([&] { return d->session.client(); });
    QObject::connect(&cache, &PaxNames::Cache::updated, [&] { ++updates; });
    const LineFlight flight = *LineFlightLookups::lineFlight(d->repo, QStringLiteral("lineFlight:1"));
    // The call returns at once and the request goes on behind it; running() tells by the flight's
    // id whether one is under way.
    cache.fetch(d->repo, d->repo.userId(), flight);
    EXPECT_TRUE(cache.running(flight.id()));
    cache.fetch(d->repo, d->repo.userId(), flight);
    ASSERT_TRUE(spinUntil([&] { return !cache.running(flight.id()); }, 3000));
    // Some more time after the request has ended, so that the answer to a second one, had it been
    // started, would be counted as well.
    UiTest::pump(20);
    EXPECT_EQ(updates, 1) << "the second build started no second request";
    cache.fetch(d->repo, d->repo.userId(), flight);
    EXPECT_FALSE(cache.running(flight.id())) << "the same stamp asks nothing";

    // A manifest the program cannot read leaves no entry behind: asked again on the next build.
    manifest(R"([{"id":"bk-1","name":7}])");
    // Without a new stamp the entry already held would still fit, and the unreadable manifest
    // would not be asked for.
    store("lineFlight:1", "lineFlight", {{"bookedUpdatedAt", "2024-05-01T10:29:00Z"}});
    d->syncOnce();
    const LineFlight rebooked = *LineFlightLookups::lineFlight(d->repo, QStringLiteral("lineFlight:1"));
    cache.fetch(d->repo, d->repo.userId(), rebooked);
    ASSERT_TRUE(spinUntil([&] { return !cache.running(flight.id()); }, 3000));
    UiTest::pump(8);
    // Still the one update from the first answer: a failed request announces nothing.
    EXPECT_EQ(updates, 1);
    cache.fetch(d->repo, d->repo.userId(), rebooked);
    EXPECT_TRUE(cache.running(flight.id())) << "nothing stored, so the next build asks again";
    // Lets the last request end before the test goes on, as the cache and the device it works with
    // are local to this test.
    ASSERT_TRUE(spinUntil([&] { return !cache.running(flight.id()); }, 3000));

    // Without a server nothing is asked.
    PaxNames::Cache offline([] { return std::shared_ptr<ApiClient>(); });
    offline.fetch(d->repo, d->repo.userId(), flight);
    EXPECT_FALSE(offline.running(flight.id()));
}

TEST_F(PaxNamesDevServerTest, CrewOfAnotherHelicopterGetsNoNames)
{
    // The duty flies the line flight's leg, but on another helicopter: its crew may not see the
    // flight's passengers, so the program does not ask and the rows keep the list's names.
    store("d-1", "duty", {{"helicopterId", "h-2"}});
    auto d = pilot();
    MissionScreen* screen = open(*d);
    // The screen has its cache for this crew as well, so what the test shows is that the cache was
    // not put to work.
    auto* cache = screen->findChild<PaxNames::Cache*>();
    ASSERT_NE(cache, nullptr);
    // Looked at right after opening, when a request started by the first build would still be
    // under way; the pump below then leaves time for a late one to change the rows.
    EXPECT_FALSE(cache->running(QStringLiteral("lineFlight:1")));
    UiTest::pump(20);
    // Without a manifest the row is named by the passenger's place in the load, while category and
    // weight come from the load as before.
    EXPECT_EQ(text(screen, paxNamesP1), "Passenger 1\nAdult · 80 kg");
    EXPECT_EQ(text(screen, paxNamesP2), "Passenger 2\nChild · 80 kg");
    // What a changed program would ask is refused by the server as well.
    EXPECT_THROW(finish(BookingManifest::fetch(d->session.client(), QStringLiteral("lineFlight:1")))->get(), ApiException);
}
