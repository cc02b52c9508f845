// The form editor against the stand-in server: the weather section's "Fetch now" and the PDF's
// "Regenerate PDF now", each refused in the server's words where the rules say so and telling
// when the server is out of reach; and one form edited on two devices offline, which converge
// field by field once both synchronise.
#include "support/screen_harness.h"
#include "app_services_fixture.h"

#include "forms/form_catalog.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "ui/forms/form_editor.h"
#include "ui/forms/meteo_view.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/message_bar.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ServiceTest;

namespace {

// Drives the form editor against a running test server and checks both what the person reads and
// which records the app holds afterwards. FormsDevServer stores records on the server, pulls them
// into the app with syncApp() and then opens an editor, in that order, because the editor reads
// the local repo. FormsTwoDevices works with two Device objects instead, each with its own repo,
// under one shared clock. The duty id below ties the seeded records to the form ids, which are
// derived from it.
const QString formsServerDuty = QStringLiteral("duty:a-1:2024-05-01:day");

class FormsDevServer : public SignedInAppTest {
protected:
    // The company's records as the server holds them: a base with its station, an activity
    // and Anna's duty.
    void seedDay()
    {
        store("b-1", "base", {{"name", "North"}, {"icaos", JsonArray{"LIPB"}}, {"lat", 46.46}, {"lon", 11.33}});
        store("a-1", "activity", {{"name", "HEMS"}, {"baseId", "b-1"}, {"active", true}, {"forms", JsonArray{"meteo", "atl"}}});
        // The id repeats the activity, date and shift given in the fields, so a change to one has
        // to be made in both.
        store(formsServerDuty.toStdString(), "duty",
              {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"crew.commander", JsonObject{{"userId", "u-anna"}}}});
    }
    // A failed ASSERT leaves only this helper, so the calling test still runs on after it.
    void syncApp() { ASSERT_TRUE(finish(services->sync().syncNow())->done); }
    // The window owns the screen through its layout, so the returned pointer lives only as long as
    // window does. A second call replaces the window and destroys the earlier editor with it.
    FormEditorScreen* openEditor(const QString& formId)
    {
        window = UiTest::shownWindow(900, 1200);
        AppScope::install(window.get(), services.get());
        auto* l = new QVBoxLayout(window.get());
        auto* screen = new FormEditorScreen(services->repo(), formId);
        l->addWidget(screen);
        UiTest::pump();
        return screen;
    }
    // Gives an empty text both when there is no bar and when the bar is hidden, so waiting for a
    // non-empty text means waiting for a visible message.
    QString message() const
    {
        MessageBar* bar = MessageBar::of(window.get());
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    // Looks the label up on each call and gives an empty text when it is absent, so it can be
    // polled while the section changes.
    QString header(QWidget* screen) const
    {
        auto* l = screen->findChild<QLabel*>("meteo-header");
        return l ? l->text() : QString();
    }
    // Triggers the menu entry directly, without popping the menu up, and returns without waiting
    // for the outcome. The caller waits for the message.
    void regenerate(FormEditorScreen* screen)
    {
        auto* more = screen->findChild<QToolButton*>("form-more");
        ASSERT_TRUE(more && more->isVisible() && more->menu());
        QAction* regen = more->menu()->findChild<QAction*>("regen");
        ASSERT_TRUE(regen);
        EXPECT_EQ(regen->text(), "Regenerate PDF now");
        regen->trigger();
    }

    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(FormsDevServer, FetchNowBringsTheServersWeatherAndAnUnreachableServerIsSaid)
{
    seedDay();
    signInAnna({"pilot"});
    store("u-anna", "user", {{"roles", JsonArray{"pilot"}}});
    syncApp();
    const QString formId = Ids::scopedForm("meteo", formsServerDuty);
    FormEditorScreen* screen = openEditor(formId);
    ASSERT_TRUE(screen->findChild<MeteoView*>());
    // The station and the name on the button below both come from base b-1, which the duty reaches
    // through activity a-1.
    EXPECT_EQ(header(screen), "Not fetched yet. Stations: LIPB");
    auto* windy = screen->findChild<QPushButton*>("meteo-windy");
    ASSERT_TRUE(windy);
    EXPECT_EQ(windy->text(), "Windy at North");
    EXPECT_TRUE(screen->findChild<QWidget*>(formId + "/manualNotams")) << "the section's own notes field stays below";

    QTest::mouseClick(screen->findChild<QPushButton*>("meteo-fetch"), Qt::LeftButton);
    ASSERT_TRUE(UiTest::waitUntil([&] { return header(screen).startsWith("Fetched "); }, 10000));
    EXPECT_TRUE(header(screen).endsWith(" · LIPB")) << header(screen).toStdString();
    // The duty is read again after the fetch, since its meteoId() must now name a weather record
    // that is in the local repo too.
    const Duty duty = *Lookups::duty(services->repo(), formsServerDuty);
    ASSERT_TRUE(duty.meteoId());
    ASSERT_TRUE(Lookups::meteo(services->repo(), *duty.meteoId())) << "the server's record came by synchronisation";
    QStringList errors;
    // The labels are compared as a whole list, so an extra error fails the test just as a missing
    // one does.
    for (QLabel* l : screen->findChildren<QLabel*>("meteo-error")) errors << l->text();
    EXPECT_EQ(errors, QStringList{"No weather source on this server"});
    EXPECT_EQ(screen->findChild<QLabel*>("meteo-metar/LIPB")->text(), "METAR not available");
    EXPECT_EQ(screen->findChild<QLabel*>("meteo-taf/LIPB")->text(), "TAF not available");
    EXPECT_EQ(screen->findChild<QToolButton*>("meteo-notams")->text(), "NOTAM (0)");
    const auto ctx = formContext(services->repo(), formId);
    EXPECT_FALSE(ctx->text("fetchedAt").isEmpty()) << "the required fetch time is there now";

    // The server out of reach: said, and the button comes back.
    server->stop();
    QTest::mouseClick(screen->findChild<QPushButton*>("meteo-fetch"), Qt::LeftButton);
    UiTest::pump();
    ASSERT_TRUE(UiTest::waitUntil([&] { return !message().isEmpty(); }, 20000));
    EXPECT_EQ(message(), "Needs a connection to the server.");
    EXPECT_TRUE(MessageBar::of(window.get())->isError());
    // The button is awaited rather than looked up once, because the message may show before the
    // section has settled.
    ASSERT_TRUE(UiTest::waitUntil([&] { return screen->findChild<QPushButton*>("meteo-fetch") != nullptr; }));
    EXPECT_FALSE(screen->findChild<QWidget*>("meteo-busy"));
}

// The document's version tells the outcomes apart: it goes to 1, then to 2, and stays at 2 when
// the server refuses.
TEST_F(FormsDevServer, RegeneratingWritesTheDocumentAgainAndTheOfficeIsRefused)
{
    seedDay();
    signInAnna({"pilot"});
    store("u-anna", "user", {{"roles", JsonArray{"pilot"}}});
    const QString formId = Ids::scopedForm("atl", formsServerDuty);
    // The form is written to the app's own repo, and the synchronisation that follows takes it to
    // the server before a PDF is asked for.
    services->repo().patch("form", formId, {{"formType", "atl"}, {"dutyId", toJson(formsServerDuty)}, {"f.remarks", "ok"}});
    syncApp();
    FormEditorScreen* screen = openEditor(formId);
    regenerate(screen);
    ASSERT_TRUE(UiTest::waitUntil([&] { return message() == "PDF regenerated"; }, 10000)) << message().toStdString();
    const auto first = Lookups::documentFor(services->repo(), formId);
    ASSERT_TRUE(first) << "the server's document record came with the synchronisation";
    // real() gives an optional, so an absent version fails here as well as a wrong one.
    EXPECT_EQ((*first).record().real("version"), 1);
    EXPECT_FALSE(first->record().flag("outdated"));
    // The second success has the same wording as the first. Were the bar left showing, the next
    // wait would end at once on the old message.
    hideMessage(window.get());
    regenerate(screen);
    ASSERT_TRUE(UiTest::waitUntil([&] { return message() == "PDF regenerated"; }, 10000));
    EXPECT_EQ(Lookups::documentFor(services->repo(), formId)->record().real("version"), 2);

    // The operations centre does no duty work: the server says no in its own words.
    store("u-anna", "user", {{"roles", JsonArray{"coc"}}});
    // No syncApp() comes between the role change and the click, so the refusal tests the server's
    // rule and not the app's own view of the roles.
    hideMessage(window.get());
    regenerate(screen);
    ASSERT_TRUE(UiTest::waitUntil([&] { return !message().isEmpty(); }, 10000));
    EXPECT_EQ(message(), "only the crews and those who edit the roster may make documents again");
    EXPECT_EQ(Lookups::documentFor(services->repo(), formId)->record().real("version"), 2);

    // Without a connection.
    server->stop();
    hideMessage(window.get());
    regenerate(screen);
    ASSERT_TRUE(UiTest::waitUntil([&] { return !message().isEmpty(); }, 20000));
    // The comparison is exact: this text has no full stop, while the weather section's has one.
    EXPECT_EQ(message(), "Needs a connection to the server");
}

// Two pilots' devices, each editing the same technical log while offline.
class FormsTwoDevices : public DevServerTest {};

TEST_F(FormsTwoDevices, OneFormEditedOfflineOnTwoDevicesConvergesFieldByField)
{
    auto anna = signedInDevice("anna");
    auto ben = signedInDevice("ben");
    store("b-1", "base", {{"name", "North"}});
    store("a-1", "activity", {{"name", "HEMS"}, {"baseId", "b-1"}, {"active", true}, {"forms", JsonArray{"atl"}}});
    store(formsServerDuty.toStdString(), "duty",
          {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"},
           {"crew.commander", JsonObject{{"userId", "u-anna"}}}, {"crew.copilot", JsonObject{{"userId", "u-ben"}}}});
    // Both devices now hold the duty but no form record. Each makes the record by its own first
    // write, and the two meet because the id is derived from form type and duty.
    anna->syncOnce();
    ben->syncOnce();
    const QString formId = Ids::scopedForm("atl", formsServerDuty);

    // Each types into the form editor as a pilot would, neither synchronising.
    const auto typeInto = [&](Device& d, const QString& key, const QString& text) {
        // The window is local to the call, so each edit gets a fresh editor and only the device's
        // repo carries over to the next.
        auto window = UiTest::shownWindow(900, 1200);
        auto* l = new QVBoxLayout(window.get());
        auto* screen = new FormEditorScreen(d.repo, formId);
        l->addWidget(screen);
        UiTest::pump();
        // A section with nothing left to fill starts closed and its fields are not there to type
        // into, so it is opened first.
        for (const char* title : {"ATL page", "Maintenance daily inspection"})
            if (screen->findChild<QWidget*>(QStringLiteral("section-complete/") + title)) {
                QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("section-toggle/") + title), Qt::LeftButton);
                UiTest::pump();
            }
        UiTest::typeIntoField(screen->findChild<AutoField*>(formId + "/" + key), text, key);
    };
    typeInto(*anna, "atlNumber", "ATL-17");
    // Moving the clock between edits gives each write its own time. Counted from the first edit,
    // the two company texts are written at 3000 and 4000, so the second must win.
    clock.advance(1000);
    typeInto(*ben, "kit", "HEMS kit 2");
    clock.advance(1000);
    typeInto(*anna, "acNumber", "139-01");
    clock.advance(1000);
    // Both change one field: the later change wins everywhere.
    typeInto(*anna, "company", "Brenvalda AOC 1");
    clock.advance(1000);
    typeInto(*ben, "company", "Brenvalda AOC 2");

    // Three rounds are needed: the first sends one device's edits, the second fetches them and
    // sends the other's, the third brings those back. Without the third, the first device would
    // lack the kit and keep its own company text.
    anna->syncOnce();
    ben->syncOnce();
    anna->syncOnce();
    for (Device* d : {anna.get(), ben.get()}) {
        const SyncRecord* form = d->repo.get(formId);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->str("f.atlNumber"), "ATL-17");
        EXPECT_EQ(form->str("f.kit"), "HEMS kit 2");
        EXPECT_EQ(form->str("f.acNumber"), "139-01");
        EXPECT_EQ(form->str("f.company"), "Brenvalda AOC 2");
        EXPECT_EQ(form->str("formType"), "atl");
    }
    // Agreement must come from merging, so neither device may have had a patch turned down.
    EXPECT_TRUE(anna->repo.refusedPatches().empty());
    EXPECT_TRUE(ben->repo.refusedPatches().empty());
}
