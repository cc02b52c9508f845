// Private details of a person stay off the devices of other crew members: the stand-in server
#include "ui/widgets/narrow_sync_badge.h"
// serves them to the person and to the people office only, over real synchronisation. And the
// profile's calendar feed: the address from the server, the feed behind its secret, a renewed
// secret that ends the old address.
#include "devserver_support.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "ui/logbook/logbook.h"
#include "ui/profile/alarm_tone.h"
#include "ui/profile/calendar_section.h"
#include "ui/profile/personal_section.h"
#include "ui/profile/profile_screen.h"
#include "ui/profile/servers_dialog.h"
#include "ui/widgets/list_entry.h"
#include "ui_test_support.h"

#include "store/record_store.h"
#include "store/schema.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QUrl>
#include <QRegularExpression>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// Fixture for the tests that need a running server: it signs people in with a role, reads an
// address the way an outside program would, and owns the window in which the widgets under test
// are shown.
class PrivateDetails : public DevServerTest {
protected:
    // A user whose record carries roles, written on the server as the office would.
    std::shared_ptr<Device> signedInWithRoles(const std::string& name, const char* role)
    {
        // `roles` is a list in the record, so even a single role is written as an array of one;
        // the tone test reads it back as a list with `strings("roles")`.
        return personDevice(name, {{"roles", JsonArray{role}}}, false);
    }

    // GET on the server with no sign-in; the status and the body.
    std::pair<int, QByteArray> fetch(const QString& url)
    {
        // The request goes through the bare network manager and not through a session's client, so
        // it carries no sign-in: whatever comes back is open to anyone who knows the address.
        QNetworkReply* reply = network->get(QNetworkRequest(QUrl(url)));
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do
        // not compile in a function that returns one.
        EXPECT_TRUE(spinUntil([&] { return reply->isFinished(); }));
        // When no HTTP answer came, the attribute is an invalid QVariant and the status is 0,
        // which matches neither the 200 nor the 404 the tests ask for.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return {status, body};
    }

