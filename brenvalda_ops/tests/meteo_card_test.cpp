// The Duty tab's weather card: what it says of the duty's weather record (on the company's
// clock, whatever the machine's zone), and its refresh button against the stand-in server:
// the record arrives by synchronisation, a refusal is told in the server's words, a server out
// of reach is said, and without a server nothing happens.
#include "app_services_fixture.h"
#include "today_fixture.h"

#include "demo/demo_weather.h"
#include "model/lookups.h"
#include "operations/duty_actions.h"
#include "services/session.h"
#include "ui/theme/display_theme.h"
#include "ui/today/meteo_card.h"
#include "ui/today/today_screen.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/message_bar.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ctime>

using namespace ServiceTest;

namespace {

// Both fixtures store the duty under this one id and their open() looks it up by it, so the tests
// against the local repo and the server speak of the same record.
const QString meteoCardDuty = QStringLiteral("duty:a-1:2024-05-01:day");

// The process in another zone than the company's, as on a device set to another country.
class MeteoMachineZone {
public:
    // Both members are read before TZ is overwritten. had_ is needed beside old_ because an unset
    // TZ and an empty one both read as an empty byte array.
    explicit MeteoMachineZone(const char* tz) : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        // The C library keeps its own copy of the zone; without tzset() local times could still be
        // worked out in the old one.
        tzset();
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT, so
    // the changed zone does not reach the tests that run after it.
    ~MeteoMachineZone()
    {
        if (had_) qputenv("TZ", old_);
        else qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray old_;
    bool had_;
};

// What a person reads on the card.
struct MeteoCardView {
    // Not owned: the fixture's window holds the card, so a view is good only until the next open()
    // replaces that window. It is null when MeteoCard::make gives no card, and the methods below
    // must not be called then.
    MeteoCard* card = nullptr;

