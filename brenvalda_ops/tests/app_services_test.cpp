/*
 * Checks the service bundle against a server in the same process: how it starts, when its parts
 * are built, how widgets find it, and what its card cache forgets. The fixture's build() makes a
 * fresh bundle over the same database path, secrets and clock, so resetting it and building again
 * plays a restart. Time moves through clock.advance(), while network work is awaited with finish()
 * and spinUntil(). The last test leaves the bundle out and gives a card cache a stub server that
 * can hold a reply back.
 */
#include "app_services_fixture.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "services/card_cache.h"
#include "services/offline_cache.h"
#include "services/session.h"
#include "services/ui_prefs.h"
#include "util/build_info.h"

#include "routes/id_cards.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace ServiceTest;

TEST(AppServicesVersions, ComparesTheFirstThreeNumbers)
{
    struct Case {
        QString a, b;
        int order;
    };
    // Parts compare as numbers, so 1.10.0 is above 1.9.0. A part left out counts as 0, as does
    // text that is no number. Dashes and plus signs separate like dots, so "1-2+3" equals 1.2.3,
    // while a fourth number, as in 1.0.0+752, is not looked at.
    const Case cases[] = {
        {"1.0.0", "1.0.0", 0},        {"1.0.1", "1.0.0", 1},     {"1.0.0", "1.0.1", -1},
        {"1.0.0+752", "1.0.0+760", 0}, {"1.2", "1.2.0", 0},       {"2", "1.9.9", 1},
        {"1.10.0", "1.9.0", 1},        {"1.0.0-beta", "1.0.0", 0}, {"x.y.z", "0.0.0", 0},
        {"", "0", 0},                  {"1-2+3", "1.2.3", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(AppServices::compareVersions(c.a, c.b), c.order) << c.a.toStdString() << " " << c.b.toStdString();
#ifdef Q_OS_WIN
    EXPECT_EQ(AppServices::platformKey(), "windows");
#elif defined(Q_OS_LINUX)
    EXPECT_EQ(AppServices::platformKey(), "linux");
#endif
}

namespace {

using AppServicesTest = AppServicesOnServerTest;

} // namespace

TEST_F(AppServicesTest, StartsSignedInByTheCommandLinesLinkAndPrefetchesLater)
{
    const QString user = server->addUser("anna", "pw-anna-1");
    const QString link = QString::fromStdString(server->server().signInLink(user.toStdString()));
    auto services = build();
    EXPECT_EQ(services->version(), QString::fromLatin1(BuildInfo::versionLabel));
    int prefetches = 0;
    // The count goes up before the throw, so a failed run counts, and the second run below shows
    // that a failure does not end the schedule. The co_return makes this lambda a coroutine:
    // without it the exception would leave the call itself instead of the task.
    services->setOfflinePrefetch([&prefetches]() -> QCoro::Task<> {
        ++prefetches;
        throw ApiException(0, "No server can be reached"); // ignored
        co_return;
    });

    auto started = finish(services->start({"--verbose", "--signin=" + link}));
    ASSERT_TRUE(started->done);
    EXPECT_TRUE(services->startNotice().isEmpty()) << services->startNotice().toStdString();
    EXPECT_EQ(services->repo().userId(), user);
    // The first sync comes to rest before the clock is moved, so the steps below start from a
    // settled state.
    ASSERT_TRUE(spinUntil([&] { return services->sync().state() == SyncState::idle && !services->sync().isRunning(); }));

    // Both edges of the delay: one millisecond short of it nothing has run, and the next
    // millisecond starts the first run.
    clock.advance(AppServices::prefetchDelayMillis - 1);
    EXPECT_EQ(prefetches, 0);
    clock.advance(1);
    EXPECT_EQ(prefetches, 1) << "15 s after start";
    clock.advance(AppServices::prefetchPeriodMillis);
    EXPECT_EQ(prefetches, 2) << "then every 30 minutes";

    // The next start is signed in already; a used link is reported and changes nothing.
    closeConnections();
    // Both bundles use the same database file and secrets, so the first has to be gone before the
    // second opens them.
    services.reset();
    auto again = build();
    // The link is given bare this time, without --signin= in front, and is still recognised as a
    // link.
    auto restarted = finish(again->start({link}));
    ASSERT_TRUE(restarted->done);
    EXPECT_EQ(again->startNotice(), "This sign-in link is no longer valid");
    EXPECT_TRUE(again->session().isSignedIn());
    // Asserted, because the next line reads the first entry, which an empty map does not have.
    ASSERT_EQ(secrets.secrets().size(), 1);
    EXPECT_TRUE(secrets.secrets().begin().value().contains(*again->session().token())) << "the one sign-in kept";
}

TEST_F(AppServicesTest, TheOfflineCacheIsBuiltAfterTheFlightRecorder)
{
    // The cache makes its folder when it is built.
    const QString folder = dir->filePath("offline");
    auto services = build();
    EXPECT_FALSE(QDir(folder).exists()) << "the services up to the updater come first";
    services->setFlightRecorder(new QObject);
    EXPECT_TRUE(QDir(folder).exists()) << "then the flight recorder, then the cache";
    OfflineCache* cache = &services->offlineCache();
    // A second recorder must not rebuild the cache: references handed out earlier would then point
    // to a destroyed object.
    services->setFlightRecorder(new QObject);
    EXPECT_EQ(&services->offlineCache(), cache) << "built once";

    // Where no recorder comes, the cache is there when first asked for.
    services.reset();
    // The folder outlives the services that made it. Left in place, it would make the next check
    // see the old one.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    services = build();
    EXPECT_FALSE(QDir(folder).exists());
    services->offlineCache();
    EXPECT_TRUE(QDir(folder).exists());
}

TEST_F(AppServicesTest, ScreensFindTheServicesOfTheirWindow)
{
    auto services = build();
    QWidget root;
    auto* page = new QWidget(&root);
    auto* field = new QWidget(page);
    EXPECT_EQ(AppScope::of(field), nullptr);
    // Without a scope above the widget, of() gives null, but appRepo() has no null to return and
    // throws.
    EXPECT_THROW(appRepo(field), std::logic_error);

    // Installed after the child widgets were made, and they still find it. The services are
    // declared before the window, so the window and its scope go first.
    AppScope::install(&root, services.get());
    EXPECT_EQ(AppScope::of(field), services.get());
    EXPECT_EQ(AppScope::read(page), services.get());
    EXPECT_EQ(&appRepo(field), &services->repo());

    QWidget elsewhere;
    EXPECT_EQ(AppScope::of(&elsewhere), nullptr);

    auto* recorder = new QObject;
    services->setFlightRecorder(recorder);
    EXPECT_EQ(services->flightRecorder(), recorder);
    // The services become the recorder's parent and so delete it; the test must not.
    EXPECT_EQ(recorder->parent(), services.get());
    services->uiPrefs().setDisplayMode(DisplayMode::night);
    EXPECT_EQ(services->repo().metaText("ui.display"), "night");
}

TEST_F(AppServicesTest, ThePreviousPersonsCardsAreForgottenWhenAnotherSignsIn)
{
    server->addUser("anna", "pw-anna-1");
    server->addUser("bruno", "pw-bruno-1");
    {
        // The lock ends with this block, before the requests below that the server answers from
        // the same database.
        auto db = server->server().database().lock();
        for (const char* side : {"front", "rear", "health"}) DevServer::IdCards::storePhoto(db, "u-anna", side, "\xFF\xD8\xFF photo");
    }
    auto services = build();
    Session& session = services->session();
    CardCache& cards = services->cardCache();
    const auto signIn = [&](const QString& username, const QString& password) {
        auto done = finish(session.signIn(server->address(), username, password));
        ASSERT_NO_THROW(done->get());
    };
    // An empty optional means not known yet; false is an answer, namely that there is no card.
    const auto known = [&] { return cards.haveIdCard().has_value() && cards.haveHealthCard().has_value(); };

    signIn("anna", "pw-anna-1");
    cards.ensure(session.client());
    ASSERT_TRUE(spinUntil(known));
    EXPECT_EQ(cards.haveIdCard(), true);
    EXPECT_EQ(cards.haveHealthCard(), true);
    // The signal alone must not clear the cache: what counts is whether the person differs.
    Q_EMIT session.changed();
    EXPECT_EQ(cards.haveIdCard(), true) << "the same person still";
    finish(session.logout());
    EXPECT_FALSE(cards.haveIdCard().has_value()) << "nobody's";
    EXPECT_FALSE(cards.haveHealthCard().has_value());

    signIn("bruno", "pw-bruno-1");
    cards.ensure(session.client());
    ASSERT_TRUE(spinUntil(known));
    EXPECT_EQ(cards.haveIdCard(), false);
    EXPECT_EQ(cards.haveHealthCard(), false);
}

TEST(CardCache, AnAnswerStillComingForThePreviousPersonIsDropped)
{
    StubServer server([](const StubRequest& request) {
        if (request.headers.value("authorization") == "Bearer anna") return StubReply::held();
        return StubReply::json(200, R"({"front":false,"rear":false,"health":false})");
    });
    auto network = std::make_shared<QNetworkAccessManager>();
    // The cache shows nothing when it drops an answer, so the finished replies are counted to know
    // that the late one has arrived.
    int answered = 0;
    QObject::connect(network.get(), &QNetworkAccessManager::finished, [&] { ++answered; });
    const auto client = [&](const char* token) {
        return ApiClient::create({.baseUrl = server.address(), .token = QString::fromLatin1(token), .network = network});
    };
    CardCache cards;
    cards.setOwner("anna");
    cards.ensure(client("anna"));
    // Anna's request must have reached the server before the owner changes, or there would be no
    // late answer to drop.
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 1; }));

    cards.setOwner("bruno");
    cards.ensure(client("bruno"));
    ASSERT_TRUE(spinUntil([&] { return cards.haveIdCard().has_value(); })) << "asked again for bruno";
    // The late answer differs from bruno's in each value checked below, so taking it over would
    // show.
    server.answerHeld(StubReply::json(200, R"({"front":true,"rear":true,"health":true,"taxCodeRead":"ANNA"})"));
    ASSERT_TRUE(spinUntil([&] { return answered == 2; }));
    UiTest::pump();
    EXPECT_EQ(cards.haveIdCard(), false);
    EXPECT_EQ(cards.haveHealthCard(), false);
    EXPECT_TRUE(cards.taxCodeRead().isEmpty());
}