    // Parent of the widgets that the tests create with a plain `new`; Qt deletes them together
    // with it, so no test deletes them itself.
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(PrivateDetails, APersonsPrivateDetailsNeverReachAnotherCrewMembersDevice)
{
    auto pia = signedInWithRoles("pia", "pilot");
    auto otto = signedInWithRoles("otto", "pilot");
    auto olga = signedInWithRoles("olga", "secretary");
    // A first pass for all three before anything private exists, so that the passes further down
    // carry a change to devices already in use. The fresh device at the end covers the other way,
    // a first transfer.
    for (Device* d : {pia.get(), otto.get(), olga.get()}) d->syncOnce();

    // Pia types her details on the profile's personal-data page.
    window = UiTest::shownWindow(800, 900);
    auto* section = new PersonalSection(pia->repo, window.get());
    section->resize(800, 900);
    section->show();
    UiTest::pump();
    // The values go in through the repository while the page is open on it. `phone` is the
    // control: it is not private, so its arrival at Otto's proves that the change travelled and
    // that the missing fields were held back.
    pia->repo.patch("user", "u-pia",
                    {{"address.city", "Bergamo"}, {"taxCode", "RSSPIA85M41A794X"}, {"emergency.phone", "+39 333 1234567"},
                     {"phone", "+39 02 555"}});
    // Pia has to synchronise before the others, or there would be nothing on the server for them
    // to receive and the absence checks would prove nothing.
    pia->syncOnce();
    // Two passes for each device: a private field that came only with a repeated synchronisation
    // would fail the checks below as well.
    for (int round = 0; round < 2; ++round)
        for (Device* d : {otto.get(), olga.get()}) d->syncOnce();

    const SyncRecord* atOtto = otto->repo.get("u-pia");
    ASSERT_TRUE(atOtto) << "the colleague has Pia's record";
    EXPECT_EQ(atOtto->str("phone"), "+39 02 555") << "what is not private still travels";
    for (const char* key : {"address.city", "taxCode", "emergency.phone"})
        EXPECT_FALSE(atOtto->field(QString::fromLatin1(key))) << key << " reached another crew member's device";

    const SyncRecord* atOlga = olga->repo.get("u-pia");
    ASSERT_TRUE(atOlga);
    // The counterpart to Otto's checks: a server that dropped the private fields for everybody
    // would pass those, but fails here.
    EXPECT_EQ(atOlga->str("address.city"), "Bergamo") << "the people office sees the private details";
    EXPECT_EQ(atOlga->str("taxCode"), "RSSPIA85M41A794X");

    // A later change of one private field alone sends nothing of it either.
    pia->repo.patch("user", "u-pia", {{"address.city", "Brescia"}});
    // Unlike the first patch, this one has no public field beside the private one, so it covers a
    // change of which nothing at all is meant for Otto.
    pia->syncOnce();
    otto->syncOnce();
    EXPECT_FALSE(otto->repo.get("u-pia")->field("address.city"));

    // And on a fresh device of Otto's, which gets everything whole.
    auto otto2 = device();
    // A second device on the same account, with an empty store of its own: the server has to
    // filter the complete record here, not just a change to it.
    otto2->signIn(server->address(), "otto", "otto-password");
    otto2->syncOnce();
    ASSERT_TRUE(otto2->repo.get("u-pia"));
    EXPECT_FALSE(otto2->repo.get("u-pia")->field("taxCode"));
    // The later patch wins on her own device, Brescia over Bergamo: holding fields back from
    // others must not cost the owner her values.
    EXPECT_EQ(pia->repo.get("u-pia")->str("address.city"), "Brescia") << "Pia keeps her own";
}

TEST_F(PrivateDetails, TheCalendarFeedIsReachedOnlyByItsSecretAndARenewalEndsTheOldAddress)
{
    auto pia = signedInWithRoles("pia", "pilot");
    pia->syncOnce();
    auto answer = finish(pia->session.client()->getJson("/api/calendar"));
    const JsonObject link = answer->get();
    const QString url = toQString(link.at("url").as_string());
    EXPECT_TRUE(url.startsWith(server->address() + "/calendar/")) << url.toStdString();
    EXPECT_TRUE(toQString(link.at("webcal").as_string()).startsWith("webcal://"));
    EXPECT_TRUE(isPrivateNetworkUrl(url)) << "the test server is on loopback";

    // Otto's feed has another secret.
    auto otto = signedInWithRoles("otto", "pilot");
    // The same path as Pia's request; only the signed-in client differs, so it is the sign-in that
    // decides whose address is returned.
    const QString ottoUrl = toQString(finish(otto->session.client()->getJson("/api/calendar"))->get().at("url").as_string());
    EXPECT_NE(ottoUrl, url);

    // Fetched before the renewal on purpose: the 200 here shows that the address worked, so the
    // 404 further down can be put down to the renewal.
    auto [status, body] = fetch(url);
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(body.startsWith("BEGIN:VCALENDAR")) << body.toStdString();
    // An address of the right form with a secret that belongs to nobody is answered as not found.
    EXPECT_EQ(fetch(server->address() + "/calendar/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.ics").first, 404);

    const QString renewed =
        toQString(finish(pia->session.client()->postJson("/api/calendar/renew", {}))->get().at("url").as_string());
    EXPECT_NE(renewed, url);
    EXPECT_EQ(fetch(url).first, 404) << "the old address stops working";
    EXPECT_EQ(fetch(renewed).first, 200);
}

TEST_F(PrivateDetails, TheCalendarSectionShowsTheFeedOfTheSignedInPerson)
{
    auto pia = signedInWithRoles("pia", "pilot");
    pia->syncOnce();
    window = UiTest::shownWindow(800, 600);
    QList<QUrl> opened;
    // The section hands addresses to this function instead of opening them itself, so the clicks
    // below are recorded and no browser starts.
    auto* section = new CalendarSection(&pia->session, [&](const QUrl& u) {
        opened << u;
        return true;
    }, window.get());
    section->resize(800, 600);
    section->show();
    // The address comes from the server after the section is built; until then there is no link to
    // compare or to open.
    ASSERT_TRUE(spinUntil([&] { return section->hasLink(); }));
    UiTest::pump();
    EXPECT_TRUE(section->url().startsWith(server->address() + "/calendar/"));
    EXPECT_TRUE(section->findChild<QLabel*>("calendar-private")) << "a loopback server cannot be read by Google";
    QTest::mouseClick(section->findChild<QPushButton*>("calendar-google"), Qt::LeftButton);
    QTest::mouseClick(section->findChild<QPushButton*>("calendar-apple"), Qt::LeftButton);
    // ASSERT, since the next lines index the list. The order is that of the clicks: Google first,
    // then Apple.
    ASSERT_EQ(opened.size(), 2);
    // Only the host is compared here; the complete Google address is spelled out in the
    // `CalendarAddress` test.
    EXPECT_EQ(opened[0].host(), "calendar.google.com");
    EXPECT_EQ(opened[1].toString(), section->webcal());
    QTest::mouseClick(section->findChild<QPushButton*>("calendar-copy"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), section->url());
    section->grab().save(UiTest::screenshotDir() + "/profile_calendar.png");

    // Without a connection the section says so.
    server->stop();
    // Built after the server has stopped, so its own request for the address fails. It gets an
    // empty opener, which is fine because none of its buttons is clicked.
    auto* offline = new CalendarSection(&pia->session, {}, window.get());
    offline->show();
    ASSERT_TRUE(spinUntil([&] { return offline->findChild<QLabel*>("calendar-offline") != nullptr; }));
    server->restart();
}

TEST_F(PrivateDetails, APeopleManagerReplacesACompanyToneFromTheSection)
{
    auto olga = signedInWithRoles("olga", "secretary");
    olga->syncOnce();
    ASSERT_TRUE(spinUntil([&] { return olga->repo.me() != nullptr; })) << "the store applies the answer on its own time";
    // The company menu awaited below depends on this role, so a store without it stops the test
    // here, and not later in a wait that runs out.
    ASSERT_EQ(olga->repo.me()->strings("roles"), QStringList{"secretary"});
    auto dirHolder = makeTestDir();
    QFile horn(dirHolder->filePath("Horn.wav"));
    ASSERT_TRUE(horn.open(QIODevice::WriteOnly));
    // Not a playable sound: just the RIFF mark at the start and WAVE at byte 8, where a WAV file
    // has them. The test never plays it.
    horn.write("RIFF....WAVEfmt horn");
    // Closing writes out what QFile still buffers, so that whoever opens the file by name finds
    // all of it.
    horn.close();
    window = UiTest::shownWindow(800, 900);
    // `pickFile` takes the place of the file dialog and returns the prepared path at once, so the
    // menu action runs through without a person choosing.
    auto* section = new AlarmToneSection(olga->repo, &olga->session,
                                         {.pickFile = [&](QWidget*, const QString&) { return std::optional(horn.fileName()); }},
                                         window.get());
    section->resize(800, 900);
    section->show();
    ASSERT_TRUE(spinUntil([&] {
        auto* row = section->findChild<QWidget*>("alarmTone-tone3");
        return row && row->findChild<QToolButton*>("change");
    })) << "a people manager gets the company menu";
    // Looks the row up anew on each call and keeps no pointer, so it stays valid if the section
    // rebuilds its rows after a change.
    auto subtitle = [&](const char* row) {
        return section->findChild<QWidget*>(QString::fromLatin1(row))->findChild<QLabel*>("subtitle")->text();
    };
    auto actions = [&]() {
        QStringList out;
        for (QAction* a : section->findChild<QWidget*>("alarmTone-tone3")->findChild<QToolButton*>("change")->menu()->actions())
            out << a->text();
        return out;
    };
    // With the built-in sound in place there is nothing to go back to, so the menu has one action;
    // the second appears once a company file is set.
    EXPECT_EQ(actions(), QStringList{"Use a sound file..."});
    section->findChild<QWidget*>("alarmTone-tone3")->findChild<QToolButton*>("change")->menu()->actions().first()->trigger();
    ASSERT_TRUE(spinUntil([&] { return subtitle("alarmTone-tone3") == "Sound file of the company"; }));
    EXPECT_EQ(subtitle("quietAlarmTone-tone3"), "Sound file of the company") << "both groups share the tone ids";
    EXPECT_EQ(actions(), (QStringList{"Use a sound file...", "Back to the built-in sound"}));
    section->grab().save(UiTest::screenshotDir() + "/profile_alarm_tone_company.png");
    // `last()` is "Back to the built-in sound" only while the menu has two actions; with one it
    // would be the upload again.
    section->findChild<QWidget*>("alarmTone-tone3")->findChild<QToolButton*>("change")->menu()->actions().last()->trigger();
    ASSERT_TRUE(spinUntil([&] { return subtitle("alarmTone-tone3") == "Built-in sound"; }));
}

TEST(ServerAddresses, OnlyEncryptedAddressesOfTheSameDataSetAreAdded)
{
    // One row per decision: the address as typed, the data set id of the server asked, the id of
    // this device's own data, and the expected refusal, where an empty text means that the address
    // may be added.
    struct Case {
        const char* typed;
        std::optional<QString> theirs;
        std::optional<QString> ours;
        const char* refusal;
    } cases[] = {
        {" ops.example.com/ ", std::nullopt, std::nullopt, ""},
        {"http://ops.example.com", std::nullopt, std::nullopt, "Only https addresses can be added: http://ops.example.com"},
        {"127.0.0.1:8787", "d1", "d1", ""},
        {"https://ops.example.com", "d2", "d1", "This server holds the data of another installation: https://ops.example.com"},
        {"https://ops.example.com", "d2", std::nullopt, ""}, // nothing synchronised yet: nothing to compare
    };
    for (const Case& c : cases) {
        const QString normalized = ApiClient::normalize(QString::fromLatin1(c.typed));
        EXPECT_EQ(serverAddRefusal(normalized, c.theirs, c.ours), QString::fromLatin1(c.refusal)) << c.typed;
    }
}

TEST(CalendarAddress, PrivateNetworksAndTheGooglePage)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://172.20.1.5/cal", true},  {"http://172.32.1.5/cal", false}, {"https://192.168.0.2/x", true},
        {"http://localhost:8080/x", true}, {"https://ops.example.com/x", false}, {"http://10.0.0.1/x", true},
        {"HTTP://10.0.0.1/x", false}, // the test is case-sensitive, as the address is written by the server
    };
    for (const auto& [url, local] : cases) EXPECT_EQ(isPrivateNetworkUrl(QString::fromLatin1(url)), local) << url;
    // The feed address travels as the value of `cid`, so its colon and slashes must be escaped, as
    // %3A and %2F. `FullyEncoded` keeps those escapes in the text that is compared.
    EXPECT_EQ(googleCalendarAddUrl("webcal://h/c/x.ics").toString(QUrl::FullyEncoded),
              "https://calendar.google.com/calendar/r?cid=webcal%3A%2F%2Fh%2Fc%2Fx.ics");
}