    // Searched anew on each call rather than kept, so one view can be read before and after the
    // card changes its children.
    CollapsibleSection* section() const { return card->findChild<CollapsibleSection*>(); }
    QString summary() const
    {
        auto* l = section()->findChild<QLabel*>("section-subtitle");
        return l ? l->text() : QString();
    }
    QString warning() const
    {
        // The text is taken from the tooltip. An empty result means either no warning widget or
        // one without a tooltip.
        QWidget* w = section()->findChild<QWidget*>("section-warning");
        return w ? w->toolTip() : QString();
    }
    QStringList lines() const
    {
        QStringList out;
        // The order of findChildren is kept, and the tests compare it with the order of the
        // stations.
        for (QLabel* l : section()->findChildren<QLabel*>("meteo-metar")) out << l->text();
        return out;
    }
    // Null while a fetch is running, so tests wait for it to come back before they press again.
    QToolButton* refresh() const { return card->findChild<QToolButton*>("meteo-refresh"); }
    // Tells by the existence of the widget, not its visibility: a circle that is merely hidden
    // still counts as busy.
    bool busy() const { return card->findChild<QWidget*>("meteo-busy") != nullptr; }
};

// The company as the device holds it: a base with four stations, an activity with the weather
// form and one without it, and a duty of each.
struct MeteoLocal : TodayFixture {
    MeteoLocal()
    {
        repo.patch("base", "b-1", {{"name", "North"}, {"icaos", JsonArray{"LIPB", "LIMC", "LIMJ", "LIML"}}});
        repo.patch("activity", "a-1", {{"forms", JsonArray{"ofp", "meteo"}}});
        repo.patch("activity", "a-2", {{"name", "Line"}, {"baseId", "b-1"}, {"active", true}, {"forms", JsonArray{"ofp"}}});
        repo.patch("duty", meteoCardDuty, {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"}});
        repo.patch("duty", "duty:a-2", {{"activityId", "a-2"}, {"date", "2024-05-01"}, {"shift", "day"}});
        // No record is stored here for activity a-9, so this duty leads to a lookup that finds
        // nothing.
        repo.patch("duty", "duty:a-9", {{"activityId", "a-9"}, {"date", "2024-05-01"}, {"shift", "day"}});
    }
    // The duty must be in the repo, since the lookup is dereferenced unchecked. A duty without a
    // card gives a view with a null card, which is what the first test looks for.
    MeteoCardView open(const QString& dutyId)
    {
        // Assigning the new window destroys the previous one together with its card.
        window = UiTest::shownWindow(700, 500);
        auto* l = new QVBoxLayout(window.get());
        MeteoCard* card = MeteoCard::make(repo, *Lookups::duty(repo, dutyId));
        if (card) l->addWidget(card);
        UiTest::pump();
        return {card};
    }
    // Being a member of the derived struct, the window is destroyed before the repo in the base,
    // so the card goes before the data it was made from.
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST(MeteoCard, OnlyAnActivityWithTheWeatherFormHasTheCard)
{
    MeteoLocal f;
    EXPECT_EQ(f.open("duty:a-2").card, nullptr) << "no weather form";
    EXPECT_EQ(f.open("duty:a-9").card, nullptr) << "no such activity";
    ASSERT_NE(f.open(meteoCardDuty).card, nullptr);
}

// In a TZ string the sign counts westwards, so "JST-9" is nine hours ahead of UTC. That makes a
// time formatted in the machine's zone differ visibly from the expected 09:30.
TEST(MeteoCard, SaysWhatTheWeatherRecordHoldsOnTheCompanysClock)
{
    // Tokyo: 07:30 UTC reads 16:30 there, 09:30 in the company's zone.
    const MeteoMachineZone zone("JST-9");
    // Declared after the zone guard, so the fixture is built and destroyed while the changed zone
    // is in force.
    MeteoLocal f;

    const MeteoCardView none = f.open(meteoCardDuty);
    EXPECT_EQ(none.summary(), "Not fetched yet - it is fetched automatically when the duty starts (needs connection).");
    EXPECT_EQ(none.warning(), "Not fetched yet");
    EXPECT_FALSE(none.section()->isOpen());
    ASSERT_NE(none.refresh(), nullptr);
    EXPECT_EQ(none.refresh()->toolTip(), "Fetch new weather and NOTAM");
    EXPECT_TRUE(none.lines().isEmpty());

    // The reports come in three shapes: plain text, an object whose text is in rawOb, and a
    // number, which must read as "LIMJ: no METAR". LIML has a good report but is the fourth
    // station, so it shows in the summary and not among the lines.
    const JsonObject metars{{"LIPB", "LIPB 010720Z 27008KT 9999 FEW040 18/06 Q1021"},
                            {"LIMC", JsonObject{{"rawOb", "LIMC 010720Z VRB02KT CAVOK 20/08 Q1019"}}},
                            {"LIMJ", 5},
                            {"LIML", "LIML 010720Z 00000KT 9999 NSC 19/07 Q1020"}};
    // Counts as 2 NOTAM: the object without a number is counted, the bare string is not.
    const JsonArray notams{JsonObject{{"location", "LIPB"}, {"number", "A1234/24"}}, JsonObject{{"location", "LIMC"}}, "not a NOTAM"};
    struct Case {
        const char* what;
        FieldChanges fields;
        const char* summary;
        const char* warning;
    };
    // In May the company is two hours ahead of UTC, so 07:30Z gives 09:30, with or without
    // milliseconds. The time without offset must stay 09:30; taken as the machine's time it would
    // be 00:30 UTC and show as 02:30.
    const std::vector<Case> cases = {
        {"two errors",
         {{"fetchedAt", "2024-05-01T07:30:00.000Z"}, {"errors", JsonArray{"TAF LIMJ missing", "NOTAM timeout"}}},
         "Fetched 09:30 · LIPB, LIMC, LIMJ, LIML · 2 NOTAM · 2 warning(s)", "2 warning(s) while fetching"},
        {"no errors", {{"fetchedAt", "2024-05-01T07:30:00Z"}, {"errors", JsonArray{}}}, "Fetched 09:30 · LIPB, LIMC, LIMJ, LIML · 2 NOTAM", ""},
        {"a time without offset is the company's", {{"fetchedAt", "2024-05-01T09:30:00"}}, "Fetched 09:30 · LIPB, LIMC, LIMJ, LIML · 2 NOTAM", ""},
        {"an unreadable time", {{"fetchedAt", "soon"}}, "Fetched (time unknown) · LIPB, LIMC, LIMJ, LIML · 2 NOTAM", ""},
    };
    for (const Case& c : cases) {
        // A patch changes only the fields it names, so errors and fetchedAt are set to null first;
        // a case that names no errors then inherits none from the case before.
        f.repo.patch("meteo", "meteo:1", {{"stations", JsonArray{"LIPB", "LIMC", "LIMJ", "LIML"}}, {"metars", metars}, {"notams", notams},
                                          {"errors", nullptr}, {"fetchedAt", nullptr}});
        f.repo.patch("meteo", "meteo:1", c.fields);
        // The card finds its weather through the duty's meteoId. The link is set before open(), so
        // the card is built from the finished records.
        f.repo.patch("duty", meteoCardDuty, {{"meteoId", "meteo:1"}});
        const MeteoCardView shown = f.open(meteoCardDuty);
        EXPECT_EQ(shown.summary(), c.summary) << c.what;
        EXPECT_EQ(shown.warning(), c.warning) << c.what;
        EXPECT_EQ(shown.lines(), QStringList({"LIPB 010720Z 27008KT 9999 FEW040 18/06 Q1021", "LIMC 010720Z VRB02KT CAVOK 20/08 Q1019",
                                              "LIMJ: no METAR"}))
            << c.what << ": the first three stations";
    }
    // The record still holds the last case, so the saved picture shows "(time unknown)" in the
    // summary.
    const MeteoCardView last = f.open(meteoCardDuty);
    last.section()->setOpen(true);
    UiTest::pump();
    last.card->grab().save(UiTest::screenshotDir() + QStringLiteral("/meteo-card.png"));
}

TEST(MeteoCard, TheDutyTabShowsItAfterTheMassAndBalanceCard)
{
    TodayFixture f;
    f.repo.patch("activity", "a-1", {{"forms", JsonArray{"ofp", "loadsheet", "meteo"}}});
    // Declared after the fixture and so destroyed before it: the screen in this window holds on to
    // the fixture's repo and prefs.
    std::unique_ptr<QWidget> window;
    f.signIn("u-anna");
    f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    window = UiTest::shownWindow(900, 1400);
    auto* l = new QVBoxLayout(window.get());
    auto* screen = new TodayScreen(f.repo, &f.prefs, f.clock());
    l->addWidget(screen);
    UiTest::pump();
    auto* pax = screen->findChild<QWidget*>("paxcargo-card");
    auto* meteo = screen->findChild<MeteoCard*>("meteo-card");
    ASSERT_TRUE(pax && meteo);
    // Both corners are mapped into the screen's coordinates, because y() alone is relative to each
    // card's own parent. The larger value is further down.
    EXPECT_GT(meteo->mapTo(screen, QPoint(0, 0)).y(), pax->mapTo(screen, QPoint(0, 0)).y());

    // A look at the card on the tab, opened, in the day look.
    applyDisplayTheme(ResolvedDisplay::day);
    f.repo.patch("base", "b-1", {{"icaos", JsonArray{"LIPB", "LIMC"}}});
    f.repo.patch("meteo", "meteo:1", {{"fetchedAt", "2024-05-01T07:30:00.000Z"}, {"stations", JsonArray{"LIPB", "LIMC"}},
                                      {"metars", JsonObject{{"LIPB", "LIPB 010720Z 27008KT 9999 FEW040 18/06 Q1021 RMK DEMO"}}},
                                      {"notams", JsonArray{JsonObject{{"location", "LIPB"}}}}, {"errors", JsonArray{"TAF LIMC missing"}}});
    QStringList duties;
    // The ids are copied out first, so that no record pointer is in use while the patches below
    // change the repo.
    for (const SyncRecord* d : f.repo.ofType("duty")) duties << d->id;
    for (const QString& id : duties) f.repo.patch("duty", id, {{"meteoId", "meteo:1"}});
    UiTest::pump();
    // Looked up again instead of reusing meteo, since the tab may have rebuilt its cards after the
    // patches.
    auto* shown = screen->findChild<MeteoCard*>("meteo-card");
    ASSERT_NE(shown, nullptr);
    shown->findChild<CollapsibleSection*>()->setOpen(true);
    UiTest::pump();
    shown->grab().save(UiTest::screenshotDir() + QStringLiteral("/today-meteo-card.png"));
    // The theme is not tied to this window, so night is set again for the tests that follow.
    applyDisplayTheme(ResolvedDisplay::night);
}

namespace {

// A test calls seedDay(), then signedInAndSynced(), then open(): the sync is what brings the
// seeded duty to the device, and open() dereferences it unchecked.
class MeteoCardServer : public SignedInAppTest {
protected:
    // The company as the server holds it: a base with its station, an activity with the weather
    // form and Anna's duty; the weather from the server's demo source unless said otherwise.
    void seedDay(bool demoWeather = true)
    {
        store("b-1", "base", {{"name", "North"}, {"icaos", JsonArray{"LIPB"}}});
        store("a-1", "activity", {{"name", "HEMS"}, {"baseId", "b-1"}, {"active", true}, {"forms", JsonArray{"meteo"}}});
        store(meteoCardDuty.toStdString(), "duty",
              {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"crew.commander", JsonObject{{"userId", "u-anna"}}}});
        if (demoWeather) {
            // The database lock ends with this block, before the test goes on to sign in and
            // synchronise.
            auto db = server->server().database().lock();
            DevServer::DemoWeather::switchOn(db);
        }
    }
    // Signed in with the roles the office gave her on the server.
    void signedInAndSynced(const QStringList& roles)
    {
        JsonArray list;
        for (const QString& role : roles) list.push_back(toJson(role));
        // The roles go to the server before the sign-in and the sync, so that the device and the
        // server start out agreeing on them.
        store("u-anna", "user", {{"roles", Json(list)}});
        signInAnna(roles);
        ASSERT_TRUE(finish(services->sync().syncNow())->done);
    }
    MeteoCardView open()
    {
        window = UiTest::shownWindow(700, 500);
        // The card is handed only the repo; the services reach it through the window, so they are
        // installed before the card is put in.
        AppScope::install(window.get(), services.get());
        auto* l = new QVBoxLayout(window.get());
        MeteoCard* card = MeteoCard::make(services->repo(), *Lookups::duty(services->repo(), meteoCardDuty));
        l->addWidget(card);
        UiTest::pump();
        return {card};
    }
    QString message() const
    {
        // No bar and a hidden bar both give an empty string, so a test can wait for text to appear
        // or check that nothing was said.
        MessageBar* bar = MessageBar::of(window.get());
        return bar && bar->isVisible() ? bar->text() : QString();
    }

    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(MeteoCardServer, RefreshAsksTheServerAndShowsTheRecordThatArrives)
{
    seedDay();
    signedInAndSynced({"pilot"});
    const MeteoCardView card = open();
    ASSERT_EQ(card.summary(), "Not fetched yet - it is fetched automatically when the duty starts (needs connection).");
    // Counted before the press and compared afterwards, so changes already waiting do not matter,
    // only new ones.
    const int outbox = services->repo().pendingCount();

    // The server's answer waits until the busy card has been seen.
    server->gate.hold("/api/meteo/refresh");
    card.refresh()->click();
    // Shows that the request has really reached the server; the busy state is then checked while
    // the answer is still held back.
    ASSERT_TRUE(server->gate.waitHeld());
    ASSERT_TRUE(UiTest::waitUntil([&] { return card.busy(); })) << "a progress circle while the server fetches";
    EXPECT_EQ(card.refresh(), nullptr);
    server->gate.open();
    ASSERT_TRUE(UiTest::waitUntil([&] { return card.summary().startsWith("Fetched "); }, 10000));
    // The record's arrival and the end of the busy state are awaited separately, as the new
    // summary may show before the button is back.
    ASSERT_TRUE(UiTest::waitUntil([&] { return !card.busy() && card.refresh(); }));
    // 07:30 UTC on the server's clock, the company's 09:30.
    EXPECT_EQ(card.summary(), "Fetched 09:30 · LIPB · 2 NOTAM");
    EXPECT_EQ(card.warning(), "");
    // An ASSERT, because the next lines index the first element.
    ASSERT_EQ(card.lines().size(), 1);
    EXPECT_TRUE(card.lines()[0].startsWith("LIPB ")) << card.lines()[0].toStdString();
    EXPECT_TRUE(card.lines()[0].endsWith(" RMK DEMO")) << "made-up reports say so";
    const Duty duty = *Lookups::duty(services->repo(), meteoCardDuty);
    ASSERT_TRUE(duty.meteoId());
    const std::optional<Meteo> meteo = Lookups::meteo(services->repo(), *duty.meteoId());
    ASSERT_TRUE(meteo) << "the server's record came by synchronisation";
    EXPECT_EQ(meteo->notamSource(), DevServer::DemoWeather::source);
    EXPECT_EQ(services->repo().pendingCount(), outbox) << "the card writes nothing itself";
    EXPECT_EQ(message(), "");
}

TEST_F(MeteoCardServer, ARefusalIsToldInTheServersWordsAndAnUnreachableServerIsSaid)
{
    seedDay(false);
    signedInAndSynced({"pilot"});
    MeteoCardView card = open();
    // The operations centre does no duty work: the server says no in its own words.
    store("u-anna", "user", {{"roles", JsonArray{"coc"}}});
    // The device still holds the pilot role from its last sync, while the server now has only
    // "coc". The press therefore goes out and the refusal comes from the server.
    card.refresh()->click();
    ASSERT_TRUE(UiTest::waitUntil([&] { return !message().isEmpty(); }, 10000));
    EXPECT_EQ(message(), "only the crews and those who edit the roster may fetch a duty's weather");
    EXPECT_TRUE(MessageBar::of(window.get())->isError());
    ASSERT_TRUE(UiTest::waitUntil([&] { return !card.busy() && card.refresh(); }));
    EXPECT_FALSE(Lookups::duty(services->repo(), meteoCardDuty)->meteoId()) << "nothing was fetched";

    // The old message must go first, or the next wait for a non-empty message would end at once on
    // the refusal.
    hideMessage(window.get());
    serverAway();
    card.refresh()->click();
    // Given twice the time of the refusal, since reaching out to an absent server can take longer
    // to fail than an answer takes to come.
    ASSERT_TRUE(UiTest::waitUntil([&] { return !message().isEmpty(); }, 20000));
    EXPECT_EQ(message(), "The weather can only be fetched with a connection to the server.");
    EXPECT_TRUE(MessageBar::of(window.get())->isError());
    ASSERT_TRUE(UiTest::waitUntil([&] { return !card.busy() && card.refresh(); }));
    // A failed fetch leaves the card as it was, with its button ready for another try.
    EXPECT_EQ(card.summary(), "Not fetched yet - it is fetched automatically when the duty starts (needs connection).");
}

TEST_F(MeteoCardServer, WithoutAServerThePressDoesNothing)
{
    // A program that was never given a server address.
    services = build();
    ASSERT_EQ(services->session().client(), nullptr);
    // Taken after services was replaced, so the reference belongs to the new program's repo. The
    // records are patched in directly, as there is no server to bring them.
    Repo& repo = services->repo();
    repo.patch("activity", "a-1", {{"name", "HEMS"}, {"active", true}, {"forms", JsonArray{"meteo"}}});
    repo.patch("duty", meteoCardDuty, {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"}});
    MeteoCardView card = open();
    card.refresh()->click();
    // Lets anything the click may have queued run, so the checks below do not pass merely because
    // they came too early.
    UiTest::pump();
    EXPECT_FALSE(card.busy());
    EXPECT_NE(card.refresh(), nullptr);
    EXPECT_EQ(message(), "");
}
