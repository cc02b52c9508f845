// A landing site made on the screen of one device reaches a crew member's device through the
// stand-in server; the crew's own forged site is refused there and reaches nobody.
#include "devserver_support.h"
#include "ui/landing_sites/landing_sites_screen.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/bottom_sheet.h"
#include "support/screen_harness.h"
#include "ui_test_support.h"

#include "flight/flight_log.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

class LandingSitesDevServer : public DevServerTest {
protected:
    std::shared_ptr<Device> person(const std::string& name, const char* role)
    {
        auto d = signedInDevice(name);
        // The role lives in the user record on the server, so it has to be stored before the sync
        // below; waiting for me() keeps a screen from being built before the device knows who is
        // using it.
        store("u-" + name, "user", {{"firstName", toJson(QString::fromStdString(name))}, {"active", true}, {"roles", JsonArray{role}}});
        d->syncOnce();
        EXPECT_TRUE(spinUntil([&] { return d->repo.me() != nullptr; }, 2000));
        return d;
    }
};

struct LandingSitesDevWindow : UiTest::ScreenHarness {
    LandingSitesScreen* screen;

    explicit LandingSitesDevWindow(Repo& repo) : screen(show(new LandingSitesScreen(repo), 900, 700)) {}
};

} // namespace

TEST_F(LandingSitesDevServer, ASiteMadeOnTheScreenReachesTheCrew)
{
    auto office = person("olga", "secretary");
    auto crew = person("pia", "pilot");

    LandingSitesDevWindow w(office->repo);
    w.click(w.screen->findChild<QPushButton*>("add-landing-site"));
    BottomSheet* sheet = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* s = qobject_cast<BottomSheet*>(widget); s && s->isVisible()) sheet = s;
    ASSERT_NE(sheet, nullptr);
    w.click(sheet->findChild<QPushButton*>("sites-add-type"));
    ASSERT_EQ(w.stack->depth(), 2);
    w.type("site-name", "Rifugio Alto");
    // Typed with a decimal comma, this has to reach the other device as the number 46.4321.
    w.type("site-lat-", "46,4321");
    w.type("site-lon-", "11.25");
    w.type("site-code", "rfa");
    office->syncOnce();

    QString id;
    // The id is made while typing, so it is read back from the store.
    for (const SyncRecord* r : office->repo.ofType("landingSite")) id = r->id;
    ASSERT_TRUE(id.startsWith("landingSite:"));
    const auto onServer = server->record(id.toStdString());
    ASSERT_TRUE(onServer);

    crew->syncOnce();
    ASSERT_TRUE(spinUntil([&] { return LandingSiteLookups::landingSite(crew->repo, id).has_value(); }, 2000));
    const LandingSite received = *LandingSiteLookups::landingSite(crew->repo, id);
    EXPECT_EQ(received.displayName(), "Rifugio Alto (RFA)");
    EXPECT_DOUBLE_EQ(*received.lat(), 46.4321);
    // No kind was chosen in the editor; helipad is what it starts with.
    EXPECT_EQ(received.kind(), LandingSiteKind::helipad);
    LandingSitesDevWindow seen(crew->repo);
    EXPECT_NE(seen.screen->findChild<QWidget*>("landing-site-" + id), nullptr);
    EXPECT_EQ(seen.screen->findChild<QPushButton*>("add-landing-site")->isVisible(), false);

    // A site the crew forges on their own store stays theirs: the server refuses it.
    crew->repo.patch("landingSite", "landingSite:forged", {{"name", "Mine"}, {"lat", 46.0}, {"lon", 11.0}});
    crew->syncOnce();
    EXPECT_FALSE(server->record("landingSite:forged"));
    office->syncOnce();
    EXPECT_EQ(office->repo.get("landingSite:forged"), nullptr);
}