TEST_F(PrivateDetails, TheServerListNamesThePoolThisDevicesAddressesAndTheCloudServerLast)
{
    auto pia = signedInWithRoles("pia", "pilot");
    // The program as built for a company with a cloud server, on Pia's signed-in store.
    const QString cloud = QStringLiteral("https://cloud.brenvalda.example");
    // A second session on Pia's store and secrets: `restore()` picks up her stored sign-in, with
    // no password given. The cloud address is passed with a trailing slash and expected in the
    // list without one.
    Session session(pia->repo, SessionOptions{.secrets = &pia->secrets, .network = network, .clock = &clock, .cloudServer = cloud + "/"});
    ASSERT_TRUE(finish(session.restore())->done);
    const QString home = ApiClient::normalize(server->address());
    window = UiTest::shownWindow(600, 600);
    auto* dialog = new ServersDialog(session, window.get());
    dialog->show();
    UiTest::pump();
    EXPECT_EQ(dialog->rows(), (QStringList{home, cloud})) << "the cloud server is last, listed once";
    EXPECT_EQ(dialog->findChild<QLabel*>("servers-in-use")->text(), "In use: " + home);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("servers-input")->placeholderText(), cloud);
    // The pattern matches by the start of the object name, because the rest of a remove button's
    // name is the address of its row.
    EXPECT_TRUE(dialog->findChildren<QToolButton*>(QRegularExpression("^servers-remove-")).isEmpty()) << "the pool's and the cloud's stay";

    // Blanks only: nothing asked, nothing said.
    auto* input = dialog->findChild<QLineEdit*>("servers-input");
    auto* test = dialog->findChild<QPushButton*>("servers-test");
    auto* status = dialog->findChild<QLabel*>("servers-status");
    input->setText("   ");
    test->click();
    UiTest::pump();
    EXPECT_FALSE(status->isVisible());

    // This computer under another name, typed loosely: asked in its normal form and added.
    const QString other = QStringLiteral("http://localhost:") + QString::number(QUrl(home).port());
    input->setText("  localhost:" + QString::number(QUrl(home).port()) + "/ ");
    test->click();
    ASSERT_TRUE(UiTest::waitUntil([&] { return status->isVisible(); }, 10'000));
    EXPECT_TRUE(status->text().startsWith("Added " + other + " (")) << status->text().toStdString();
    // An added address goes before the cloud server, which keeps its last place.
    EXPECT_EQ(dialog->rows(), (QStringList{home, other, cloud}));
    auto* remove = dialog->findChild<QToolButton*>("servers-remove-" + other);
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->toolTip(), "Remove");
    remove->click();
    ASSERT_TRUE(UiTest::waitUntil([&] { return dialog->rows() == QStringList{home, cloud}; }));
    // The list is drawn from the session, so the address must be gone there too and not just from
    // the rows on screen.
    EXPECT_TRUE(session.extraServers().isEmpty());

    // An address where no server answers is named back and not added.
    input->setText("localhost:1");
    test->click();
    // Waits for the text and not for visibility: the label may still be showing the outcome of the
    // earlier addition.
    ASSERT_TRUE(UiTest::waitUntil([&] { return status->text().startsWith("Server not reachable"); }, 10'000));
    EXPECT_EQ(status->text(), "Server not reachable: http://localhost:1");
    EXPECT_EQ(dialog->rows(), (QStringList{home, cloud}));
    EXPECT_TRUE(session.extraServers().isEmpty());
}

TEST_F(PrivateDetails, TheSyncBadgeShowsOnNarrowPagesOnly)
{
    auto pia = signedInWithRoles("pia", "pilot");
    // The members of a braced list are evaluated in order, so the folder is created for
    // `databasePath` first and `folders.back()` in `cacheFolder` means that same one. `folders`
    // keeps it alive beyond this statement.
    AppServices services(AppServicesOptions{.databasePath = folders.emplace_back(makeTestDir())->filePath("a.db"),
                                            .cacheFolder = folders.back()->filePath("offline"),
                                            .secrets = &pia->secrets,
                                            .clock = &clock,
                                            .network = network,
                                            .watchPlatform = false});
    window = UiTest::shownWindow(800, 600);
    // Ties the services to the window; the page further down that is given none depends on this.
    AppScope::install(window.get(), &services);
    auto* profile = new ProfileScreen(pia->repo, &services, {}, window.get());
    profile->resize(800, 600);
    profile->show();
    UiTest::pump();
    auto* badge = profile->findChild<NarrowSyncBadge*>();
    ASSERT_TRUE(badge);
    EXPECT_FALSE(badge->badgeShown()) << "800 pixels wide";
    // The switch lies somewhere between 700 and 800 pixels; the test pins the two sides and not
    // the exact width.
    profile->resize(700, 600);
    UiTest::pump();
    EXPECT_TRUE(badge->badgeShown()) << "700 pixels wide";

    // Opened by the shell without its services, the page finds the window's once it is shown:
    // "App settings" names the synchronisation's state.
    pia->syncOnce();
    // `nullptr` in place of the services: the page can get them only through its window, and the
    // state in its subtitle proves that it did.
    auto* bare = new ProfileScreen(pia->repo, nullptr, {}, window.get());
    bare->resize(800, 600);
    bare->show();
    UiTest::pump();
    auto* settings = bare->findChild<ListEntry*>(QStringLiteral("profile-entry-App settings"));
    ASSERT_TRUE(settings);
    // Without this check an empty state would satisfy the comparison below, as both sides would
    // begin with nothing.
    EXPECT_FALSE(services.sync().label().isEmpty());
    EXPECT_EQ(settings->subtitleLabel()->text(), services.sync().label() + QStringLiteral(" · Appearance, password, version"));
}
